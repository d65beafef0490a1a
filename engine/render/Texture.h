// Textures: an Image to draw with, shared by materials, sprites and UI images. The GPU copy is
// made by the render backend when the texture is first drawn, and again after its pixels change:
// whole, or only the rectangles SetRegion changed when the backend knows them all.
//
// A picture painted ahead in the background is kept deflated (PackedImage) from then on. Its
// pixels are unpacked when something needs them (the backend's upload, the overlay atlas's
// copy) and let go again once they are there (LetGoOfPixels), so that what waits for a screen
// not shown yet, or has gone to the GPU, costs a tenth of its size; a picture needed again
// (its GPU copy collected, the atlas started again) is unpacked, never painted again. Pixels
// given with a way to paint them again (a label's, from its words) are let go in the same way
// and painted again when needed.
//
// A texture kept on the GPU alone (the overlay atlas) holds no pixels of its own: it starts
// clear, and what SetRegion gives it waits only until the backend has uploaded it (TakeParts).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/PackedImage.h"
#include "engine/render/Painters.h"

namespace engine {

class Texture {
public:
    // A rectangle of the pixels (top row first) changed by SetRegion, and the version it made.
    struct Region {
        int x = 0, y = 0, width = 0, height = 0;
        std::uint64_t version = 0;
    };
    // A rectangle given to a texture kept on the GPU, with its pixels, waiting for the backend.
    struct Part {
        Region region;
        Image pixels;  // region.width x region.height, top row first
    };
    // The size of a texture kept on the GPU alone.
    struct OnGpu {
        int width = 0, height = 0;
    };

    explicit Texture(Image image, std::string name = {}) : image_(std::move(image)), name_(std::move(name)) {}
    // A texture painted only when its pixels are first needed (drawn or read): start-up then pays
    // only for what the first frame shows.
    Texture(std::function<Image()> paint, std::string name) : paint_(std::move(paint)), name_(std::move(name)) {}
    // Kept on the GPU alone, clear at first: no smaller levels (mipmaps is off), and Pixels()
    // is empty. The backend keeps its GPU copy for as long as the texture lives.
    Texture(OnGpu size, std::string name)
        : name_(std::move(name)), gpuSize_{size.width, size.height}, alive_(std::make_shared<char>()) {
        mipmaps = false;
    }
    // A picture of `width` x `height` that the render backend draws into itself (a part of the
    // overlay kept drawn, OverlayCache): it holds no pixels here, and its pixels are shown crisp
    // and clamped, texel for pixel.
    static std::shared_ptr<Texture> Target(int width, int height, std::string name) {
        auto t = std::make_shared<Texture>(Image(), std::move(name));
        t->target_ = {width, height};
        t->repeat = t->smooth = t->mipmaps = false;
        return t;
    }
    bool IsTarget() const { return target_.width > 0; }

    // Queues a lazily painted texture for the shared painter threads now, so that its first use
    // finds the pixels ready, waits only for the rest, or paints them itself if no painter has
    // started. The painter must touch nothing shared. Does nothing if nothing is left to paint.
    // The painter packs what it paints (see the top of this file).
    void PaintInBackground() {
        if (!paint_) return;
        auto packed = std::make_shared<PackedImage>();
        aheadPacked_ = packed;
        pending_ = PaintLater([paint = std::move(paint_), packed] {
            *packed = Pack(paint());
            return Image();
        });
        paint_ = nullptr;
    }

    // Unpacks on a painter, ahead, a picture kept packed that has not been uploaded or copied
    // anywhere yet (a screen about to show it), so that its first use finds the pixels ready.
    void UnpackAhead() const {
        if (pending_ || paint_ || placed_ || !packed_ || HoldsPixels()) return;
        pending_ = PaintLater([packed = packed_] { return Unpack(*packed); });
    }

    // The pixels: painted, waited for, unpacked or painted again first if need be. Empty for a
    // texture kept on the GPU alone.
    const Image& Pixels() const {
        Settle();
        if (image_.Empty() && packed_) image_ = Unpack(*packed_);
        if (image_.Empty() && again_) image_ = again_();
        return image_;
    }
    // The size alone unpacks nothing.
    int Width() const { return Settle().width; }
    int Height() const { return Settle().height; }
    bool Empty() const { return Width() <= 0 || Height() <= 0; }
    bool Painted() const { return !paint_ && !aheadPacked_; }
    // Drops the unpacked pixels of a picture kept packed, or of one that can be painted again
    // (the next Pixels unpacks or paints them again); the pixels of any other texture stay.
    // Called once they are on the GPU or in the atlas.
    void LetGoOfPixels() const {
        if ((!packed_ && !again_) || pending_) return;
        image_ = Image();
        placed_ = true;
    }
    // Whether the unpacked pixels are held (a picture kept packed holds them only while needed).
    bool HoldsPixels() const { return !image_.rgba.empty(); }
    const std::string& Name() const { return name_; }
    // Replaces the pixels; the backend uploads them again before the next draw.
    void SetPixels(Image image) { SetPixels(std::move(image), nullptr); }
    // The same, for pixels that `again` paints again exactly as they are (a label from its
    // words and font): once uploaded they are let go, and painted again if they are needed
    // again. `again` must outlive the texture's drawing, and touch nothing that changes.
    void SetPixels(Image image, std::function<Image()> again) {
        if (pending_) pending_->Take();  // the painter must not outlive what it paints into
        pending_.reset();
        aheadPacked_.reset();
        packed_.reset();
        placed_ = false;
        paint_ = nullptr;
        againSize_ = {image.width, image.height};
        again_ = std::move(again);
        image_ = std::move(image);
        ++version_;
        wholeVersion_ = version_;
        regions_.clear();
    }
    // Copies `part` into the pixels with its top-left corner at (x, y), clipped to the image
    // (for a texture kept on the GPU, the part waits for the backend instead).
    void SetRegion(int x, int y, Image part);

    // Kept on the GPU alone (see the top of this file).
    bool KeptOnGpu() const { return alive_ != nullptr; }
    // Starts a texture kept on the GPU again, clear, at this size; what waited is dropped.
    void ClearOnGpu(int width, int height);
    // The parts given since the backend last took them, oldest first; they are the backend's now.
    std::vector<Part> TakeParts() const { return std::exchange(parts_, {}); }
    // Whether the texture was started again (cleared, or its pixels replaced whole) after `version`.
    bool ReplacedSince(std::uint64_t version) const { return version < wholeVersion_; }
    // Expires when the texture is gone: the backend keeps a texture kept on the GPU until then.
    std::weak_ptr<const void> Lifetime() const { return alive_; }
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
    // Paints or waits for the painter if nothing is painted yet; the size of what there is
    // (unpacked or packed).
    struct Size {
        int width = 0, height = 0;
    };
    Size Settle() const {
        if (alive_) return gpuSize_;
        if (target_.width > 0) return target_;
        if (pending_) {
            image_ = pending_->Take();  // unpacked ahead, or empty when a painter packed it
            pending_.reset();
            if (aheadPacked_) packed_ = std::move(aheadPacked_);
        }
        if (paint_) {
            image_ = paint_();
            paint_ = nullptr;
        }
        if (image_.Empty() && packed_) return {packed_->width, packed_->height};
        if (image_.Empty() && again_) return againSize_;
        return {image_.width, image_.height};
    }

    mutable std::function<Image()> paint_;
    mutable std::shared_ptr<PaintJob> pending_;
    mutable std::shared_ptr<PackedImage> aheadPacked_;  // where the painter packs, until taken
    mutable std::shared_ptr<const PackedImage> packed_;
    mutable bool placed_ = false;  // its pixels were let go once: uploaded or in the atlas
    mutable Image image_;
    std::function<Image()> again_;  // paints image_ again once it was let go
    Size againSize_;
    Size target_;
    std::string name_;
    Size gpuSize_;                            // kept on the GPU alone
    mutable std::vector<Part> parts_;         // kept on the GPU: waiting for the backend
    std::shared_ptr<const void> alive_;       // kept on the GPU: see Lifetime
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
