// Title bar of the main window: caption and window buttons, the main menus, the
// work-model buttons and the row of settings-page buttons.
#pragma once

#include "LogicProcessor/Acquisition/Observer.h"
#include "LogicProcessor/Acquisition/RvMessage.h"
#include "UIComponent/Dialogs/MadeOnUse.h"
#include "Utils/Constants.h"

#include <QMap>
#include <QMutex>
#include <QPoint>
#include <QStringList>
#include <QWidget>

#include <functional>

class CConfiguration;
class CConfigLockDlg;
class CLoginDlg;
class CSettingDlg;
class ExportParamToPicDialog;
class FtpDialog;
class NTPDialog;
class QAction;
class QActionGroup;
class QMenu;
class readCodeLogDialog;
class TFTPDialog;
class COneKeySetting;
class COcrSetting;

// Programs and the driver installer, replaceable by tests.
struct STitleBarSystem {
    // Starts `program` (absolute path) detached; true when it started.
    std::function<bool(const QString& program, const QStringList& arguments)> startDetached;
    std::function<int()> checkDriverVersion; // 0 expected version, 1 missing, 2 other version
    std::function<int()> installDriver;      // 0 done, 1 failed, 2 installer missing
    std::function<int()> uninstallDriver;    // as installDriver

    static STitleBarSystem system();
};

class CCustomTitleWidget : public QWidget, public CObserver {
    Q_OBJECT
public:
    struct Form;

    // config: the program's configuration when null.
    explicit CCustomTitleWidget(QWidget* parent = nullptr, CConfiguration* config = nullptr);
    ~CCustomTitleWidget() override;

    void changeModel(EN_WORK_MODEL model);
    void setCurrentDevice(CRvDevicePtr device);
    CRvDevicePtr currentDevice() const;
    // The current device while it is connected, else null.
    CRvDevicePtr connectedDevice() const;
    // Offers to save an unsaved device configuration; true when the caller may go on.
    bool checkSaveConfig();
    void setMaxState(bool maximised);
    void retranslateUi();

    void update(CRvMessagePtr message) override;

    void setSystem(const STitleBarSystem& system) { m_system = system; }
    // Folder of the started programs; the folder above "Conf/config.ini" by default.
    QString programFolder() const;
    // File name of the camera tool program in the program folder.
    static QString cameraToolFileName();
    static QString keyboardProgramFileName();

    int workModel() const { return m_workModel; }
    int lastPageButton() const { return m_lastPageButton; }
    int connectedCount() const { return m_connectedCount; }

    // Menus and entries, by their (untranslated) text.
    QMenu* menu(const QString& name) const;
    QAction* action(const QString& name) const;
    Form* form() const { return ui; }

    // The dialogs the menus open, made when first asked for; the entry that opens one
    // gives it the current reader.
    CSettingDlg* settingDialog() const;
    NTPDialog* ntpDialog() const;
    ExportParamToPicDialog* exportDialog() const;
    CLoginDlg* loginDialog() const;
    FtpDialog* ftpDialog() const;
    readCodeLogDialog* readCodeLog() const;
    TFTPDialog* tftpDialog() const;
    COneKeySetting* oneKeySetting() const;
    COcrSetting* ocrSetting() const;

signals:
    void update_receive(CRvMessagePtr message);
    void signalPushbuttonClicked(EN_BUTTON_TYPE type);
    void signalLanChanged(int language);
    void signalAutoRunChanged(bool on);
    void onActionAboutTriggered();
    void signalContextHelp();
    void sig_CloseWnd();
    void signalMaxClicked();
    void signalMinClicked();
    void signalShipClicked();
    void sigChangeModel(EN_WORK_MODEL model);
    void sigUpdateDevNameLab(bool show);
    void signalShowChunkData(bool show);
    void sigChooseDevice();
    void sig_TrainingStartPrompt(CRvDevicePtr device, QString command, bool confirm);

public slots:
    void showOneKeySetting(CRvDevicePtr device);

    void onToolClicked();
    void onLogClicked();
    void onStatisticsClicked();
    void onSystemClicked();
    void onHelpClicked();
    void on_btn_quickMode_clicked();
    void on_btn_ExpertMode_clicked();
    void on_CloseWnd();
    void on_btnExitConfig_clicked();
    void on_btnScanSetting_clicked();
    void on_btnCodeReadingSetting_clicked();
    void on_btnCommunicationSetting_clicked();
    void on_btnTriggerSetting_clicked();
    void on_btnOutputSetting_clicked();
    void on_btnCfgManagement_clicked();
    void on_btnFullParam_clicked();
    void on_btnAutoTune_clicked();
    void on_btnTuneModel_clicked();
    void OnUpdateReceive(CRvMessagePtr message);
    void onActionLangEng();
    void onActionLangChs();
    void onActionAutoRunOpen();
    void onActionAutoRunClose();
    void onNTPModeSetting();
    void onNtpSyncOnce();
    void onCameraTool();
    void onOcrSetting();
    void on_singleDetectTimeShowEnableTriggered(bool ticked);
    void onConnectedSetCameraTime(bool ticked);
    void onUseCameraTime(bool ticked);
    void on_statisticsPartial(bool ticked);
    void on_statisticsEnableTriggered(bool ticked);
    void on_statisticsResetTriggered();
    void onImageSaveSetting();
    void onTFTPSetting();
    void onInstallDriver();
    void onDiscoverNoStandardDev(bool ticked);
    void onDiscoverGeneralDev(bool ticked);
    void onAutoReconnect(bool ticked);
    void onExportConfigPicture();
    void onInterfaceLock();
    void onConfigLock(bool ticked);
    void onChangeConfigPassword();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void onFtpMode();
    void onKeyboardProgram();
    void onDeviceNameRow(bool show);
    void onChooseDevice();

private:
    // A message box text in the title bar's font size.
    static QString boxed(const QString& text);
    void buildMenus();
    void retranslateMenus();
    void updateButtonState(int type);
    // Tool tips of the device-dependent page buttons: why one is disabled.
    void updateDisabledTips();
    void initEnableResultStatistics();
    void settleHeight();
    void popUp(QMenu* menu, QWidget* button);
    void restoreTriggerType(const CRvDevicePtr& device);
    bool saveDeviceConfig(const CRvDevicePtr& device);
    void discardDeviceConfig(const CRvDevicePtr& device);
    void closeDeviceDialogs();
    bool writeConfigIni(const QString& key, const QString& value);
    bool startProgram(const QString& fileName, const QStringList& arguments);
    void refreshCameraToolEntry();
    bool cameraBusy();
    void showBoxed(const QString& text, int icon);
    QAction* addEntry(QMenu* menu, const char* text, bool checkable);

    // Openers of dialogs kept by the bar.
    void showReadCodeLog();
    void showFtpDialog();
    void showTftpDialog();
    void setOcrDevice(const CRvDevicePtr& device);
    void closeTrainingDialogs();

    CConfiguration* m_config;
    STitleBarSystem m_system;
    QMap<QString, QMenu*> m_menus;
    QMap<QString, QAction*> m_actions;
    QActionGroup* m_autoRunGroup = nullptr;
    QActionGroup* m_languageGroup = nullptr;
    Form* ui = nullptr;
    QWidget* m_mainWindow;
    bool m_maxState = false; // what setMaxState said last
    QPoint m_dragOffset;
    bool m_dragging = false;
    CRvDevicePtr m_currentDevice;
    mutable QMutex m_deviceLock; // guards m_currentDevice for update()
    QStringList m_watchedParams;
    int m_workModel = WORK_MODEL_NORMAL;
    int m_lastPageButton = BUTTON_DEVICE_LIST;
    tavrin::MadeOnUse<CSettingDlg> m_settingDlg;
    tavrin::MadeOnUse<NTPDialog> m_ntpDlg;
    tavrin::MadeOnUse<FtpDialog> m_ftpDlg;
    tavrin::MadeOnUse<readCodeLogDialog> m_logDlg;
    tavrin::MadeOnUse<TFTPDialog> m_tftpDlg;
    tavrin::MadeOnUse<ExportParamToPicDialog> m_exportDlg;
    tavrin::MadeOnUse<CLoginDlg> m_loginDlg;
    tavrin::MadeOnUse<COneKeySetting> m_oneKeySetting;
    tavrin::MadeOnUse<COcrSetting> m_ocrSetting;
    int m_connectedCount = 0;
};
