#include "app/Replay.h"

#include <bit>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <variant>

namespace flonkit {
namespace {

constexpr const char* kMagic = "flonkit-replay 1";

const char* KindName(engine::InputEvent::Kind k) {
    switch (k) {
        case engine::InputEvent::Kind::PointerDown: return "down";
        case engine::InputEvent::Kind::PointerUp: return "up";
        case engine::InputEvent::Kind::Back: return "back";
        case engine::InputEvent::Kind::Pause: return "pause";
        case engine::InputEvent::Kind::Resume: return "resume";
    }
    return "?";
}

std::optional<engine::InputEvent::Kind> KindFrom(const std::string& s) {
    using K = engine::InputEvent::Kind;
    for (K k : {K::PointerDown, K::PointerUp, K::Back, K::Pause, K::Resume})
        if (s == KindName(k)) return k;
    return std::nullopt;
}

// Floats travel as their exact bits, so a replay sees the very same numbers.
std::string Bits(float f) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08" PRIx32, std::bit_cast<std::uint32_t>(f));
    return buf;
}
bool FromBits(const std::string& s, float& out) {
    if (s.size() != 8) return false;
    std::uint32_t u = 0;
    if (std::sscanf(s.c_str(), "%" SCNx32, &u) != 1) return false;
    out = std::bit_cast<float>(u);
    return true;
}

std::string Hex(std::string_view text) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out.empty() ? "-" : out;
}
bool FromHex(const std::string& s, std::string& out) {
    out.clear();
    if (s == "-") return true;
    if (s.size() % 2) return false;
    auto nibble = [](char c) { return c >= '0' && c <= '9' ? c - '0' : (c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1); };
    for (std::size_t i = 0; i < s.size(); i += 2) {
        int hi = nibble(s[i]), lo = nibble(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

}  // namespace

ReplayError SaveRecording(const Recording& r, const std::filesystem::path& file) {
    std::ofstream out(file);
    if (!out) return ReplayError::CannotOpen;
    out << kMagic << "\n";
    out << "seed " << r.seed << "\n";
    out << "frame " << Bits(r.frameSeconds) << "\n";
    out << "frames " << r.frames << "\n";
    // Keys and texts travel as hex, so any byte survives.
    for (const auto& [key, value] : r.settings) {
        if (auto* i = std::get_if<std::int32_t>(&value)) out << "setting int " << Hex(key) << " " << *i << "\n";
        if (auto* f = std::get_if<float>(&value)) out << "setting float " << Hex(key) << " " << Bits(*f) << "\n";
        if (auto* t = std::get_if<std::string>(&value)) out << "setting text " << Hex(key) << " " << Hex(*t) << "\n";
    }
    for (const auto& e : r.events)
        out << "event " << e.frame << " " << KindName(e.event.kind) << " " << Bits(e.event.position.x) << " "
            << Bits(e.event.position.y) << "\n";
    if (!r.frameLengths.empty()) {
        out << "lengths " << r.frameLengths.size() << "\n";
        for (float f : r.frameLengths) out << Bits(f) << "\n";
    }
    out.flush();
    return out ? ReplayError::None : ReplayError::WriteFailed;
}

ReplayError LoadRecording(const std::filesystem::path& file, Recording& r, int* lineOut) {
    std::ifstream in(file);
    if (!in) return ReplayError::CannotOpen;
    std::string line;
    int number = 1;
    auto fail = [&](ReplayError e) {
        if (lineOut) *lineOut = number;
        return e;
    };
    if (!std::getline(in, line) || line != kMagic) return fail(ReplayError::NotARecording);
    r = Recording{};
    while (std::getline(in, line)) {
        ++number;
        if (line.empty()) continue;
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "seed") {
            if (!(words >> r.seed)) return fail(ReplayError::Malformed);
        } else if (key == "frame") {
            std::string bits;
            if (!(words >> bits) || !FromBits(bits, r.frameSeconds) || !(r.frameSeconds > 0))
                return fail(ReplayError::Malformed);
        } else if (key == "frames") {
            if (!(words >> r.frames) || r.frames < 0) return fail(ReplayError::Malformed);
        } else if (key == "setting") {
            std::string kind, name, value, keyText;
            if (!(words >> kind >> name >> value) || !FromHex(name, keyText) || keyText.empty())
                return fail(ReplayError::Malformed);
            if (kind == "int") {
                try {
                    r.settings.emplace_back(keyText, static_cast<std::int32_t>(std::stol(value)));
                } catch (const std::exception&) {
                    return fail(ReplayError::Malformed);
                }
            } else if (kind == "float") {
                float f = 0;
                if (!FromBits(value, f)) return fail(ReplayError::Malformed);
                r.settings.emplace_back(keyText, f);
            } else if (kind == "text") {
                std::string text;
                if (!FromHex(value, text)) return fail(ReplayError::Malformed);
                r.settings.emplace_back(keyText, text);
            } else {
                return fail(ReplayError::Malformed);
            }
        } else if (key == "event") {
            Recording::Event e{};
            std::string kind, x, y;
            if (!(words >> e.frame >> kind >> x >> y) || e.frame < 1) return fail(ReplayError::Malformed);
            auto k = KindFrom(kind);
            if (!k || !FromBits(x, e.event.position.x) || !FromBits(y, e.event.position.y))
                return fail(ReplayError::Malformed);
            e.event.kind = *k;
            r.events.push_back(e);
        } else if (key == "lengths") {
            std::size_t n = 0;
            if (!(words >> n) || n > 100'000'000) return fail(ReplayError::Malformed);
            r.frameLengths.reserve(n);
            for (std::size_t i = 0; i < n; ++i) {
                ++number;
                float f = 0;
                if (!std::getline(in, line) || !FromBits(line, f) || !(f >= 0)) return fail(ReplayError::Malformed);
                r.frameLengths.push_back(f);
            }
        } else {
            return fail(ReplayError::Malformed);
        }
    }
    return ReplayError::None;
}

}  // namespace flonkit
