// Parameter files (XML) read with bounds: the size, the element count, the
// nesting depth and the attributes (per element, in total, the length of a name)
// are checked before the XML parser sees the text, so a hostile file cannot
// exhaust the stack or the memory of the import, nor keep it busy for long (the
// parser compares each attribute with every earlier one of its element).
#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <string>

class TiXmlDocument;

namespace ParamXml {

constexpr qint64 kMaxBytes = 8 * 1024 * 1024;
constexpr int kMaxDepth = 256;
constexpr int kMaxElements = 100000;
constexpr int kMaxAttributesPerElement = 64;
constexpr int kMaxAttributes = 300000;
// Longest name (of an element or an attribute, or an unquoted value) in a start tag.
constexpr int kMaxNameBytes = 1024;
// The import's result code (beside those of DeviceResult.h) for a file beyond these bounds.
constexpr uint32_t kFileBeyondLimits = 0x8000000E;

enum class Bounds { Within, TooLarge, TooDeep, TooManyElements, TooManyAttributes, TooManyAttributesInAll, NameTooLong };

// The deepest element nesting, the element count, the attribute counts and the
// longest name of `text` as the XML parser sees them, or more (never less); stops
// at the first bound exceeded.
Bounds checkBounds(const char* text, std::size_t size);

// Parses `text` (at most kMaxBytes, line ends normalised, up to a first NUL byte,
// as the parser's own file loading does). Returns 0 or a DeviceResult code:
// kFileBeyondLimits or DeviceResult::FileNotLoaded, with the reason in `why`.
int parse(const QByteArray& text, TiXmlDocument& doc, std::string* why);

// Reads the file at `path` (local 8-bit), refusing it unread when larger than kMaxBytes,
// and parses it as above.
int load(const std::string& path, TiXmlDocument& doc, std::string* why);

} // namespace ParamXml
