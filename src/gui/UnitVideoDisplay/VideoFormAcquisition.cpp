// Video pane: starting and stopping acquisition, and the one-shot software trigger.
#include "UnitVideoDisplay/VideoForm.h"

#include "UnitVideoDisplay/VideoControlForm.h"
#include "UnitVideoDisplay/VideoDisplayForm.h"

#include "LogicProcessor/Core/ApplicationState.h"
#include "LogicProcessor/Device/ParamInfo.h"
#include "LogicProcessor/Core/Preferences.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "Utils/Utils.h"

#include "QtDisplayWndEx.h"

bool CVideoForm::onStartPlay()
{
    const CRvDevicePtr device = this->device();
    if (!device || !device->isConnected())
        return false;
    // A stop under way holds the stream: the start follows it on the start's worker.
    if (device->isStreamStopping())
        return startPlayInBackground();
    const int driver = CheckDriverVersion();
    if (driver != 0 && CConfiguration::instance()->driverSkipCheck == 0) {
        if (m_display)
            m_display->controlBar()->setStreamStoppedState();
        showMessageBox(driver == 1 ? tr("Please install the device driver.")
                                   : tr("The installed driver version does not match. Please reinstall."),
                       this, tavrin::MsgOk, tavrin::MsgWarning);
        return false;
    }
    const int fontSize = CConfiguration::instance()->displayCodeFontSize;
    if (m_display && m_display->displayWindow()->getTextSize() != fontSize)
        m_display->displayWindow()->setTextSize(fontSize);
    onLockRect(true);
    device->resetStatistic();
    if (device->startStream())
        return true;
    showStreamRefused(device->streamError());
    showMessageBox(tr("Open stream error."), this, tavrin::MsgOk, tavrin::MsgCritical, device->streamError());
    return false;
}

// The pane says why its stream was refused, in place of any hint it showed before (a hint
// about the acquisition modes no longer explains the empty pane).
void CVideoForm::showStreamRefused(const QString& reason)
{
    if (!m_display)
        return;
    m_display->controlBar()->setStreamStoppedState();
    m_clearBackground = false;
    m_display->setErrorType(CVideoBackgroundForm::kStreamRefused, reason);
    m_display->showBackground(true);
}

bool CVideoForm::startPlayInBackground()
{
    const CRvDevicePtr device = this->device();
    if (!device || !device->isConnected())
        return false;
    // A driver to check or a start running already: the start in the foreground.
    if (CheckDriverVersion() != 0 && CConfiguration::instance()->driverSkipCheck == 0)
        return onStartPlay();
    const int fontSize = CConfiguration::instance()->displayCodeFontSize;
    if (m_display && m_display->displayWindow()->getTextSize() != fontSize)
        m_display->displayWindow()->setTextSize(fontSize);
    onLockRect(true);
    device->resetStatistic();
    return device->startStreamInBackground() || device->isStreamOpened();
}

void CVideoForm::onBackgroundStartFinished(bool ok, bool cancelled)
{
    const CRvDevicePtr device = this->device();
    // A stream started meanwhile by other means (the start button) is no failure, nor
    // a start that the user's stop or a close cancelled.
    if (ok || cancelled || !device || !device->isConnected() || device->isStreamOpened())
        return;
    showStreamRefused(device->streamError());
    emit streamStartFailed();
}

void CVideoForm::onStopPlay()
{
    const CRvDevicePtr device = this->device();
    if (!device || !device->isConnected())
        return;
    onTimerUpdateTitle();
    // The stop waits for the reader's read under way: on a worker, the pane says it
    // stops meanwhile. A second stop, or one while the reader closes, is refused.
    if (device->stopStreamInBackground() && m_display)
        m_display->controlBar()->setStreamStoppingState();
    onLockRect(true);
}

void CVideoForm::onBackgroundStopFinished()
{
    const CRvDevicePtr device = this->device();
    // A start asked meanwhile runs now; its own end sets the bar.
    if (!m_display || !device || device->isStreamOpened() || device->isStreamStarting())
        return;
    m_display->controlBar()->setStreamStoppedState();
}

void CVideoForm::writeTriggerValue(const char* feature, const QString& value)
{
    const CRvDevicePtr device = this->device();
    if (!device || !device->isConnected())
        return;
    QString current;
    if (!device->getParamEnumValue(QLatin1String(feature), current) || current == value)
        return;
    device->setParamEnumValue(feature, value);
    CApplicationState* state = CApplicationState::instance();
    if (qstrcmp(feature, "TriggerSource") == 0) {
        state->setSavedTriggerSource(current);
        state->triggerSourceSaved = true;
    } else {
        state->setSavedTriggerType(current);
        state->triggerTypeSaved = true;
    }
}

void CVideoForm::setTriggerType(QString type) { writeTriggerValue("TriggerType", type); }

void CVideoForm::onOneTrigger()
{
    if (m_formId == 0)
        triggerOnce();
}

void CVideoForm::triggerOnce()
{
    const CRvDevicePtr device = this->device();
    if (!device || !device->isConnected())
        return;
    m_frameShown = false;
    if (!device->isGrabbing() && !onStartPlay())
        return;
    SParamInfo type{}, source{};
    const bool softwareAlready = device->getValue(QStringLiteral("TriggerType"), type) == 0
                                 && device->getValue(QStringLiteral("TriggerSource"), source) == 0 && type.valid
                                 && source.valid
                                 && (QLatin1String(type.enumSymbol) == QLatin1String("SingleFrame")
                                     || QLatin1String(type.enumSymbol) == QLatin1String("MultiFrame"))
                                 && QLatin1String(source.enumSymbol) == QLatin1String("Software");
    if (!softwareAlready) {
        setTriggerType(QStringLiteral("SingleFrame"));
        writeTriggerValue("TriggerSource", QStringLiteral("Software"));
    }
    m_oneShotPending = true;
    device->setParamCmdValue("TriggerSoftware");
}

void CVideoForm::onCompleteGrab()
{
    // Frame thread: only the atomic flag here; the saved texts belong to the GUI thread.
    if (!m_oneShotPending.exchange(false))
        return;
    QMetaObject::invokeMethod(this, &CVideoForm::restoreTrigger, Qt::QueuedConnection);
}

void CVideoForm::restoreTrigger()
{
    const CRvDevicePtr device = this->device();
    if (!device || !device->isConnected())
        return;
    CApplicationState* state = CApplicationState::instance();
    if (state->triggerSourceSaved) {
        device->setParamEnumValue("TriggerSource", state->savedTriggerSource());
        state->triggerSourceSaved = false;
        state->setSavedTriggerSource(QString());
    }
    if (state->triggerTypeSaved) {
        device->setParamEnumValue("TriggerType", state->savedTriggerType());
        state->triggerTypeSaved = false;
        state->setSavedTriggerType(QString());
    }
}
