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
#include <utility>
#include <vector>

namespace tavrin {
namespace {


class Reader {
public:
    Reader(const char* begin, const char* end, int maxDepth) : m_begin(begin), m_at(begin), m_end(end), m_maxDepth(maxDepth) {}

    QJsonDocument document(QJsonParseError* error)
    {
        if (m_end - m_at >= 3 && uint8_t(m_at[0]) == 0xEF && uint8_t(m_at[1]) == 0xBB && uint8_t(m_at[2]) == 0xBF)
            m_at += 3;
        skipSpace();
        QJsonDocument doc;
        QJsonValue top;
        if (m_at == m_end || (*m_at != '{' && *m_at != '[')) {
            fail(QJsonParseError::IllegalValue);
        } else if (value(top, 0)) {
            skipSpace();
            if (m_at != m_end)
                fail(QJsonParseError::GarbageAtEnd);
            else if (top.isObject())
                doc.setObject(top.toObject());
            else
                doc.setArray(top.toArray());
        }
        if (error) {
            error->error = m_error;
            error->offset = m_error == QJsonParseError::NoError ? 0 : int(m_at - m_begin);
        }
        return m_error == QJsonParseError::NoError ? doc : QJsonDocument();
    }

private:
    bool fail(QJsonParseError::ParseError e)
    {
        if (m_error == QJsonParseError::NoError)
            m_error = e;
        return false;
    }

    void skipSpace()
    {
        while (m_at < m_end && (*m_at == ' ' || *m_at == '\t' || *m_at == '\n' || *m_at == '\r'))
            ++m_at;
    }

    bool value(QJsonValue& out, int depth)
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
            QString s;
            if (!string(s))
                return false;
            out = QJsonValue(s);
            return true;
        }
        case 't':
            return literal("true", QJsonValue(true), out);
        case 'f':
            return literal("false", QJsonValue(false), out);
        case 'n':
            return literal("null", QJsonValue(QJsonValue::Null), out);
        default:
            return number(out);
        }
    }

    bool literal(const char* word, const QJsonValue& v, QJsonValue& out)
    {
        const char* p = m_at;
        for (; *word; ++word, ++p) {
            if (p == m_end || *p != *word)
                return fail(QJsonParseError::IllegalValue);
        }
        m_at = p;
        out = v;
        return true;
    }

    // The items of an object or array, from its opening bracket to `close`; `item`
    // reads one item.
    template <typename Item>
    bool items(char close, QJsonParseError::ParseError unterminated, Item&& item)
    {
        ++m_at; // '{' or '['
        skipSpace();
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

    bool object(QJsonValue& out, int depth)
    {
        if (depth > m_maxDepth)
            return fail(QJsonParseError::DeepNesting);
        std::vector<std::pair<QString, QJsonValue>> members;
        const bool read = items('}', QJsonParseError::UnterminatedObject, [&] {
            skipSpace();
            if (m_at == m_end)
                return fail(QJsonParseError::UnterminatedObject);
            if (*m_at != '"')
                return fail(QJsonParseError::IllegalValue);
            QString key;
            if (!string(key))
                return false;
            skipSpace();
            if (m_at == m_end || *m_at != ':')
                return fail(QJsonParseError::MissingNameSeparator);
            ++m_at;
            QJsonValue v;
            if (!value(v, depth))
                return false;
            members.emplace_back(std::move(key), std::move(v));
            return true;
        });
        if (!read)
            return false;
        // Sorted once, inserted in key order (each insert appends): a repeated
        // key keeps its last value, as the stable sort leaves it last.
        std::stable_sort(members.begin(), members.end(),
                         [](const std::pair<QString, QJsonValue>& a, const std::pair<QString, QJsonValue>& b) {
                             return a.first < b.first;
                         });
        QJsonObject o;
        for (size_t i = 0; i < members.size(); ++i) {
            if (i + 1 < members.size() && members[i + 1].first == members[i].first)
                continue;
            o.insert(members[i].first, members[i].second);
        }
        out = o;
        return true;
    }

    bool array(QJsonValue& out, int depth)
    {
        if (depth > m_maxDepth)
            return fail(QJsonParseError::DeepNesting);
        QJsonArray a;
        const bool read = items(']', QJsonParseError::UnterminatedArray, [&] {
            QJsonValue v;
            if (!value(v, depth))
                return false;
            a.append(v);
            return true;
        });
        if (!read)
            return false;
        out = a;
        return true;
    }

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    // The number forms that parser takes: an optional '-', digits, an optional
    // '.' with digits, an optional exponent; the text must read as a finite
    // double ("1.", ".5" included).
    bool number(QJsonValue& out)
    {
        const char* start = m_at;
        const char* p = m_at;
        bool integer = true;
        if (p < m_end && *p == '-')
            ++p;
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
        m_at = p;
        if (p == m_end)
            return fail(QJsonParseError::TerminationByNumber); // a document never ends inside its top value
        const QByteArray text(start, int(p - start));
        if (integer && !text.isEmpty()) {
            errno = 0;
            char* endp = nullptr;
            const long long n = std::strtoll(text.constData(), &endp, 10);
            if (errno == 0 && endp == text.constData() + text.size()) {
                out = QJsonValue(qint64(n));
                return true;
            }
        }
        bool ok = false;
        const double d = text.isEmpty() ? 0.0 : text.toDouble(&ok);
        if (!ok || !std::isfinite(d)) {
            m_at = start;
            return fail(QJsonParseError::IllegalNumber);
        }
        out = QJsonValue(d);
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

    bool string(QString& out)
    {
        ++m_at; // '"'
        const char* run = m_at;
        for (;;) {
            if (m_at == m_end)
                return fail(QJsonParseError::UnterminatedString);
            const char c = *m_at;
            if (c == '"') {
                out += QString::fromUtf8(run, int(m_at - run));
                ++m_at;
                return true;
            }
            if (c == '\\') {
                out += QString::fromUtf8(run, int(m_at - run));
                if (!escape(out))
                    return false;
                run = m_at;
                continue;
            }
            char32_t cp = 0;
            const int n = decodeUtf8(reinterpret_cast<const unsigned char*>(m_at), size_t(m_end - m_at), cp);
            if (n <= 0)
                return fail(QJsonParseError::IllegalUTF8String);
            m_at += n;
        }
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
            if (m_end - m_at < 4)
                return fail(QJsonParseError::IllegalEscapeSequence);
            int unit = 0;
            for (int i = 0; i < 4; ++i) {
                const int h = hexValue(m_at[i]);
                if (h < 0)
                    return fail(QJsonParseError::IllegalEscapeSequence);
                unit = unit * 16 + h;
            }
            m_at += 4;
            out += QChar(ushort(unit));
            return true;
        }
        default:
            // Any other ASCII character stands for itself.
            if (uint8_t(c) >= 0x80) {
                --m_at;
                return fail(QJsonParseError::IllegalEscapeSequence);
            }
            out += QLatin1Char(c);
            return true;
        }
    }

    const char* m_begin;
    const char* m_at;
    const char* m_end;
    int m_maxDepth;
    QJsonParseError::ParseError m_error = QJsonParseError::NoError;
};

} // namespace

QJsonDocument parseJson(const QByteArray& text, QJsonParseError* error, int maxDepth)
{
    return Reader(text.constData(), text.constData() + text.size(), maxDepth).document(error);
}

} // namespace tavrin
