// Video area: device messages, handled in slices of the GUI thread's time, turned into work
// on the panes and the history.
#include "UnitVideoDisplay/VideoManagerForm.h"

#include "UnitVideoDisplay/MultiVideoForm.h"

#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Acquisition/RvMessage.h"
#include "LogicProcessor/Core/ApplicationState.h"
#include "LogicProcessor/Core/Preferences.h"
#include "UIComponent/Modal/ClosingNotice.h"
#include "UnitHistoryWidget/HistoryWidget.h"

#include <QToolButton>

// ---------------------------------------------------------------------------
// Device messages

void CVideoManagerForm::update(CRvMessagePtr message)
{
    if (!passesFilter(message))
        return;
    // The stream start this message leads to may wait behind other readers' messages:
    // announced now, so that work that can wait (the settings pages) waits for it.
    if (message->getType() == EN_MSG_CONNECTED && message->getDevice()
        && CApplicationState::instance()->workModel() == WORK_MODEL_NORMAL)
        message->getDevice()->announceStreamStart(true);
    emit update_receive(message);
}

bool CVideoManagerForm::passesFilter(const CRvMessagePtr& message) const
{
    if (!message)
        return false;
    switch (message->getType()) {
    case EN_MSG_OPEN_BEGIN:
    case EN_MSG_CONNECTED:
    case EN_MSG_CONNECT_FAILED:
    case EN_MSG_CLOSE_BEGIN:
    case EN_MSG_DISCONNECTED:
    case EN_MSG_CLOSED_OFFLINE:
    case EN_MSG_STREAM_STARTED:
    case EN_MSG_STREAM_STOPPED:
    case EN_MSG_CHANNEL_EVENT:
    case EN_MSG_ALG_RESULT:
        return true;
    case EN_MSG_PARAM_UPDATE: {
        CRvDevicePtr current;
        {
            QMutexLocker lock(&m_filterMutex);
            current = m_filterDevice;
        }
        return current && message->getDevice() == current && isWatchedParam(message);
    }
    default:
        return false;
    }
}

bool CVideoManagerForm::isWatchedParam(const CRvMessagePtr& message) const
{
    const updateParamItemPtr item = message->getParamItem();
    if (!item)
        return false;
    static const QStringList watched = {QStringLiteral("WorkMode"), QStringLiteral("HorizontalFlip"),
                                        QStringLiteral("VerticalFlip"), QStringLiteral("TriggerType"),
                                        QStringLiteral("ResultStatisticsReset")};
    return watched.contains(item->name) || m_gradeParamNames.contains(item->name);
}

void CVideoManagerForm::OnUpdateReceive(CRvMessagePtr message)
{
    if (!message)
        return;
    if (!m_backlog.isEmpty()
        || (m_slice.isValid() && (m_slice.elapsed() >= kMessageSliceMs || (m_sliceSpent && buildsPane(message))))) {
        m_backlog.enqueue(message);
        m_drainTimer.start();
        return;
    }
    if (!m_slice.isValid()) {
        m_slice.start();
        m_drainTimer.start();  // ends the slice when the event loop comes round
    }
    handleMessage(message);
    m_sliceSpent = m_sliceSpent || buildsPane(message);
}

bool CVideoManagerForm::buildsPane(const CRvMessagePtr& message)
{
    // A pane's widgets (opening) or its controls' set-up (connected): one a turn.
    const int type = message->getType();
    return type == EN_MSG_OPEN_BEGIN || type == EN_MSG_CONNECTED;
}

void CVideoManagerForm::drainMessages()
{
    m_slice.start();
    // A part of a pane opened earlier comes first: a turn at a time, like a pane.
    m_sliceSpent = m_ui->videoGridForm->buildHeldPane();
    while (!m_backlog.isEmpty() && m_slice.elapsed() < kMessageSliceMs
           && !(m_sliceSpent && buildsPane(m_backlog.head()))) {
        const CRvMessagePtr message = m_backlog.dequeue();
        handleMessage(message);
        m_sliceSpent = m_sliceSpent || buildsPane(message);
    }
    // A slice that built a pane lasts until the next turn: another pane's message
    // coming in this turn waits for it too.
    if (m_backlog.isEmpty() && !m_sliceSpent)
        m_slice.invalidate();
    else
        m_drainTimer.start();
}

void CVideoManagerForm::handleMessage(const CRvMessagePtr& message)
{
    // Once the program ends, no pane opens or changes but for a reader's going.
    if (CDeviceManager::isQuitting() && message->getType() != EN_MSG_DISCONNECTED &&
        message->getType() != EN_MSG_CLOSED_OFFLINE)
        return;
    const CRvDevicePtr device = message->getDevice();
    CMultiVideoForm* grid = m_ui->videoGridForm;
    CHistoryWidget* history = m_ui->historyWidget;
    const int type = message->getType();
    switch (type) {
    case EN_MSG_OPEN_BEGIN:
        grid->onDeviceOpening(device, true);
        break;
    case EN_MSG_CONNECTED:
        grid->setDeviceWaitState(device, type);
        onDeviceConnected(device);
        updateOKGrade(device);
        if (m_currentDevice)
            m_currentDevice->setDisplayRate(CConfiguration::instance()->displayRate());
        if (device) {
            if (m_currentDevice == device)
                history->clearCurrentShow(device->getDeviceTag());
            history->updateDeviceStatistics(device->getDeviceTag());
        }
        updateFlipButtons();
        updateTriggerOnceButton();
        // The stream starts on the device's worker: "Connect all" does not wait for
        // each camera's stream on the GUI thread.
        if (CApplicationState::instance()->workModel() == WORK_MODEL_NORMAL) {
            if (!grid->startPlayInBackground(device) && device)
                device->announceStreamStart(false);
        } else if (device) {
            device->announceStreamStart(false);
        }
        if (device)
            history->setCurrentDevice(device->getDeviceTag());
        emit singalDeviceConnect(device);
        m_recordStates[device] = false;
        break;
    case EN_MSG_CLOSE_BEGIN:
        grid->setDeviceWaitState(device, type);
        boundCloseWait(device);
        break;
    case EN_MSG_CONNECT_FAILED:
    case EN_MSG_DISCONNECTED:
    case EN_MSG_CLOSED_OFFLINE:
        grid->setDeviceWaitState(device, type);
        grid->removeDevice(device);
        history->removeDevice(device.get());
        if (m_currentDevice == device)
            history->clearCurrentShow(QString());
        m_recordStates.remove(device);
        break;
    case EN_MSG_PARAM_UPDATE:
        if (device && device == m_currentDevice) {
            onCurrentParamUpdate(message);
            history->onParamUpdate(message);
        }
        break;
    case EN_MSG_CHANNEL_EVENT:
        history->onMessageChannelEvent(message);
        break;
    case EN_MSG_ALG_RESULT:
        onAlgorithmResult(device, message->getAlgResult());
        break;
    case EN_MSG_STREAM_STOPPED:
        m_recordStates[device] = false;
        break;
    default:
        break;
    }
    // A start reported by the background start after a stop is stale: the buttons keep the stop.
    if (device && device == m_currentDevice && !(type == EN_MSG_STREAM_STARTED && !device->isStreamOpened()))
        updatePlayButtons(type);
}

void CVideoManagerForm::boundCloseWait(const CRvDevicePtr& device)
{
    if (!device)
        return;
    QTimer::singleShot(CDeviceManager::quitDeadlineMs(), this, [this, device] {
        // The quit has a wait of its own; a close that ended has its message on the way.
        if (CDeviceManager::isQuitting() || !device->isClosing())
            return;
        // The box ends; the pane goes with the close's end.
        if (!m_ui->videoGridForm->endDeviceWaitState(device))
            return;
        QStringList closing;
        for (const CRvDevicePtr& d : CDeviceManager::instance()->getDeviceMap())
            if (d && d->isClosing())
                closing << QStringLiteral("%1 [%2]").arg(d->getDeviceTag(), d->getCameraKey());
        CDeviceManager::logStillClosing(closing, CDeviceManager::quitDeadlineMs(), "its close");
        tavrin::showStillClosingNotice(this, closing);
    });
}

void CVideoManagerForm::onDeviceConnected(const CRvDevicePtr& device)
{
    if (device && device->isConnected()) {
        updatePlayButtons(EN_MSG_CONNECTED);
    } else if (!device) {
        for (QWidget* b : {m_ui->btnStartPlay, m_ui->btnStopPlay, m_ui->btnRealStream, m_ui->btnTriggerOnce})
            b->setEnabled(false);
        setImageToolsEnabled(false);
    }
}

void CVideoManagerForm::onAlgorithmResult(const CRvDevicePtr& device, const AlgResultSptr& result)
{
    if (!m_currentDevice || !device || !result)
        return;
    if (m_currentDevice->isCombineImageResult() || m_currentDevice->isCombineImageOrderedResult()) {
        if (result->outWidth != 2 || result->outHeight != 2)
            return;
    }
    m_ui->historyWidget->addResult(device->getDeviceTag(), m_currentDevice->getDeviceTag(), *result);
}

void CVideoManagerForm::onCurrentParamUpdate(const CRvMessagePtr& message)
{
    const updateParamItemPtr item = message->getParamItem();
    if (!item)
        return;
    const QString& name = item->name;
    const CRvDevicePtr device = message->getDevice();
    if (name == QLatin1String("TriggerType")) {
        updateTriggerOnceButton();
    } else if (m_gradeParamNames.contains(name)) {
        updateOKGrade(device);
    } else if (name == QLatin1String("HorizontalFlip") || name == QLatin1String("VerticalFlip")) {
        const auto* flag = dynamic_cast<const Corvan::Logic::BoolParam*>(item->value.get());
        if (!flag)
            return;
        (name == QLatin1String("HorizontalFlip") ? m_ui->btnReverseX : m_ui->btnReverseY)->setChecked(flag->value);
    } else if (name == QLatin1String("ResultStatisticsReset")) {
        if (!device || !device->isConnected())
            return;
        if (device->isGrabbing())
            m_ui->historyWidget->updateDeviceStatistics(device->getDeviceTag());
        else
            m_ui->historyWidget->resetDeviceStatistics(device->getDeviceTag());
    }
}
