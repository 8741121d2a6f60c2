// CCustomTitleWidget: the service dialogs its menus open, the interface and configuration locks.
#include "UnitMainWindow/CustomTitleWidget.h"

#include "LogicProcessor/Core/AppSettings.h"
#include "LogicProcessor/Core/ApplicationState.h"
#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Device/ParamInfo.h"
#include "LogicProcessor/Core/Preferences.h"
#include "LogicProcessor/Core/ProcessLogicParam.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/Services/ConfigLockDlg.h"
#include "UIComponent/Services/ExportParamToPicDialog.h"
#include "UIComponent/Services/FtpDialog.h"
#include "UIComponent/Services/LoginDlg.h"
#include "UIComponent/Modal/ModalSeam.h"
#include "UIComponent/Services/NtpDialog.h"
#include "UIComponent/Services/TftpDialog.h"
#include "UnitClientSetting/OcrSetting.h"
#include "UnitClientSetting/OneKeySetting.h"
#include "UnitHistoryWidget/ReadCodeLogDialog.h"
#include "UnitClientSetting/SettingDlg.h"
#include "UnitDeviceList/ChooseDeviceDialog.h"
#include "UnitMainWindow/CustomTitleForm.h"
#include "LogicProcessor/MultiConfig/MultiCfgManager.h"
#include "Utils/ChildProcess.h"
#include "Utils/Utils.h"

#include "Pellor.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSettings>
#include <QGuiApplication>
#include <QToolButton>

#include <cstring>

// --- dialogs -------------------------------------------------------------------------

void CCustomTitleWidget::showReadCodeLog()
{
    // The log dialog opens with or without a current device; without one, no device is handed to
    // it here.
    readCodeLog()->show();
    if (const CRvDevicePtr device = currentDevice())
        m_logDlg.get()->setDevice(device);
}

void CCustomTitleWidget::showFtpDialog() { ftpDialog()->show(); }

void CCustomTitleWidget::showTftpDialog()
{
    // The current device goes in unchecked, null or disconnected included. onTFTPSetting() tests
    // the connection before it comes here.
    tftpDialog()->setDevice(currentDevice());
    m_tftpDlg.get()->show();
}

void CCustomTitleWidget::setOcrDevice(const CRvDevicePtr& device)
{
    // A dialog that has not been made yet gets nothing and is not made for this; onOcrSetting()
    // sets the device itself when it opens one.
    if (auto* made = m_ocrSetting.made())
        made->setDevice(device);
}

void CCustomTitleWidget::closeTrainingDialogs()
{
    // Dialogs open on a training dialog go first, then the dialog itself. The OCR dialog ends
    // through stopAndClose() instead of a plain close().
    if (auto* made = m_oneKeySetting.made()) {
        tavrin::closeDialogsOf(made);
        made->close();
    }
    if (auto* made = m_ocrSetting.made()) {
        tavrin::closeDialogsOf(made);
        made->stopAndClose();
    }
}

void CCustomTitleWidget::showOneKeySetting(CRvDevicePtr device)
{
    if (!device)
        return;
    // LoadData() comes after setDevice(), so it runs with the new device in place. raise() brings
    // forward a dialog that was already open behind another window.
    oneKeySetting()->setDevice(device);
    m_oneKeySetting.get()->LoadData();
    m_oneKeySetting.get()->show();
    m_oneKeySetting.get()->raise();
}

void CCustomTitleWidget::onOcrSetting()
{
    const CRvDevicePtr device = connectedDevice();
    if (!device || !device->isOcrAvailable())
        return;
    ocrSetting()->setDevice(device);
    m_ocrSetting.get()->show();
}

void CCustomTitleWidget::onFtpMode() { showFtpDialog(); }

CRvDevicePtr CCustomTitleWidget::connectedDevice() const
{
    // Folds "no device" and "device not connected" into one empty pointer, so callers need a
    // single test. The answer holds for the moment of the call: code that runs a modal loop
    // afterwards has to ask again.
    CRvDevicePtr device = currentDevice();
    return device && device->isConnected() ? device : CRvDevicePtr();
}

void CCustomTitleWidget::onNTPModeSetting()
{
    if (const CRvDevicePtr device = connectedDevice()) {
        ntpDialog()->setDevice(device);
        m_ntpDlg.get()->show();
    }
}

void CCustomTitleWidget::onNtpSyncOnce()
{
    // Takes the current device, connected or not. ntpDialog() supplies the dialog that does the
    // work, so it stays hidden during a single sync, and one that was open is hidden first.
    const CRvDevicePtr device = currentDevice();
    ntpDialog()->hide();
    if (device)
        m_ntpDlg.get()->setDevice(device);
    m_ntpDlg.get()->ntpTriggerOnce();
}

void CCustomTitleWidget::onTFTPSetting()
{
    if (connectedDevice())
        showTftpDialog();
}

void CCustomTitleWidget::onImageSaveSetting()
{
    settingDialog()->setDevice(currentDevice());
    m_settingDlg.get()->show();
}

void CCustomTitleWidget::onExportConfigPicture()
{
    if (const CRvDevicePtr device = connectedDevice()) {
        exportDialog()->setDevice(device);
        m_exportDlg.get()->show();
    }
}

void CCustomTitleWidget::onInterfaceLock()
{
    // Every answer except OK, a closed box included, leaves the interface as it is.
    if (showMessageBox(boxed(tr("Lock the interface?")), this, tavrin::MsgOk | tavrin::MsgCancel,
                       tavrin::MsgQuestion) != tavrin::MsgOk)
        return;
    tavrin::execModal(loginDialog());
}

void CCustomTitleWidget::onConfigLock(bool ticked)
{
    // The menu entry is needed to put its tick back when the dialog is cancelled.
    QAction* entry = action(QStringLiteral("Config Lock"));
    if (ticked) {
        // Locking needs a user password. When there is none the dialog runs first, and both its
        // acceptance and a password now present are required; otherwise the tick is removed and
        // nothing is locked.
        if (!m_config->hasUserPassword()) {
            CConfigLockDlg dialog(nullptr, m_config);
            dialog.setDialogMode(2);
            if (tavrin::execModal(&dialog) != QDialog::Accepted || !m_config->hasUserPassword()) {
                entry->setChecked(false);
                return;
            }
        }
        // The flag is set and saved before the signal, so a receiver that reads the configuration
        // finds the new state.
        m_config->configLock = true;
        m_config->saveLoginInfo();
        emit m_config->signalConfigLockChanged(true);
        return;
    }
    CConfigLockDlg dialog(nullptr, m_config);
    dialog.setDialogMode(0);
    if (tavrin::execModal(&dialog) != QDialog::Accepted) {
        // The tick follows the stored lock state instead of a fixed value, so menu and
        // configuration agree after a cancelled dialog.
        entry->setChecked(m_config->configLock);
        return;
    }
    emit m_config->signalConfigLockChanged(false);
}

void CCustomTitleWidget::onChangeConfigPassword()
{
    CConfigLockDlg dialog(nullptr, m_config);
    dialog.setDialogMode(3);
    tavrin::execModal(&dialog);
}

void CCustomTitleWidget::closeDeviceDialogs()
{
    // Dialogs not made yet are skipped; a message box or file dialog open on one is rejected first.
    for (QDialog* dialog : std::initializer_list<QDialog*>{m_settingDlg.made(), m_tftpDlg.made(), m_ntpDlg.made(),
                                                           m_ftpDlg.made(), m_logDlg.made(), m_exportDlg.made()}) {
        if (!dialog)
            continue;
        tavrin::closeDialogsOf(dialog);
        dialog->close();
    }
    // The two training dialogs are closed separately because the OCR one needs its own stop call.
    closeTrainingDialogs();
}
