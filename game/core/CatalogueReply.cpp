/*
 * Turns a reply's text into a list of game records, or into an error with an empty pack. The text
 * is parsed without exceptions, then checked from the outside in: the object, its "List", and each
 * entry's members. One bad entry refuses the whole reply, so a caller never gets part of a list.
 * An empty "List" is a success.
 */
#include "game/core/CatalogueReply.h"

#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

namespace flonkit {
namespace {

using Json = nlohmann::json;

// A text member: false when it is there and neither a text nor null.
bool ReadText(const Json& object, const char* name, std::optional<std::string>& out) {
    auto found = object.find(name);
    if (found == object.end() || found->is_null()) return true;
    if (!found->is_string()) return false;
    out = found->get<std::string>();
    return true;
}

// The parser keeps a non-negative integer as unsigned and a negative one as signed, so each kind
// has its own range check before narrowing. 2147483648 is refused by the first, -2147483649 by the
// second; 1.0 is a floating-point number and is refused too.
bool ReadIndex(const Json& object, int& out) {
    auto found = object.find("Index");
    if (found == object.end() || found->is_null()) return true;
    if (found->is_number_unsigned()) {
        auto v = found->get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
        out = static_cast<int>(v);
        return true;
    }
    if (!found->is_number_integer()) return false;
    auto v = found->get<std::int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

const char* FailureName(CatalogueError error) {
    switch (error) {
        case CatalogueError::None: return "none";
        case CatalogueError::NotJson: return "the reply is not JSON";
        case CatalogueError::NoList: return "the reply holds no list of games";
        case CatalogueError::BadRecord: return "a game in the reply is not of the catalogue's form";
    }
    return "unknown";
}

CatalogueReply ReadCatalogueReply(std::string_view text) {
    CatalogueReply result;
    Json json = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded()) {
        result.error = CatalogueError::NotJson;
        return result;
    }
    // Drops the records gathered so far: if the third entry is bad, the two already pushed must
    // not go out with the error.
    auto fail = [&](CatalogueError error) {
        result.pack = {};
        result.error = error;
        return result;
    };
    if (!json.is_object()) return fail(CatalogueError::NoList);
    auto list = json.find("List");
    if (list == json.end() || !list->is_array()) return fail(CatalogueError::NoList);
    ReadText(json, "ID", result.pack.ID);  // not read: any kind will do
    for (const Json& entry : *list) {
        if (!entry.is_object()) return fail(CatalogueError::BadRecord);
        TellwickGameData record;
        // The chain stops at the first member of a wrong kind; the half-filled record is then
        // discarded.
        bool ok = ReadIndex(entry, record.Index) && ReadText(entry, "ID", record.ID) &&
                  ReadText(entry, "Name", record.Name) && ReadText(entry, "Platform", record.Platform) &&
                  ReadText(entry, "ImageUrl", record.ImageUrl) && ReadText(entry, "MarketUrl", record.MarketUrl);
        if (!ok) return fail(CatalogueError::BadRecord);
        result.pack.List.push_back(std::move(record));
    }
    return result;
}

}  // namespace flonkit
