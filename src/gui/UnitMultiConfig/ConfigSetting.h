// The multi-configuration page: one per-device form for every connected camera
// (at most 16) in a stacked widget, showing the selected device's form. A form is
// built when it is first shown or asked for.
#pragma once

#include "LogicProcessor/Acquisition/Observer.h"
#include "LogicProcessor/Acquisition/RvDevice.h"

#include <QMap>
#include <QWidget>

class CConfigManagerForm;
class QStackedWidget;

class CConfigSetting : public QWidget, public CObserver {
    Q_OBJECT
public:
    explicit CConfigSetting(QWidget* parent = nullptr);
    ~CConfigSetting() override;

    void update(CRvMessagePtr message) override;
    void selectDevice(CRvDevicePtr device);
    void retranslateUi();

    // The device's form, built now when it was not yet; null for a device without one.
    CConfigManagerForm* formOf(const CRvDevicePtr& device);
    // Connected devices with a form, built or still to be built.
    int formCount() const { return m_forms.size(); }
    QStackedWidget* stackedWidget() const { return m_stack; }
    CRvDevicePtr currentDevice() const { return m_current; }

signals:
    void update_receive(CRvMessagePtr message);

public slots:
    void OnUpdateReceive(CRvMessagePtr message);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showDevice(const CRvDevicePtr& device);
    void removeForm(const CRvDevicePtr& device);

    QStackedWidget* m_stack = nullptr;
    CRvDevicePtr m_current;
    QMap<CRvDevicePtr, CConfigManagerForm*> m_forms;  // null: not built yet
};
