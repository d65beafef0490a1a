/*
 * Turns texts into textures and draws them as quads. Get, Prepare and Draw build the same key from
 * the text, its style and its room, look it up in the one map, and go to Make when it is missing.
 * Make fits the text to its room, rasterises it and stores the result, so the map owns the
 * textures and callers borrow raw pointers. DrawPicture needs no cache and places whatever texture
 * it is given.
 */
#include "platform/core/OverlayText.h"

#include <cstring>
#include <memory>

namespace platform {
namespace {

// `text` broken at spaces into lines no wider than `maxWidth` (a word wider than that keeps a
// line of its own); line breaks already in it stay.
std::string Wrap(const std::string& text, const engine::TextStyle& style, float maxWidth) {
    std::string out, line, word;
    // Puts the pending word on the line if the two still fit, or else ends the line first. With
    // room for five equal letters, "aa bb cc" gives "aa bb", then "cc" on a new line.
    auto flush = [&] {
        // Runs of spaces arrive here with no word, so they shrink to a single space.
        if (word.empty()) return;
        std::string tried = line.empty() ? word : line + ' ' + word;
        if (!line.empty() && engine::MeasureText(tried, style).x > maxWidth) {
            out += line + '\n';
            line = word;
        } else {
            line = tried;
        }
        word.clear();
    };
    for (char c : text) {
        if (c == ' ' || c == '\n') {
            flush();
            if (c == '\n') {
                out += line + '\n';
                line.clear();
            }
        } else {
            word += c;
        }
    }
    // The last word has no space after it to flush it.
    flush();
    return out + line;
}

template <class T>
void Append(std::string& key, const T& value) {
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    key.append(bytes, sizeof bytes);
}

}  // namespace

std::string TextPictures::Key(const std::string& text, const engine::TextStyle& style, TextRoom room) {
    // Every figure that changes the picture, bit for bit, ahead of the text.
    std::string key;
    // The 17 floats and three flag bytes take 71 bytes with four-byte floats, so the key is built
    // without growing.
    key.reserve(96 + text.size());
    for (float f : {style.sizePixels, style.color.r, style.color.g, style.color.b, style.color.a, style.outlinePixels,
                    style.outlineColor.r, style.outlineColor.g, style.outlineColor.b, style.outlineColor.a,
                    style.shadowOffset.x, style.shadowOffset.y, style.shadowColor.r, style.shadowColor.g,
                    style.shadowColor.b, style.shadowColor.a, room.width})
        Append(key, f);
    key += style.bold ? 'b' : '-';
    key += static_cast<char>(style.align);
    key += static_cast<char>(room.fit);
    return key + text;
}

const engine::Texture* TextPictures::Get(const std::string& text, const engine::TextStyle& style, TextRoom room) {
    std::string key = Key(text, style, room);
    auto found = pictures_.find(key);
    // A stored null counts as found, so a text that cannot be drawn is not rasterised again.
    if (found != pictures_.end()) return found->second.get();
    return Make(key, text, style, room);
}

bool TextPictures::Prepare(const std::string& text, const engine::TextStyle& style, TextRoom room) {
    std::string key = Key(text, style, room);
    if (pictures_.contains(key)) return false;
    Make(key, text, style, room);
    return true;
}

const engine::Texture* TextPictures::Make(const std::string& key, const std::string& text, engine::TextStyle style,
                                          TextRoom room) {
    // This frees textures handed out earlier, so a pointer from Get must not be kept past a call
    // that may make another picture.
    if (pictures_.size() >= kMostPictures) pictures_.clear();  // a resized window: the old sizes go
    std::string shown = text;
    if (room.fit == TextRoom::Fit::Wrap) {
        style.align = engine::TextAlign::Center;
        shown = Wrap(text, style, room.width);
    } else if (room.fit == TextRoom::Fit::Shrink && room.width > 0) {
        float width = engine::MeasureText(text, style).x;
        // Rounding down keeps the result within the room: 30 pixels measuring 200 across in a room
        // of 150 becomes 22, not 22.5.
        if (width > room.width) style.sizePixels = std::max(8.0f, std::floor(style.sizePixels * room.width / width));
    }
    engine::Image image = engine::RasterizeText(shown, style);
    // The entry is made before the test for an empty image, which is how the null gets remembered.
    engine::TextureRef& picture = pictures_[key];
    if (image.Empty()) return nullptr;
    picture = std::make_shared<engine::Texture>(std::move(image), "overlay text");
    picture->repeat = false;
    picture->smooth = false;  // drawn pixel for pixel
    return picture.get();
}

void TextPictures::Draw(engine::Overlay2D& overlay, const std::string& text, const engine::TextStyle& style,
                        engine::Vector2 at, TextRoom room, Edge edge, float opacity) {
    DrawPicture(overlay, Get(text, style, room), at, edge, opacity);
}

void DrawPicture(engine::Overlay2D& overlay, const engine::Texture* picture, engine::Vector2 at, Edge edge,
                 float opacity) {
    if (!picture) return;
    engine::Vector2 size{static_cast<float>(picture->Width()), static_cast<float>(picture->Height())};
    float left = edge == Edge::Left ? at.x : edge == Edge::Right ? at.x - size.x : at.x - size.x * 0.5f;
    engine::Quad2D q;
    // Whole-pixel corners keep texels on screen pixels: a picture 15 high centred on 100 starts at
    // 93, not 92.5.
    q.min = {std::round(left), std::round(at.y - size.y * 0.5f)};
    q.max = q.min + size;
    q.texture = picture;
    q.color = {1, 1, 1, opacity};
    overlay.DrawQuad(q);
}

}  // namespace platform
