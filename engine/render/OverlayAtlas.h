// One texture for most of the 2D overlay: a white corner for plain quads and the small pictures
// that quads show (text labels, icons), packed in shelves. A run of quads that all draw from it
// is one draw call whatever they show (OverlayCollector makes the runs).
//
// A picture goes in when it is painted, without wrapping (uvs within 0..1), at most kMaxPicture
// pixels a side, and drawn at least half its size with smooth filtering (the atlas has no
// smaller levels) or pixel for pixel on whole pixels with crisp filtering. A smooth picture with
// smaller levels drawn smaller still (an icon on a button) keeps its own texture while it moves
// or changes size; once it stands still (drawn the same, at the same place within a pixel, in
// kStillFrames frames running), the backend draws it into a room of the atlas as it would draw it on the
// screen (OverlayAtlasDraw), and from then on it is shown from there texel for pixel: the same
// pixels, to the rounding of a filter weight, in the run of its neighbours. Such a copy serves
// every quad of the picture drawn alike within a pixel, and gives its room back once it has not
// been drawn for kCopyFrames. Anything else keeps its own texture. A picture whose pixels change
// is copied again, into its old place when it still fits. When the atlas is full the quad keeps its own
// texture for the rest of the frame, and at the next frame the atlas grows (up to kMaxSize)
// or starts again empty. The atlas is kept on the GPU alone: each picture's rectangle is handed
// to the backend once (Texture::SetRegion) and let go when uploaded; starting again copies every
// picture again from its own pixels (unpacked or painted again where they were let go).
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/render/Overlay2D.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Texture.h"

namespace engine {

class OverlayAtlas {
public:
    static constexpr int kStartSize = 512;
    static constexpr int kMaxSize = 2048;
    static constexpr int kMaxPicture = 512;
    // Copies of pictures drawn much smaller than they are, not drawn for this many frames, give
    // their room to others.
    static constexpr std::uint64_t kCopyFrames = 120;
    // Frames in a row a picture drawn much smaller than it is is drawn the same before it is
    // copied: a picture moving at the frame rate, or at half or a third of it, is not.
    static constexpr std::uint64_t kStillFrames = 4;

    OverlayAtlas();

    // Starts a frame: an atlas that ran out of room in the last one grows or empties now.
    void BeginFrame();
    // Points the quad at its picture in the atlas (texture and uvs); false leaves it as it was.
    // `target`: the size of what the quad is drawn into (the screen, or a kept picture), pixels;
    // without it a picture drawn much smaller than it is keeps its own texture.
    bool Place(Quad2D& quad, Vector2 target = {});
    // The pictures to draw into the atlas before this frame draws from it; they are the caller's.
    std::vector<OverlayAtlasDraw> TakeDraws() { return std::exchange(draws_, {}); }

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

    // How a picture much smaller than it is was drawn: the same again, to the bit, is drawn
    // the same from its copy.
    struct Drawn {
        std::uint64_t id = 0, version = 0;  // the picture's Texture::Id and version
        Vector2 size, fraction;  // pixels; where its corner lies within a pixel
        Vector2 uvMin, uvMax;
        bool operator==(const Drawn&) const = default;
    };
    struct DrawnHash {
        std::size_t operator()(const Drawn& d) const;
    };
    struct DrawnCopy {
        std::uint64_t seenFrame = 0, stillSince = 0;  // frames: the last it was drawn in, the first of those in a row
        Slot room;           // none yet while its width is 0
        bool ready = false;  // the room holds the picture as drawn
    };
    bool Fits(const Quad2D& quad) const;
    // Whether a quad of the picture drawn much smaller than it is can be shown from a copy at
    // its size: then pointed at it, the copy drawn first if need be.
    bool PlaceCopy(Quad2D& quad, Vector2 target);
    bool Allocate(int width, int height, Slot& slot);
    void Copy(const Texture& picture, Slot& slot);
    void Reset(int size);

    std::shared_ptr<Texture> texture_;
    int size_ = 0;
    std::vector<Shelf> shelves_;
    std::unordered_map<std::uint64_t, Slot> slots_;  // by Texture::Id
    std::unordered_map<Drawn, DrawnCopy, DrawnHash> copies_;
    std::vector<Slot> freeRooms_;  // given back by copies no longer drawn
    std::vector<OverlayAtlasDraw> draws_;
    std::uint64_t frame_ = 0;  // BeginFrame's count
    bool full_ = false;
};

}  // namespace engine
