#include "LogicProcessor/Device/ParamXmlFile.h"

#include "LogicProcessor/Device/DeviceResult.h"
#include "SafeWrite.h"

#include <QFile>

#include <tinyxml.h>

#include <algorithm>
#include <cstring>

namespace ParamXml {

namespace {

bool startsWith(const char* p, const char* end, const char* prefix)
{
    const std::size_t n = std::strlen(prefix);
    return std::size_t(end - p) >= n && std::memcmp(p, prefix, n) == 0;
}

// Just past the first `pattern` at or after p, or end.
const char* pastNext(const char* p, const char* end, const char* pattern)
{
    const char* patternEnd = pattern + std::strlen(pattern);
    const char* at = std::search(p, end, pattern, patternEnd);
    return at == end ? end : at + (patternEnd - pattern);
}

// A name start as the parser takes it in UTF-8 text: an ASCII letter, '_' or any byte from 0x7F.
bool nameStart(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u >= 0x7F;
}

std::string describe(Bounds b)
{
    switch (b) {
    case Bounds::TooLarge:
        return "larger than " + std::to_string(kMaxBytes) + " bytes";
    case Bounds::TooDeep:
        return "elements nested deeper than " + std::to_string(kMaxDepth) + " levels";
    case Bounds::TooManyElements:
        return "more than " + std::to_string(kMaxElements) + " elements";
    case Bounds::TooManyAttributes:
        return "an element with more than " + std::to_string(kMaxAttributesPerElement) + " attributes";
    case Bounds::TooManyAttributesInAll:
        return "more than " + std::to_string(kMaxAttributes) + " attributes";
    case Bounds::NameTooLong:
        return "a name longer than " + std::to_string(kMaxNameBytes) + " bytes";
    case Bounds::Within:
        break;
    }
    return std::string();
}

} // namespace

// Comments, CDATA sections and declarations end where the parser ends them (or
// later, which only adds tags to the count); inside a start tag quoted values
// are skipped, as the parser takes a quote there only as a value's delimiter.
// Each attribute has its '=' outside quotes: the '=' are counted.
Bounds checkBounds(const char* text, std::size_t size)
{
    const char* p = text;
    const char* const end = text + size;
    int depth = 0;
    int elements = 0;
    int attributes = 0;
    while (p < end) {
        const void* lt = std::memchr(p, '<', std::size_t(end - p));
        if (!lt)
            break;
        p = static_cast<const char*>(lt) + 1;
        if (startsWith(p, end, "!--")) {
            p = pastNext(p + 3, end, "-->");
        } else if (startsWith(p, end, "![CDATA[")) {
            p = pastNext(p + 8, end, "]]>");
        } else if (p < end && *p == '/') {
            if (depth > 0)
                --depth;
            p = pastNext(p, end, ">");
        } else if (p < end && nameStart(*p)) {
            if (++elements > kMaxElements)
                return Bounds::TooManyElements;
            char quote = 0;
            int onElement = 0;
            int name = 0; // length of the run of name bytes outside quotes
            const char* q = p;
            for (; q < end; ++q) {
                if (quote) {
                    if (*q == quote)
                        quote = 0;
                    continue;
                }
                const char c = *q;
                if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                } else if (c == '=') {
                    if (++onElement > kMaxAttributesPerElement)
                        return Bounds::TooManyAttributes;
                    if (++attributes > kMaxAttributes)
                        return Bounds::TooManyAttributesInAll;
                }
                if (c == '=' || c == '"' || c == '\'' || c == '/' || c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                    name = 0;
                } else if (++name > kMaxNameBytes) {
                    return Bounds::NameTooLong;
                }
            }
            if (q == end)
                break;
            if (q[-1] != '/' && ++depth > kMaxDepth)
                return Bounds::TooDeep;
            p = q + 1;
        } else {
            // "<!...>", "<?...?>" and anything else up to the next '>'.
            p = pastNext(p, end, ">");
        }
    }
    return Bounds::Within;
}

int parse(const QByteArray& bytes, TiXmlDocument& doc, std::string* why)
{
    if (bytes.size() > kMaxBytes) {
        if (why)
            *why = describe(Bounds::TooLarge);
        return static_cast<int>(kFileBeyondLimits);
    }
    // What the parser's file loading does: the text ends at a first NUL byte, and
    // CR LF and lone CR become LF.
    const int length = int(qstrnlen(bytes.constData(), uint(bytes.size())));
    std::string text;
    text.reserve(std::size_t(length));
    for (int i = 0; i < length; ++i) {
        const char c = bytes[i];
        if (c == '\r') {
            text.push_back('\n');
            if (i + 1 < length && bytes[i + 1] == '\n')
                ++i;
        } else {
            text.push_back(c);
        }
    }
    const Bounds b = checkBounds(text.data(), text.size());
    if (b != Bounds::Within) {
        if (why)
            *why = describe(b);
        return static_cast<int>(kFileBeyondLimits);
    }
    // The parser steps over a UTF-8 lead byte's whole sequence (up to 4 bytes) even
    // when the text ends inside it: NUL bytes past the end keep that step in the buffer.
    text.append(8, '\0');
    doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (doc.Error()) {
        if (why)
            *why = doc.ErrorDesc() ? doc.ErrorDesc() : "not XML";
        return static_cast<int>(DeviceResult::FileNotLoaded);
    }
    return 0;
}

int load(const std::string& path, TiXmlDocument& doc, std::string* why)
{
    const QString name = QFile::decodeName(path.c_str());
    QByteArray bytes;
    QString error;
    if (!tavrin::readFileBounded(name, kMaxBytes, bytes, &error)) {
        // Larger than the bound (or grown past it while read): refused unread.
        const bool tooLarge = tavrin::fileSize(name) > kMaxBytes;
        if (why)
            *why = tooLarge ? describe(Bounds::TooLarge) : error.toStdString();
        return static_cast<int>(tooLarge ? kFileBeyondLimits : uint32_t(DeviceResult::FileNotLoaded));
    }
    return parse(bytes, doc, why);
}

} // namespace ParamXml
