// Parameter files a quit left half written to a reader: recorded when an import is
// abandoned after some of its writes, told to the user at the next start.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace tavrin {

struct SPartialImport {
    QString model;
    QString serial;
    QString readerKey;
    QString file;
    qint64 applied = 0; // values written before the quit
    qint64 total = 0;   // values the file holds
    QDateTime when;
};

// Adds `entry` to "Conf/PartialImports.json" of the data folder (at most 32 kept, the
// newest). Safe between processes; false when the file cannot be written (logged).
bool recordPartialImport(const SPartialImport& entry);

// The recorded entries, oldest first, and the record emptied. A damaged record (not
// JSON, or an entry without its file or with a count out of range) gives the entries
// that read well, is kept as "<file>.damaged-<time>" and logged once.
QList<SPartialImport> takePartialImports();

} // namespace tavrin
