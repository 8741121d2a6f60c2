// Common-parameter area of the per-device multi-configuration form: an empty
// scroll area bound to the device.
#pragma once

#include "LogicProcessor/Core/RvMessageFwd.h"

#include <QWidget>

class CCommonConfigForm : public QWidget {
    Q_OBJECT
public:
    explicit CCommonConfigForm(QWidget* parent = nullptr);
    void setDevice(CRvDevicePtr device);
    void dispatchMessage(CRvMessagePtr message);

signals:
    void update_recieve(CRvMessagePtr message);

private:
    CRvDevicePtr m_device;
};
