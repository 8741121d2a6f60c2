// Video area: the acquisition tool bar: which of its buttons show and work for the current
// device, work mode and page, and what they do.
#include "UnitVideoDisplay/VideoManagerForm.h"

#include "UnitVideoDisplay/MultiVideoForm.h"

#include "LogicProcessor/Core/ApplicationState.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "UnitHistoryWidget/HistoryWidget.h"

#include "Pellor.h"

#include <QCheckBox>
#include <QFrame>
#include <QPushButton>
#include <QToolButton>

// ---------------------------------------------------------------------------
// Buttons by state

void CVideoManagerForm::updatePlayButtons(int type)
{
    // Changes are driven by the type of a device message. handleMessage passes on messages of the
    // current device, so another reader's start or stop leaves this bar alone.
    // updateAcquisitionButtons reaches a similar state by asking the device instead.
    Form& f = *m_ui;
    switch (type) {
    case EN_MSG_CONNECTED:
        // Connected does not mean streaming: the start button stays until EN_MSG_STREAM_STARTED
        // swaps it for the stop button.
        f.btnStartPlay->show();
        f.btnStopPlay->hide();
        for (QWidget* b : {f.btnStartPlay, f.btnStopPlay, f.btnRealStream, f.btnTriggerOnce})
            b->setEnabled(true);
        break;
    case EN_MSG_DISCONNECTED:
    case EN_MSG_CLOSED_OFFLINE:
        for (QWidget* b : {f.btnStartPlay, f.btnStopPlay, f.btnRealStream, f.btnTriggerOnce})
            b->setEnabled(false);
        setImageToolsEnabled(false);
        break;
    case EN_MSG_STREAM_STARTED:
        f.btnStartPlay->hide();
        f.btnStopPlay->show();
        // Undoes the disabled button and waiting tip that a stop on its worker may have left
        // behind.
        showStopping(false);
        f.btnSnap->setEnabled(true);
        f.btnImageSave->setEnabled(true);
        setImageToolsEnabled(true);
        updateTriggerOnceButton();
        break;
    case EN_MSG_STREAM_STOPPED:
        f.btnStartPlay->show();
        f.btnStopPlay->hide();
        showStopping(false);
        // setChecked emits toggled but not clicked. The recorded state itself is cleared by
        // handleMessage in the same message.
        f.btnImageSave->setChecked(false);
        f.btnImageSave->setEnabled(false);
        f.btnSnap->setEnabled(false);
        setImageToolsEnabled(false);
        updateTriggerOnceButton();
        break;
    default:
        break;
    }
}

// Works the buttons out from the device's present state, for when the current device or the work
// mode changes and no message tells what to show.
void CVideoManagerForm::updateAcquisitionButtons()
{
    Form& f = *m_ui;
    const CRvDevicePtr& d = m_currentDevice;
    if (!d) {
        f.btnStartPlay->setEnabled(false);
        f.btnStopPlay->setEnabled(false);
        // Without a device the start button can be seen in the normal mode, but not pressed; in
        // the other modes neither button shows.
        f.btnStartPlay->setVisible(CApplicationState::instance()->workModel() == WORK_MODEL_NORMAL);
        f.btnStopPlay->hide();
        f.btnSnap->setEnabled(false);
        f.btnImageSave->setEnabled(false);
        return;
    }
    // Read before the connection check because snap and save below follow the stream alone, in
    // both branches.
    const bool opened = d->isStreamOpened();
    if (!d->isConnected()) {
        f.btnStartPlay->setEnabled(false);
        f.btnStopPlay->setEnabled(false);
        f.btnStartPlay->show();
        f.btnStopPlay->hide();
    } else {
        f.btnStartPlay->setEnabled(true);
        f.btnStopPlay->setEnabled(true);
        f.btnStartPlay->setVisible(!opened);
        f.btnStopPlay->setVisible(opened);
        // Must come after the stop button is enabled above: a stop still running on its worker
        // disables it again.
        showStopping(d->isStreamStopping());
    }
    f.btnSnap->setEnabled(opened);
    f.btnImageSave->setEnabled(opened);
}

bool CVideoManagerForm::isCurrentConnected() const { return m_currentDevice && m_currentDevice->isConnected(); }

void CVideoManagerForm::updateTriggerOnceButton()
{
    // Without a connected reader the button keeps the state it has.
    if (!isCurrentConnected())
        return;
    // The button is disabled in one case: the reader is grabbing and TriggerType reads "FreeRun".
    // An idle reader is not asked, and a failed read counts as not free running, so both leave the
    // button enabled.
    bool freeRunning = false;
    if (m_currentDevice->isGrabbing()) {
        QString trigger;
        freeRunning = m_currentDevice->getParamEnumValue(QStringLiteral("TriggerType"), trigger)
                      && trigger == QLatin1String("FreeRun");
    }
    m_ui->btnTriggerOnce->setEnabled(!freeRunning);
}

void CVideoManagerForm::updateFlipButtons()
{
    if (!isCurrentConnected())
        return;
    bool x = false, y = false;
    const bool okX = m_currentDevice->getParamBoolValue(QStringLiteral("HorizontalFlip"), x);
    const bool okY = m_currentDevice->getParamBoolValue(QStringLiteral("VerticalFlip"), y);
    if (okX)
        m_ui->btnReverseX->setChecked(x);
    if (okY)
        m_ui->btnReverseY->setChecked(y);
    // Both features are needed: if one cannot be read, both buttons are disabled, though the
    // readable one still shows its value.
    if (!okX || !okY) {
        m_ui->btnReverseX->setEnabled(false);
        m_ui->btnReverseY->setEnabled(false);
    }
}

void CVideoManagerForm::updateOKGrade(const CRvDevicePtr& device)
{
    if (!device)
        return;
    // The grade letter is the last character of the feature's text ("Grade:C").
    auto lastChar = [&device](const QString& name, char& out) {
        QString text;
        // On failure out is left untouched, which lets the caller fill it with a fallback
        // beforehand.
        if (!device->getParamStringValue(name, text) || text.isEmpty())
            return false;
        // "Grade:C" gives 'C'. A character above 255 does not fit the char and becomes 0, yet
        // still counts as read.
        const ushort c = text.at(text.size() - 1).unicode();
        out = c > 255 ? 0 : char(c);
        return true;
    };
    char common = 0;
    // The name list needs at least four entries: index 0 is the common grade, 1 to 3 are the
    // single ones, in the order setOKGrade takes them.
    const bool haveCommon = lastChar(m_gradeParamNames.at(0), common);
    // The common grade is the default for all three. With common "Grade:B", the second reading
    // "Grade:C" and the others unreadable, the history gets B, C, B.
    char grades[3] = {common, common, common};
    bool any = haveCommon;
    // The call stands left of the || so that it runs for each grade; the other way round, the
    // first success would skip the remaining reads.
    for (int i = 0; i < 3; ++i)
        any = lastChar(m_gradeParamNames.at(i + 1), grades[i]) || any;
    // When nothing could be read, the history keeps the grades it has.
    if (any)
        m_ui->historyWidget->setOKGrade(grades[0], grades[1], grades[2]);
}

void CVideoManagerForm::setImageToolsEnabled(bool on)
{
    const Form& f = *m_ui;
    for (QWidget* b : {f.btnZoomIn, f.btnZoomOut, f.btnZoom100, f.btnZoomFit, f.btnGotoCenter, f.btnReverseX,
                       f.btnReverseY, f.btnLockRectMove})
        b->setEnabled(on);
}

void CVideoManagerForm::setImageToolsVisible(bool on)
{
    m_ui->wg_VideoControl->setVisible(on);
    // The flip and lock buttons need both the tools switched on and a work mode other than normal.
    const bool rest = on && CApplicationState::instance()->workModel() != WORK_MODEL_NORMAL;
    m_ui->btnReverseX->setVisible(rest);
    m_ui->btnReverseY->setVisible(rest);
    m_ui->btnLockRectMove->setVisible(rest);
}

// ---------------------------------------------------------------------------
// Calls of the main window

void CVideoManagerForm::setCurrentDevice(const CRvDevicePtr& device)
{
    // Selecting the same device again must not clear the history's current show.
    if (device == m_currentDevice)
        return;
    m_currentDevice = device;
    {
        // passesFilter takes this lock on the notifying thread. From here on it drops parameter
        // updates of the previous device; those already queued are dropped by handleMessage, which
        // compares with m_currentDevice.
        QMutexLocker lock(&m_filterMutex);
        m_filterDevice = device;
    }
    updateAcquisitionButtons();
    m_ui->videoGridForm->selectDevice(device);
    if (device)
        updateFlipButtons();
    setImageToolsEnabled(device && device->isConnected());
    m_ui->historyWidget->clearCurrentShow(device ? device->getDeviceTag() : QString());
    updateOKGrade(m_currentDevice);
    // The operator[] adds a false entry for a device that has none, after which hasRecordState
    // returns true for it.
    m_ui->btnImageSave->setChecked(m_recordStates[m_currentDevice]);
}

void CVideoManagerForm::changeModel(EN_WORK_MODEL mode)
{
    Form& f = *m_ui;
    f.videoControlForm->show();
    // isVisibleTo tells whether the tools would show if this form did, so the choice survives
    // while the form itself is hidden. This call and updateAcquisitionButtons read the mode from
    // the application state, not from the argument, so that state must already hold the new mode.
    setImageToolsVisible(f.wg_VideoControl->isVisibleTo(this));
    if (mode == WORK_MODEL_NORMAL) {
        f.widget->show();
        f.btnRealStream->hide();
        f.btnTriggerOnce->hide();
        f.btn_One->show();
    } else if (mode >= 1 && mode <= 3) {
        f.widget->hide();
        f.btn_One->hide();
    }
    updateAcquisitionButtons();
    f.videoGridForm->changeModel(mode);
    f.historyWidget->changeModel(mode);
}

void CVideoManagerForm::onPageButtonClicked(EN_BUTTON_TYPE type)
{
    Form& f = *m_ui;
    const int t = int(type);
    // Pages fall into three groups: these five keep or start the stream, page 10 restarts it, and
    // the rest stop it.
    if (t == 1 || t == 2 || t == 7 || t == 8 || t == 11) {
        f.btnStartPlay->setEnabled(true);
        f.btnStopPlay->setEnabled(true);
        for (QWidget* w : {static_cast<QWidget*>(f.btnSnap), static_cast<QWidget*>(f.btnImageSave),
                           static_cast<QWidget*>(f.line_3), static_cast<QWidget*>(f.line_4)})
            w->show();
        f.btnAnalogTrigger->hide();
        if (t == 7) {
            f.btnRealStream->hide();
            f.btnTriggerOnce->hide();
            f.btnRealStream->setChecked(false);
        } else {
            f.btnRealStream->show();
            f.btnTriggerOnce->show();
        }
        // A stream already running is left as it is, without a restart.
        if (m_currentDevice && !m_currentDevice->isGrabbing())
            on_btnStartPlay_clicked();
    } else if (t == 10) {
        f.btnAnalogTrigger->show();
        f.btnRealStream->hide();
        f.btnTriggerOnce->show();
        for (QWidget* w : {static_cast<QWidget*>(f.btnSnap), static_cast<QWidget*>(f.btnImageSave),
                           static_cast<QWidget*>(f.line_3), static_cast<QWidget*>(f.line_4)})
            w->hide();
        if (m_currentDevice) {
            // A start still to come (one following a stop under way) is stopped too.
            if (m_currentDevice->isGrabbing() || m_currentDevice->isStreamStarting())
                on_btnStopPlay_clicked();
            // Runs whether or not a stop came first, so an idle reader is started and a grabbing
            // one restarted.
            on_btnStartPlay_clicked();
        }
    } else {
        f.btnAnalogTrigger->hide();
        for (QWidget* w : {static_cast<QWidget*>(f.btnSnap), static_cast<QWidget*>(f.btnImageSave),
                           static_cast<QWidget*>(f.line_3), static_cast<QWidget*>(f.line_4)})
            w->show();
        f.btnRealStream->hide();
        f.btnTriggerOnce->hide();
        f.btnRealStream->setChecked(false);
        CApplicationState* state = CApplicationState::instance();
        // The flag is set while on_btnRealStream_toggled has replaced the trigger type. Switching
        // real stream off clears it too, so the old type is written back here just when that is
        // still due.
        if (m_currentDevice && state->triggerTypeSaved) {
            m_currentDevice->setParamEnumValue("TriggerType", state->savedTriggerType());
            state->triggerTypeSaved = false;
        }
        if (m_currentDevice) {
            // A start still to come (one following a stop under way) is stopped too.
            if (m_currentDevice->isGrabbing() || m_currentDevice->isStreamStarting())
                on_btnStopPlay_clicked();
            // Readers without this property get back the two buttons hidden above.
            if (!m_currentDevice->isPropertyImplemented("DeviceRunningMode")) {
                f.btnRealStream->show();
                f.btnTriggerOnce->show();
            }
        }
    }
    f.historyWidget->onPushButtonClicked(type);
}

// ---------------------------------------------------------------------------
// Tool bar slots

void CVideoManagerForm::on_btnStartPlay_clicked() { m_ui->videoGridForm->startPlay(m_currentDevice); }
void CVideoManagerForm::on_btnStopPlay_clicked()
{
    // The stopping state is asked for after this call; asked before, it would miss the stop begun
    // here.
    m_ui->videoGridForm->stopPlay(m_currentDevice);
    // The stop runs on its worker: the button waits for its end.
    showStopping(m_currentDevice && m_currentDevice->isStreamStopping());
}

// A disabled button keeps a second stop from being clicked while the first runs. The stream's
// started and stopped messages end this state through updatePlayButtons.
void CVideoManagerForm::showStopping(bool stopping)
{
    m_ui->btnStopPlay->setEnabled(!stopping);
    m_ui->btnStopPlay->setToolTip(stopping ? tr("Stopping acquisition...") : tr("Stop Acquisition"));
}
void CVideoManagerForm::on_btnSnap_clicked() { m_ui->videoGridForm->snapShot(m_currentDevice); }

void CVideoManagerForm::on_btnImageSave_clicked(bool on)
{
    // Kept per device so that setCurrentDevice can show the right state on return. A stopped
    // stream resets it, and a removed device loses its entry.
    m_recordStates[m_currentDevice] = on;
    m_ui->videoGridForm->setRecord(m_currentDevice, on);
}

// The state is a Qt::CheckState: 0 is unchecked, and 1 or 2 shows the tools.
void CVideoManagerForm::on_btnVideoControl_stateChanged(int state) { setImageToolsVisible(state != 0); }

void CVideoManagerForm::on_btnAnalogTrigger_clicked()
{
    if (isCurrentConnected())
        m_currentDevice->setParamCmdValue("SimulatedTrigger");
}

void CVideoManagerForm::on_btnZoomIn_clicked() { m_ui->videoGridForm->clickZoomIn(); }
void CVideoManagerForm::on_btnZoomOut_clicked() { m_ui->videoGridForm->clickZoomOut(); }
void CVideoManagerForm::on_btnZoom100_clicked() { m_ui->videoGridForm->clickZoom100(); }
void CVideoManagerForm::on_btnZoomFit_clicked() { m_ui->videoGridForm->clickZoomFit(); }
void CVideoManagerForm::on_btnGotoCenter_clicked() { m_ui->videoGridForm->clickGotoCenter(); }
// A HorizontalFlip update from the current device sets this button's check in
// onCurrentParamUpdate, so it follows the reader's value; VerticalFlip does the same for the other
// button.
void CVideoManagerForm::on_btnReverseX_clicked() { m_ui->videoGridForm->clickReverseX(); }
void CVideoManagerForm::on_btnReverseY_clicked() { m_ui->videoGridForm->clickReverseY(); }

void CVideoManagerForm::on_btnLockRectMove_clicked()
{
    // The tip is refreshed afterwards because it is chosen from the button's checked state.
    m_ui->videoGridForm->clickLockMove();
    updateLockRectTip();
}

void CVideoManagerForm::updateLockRectTip()
{
    m_ui->btnLockRectMove->setToolTip(m_ui->btnLockRectMove->isChecked() ? tr("Lock Rect") : tr("Unlock Rect"));
}

void CVideoManagerForm::on_btnRealStream_toggled(bool on)
{
    if (!isCurrentConnected())
        return;
    CApplicationState* state = CApplicationState::instance();
    if (on) {
        QString previous;
        // Read before the write below, or the type remembered for the way back would be "FreeRun"
        // itself.
        m_currentDevice->getParamEnumValue(QStringLiteral("TriggerType"), previous);
        if (!m_currentDevice->setParamEnumValue("TriggerType", QStringLiteral("FreeRun")))
            LOG_AT_FUNCTION(PELLOR_LEVEL_ERROR, "CVideoManagerForm::on_btnRealStream_toggled",
                            "[ERROR] set TriggerType FreeRun fail");
        // Kept in the application state because onPageButtonClicked restores it too when the page
        // changes.
        state->setSavedTriggerType(previous);
        m_ui->btnRealStream->setToolTip(tr("Exit RealStream"));
        state->triggerTypeSaved = true;
    } else {
        const QString saved = state->savedTriggerType();
        if (!m_currentDevice->setParamEnumValue("TriggerType", saved))
            LOG_AT_FUNCTION(PELLOR_LEVEL_ERROR, "CVideoManagerForm::on_btnRealStream_toggled",
                            "[ERROR] set TriggerType %s fail", saved.toUtf8().constData());
        m_ui->btnRealStream->setToolTip(tr("Begin RealStream"));
        // Nothing is left to restore, so a later page change does not write the type again.
        state->triggerTypeSaved = false;
    }
}
