// Changes single keys of an INI file and keeps every other byte as it was: other
// lines, comments, line ends and text in any encoding stay untouched. Values are
// written so that QSettings (IniFormat) reads them back unchanged.
#pragma once

#include "SafeWrite.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace tavrin {

// Largest INI file the programs read or change.
constexpr qint64 kMaxIniFileBytes = 1 << 20;

class IniEdit {
public:
    // `utf8`: values with characters beyond ASCII are written as UTF-8 (a QSettings
    // with the UTF-8 codec); otherwise as \x escapes (a QSettings without a codec).
    explicit IniEdit(bool utf8 = true) : m_utf8(utf8) {}

    // Takes the file's bytes; a missing file gives an empty document. False (and
    // an empty document) when the file cannot be read or is larger than `maxBytes`.
    bool load(const QString& path, QString* error = nullptr, qint64 maxBytes = kMaxIniFileBytes);
    void setBytes(const QByteArray& bytes);
    QByteArray bytes() const;

    // `group` "" (or "General") names the keys outside any section.
    bool contains(const QString& group, const QString& key, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;
    // The text after "=" of the key's last line, spaces trimmed, not unescaped.
    QByteArray rawValue(const QString& group, const QString& key) const;

    // Sets the key's lines (all of them, when it appears more than once) or adds
    // one line at the end of its section, which is added at the end of the file
    // when missing. A line that already holds this value stays as it is.
    void setValue(const QString& group, const QString& key, const QString& value);
    void setValue(const QString& group, const QString& key, int value);
    // Removes the key's lines; with Qt::CaseInsensitive also those of its spellings
    // in other letter case.
    void remove(const QString& group, const QString& key, Qt::CaseSensitivity cs = Qt::CaseSensitive);
    // Removes the lines of the key's spellings in other letter case only.
    void removeOtherSpellings(const QString& group, const QString& key);

    bool isChanged() const { return m_changed; }

    // Writes the document with writeFileIfChanged, the folder made first.
    bool save(const QString& path, QString* error = nullptr, const SaveOptions& options = {}) const;

    // A value as QSettings writes it after "=".
    static QByteArray escapedValue(const QString& value, bool utf8);

private:
    struct Line {
        QByteArray text; // with its line end
        QByteArray section; // section it belongs to, "" before the first header
        QByteArray key; // empty for headers, comments and blank lines
        bool header = false;
    };
    void parse(const QByteArray& bytes);
    QList<int> find(const QString& group, const QString& key, Qt::CaseSensitivity cs) const;
    void setRaw(const QString& group, const QString& key, const QByteArray& raw);
    QByteArray lineEnd() const;

    bool m_utf8;
    bool m_changed = false;
    QList<Line> m_lines;
};

} // namespace tavrin
