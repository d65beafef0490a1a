// The catalogue server's reply, read: a JSON object with "ID" (text) and "List" (an array of
// objects with "Index" (integer), "ID", "Name", "Platform", "ImageUrl" and "MarketUrl" (texts)).
// Members are matched by their exact names, others ignored; a missing member, or null, leaves
// its field empty (0 for Index). Anything else is an error value: a text that is not JSON, a
// reply without a list, members of other kinds. Pure, for any text at all.
#pragma once

#include <string_view>

#include "game/screens/TellwickGameData.h"

namespace flonkit {

enum class CatalogueError {
    None,
    NotJson,    // not a JSON text
    NoList,     // not an object, or one without an array "List"
    BadRecord,  // a list entry that is not an object, or a member of another kind
};
const char* FailureName(CatalogueError error);

struct CatalogueReply {
    DataPack pack;
    CatalogueError error = CatalogueError::None;
};

CatalogueReply ReadCatalogueReply(std::string_view text);

}  // namespace flonkit
