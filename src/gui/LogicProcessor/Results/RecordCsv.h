// Read-result record files as CSV (RFC 4180): the lines the history panel writes and
// a reader that takes them back, with the lines earlier versions wrote.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace tavrin {

// One field: quoted, its quotes doubled, when it holds a comma, a quote or a line break.
QString csvQuoted(const QString& text);

// A text that a spreadsheet would take for a formula (a leading "=", "+", "-" or "@")
// with "'" before it.
QString formulaSafe(const QString& text);

// One line of `columns` fields (without its line end): the values quoted as needed,
// then empty fields up to `columns`. Values beyond `columns` are written too.
QString csvLine(const QStringList& values, int columns);

struct SRecordCsv {
    QList<QStringList> rows; // each of `columns` fields
    QString error;           // empty when every line read whole
};

// Reads record lines (CR LF or LF ends, quoted fields may span lines): every row comes
// back with `columns` fields, shorter lines padded. The earlier versions' unquoted lines
// of code kinds ("...,Barcode,Matrix Code,,") are taken back with their kinds in one
// field. A line that still has more fields, or a quote out of place, is kept as read
// and named in `error`. At most `maxRows` rows are read.
SRecordCsv readRecordCsv(const QByteArray& text, int columns, int maxRows = 1000000);

} // namespace tavrin
