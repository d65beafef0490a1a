#include "engine/render/OverlayAtlas.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {
namespace {

constexpr int kWhite = 4;  // the white block in the top-left corner, pixels a side

bool InUnitRange(float v) { return v >= 0 && v <= 1; }

}  // namespace

OverlayAtlas::OverlayAtlas() : texture_(std::make_shared<Texture>(Texture::OnGpu{}, "OverlayAtlas")) {
    texture_->repeat = false;
}

void OverlayAtlas::Reset(int size) {
    size_ = size;
    texture_->ClearOnGpu(size, size);
    texture_->SetRegion(0, 0, Image(kWhite, kWhite, Color::White()));
    shelves_.assign(1, Shelf{0, kWhite, kWhite});
    slots_.clear();
    copies_.clear();
    freeRooms_.clear();
    draws_.clear();
    full_ = false;
}

void OverlayAtlas::BeginFrame() {
    ++frame_;
    draws_.clear();
    if (full_) {
        Reset(std::min(size_ * 2, kMaxSize));
        return;
    }
    if (frame_ % kCopyFrames != 0) return;
    // Now and then, the copies not drawn for a while go, and their rooms serve other copies.
    for (auto it = copies_.begin(); it != copies_.end();) {
        if (it->second.seenFrame + kCopyFrames >= frame_) {
            ++it;
            continue;
        }
        if (it->second.room.width > 0) freeRooms_.push_back(it->second.room);
        it = copies_.erase(it);
    }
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

bool OverlayAtlas::Allocate(int width, int height, Slot& slot) {
    for (Shelf& shelf : shelves_)
        if (shelf.height >= height && shelf.height <= 2 * height && shelf.used + width <= size_) {
            slot = {shelf.used, shelf.y, width, height, 0, 0, 0};
            shelf.used += width;
            return true;
        }
    const Shelf& last = shelves_.back();
    const int y = last.y + last.height;
    if (y + height > size_ || width > size_) return false;
    shelves_.push_back({y, height, width});
    slot = {0, y, width, height, 0, 0, 0};
    return true;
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
    if (copy.room.width == 0) {
        // A room given back that fits without wasting much, or a new one.
        auto fits = [&](const Slot& r) {
            return r.width >= width && r.height >= height && r.width * r.height <= 2 * width * height;
        };
        if (auto it = std::find_if(freeRooms_.begin(), freeRooms_.end(), fits); it != freeRooms_.end()) {
            copy.room = *it;
            freeRooms_.erase(it);
        } else if (full_ || !Allocate(width, height, copy.room)) {
            full_ = true;
            return false;
        }
    }
    // Its room in the GL's rows (from the bottom), and where the quad's pixels land in it.
    const Slot& slot = copy.room;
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
        } else if (full_ || !Allocate(w, h, slot)) {
            if (it != slots_.end()) slots_.erase(it);
            full_ = true;
            return false;
        }
        Copy(picture, slot);
        it = slots_.insert_or_assign(picture.Id(), slot).first;
    }
    const Slot& slot = it->second;
    // The texture's v runs upwards from its bottom row; the atlas keeps its rows top first.
    const float px = static_cast<float>(slot.x + 1), pw = static_cast<float>(slot.pictureWidth);
    const float bottom = s - static_cast<float>(slot.y + 1 + slot.pictureHeight), ph = static_cast<float>(slot.pictureHeight);
    q.uvMin = {(px + q.uvMin.x * pw) / s, (bottom + q.uvMin.y * ph) / s};
    q.uvMax = {(px + q.uvMax.x * pw) / s, (bottom + q.uvMax.y * ph) / s};
    q.texture = texture_.get();
    return true;
}

}  // namespace engine
