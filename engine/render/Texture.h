// Textures: an Image to draw with, shared by materials, sprites and UI images. The GPU copy is
// made by the render backend when the texture is first drawn, and again after its pixels change:
// whole, or only the rectangles SetRegion changed when the backend knows them all.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/Painters.h"

namespace engine {

class Texture {
public:
    // A rectangle of the pixels (top row first) changed by SetRegion, and the version it made.
    struct Region {
        int x = 0, y = 0, width = 0, height = 0;
        std::uint64_t version = 0;
    };

    explicit Texture(Image image, std::string name = {}) : image_(std::move(image)), name_(std::move(name)) {}
    // A texture painted only when its pixels are first needed (drawn or read): start-up then pays
    // only for what the first frame shows.
    Texture(std::function<Image()> paint, std::string name) : paint_(std::move(paint)), name_(std::move(name)) {}

    // Queues a lazily painted texture for the shared painter threads now, so that its first use
    // finds the pixels ready, waits only for the rest, or paints them itself if no painter has
    // started. The painter must touch nothing shared. Does nothing if nothing is left to paint.
    void PaintInBackground() {
        if (!paint_) return;
        pending_ = PaintLater(std::move(paint_));
        paint_ = nullptr;
    }

    const Image& Pixels() const {
        if (pending_) {
            image_ = pending_->Take();
            pending_.reset();
        }
        if (paint_) {
            image_ = paint_();
            paint_ = nullptr;
        }
        return image_;
    }
    int Width() const { return Pixels().width; }
    int Height() const { return Pixels().height; }
    bool Painted() const { return !paint_ && !pending_; }
    const std::string& Name() const { return name_; }
    // Replaces the pixels; the backend uploads them again before the next draw.
    void SetPixels(Image image) {
        if (pending_) pending_->Take();  // the painter must not outlive what it paints into
        pending_.reset();
        paint_ = nullptr;
        image_ = std::move(image);
        ++version_;
        wholeVersion_ = version_;
        regions_.clear();
    }
    // Copies `part` into the pixels with its top-left corner at (x, y), clipped to the image.
    void SetRegion(int x, int y, const Image& part);
    // The rectangles changed since `version`, oldest first; false when a whole upload is due
    // instead (the pixels were replaced, or too many rectangles changed since).
    bool RegionsSince(std::uint64_t version, std::vector<Region>& out) const;
    std::uint64_t Version() const { return version_; }
    // Unique among all textures of the process, never reused (an address may be).
    std::uint64_t Id() const { return id_; }

    bool repeat = true;   // wrap outside 0..1, else clamp
    bool smooth = true;   // linear filtering, else nearest
    bool mipmaps = true;  // with smooth: smaller levels for a picture drawn smaller than it is

    // Owned by the render backend (a GL texture name and the version it holds).
    mutable std::uint32_t backendHandle = 0;
    mutable std::uint64_t backendVersion = 0;

private:
    mutable std::function<Image()> paint_;
    mutable std::shared_ptr<PaintJob> pending_;
    mutable Image image_;
    std::string name_;
    std::uint64_t version_ = 1;
    std::uint64_t wholeVersion_ = 1;  // the last version whose pixels were replaced whole
    std::vector<Region> regions_;     // changed after wholeVersion_, oldest first
    std::uint64_t id_ = NextId();

    static std::uint64_t NextId() {
        static std::atomic<std::uint64_t> next{1};
        return next++;
    }
};

using TextureRef = std::shared_ptr<Texture>;

}  // namespace engine
