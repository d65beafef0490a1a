#include "engine/render/OverlayAtlas.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace engine {
namespace {

constexpr int kWhite = 4;  // the white block in the top-left corner, pixels a side

bool InUnitRange(float v) { return v >= 0 && v <= 1; }

// Rooms and free rectangles by their corners, top row first.
constexpr auto kCornerOrder = [](const auto& a, const auto& b) {
    return std::tie(a.y, a.x, a.width, a.height) < std::tie(b.y, b.x, b.width, b.height);
};

}  // namespace

OverlayAtlas::OverlayAtlas() : texture_(std::make_shared<Texture>(Texture::OnGpu{}, "OverlayAtlas")) {
    texture_->repeat = false;
}

void OverlayAtlas::Reset(int size) {
    size_ = size;
    texture_->ClearOnGpu(size, size);
    texture_->SetRegion(0, 0, Image(kWhite, kWhite, Color::White()));
    slots_.clear();
    copies_.clear();
    draws_.clear();
    FindFreeSpace();
    full_ = false;
    wanted_ = 0;
    startedFrame_ = frame_;
}

void OverlayAtlas::BeginFrame() {
    ++frame_;
    draws_.clear();
    if (full_) {
        // Out of room though what is shown would fit three quarters of it: the rooms taken lie
        // apart, and the atlas starts again at its size, unless it did so lately (what is shown
        // fits it only just). Else it grows.
        std::int64_t shown = wanted_;
        for (const auto& [id, slot] : slots_)
            if (slot.seenFrame + kIdleFrames > frame_) shown += std::int64_t{slot.width} * slot.height;
        for (const auto& [drawn, copy] : copies_)
            if (copy.seenFrame + kIdleFrames > frame_) shown += std::int64_t{copy.room.width} * copy.room.height;
        const bool apart = 4 * shown <= 3 * std::int64_t{size_} * size_ && startedFrame_ + kCopyFrames < frame_;
        Reset(apart ? size_ : std::min(size_ * 2, kMaxSize));
        return;
    }
    if (frame_ % kCopyFrames != 0) return;
    // Now and then, the copies not drawn for a while go, and their rooms serve others.
    std::erase_if(copies_, [&](const auto& c) {
        if (c.second.seenFrame + kCopyFrames >= frame_) return false;
        freeOutOfDate_ = freeOutOfDate_ || c.second.room.width > 0;
        return true;
    });
}

std::size_t OverlayAtlas::DrawnHash::operator()(const Drawn& d) const {
    std::size_t h = std::hash<std::uint64_t>{}(d.id) ^ (std::hash<std::uint64_t>{}(d.version) << 1);
    for (float v : {d.size.x, d.size.y, d.fraction.x, d.fraction.y, d.uvMin.x, d.uvMin.y, d.uvMax.x, d.uvMax.y})
        h = h * 1099511628211u ^ std::hash<float>{}(v);
    return h;
}

bool OverlayAtlas::Fits(const Quad2D& q) const {
    const Texture& t = *q.texture;
    if (!t.Painted()) return false;
    if (!InUnitRange(q.uvMin.x) || !InUnitRange(q.uvMin.y) || !InUnitRange(q.uvMax.x) || !InUnitRange(q.uvMax.y))
        return false;
    const int w = t.Width(), h = t.Height();
    if (w <= 0 || h <= 0 || w > kMaxPicture || h > kMaxPicture) return false;
    const float shownW = std::fabs(q.uvMax.x - q.uvMin.x) * static_cast<float>(w);
    const float shownH = std::fabs(q.uvMax.y - q.uvMin.y) * static_cast<float>(h);
    const float drawnW = q.max.x - q.min.x, drawnH = q.max.y - q.min.y;
    if (!t.smooth) {
        // Crisp pixels: smooth filtering gives the very texels only pixel for pixel, on whole pixels.
        auto whole = [](float v) { return std::fabs(v - std::round(v)) < 1e-3f; };
        return std::fabs(drawnW - shownW) < 1e-3f && std::fabs(drawnH - shownH) < 1e-3f && whole(q.min.x) &&
               whole(q.min.y);
    }
    // Drawn at less than half its size, a picture needs the smaller levels of its own texture.
    return drawnW >= 0.5f * shownW && drawnH >= 0.5f * shownH;
}

bool OverlayAtlas::Allocate(int width, int height, Room& room) {
    if (freeOutOfDate_) FindFreeSpace();
    if (!Find(width, height, room)) {
        // Out of room: what has not been drawn lately makes way before the atlas grows.
        if (!GiveBackIdle()) return false;
        FindFreeSpace();
        if (!Find(width, height, room)) return false;
    }
    Take(room);
    return true;
}

// The free rectangle the room fits best: the least left over along its closer side, then along
// the other; the first in corner order of those alike.
bool OverlayAtlas::Find(int width, int height, Room& room) const {
    int bestShort = size_ + 1, bestLong = size_ + 1;
    for (const Room& r : free_) {
        if (r.width < width || r.height < height) continue;
        const int dx = r.width - width, dy = r.height - height;
        const int shortSide = std::min(dx, dy), longSide = std::max(dx, dy);
        if (shortSide < bestShort || (shortSide == bestShort && longSide < bestLong)) {
            bestShort = shortSide;
            bestLong = longSide;
            room = {r.x, r.y, width, height};
        }
    }
    return bestShort <= size_;
}

// Each free rectangle the room overlaps becomes the parts of it beside the room (up to four,
// each as large as it can be); a part inside another free rectangle is no largest one.
void OverlayAtlas::Take(const Room& t) {
    auto overlaps = [&](const Room& r) {
        return r.x < t.x + t.width && t.x < r.x + r.width && r.y < t.y + t.height && t.y < r.y + r.height;
    };
    auto inside = [](const Room& a, const Room& b) {
        return a.x >= b.x && a.y >= b.y && a.x + a.width <= b.x + b.width && a.y + a.height <= b.y + b.height;
    };
    std::vector<Room> kept, parts;
    kept.reserve(free_.size());
    for (const Room& r : free_) {
        if (!overlaps(r)) {
            kept.push_back(r);
            continue;
        }
        if (t.x > r.x) parts.push_back({r.x, r.y, t.x - r.x, r.height});
        if (t.x + t.width < r.x + r.width)
            parts.push_back({t.x + t.width, r.y, r.x + r.width - t.x - t.width, r.height});
        if (t.y > r.y) parts.push_back({r.x, r.y, r.width, t.y - r.y});
        if (t.y + t.height < r.y + r.height)
            parts.push_back({r.x, t.y + t.height, r.width, r.y + r.height - t.y - t.height});
    }
    // A rectangle that was not cut is as large as it can be already, and holds no part of one
    // that was; a part may lie inside a rectangle kept or another part (of two alike, the first stays).
    for (std::size_t i = 0; i < parts.size(); ++i) {
        bool within = std::any_of(kept.begin(), kept.end(), [&](const Room& k) { return inside(parts[i], k); });
        for (std::size_t j = 0; j < parts.size() && !within; ++j)
            within = j != i && inside(parts[i], parts[j]) && (!inside(parts[j], parts[i]) || j < i);
        if (!within) kept.push_back(parts[i]);
    }
    std::sort(kept.begin(), kept.end(), kCornerOrder);
    free_ = std::move(kept);
}

bool OverlayAtlas::GiveBackIdle() {
    auto idle = [&](std::uint64_t seen) { return seen + kIdleFrames <= frame_; };
    const std::size_t before = slots_.size() + copies_.size();
    std::erase_if(slots_, [&](const auto& s) { return idle(s.second.seenFrame); });
    std::erase_if(copies_, [&](const auto& c) { return idle(c.second.seenFrame); });
    return slots_.size() + copies_.size() < before;
}

void OverlayAtlas::FindFreeSpace() {
    free_.assign(1, Room{0, 0, size_, size_});
    Take({0, 0, kWhite, kWhite});
    // In corner order, so that the list found is the same whatever order the maps keep.
    std::vector<Room> taken;
    taken.reserve(slots_.size() + copies_.size());
    for (const auto& [id, slot] : slots_) taken.push_back(slot);
    for (const auto& [drawn, copy] : copies_)
        if (copy.room.width > 0) taken.push_back(copy.room);
    std::sort(taken.begin(), taken.end(), kCornerOrder);
    for (const Room& r : taken) Take(r);
    freeOutOfDate_ = false;
}

// The picture with a border of its own edge pixels, so that smooth filtering at its edges
// never reaches a neighbour.
void OverlayAtlas::Copy(const Texture& picture, Slot& slot) {
    const Image& src = picture.Pixels();
    Image bordered(src.width + 2, src.height + 2);
    for (int y = 0; y < bordered.height; ++y) {
        const int sy = std::clamp(y - 1, 0, src.height - 1);
        for (int x = 0; x < bordered.width; ++x) {
            const int sx = std::clamp(x - 1, 0, src.width - 1);
            std::copy_n(&src.rgba[(static_cast<std::size_t>(sy) * src.width + sx) * 4], 4,
                        &bordered.rgba[(static_cast<std::size_t>(y) * bordered.width + x) * 4]);
        }
    }
    texture_->SetRegion(slot.x, slot.y, std::move(bordered));
    slot.pictureWidth = src.width;
    slot.pictureHeight = src.height;
    slot.version = picture.Version();
    picture.LetGoOfPixels();  // unpacked or painted again if the atlas starts again
}

bool OverlayAtlas::PlaceCopy(Quad2D& q, Vector2 target) {
    const Texture& picture = *q.texture;
    if (target.x <= 0 || target.y <= 0 || !picture.Painted() || !picture.smooth || !picture.mipmaps ||
        picture.Width() > kMaxPicture || picture.Height() > kMaxPicture || !InUnitRange(q.uvMin.x) ||
        !InUnitRange(q.uvMin.y) || !InUnitRange(q.uvMax.x) || !InUnitRange(q.uvMax.y))
        return false;
    const Vector2 size = q.max - q.min;
    const float x0 = std::floor(q.min.x), y0 = std::floor(q.min.y);
    // The pixels the quad may cover, and one more all round for the larger quad drawn first.
    const int width = static_cast<int>(std::ceil(q.max.x) - x0) + 2, height = static_cast<int>(std::ceil(q.max.y) - y0) + 2;
    if (size.x <= 0 || size.y <= 0 || width > kMaxPicture || height > kMaxPicture) return false;
    const Drawn drawn{picture.Id(), picture.Version(), size, {q.min.x - x0, q.min.y - y0}, q.uvMin, q.uvMax};
    auto [at, first] = copies_.try_emplace(drawn);
    DrawnCopy& copy = at->second;
    // Drawn so in each of the last frames (an animation stepped at a lower rate than the frames
    // shows each of its steps for a few).
    if (first || copy.seenFrame + 1 < frame_) copy.stillSince = frame_;
    const bool still = frame_ - copy.stillSince + 1 >= kStillFrames;
    copy.seenFrame = frame_;
    if (!copy.ready && !still) return false;  // moving or changing: drawn from its own texture meanwhile
    if (copy.room.width == 0 && (full_ || !Allocate(width, height, copy.room))) {
        full_ = true;
        wanted_ += std::int64_t{width} * height;
        return false;
    }
    // Its room in the GL's rows (from the bottom), and where the quad's pixels land in it.
    const Room& slot = copy.room;
    const int roomY = size_ - slot.y - slot.height;
    const int shiftX = slot.x + 1 - static_cast<int>(x0), shiftY = roomY + 1 - static_cast<int>(y0);
    if (!copy.ready) {
        OverlayAtlasDraw d;
        d.atlas = texture_.get();
        d.picture = &picture;
        d.min[0] = q.min.x;
        d.min[1] = q.min.y;
        d.max[0] = q.max.x;
        d.max[1] = q.max.y;
        d.uvMin[0] = q.uvMin.x;
        d.uvMin[1] = q.uvMin.y;
        d.uvMax[0] = q.uvMax.x;
        d.uvMax[1] = q.uvMax.y;
        d.targetWidth = static_cast<int>(target.x);
        d.targetHeight = static_cast<int>(target.y);
        d.shiftX = shiftX;
        d.shiftY = shiftY;
        d.roomX = slot.x;
        d.roomY = roomY;
        d.roomWidth = slot.width;
        d.roomHeight = slot.height;
        draws_.push_back(d);
        copy.ready = true;
    }
    // A pixel's centre lands on its texel's centre: the filtering gives back that very texel.
    const float s = static_cast<float>(size_);
    q.uvMin = {(q.min.x + static_cast<float>(shiftX)) / s, (q.min.y + static_cast<float>(shiftY)) / s};
    q.uvMax = {(q.max.x + static_cast<float>(shiftX)) / s, (q.max.y + static_cast<float>(shiftY)) / s};
    q.texture = texture_.get();
    return true;
}

bool OverlayAtlas::Place(Quad2D& q, Vector2 target) {
    if (size_ == 0) Reset(kStartSize);  // made at its first use: a frame without overlay pays nothing
    const float s = static_cast<float>(size_);
    if (!q.texture) {
        q.uvMin = q.uvMax = {kWhite * 0.5f / s, 1 - kWhite * 0.5f / s};
        q.texture = texture_.get();
        return true;
    }
    if (q.texture == texture_.get()) return true;
    if (!Fits(q)) return PlaceCopy(q, target);
    const Texture& picture = *q.texture;
    const int w = picture.Width() + 2, h = picture.Height() + 2;
    auto it = slots_.find(picture.Id());
    if (it == slots_.end() || it->second.version != picture.Version()) {
        Slot slot;
        if (it != slots_.end() && w <= it->second.width && h <= it->second.height) {
            slot = it->second;  // changed pixels that still fit in the old place
        } else {
            if (it != slots_.end()) {
                slots_.erase(it);  // grown: its old room goes back
                freeOutOfDate_ = true;
            }
            if (full_ || !Allocate(w, h, slot)) {
                full_ = true;
                wanted_ += std::int64_t{w} * h;
                return false;
            }
        }
        Copy(picture, slot);
        it = slots_.insert_or_assign(picture.Id(), slot).first;
    }
    Slot& slot = it->second;
    slot.seenFrame = frame_;
    // The texture's v runs upwards from its bottom row; the atlas keeps its rows top first.
    const float px = static_cast<float>(slot.x + 1), pw = static_cast<float>(slot.pictureWidth);
    const float bottom = s - static_cast<float>(slot.y + 1 + slot.pictureHeight), ph = static_cast<float>(slot.pictureHeight);
    q.uvMin = {(px + q.uvMin.x * pw) / s, (bottom + q.uvMin.y * ph) / s};
    q.uvMax = {(px + q.uvMax.x * pw) / s, (bottom + q.uvMax.y * ph) / s};
    q.texture = texture_.get();
    return true;
}

}  // namespace engine
