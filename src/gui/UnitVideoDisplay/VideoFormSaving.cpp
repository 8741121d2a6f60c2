// Video pane: snapshots, timed snapshots and recording.
#include "UnitVideoDisplay/VideoForm.h"

#include "UnitVideoDisplay/VideoControlForm.h"
#include "UnitVideoDisplay/VideoDisplayForm.h"
#include "UnitVideoDisplay/VideoTitleForm.h"

#include "LogicProcessor/Core/Preferences.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/Modal/ModalSeam.h"

namespace {

// "imageSavePath" with a trailing "/".
QString pictureFolder()
{
    // Backslashes are turned into "/" before the end is tested, so "D:\pics\" becomes "D:/pics/"
    // and gets no second slash, while "D:/pics" gains one.
    QString folder = CConfiguration::instance()->imageSavePath();
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

// Returns true only when the image was written to the chosen name. Cancelling and a name without a
// dot return false silently; a failed save shows its own message here, so callers need not add
// one.
bool CVideoForm::saveAs()
{
    const CRvDevicePtr device = this->device();
    // Starts false, so without a device the dialog offers BMP.
    bool jpeg = false;
    if (device)
        device->getParamBoolValue(QStringLiteral("EnableJpegCompress"), jpeg);
    QString filter = jpeg ? QStringLiteral("JPEG (*.jpeg *.jpg)") : QStringLiteral("BMP files (*.bmp)");
    QString selected = filter;
    QString name = tavrin::getSaveFileName(this, tr("Save as "), pictureFolder(), filter, &selected);
    if (name.isEmpty())
        return false;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!name.contains(QLatin1Char('.')))
        return false;
    // Splits at the last slash: "D:/pics/a.bmp" gives folder "D:/pics" and file "a.bmp". Without a
    // slash lastIndexOf() returns -1, so the folder is "." and mid(0) takes the whole name.
    const int slash = name.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash >= 0 ? name.left(slash) : QStringLiteral(".");
    const QString file = name.mid(slash + 1);
    const bool saved = m_imageSave.SaveCurrentImage(folder, file);
    CConfiguration* config = CConfiguration::instance();
    // The chosen folder becomes the configured one even when the save failed. onSnapShotClicked()
    // reads it back from the configuration for its hint, so it has to be stored before this method
    // returns.
    if (folder != config->imageSavePath()) {
        config->setImageSavePath(folder);
        emit signalSaveLocationChanged();
    }
    if (!saved)
        showMessageBox(tr("Snapshot failed !"), this, tavrin::MsgOk, tavrin::MsgCritical);
    return saved;
}

void CVideoForm::onSnapShotClicked()
{
    CConfiguration* config = CConfiguration::instance();
    if (config->imageSaveSettings()->imageSaveOnePopDlg) {
        // No else branch is needed, because saveAs() has already told the user about a failed
        // save.
        if (saveAs())
            emit signalShowImageSaveDlg(EN_SNAPSHOT_FINISHED, config->imageSavePath());
        return;
    }
    if (m_imageSave.SaveCurrentImage())
        emit signalShowImageSaveDlg(EN_SNAPSHOT_FINISHED, config->imageSavePath());
}

// Goes through onSnapShotClicked(), so the setting that asks for a file name applies to timed
// snapshots as well. Without a running stream the call is skipped.
void CVideoForm::onSavePicRegularly()
{
    if (m_streaming)
        onSnapShotClicked();
}

// Call again after the settings change: the timer then takes the new interval or stops.
void CVideoForm::setSavePicRegularlyTimer()
{
    CConfiguration* config = CConfiguration::instance();
    if (config->autoSnapShotChecked)
        m_snapTimer.start(config->autoSnapShotTimeout);
    else
        m_snapTimer.stop();
}

void CVideoForm::onRecordClicked(bool on)
{
    const CRvDevicePtr device = this->device();
    // A recording that could write nothing is not started, and says so.
    if (on && !m_imageSave.hasSaveRule()) {
        if (m_title)
            m_title->setRecording(false);
        // The click may already have ticked the button, so a refusal has to untick it and report
        // false to the listeners.
        if (m_display)
            m_display->controlBar()->setRecordChecked(false);
        emit signalRecordChanged(device, false);
        showMessageBox(QStringLiteral("<font size='8'>") +
                           tr("Nothing to record: the image saving settings (System > Image Save) choose no "
                              "picture folder or no images to save.") +
                           QStringLiteral("</font>"),
                       this, tavrin::MsgOk, tavrin::MsgWarning);
        return;
    }
    m_imageSave.setRecordFlag(on ? 1 : 0);
    if (m_title)
        m_title->setRecording(on);
    if (m_display)
        m_display->controlBar()->setRecordChecked(on);
    emit signalRecordChanged(device, on);
    // "D:/pics" and the device tag "cam1" give "D:/pics/cam1/", the folder named in the hint for
    // both start and finish.
    const QString folder = pictureFolder() + (device ? device->getDeviceTagFileName() : QString()) + QLatin1Char('/');
    emit signalShowImageSaveDlg(on ? EN_IMAGE_SAVING_START : EN_IMAGE_SAVING_FINISHED, folder);
}

void CVideoForm::startOrStopSaverStream(bool start)
{
    // The saver ends a recording when its stream starts or stops. A recording asked for
    // before the stream ran goes on with it; one that a stop ends is ended in the record
    // controls and the hint too, so that nothing says "recording" while nothing is saved.
    const bool wasRecording = m_imageSave.isRecording();
    if (start) {
        // The flag is set again after the start, since the start clears it; in the other order the
        // recording would be lost.
        m_imageSave.startStream();
        if (wasRecording)
            m_imageSave.setRecordFlag(1);
        return;
    }
    m_imageSave.stopStream();
    if (wasRecording)
        onRecordClicked(false);
}

void CVideoForm::onRecordingStopped(int reason, QString folder)
{
    // Flag, title, button and listeners are all set to "off" before the message appears, so
    // nothing still shows a recording while the user reads it.
    m_imageSave.setRecordFlag(0);
    if (m_title)
        m_title->setRecording(false);
    if (m_display)
        m_display->controlBar()->setRecordChecked(false);
    emit signalRecordChanged(device(), false);
    // Any reason other than low disk space is reported as a write failure.
    const QString text = reason == CImageSave::RecordStopLowSpace
                             ? tr("Recording stopped: the disk holding %1 is almost full.").arg(folder)
                             : tr("Recording stopped: images could not be written to %1.").arg(folder);
    showMessageBox(QStringLiteral("<font size='8'>") + text + QStringLiteral("</font>"), this, tavrin::MsgOk,
                   tavrin::MsgCritical);
}
