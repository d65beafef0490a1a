// What the stand-ins' windows draw with: text styles in whole pixel sizes, pictures of texts made
// once and kept while they are shown, and plain or rounded cards. Every window of every desktop
// stand-in draws its texts through one TextPictures of its own, so a text is rasterised the
// first frame it shows and never again while it stays the same.
#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/Overlay2D.h"
#include "engine/render/Texture.h"
#include "engine/text/Text.h"

namespace platform {

// Whole pixel sizes, never below a readable 8.
inline engine::TextStyle TextStyleOf(float pixels, engine::Color color, bool bold = false) {
    engine::TextStyle s;
    s.sizePixels = std::max(8.0f, std::round(pixels));
    s.color = color;
    s.bold = bold;
    return s;
}

// How a text meets the room it is given, `width` pixels across.
struct TextRoom {
    enum class Fit { AsIs, Wrap, Shrink };
    Fit fit = Fit::AsIs;
    float width = 0;
    // Broken into lines at spaces, each line centred.
    static TextRoom WrappedTo(float width) { return {Fit::Wrap, width}; }
    // Made smaller (never below 8 pixels) when it is wider; a width of 0 leaves it as it is.
    static TextRoom ShrunkTo(float width) { return {Fit::Shrink, width}; }
};

// Left (-1), centre (0) or right (1) edge of a picture at the point it is drawn at.
enum class Edge { Left = -1, Centre = 0, Right = 1 };

class TextPictures {
public:
    // The picture of `text` in `style`, made if it is missing; null when it cannot be drawn (an
    // empty text, no font). Pictures stay until the cache fills (a resized window's old sizes).
    const engine::Texture* Get(const std::string& text, const engine::TextStyle& style, TextRoom room = {});
    // Makes the picture if it is missing; true when it did (a window spreads the making of its
    // pictures over frames with this).
    bool Prepare(const std::string& text, const engine::TextStyle& style, TextRoom room = {});
    // Draws the text at its own pixel size, vertically centred on `at.y`.
    void Draw(engine::Overlay2D& overlay, const std::string& text, const engine::TextStyle& style, engine::Vector2 at,
              TextRoom room = {}, Edge edge = Edge::Centre, float opacity = 1);

    std::size_t Count() const { return pictures_.size(); }

private:
    static constexpr std::size_t kMostPictures = 96;
    static std::string Key(const std::string& text, const engine::TextStyle& style, TextRoom room);
    const engine::Texture* Make(const std::string& key, const std::string& text, engine::TextStyle style, TextRoom room);

    std::map<std::string, engine::TextureRef, std::less<>> pictures_;  // null for a text that cannot be drawn
};

// `picture` at its own pixel size, vertically centred on `at.y`, its `edge` at `at.x`.
void DrawPicture(engine::Overlay2D& overlay, const engine::Texture* picture, engine::Vector2 at,
                 Edge edge = Edge::Centre, float opacity = 1);

// A plain card from `min` to `max` (pixels from the bottom-left), its corners rounded by `radius`.
inline void DrawCard(engine::Overlay2D& overlay, engine::Vector2 min, engine::Vector2 max, engine::Color color,
                     float radius = 0) {
    engine::Quad2D q;
    q.min = min;
    q.max = max;
    q.color = color;
    q.cornerRadius = radius;
    overlay.DrawQuad(q);
}

}  // namespace platform
