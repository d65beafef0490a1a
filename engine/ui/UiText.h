// Text labels: a string drawn in one style inside the element's rectangle. The text is
// rasterised into a texture at the screen's pixel size (font size times the canvas scale)
// only when the text, the style or that scale changes; element scales (pop animations,
// pressed buttons) stretch the picture instead of rasterising again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"
#include "engine/text/Text.h"
#include "engine/ui/UiTypes.h"

namespace engine {

class UiText final : public Component {
public:
    UiText() = default;
    explicit UiText(std::string t, float size = 32) : text(std::move(t)), fontSize(size) {}
    // A copy keeps the text and style and rasterises its own picture.
    UiText(const UiText& o);

    std::string text;
    float fontSize = 32;  // reference units (line height of the font)
    Color color = Color::White();
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool bold = false;
    float outline = 0;  // reference units, 0 for none
    Color outlineColor = Color::Black();
    Vector2 shadowOffset{0, 0};  // reference units, right and down; (0, 0) for none
    Color shadowColor{0, 0, 0, 0.5f};
    bool raycastTarget = false;  // labels let taps through to what is under them by default

    const std::string& Text() const { return text; }
    void SetText(std::string t) { text = std::move(t); }

    // The picture of the last rasterisation, or nullptr before the first draw or when empty.
    const Texture* RasterTexture() const;
    // How many times this label has been rasterised.
    int RasterCount() const { return rasterCount_; }

private:
    friend class UiSystem;
    TextStyle StyleFor(float pixelsPerUnit) const;

    std::shared_ptr<Texture> texture_;
    std::string rasterText_;
    TextStyle rasterStyle_;
    bool rasterValid_ = false;
    int rasterCount_ = 0;
};

}  // namespace engine
