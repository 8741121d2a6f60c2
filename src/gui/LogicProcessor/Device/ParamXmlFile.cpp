#include "LogicProcessor/Device/ParamXmlFile.h"

#include "LogicProcessor/Device/DeviceResult.h"
#include "SafeWrite.h"

#include <QFile>
#include <QTextCodec>

#include <tinyxml.h>

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace ParamXml {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Name bytes as the files are written in UTF-8: ASCII letters, '_' and every byte
// from 0x7F start a name; digits, '-', '.' and ':' may follow.
bool nameStart(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u >= 0x7F;
}

bool nameByte(char c) { return nameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':'; }

void appendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// The text of one element between two tags, as it is kept.
class TextRun {
public:
    void plain(char c)
    {
        if (isSpace(c)) {
            m_space = !m_text.empty();
            return;
        }
        literal(&c, 1);
    }
    void literal(const char* p, std::size_t n)
    {
        if (m_space)
            m_text += ' ';
        m_space = false;
        m_text.append(p, n);
    }
    // Hands the run to `parent` as a text node (nothing for white space alone).
    void flush(TiXmlElement* parent)
    {
        if (parent && !m_text.empty())
            parent->LinkEndChild(new TiXmlText(m_text));
        m_text.clear();
        m_space = false;
    }
    bool empty() const { return m_text.empty(); }

private:
    std::string m_text;
    bool m_space = false;
};

// ---------------------------------------------------------------- encodings

// Line (from 1) of `at` in 8-bit text.
long lineOf(const char* begin, const char* at)
{
    return 1 + long(std::count(begin, at, '\n'));
}

// Length of the well-formed UTF-8 sequence at p (at most n bytes); 0 when there is none.
std::size_t utf8Sequence(const unsigned char* p, std::size_t n)
{
    const unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    auto cont = [&](std::size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
        return i < n && p[i] >= lo && p[i] <= hi;
    };
    if (c >= 0xC2 && c <= 0xDF)
        return cont(1) ? 2 : 0;
    if (c == 0xE0)
        return cont(1, 0xA0) && cont(2) ? 3 : 0;
    if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF)
        return cont(1) && cont(2) ? 3 : 0;
    if (c == 0xED) // no surrogates
        return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
    if (c == 0xF0)
        return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3)
        return cont(1) && cont(2) && cont(3) ? 4 : 0;
    if (c == 0xF4)
        return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
    return 0;
}

uint32_t utf8Value(const unsigned char* p, std::size_t len)
{
    switch (len) {
    case 1: return p[0];
    case 2: return uint32_t(p[0] & 0x1F) << 6 | (p[1] & 0x3F);
    case 3: return uint32_t(p[0] & 0x0F) << 12 | uint32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
    default: return uint32_t(p[0] & 0x07) << 18 | uint32_t(p[1] & 0x3F) << 12 | uint32_t(p[2] & 0x3F) << 6 | (p[3] & 0x3F);
    }
}

enum class Encoding { Utf8, Ascii, Utf16, Utf32, Other };

// The encodings read here without a codec; every other name goes to Qt's codecs.
Encoding encodingNamed(std::string name)
{
    for (char& c : name)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    for (const char* n : {"UTF-8", "UTF8"})
        if (name == n)
            return Encoding::Utf8;
    for (const char* n : {"US-ASCII", "ASCII", "ANSI_X3.4-1968", "ISO646-US", "US"})
        if (name == n)
            return Encoding::Ascii;
    for (const char* n : {"UTF-16", "UTF16", "UTF-16LE", "UTF-16BE", "UCS-2"})
        if (name == n)
            return Encoding::Utf16;
    for (const char* n : {"UTF-32", "UTF32", "UTF-32LE", "UTF-32BE", "UCS-4"})
        if (name == n)
            return Encoding::Utf32;
    return Encoding::Other;
}

Encoding encodingOf(const QTextCodec* codec)
{
    switch (codec->mibEnum()) {
    case 106: return Encoding::Utf8;
    case 3: return Encoding::Ascii;
    case 1013: case 1014: case 1015: return Encoding::Utf16;
    case 1017: case 1018: case 1019: return Encoding::Utf32;
    default: return Encoding::Other;
    }
}

// The encoding named by the XML declaration at the start of `text` (ASCII bytes, as
// every encoding read here writes them); false for a name that is none.
bool declaredEncoding(const char* begin, const char* end, std::string& name, bool& declared)
{
    declared = false;
    const char* p = begin;
    if (end - p < 6 || std::memcmp(p, "<?xml", 5) != 0 || !isSpace(p[5]))
        return true;
    p += 5;
    for (;;) {
        while (p < end && isSpace(*p))
            ++p;
        const char* key = p;
        while (p < end && std::isalpha(static_cast<unsigned char>(*p)))
            ++p;
        const std::string pseudo(key, p);
        while (p < end && isSpace(*p))
            ++p;
        if (pseudo.empty() || p == end || *p != '=')
            return true; // the end of the declaration, or what the reader refuses later
        ++p;
        while (p < end && isSpace(*p))
            ++p;
        if (p == end || (*p != '"' && *p != '\''))
            return true;
        const char quote = *p++;
        const char* value = p;
        while (p < end && *p != quote && p - value <= 40)
            ++p;
        if (p == end || *p != quote)
            return pseudo != "encoding";
        if (pseudo == "encoding") {
            name.assign(value, p);
            declared = true;
            if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0])))
                return false;
            for (char c : name)
                if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-')
                    return false;
            return true;
        }
        ++p;
    }
}

std::string onLine(long line)
{
    return " (line " + std::to_string(line) + ")";
}

// UTF-16 or UTF-32 (`unit` bytes) into `out` as UTF-8, after its byte-order mark
// when `marked`; false with the reason. Without the mark the declaration must name it.
bool decodeWide(const unsigned char* b, std::size_t n, bool marked, int unit, bool little, std::string& out,
                std::string& why)
{
    const std::string form = unit == 2 ? "UTF-16" : "UTF-32";
    const std::size_t start = marked ? std::size_t(unit) : 0;
    if ((n - start) % std::size_t(unit)) {
        why = unit == 2 ? "UTF-16 text with an odd number of bytes" : "UTF-32 text of a length that is no multiple of 4";
        return false;
    }
    const auto value = [&](std::size_t at) {
        uint32_t v = 0;
        for (int k = 0; k < unit; ++k)
            v |= uint32_t(b[at + std::size_t(k)]) << (8 * (little ? k : unit - 1 - k));
        return v;
    };
    out.clear();
    out.reserve((n - start) / std::size_t(unit) * 3);
    long line = 1;
    for (std::size_t i = start; i < n; i += std::size_t(unit)) {
        uint32_t cp = value(i);
        if (unit == 2 && cp >= 0xD800 && cp <= 0xDBFF) {
            const uint32_t low = i + 3 < n ? value(i + 2) : 0;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            why = (unit == 2 ? "a UTF-16 surrogate without its pair" : "a UTF-32 surrogate") + onLine(line);
            return false;
        }
        if (cp > 0x10FFFF) {
            why = "a UTF-32 value beyond Unicode" + onLine(line);
            return false;
        }
        if (cp == '\n')
            ++line;
        appendUtf8(out, cp);
    }
    std::string name;
    bool declared = false;
    if (!declaredEncoding(out.data(), out.data() + out.size(), name, declared)) {
        why = "an encoding name that is not one in the XML declaration (line 1)";
        return false;
    }
    const Encoding wanted = unit == 2 ? Encoding::Utf16 : Encoding::Utf32;
    if (declared && encodingNamed(name) != wanted) {
        why = "the XML declaration names the encoding " + name + ", but the text is " + form;
        return false;
    }
    if (!declared && !marked) {
        why = form + " text without its byte-order mark or an XML declaration naming " + form;
        return false;
    }
    return true;
}

// True when the codec reads every byte from 0x80 as one character of its own.
bool singleByte(const QTextCodec* codec)
{
    QByteArray high(128, '\0');
    for (int i = 0; i < 128; ++i)
        high[i] = char(0x80 + i);
    const QString read = codec->toUnicode(high);
    return read.size() == 128 && std::none_of(read.begin(), read.end(), [](QChar c) { return c.isSurrogate(); });
}

// The first byte from 0x80 when every such byte of [text, end) belongs to a
// well-formed UTF-8 character; null when there is none or one does not.
const char* allHighBytesUtf8(const char* text, const char* end)
{
    const char* firstHigh = nullptr;
    for (const char* p = text; p < end;) {
        const auto* u = reinterpret_cast<const unsigned char*>(p);
        if (*u < 0x80) {
            ++p;
            continue;
        }
        if (!firstHigh)
            firstHigh = p;
        const std::size_t len = utf8Sequence(u, std::size_t(end - p));
        if (len < 2)
            return nullptr;
        p += len;
    }
    return firstHigh;
}

// The first byte value from 0x80 of [text, end), in ascending order, that the C
// library's table of the single-byte encoding `name` (else `alias`) has no character
// for; -1 when there is none or the library has no such table.
int byteWithoutCharacter(const char* text, const char* end, const std::string& name, const std::string& alias)
{
    bool present[128] = {};
    bool any = false;
    for (const char* p = text; p < end; ++p) {
        const auto u = static_cast<unsigned char>(*p);
        if (u >= 0x80)
            any = present[u - 0x80] = true;
    }
    if (!any)
        return -1;
    iconv_t cd = iconv_open("UTF-8", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        cd = iconv_open("UTF-8", alias.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return -1;
    int hole = -1;
    for (int b = 0; b < 128 && hole < 0; ++b) {
        if (!present[b])
            continue;
        char in = char(0x80 + b);
        char out[8];
        char* inAt = &in;
        char* outAt = out;
        std::size_t inLeft = 1, outLeft = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &inAt, &inLeft, &outAt, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0)
            hole = 0x80 + b;
    }
    iconv_close(cd);
    return hole;
}

// `text` (without a byte-order mark) in the encoding `name` that its declaration
// names, by Qt's codec of that name, into `out` as UTF-8; false with the reason.
bool decodeByCodec(const QByteArray& raw, const char* text, const char* end, const std::string& name,
                   const QTextCodec* codec, std::string& out, std::string& why)
{
    const int n = int(end - text);
    // A line end after the text: a character cut off at its end is then a fault the
    // codec shows, not one it keeps to itself.
    QByteArray bytes(text, n);
    bytes += '\n';
    QString read = codec->toUnicode(bytes);
    // The declaration as the codec reads it: the one the text was sniffed by.
    const QByteArray head = read.left(4096).toUtf8();
    std::string again;
    bool declared = false;
    if (!declaredEncoding(head.constData(), head.constData() + head.size(), again, declared) || !declared ||
        QByteArray::fromStdString(again).toUpper() != QByteArray::fromStdString(name).toUpper()) {
        why = "the encoding " + name + ", in which the XML declaration does not read as it does in ASCII (line 1)";
        return false;
    }
    if (!read.endsWith(QLatin1Char('\n'))) {
        why = "bytes that are not " + name + ", as the XML declaration says the text is, at its end";
        return false;
    }
    read.chop(1);
    bytes.chop(1);
    // Saved again as UTF-8 by an editor that kept the declaration: every byte from 0x80
    // belongs to a well-formed UTF-8 character. Read as declared, each such character
    // would reach the reader as others. A double-byte text can be valid UTF-8 by
    // chance too: it cannot tell which it is, so it is refused all the same.
    if (const char* first = allHighBytesUtf8(text, end)) {
        if (singleByte(codec))
            why = "the XML declaration names the encoding " + name +
                  ", but the text is UTF-8: every byte from 0x80 belongs to a UTF-8 character, the first" +
                  onLine(lineOf(raw.constData(), first)) + "; declare UTF-8, or save the file in " + name;
        else
            why = "the XML declaration names the encoding " + name +
                  ", but the text reads as UTF-8 too: every byte from 0x80 belongs to a UTF-8 character, the first" +
                  onLine(lineOf(raw.constData(), first)) + ", and " + name +
                  " makes other characters of them; declare UTF-8 if the file is UTF-8, or save it as UTF-8";
        return false;
    }
    const std::string notDeclared = "bytes that are not " + name + ", as the XML declaration says the text is";
    // Every character gives back its bytes: U+FFFD for bytes the codec could not read,
    // or a character it reads from bytes it writes otherwise, does not.
    const QByteArray back = codec->fromUnicode(read);
    if (back != bytes) {
        int at = 0;
        while (at < back.size() && at < bytes.size() && back[at] == bytes[at])
            ++at;
        why = notDeclared + onLine(lineOf(bytes.constData(), bytes.constData() + at));
        return false;
    }
    // Characters a codec fills the holes of its table with: private use (GBK's 0xFF
    // reads as U+F8F5) and C1 controls (Big5's 0x80 as U+0080). No parameter holds them.
    for (int i = 0; i < read.size(); ++i) {
        uint cp = read.at(i).unicode();
        if (read.at(i).isHighSurrogate() && i + 1 < read.size() && read.at(i + 1).isLowSurrogate())
            cp = QChar::surrogateToUcs4(read.at(i), read.at(i + 1));
        const bool c1 = cp >= 0x80 && cp <= 0x9F;
        if (c1 || (cp >= 0xE000 && cp <= 0xF8FF) || cp >= 0xF0000) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", cp);
            why = notDeclared + ": " + name + " reads them as " + code +
                  (c1 ? ", a C1 control character" : ", a private-use character") +
                  onLine(1 + read.leftRef(i).count(QLatin1Char('\n')));
            return false;
        }
    }
    // A single-byte codec may also fill a hole with a character of its own choosing
    // (windows-1253's 0xAA as U+00AA): the system's strict table of the same name, where
    // it has one, must hold every byte of the text.
    if (singleByte(codec)) {
        const int hole = byteWithoutCharacter(text, end, name, codec->name().toStdString());
        if (hole >= 0) {
            char code[8];
            std::snprintf(code, sizeof code, "0x%02X", hole);
            const char* first = static_cast<const char*>(std::memchr(text, hole, std::size_t(end - text)));
            why = notDeclared + ": " + code + " is no character in " + name + onLine(lineOf(raw.constData(), first));
            return false;
        }
    }
    out = read.toUtf8().toStdString();
    return true;
}

// `raw` as UTF-8 in `out`, read in the encoding its byte-order mark or declaration
// names; false with the reason.
bool decodeText(const QByteArray& raw, std::string& out, std::string& why)
{
    const auto* b = reinterpret_cast<const unsigned char*>(raw.constData());
    const std::size_t n = std::size_t(raw.size());
    const auto startsWith = [&](std::initializer_list<unsigned char> bytes) {
        return n >= bytes.size() && std::equal(bytes.begin(), bytes.end(), b);
    };
    // By the byte-order mark, else by the bytes of "<?" (or "<" for UTF-32).
    if (startsWith({0x00, 0x00, 0xFE, 0xFF}) || startsWith({0xFF, 0xFE, 0x00, 0x00}))
        return decodeWide(b, n, true, 4, b[0] == 0xFF, out, why);
    if (startsWith({0x00, 0x00, 0x00, '<'}) || startsWith({'<', 0x00, 0x00, 0x00}))
        return decodeWide(b, n, false, 4, b[0] == '<', out, why);
    if (startsWith({0xFF, 0xFE}) || startsWith({0xFE, 0xFF}))
        return decodeWide(b, n, true, 2, b[0] == 0xFF, out, why);
    if (startsWith({'<', 0x00, '?', 0x00}) || startsWith({0x00, '<', 0x00, '?'}))
        return decodeWide(b, n, false, 2, b[0] == '<', out, why);
    const bool utf8Mark = startsWith({0xEF, 0xBB, 0xBF});
    const char* text = raw.constData() + (utf8Mark ? 3 : 0);
    const char* end = raw.constData() + raw.size();
    std::string name;
    bool declared = false;
    if (!declaredEncoding(text, end, name, declared)) {
        why = "an encoding name that is not one in the XML declaration (line 1)";
        return false;
    }
    Encoding encoding = declared ? encodingNamed(name) : Encoding::Utf8;
    const QTextCodec* codec = nullptr;
    if (encoding == Encoding::Other) {
        codec = QTextCodec::codecForName(QByteArray::fromStdString(name));
        if (!codec) {
            why = "the encoding " + name + ", which is not known (line 1)";
            return false;
        }
        encoding = encodingOf(codec);
    }
    if (encoding == Encoding::Utf16 || encoding == Encoding::Utf32) {
        why = "the XML declaration names the encoding " + name + ", but the text is not in it (no byte-order mark)";
        return false;
    }
    if (utf8Mark && encoding != Encoding::Utf8) {
        why = "the XML declaration names the encoding " + name + ", but the text starts with the UTF-8 byte-order mark";
        return false;
    }
    if (encoding == Encoding::Other)
        return decodeByCodec(raw, text, end, name, codec, out, why);
    for (const char* p = text; p < end;) {
        const auto* u = reinterpret_cast<const unsigned char*>(p);
        if (encoding == Encoding::Ascii && *u >= 0x80) {
            why = "a byte that is not US-ASCII, as the XML declaration says the text is" +
                  onLine(lineOf(raw.constData(), p));
            return false;
        }
        const std::size_t len = utf8Sequence(u, std::size_t(end - p));
        if (len == 0) {
            why = std::string(declared ? "bytes that are not UTF-8, as the XML declaration says the text is"
                                       : "bytes that are not UTF-8, and no XML declaration names another encoding") +
                  onLine(lineOf(raw.constData(), p));
            return false;
        }
        p += len;
    }
    out.assign(text, end);
    return true;
}

class Reader {
public:
    Reader(const char* begin, const char* end, const std::function<bool()>& stop)
        : m_begin(begin), m_at(begin), m_end(end), m_stop(stop)
    {
    }

    // The document into `doc`; false with the reason (and the bound passed, if any).
    bool read(TiXmlDocument& doc)
    {
        if (m_end - m_at >= 3 && std::memcmp(m_at, "\xEF\xBB\xBF", 3) == 0)
            m_at += 3;
        if (std::memchr(m_at, '\0', std::size_t(m_end - m_at)))
            return fail("a NUL byte in the text");
        if (!misc(false))
            return false;
        if (m_at == m_end)
            return fail("no root element");
        if (!element(doc))
            return false;
        return misc(true) && (m_at == m_end || fail("more after the root element"));
    }

    bool beyondBounds() const { return m_beyond; }
    bool stopped() const { return m_stopped; }
    std::string why() const { return m_why; }

private:
    bool fail(const std::string& what)
    {
        if (m_why.empty()) {
            const long line = 1 + long(std::count(m_begin, m_at, '\n'));
            m_why = what + " (line " + std::to_string(line) + ")";
        }
        return false;
    }
    bool beyond(const std::string& what)
    {
        m_beyond = true;
        m_why.clear();
        return fail(what);
    }

    bool at(const char* prefix) const
    {
        const std::size_t n = std::strlen(prefix);
        return std::size_t(m_end - m_at) >= n && std::memcmp(m_at, prefix, n) == 0;
    }
    void skipSpace()
    {
        while (m_at < m_end && isSpace(*m_at))
            ++m_at;
    }
    // Past the first `close` from here, which `what` must have.
    bool skipPast(const char* close, const char* what)
    {
        const std::size_t n = std::strlen(close);
        const char* found = std::search(m_at, m_end, close, close + n);
        if (found == m_end) {
            m_at = m_end;
            return fail(std::string("a ") + what + " without its end");
        }
        m_at = found + n;
        return true;
    }

    // White space, comments and processing instructions (the XML declaration among
    // them) before the root element (up to its '<') or after it (to the end).
    bool misc(bool after)
    {
        for (;;) {
            skipSpace();
            if (m_at == m_end)
                return true;
            if (at("<?")) {
                if (!skipPast("?>", "processing instruction"))
                    return false;
            } else if (at("<!--")) {
                m_at += 4;
                if (!skipPast("-->", "comment"))
                    return false;
            } else if (!after && at("<!DOCTYPE")) {
                if (!doctype())
                    return false;
            } else if (!after && m_at + 1 < m_end && *m_at == '<' && nameStart(m_at[1])) {
                return true;
            } else {
                return fail(after ? "more after the root element" : "no root element");
            }
        }
    }

    // A document type declaration: its name and external identifier are passed
    // over (nothing is fetched); an internal subset, where entities are declared, is
    // refused. One at most, before the root element.
    bool doctype()
    {
        if (m_doctypeSeen)
            return fail("a second document type declaration");
        m_doctypeSeen = true;
        m_at += 9;
        if (m_at == m_end || !isSpace(*m_at))
            return fail("a document type declaration without its name");
        while (m_at < m_end) {
            const char c = *m_at;
            if (c == '>') {
                ++m_at;
                return true;
            }
            if (c == '[')
                return fail("a document type declaration with an internal subset (entities are not read)");
            if (c == '"' || c == '\'') {
                const char* close = static_cast<const char*>(std::memchr(m_at + 1, c, std::size_t(m_end - m_at - 1)));
                if (!close)
                    break;
                m_at = close + 1;
            } else {
                ++m_at;
            }
        }
        m_at = m_end;
        return fail("a document type declaration without its end");
    }

    bool name(std::string& out)
    {
        const char* start = m_at;
        if (m_at == m_end || !nameStart(*m_at))
            return fail("a name expected");
        while (m_at < m_end && nameByte(*m_at)) {
            if (m_at - start >= kMaxNameBytes)
                return beyond("a name longer than " + std::to_string(kMaxNameBytes) + " bytes");
            ++m_at;
        }
        out.assign(start, m_at);
        return true;
    }

    // An entity or character reference at '&': its text appended to `out`. Unknown
    // names stand for themselves, '&' included.
    bool reference(std::string& out)
    {
        static const struct {
            const char* text;
            char c;
        } named[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        for (const auto& n : named) {
            if (at(n.text)) {
                m_at += std::strlen(n.text);
                out += n.c;
                return true;
            }
        }
        if (!at("&#")) {
            out += *m_at++;
            return true;
        }
        const char* p = m_at + 2;
        const bool hex = p < m_end && *p == 'x';
        p += hex ? 1 : 0;
        uint32_t cp = 0;
        int digits = 0;
        for (; p < m_end && *p != ';'; ++p, ++digits) {
            const char c = *p;
            int d = -1;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            if (d < 0 || digits >= 8)
                return fail("a character reference that is not one");
            cp = cp * (hex ? 16 : 10) + uint32_t(d);
        }
        if (p == m_end || digits == 0 || cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return fail("a character reference that is not one");
        appendUtf8(out, cp);
        m_at = p + 1;
        return true;
    }

    // A start tag at '<': its element linked below `parent`; `empty` when it closes itself.
    bool startTag(TiXmlNode& parent, TiXmlElement*& made, bool& empty)
    {
        ++m_at; // '<'
        std::string tag;
        if (!name(tag))
            return false;
        if (++m_elements > kMaxElements)
            return beyond("more than " + std::to_string(kMaxElements) + " elements in all");
        auto element = std::make_unique<TiXmlElement>(tag);
        std::vector<std::string> names;
        for (;;) {
            const char* before = m_at;
            skipSpace();
            if (m_at == m_end)
                return fail("a start tag without its end");
            if (*m_at == '>' || at("/>")) {
                empty = *m_at == '/';
                m_at += empty ? 2 : 1;
                break;
            }
            if (m_at == before)
                return fail("no space before an attribute");
            std::string key;
            if (!name(key))
                return false;
            if (int(names.size()) >= kMaxAttributesPerElement)
                return beyond("more than " + std::to_string(kMaxAttributesPerElement) + " attributes on one element");
            if (++m_attributes > kMaxAttributes)
                return beyond("more than " + std::to_string(kMaxAttributes) + " attributes in all");
            for (const std::string& n : names)
                if (n == key)
                    return fail("the attribute " + key + " twice");
            skipSpace();
            if (m_at == m_end || *m_at != '=')
                return fail("an attribute without '='");
            ++m_at;
            skipSpace();
            if (m_at == m_end || (*m_at != '"' && *m_at != '\''))
                return fail("an attribute value without quotes");
            const char quote = *m_at++;
            std::string value;
            while (m_at < m_end && *m_at != quote) {
                if (*m_at == '&') {
                    if (!reference(value))
                        return false;
                } else {
                    value += *m_at++;
                }
            }
            if (m_at == m_end)
                return fail("an attribute value without its end");
            ++m_at;
            element->SetAttribute(key, value);
            names.push_back(std::move(key));
        }
        made = element.get();
        parent.LinkEndChild(element.release());
        return true;
    }

    // The root element and everything in it, without recursion.
    bool element(TiXmlDocument& doc)
    {
        std::vector<TiXmlElement*> open;
        TextRun text;
        const char* nextLook = m_at;
        do {
            if (m_at >= nextLook) {
                if (m_stop && m_stop()) {
                    m_stopped = true;
                    return fail("abandoned");
                }
                nextLook = m_at + 64 * 1024;
            }
            if (m_at == m_end)
                return fail("the text ends inside the element " + open.back()->ValueStr());
            TiXmlElement* top = open.empty() ? nullptr : open.back();
            const char c = *m_at;
            if (c == '&') {
                std::string decoded;
                if (!reference(decoded))
                    return false;
                text.literal(decoded.data(), decoded.size());
            } else if (c != '<') {
                text.plain(c);
                ++m_at;
            } else if (at("<!--")) {
                m_at += 4;
                if (!skipPast("-->", "comment"))
                    return false;
            } else if (at("<![CDATA[")) {
                m_at += 9;
                const char* start = m_at;
                if (!skipPast("]]>", "CDATA section"))
                    return false;
                text.literal(start, std::size_t(m_at - 3 - start));
            } else if (at("<?")) {
                if (!skipPast("?>", "processing instruction"))
                    return false;
            } else if (at("</")) {
                m_at += 2;
                std::string tag;
                if (!name(tag))
                    return false;
                skipSpace();
                if (m_at == m_end || *m_at != '>')
                    return fail("an end tag without its end");
                if (tag != top->ValueStr())
                    return fail("the end tag " + tag + " in the element " + top->ValueStr());
                ++m_at;
                text.flush(top);
                open.pop_back();
            } else if (m_at + 1 < m_end && nameStart(m_at[1])) {
                text.flush(top);
                if (int(open.size()) >= kMaxDepth)
                    return beyond("elements nested deeper than " + std::to_string(kMaxDepth) + " levels");
                TiXmlElement* made = nullptr;
                bool empty = false;
                if (!startTag(top ? static_cast<TiXmlNode&>(*top) : doc, made, empty))
                    return false;
                if (!empty)
                    open.push_back(made);
            } else {
                return fail("a '<' that starts no markup");
            }
        } while (!open.empty());
        return true;
    }

    const char* const m_begin;
    const char* m_at;
    const char* const m_end;
    const std::function<bool()>& m_stop;
    int m_elements = 0;
    int m_attributes = 0;
    bool m_beyond = false;
    bool m_stopped = false;
    bool m_doctypeSeen = false;
    std::string m_why;
};

} // namespace

namespace {
std::string sizeReason(qint64 bytes)
{
    return "a file of " + std::to_string(bytes) + " bytes, larger than " + std::to_string(kMaxBytes / (1024 * 1024)) +
           " MiB";
}

// ---------------------------------------------------------------- printing

bool asciiNameStart(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':'; }

// An XML name of ASCII letters, digits and "_:.-" (feature names are GenICam names).
bool xmlName(const std::string& name)
{
    if (name.empty() || !asciiNameStart(static_cast<unsigned char>(name[0])))
        return false;
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (!asciiNameStart(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.')
            return false;
    }
    return true;
}

// Appends `text` escaped for an attribute value or element text; true when a
// character had to be replaced.
bool appendEscaped(std::string& out, const std::string& text)
{
    bool changed = false;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    char ref[16];
    for (std::size_t i = 0; i < n;) {
        std::size_t len = utf8Sequence(p + i, n - i);
        uint32_t cp = 0;
        if (len == 0) {
            cp = p[i]; // a byte that is not UTF-8: the ISO-8859-1 character it stands for
            len = 1;
            changed = true;
        } else {
            cp = utf8Value(p + i, len);
        }
        switch (cp) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        case '\t':
        case '\n':
        case '\r':
            std::snprintf(ref, sizeof ref, "&#x%02X;", unsigned(cp));
            out += ref;
            break;
        default:
            if (cp < 0x20 || cp == 0xFFFE || cp == 0xFFFF) {
                appendUtf8(out, 0xFFFD); // no character reference carries these
                changed = true;
            } else if (cp >= 0x7F && cp <= 0x9F) {
                std::snprintf(ref, sizeof ref, "&#x%02X;", unsigned(cp));
                out += ref;
            } else if (len == 1 && p[i] >= 0x80) {
                appendUtf8(out, cp);
            } else {
                out.append(text, i, len);
            }
        }
        i += len;
    }
    return changed;
}

struct Printer {
    std::string out;
    std::vector<std::string>* altered;

    void note(const std::string& name)
    {
        if (altered)
            altered->push_back(name);
    }

    void element(const TiXmlElement& e, int depth)
    {
        const std::string& name = e.ValueStr();
        if (!xmlName(name)) {
            note(name);
            return;
        }
        const std::string indent(std::size_t(depth) * 4, ' ');
        out += indent;
        out += '<';
        out += name;
        bool changed = false;
        for (const TiXmlAttribute* a = e.FirstAttribute(); a; a = a->Next()) {
            if (!xmlName(a->NameTStr())) {
                changed = true;
                continue;
            }
            out += ' ';
            out += a->NameTStr();
            out += "=\"";
            changed = appendEscaped(out, a->ValueStr()) || changed;
            out += '"';
        }
        const TiXmlNode* first = e.FirstChild();
        if (!first) {
            out += " />\n";
        } else if (first->ToText() && !first->NextSibling() && !first->ToText()->CDATA()) {
            out += '>';
            changed = appendEscaped(out, first->ValueStr()) || changed;
            out += "</" + name + ">\n";
        } else {
            out += ">\n";
            for (const TiXmlNode* c = first; c; c = c->NextSibling()) {
                if (const TiXmlElement* child = c->ToElement()) {
                    element(*child, depth + 1);
                } else if (const TiXmlText* text = c->ToText()) {
                    out += indent + "    ";
                    changed = appendEscaped(out, text->ValueStr()) || changed;
                    out += '\n';
                }
            }
            out += indent + "</" + name + ">\n";
        }
        if (changed)
            note(name);
    }
};
} // namespace

QByteArray print(const TiXmlDocument& doc, std::vector<std::string>* altered)
{
    Printer printer{std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"), altered};
    for (const TiXmlElement* e = doc.FirstChildElement(); e; e = e->NextSiblingElement())
        printer.element(*e, 0);
    return QByteArray(printer.out.data(), int(printer.out.size()));
}

int parse(const QByteArray& bytes, TiXmlDocument& doc, std::string* why, const std::function<bool()>& stop)
{
    const auto refused = [why](uint32_t code, const std::string& reason) {
        if (why)
            *why = reason;
        return static_cast<int>(code);
    };
    if (bytes.size() > kMaxBytes)
        return refused(kFileBeyondLimits, sizeReason(bytes.size()));
    doc.Clear();
    std::string decoded;
    std::string reason;
    if (!decodeText(bytes, decoded, reason))
        return refused(uint32_t(DeviceResult::FileNotLoaded), "not read: " + reason);
    // Line ends as XML takes them: CR LF and a lone CR are LF.
    std::string text;
    text.reserve(decoded.size());
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        const char c = decoded[i];
        if (c == '\r') {
            text.push_back('\n');
            if (i + 1 < decoded.size() && decoded[i + 1] == '\n')
                ++i;
        } else {
            text.push_back(c);
        }
    }
    decoded = std::string();
    Reader reader(text.data(), text.data() + text.size(), stop);
    if (!reader.read(doc)) {
        doc.Clear();
        if (reader.stopped())
            return refused(uint32_t(DeviceResult::Cancelled), "abandoned");
        return reader.beyondBounds() ? refused(kFileBeyondLimits, reader.why())
                                     : refused(uint32_t(DeviceResult::FileNotLoaded), "not XML: " + reader.why());
    }
    return 0;
}

int load(const std::string& path, TiXmlDocument& doc, std::string* why, const std::function<bool()>& stop, bool* opened)
{
    if (opened)
        *opened = false;
    const QString name = QFile::decodeName(path.c_str());
    QByteArray bytes;
    QString error;
    if (!tavrin::readFileBounded(name, kMaxBytes, bytes, &error)) {
        // Larger than the bound (or grown past it while read): refused unread.
        const bool tooLarge = tavrin::fileSize(name) > kMaxBytes;
        if (why)
            *why = tooLarge ? sizeReason(tavrin::fileSize(name)) : error.toStdString();
        return static_cast<int>(tooLarge ? kFileBeyondLimits : uint32_t(DeviceResult::FileNotLoaded));
    }
    if (opened)
        *opened = true;
    return parse(bytes, doc, why, stop);
}

} // namespace ParamXml
