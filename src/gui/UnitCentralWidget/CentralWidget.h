// Settings area: the left-hand working area of the main window. One stack shows the
// property window, the device list, an empty page or one settings page of the
// current device; every connected device has one page of each of nine classes.
// A connected device's pages are built one per event-loop turn (the current
// device's first), and at once when one is needed before its turn.
#pragma once

#include "LogicProcessor/Acquisition/Observer.h"
#include "LogicProcessor/Core/RvMessageFwd.h"
#include "Utils/Constants.h"

#include <QMap>
#include <QSize>
#include <QTimer>
#include <QVector>
#include <QWidget>

class CAlgorithmSettings;
class CAutoSetting;
class CCommunicationSettings;
class CConfigManagement;
class CDataProcessing;
class CDiscoveryDevicesForm;
class CImageSettings;
class CImgAlgSettings;
class CIOControlSettings;
class CPropertyForm;
class CTuneLogForm;
class QFrame;
class QPushButton;
class QStackedWidget;

class CCentralWidget : public QWidget, public CObserver {
    Q_OBJECT
public:
    explicit CCentralWidget(QWidget* parent = nullptr);
    ~CCentralWidget() override;

    void setCurrentDevice(CRvDevicePtr device);
    void changeModel(EN_WORK_MODEL model);
    void retranslateUi();

    // Notifying thread: compares and re-emits queued; the page maps are touched on the GUI thread only.
    void update(CRvMessagePtr message) override;

    // Read access for the main window and tests.
    CRvDevicePtr currentDevice() const { return m_device; }
    int currentPageKind() const { return m_pageKind; }
    bool isExpanded() const { return m_expanded; }
    QStackedWidget* stack() const;
    CPropertyForm* propertyForm() const;
    CDiscoveryDevicesForm* deviceForm() const;
    QWidget* backgroundPage() const;
    // The device's pages that exist (0..9).
    int pageCount(const CRvDevicePtr& device) const;
    // The connected device's pages still to be built (0..9).
    int pendingPageCount(const CRvDevicePtr& device) const;
    // Pause between two pages built in the background; negative: a page is built only
    // when it is needed (shown, or handed a message it must record). A reader whose
    // stream is open gets no pages in the background: its video comes first, its
    // pages are built when needed or once its stream is closed.
    void setPageBuildInterval(int ms);
    CImageSettings* imagePage(const CRvDevicePtr& device) const { return m_imagePages.value(device); }
    CAlgorithmSettings* algorithmPage(const CRvDevicePtr& device) const { return m_algorithmPages.value(device); }
    CImgAlgSettings* oneKeyPanel(const CRvDevicePtr& device) const { return m_oneKeyPages.value(device); }
    CDataProcessing* dataProcessingPage(const CRvDevicePtr& device) const { return m_dataPages.value(device); }
    CIOControlSettings* ioControlPage(const CRvDevicePtr& device) const { return m_ioPages.value(device); }
    CCommunicationSettings* communicationPage(const CRvDevicePtr& device) const { return m_commPages.value(device); }
    CConfigManagement* configPage(const CRvDevicePtr& device) const { return m_configPages.value(device); }
    CAutoSetting* autoTunePage(const CRvDevicePtr& device) const { return m_autoPages.value(device); }
    CTuneLogForm* tuneLog(const CRvDevicePtr& device) const { return m_tuneLogs.value(device); }

signals:
    void formCollpased();
    void formExpanded(int width);
    void sizeChanged(QSize size);
    void sigChangeModel(EN_WORK_MODEL model);
    void select_device(CRvDevicePtr device);
    void update_receive(CRvMessagePtr message);
    void signalAutoTrainning(CRvDevicePtr device, QString name, bool confirm);
    // "One key Setting" of a device's one-key panel.
    void sigOneKeySetting(CRvDevicePtr device);

public slots:
    void slotShowChunkData(bool show);
    void slotPushButtonClicked(EN_BUTTON_TYPE type);
    void onCompleteTraining(QString command);
    void onBtnExpandCentral_clicked();
    void onBtnCollpaseCentralClicked();
    void onBtnImgAlgSetting_clicked();
    void onBtnCameraConnection_clicked();
    void onBtnImageSettings_clicked();
    void onBtnAlgorithmSettings_clicked();
    void onBtnIOControlSettings_clicked();
    void onBtnDataProcessing_clicked();
    void onBtnCommunicationSettings_clicked();
    void onBtnConfigManagement_clicked();
    void onBtnDeviceConfig_clicked();
    void onBtnTumeModel_clicked();
    void onBtnAutoTune_clicked();
    void OnUpdateReceive(CRvMessagePtr message);
    void onSendUpdateCommandInfo(QString name, bool confirm);

protected:
    void enterEvent(QEvent* event) override;

private:
    struct Form;
    template <typename Page> using PageMap = QMap<CRvDevicePtr, Page*>;

    template <typename Page> Page* createPage(PageMap<Page>& map, const CRvDevicePtr& device);
    // Builds the device's page of a kind now when it is still to be built; the page or null.
    QWidget* ensurePage(int kind, const CRvDevicePtr& device);
    void buildPage(int kind, const CRvDevicePtr& device);
    // One page of the background build: the current device's first, its shown kind first.
    void buildNextPage();
    void schedulePageBuild();
    template <typename Page> void removePage(PageMap<Page>& map, const CRvDevicePtr& device);
    // The device's page of a kind, or null.
    QWidget* pageOfKind(int kind, const CRvDevicePtr& device) const;
    // Shows the current device's page of a kind, the empty page when there is none.
    void showPageOfKind(int kind);
    void queuePages(const CRvDevicePtr& device);
    void removePages(const CRvDevicePtr& device);
    void lockExpanded();
    void applyShortcuts();

    Form* ui;
    bool m_expanded = true;
    CRvDevicePtr m_device;
    int m_pageKind = 0;
    PageMap<CImageSettings> m_imagePages;
    PageMap<CAlgorithmSettings> m_algorithmPages;
    PageMap<CImgAlgSettings> m_oneKeyPages;
    PageMap<CDataProcessing> m_dataPages;
    PageMap<CIOControlSettings> m_ioPages;
    PageMap<CCommunicationSettings> m_commPages;
    PageMap<CConfigManagement> m_configPages;
    PageMap<CAutoSetting> m_autoPages;
    PageMap<CTuneLogForm> m_tuneLogs;
    // Connected devices whose pages are not all built, in connection order, with the
    // kinds still to build in build order.
    struct SPendingPages {
        CRvDevicePtr device;
        QVector<int> kinds;
    };
    QVector<SPendingPages> m_pending;
    QTimer m_pageBuilder;
    // Looks again for readers whose stream has closed while only streaming readers wait.
    QTimer m_streamRecheck;
    // The devices this area listed as connected in the application state; taken out
    // again when they go and when the area goes.
    QVector<CRvDevicePtr> m_listedDevices;
};
