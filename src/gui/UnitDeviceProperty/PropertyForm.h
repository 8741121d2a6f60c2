// The device property window: one feature tree page per connected camera whose
// tree was built, the current device's page shown, a busy overlay while a page
// loads; pages go when their camera disconnects or fails to connect.
#pragma once

#include "LogicProcessor/Acquisition/Observer.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Acquisition/RvMessage.h"

#include <QMap>
#include <QWidget>

class QStackedWidget;
class CWaitGifForm;
class CPropertyFeaturesForm;

class CPropertyForm : public QWidget, public CObserver {
    Q_OBJECT
public:
    explicit CPropertyForm(QWidget* parent = nullptr);
    ~CPropertyForm() override;

    void setCurrentDevice(CRvDevicePtr device);
    void reloadProperties();
    void retranslateUi();

    void update(CRvMessagePtr message) override;

    // For the central widget's tests and for tests.
    CPropertyFeaturesForm* page(const CRvDevicePtr& device) const { return m_pages.value(device.get()); }
    int pageCount() const { return m_pages.size(); }
    QStackedWidget* stackedWidget() const { return m_stackedWidget; }
    CWaitGifForm* waitOverlay() const { return m_waitForm; }
    CRvDevicePtr currentDevice() const { return m_currentDevice; }

signals:
    void update_receive(CRvMessagePtr message);
    void signalAutoTrainning(CRvDevicePtr device, QString name, bool flag);
    void sizeChanged(QSize size);

public slots:
    void OnUpdateReceive(CRvMessagePtr message);
    void onShowGenParamFinish(CRvDevicePtr device);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEvent* event) override;

private:
    void addDevicePage();
    void showCurrentPage(bool showWait);
    void showWaiting(bool show);
    bool currentConnected() const;

    CWaitGifForm* m_waitForm = nullptr;
    CRvDevicePtr m_currentDevice;
    // Keyed by the device object; the pointer is kept alive by the page's own device.
    QMap<const CRvDevice*, CPropertyFeaturesForm*> m_pages;
    QStackedWidget* m_stackedWidget = nullptr;
    QWidget* m_background = nullptr;
};
