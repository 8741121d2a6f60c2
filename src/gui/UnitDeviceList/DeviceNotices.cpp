/*
 * Shows warning boxes that do not block the caller; each belongs to the owner's window and is
 * deleted once it is closed. The silent-stream notice carries the camera key in its object name,
 * and that name is what holds back a second notice for the same camera.
 */
#include "UnitDeviceList/DeviceNotices.h"

#include "UIComponent/Modal/CommonMessageBox.h"

#include <QApplication>
#include <QWidget>

QString CDeviceNotices::silentStreamName(const QString& cameraKey)
{
    return QStringLiteral("silentStreamNotice:") + cameraKey;
}

CCommonMessageBox* CDeviceNotices::show(const QString& objectName, const QString& text)
{
    auto* box = new CCommonMessageBox(m_owner->window());
    box->setObjectName(objectName);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->setText(tavrin::escapeMessageText(text));
    box->setButtons(tavrin::MsgOk);
    box->setIcon(tavrin::MsgWarning);
    QObject::connect(box, &QDialog::finished, box, &QObject::deleteLater);
    box->show();
    return box;
}

// Told without a modal loop: nothing waits on the notice, and dialogs about the work of
// the gone camera close as they would without it.
CCommonMessageBox* CDeviceNotices::showLost(const QString& cameraName)
{
    return show(QStringLiteral("deviceLostNotice"),
                QCoreApplication::translate("CDiscoveryDevicesForm", "%1 stopped answering and has been closed.")
                    .arg(cameraName));
}

CCommonMessageBox* CDeviceNotices::showSilentStream(const QString& cameraKey, const QString& cameraName)
{
    const QString name = silentStreamName(cameraKey);
    // A dialog with a parent is still a top-level widget, so the search finds it. Visibility is
    // checked too, because a closed box waiting for its deletion must not hold back a new notice.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return nullptr;
    return show(name, QCoreApplication::translate("CDiscoveryDevicesForm", "%1 stopped sending images; it still answers.")
                          .arg(cameraName));
}
