#include "UIComponent/Modal/QFileDialogEx.h"

#include "UIComponent/Dialogs/OwnTitleBar.h"
#include "UIComponent/Modal/ModalSeam.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The patterns of a name filter: "JSON files (*.json *.JSON)" gives "*.json", "*.JSON".
QStringList patternsOf(const QString& filter)
{
    static const QRegularExpression inBrackets(QStringLiteral("\\(([^()]*)\\)\\s*$"));
    const QRegularExpressionMatch m = inBrackets.match(filter.trimmed());
    const QString list = m.hasMatch() ? m.captured(1) : filter;
    return list.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The first plain suffix of a filter ("*.json" gives "json"); empty when there is none.
QString suffixOf(const QString& filter)
{
    static const QRegularExpression plain(QStringLiteral("^\\*\\.([A-Za-z0-9_]+)$"));
    for (const QString& pattern : patternsOf(filter)) {
        const QRegularExpressionMatch m = plain.match(pattern);
        if (m.hasMatch())
            return m.captured(1);
    }
    return QString();
}

} // namespace

QFileDialogEx::QFileDialogEx(QWidget* parent, const QString& caption, const QString& directory,
                             const QString& filter)
    : QFileDialog(parent, caption, tavrin::chooserStart(directory, false), filter)
{
    // The program's own dialog widgets, with the caption of its frameless dialogs.
    setOption(QFileDialog::DontUseNativeDialog, true);
    tavrin::giveOwnTitleBar(this);
    connect(this, &QFileDialog::filterSelected, this, &QFileDialogEx::onFileDialogFilterSelected);
}

QString QFileDialogEx::withTypeSuffix(const QString& file, const QString& filter)
{
    const QString suffix = suffixOf(filter);
    const QString name = QFileInfo(file).fileName();
    if (suffix.isEmpty() || name.isEmpty())
        return file;
    for (const QString& pattern : patternsOf(filter)) {
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                                    QRegularExpression::CaseInsensitiveOption);
        if (re.match(name).hasMatch())
            return file;
    }
    return file + QLatin1Char('.') + suffix;
}

void QFileDialogEx::onFileDialogFilterSelected(const QString& filter)
{
    // Qt adds a default suffix to typed names also when opening: only a save has one.
    setDefaultSuffix(acceptMode() == QFileDialog::AcceptSave ? suffixOf(filter) : QString());
}

void QFileDialogEx::accept()
{
    // The name with its suffix before the dialog checks it (an existing file is asked about).
    if (acceptMode() == QFileDialog::AcceptSave && fileMode() != QFileDialog::Directory) {
        const QStringList files = selectedFiles();
        if (!files.isEmpty()) {
            const QString named = withTypeSuffix(files.first(), selectedNameFilter());
            if (named != files.first())
                selectFile(named);
        }
    }
    QFileDialog::accept();
}
