// "Common Configuration" of the image page: exposure and gain, the light (LED
// panel or a plain light group), auto focus and brightness and their regions.
#pragma once

#include "UnitCentralWidget/Light/LightBase.h"

#include "LogicProcessor/Core/RvMessageFwd.h"

#include <QDialog>
#include <QFutureWatcher>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <vector>

class CGroupConfig;
class CLedSetting;
class QBoxLayout;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

class CImageCommonSetting : public QWidget {
    Q_OBJECT
public:
    explicit CImageCommonSetting(QWidget* parent = nullptr);
    ~CImageCommonSetting() override;

    void setDevice(const CRvDevicePtr& device);
    void updateParam(CRvMessagePtr message);
    bool setRect(const QString& name, int top, int left, int right, int bottom);
    void addGroup(QBoxLayout* layout, const QString& title, const QStringList& entries);
    static QString captureStatusText(int status);
    void retranslateUi();

    // The LED package of a reader, read and unpacked off the GUI thread.
    struct LightRead {
        const void* device = nullptr; // the reader it was read from; compared only
        bool hasPackage = false;
        CLightBase light;
    };

    // Inspection (tests).
    CLedSetting* ledSetting() const { return m_led; }
    CGroupConfig* commonGroup() const { return m_common; }
    CGroupConfig* lightGroup() const { return m_light; }
    const std::vector<CGroupConfig*>& addedGroups() const { return m_groups; }
    const CLightBase& lightBase() const { return m_lightBase; }
    bool hasLedPackage() const { return m_hasLed; }
    // Whether the reader's LED package has been read (on a worker; the light widgets
    // wait for it).
    bool lightLoaded() const { return m_lightLoaded; }
    // The region dialog of the last drawing (null before the first).
    QDialog* roiDialog() const { return m_roiDialog; }

public slots:
    void on_btn_autoFocus_clicked();
    void on_btn_autoLight_clicked();
    void on_btnAutoFocusROI_clicked();
    void on_btnAutoLightROI_clicked();
    void onCompleteTraining(QString command);

signals:
    void update_recieve(CRvMessagePtr message);
    void signPushButtonClicked(CRvDevicePtr device, QString command, bool confirm);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadDeviceData();
    void showLight(const CLightBase& light, bool hasPackage);
    void onUpdate(CRvMessagePtr message);
    void drawRegion(const QString& region, const QString& command);
    bool connected() const;

    CRvDevicePtr m_device;
    QPointer<QDialog> m_roiDialog; // kept until the next drawing; a Qt child of the page
    CLightBase m_lightBase;
    QStringList m_commonNames{"ExposureTime", "GainRaw", "Gamma", "FrameRate"};
    QStringList m_lightNames{"LightSelector", "LightMode", "LightBrightness"};
    std::vector<CGroupConfig*> m_groups;
    bool m_hasLed = false;
    bool m_lightLoaded = false;
    QFutureWatcher<LightRead> m_lightTask;

    QFrame* m_frameAll = nullptr;
    QToolButton* m_autoFocus = nullptr;
    QToolButton* m_autoLight = nullptr;
    CGroupConfig* m_common = nullptr;
    CLedSetting* m_led = nullptr;
    CGroupConfig* m_light = nullptr;
    QFrame* m_frameFocus = nullptr;
    QFrame* m_frameAutoLight = nullptr;
    QFrame* m_frameFocusRoi = nullptr;
    QVBoxLayout* m_focusLayout = nullptr;
    QLabel* m_lightRoiLabel = nullptr;
    QPushButton* m_lightRoiButton = nullptr;
    QLabel* m_focusRoiLabel = nullptr;
    QPushButton* m_focusRoiButton = nullptr;
};
