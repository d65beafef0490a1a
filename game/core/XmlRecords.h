// Lists of plain records as XML text, the form the games catalogue is cached in: a utf-16
// declaration (the document lives in a text, never in a byte file), a root "ArrayOf" + the
// record's name with the xsd and xsi namespace declarations, one element per record and, inside
// it, one element per field in declared order, indented by two blanks a level. A null text is
// left out; an empty one is an empty element.
// The writer writes only what the reader gives back: characters XML 1.0 cannot hold (control
// characters, bytes that are not UTF-8 such as an encoded lone surrogate, U+FFFE and U+FFFF)
// become U+FFFD, and tabs, line feeds and carriage returns go as character references so that
// no reader folds them.
// The reader skips whitespace between elements and elements of other names, and leaves missing
// fields at their defaults. A text that is not such a document is an error value, never thrown.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/screens/TellwickGameData.h"

namespace flonkit {

enum class XmlError {
    None,
    NotXml,     // not a well-formed document
    WrongRoot,  // a document whose root is not the list's
    BadNumber,  // an integer field holding something else
};
const char* FailureName(XmlError error);

template <class T>
struct XmlRead {
    T value{};
    XmlError error = XmlError::None;
};

std::string SerializeObject(const std::vector<TellwickGameData>& toSerialize);

template <class T>
XmlRead<T> DeSerializeObject(std::string_view serializedString);
template <>
XmlRead<std::vector<TellwickGameData>> DeSerializeObject(std::string_view serializedString);

// `text` with every character XML 1.0 cannot hold, and every byte that is not part of UTF-8,
// replaced by U+FFFD: what a written text reads back as.
std::string XmlSafeText(std::string_view text);

}  // namespace flonkit
