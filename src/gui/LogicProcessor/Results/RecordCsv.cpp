/*
 * Writes record lines as CSV and reads them back into rows padded to a wanted column count.
 * csvLine quotes each value through csvQuoted; readRecordCsv walks the text once, undoing that
 * quoting field by field. Rows without any quoted field also pass through joinOldKinds, which
 * folds kind names split over several fields into one. Problems do not stop the reading: the rows
 * are kept and a message is left in the error text.
 */
#include "LogicProcessor/Results/RecordCsv.h"

namespace tavrin {

namespace {

const QLatin1String kRecordKinds[] = {QLatin1String("Barcode"), QLatin1String("Matrix Code")};

bool isRecordKind(const QString& s)
{
    for (const QLatin1String& k : kRecordKinds)
        if (s == k)
            return true;
    return false;
}

// A row without a code written before kinds were quoted: three values, two or more
// kind names in fields of their own, two empty values.
void joinOldKinds(QStringList& fields)
{
    // Seven fields "a,b,c,Barcode,Matrix Code,," give kinds = 2. Field 4 is erased and field 3
    // becomes "Barcode,Matrix Code", which leaves six fields.
    const int n = fields.size();
    const int kinds = n - 5;
    if (kinds < 2 || !fields.at(n - 1).isEmpty() || !fields.at(n - 2).isEmpty())
        return;
    for (int i = 3; i < 3 + kinds; ++i)
        if (!isRecordKind(fields.at(i)))
            return;
    const QStringList joined = fields.mid(3, kinds);
    fields.erase(fields.begin() + 4, fields.begin() + 3 + kinds);
    fields[3] = joined.join(QLatin1Char(','));
}

} // namespace

QString csvQuoted(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r')))
        return text;
    QString out = text;
    // Inner quotes are doubled before the outer pair is added, or the outer pair would be doubled
    // too: a"b becomes "a""b".
    out.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString formulaSafe(const QString& text)
{
    // Has to run before csvQuoted, which may put a quote in front and hide the leading sign.
    // Negative numbers are caught as well: "-5" becomes "'-5".
    if (!text.isEmpty() && (text[0] == QLatin1Char('=') || text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-') ||
                            text[0] == QLatin1Char('@')))
        return QLatin1Char('\'') + text;
    return text;
}

QString csvLine(const QStringList& values, int columns)
{
    QStringList out;
    out.reserve(qMax(columns, values.size()));
    for (const QString& v : values)
        out << csvQuoted(v);
    while (out.size() < columns)
        out << QString();
    return out.join(QLatin1Char(','));
}

SRecordCsv readRecordCsv(const QByteArray& bytes, int columns, int maxRows)
{
    SRecordCsv out;
    const QString text = QString::fromLocal8Bit(bytes);
    const int n = text.size();
    int line = 1;
    int i = 0;
    // Keeps the first fault only; later ones do not replace it.
    auto fault = [&](const QString& what) {
        if (out.error.isEmpty())
            out.error = QStringLiteral("line %1: %2").arg(line).arg(what);
    };
    while (i < n && out.rows.size() < maxRows) {
        const int firstLine = line;
        QStringList fields;
        bool quotedAny = false;
        // Each pass reads one field. A comma starts another pass even at the end of the text, so
        // "a," yields two fields, the second empty.
        for (;;) {
            QString field;
            if (i < n && text.at(i) == QLatin1Char('"')) {
                quotedAny = true;
                ++i;
                bool closed = false;
                while (i < n) {
                    const QChar c = text.at(i++);
                    if (c == QLatin1Char('"')) {
                        // A doubled quote stands for one quote in the field and does not close it.
                        if (i < n && text.at(i) == QLatin1Char('"')) {
                            field += c;
                            ++i;
                            continue;
                        }
                        closed = true;
                        break;
                    }
                    // Line breaks inside quotes belong to the field but still count, so that later
                    // messages name the right line.
                    if (c == QLatin1Char('\n'))
                        ++line;
                    field += c;
                }
                if (!closed)
                    fault(QStringLiteral("a quoted field is not closed"));
                // Text after the closing quote belongs to no field: kept, named.
                while (i < n && text.at(i) != QLatin1Char(',') && text.at(i) != QLatin1Char('\r') &&
                       text.at(i) != QLatin1Char('\n')) {
                    fault(QStringLiteral("text after a closing quote"));
                    field += text.at(i++);
                }
            } else {
                while (i < n && text.at(i) != QLatin1Char(',') && text.at(i) != QLatin1Char('\r') &&
                       text.at(i) != QLatin1Char('\n')) {
                    if (text.at(i) == QLatin1Char('"'))
                        fault(QStringLiteral("a quote inside an unquoted field"));
                    field += text.at(i++);
                }
            }
            fields << field;
            if (i < n && text.at(i) == QLatin1Char(',')) {
                ++i;
                continue;
            }
            break;
        }
        // Either character may be missing, so CR LF, LF or a CR alone ends the row.
        if (i < n && text.at(i) == QLatin1Char('\r'))
            ++i;
        if (i < n && text.at(i) == QLatin1Char('\n'))
            ++i;
        ++line;
        // A quoted field marks the newer form, where the kinds already share one field.
        if (!quotedAny)
            joinOldKinds(fields);
        if (fields.size() > columns && out.error.isEmpty())
            out.error = QStringLiteral("line %1: %2 fields, %3 expected").arg(firstLine).arg(fields.size()).arg(columns);
        while (fields.size() < columns)
            fields << QString();
        out.rows << fields;
    }
    // Text is left over, so the row limit ended the loop; this message replaces an earlier one.
    if (i < n)
        out.error = QStringLiteral("more than %1 rows").arg(maxRows);
    return out;
}

} // namespace tavrin
