// Text in the world (on bubbles, signs): rasterised into a texture when the text or the font
// changes, drawn as a camera-facing (or flat) rectangle tinted by `color`. Texts that show the
// same words in the same font share one picture, so that they can be drawn in one call.
#pragma once

#include "engine/text/Text.h"  // TextAnchor

#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"

namespace engine {

// The pictures of the world's texts, by words and font; each is kept while a text shows it.
class TextPictures {
public:
    // The picture of `text` in `style`: the one a text already shows, or rasterised now.
    TextureRef Get(const std::string& text, const TextStyle& style);

private:
    struct Entry {
        std::string text;
        bool bold;
        float pixels, outline;
        Color outlineColor;
        std::weak_ptr<Texture> picture;
    };
    std::vector<Entry> entries_;
};

class TextMesh final : public Component {
public:
    std::string text;
    float size = 1;            // world height of one line
    Color color = Color::White();
    TextAnchor anchor = TextAnchor::MiddleCenter;
    bool bold = true;
    float fontPixels = 64;     // raster resolution of one line
    float outlinePixels = 0;
    Color outlineColor = Color::Black();
    bool faceCamera = true;

    TextMesh() = default;
    explicit TextMesh(std::string t) : text(std::move(t)) {}
    // A copy takes its picture at its first draw.
    TextMesh(const TextMesh& o)
        : Component(o), text(o.text), size(o.size), color(o.color), anchor(o.anchor), bold(o.bold),
          fontPixels(o.fontPixels), outlinePixels(o.outlinePixels), outlineColor(o.outlineColor),
          faceCamera(o.faceCamera) {}

    void OnEnable() override;
    void OnDisable() override;

    // Takes a new picture from `pictures` if the text or font changed since the last time;
    // returns the texture (null for empty text). Called by the renderer before drawing.
    const Texture* Refresh(TextPictures& pictures);
    // How many times the text has taken a new picture.
    int RasterCount() const { return rasterCount_; }
    // World size of the drawn rectangle, before the object's scale.
    Vector2 WorldSize() const;

private:
    TextureRef texture_;
    std::string rasterText_;
    bool rasterBold_ = false;
    float rasterPixels_ = 0, rasterOutline_ = 0;
    Color rasterOutlineColor_;
    int rasterCount_ = 0;
};

}  // namespace engine
