#include "engine/render/Texture.h"

#include <algorithm>
#include <utility>

namespace engine {
namespace {
// Beyond this many rectangles since the last whole upload, one whole upload is cheaper to track.
constexpr std::size_t kMaxRegions = 256;
}  // namespace

void Texture::ClearOnGpu(int width, int height) {
    gpuSize_ = {width, height};
    parts_.clear();
    ++version_;
    wholeVersion_ = version_;
    regions_.clear();
}

void Texture::SetRegion(int x, int y, Image part) {
    if (alive_) {
        const int x0 = std::max(x, 0), y0 = std::max(y, 0);
        const int x1 = std::min(x + part.width, gpuSize_.width), y1 = std::min(y + part.height, gpuSize_.height);
        if (x1 <= x0 || y1 <= y0) return;
        if (x1 - x0 != part.width || y1 - y0 != part.height) {
            Image clipped(x1 - x0, y1 - y0);
            const std::size_t rowBytes = static_cast<std::size_t>(clipped.width) * 4;
            for (int row = y0; row < y1; ++row)
                std::copy_n(&part.rgba[(static_cast<std::size_t>(row - y) * part.width + (x0 - x)) * 4], rowBytes,
                            &clipped.rgba[static_cast<std::size_t>(row - y0) * rowBytes]);
            part = std::move(clipped);
        }
        parts_.push_back({{x0, y0, x1 - x0, y1 - y0, ++version_}, std::move(part)});
        return;
    }
    Pixels();  // paints a lazy texture first
    packed_.reset();  // the pixels are its own from now on
    again_ = nullptr;
    Image& image = image_;
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + part.width, image.width), y1 = std::min(y + part.height, image.height);
    if (x1 <= x0 || y1 <= y0) return;
    const std::size_t rowBytes = static_cast<std::size_t>(x1 - x0) * 4;
    for (int row = y0; row < y1; ++row)
        std::copy_n(&part.rgba[(static_cast<std::size_t>(row - y) * part.width + (x0 - x)) * 4], rowBytes,
                    &image.rgba[(static_cast<std::size_t>(row) * image.width + x0) * 4]);
    ++version_;
    if (regions_.size() == kMaxRegions) {
        wholeVersion_ = regions_.front().version;
        regions_.erase(regions_.begin());
    }
    regions_.push_back({x0, y0, x1 - x0, y1 - y0, version_});
}

bool Texture::RegionsSince(std::uint64_t version, std::vector<Region>& out) const {
    out.clear();
    if (version < wholeVersion_) return false;
    for (const Region& r : regions_)
        if (r.version > version) out.push_back(r);
    return true;
}

}  // namespace engine
