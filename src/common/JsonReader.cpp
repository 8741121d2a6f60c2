/*
 * Reads JSON text in one recursive pass and hands what it finds to a sink, which decides how
 * values are stored. Reader goes from document() to value(), from there to object() or array(),
 * whose shared loop items() comes back to value() for what is nested. QtSink collects members and
 * items into Qt's containers; JsonTreeBuilder packs them as nodes into the flat arrays of a
 * JsonTree, which JsonRef then reads by index. Both sinks rely on the reader's order of calls:
 * begin, then the members or items, each complete before it is handed over, then end. A failure
 * leaves its container without the end call, and the result is dropped as a whole.
 */
#include "JsonReader.h"
#include "Utf8.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace tavrin {
namespace {

// Qt's values.
class QtSink {
public:
    using Value = QJsonValue;
    using Text = QString;
    using Object = std::vector<std::pair<QString, QJsonValue>>;
    using Array = QJsonArray;

    Value null() { return QJsonValue(QJsonValue::Null); }
    Value boolean(bool b) { return QJsonValue(b); }
    Value integer(qint64 n) { return QJsonValue(n); }
    Value real(double d) { return QJsonValue(d); }
    Text text(const char* p, int n) { return QString::fromUtf8(p, n); }
    Text text(QString&& s) { return std::move(s); }
    Value string(Text&& t) { return QJsonValue(t); }
    Object beginObject() { return {}; }
    // Repeated keys are kept here side by side; endObject() sorts them out.
    void member(Object& o, Text&& key, Value&& v) { o.emplace_back(std::move(key), std::move(v)); }
    Value endObject(Object& members)
    {
        // Sorted once, inserted in key order (each insert appends): a repeated
        // key keeps its last value, as the stable sort leaves it last.
        std::stable_sort(members.begin(), members.end(),
                         [](const std::pair<QString, QJsonValue>& a, const std::pair<QString, QJsonValue>& b) {
                             return a.first < b.first;
                         });
        QJsonObject o;
        for (size_t i = 0; i < members.size(); ++i) {
            // Skips a key that the next entry repeats, so the last of a run is inserted. Members
            // b:1, a:2, b:3 sort to a:2, b:1, b:3; b:1 is passed over and the object holds a:2,
            // b:3.
            if (i + 1 < members.size() && members[i + 1].first == members[i].first)
                continue;
            o.insert(members[i].first, members[i].second);
        }
        return o;
    }
    Array beginArray() { return {}; }
    void item(Array& a, Value&& v) { a.append(v); }
    Value endArray(Array& a) { return a; }
};

// Orders UTF-8 keys as their UTF-16 forms order (QString's order): code points from
// U+E000 to U+FFFF (lead bytes EE, EF) come after those beyond U+FFFF (F0 to F4).
int compareKeys(const char* a, size_t na, const char* b, size_t nb)
{
    const size_t n = std::min(na, nb);
    for (size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) {
            const auto rank = [](char c) {
                const unsigned u = uint8_t(c);
                // Lifts EE to FE and EF to FF, above the F0 to F4 that start four-byte characters.
                // U+E000 (EE 80 80) thus sorts after U+10000 (F0 90 80 80), as in UTF-16, where
                // the latter begins with the unit D800. Other bytes keep their own order.
                return u == 0xEE || u == 0xEF ? u + 0x10 : u;
            };
            return rank(a[i]) < rank(b[i]) ? -1 : 1;
        }
    }
    // One key is the start of the other: the shorter comes first, and only identical keys give 0.
    return na < nb ? -1 : na > nb ? 1 : 0;
}

} // namespace

// The tree's nodes: the values of an open container wait on a stack and move to
// the tree in a row when it closes.
class JsonTreeBuilder {
public:
    using Node = detail::JsonNode;
    using Value = Node;
    using Text = Node;
    // The height of the stack when the container opened. Whatever lies above it at closing time
    // belongs to this container, as inner ones have already taken their own entries off.
    struct Object {
        size_t start;
    };
    using Array = Object;

    // The tree's source must be in place before the builder is made and stay unmodified while it
    // works, since string offsets are measured from this pointer.
    explicit JsonTreeBuilder(JsonTree& tree) : m_tree(tree), m_source(tree.m_source.constData())
    {
        m_tree.m_nodes.reserve(size_t(tree.m_source.size()) / 8); // about a node in 8 bytes of text or more
    }

    Value null() { return leaf(JsonRef::Null); }
    Value boolean(bool b)
    {
        Node n = leaf(JsonRef::Bool);
        n.i = b ? 1 : 0;
        return n;
    }
    Value integer(qint64 v)
    {
        Node n = leaf(JsonRef::Integer);
        n.i = v;
        return n;
    }
    Value real(double d)
    {
        Node n = leaf(JsonRef::Double);
        n.d = d;
        return n;
    }
    Text text(const char* p, int size)
    {
        Node n = leaf(JsonRef::String);
        n.inSource = true;
        // An offset into the source, not a pointer; the text itself is not copied. It shares its
        // storage with `i` and `d`, so a node holds only one of them.
        n.at = uint64_t(p - m_source);
        n.size = uint32_t(size);
        return n;
    }
    Text text(QString&& s)
    {
        const QByteArray utf8 = s.toUtf8();
        Node n = leaf(JsonRef::String);
        // The offset is taken before the append, so it marks the first byte of this string. An
        // offset also stays right when m_text moves to a larger buffer, which a pointer would not.
        n.at = m_tree.m_text.size();
        n.size = uint32_t(utf8.size());
        m_tree.m_text.append(utf8.constData(), size_t(utf8.size()));
        return n;
    }
    Value string(Text&& t) { return t; }

    Object beginObject() { return {m_stack.size()}; }
    void member(Object&, Text&& key, Value&& v)
    {
        // Key and value lie next to each other, so a key's value is found one node after it, here
        // and later in the tree.
        m_stack.push_back(key);
        m_stack.push_back(v);
    }
    Value endObject(Object& o)
    {
        // Two stack entries make a member: with start 4 and a stack of 10 the object has 3
        // members.
        const size_t count = (m_stack.size() - o.start) / 2;
        Node n = leaf(JsonRef::Object);
        // Taken before the nodes are added, so it is the index of the first key. Inner containers
        // moved their nodes when they closed, so this object's row is not interrupted by theirs.
        n.at = m_tree.m_nodes.size();
        // With no member or a single one there is nothing to sort or to repeat, and the pair, if
        // there is one, is copied as it stands.
        if (count < 2) {
            m_tree.m_nodes.append(m_stack.begin() + o.start, m_stack.end());
            n.size = uint32_t(count);
        } else {
            // In key order, a repeated key with its last value (as QtSink).
            m_order.resize(count);
            // Stack positions of the keys. Sorting these positions in place of the nodes keeps
            // each value next to its key.
            for (size_t i = 0; i < count; ++i)
                m_order[i] = o.start + 2 * i;
            const auto less = [this](size_t a, size_t b) { return compare(m_stack[a], m_stack[b]) < 0; };
            // Both sorts must be stable: equal keys have to stay in text order for the last one to
            // win below. The insertion sort keeps them so because it swaps only on a strict
            // "less".
            if (count <= 16) {
                for (size_t i = 1; i < count; ++i)
                    for (size_t j = i; j > 0 && less(m_order[j], m_order[j - 1]); --j)
                        std::swap(m_order[j], m_order[j - 1]);
            } else {
                std::stable_sort(m_order.begin(), m_order.end(), less);
            }
            for (size_t i = 0; i < count; ++i) {
                // Drops a key that the next one repeats. For {"a":1,"a":2} the first pair is
                // skipped and the size ends as 1, not as `count`.
                if (i + 1 < count && compare(m_stack[m_order[i + 1]], m_stack[m_order[i]]) == 0)
                    continue;
                m_tree.m_nodes.push_back(m_stack[m_order[i]]);
                m_tree.m_nodes.push_back(m_stack[m_order[i] + 1]);
                ++n.size;
            }
        }
        // Takes this object's entries off, so that the enclosing container finds only its own. The
        // returned node is pushed there afterwards by member() or item().
        m_stack.truncate(o.start);
        return n;
    }
    Array beginArray() { return {m_stack.size()}; }
    void item(Array&, Value&& v) { m_stack.push_back(v); }
    Value endArray(Array& a)
    {
        Node n = leaf(JsonRef::Array);
        n.at = m_tree.m_nodes.size();
        n.size = uint32_t(m_stack.size() - a.start);
        // Items keep their text order and repeats are allowed, so the row is copied unsorted.
        m_tree.m_nodes.append(m_stack.begin() + a.start, m_stack.end());
        m_stack.truncate(a.start);
        return n;
    }

private:
    static Node leaf(JsonRef::Type t)
    {
        Node n;
        n.type = t;
        return n;
    }
    // The pointer is for immediate use: a later append to m_text can move the decoded strings.
    const char* bytes(const Node& s) const { return s.inSource ? m_source + s.at : m_tree.m_text.data() + s.at; }
    int compare(const Node& a, const Node& b) const { return compareKeys(bytes(a), a.size, bytes(b), b.size); }

    JsonTree& m_tree;
    const char* m_source;
    detail::PodArray<Node> m_stack;
    // Scratch space for endObject(), refilled on each use. Sharing it between nested objects works
    // because an inner object is closed before the outer one starts to sort.
    std::vector<size_t> m_order;
};

namespace {

// Works on a range of bytes it does not own, with m_at as the only position. The methods return
// false once an error is recorded, and callers pass that straight up.
template <typename Sink>
class Reader {
public:
    using Value = typename Sink::Value;
    using Text = typename Sink::Text;

    Reader(Sink& sink, const char* begin, const char* end, int maxDepth)
        : m_sink(sink), m_begin(begin), m_at(begin), m_end(end), m_maxDepth(maxDepth)
    {
    }

    // The top value, an object or array; false on failure.
    bool document(Value& top, QJsonParseError* error)
    {
        // Skips the byte-order mark. Error offsets still count it, as they are measured from
        // m_begin.
        if (m_end - m_at >= 3 && uint8_t(m_at[0]) == 0xEF && uint8_t(m_at[1]) == 0xBB && uint8_t(m_at[2]) == 0xBF)
            m_at += 3;
        skipSpace();
        // A lone number, string or word is refused here, before value() could accept it. number()
        // depends on this: a number is always followed by at least a closing bracket in a valid
        // document.
        if (m_at == m_end || (*m_at != '{' && *m_at != '[')) {
            fail(QJsonParseError::IllegalValue);
        } else if (value(top, 0)) {
            skipSpace();
            if (m_at != m_end)
                fail(QJsonParseError::GarbageAtEnd);
        }
        if (error) {
            error->error = m_error;
            // The offset is where reading stopped, so methods that look ahead set m_at back before
            // they fail if the error belongs to an earlier byte.
            error->offset = m_error == QJsonParseError::NoError ? 0 : int(m_at - m_begin);
        }
        return m_error == QJsonParseError::NoError;
    }

private:
    bool fail(QJsonParseError::ParseError e)
    {
        // The first error stays. The result is always false, so that a caller can report and
        // return in one statement.
        if (m_error == QJsonParseError::NoError)
            m_error = e;
        return false;
    }

    void skipSpace()
    {
        while (m_at < m_end && (*m_at == ' ' || *m_at == '\t' || *m_at == '\n' || *m_at == '\r'))
            ++m_at;
    }

    // `depth` counts the containers already open around this value, 0 for the top. With a maximum
    // of 1, "[[1]]" opens its outer array at depth 1 and fails at the inner one with depth 2.
    bool value(Value& out, int depth)
    {
        skipSpace();
        if (m_at == m_end)
            return fail(QJsonParseError::IllegalValue);
        switch (*m_at) {
        case '{':
            return object(out, depth + 1);
        case '[':
            return array(out, depth + 1);
        case '"': {
            Text s;
            if (!string(s))
                return false;
            out = m_sink.string(std::move(s));
            return true;
        }
        case 't':
            if (!literal("true"))
                return false;
            out = m_sink.boolean(true);
            return true;
        case 'f':
            if (!literal("false"))
                return false;
            out = m_sink.boolean(false);
            return true;
        case 'n':
            if (!literal("null"))
                return false;
            out = m_sink.null();
            return true;
        default:
            // Also the way out for characters that start no value: number() finds no number text
            // and fails. "[1,]" ends here, at the bracket after the comma.
            return number(out);
        }
    }

    bool literal(const char* word)
    {
        // Compares with a separate pointer, so a mismatch is reported at the start of the word.
        // What follows the word is left to the caller: in "[truex]" items() misses the comma at
        // "x".
        const char* p = m_at;
        for (; *word; ++word, ++p) {
            if (p == m_end || *p != *word)
                return fail(QJsonParseError::IllegalValue);
        }
        m_at = p;
        return true;
    }

    // The items of an object or array, from its opening bracket to `close`; `item`
    // reads one item.
    template <typename Item>
    bool items(char close, QJsonParseError::ParseError unterminated, Item&& item)
    {
        ++m_at; // '{' or '['
        skipSpace();
        // The only place where a closing bracket may come without an item before it. After a comma
        // the loop goes straight to `item`, so a trailing comma is an error.
        if (m_at < m_end && *m_at == close) {
            ++m_at;
            return true;
        }
        for (;;) {
            if (!item())
                return false;
            skipSpace();
            if (m_at == m_end)
                return fail(unterminated);
            if (*m_at == close) {
                ++m_at;
                return true;
            }
            if (*m_at != ',')
                return fail(QJsonParseError::MissingValueSeparator);
            ++m_at;
        }
    }

    bool object(Value& out, int depth)
    {
        // Checked before anything inside is read; this bounds the recursion through value(),
        // items() and back.
        if (depth > m_maxDepth)
            return fail(QJsonParseError::DeepNesting);
        typename Sink::Object members = m_sink.beginObject();
        const bool read = items('}', QJsonParseError::UnterminatedObject, [&] {
            skipSpace();
            if (m_at == m_end)
                return fail(QJsonParseError::UnterminatedObject);
            // Keys must be quoted strings. This is also where the "}" after a trailing comma is
            // refused.
            if (*m_at != '"')
                return fail(QJsonParseError::IllegalValue);
            Text key;
            if (!string(key))
                return false;
            skipSpace();
            if (m_at == m_end || *m_at != ':')
                return fail(QJsonParseError::MissingNameSeparator);
            ++m_at;
            Value v;
            if (!value(v, depth))
                return false;
            // Handed over only when the value is complete. For the tree builder this means that
            // the nodes of a nested container are in place before its parent's pair goes on the
            // stack.
            m_sink.member(members, std::move(key), std::move(v));
            return true;
        });
        if (!read)
            return false;
        out = m_sink.endObject(members);
        return true;
    }

    bool array(Value& out, int depth)
    {
        if (depth > m_maxDepth)
            return fail(QJsonParseError::DeepNesting);
        typename Sink::Array a = m_sink.beginArray();
        const bool read = items(']', QJsonParseError::UnterminatedArray, [&] {
            Value v;
            if (!value(v, depth))
                return false;
            m_sink.item(a, std::move(v));
            return true;
        });
        if (!read)
            return false;
        out = m_sink.endArray(a);
        return true;
    }

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    // The number forms that parser takes: an optional '-', digits, an optional
    // '.' with digits, an optional exponent; the text must read as a finite
    // double ("1.", ".5" included).
    bool number(Value& out)
    {
        const char* start = m_at;
        const char* p = m_at;
        bool integer = true;
        if (p < m_end && *p == '-')
            ++p;
        // A leading zero ends the whole part: "012" is read as 0, and items() then fails at the
        // "1" for want of a comma.
        if (p < m_end && *p == '0')
            ++p;
        else
            while (p < m_end && digit(*p))
                ++p;
        if (p < m_end && *p == '.') {
            integer = false;
            ++p;
            while (p < m_end && digit(*p))
                ++p;
        }
        if (p < m_end && (*p == 'e' || *p == 'E')) {
            integer = false;
            ++p;
            if (p < m_end && (*p == '+' || *p == '-'))
                ++p;
            while (p < m_end && digit(*p))
                ++p;
        }
        // Moved to the end before the checks, so running out of text is reported there; a
        // malformed number sets it back to its start.
        m_at = p;
        if (p == m_end)
            return fail(QJsonParseError::TerminationByNumber); // a document never ends inside its top value
        const int size = int(p - start);
        if (size == 0) {
            m_at = start;
            return fail(QJsonParseError::IllegalNumber);
        }
        // A terminated copy for the conversions, on the stack when short.
        char shortText[64];
        QByteArray longText;
        const char* text = shortText;
        // Up to 63 characters fit, which leaves one for the terminator that strtoll needs.
        if (size < int(sizeof shortText)) {
            std::memcpy(shortText, start, size_t(size));
            shortText[size] = '\0';
        } else {
            longText = QByteArray(start, size);
            text = longText.constData();
        }
        if (integer) {
            // strtoll sets errno on overflow but does not clear it on success, so an old error
            // would make a good number look too large.
            errno = 0;
            char* endp = nullptr;
            const long long n = std::strtoll(text, &endp, 10);
            // Whole numbers beyond 64 bits fall through to the double: 9223372036854775807 stays
            // an integer, 9223372036854775808 becomes a double. A lone "-" also falls through, as
            // strtoll stops before its end, and is refused below.
            if (errno == 0 && endp == text + size) {
                out = m_sink.integer(qint64(n));
                return true;
            }
        }
        bool ok = false;
        const double d = QByteArray::fromRawData(text, size).toDouble(&ok);
        if (!ok || !std::isfinite(d)) {
            m_at = start;
            return fail(QJsonParseError::IllegalNumber);
        }
        out = m_sink.real(d);
        return true;
    }

    static int hexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // A string without escapes is handed over as its bytes; one with escapes is
    // built as UTF-16, the escapes being code units.
    bool string(Text& out)
    {
        ++m_at; // '"'
        // First byte after the quote. The tree builder turns this pointer into an offset, so it
        // has to point into the source text itself.
        const char* const first = m_at;
        for (;;) {
            if (m_at == m_end)
                return fail(QJsonParseError::UnterminatedString);
            const char c = *m_at;
            if (c == '"') {
                out = m_sink.text(first, int(m_at - first));
                ++m_at;
                return true;
            }
            // Leaves the loop with m_at still on the backslash; the second loop handles this
            // escape like later ones.
            if (c == '\\')
                break;
            if (!skipChar())
                return false;
        }
        // The bytes so far have passed skipChar(), so the conversion meets no invalid UTF-8.
        QString s = QString::fromUtf8(first, int(m_at - first));
        // Start of the plain text not yet added to `s`. For ab\ncd, `s` starts as "ab" and the
        // first run is empty; escape() adds the line feed, the run restarts at "cd", and the
        // closing quote adds it.
        const char* run = m_at;
        for (;;) {
            if (m_at == m_end)
                return fail(QJsonParseError::UnterminatedString);
            const char c = *m_at;
            if (c == '"') {
                s += QString::fromUtf8(run, int(m_at - run));
                ++m_at;
                out = m_sink.text(std::move(s));
                return true;
            }
            if (c == '\\') {
                s += QString::fromUtf8(run, int(m_at - run));
                if (!escape(s))
                    return false;
                // Past the escape; otherwise its raw characters would be added again with the next
                // run.
                run = m_at;
                continue;
            }
            if (!skipChar())
                return false;
        }
    }

    // Past one UTF-8 character; false for invalid UTF-8.
    bool skipChar()
    {
        if (uint8_t(*m_at) < 0x80) {
            ++m_at;
            return true;
        }
        char32_t cp = 0;
        // Gets the number of bytes left, so that a character cut off by the end of the text can be
        // told from a whole one. Stepping over whole characters keeps m_at off the middle of one.
        const int n = decodeUtf8(reinterpret_cast<const unsigned char*>(m_at), size_t(m_end - m_at), cp);
        if (n <= 0)
            return fail(QJsonParseError::IllegalUTF8String);
        m_at += n;
        return true;
    }

    bool escape(QString& out)
    {
        ++m_at; // '\\'
        if (m_at == m_end)
            return fail(QJsonParseError::UnterminatedString);
        const char c = *m_at++;
        switch (c) {
        case '"': out += QLatin1Char('"'); return true;
        case '\\': out += QLatin1Char('\\'); return true;
        case '/': out += QLatin1Char('/'); return true;
        case 'b': out += QLatin1Char('\b'); return true;
        case 'f': out += QLatin1Char('\f'); return true;
        case 'n': out += QLatin1Char('\n'); return true;
        case 'r': out += QLatin1Char('\r'); return true;
        case 't': out += QLatin1Char('\t'); return true;
        case 'u': {
            // Too few characters left counts as a bad escape, not as an unterminated string.
            if (m_end - m_at < 4)
                return fail(QJsonParseError::IllegalEscapeSequence);
            int unit = 0;
            for (int i = 0; i < 4; ++i) {
                // m_at moves only after four good digits, so a bad one is reported at the first
                // digit of the group.
                const int h = hexValue(m_at[i]);
                if (h < 0)
                    return fail(QJsonParseError::IllegalEscapeSequence);
                // Four hex digits, highest first: 00e9 gives 0, 0, 14 and then 14 * 16 + 9 = 233.
                unit = unit * 16 + h;
            }
            m_at += 4;
            out += QChar(ushort(unit));
            return true;
        }
        default:
            // Any other ASCII character stands for itself.
            if (uint8_t(c) >= 0x80) {
                // Back onto the byte that was already consumed, so the error offset points at it.
                --m_at;
                return fail(QJsonParseError::IllegalEscapeSequence);
            }
            out += QLatin1Char(c);
            return true;
        }
    }

    Sink& m_sink;
    const char* m_begin;
    const char* m_at;
    const char* m_end;
    int m_maxDepth;
    QJsonParseError::ParseError m_error = QJsonParseError::NoError;
};

} // namespace

QJsonDocument parseJson(const QByteArray& text, QJsonParseError* error, int maxDepth)
{
    QtSink sink;
    QJsonValue top;
    if (!Reader<QtSink>(sink, text.constData(), text.constData() + text.size(), maxDepth).document(top, error))
        return QJsonDocument();
    // document() succeeds only with an object or an array on top, so what is not an object is an
    // array.
    return top.isObject() ? QJsonDocument(top.toObject()) : QJsonDocument(top.toArray());
}

// The copy of the text comes first because the builder keeps a pointer into it. A tree can be
// parsed again, but that frees or replaces its storage, so a JsonRef taken before must not be used
// afterwards.
bool JsonTree::parse(const QByteArray& text, QJsonParseError* error, int maxDepth)
{
    // Its own copy: strings point into it.
    m_source = QByteArray(text.constData(), text.size());
    m_text.clear();
    m_nodes.clear();
    // Reset before reading and set only on success, so root() is undefined after a failure.
    m_root = Node();
    JsonTreeBuilder builder(*this);
    Node top;
    if (!Reader<JsonTreeBuilder>(builder, m_source.constData(), m_source.constData() + m_source.size(), maxDepth)
             .document(top, error)) {
        m_source.clear();
        m_text.clear();
        m_nodes.clear();
        return false;
    }
    m_root = top;
    return true;
}

JsonRef JsonTree::root() const
{
    // The reference points at m_root inside this object, not into m_nodes, so it is tied to this
    // very tree.
    return m_root.type == JsonRef::Undefined ? JsonRef() : JsonRef(this, &m_root);
}

bool JsonRef::toBool(bool otherwise) const
{
    // Only a real Bool counts: null, numbers and strings give `otherwise`, as does a reference
    // without a node, whose type is Undefined.
    return type() == Bool ? m_node->i != 0 : otherwise;
}

double JsonRef::toDouble(double otherwise) const
{
    switch (type()) {
    // Integers beyond 2^53 may be rounded here.
    case Integer: return double(m_node->i);
    case Double: return m_node->d;
    default: return otherwise;
    }
}

std::string JsonRef::toStdString() const
{
    return std::string(textData(), size_t(textSize()));
}

bool JsonRef::textEquals(const char* ascii) const
{
    const size_t n = std::strlen(ascii);
    // The sizes are compared first, so memcmp stays inside both texts. An empty `ascii` also
    // matches a value that is not a string, since its text reads as empty.
    return size_t(textSize()) == n && std::memcmp(textData(), ascii, n) == 0;
}

JsonRef JsonRef::value(const char* key) const
{
    // An empty object is sent back early because its `at` may be one past the last node, where
    // there is no key to refer to.
    if (type() != Object || m_node->size == 0)
        return JsonRef();
    const size_t n = std::strlen(key);
    const Node* keys = &m_tree->m_nodes[m_node->at];
    const auto bytes = [this](const Node& k) {
        return k.inSource ? m_tree->m_source.constData() + k.at : m_tree->m_text.data() + k.at;
    };
    const uint32_t count = m_node->size;
    // Compares each key in turn for bytes alone, so the order of keys does not matter here.
    if (count <= 8) {
        for (uint32_t i = 0; i < count; ++i) {
            const Node& k = keys[2 * i];
            // The value is the node right after its key.
            if (k.size == n && std::memcmp(bytes(k), key, n) == 0)
                return JsonRef(m_tree, &k + 1);
        }
        return JsonRef();
    }
    // Keys in order: a binary search.
    uint32_t lo = 0, hi = count;
    // The key, if present, lies in [lo, hi). With 9 members the first probe is index 4, the key at
    // node 8 of the row. The order must be the one endObject() sorted by, so both use
    // compareKeys(); repeated keys are already gone, so one match is enough.
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        const Node& k = keys[2 * mid];
        const int c = compareKeys(bytes(k), k.size, key, n);
        if (c == 0)
            return JsonRef(m_tree, &k + 1);
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return JsonRef();
}

// Builds the value with its whole content by recursion, which goes as deep as the nesting that
// parse() let through.
QJsonValue JsonRef::toQt() const
{
    switch (type()) {
    case Null: return QJsonValue(QJsonValue::Null);
    case Bool: return QJsonValue(m_node->i != 0);
    case Integer: return QJsonValue(qint64(m_node->i));
    case Double: return QJsonValue(m_node->d);
    case String: return QJsonValue(QString::fromUtf8(textData(), textSize()));
    case Array: {
        QJsonArray a;
        for (int i = 0; i < size(); ++i)
            a.append(at(i).toQt());
        return a;
    }
    case Object: {
        QJsonObject o;
        for (int i = 0; i < size(); ++i) {
            const JsonRef k = keyAt(i);
            // Keys come in QString order, so each insert lands at the end of the object, as in
            // QtSink.
            o.insert(QString::fromUtf8(k.textData(), k.textSize()), memberAt(i).toQt());
        }
        return o;
    }
    default: return QJsonValue(QJsonValue::Undefined);
    }
}

} // namespace tavrin
