// Parameter files (XML) read with bounds. The text is read by our own parser, in one
// pass without recursion, which enforces the bounds as it goes: the size, the
// element count, the nesting depth and the attributes (per element, in total, the
// length of a name). Only what it built reaches the XML library's document, so no
// reading of the text can differ from the one the bounds were checked on.
#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TiXmlDocument;

namespace ParamXml {

constexpr qint64 kMaxBytes = 8 * 1024 * 1024;
constexpr int kMaxDepth = 256;
constexpr int kMaxElements = 100000;
constexpr int kMaxAttributesPerElement = 64;
constexpr int kMaxAttributes = 300000;
// Longest name of an element or an attribute.
constexpr int kMaxNameBytes = 1024;
// The import's result code (beside those of DeviceResult.h) for a file beyond these bounds.
constexpr uint32_t kFileBeyondLimits = 0x8000000E;

// Parses `text` (at most kMaxBytes) into `doc`: elements, their attributes and their
// text (entities decoded; runs of white space in text taken as one space, none at
// either end; CDATA as it stands). The text is decoded whole before it is parsed,
// in the encoding its byte-order mark or declaration names: UTF-8 (also without a
// declaration), US-ASCII, UTF-16 and UTF-32 here, every other one by Qt's codec of
// that name (GBK, GB18030, Big5, windows-1252 ...). A name no codec knows, bytes that
// do not fit the encoding (unreadable, not written back as read, read as private-use
// or C1 characters, or missing from the C library's table of a single-byte encoding),
// and a declared encoding whose bytes from 0x80 are all UTF-8 (a file saved again as
// UTF-8) refuse the file. What reaches `doc` is UTF-8. Comments and processing instructions are left out; a
// document type declaration without an internal subset is skipped, one with a
// subset (entities) refuses the file. Returns 0 or a DeviceResult code:
// kFileBeyondLimits (`why` names the bound and its line) or
// DeviceResult::FileNotLoaded (`why` gives the reason and its line);
// DeviceResult::Cancelled once `stop` (asked every 64 KiB of text) says so.
int parse(const QByteArray& text, TiXmlDocument& doc, std::string* why, const std::function<bool()>& stop = {});

// Reads the file at `path` (local 8-bit), refusing it unread when larger than kMaxBytes,
// and parses it as above. `opened` is set once the file was read.
int load(const std::string& path, TiXmlDocument& doc, std::string* why, const std::function<bool()>& stop = {},
         bool* opened = nullptr);

// `doc` as a parameter file: UTF-8 with its declaration, indented by four spaces.
// Well-formed whatever the document holds: a byte that is not UTF-8 is taken as the
// ISO-8859-1 character it stands for, a character XML cannot carry becomes U+FFFD,
// an element whose name is no XML name is left out with its content. The names of the
// elements so changed or left out go to `altered`.
QByteArray print(const TiXmlDocument& doc, std::vector<std::string>* altered = nullptr);

} // namespace ParamXml
