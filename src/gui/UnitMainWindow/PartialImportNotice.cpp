/*
 * Tells the user which readers were left with only part of a parameter file because the program
 * ended during the import. The recorded entries are fetched once per call; with none, no box is
 * shown and the result is false. Otherwise a warning carries a summary, with one detail line per
 * entry.
 */
#include "UnitMainWindow/PartialImportNotice.h"

#include "LogicProcessor/Device/PartialImport.h"
#include "UIComponent/Modal/CommonMessageBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QStringList>

namespace {
QString tr(const char* text)
{
    return QCoreApplication::translate("PartialImportNotice", text);
}

// Model "M1", serial "123" and key "cam-7" give "M1 123 (cam-7)"; a key that already contains the
// serial is left out. Trimming removes the leading space when the model is empty.
QString readerName(const tavrin::SPartialImport& e)
{
    QString name = e.model;
    if (!e.serial.isEmpty())
        name += QStringLiteral(" ") + e.serial;
    if (!e.readerKey.isEmpty() && !e.readerKey.contains(e.serial))
        name += QStringLiteral(" (") + e.readerKey + QStringLiteral(")");
    return name.trimmed();
}
} // namespace

bool showPartialImportNotice(QWidget* parent)
{
    const QList<tavrin::SPartialImport> entries = tavrin::takePartialImports();
    if (entries.isEmpty())
        return false;
    const QLocale locale;
    QStringList lines;
    // The strings go into one arg() call, which replaces all markers in a single pass, so a "%2"
    // inside a file name stays as it is.
    for (const tavrin::SPartialImport& e : entries)
        lines << tr("%1 holds %2 of the %3 values of %4 (import ended by the quit at %5).")
                     .arg(readerName(e), locale.toString(e.applied), locale.toString(e.total),
                          QDir::toNativeSeparators(e.file), locale.toString(e.when, QLocale::ShortFormat));
    const tavrin::SPartialImport& first = entries.first();
    const QString text =
        entries.size() == 1
            ? tr("The reader %1 holds only part of the parameter file %2: the program ended while it was imported. "
                 "Import the file again, or load a saved user set.")
                  .arg(readerName(first), QDir::toNativeSeparators(first.file))
            : tr("%1 readers hold only part of a parameter file: the program ended while it was imported. "
                 "Import the files again, or load a saved user set.")
                  .arg(entries.size());
    showMessageBox(tavrin::escapeMessageText(text), parent, tavrin::MsgOk, tavrin::MsgWarning, lines.join('\n'));
    return true;
}
