/*
 * Reads the JSON configuration into a GameConfig, or reports the first fault with its file and
 * dotted key. LoadConfig picks the file, LoadConfigFile reads its text, and ParseConfig parses it,
 * looks for repeated keys, then walks the tree with the readers that ConfigFile builds. Each
 * reader is a closure that checks one value and stores it through a reference into the GameConfig
 * being filled, so that object must outlive the readers. A fault travels as an exception from any
 * depth up to ParseConfig, which hands over the filled configuration only when there was none.
 */
#include "app/Config.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <cctype>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

namespace flonkit {
namespace {

using Json = nlohmann::json;

// The first fault in a file; reading stops there, so nothing of the file is used.
struct Fault {
    ConfigError error;
    std::string key;  // dotted path: "desktop.ads.fill"
    std::string detail;
};

// Unwinds through the nested readers to the catch in ParseConfig, so no reader has to pass a
// failure upwards.
[[noreturn]] void Fail(ConfigError error, const std::string& key, std::string detail) {
    throw Fault{error, key, std::move(detail)};
}

// The "got ..." half of the messages. Objects and lists are named rather than printed, since they
// could be of any length.
std::string Describe(const Json& value) {
    switch (value.type()) {
        case Json::value_t::object: return "an object";
        case Json::value_t::array: return "a list";
        case Json::value_t::null: return "null";
        case Json::value_t::string: {
            // The replace handler puts a substitute character where the text is not valid UTF-8;
            // the default one would throw while a message is being built.
            std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
            // The limit counts the opening quote: 56 characters plus the three dots and a closing
            // quote make 60 again.
            return text.size() <= 60 ? text : text.substr(0, 56) + "...\"";
        }
        default: return value.dump();
    }
}

std::string Decimal(double number) {
    char text[32];
    // %g leaves out needless zeros: 600 prints as "600" and 0.1 as "0.1", where std::to_string
    // would give "600.000000".
    std::snprintf(text, sizeof text, "%g", number);
    return text;
}

// The top level has the empty key, so its children get no leading dot: "" and "desktop" give
// "desktop", then "ads" gives "desktop.ads".
std::string Child(const std::string& key, const std::string& name) { return key.empty() ? name : key + "." + name; }

// Reads one value found under `key`.
using ReadValue = std::function<void(const Json& value, const std::string& key)>;
struct Field {
    std::string name;
    ReadValue read;
};

// Builds the reader of an object from the readers of its fields. It goes through the keys present
// in the file, not through `fields`, so a key that is absent is no fault and leaves its target at
// the default. The JSON library keeps keys sorted, so with several faults the one reported is the
// first in that order, not in the file's.
ReadValue Object(std::vector<Field> fields) {
    return [fields = std::move(fields)](const Json& value, const std::string& key) {
        if (!value.is_object()) Fail(ConfigError::WrongType, key, "expected an object, got " + Describe(value));
        // (named one by one: clang 14, the fuzz build's, cannot capture structured bindings)
        for (const auto& item : value.items()) {
            const std::string& name = item.key();
            const Json& child = item.value();
            auto field = std::find_if(fields.begin(), fields.end(), [&](const Field& f) { return f.name == name; });
            // A misspelt key is refused instead of leaving its setting silently at the default,
            // and the message lists the names this object takes.
            if (field == fields.end()) {
                std::string known;
                for (const Field& f : fields) known += (known.empty() ? "" : ", ") + f.name;
                Fail(ConfigError::UnknownKey, Child(key, name), "unknown key (" + (key.empty() ? "the top level" : key) +
                                                                    " takes " + known + ")");
            }
            field->read(child, Child(key, name));
        }
    };
}

// A text in the form `valid` accepts; `form` says what that is for the message.
ReadValue Text(std::string& out, bool (*valid)(const std::string&), std::string form) {
    return [&out, valid, form = std::move(form)](const Json& value, const std::string& key) {
        if (!value.is_string()) Fail(ConfigError::WrongType, key, "expected " + form + ", got " + Describe(value));
        std::string text = value.get<std::string>();
        if (!valid(text)) Fail(ConfigError::BadForm, key, "expected " + form + ", got " + Describe(value));
        out = std::move(text);
    };
}

ReadValue Number(double& out, double min, double max, std::string unit) {
    return [&out, min, max, unit = std::move(unit)](const Json& value, const std::string& key) {
        std::string expected = "a number of " + unit + " from " + Decimal(min) + " to " + Decimal(max);
        if (!value.is_number()) Fail(ConfigError::WrongType, key, "expected " + expected + ", got " + Describe(value));
        double number = value.get<double>();
        // Both bounds are allowed values. Whole JSON numbers pass the type test as well, so 3
        // serves as 3.0.
        if (!(number >= min && number <= max))
            Fail(ConfigError::OutOfRange, key, "expected " + expected + ", got " + Describe(value));
        out = number;
    };
}

ReadValue Whole(int& out, int min, int max) {
    return [&out, min, max](const Json& value, const std::string& key) {
        std::string expected = "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
        // The type depends on how the number is written: 443 is an integer, while 443.0 is a
        // floating-point value and is refused as the wrong type.
        if (!value.is_number_integer())
            Fail(ConfigError::WrongType, key, "expected " + expected + ", got " + Describe(value));
        // A number too large for a signed 64-bit reading arrives unsigned.
        bool inRange = !(value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(max)) &&
                       value.get<std::int64_t>() >= min && value.get<std::int64_t>() <= max;
        // The unsigned comparison has to come first. 18446744073709551615 read as a signed 64-bit
        // number would turn negative, so it is compared with max before any signed reading is
        // made.
        if (!inRange) Fail(ConfigError::OutOfRange, key, "expected " + expected + ", got " + Describe(value));
        // Narrowing to int loses nothing here, as the value lies between two ints.
        out = value.get<int>();
    };
}

ReadValue Flag(bool& out) {
    return [&out](const Json& value, const std::string& key) {
        if (!value.is_boolean()) Fail(ConfigError::WrongType, key, "expected true or false, got " + Describe(value));
        out = value.get<bool>();
    };
}

ReadValue Fill(AdFill& out) {
    return [&out](const Json& value, const std::string& key) {
        const std::string expected = R"(expected "always", "never" or {"failTimes": N})";
        if (value.is_object()) {
            // Read into a local first, so that `out` changes only once the whole object has
            // passed.
            AdFill fill{.kind = AdFill::Kind::FailTimes};
            Object({{"failTimes", Whole(fill.failTimes, 0, 1'000'000)}})(value, key);
            // An empty object gets through the Object reader, since absent keys are no fault
            // there; here the count is required.
            if (!value.contains("failTimes")) Fail(ConfigError::BadForm, key, expected + ", got {}");
            out = fill;
        } else if (value == "always") {
            out = AdFill{.kind = AdFill::Kind::Always};
        } else if (value == "never") {
            out = AdFill{.kind = AdFill::Kind::Never};
        } else {
            // Another string has the right type but not an accepted word; a number, list or null
            // has the wrong type.
            Fail(value.is_string() ? ConfigError::BadForm : ConfigError::WrongType, key, expected + ", got " + Describe(value));
        }
    };
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsLetterOrDigit(char c) { return IsLetter(c) || IsDigit(c); }
// True for an empty text, so callers that need at least one character test for that themselves.
bool AllOf(std::string_view text, bool (*allowed)(char)) {
    return std::all_of(text.begin(), text.end(), allowed);
}

// "com.example.flonkit": two or more names of letters, digits and '_', each opening with a letter.
bool IsReverseDomain(const std::string& text) {
    int names = 0;
    // `begin` may equal the size, so that a closing dot still yields an empty last name and fails.
    // "com.example.flonkit" has 19 characters: the names start at 0, 4 and 12, then begin becomes
    // 20 and the loop ends with 3 names.
    for (std::size_t begin = 0; begin <= text.size(); ++names) {
        std::size_t end = std::min(text.find('.', begin), text.size());
        std::string_view name = std::string_view(text).substr(begin, end - begin);
        if (name.empty() || !IsLetter(name[0]) || !AllOf(name, [](char c) { return IsLetterOrDigit(c) || c == '_'; }))
            return false;
        begin = end + 1;
    }
    return names >= 2;
}
bool IsHostName(std::string_view text) {
    // The empty test must stay in front, as front() and back() need at least one character.
    return !text.empty() && IsLetterOrDigit(text.front()) && IsLetterOrDigit(text.back()) &&
           AllOf(text, [](char c) { return IsLetterOrDigit(c) || c == '.' || c == '-'; });
}
// "http(s)://host[:port][/path]", the path of visible ASCII characters.
bool IsWebAddress(const std::string& text) {
    std::string_view rest = text;
    if (rest.starts_with("https://"))
        rest.remove_prefix(8);
    else if (rest.starts_with("http://"))
        rest.remove_prefix(7);
    else
        return false;
    // The host runs to the first ':' or '/', or to the end. A '?' straight after the host
    // therefore counts as part of it and fails the host test.
    std::size_t hostEnd = std::min(rest.find_first_of(":/"), rest.size());
    if (!IsHostName(rest.substr(0, hostEnd))) return false;
    rest.remove_prefix(hostEnd);
    if (rest.starts_with(':')) {
        // For ":8443/x" portEnd is 5 and the port is the 4 characters after the colon.
        std::size_t portEnd = std::min(rest.find('/'), rest.size());
        std::string_view port = rest.substr(1, portEnd - 1);
        // The order matters: at most five characters, all digits, can neither make stoi throw nor
        // overflow an int. 65535 passes and 65536 does not.
        if (port.empty() || port.size() > 5 || !AllOf(port, IsDigit) || std::stoi(std::string(port)) > 65535) return false;
        rest.remove_prefix(portEnd);
    }
    // What is left is empty or starts with '/'. Spaces, control characters and bytes beyond ASCII
    // are refused.
    return AllOf(rest, [](char c) { return c > ' ' && c <= '~'; });
}
bool IsWebAddressOrNone(const std::string& text) { return text.empty() || IsWebAddress(text); }
bool IsStorePageOrNone(const std::string& text) {
    // The braces cannot pass as part of a host or port, so a valid {id} stands somewhere in the
    // path.
    return text.empty() || (IsWebAddress(text) && text.find("{id}") != std::string::npos);
}
bool IsServerOrNone(const std::string& text) {
    return text.empty() || (IsWebAddress(text) && text.find_first_of("?#") == std::string::npos);
}
// A bare host, without scheme or port: "host:123" has a colon but also letters that are no hex
// digits, so it passes neither as IPv6 nor as a name.
bool IsHostOrNone(const std::string& text) {
    // A name, an IPv4 address, or an IPv6 address (hex digits and colons).
    bool ipv6 = text.find(':') != std::string::npos &&
                AllOf(text, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.'; });
    return text.empty() || ipv6 || IsHostName(text);
}
// "ads-pub-123/456": lower-case words joined by '-', then '-', the account's digits, '/', the unit's.
bool IsAdUnit(const std::string& text) {
    std::size_t slash = text.find('/');
    // Looks backwards from the slash for the dash that ends the prefix. In "ads-pub-123/456" the
    // slash is at 11 and the dash at 7, which gives "ads-pub", "123" and "456".
    std::size_t dash = text.rfind('-', slash);
    // With a dash at 0 the prefix would be empty, and front() and back() below need a character.
    if (slash == std::string::npos || dash == std::string::npos || dash == 0) return false;
    std::string_view prefix = std::string_view(text).substr(0, dash);
    std::string_view account = std::string_view(text).substr(dash + 1, slash - dash - 1);
    std::string_view unit = std::string_view(text).substr(slash + 1);
    // A second slash ends up in the unit's part and fails there, as it is no digit.
    return prefix.front() != '-' && prefix.back() != '-' && prefix.find("--") == std::string_view::npos &&
           AllOf(prefix, [](char c) { return (c >= 'a' && c <= 'z') || c == '-'; }) && !account.empty() &&
           AllOf(account, IsDigit) && !unit.empty() && AllOf(unit, IsDigit);
}
bool IsGamesServiceId(const std::string& text) {
    return text.size() == 18 && AllOf(text, [](char c) { return IsLetterOrDigit(c) || c == '_' || c == '-'; });
}
bool IsAnything(const std::string&) { return true; }
bool IsNotEmpty(const std::string& text) { return !text.empty(); }

// Every key of the file and where its value goes.
ReadValue ConfigFile(GameConfig& c) {
    const std::string adUnit = "an ad unit identifier (prefix-ACCOUNT/UNIT, e.g. \"ads-pub-123/456\")";
    const std::string gamesId = "an identifier of 18 letters, digits, '_' or '-'";
    std::vector<Field> achievements;
    // Names and identifiers are paired by index, so the two arrays must keep the same order.
    for (std::size_t i = 0; i < kAchievementNames.size(); ++i)
        achievements.push_back({kAchievementNames[i], Text(c.gamesService.achievements[i], IsGamesServiceId, gamesId)});
    return Object({
        {"GAME_IDENTIFIER",
         Text(c.gameIdentifier, IsReverseDomain, "an application id in reverse-domain form (\"com.example.flonkit\")")},
        {"store", Object({
                      {"androidPage", Text(c.store.androidPage, IsStorePageOrNone,
                                           "an http(s) address with {id} where the application id goes, or \"\"")},
                      {"iosPage", Text(c.store.iosPage, IsWebAddressOrNone, "an http(s) address, or \"\"")},
                  })},
        {"adUnits", Object({
                        {"banner", Text(c.adUnits.banner, IsAdUnit, adUnit)},
                        {"interstitial", Text(c.adUnits.interstitial, IsAdUnit, adUnit)},
                        {"rewarded", Text(c.adUnits.rewarded, IsAdUnit, adUnit)},
                    })},
        {"gamesService", Object({
                             {"leaderboard", Text(c.gamesService.leaderboard, IsGamesServiceId, gamesId)},
                             {"achievements", Object(std::move(achievements))},
                         })},
        {"catalogueServer",
         [&c](const Json& value, const std::string& key) {
             Text(c.catalogueServer, IsServerOrNone,
                  "an http(s) base address without query (\"https://games.example\"), or \"\"")(value, key);
             while (c.catalogueServer.ends_with('/')) c.catalogueServer.pop_back();
         }},
        {"networkTime", Object({
                            {"host", Text(c.networkTime.host, IsHostOrNone, "a host name or address, or \"\"")},
                            {"port", Whole(c.networkTime.port, 1, 65535)},
                            {"dateUrl", Text(c.networkTime.dateUrl, IsWebAddressOrNone, "an http(s) address, or \"\"")},
                        })},
        {"desktop",
         Object({
             {"ads", Object({
                         {"loadLatency", Number(c.desktop.ads.loadLatency, 0, 600, "seconds")},
                         {"startupLatency", Number(c.desktop.ads.startupLatency, 0, 600, "seconds")},
                         {"fill", Fill(c.desktop.ads.fill)},
                     })},
             {"gamesService", Object({
                                  {"signInSucceeds", Flag(c.desktop.gamesService.signInSucceeds)},
                                  {"leaderboardLoadFails", Flag(c.desktop.gamesService.leaderboardLoadFails)},
                                  {"latency", Number(c.desktop.gamesService.latency, 0, 600, "seconds")},
                              })},
             {"popups", Object({{"toastSeconds", Number(c.desktop.popups.toastSeconds, 0.1, 60, "seconds")}})},
             {"notifications", Object({{"toasts", Flag(c.desktop.notifications.toasts)}})},
             {"share", Object({{"directory", Text(c.desktop.share.directory, IsAnything, "a folder, or \"\"")}})},
             {"urlOpener", Object({{"command", Text(c.desktop.urlOpener.command, IsNotEmpty, "a program to run")}})},
         })},
    });
}

// Notices a key written twice in one object, which the JSON reader would let pass (the last
// one winning), and remembers where.
class RepeatedKeys {
public:
    // Called by the JSON reader at each step of the parse; levels_ mirrors the objects and lists
    // open at that moment.
    bool operator()(int, Json::parse_event_t event, Json& parsed) {
        using E = Json::parse_event_t;
        // Counts an element in the list that holds it, so this must come before the switch opens
        // the element's own level.
        if (!levels_.empty() && !levels_.back().isObject &&
            (event == E::value || event == E::object_start || event == E::array_start))
            ++levels_.back().index;
        switch (event) {
            case E::object_start: levels_.push_back({true}); break;
            case E::array_start: levels_.push_back({false}); break;
            case E::object_end:
            case E::array_end: levels_.pop_back(); break;
            case E::key: {
                Level& level = levels_.back();
                level.key = parsed.get<std::string>();
                // insert() reports false for a name already seen in this object. Just the first
                // repeat is kept, and its path has to be built now, while the levels around it are
                // still open.
                if (!level.keys.insert(level.key).second && repeated_.empty()) repeated_ = Path();
                break;
            }
            case E::value: break;
        }
        // Returning false would make the reader drop the value; this class just watches.
        return true;
    }
    const std::string& Repeated() const { return repeated_; }

private:
    struct Level {
        bool isObject;
        std::string key;
        // One before the first element, which raises it to 0.
        int index = -1;
        std::set<std::string> keys;
    };
    // Joins the open levels from the outside in: for {"a":[{"b":1,"b":2}]} the second "b" gives
    // "a", then "a[0]", then "a[0].b".
    std::string Path() const {
        std::string path;
        for (const Level& level : levels_)
            path = level.isObject ? Child(path, level.key) : path + "[" + std::to_string(level.index) + "]";
        return path;
    }
    std::vector<Level> levels_;
    std::string repeated_;
};

}  // namespace

ConfigResult ParseConfig(std::string_view text, const std::filesystem::path& file) {
    ConfigResult result;
    result.file = file;
    const std::string name = file.string();
    RepeatedKeys repeated;
    Json root;
    try {
        // std::ref is needed because the parser takes its callback by value: a copy would gather
        // the repeats, and `repeated` would stay empty.
        root = Json::parse(text.begin(), text.end(), std::ref(repeated));
    } catch (const Json::parse_error& e) {
        // The reader's own words name the place: "... at line 3, column 5: syntax error ...".
        std::string what = e.what();
        std::size_t at = what.find("at line ");
        result.error = ConfigError::NotJson;
        result.line = at == std::string::npos ? 0 : std::atoi(what.c_str() + at + 8);
        result.message = name + ": not valid JSON " + (at == std::string::npos ? ": " + what : what.substr(at));
        return result;
    } catch (const Json::exception& e) {
        // A number beyond what a double holds ("1e999").
        std::string what = e.what();
        // The library's messages open with a bracketed tag, which is cut off here along with the
        // space after it.
        std::size_t words = what.find("] ");
        result.error = ConfigError::NotJson;
        result.message = name + ": not valid JSON: " + (words == std::string::npos ? what : what.substr(words + 2));
        return result;
    }
    // Tested before any value is read, because by now the tree holds one value for the key and no
    // longer shows that there were two.
    if (!repeated.Repeated().empty()) {
        result.error = ConfigError::NotJson;
        result.message = name + ": " + repeated.Repeated() + ": given twice (each key may appear once)";
        return result;
    }
    // The Object reader would refuse this too, but with an empty key, leaving a gap in the message
    // where the path belongs.
    if (!root.is_object()) {
        result.error = ConfigError::WrongType;
        result.message = name + ": expected a JSON object at the top level, got " + Describe(root);
        return result;
    }
    GameConfig config;
    try {
        // The readers exist just for this statement, so their references into `config` are gone
        // before it is moved below.
        ConfigFile(config)(root, "");
    } catch (const Fault& fault) {
        result.error = fault.error;
        // Gives, for example, "config.json: networkTime.port: expected a whole number from 1 to
        // 65535, got 0".
        result.message = name + ": " + fault.key + ": " + fault.detail;
        return result;
    }
    result.config = std::move(config);
    return result;
}

ConfigResult LoadConfigFile(const std::filesystem::path& file) {
    ConfigResult result;
    result.file = file;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        result.error = ConfigError::Missing;
        result.message = file.string() + ": no such configuration file";
        return result;
    }
    auto unreadable = [&](const std::string& why) {
        result.error = ConfigError::Unreadable;
        result.message = file.string() + ": cannot read the configuration file (" + why + ")";
        return result;
    };
    // Tested on its own because opening a folder as a stream can succeed on Linux, with the
    // failure showing only at the first read.
    if (std::filesystem::is_directory(file, ec)) return unreadable("it is a folder");
    std::ifstream in(file, std::ios::binary);
    if (!in) return unreadable(std::strerror(errno));
    std::string text{std::istreambuf_iterator<char>(in), {}};
    if (in.bad()) return unreadable(std::strerror(errno));
    // ParseConfig starts a result of its own and sets the file in it again. An empty file is not
    // treated apart: it fails there as invalid JSON.
    return ParseConfig(text, file);
}

std::filesystem::path DefaultConfigFile() {
    // A relative XDG_CONFIG_HOME is ignored, as the XDG rules say.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        return std::filesystem::path(xdg) / "flonkit" / "config.json";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".config" / "flonkit" / "config.json";
    // An empty path tells LoadConfig that there is no default place to look in.
    return {};
}

ConfigResult LoadConfig(const std::filesystem::path& file) {
    // A file the caller names must exist, or the result is the Missing error. The default file is
    // optional: when it is not there, the result is a default-constructed one.
    if (!file.empty()) return LoadConfigFile(file);
    std::filesystem::path fallback = DefaultConfigFile();
    std::error_code ec;
    if (!fallback.empty() && std::filesystem::exists(fallback, ec)) return LoadConfigFile(fallback);
    return {};
}

}  // namespace flonkit
