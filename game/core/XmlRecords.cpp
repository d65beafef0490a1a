/*
 * Turns the catalogue's records into one XML text and back, so that the list can be stored as a
 * single string. On the way out each text field passes through XmlSafeText and then the escaping,
 * so the result stays parseable whatever bytes a field holds. The reader's parse options are
 * chosen to match what the writer produces. Reading reports failure through an error code, with an
 * empty list beside it.
 */
#include "game/core/XmlRecords.h"

#include <charconv>
#include <cstdint>
#include <optional>

#include <pugixml.hpp>

namespace flonkit {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view kItem = "TellwickGameData";
constexpr std::string_view kRoot = "ArrayOfTellwickGameData";

// The record's text fields, in declared order (Index comes first, before all of them).
struct TextField {
    const char* name;
    std::optional<std::string> TellwickGameData::*member;
};
// Both the writer and the reader walk this table, so a text field added here is handled in both
// directions.
constexpr TextField kTextFields[] = {
    {"ID", &TellwickGameData::ID},
    {"Name", &TellwickGameData::Name},
    {"Platform", &TellwickGameData::Platform},
    {"ImageUrl", &TellwickGameData::ImageUrl},
    {"MarketUrl", &TellwickGameData::MarketUrl},
};

// One UTF-8 character at the start of `s`: its code point and length, or nothing for a byte
// that does not start a well-formed character (overlong forms and surrogates included).
std::optional<std::pair<char32_t, std::size_t>> NextCharacter(std::string_view s) {
    // `s` must not be empty, since the first byte is read at once; XmlSafeText's loop condition
    // sees to that.
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char b = byte(0);
    if (b < 0x80) return std::pair{char32_t{b}, std::size_t{1}};
    std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
    if (length == 0 || b > 0xF4 || s.size() < length) return std::nullopt;
    // The mask strips the length bits from the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. E2 82 AC thus starts as 2, becomes 0x82, then 0x20AC.
    char32_t c = b & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (byte(i) & 0x3F);
    }
    // The smallest code point that needs each length, indexed by length. C0 80 decodes to 0, below
    // 0x80, and is refused as overlong.
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    return std::pair{c, length};
}

// Control characters other than tab, line feed and carriage return cannot appear in XML 1.0 even
// as references, so escaping would not help them. No upper bound is needed because NextCharacter
// has already refused anything above 0x10FFFF.
bool XmlHolds(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           c >= 0x10000;
}

// Quotes stay as they are because the text goes between tags, not into attributes. Working byte by
// byte is fine: the bytes of a longer UTF-8 character are all 0x80 or above and match no case.
void AppendEscaped(std::string& out, std::string_view text) {
    for (char c : XmlSafeText(text)) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            // Readers fold line ends and may trim blanks: references keep them as they were.
            case '\t': out += "&#x9;"; break;
            case '\n': out += "&#xA;"; break;
            case '\r': out += "&#xD;"; break;
            default: out += c;
        }
    }
}

}  // namespace

const char* FailureName(XmlError error) {
    switch (error) {
        case XmlError::None: return "none";
        case XmlError::NotXml: return "not an XML document";
        case XmlError::WrongRoot: return "not a list of catalogue records";
        case XmlError::BadNumber: return "a number field that is not a number";
    }
    return "unknown";
}

std::string XmlSafeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        auto next = NextCharacter(text);
        if (next && XmlHolds(next->first)) {
            out.append(text.substr(0, next->second));
            text.remove_prefix(next->second);
        } else {
            out += kReplacement;
            // A well-formed character that XML cannot hold is replaced as a whole, while malformed
            // input is skipped one byte at a time. A cut-off E2 82 therefore yields two
            // replacement characters.
            text.remove_prefix(next ? next->second : 1);
        }
    }
    return out;
}

std::string SerializeObject(const std::vector<TellwickGameData>& toSerialize) {
    // The declaration says utf-16 though the string holds UTF-8 bytes; DeSerializeObject names
    // UTF-8 explicitly, so the parser does not go by the declaration.
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n<";
    out += kRoot;
    out += " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";
    if (toSerialize.empty()) return out + " />";
    out += ">\n";
    for (const TellwickGameData& record : toSerialize) {
        out += "  <TellwickGameData>\n    <Index>" + std::to_string(record.Index) + "</Index>\n";
        for (const TextField& field : kTextFields) {
            const std::optional<std::string>& value = record.*field.member;
            // An unset field is left out, while an empty one is written as an empty element. The
            // reader thus restores the difference: no element leaves the field untouched, an empty
            // one sets it to "".
            if (!value) continue;
            out += "    <";
            out += field.name;
            if (value->empty()) {
                out += " />\n";
                continue;
            }
            out += '>';
            AppendEscaped(out, *value);
            out += "</";
            out += field.name;
            out += ">\n";
        }
        out += "  </TellwickGameData>\n";
    }
    out += "</";
    out += kRoot;
    out += '>';
    return out;
}

template <>
XmlRead<std::vector<TellwickGameData>> DeSerializeObject(std::string_view serializedString) {
    XmlRead<std::vector<TellwickGameData>> result;
    pugi::xml_document document;
    // A lone blank text is a value here, not layout; line ends come as references.
    unsigned options = (pugi::parse_default | pugi::parse_ws_pcdata_single) & ~pugi::parse_eol;
    pugi::xml_parse_result parsed =
        document.load_buffer(serializedString.data(), serializedString.size(), options, pugi::encoding_utf8);
    // Empty input fails here too, as pugixml requires a document element.
    if (!parsed) {
        result.error = XmlError::NotXml;
        return result;
    }
    pugi::xml_node root = document.document_element();
    if (kRoot != root.name()) {
        result.error = XmlError::WrongRoot;
        return result;
    }
    for (pugi::xml_node item : root.children(kItem.data())) {
        TellwickGameData record;
        if (pugi::xml_node index = item.child("Index")) {
            std::string_view digits = index.text().get();
            auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), record.Index);
            // The number must fill the whole element: "12x", " 12", an empty element and a value
            // out of range are all refused. A record without an Index element is accepted and
            // keeps the default.
            if (error != std::errc{} || end != digits.data() + digits.size()) {
                result.error = XmlError::BadNumber;
                // Records read before the bad one are dropped, so an error never comes with a
                // partial list.
                result.value.clear();
                return result;
            }
        }
        for (const TextField& field : kTextFields)
            if (pugi::xml_node node = item.child(field.name)) record.*field.member = node.text().get();
        result.value.push_back(std::move(record));
    }
    return result;
}

}  // namespace flonkit
