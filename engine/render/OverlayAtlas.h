// One texture for most of the 2D overlay: a white corner for plain quads and the small pictures
// that quads show (text labels, icons), each in a room of its own packed into the free space (the
// largest free rectangles kept, the one a room fits best taken). A run of quads that all draw from
// it is one draw call whatever they show (OverlayCollector makes the runs).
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
// is copied again, into its old place when it still fits, else into a new one, giving the old back.
// A picture keeps its room while the atlas has space for others; when a new picture finds none,
// the pictures and copies not drawn in the last kIdleFrames frames give their rooms back first,
// and only if it still finds none the quad keeps its own texture for the rest of the frame, and
// at the next frame the atlas starts again empty: at its size when what is shown fills at most
// three quarters of it (the rooms taken lay apart) and it did not start again in the last
// kCopyFrames, else grown (up to kMaxSize). The atlas is kept on the GPU alone: each picture's
// rectangle is handed to the backend once (Texture::SetRegion) and let go when uploaded; a
// picture that gave its room back and is drawn again, like every picture after the atlas starts
// again, is copied again from its own pixels (unpacked or painted again where they were let go).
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
    // Pictures and copies not drawn for this many frames give their room to a new picture that
    // finds none (a screen fading out is drawn in each of its frames, and keeps its rooms).
    static constexpr std::uint64_t kIdleFrames = 8;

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
    struct Room {
        int x = 0, y = 0, width = 0, height = 0;  // pixels, rows from the top
    };
    struct Slot : Room {
        int pictureWidth = 0, pictureHeight = 0;  // the picture in it, inside the border
        std::uint64_t version = 0;
        std::uint64_t seenFrame = 0;  // the last frame it was drawn in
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
        Room room;           // none yet while its width is 0
        bool ready = false;  // the room holds the picture as drawn
    };
    bool Fits(const Quad2D& quad) const;
    // Whether a quad of the picture drawn much smaller than it is can be shown from a copy at
    // its size: then pointed at it, the copy drawn first if need be.
    bool PlaceCopy(Quad2D& quad, Vector2 target);
    // A room of `width` x `height` in the free space, giving back idle rooms if need be; false
    // when none is found even so.
    bool Allocate(int width, int height, Room& room);
    bool Find(int width, int height, Room& room) const;
    void Take(const Room& room);
    // Gives back the rooms of the pictures and copies not drawn in the last kIdleFrames; whether
    // any went.
    bool GiveBackIdle();
    // The free space again from the rooms still taken, after some were given back.
    void FindFreeSpace();
    void Copy(const Texture& picture, Slot& slot);
    void Reset(int size);

    std::shared_ptr<Texture> texture_;
    int size_ = 0;
    // The largest rectangles of the free space (each touches a room or an edge on all four
    // sides; they overlap), in the order of their corners, top row first: the same rooms taken
    // in the same order find the same places on every machine.
    std::vector<Room> free_;
    bool freeOutOfDate_ = false;  // rooms were given back since free_ was found
    std::unordered_map<std::uint64_t, Slot> slots_;  // by Texture::Id
    std::unordered_map<Drawn, DrawnCopy, DrawnHash> copies_;
    std::vector<OverlayAtlasDraw> draws_;
    std::uint64_t frame_ = 0;  // BeginFrame's count
    bool full_ = false;
    std::int64_t wanted_ = 0;         // pixels of the rooms found none since the atlas was full
    std::uint64_t startedFrame_ = 0;  // the frame it last started again
};

}  // namespace engine
