// RasterizeText and MeasureText over SDL2_ttf with the DejaVu fonts. TTF_Init needs no
// window, so this works headless. One font is kept open per weight. Lines are laid out here,
// glyph by glyph; SDL_ttf gives each glyph's metrics and picture.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/text/Text.h"

namespace engine {
namespace {

constexpr const char* kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// One open font per weight, set to the size and outline each use asks for: every open font
// holds its own copy of the font's tables (FreeType's and HarfBuzz's), about 80 KiB each, and
// the screens ask for a score of sizes. The glyphs cached at one size go when the size changes,
// which costs a label being rasterised again a little more. Callers hold the lock (text is
// rasterised on the painter threads too) while they use the font.
class FontCache {
public:
    ~FontCache() {
        for (TTF_Font* font : fonts_)
            if (font) TTF_CloseFont(font);
        if (initialised_) TTF_Quit();
    }
    std::mutex& Lock() { return mutex_; }
    // nullptr when the library or the font cannot be loaded (logged once).
    TTF_Font* Get(int size, bool bold, int outline) {
        if (!initialised_ && !failed_) {
            if (TTF_Init() != 0) {
                failed_ = true;
                Log().error("text: TTF_Init failed: {}", TTF_GetError());
            } else {
                initialised_ = true;
            }
        }
        if (!initialised_) return nullptr;
        const int weight = bold ? 1 : 0;
        TTF_Font*& font = fonts_[weight];
        State& state = states_[weight];
        if (!font && !state.missing) {
            font = TTF_OpenFont(bold ? kBold : kRegular, size);
            if (!font) {
                Log().error("text: cannot open {}: {}", bold ? kBold : kRegular, TTF_GetError());
                state.missing = true;
                return nullptr;
            }
            TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
            state.size = size;
        }
        if (!font) return nullptr;
        if (state.outline != outline) {
            TTF_SetFontOutline(font, outline);
            state.outline = outline;
        }
        if (state.size != size) {
            TTF_SetFontSize(font, size);
            state.size = size;
        }
        return font;
    }

private:
    struct State {
        int size = 0, outline = 0;
        bool missing = false;
    };
    std::mutex mutex_;
    TTF_Font* fonts_[2] = {nullptr, nullptr};  // regular, bold
    State states_[2];
    bool initialised_ = false;
    bool failed_ = false;
};

FontCache& Fonts() {
    static FontCache cache;
    return cache;
}

// Keeps empty lines, since each takes up a line's height: "a\n\nb" gives "a", "" and "b", and a
// trailing newline gives an empty last line.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        std::size_t nl = text.find('\n', start);
        lines.emplace_back(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

// Decodes UTF-8; a byte that does not start or continue a character stands for U+FFFD.
std::vector<Uint32> Codepoints(std::string_view text) {
    std::vector<Uint32> out;
    for (std::size_t i = 0; i < text.size();) {
        auto b = static_cast<unsigned char>(text[i]);
        int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        Uint32 c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        std::size_t n = 1;
        bool good = extra >= 0 && i + extra < text.size();
        for (int k = 1; good && k <= extra; ++k) {
            auto cont = static_cast<unsigned char>(text[i + k]);
            good = (cont & 0xC0) == 0x80;
            c = (c << 6) | (cont & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters either.
        static constexpr Uint32 kLeast[] = {0, 0x80, 0x800, 0x10000};
        good = good && c >= kLeast[extra] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
        if (good) n += static_cast<std::size_t>(extra);
        out.push_back(good ? c : 0xFFFD);
        i += n;
    }
    return out;
}

// One glyph of a laid-out line: its character, its pen position from the line's left edge and
// its ink's left and top bearings (pixels, the top above the baseline).
struct PlacedGlyph {
    Uint32 ch = 0;
    int x = 0;
    int left = 0, top = 0;
    bool ink = false;
};

struct LineLayout {
    int width = 0;
    std::vector<PlacedGlyph> glyphs;
};

// Lays a line out from each glyph's own whole-pixel metrics and the font's kerning pairs.
// SDL_ttf's own layout depends on how the library was built: shaped by HarfBuzz it keeps
// fractions of a pixel, without HarfBuzz it nudges glyphs by FreeType's hinting deltas, so the
// same label came out a pixel wider in one build than in another and moved what is laid out
// beside it. This depends on FreeType's glyph metrics alone.
LineLayout LayOutLine(TTF_Font* font, std::string_view line) {
    LineLayout layout;
    const bool kerning = TTF_GetFontKerning(font) != 0;
    int pen = 0, minX = 0, maxX = 0;
    Uint32 previous = 0;
    for (Uint32 ch : Codepoints(line)) {
        int left = 0, right = 0, bottom = 0, top = 0, advance = 0;
        if (TTF_GlyphMetrics32(font, ch, &left, &right, &bottom, &top, &advance) != 0) continue;
        if (kerning && previous) pen += TTF_GetFontKerningSizeGlyphs32(font, previous, ch);
        previous = ch;
        const bool ink = right > left && top > bottom;
        layout.glyphs.push_back({ch, pen, left, top, ink});
        if (ink) {
            minX = std::min(minX, pen + left);
            maxX = std::max(maxX, pen + right);
        }
        pen += advance;
        maxX = std::max(maxX, pen);
    }
    // A glyph reaching left of the first pen position moves the whole line right.
    for (PlacedGlyph& g : layout.glyphs) g.x -= minX;
    layout.width = maxX - minX;
    return layout;
}

// Coverage (0..255) of one laid-out line, `grow` pixels wider on every side than the line (the
// outline's reach): each glyph rendered on its own, white and blended, and placed at its pen
// position on the font's baseline. `font` may be the line's font with an outline set.
struct Coverage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> alpha;
};

Coverage RenderLine(TTF_Font* font, const LineLayout& layout, int grow) {
    Coverage c;
    if (layout.width == 0) return c;
    c.width = layout.width + 2 * grow;
    c.height = TTF_FontHeight(font) + 2 * grow;
    c.alpha.assign(static_cast<std::size_t>(c.width) * c.height, 0);
    const int ascent = TTF_FontAscent(font) - 2 * grow;
    for (const PlacedGlyph& g : layout.glyphs) {
        if (!g.ink) continue;
        SDL_Surface* s = TTF_RenderGlyph32_Blended(font, g.ch, SDL_Color{255, 255, 255, 255});
        if (!s) continue;
        // The glyph's pen is at (grow + g.x, grow) here, the line's top-left being (grow, grow);
        // a one-glyph picture has its pen moved in from its corner by what reaches left of the
        // pen or above the ascent, and by the outline. (ox, oy) is the picture's corner here.
        const int ox = (grow + g.x) - (std::max(0, -g.left) + grow);
        const int oy = grow - (std::max(0, g.top - ascent) + grow);
        const SDL_PixelFormat& format = *s->format;
        if (format.BytesPerPixel == 4 && format.Amask != 0) {
            SDL_LockSurface(s);
            for (int y = 0; y < s->h; ++y) {
                const int cy = oy + y;
                if (cy < 0 || cy >= c.height) continue;
                const auto* row = reinterpret_cast<const Uint32*>(static_cast<const std::uint8_t*>(s->pixels) +
                                                                  static_cast<std::ptrdiff_t>(y) * s->pitch);
                for (int x = 0; x < s->w; ++x) {
                    const int cx = ox + x;
                    if (cx < 0 || cx >= c.width) continue;
                    auto alpha = static_cast<std::uint8_t>((row[x] & format.Amask) >> format.Ashift);
                    std::uint8_t& a = c.alpha[static_cast<std::size_t>(cy) * c.width + cx];
                    a = std::max(a, alpha);
                }
            }
            SDL_UnlockSurface(s);
        }
        SDL_FreeSurface(s);
    }
    return c;
}

struct Layout {
    int width = 0, height = 0;
    int pad = 0;          // the outline's reach on each side
    int shadowX = 0, shadowY = 0;
    int lineSkip = 0;
    std::vector<LineLayout> lines;
};

Layout Measure(const std::vector<std::string>& lines, const TextStyle& style, TTF_Font* font) {
    Layout l;
    l.pad = static_cast<int>(std::ceil(std::max(0.0f, style.outlinePixels)));
    l.shadowX = static_cast<int>(std::lround(std::fabs(style.shadowOffset.x)));
    l.shadowY = static_cast<int>(std::lround(std::fabs(style.shadowOffset.y)));
    l.lineSkip = TTF_FontLineSkip(font);
    int maxW = 0;
    for (auto& line : lines) {
        l.lines.push_back(LayOutLine(font, line));
        maxW = std::max(maxW, l.lines.back().width);
    }
    if (maxW == 0) return l;
    l.width = maxW + 2 * l.pad + l.shadowX;
    l.height = l.lineSkip * static_cast<int>(lines.size()) + 2 * l.pad + l.shadowY;
    return l;
}

// Straight-alpha "over" of a coverage mask in one colour.
void Blend(Image& img, const Coverage& cov, int ox, int oy, Color color) {
    for (int y = 0; y < cov.height; ++y) {
        int ty = oy + y;
        if (ty < 0 || ty >= img.height) continue;
        for (int x = 0; x < cov.width; ++x) {
            int tx = ox + x;
            if (tx < 0 || tx >= img.width) continue;
            float sa = cov.alpha[static_cast<std::size_t>(y) * cov.width + x] / 255.0f * color.a;
            if (sa <= 0) continue;
            std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(ty) * img.width + tx) * 4];
            float da = p[3] / 255.0f;
            // Half-covering white (sa 0.5) over black at alpha 0.5 gives oa 0.75 and a colour of
            // 0.5 / 0.75 = 0.67, stored as 170. Dividing by oa undoes the alpha weighting, as the
            // image holds straight alpha.
            float oa = sa + da * (1 - sa);
            auto mix = [&](int i, float s) {
                float d = p[i] / 255.0f;
                float o = oa > 0 ? (s * sa + d * da * (1 - sa)) / oa : 0;
                p[i] = static_cast<std::uint8_t>(std::lround(std::clamp(o, 0.0f, 1.0f) * 255));
            };
            mix(0, color.r);
            mix(1, color.g);
            mix(2, color.b);
            p[3] = static_cast<std::uint8_t>(std::lround(std::clamp(oa, 0.0f, 1.0f) * 255));
        }
    }
}

int LineX(const Layout& l, std::size_t i, TextAlign align) {
    int spare = (l.width - 2 * l.pad - l.shadowX) - l.lines[i].width;
    if (align == TextAlign::Center) return spare / 2;
    if (align == TextAlign::Right) return spare;
    return 0;
}

}  // namespace

Vector2 MeasureText(std::string_view utf8, const TextStyle& style) {
    if (utf8.empty()) return {};
    std::lock_guard lock(Fonts().Lock());
    TTF_Font* font = Fonts().Get(std::max(1, static_cast<int>(std::lround(style.sizePixels))), style.bold, 0);
    if (!font) return {};
    Layout l = Measure(SplitLines(utf8), style, font);
    return {static_cast<float>(l.width), static_cast<float>(l.height)};
}

Image RasterizeText(std::string_view utf8, const TextStyle& style) {
    if (utf8.empty()) return {};
    const int size = std::max(1, static_cast<int>(std::lround(style.sizePixels)));
    std::lock_guard lock(Fonts().Lock());
    TTF_Font* font = Fonts().Get(size, style.bold, 0);
    if (!font) return {};
    auto lines = SplitLines(utf8);
    Layout l = Measure(lines, style, font);
    if (l.width == 0) return {};
    Image img(l.width, l.height);
    // The glyphs of every line, then their outlines: the one font changes its outline between.
    std::vector<Coverage> glyphs(lines.size()), outlines(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) glyphs[i] = RenderLine(font, l.lines[i], 0);
    TTF_Font* outlined = l.pad > 0 ? Fonts().Get(size, style.bold, l.pad) : nullptr;
    if (outlined)
        for (std::size_t i = 0; i < lines.size(); ++i) outlines[i] = RenderLine(outlined, l.lines[i], l.pad);
    // Where the unshadowed glyphs go: a shadow to the left or up moves them the other way.
    const int baseX = style.shadowOffset.x < 0 ? l.shadowX : 0;
    const int baseY = style.shadowOffset.y < 0 ? l.shadowY : 0;
    const bool shadow = l.shadowX != 0 || l.shadowY != 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        const Coverage& glyph = glyphs[i];
        const Coverage& outline = outlines[i];
        int x = baseX + LineX(l, i, style.align) + l.pad;
        int y = baseY + static_cast<int>(i) * l.lineSkip + l.pad;
        // Shadow first (of the outlined shape when there is one), then the outline, then the glyphs.
        const Coverage& shape = outlined ? outline : glyph;
        int shapeOffset = outlined ? -l.pad : 0;
        if (shadow)
            Blend(img, shape, x + shapeOffset + static_cast<int>(std::lround(style.shadowOffset.x)),
                  y + shapeOffset + static_cast<int>(std::lround(style.shadowOffset.y)), style.shadowColor);
        if (outlined) Blend(img, outline, x - l.pad, y - l.pad, style.outlineColor);
        Blend(img, glyph, x, y, style.color);
    }
    return img;
}

}  // namespace engine
