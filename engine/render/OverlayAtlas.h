// One texture for most of the 2D overlay: a white corner for plain quads and the small pictures
// that quads show (text labels, icons), packed in shelves. A run of quads that all draw from it
// is one draw call whatever they show (OverlayCollector makes the runs).
//
// A picture goes in when it is painted, without wrapping (uvs within 0..1), at most kMaxPicture
// pixels a side, and drawn at least half its size with smooth filtering (the atlas has no
// smaller levels) or pixel for pixel on whole pixels with crisp filtering; anything else keeps
// its own texture. A picture whose pixels change is copied
// again, into its old place when it still fits. When the atlas is full the quad keeps its own
// texture for the rest of the frame, and at the next frame the atlas grows (up to kMaxSize)
// or starts again empty. The atlas is kept on the GPU alone: each picture's rectangle is handed
// to the backend once (Texture::SetRegion) and let go when uploaded; starting again copies every
// picture again from its own pixels (unpacked or painted again where they were let go).
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/Overlay2D.h"
#include "engine/render/Texture.h"

namespace engine {

class OverlayAtlas {
public:
    static constexpr int kStartSize = 512;
    static constexpr int kMaxSize = 2048;
    static constexpr int kMaxPicture = 512;

    OverlayAtlas();

    // Starts a frame: an atlas that ran out of room in the last one grows or empties now.
    void BeginFrame();
    // Points the quad at its picture in the atlas (texture and uvs); false leaves it as it was.
    bool Place(Quad2D& quad);

    const Texture& GetTexture() const { return *texture_; }
    int Size() const { return size_; }  // pixels a side; 0 before its first use

private:
    struct Slot {
        int x = 0, y = 0, width = 0, height = 0;  // the room taken, border included
        int pictureWidth = 0, pictureHeight = 0;  // the picture in it, inside the border
        std::uint64_t version = 0;
    };
    struct Shelf {
        int y = 0, height = 0, used = 0;
    };

    bool Fits(const Quad2D& quad) const;
    bool Allocate(int width, int height, Slot& slot);
    void Copy(const Texture& picture, Slot& slot);
    void Reset(int size);

    std::shared_ptr<Texture> texture_;
    int size_ = 0;
    std::vector<Shelf> shelves_;
    std::unordered_map<std::uint64_t, Slot> slots_;  // by Texture::Id
    bool full_ = false;
};

}  // namespace engine
