// JSON text (camera frames, camera events, description and settings files) into
// Qt's JSON values. Used in place of QJsonDocument::fromJson, which in Qt 5.15
// loses the containers of repeated keys ({"a":{},"a":{}}) on every parse.
// Accepts what that parser accepts: an object or array at the top, an optional
// UTF-8 byte-order mark, raw control characters inside strings, escapes as
// UTF-16 code units; numbers without fraction or exponent that fit 64 bits are
// integers (beyond 2^53 with a double's precision, which is all Qt's containers
// keep of a value built outside that parser); a repeated key keeps its last value; unknown escapes and numbers
// such as "1." or ".5" are taken as that parser takes them. Nesting is bounded, so outside
// text cannot exhaust the stack here or when the values are destroyed.
#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace tavrin {

// Objects and arrays inside one another, the top level counting as 1.
constexpr int kJsonMaxDepth = 256;

// The document of `text`; on failure an empty document, with the error and its
// offset in `error`.
QJsonDocument parseJson(const QByteArray& text, QJsonParseError* error = nullptr, int maxDepth = kJsonMaxDepth);

} // namespace tavrin
