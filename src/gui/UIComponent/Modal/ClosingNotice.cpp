/*
 * Builds the text from the names, then puts it into a notice already on screen or into a new
 * non-modal box that deletes itself. It returns without waiting for an answer, so the pointer is
 * good only until the user dismisses the box.
 */
#include "UIComponent/Modal/ClosingNotice.h"

#include "UIComponent/Modal/CommonMessageBox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>

namespace tavrin {

CCommonMessageBox* showStillClosingNotice(QWidget* owner, const QStringList& names)
{
    if (names.isEmpty())
        return nullptr;
    // Bounded: a name per line, at most 16 (the connections a window holds).
    QStringList shown = names.mid(0, 16);
    // With 20 names, 16 are listed and the last line says "and 4 more".
    if (names.size() > shown.size())
        shown << QCoreApplication::translate("ClosingNotice", "and %1 more").arg(names.size() - shown.size());
    const QString text = escapeMessageText(QCoreApplication::translate("ClosingNotice", "Still closing, ending in the background:") +
                                           QLatin1Char('\n') + shown.join(QLatin1Char('\n')));
    // One notice: one still shown says the names of now.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* shownBox = qobject_cast<CCommonMessageBox*>(w))
            if (shownBox->objectName() == stillClosingNoticeName() && shownBox->isVisible()) {
                // Only a visible box is reused: a dismissed one may still exist, waiting for its
                // deferred deletion.
                shownBox->setText(text);
                return shownBox;
            }
    auto* box = new CCommonMessageBox(owner ? owner->window() : nullptr);
    box->setObjectName(stillClosingNoticeName());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->setText(text);
    box->setButtons(MsgOk);
    box->setIcon(MsgWarning);
    QObject::connect(box, &QDialog::finished, box, &QObject::deleteLater);
    box->show();
    return box;
}

} // namespace tavrin
