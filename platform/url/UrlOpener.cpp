#include "platform/url/UrlOpener.h"

#include <algorithm>
#include <cctype>

namespace platform {
namespace {

constexpr std::string_view kMarketPrefix = "market://details?id=";
constexpr std::size_t kLongestAddress = 2048;

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

// http(s)://host... with a host, in printable ASCII: no control characters (a line break would
// let an address pose as two). Blanks and shell characters may stay: the opener gets the
// address as one argument, and no shell ever sees it.
bool IsWebAddress(std::string_view a) {
    if (a.size() > kLongestAddress) return false;
    std::size_t rest = StartsWithNoCase(a, "https://") ? 8 : StartsWithNoCase(a, "http://") ? 7 : 0;
    if (rest == 0 || rest == a.size()) return false;
    char first = a[rest];
    if (first == '/' || first == '?' || first == '#' || first == ':' || first == '@' || first == ' ') return false;
    return std::all_of(a.begin(), a.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

}  // namespace

const char* FailureName(UrlFailure failure) {
    switch (failure) {
        case UrlFailure::None: return "none";
        case UrlFailure::NotAllowed: return "not an http, https or market://details?id= address";
        case UrlFailure::BadStoreId: return "not a store identifier";
        case UrlFailure::NoStorePage: return "no store page is configured";
        case UrlFailure::OpenerNotStarted: return "the opener could not be started";
    }
    return "?";
}

bool IsStoreId(std::string_view id) {
    if (id.empty() || id.size() > 255) return false;
    bool segmentStart = true;
    for (char c : id) {
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        bool digit = c >= '0' && c <= '9';
        if (c == '.') {
            if (segmentStart) return false;  // an empty segment
            segmentStart = true;
            continue;
        }
        if (!letter && !digit && c != '_') return false;
        if (segmentStart && digit) return false;
        segmentStart = false;
    }
    return !segmentStart;  // not ending on a dot
}

UrlTarget ResolveAddress(std::string_view address, std::string_view storePage) {
    if (address.substr(0, kMarketPrefix.size()) == kMarketPrefix) {
        std::string_view id = address.substr(kMarketPrefix.size());
        if (!IsStoreId(id)) return {UrlFailure::BadStoreId, {}};
        std::size_t slot = storePage.find("{0}");
        if (slot == std::string_view::npos) return {UrlFailure::NoStorePage, {}};
        std::string page = std::string(storePage.substr(0, slot)) + std::string(id) + std::string(storePage.substr(slot + 3));
        if (!IsWebAddress(page)) return {UrlFailure::NoStorePage, {}};
        return {UrlFailure::None, page};
    }
    if (!IsWebAddress(address)) return {UrlFailure::NotAllowed, {}};
    return {UrlFailure::None, std::string(address)};
}

}  // namespace platform
