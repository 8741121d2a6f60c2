// CCustomTitleWidget: the current device, its messages, and the prompt to save its configuration.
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

namespace {
// Name of the camera parameter behind the two statistics entries. It is shared by the first read
// in initEnableResultStatistics and the change messages in OnUpdateReceive, so both follow the
// same parameter.
const char* const kStatisticsParam = "EnableResultStatistics";
} // namespace

// --- device ------------------------------------------------------------------------------

void CCustomTitleWidget::setCurrentDevice(CRvDevicePtr device)
{
    {
        // The inner block releases the lock before the button updates below, which fetch the
        // device again through currentDevice(). A QMutex is non-recursive by default, so taking it
        // again while it is still held here would deadlock.
        QMutexLocker l(&m_deviceLock);
        if (device == m_currentDevice)
            return;
        // Stored before any button is touched, because updateButtonState and
        // initEnableResultStatistics take no device argument and would otherwise judge the
        // previous camera.
        m_currentDevice = device;
    }
    if (!device || !device->isConnected()) {
        updateButtonState(EN_MSG_DISCONNECTED);
    } else {
        updateButtonState(EN_MSG_CONNECTED);
        initEnableResultStatistics();
    }
    // A generic lambda, since the dialog classes differ and only need a setDevice. Dialogs not
    // made yet are passed over; they get the current reader from the menu entry that opens them.
    const auto follow = [&device](auto* dialog) { dialog->setDevice(device); };
    m_settingDlg.ifMade(follow);
    m_ntpDlg.ifMade(follow);
    m_tftpDlg.ifMade(follow);
    setOcrDevice(device);
}

// Sets the device-dependent buttons and entries from a message type, not from the connection
// itself. Types outside the two groups, such as EN_MSG_STREAM_STARTED, leave every enabled state
// as it is and only renew the tool tips.
void CCustomTitleWidget::updateButtonState(int type)
{
    static const char* const entries[] = {"Statistics Enable", "Statistics Reset", "Image Save", "NTP",
                                          "NTP Sync Once", "FTP Mode", "TFTP Mode", "Export Config Picture"};
    if (type == EN_MSG_CONNECTED || type == EN_MSG_STREAM_STOPPED) {
        const CRvDevicePtr device = currentDevice();
        // Both tuning buttons also need support from the camera, while btnFullParam needs only the
        // connection. updateDisabledTips relies on this difference.
        const bool tune = device && device->autoTuneAvailable();
        ui->btnTuneModel->setEnabled(tune);
        ui->btnAutoTune->setEnabled(tune);
        ui->btnFullParam->setEnabled(true);
        for (const char* e : entries)
            action(QLatin1String(e))->setEnabled(true);
        // These two are not in the entries list, so the disconnect branch leaves them as they are.
        action(QStringLiteral("SerialPort keyBoard"))->setEnabled(true);
        action(QStringLiteral("Install Driver"))->setEnabled(true);
        // Requests a repaint. The qualifier is needed because update(CRvMessagePtr) in this class
        // hides the QWidget overloads.
        QWidget::update();
    } else if (type == EN_MSG_DISCONNECTED || type == EN_MSG_CLOSED_OFFLINE) {
        ui->btnTuneModel->setEnabled(false);
        ui->btnAutoTune->setEnabled(false);
        ui->btnFullParam->setEnabled(false);
        for (const char* e : entries)
            action(QLatin1String(e))->setEnabled(false);
    }
    // Comes last because the tips are chosen from the enabled states set above.
    updateDisabledTips();
}

void CCustomTitleWidget::updateDisabledTips()
{
    const CRvDevicePtr device = currentDevice();
    const bool connected = device && device->isConnected();
    // An enabled button gets an empty tip, which clears an earlier reason. With a connected camera
    // that lacks tuning, btnTuneModel and btnAutoTune name the missing support; without a
    // connection all disabled buttons ask for a camera.
    for (QToolButton* b : {ui->btnTuneModel, ui->btnAutoTune, ui->btnFullParam}) {
        if (b->isEnabled())
            b->setToolTip(QString());
        else if (!connected || b == ui->btnFullParam)
            b->setToolTip(tr("Connect a camera and select it first."));
        else
            b->setToolTip(tr("The camera does not support automatic tuning."));
    }
}

void CCustomTitleWidget::initEnableResultStatistics()
{
    QAction* enable = action(QStringLiteral("Statistics Enable"));
    QAction* reset = action(QStringLiteral("Statistics Reset"));
    const CRvDevicePtr device = currentDevice();
    if (!device || !device->isConnected()) {
        enable->setEnabled(false);
        reset->setEnabled(false);
        return;
    }
    SParamInfo info;
    std::memset(&info, 0, sizeof info);
    // Any result other than 0 is a failed read: it is logged and both entries keep their present
    // state, as info then holds no usable value.
    if (device->getValue(QLatin1String(kStatisticsParam), info) != 0) {
        LOG_AT_FUNCTION(PELLOR_LEVEL_ERROR, "CCustomTitleWidget::initEnableResultStatistics",
                        "[ERROR] init EnableResultStatistics error");
        return;
    }
    if (!device->isPropertyWriteable(kStatisticsParam)) {
        enable->setEnabled(false);
        reset->setEnabled(false);
    }
    enable->setChecked(info.boolValue);
    reset->setEnabled(info.boolValue);
}

void CCustomTitleWidget::update(CRvMessagePtr message)
{
    if (!message)
        return;
    const int type = message->getType();
    if (type == EN_MSG_DISCONNECTED || type == EN_MSG_CLOSED_OFFLINE)
        emit sigUpdateDevNameLab(false);
    // Messages of other cameras stop here, so the cases below concern the selected one only.
    if (message->getDevice() != currentDevice())
        return;
    // Widgets are not changed here; the message is passed on as a signal, and OnUpdateReceive
    // handles the same types.
    switch (type) {
    case EN_MSG_CONNECTED:
    case EN_MSG_DISCONNECTED:
    case EN_MSG_CLOSED_OFFLINE:
    case EN_MSG_STREAM_STARTED:
    case EN_MSG_STREAM_STOPPED:
    case EN_MSG_ACCESS_CHANGED:
        emit update_receive(message);
        break;
    case EN_MSG_PARAM_UPDATE: {
        const updateParamItemPtr item = message->getParamItem();
        // Only watched names are forwarded. A new parameter branch in OnUpdateReceive therefore
        // also needs its name in m_watchedParams to be reached by this signal.
        if (item && m_watchedParams.contains(item->name))
            emit update_receive(message);
        break;
    }
    default:
        break;
    }
}

void CCustomTitleWidget::OnUpdateReceive(CRvMessagePtr message)
{
    if (!message)
        return;
    const int type = message->getType();
    const CRvDevicePtr device = currentDevice();
    switch (type) {
    case EN_MSG_CONNECTED:
    case EN_MSG_DISCONNECTED:
    case EN_MSG_CLOSED_OFFLINE:
    case EN_MSG_STREAM_STARTED:
    case EN_MSG_STREAM_STOPPED:
    case EN_MSG_ACCESS_CHANGED:
        updateButtonState(type);
        if (type == EN_MSG_CONNECTED) {
            initEnableResultStatistics();
            action(QStringLiteral("Statistics Enable"))->setEnabled(true);
            ++m_connectedCount;
        } else if (type == EN_MSG_DISCONNECTED || type == EN_MSG_CLOSED_OFFLINE) {
            // The selection may have changed since the message was sent, so the configuration view
            // is left only if the lost camera is still the current one.
            if (message->getDevice() == device && m_workModel != WORK_MODEL_NORMAL)
                ui->btnExitConfig->click();
            action(QStringLiteral("Statistics Enable"))->setEnabled(false);
            --m_connectedCount;
            closeDeviceDialogs();
        }
        return;
    case EN_MSG_PARAM_UPDATE:
        break;
    default:
        return;
    }

    const updateParamItemPtr item = message->getParamItem();
    if (!device || !device->isConnected() || !item || item->name.isEmpty())
        return;
    if (item->name == QLatin1String(kStatisticsParam)) {
        QAction* enable = action(QStringLiteral("Statistics Enable"));
        QAction* reset = action(QStringLiteral("Statistics Reset"));
        if (!item->writable || !item->valid) {
            enable->setChecked(false);
            enable->setEnabled(false);
            reset->setEnabled(false);
        }
        if (const auto* b = dynamic_cast<const Corvan::Logic::BoolParam*>(item->value.get())) {
            enable->setEnabled(true);
            enable->setChecked(b->value);
            reset->setEnabled(true);
        }
    } else if (item->name == QLatin1String("BarCodeNumb") || item->name == QLatin1String("MatrixCodeNumb") ||
               item->name == QLatin1String("BarCodeEnable") || item->name == QLatin1String("MatrixCodeEnable")) {
        device->refreshTrainingSupport();
    }
}

// --- save prompt ------------------------------------------------------------------------

void CCustomTitleWidget::restoreTriggerType(const CRvDevicePtr& device)
{
    // The saved trigger type lives in the application-wide state, not in this widget. Without a
    // saved one the call does nothing.
    CApplicationState* state = CApplicationState::instance();
    if (!state->triggerTypeSaved)
        return;
    if (!device->setParamEnumValue("TriggerType", state->savedTriggerType()))
        LOG_ERROR("restoring TriggerType %s failed", state->savedTriggerType().toUtf8().constData());
    // Cleared even when the write failed, so each saved type is tried once and later calls return
    // early.
    state->triggerTypeSaved = false;
}

bool CCustomTitleWidget::saveDeviceConfig(const CRvDevicePtr& device)
{
    // Must precede the save, so that the camera stores the restored trigger type and not the one
    // set in its place.
    restoreTriggerType(device);
    if (!device->isPropertyImplemented("DeviceRunningMode")) {
        uint64_t value = 0;
        // A failed read is treated like 0. With 0 the default is first moved to set 1, which is
        // then selected and saved; with 2 the default stays and set 2 is saved.
        if (!device->getParamEnumValue("UserSetDefault", value))
            value = 0;
        if (value == 0) {
            if (!device->setParamEnumValue("UserSetDefault", uint64_t(1)))
                return false;
            value = 1;
        }
        // The save command runs only after the selector was accepted; otherwise it would write to
        // whichever set was selected before.
        return device->setParamEnumValue("UserSetSelector", value) && device->setParamCmdValue("UserSetSave");
    }
    const auto manager = device->getMultiCfgManager();
    // Stores the current configuration first and the whole multi-configuration second; a failure
    // in the first step skips the second.
    return manager->saveOneMultiConfig(manager->getCurrentConfigIndex()) && manager->saveMutilConfig();
}

void CCustomTitleWidget::discardDeviceConfig(const CRvDevicePtr& device)
{
    // Also clears the pending trigger type, so a later save does not write it over the
    // configuration loaded below.
    restoreTriggerType(device);
    if (device->isPropertyImplemented("DeviceRunningMode")) {
        if (!device->getMultiCfgManager()->restoreMutilConfig())
            LOG_ERROR("restoring the multi-configuration of %s failed", device->getDeviceTag().toUtf8().constData());
        return;
    }
    QString symbol;
    // Each step needs the one before: read the start-up set, select it, load it. A failure stops
    // the chain and is only logged, since the caller gets no result.
    const bool ok = device->getParamEnumValue(QStringLiteral("UserSetDefault"), symbol) &&
                    device->setParamEnumValue("UserSetSelector", symbol) && device->setParamCmdValue("UserSetLoad");
    if (!ok)
        LOG_ERROR("loading the start-up user set of %s failed", device->getDeviceTag().toUtf8().constData());
}

bool CCustomTitleWidget::checkSaveConfig()
{
    const CRvDevicePtr device = currentDevice();
    if (m_workModel == WORK_MODEL_NORMAL || !device || !device->isConnected())
        return true;
    const auto manager = device->getMultiCfgManager();
    if (manager && !device->isConfigSaved()) {
        // The question is about this camera: it closes when the camera goes.
        QWidget question;
        // With question as context object, the connection ends when question is destroyed, so the
        // lambda never uses a dead reference. Queued delivery runs it in the thread of question,
        // whichever thread emits the signal.
        QObject::connect(device.get(), &CRvDevice::device_status_changed, &question,
                         [&question](EN_MESSAGE_TYPE type, CRvDevicePtr) {
                             if (type == EN_MSG_DISCONNECTED || type == EN_MSG_CLOSED_OFFLINE)
                                 tavrin::closeDialogsOf(&question);
                         },
                         Qt::QueuedConnection);
        const int answer =
            showMessageBox(boxed(tr("The current configuration has not been saved. Do you want to save it?")), this,
                           tavrin::MsgOk | tavrin::MsgCancel, tavrin::MsgQuestion, QString(), &question);
        // Tested before the answer, because a box closed by the disconnect also returns one, and
        // it must not start a save or a reload on a lost camera.
        if (!device->isConnected())
            return true; // gone meanwhile: nothing left to save
        // OK saves and holds the caller back if that fails. Cancel drops the changes and lets the
        // caller go on. Any other result, such as closing the box, returns false and changes
        // nothing.
        if (answer == tavrin::MsgOk) {
            if (!saveDeviceConfig(device)) {
                showBoxed(tr("The configuration could not be saved on the camera."), tavrin::MsgCritical);
                return false;
            }
        } else if (answer == tavrin::MsgCancel) {
            discardDeviceConfig(device);
        } else {
            return false;
        }
    }
    // Also reached when no question was needed. Marking the configuration as saved keeps the next
    // call from asking again about the same changes.
    device->setConfigSaved(true);
    return true;
}
