#include "LogicProcessor/Device/ParamXmlFile.h"

#include "LogicProcessor/Device/DeviceResult.h"
#include "SafeWrite.h"

#include <QFile>

#include <tinyxml.h>

#include <algorithm>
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
        m_why = what;
        return false;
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
            } else if (at("<!DOCTYPE")) {
                return fail("a document type declaration");
            } else if (!after && m_at + 1 < m_end && *m_at == '<' && nameStart(m_at[1])) {
                return true;
            } else {
                return fail(after ? "more after the root element" : "no root element");
            }
        }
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
            return beyond("more than " + std::to_string(kMaxElements) + " elements");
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
                return beyond("an element with more than " + std::to_string(kMaxAttributesPerElement) + " attributes");
            if (++m_attributes > kMaxAttributes)
                return beyond("more than " + std::to_string(kMaxAttributes) + " attributes");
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
    std::string m_why;
};

} // namespace

int parse(const QByteArray& bytes, TiXmlDocument& doc, std::string* why, const std::function<bool()>& stop)
{
    const auto refused = [why](uint32_t code, const std::string& reason) {
        if (why)
            *why = reason;
        return static_cast<int>(code);
    };
    if (bytes.size() > kMaxBytes)
        return refused(kFileBeyondLimits, "larger than " + std::to_string(kMaxBytes) + " bytes");
    // Line ends as XML takes them: CR LF and a lone CR are LF.
    std::string text;
    text.reserve(std::size_t(bytes.size()));
    for (int i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r') {
            text.push_back('\n');
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            text.push_back(c);
        }
    }
    doc.Clear();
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

int load(const std::string& path, TiXmlDocument& doc, std::string* why, const std::function<bool()>& stop)
{
    const QString name = QFile::decodeName(path.c_str());
    QByteArray bytes;
    QString error;
    if (!tavrin::readFileBounded(name, kMaxBytes, bytes, &error)) {
        // Larger than the bound (or grown past it while read): refused unread.
        const bool tooLarge = tavrin::fileSize(name) > kMaxBytes;
        if (why)
            *why = tooLarge ? "larger than " + std::to_string(kMaxBytes) + " bytes" : error.toStdString();
        return static_cast<int>(tooLarge ? kFileBeyondLimits : uint32_t(DeviceResult::FileNotLoaded));
    }
    return parse(bytes, doc, why, stop);
}

} // namespace ParamXml
