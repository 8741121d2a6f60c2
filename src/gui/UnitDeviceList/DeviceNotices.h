// Notices of the device list that wait for nobody: a camera that stopped answering and
// was closed, and one that answers but stopped sending images (one notice per camera
// at a time).
#pragma once

#include <QString>

class CCommonMessageBox;
class QWidget;

class CDeviceNotices {
public:
    // Notices are children of `owner`'s window.
    explicit CDeviceNotices(QWidget* owner) : m_owner(owner) {}

    // Cameras are named as the list names them ("model [address]"); names are shown as text.
    CCommonMessageBox* showLost(const QString& cameraName);
    // Null when the notice of this camera is still shown.
    CCommonMessageBox* showSilentStream(const QString& cameraKey, const QString& cameraName);

    static QString silentStreamName(const QString& cameraKey);

private:
    CCommonMessageBox* show(const QString& objectName, const QString& text);

    QWidget* m_owner;
};
