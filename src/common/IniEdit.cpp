/*
 * Edits an INI file as a list of raw lines, so comments, blank lines and entries that no edit
 * touches are written back byte for byte. Loading splits the bytes into lines, each tagged with
 * its section and, for an entry, its key; the lookups, setters and removers all locate entries by
 * these tags through one search. Saving joins the lines again. m_changed is reset by loading and
 * set by an edit that alters a line; saving leaves it as it is.
 */
#include "IniEdit.h"

#include <QDir>
#include <QFileInfo>

namespace tavrin {

namespace {

// Line ends are dropped only at the end, where a stored line carries them. Unlike
// QByteArray::trimmed, vertical tabs and form feeds stay.
QByteArray trimmedSpaces(const QByteArray& text)
{
    int begin = 0, end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r' ||
                           text[end - 1] == '\n'))
        --end;
    return text.mid(begin, end - begin);
}

// Entries above the first header have an empty section, and QSettings calls that root group
// "General", so both names match each other. Other names must match exactly, even when the key is
// compared without case.
bool sameSection(const QByteArray& section, const QByteArray& group)
{
    auto root = [](const QByteArray& s) { return s.isEmpty() || s == "General"; };
    return root(section) ? root(group) : section == group;
}

bool sameKey(const QByteArray& a, const QByteArray& b, Qt::CaseSensitivity cs)
{
    return cs == Qt::CaseSensitive ? a == b : a.toLower() == b.toLower();
}

} // namespace

// A missing file counts as an empty one, so a new file can be built and saved. After a failed read
// the old lines are already gone: a caller should not save then, as only later edits would be
// written.
bool IniEdit::load(const QString& path, QString* error, qint64 maxBytes)
{
    m_lines.clear();
    m_changed = false;
    if (!QFileInfo::exists(path))
        return true;
    QByteArray bytes;
    if (!readFileBounded(path, maxBytes, bytes, error))
        return false;
    parse(bytes);
    return true;
}

void IniEdit::setBytes(const QByteArray& bytes)
{
    m_lines.clear();
    m_changed = false;
    parse(bytes);
}

void IniEdit::parse(const QByteArray& bytes)
{
    QByteArray section;
    int start = 0;
    while (start < bytes.size()) {
        int end = bytes.indexOf('\n', start);
        // The line keeps its '\n', and the last may have none: "a=1\nb=2" gives "a=1\n" and "b=2".
        end = end < 0 ? bytes.size() : end + 1;
        Line line;
        line.text = bytes.mid(start, end - start);
        const QByteArray body = trimmedSpaces(line.text);
        if (body.startsWith('[')) {
            const int close = body.indexOf(']');
            // Without a closing bracket the rest of the line is the name: "[Net" opens "Net".
            section = trimmedSpaces(body.mid(1, close < 0 ? body.size() - 1 : close - 1));
            line.header = true;
        } else if (!body.isEmpty() && body[0] != ';' && body[0] != '#') {
            const int eq = body.indexOf('=');
            // A line with no '=' or nothing before it keeps an empty key: lookups pass over it,
            // but it is still written back.
            if (eq > 0)
                line.key = trimmedSpaces(body.left(eq));
        }
        line.section = section;
        m_lines << line;
        start = end;
    }
}

QByteArray IniEdit::bytes() const
{
    QByteArray out;
    for (const Line& line : m_lines)
        out += line.text;
    return out;
}

// Indexes come in ascending order, duplicates and repeated blocks of a section included; the
// removers and rawValue rely on that order. They hold only until a line is inserted or removed.
QList<int> IniEdit::find(const QString& group, const QString& key, Qt::CaseSensitivity cs) const
{
    const QByteArray g = group.toUtf8();
    const QByteArray k = key.toUtf8();
    QList<int> found;
    for (int i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        if (!line.key.isEmpty() && sameSection(line.section, g) && sameKey(line.key, k, cs))
            found << i;
    }
    return found;
}

bool IniEdit::contains(const QString& group, const QString& key, Qt::CaseSensitivity cs) const
{
    return !find(group, key, cs).isEmpty();
}

// The last of several duplicates counts. The text is returned as stored, with quotes and escapes
// not undone. A missing key and an empty value both give an empty result; contains tells them
// apart.
QByteArray IniEdit::rawValue(const QString& group, const QString& key) const
{
    const QList<int> found = find(group, key, Qt::CaseSensitive);
    if (found.isEmpty())
        return QByteArray();
    const QByteArray body = trimmedSpaces(m_lines[found.last()].text);
    // Only the first '=' separates, so "a=b=c" gives "b=c".
    return trimmedSpaces(body.mid(body.indexOf('=') + 1));
}

// The first line that has an ending decides for all added lines.
QByteArray IniEdit::lineEnd() const
{
    for (const Line& line : m_lines)
        if (line.text.endsWith('\n'))
            return line.text.endsWith("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
    return QByteArray("\n");
}

void IniEdit::setValue(const QString& group, const QString& key, const QString& value)
{
    QString text = value;
    // QSettings takes a leading '@' as the start of a typed value such as @ByteArray(...);
    // doubled, it reads as plain text, so "@home" is stored as "@@home".
    if (text.startsWith(QLatin1Char('@')))
        text.prepend(QLatin1Char('@'));
    setRaw(group, key, escapedValue(text, m_utf8));
}

void IniEdit::setValue(const QString& group, const QString& key, int value)
{
    setRaw(group, key, QByteArray::number(value));
}

// Rewrites every duplicate of the key, or adds one line if there is none. `raw` must already be
// escaped, since a line break in it would split the entry at the next parse.
void IniEdit::setRaw(const QString& group, const QString& key, const QByteArray& raw)
{
    const QByteArray end = lineEnd();
    const QByteArray k = key.toUtf8();
    const QList<int> found = find(group, key, Qt::CaseSensitive);
    if (!found.isEmpty()) {
        for (int index : found) {
            Line& line = m_lines[index];
            const QByteArray body = trimmedSpaces(line.text);
            // An entry that already holds the value keeps its own spacing and does not count as a
            // change.
            if (trimmedSpaces(body.mid(body.indexOf('=') + 1)) == raw)
                continue;
            const QByteArray ending = line.text.endsWith("\r\n") ? QByteArray("\r\n")
                                      : line.text.endsWith('\n') ? QByteArray("\n")
                                                                 : QByteArray();
            // Spaces around '=' are lost here: "port = 80" set to 81 becomes "port=81". The line's
            // own ending is kept, even when it has none.
            line.text = k + '=' + raw + ending;
            m_changed = true;
        }
        return;
    }

    const QByteArray g = group.toUtf8();
    const bool root = g.isEmpty() || g == "General";
    // After the last non-blank line of the section's last block.
    int insertAt = -1;
    for (int i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        // Blank lines at a block's end stay below the new entry: in "[A]", "x=1", blank, "[B]", an
        // entry for A goes in at index 2.
        if (sameSection(line.section, g) && (line.header || !trimmedSpaces(line.text).isEmpty()))
            insertAt = i + 1;
    }
    if (root && insertAt < 0) {
        // A "[General]" section first, as QSettings writes one.
        Line header;
        header.header = true;
        header.section = "General";
        header.text = "[General]" + end;
        QList<Line> head{header};
        Line first;
        first.section = header.section;
        first.key = k;
        first.text = k + '=' + raw + end;
        head << first;
        // The blank line parts the new section from what follows it.
        if (!m_lines.isEmpty()) {
            Line blank;
            blank.section = header.section;
            blank.text = end;
            head << blank;
        }
        m_lines = head + m_lines;
        m_changed = true;
        return;
    }
    Line added;
    added.section = root ? QByteArray() : g;
    added.key = k;
    added.text = k + '=' + raw + end;
    if (insertAt >= 0) {
        // Without this the new entry would run on from a last line that has no line end.
        if (insertAt > 0 && !m_lines[insertAt - 1].text.endsWith('\n'))
            m_lines[insertAt - 1].text += end;
        m_lines.insert(insertAt, added);
    } else {
        if (!m_lines.isEmpty() && !m_lines.last().text.endsWith('\n'))
            m_lines.last().text += end;
        if (!m_lines.isEmpty() && !trimmedSpaces(m_lines.last().text).isEmpty()) {
            Line blank;
            blank.section = m_lines.last().section;
            blank.text = end;
            m_lines << blank;
        }
        Line header;
        header.header = true;
        header.section = g;
        header.text = '[' + g + ']' + end;
        m_lines << header << added;
    }
    m_changed = true;
}

void IniEdit::remove(const QString& group, const QString& key, Qt::CaseSensitivity cs)
{
    const QList<int> found = find(group, key, cs);
    // From the last to the first, so a removal does not shift the indexes still to come.
    for (int i = found.size() - 1; i >= 0; --i)
        m_lines.removeAt(found[i]);
    if (!found.isEmpty())
        m_changed = true;
}

// Drops entries whose key differs from `key` only in case: for "Port", "port" and "PORT" go and
// "Port" stays.
void IniEdit::removeOtherSpellings(const QString& group, const QString& key)
{
    const QByteArray exact = key.toUtf8();
    const QList<int> found = find(group, key, Qt::CaseInsensitive);
    for (int i = found.size() - 1; i >= 0; --i) {
        if (m_lines[found[i]].key == exact)
            continue;
        m_lines.removeAt(found[i]);
        m_changed = true;
    }
}

bool IniEdit::save(const QString& path, QString* error, const SaveOptions& options) const
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("cannot create the folder %1").arg(folder);
        return false;
    }
    return writeFileIfChanged(path, bytes(), error, options);
}

// Writes a value in the escaped form QSettings reads from an INI file.
QByteArray IniEdit::escapedValue(const QString& value, bool utf8)
{
    QByteArray out;
    bool needsQuotes = false;
    bool escapeNextIfDigit = false;
    // Typed values carry bytes as characters, so these are escaped and not encoded as UTF-8. Text
    // from setValue never starts this way, its '@' being doubled.
    const bool raw = utf8 && !value.startsWith(QLatin1String("@ByteArray(")) &&
                     !value.startsWith(QLatin1String("@Variant("));
    for (int i = 0; i < value.size(); ++i) {
        const uint ch = value.at(i).unicode();
        if (ch == ';' || ch == ',' || ch == '=')
            needsQuotes = true;
        const bool hexDigit = (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
        // A reader takes hex digits after an escape as part of it, so such a digit is escaped too:
        // U+0001 and "a" give "\x1\x61". The flag stays set for the next character.
        if (escapeNextIfDigit && hexDigit) {
            out += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escapeNextIfDigit = false;
        switch (ch) {
        case '\0': out += "\\0"; escapeNextIfDigit = true; break;
        case '\a': out += "\\a"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\v': out += "\\v"; break;
        case '"':
        case '\\':
            out += '\\';
            out += char(ch);
            break;
        default:
            // U+00E9 becomes "\xe9" here, or its two UTF-8 bytes below when `raw` is true.
            if (ch <= 0x1F || (ch >= 0x7F && !raw)) {
                out += "\\x" + QByteArray::number(ch, 16);
                escapeNextIfDigit = true;
            } else if (ch >= 0x80) {
                // A surrogate pair goes out as one character.
                if (value.at(i).isHighSurrogate() && i + 1 < value.size() && value.at(i + 1).isLowSurrogate()) {
                    out += value.mid(i, 2).toUtf8();
                    ++i;
                } else {
                    out += QString(value.at(i)).toUtf8();
                }
            } else {
                out += char(ch);
            }
        }
    }
    // Unquoted, a ';' would begin a comment, a ',' would split the value into a list and outer
    // spaces would be trimmed. Tabs need no check, being escaped already.
    if (needsQuotes || (!out.isEmpty() && (out.startsWith(' ') || out.endsWith(' '))))
        out = '"' + out + '"';
    return out;
}

} // namespace tavrin
