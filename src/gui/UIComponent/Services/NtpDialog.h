// Camera clock and NTP settings of the current camera, and the PC's time service
// as NTP server. Each control writes its one camera feature at once.
#pragma once

#include "LogicProcessor/Acquisition/Observer.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Acquisition/RvMessage.h"
#include "UIComponent/Dialogs/FormHelpers.h"

#include <QDateTime>
#include <QDialog>
#include <QPoint>
#include <QStringList>

class NTPDialog : public QDialog, public CObserver {
    Q_OBJECT
public:
    explicit NTPDialog(QWidget* parent = nullptr);
    ~NTPDialog() override;

    void setDevice(const CRvDevicePtr& device);
    CRvDevicePtr device() const { return m_device; }
    bool ntpTriggerOnce();
    void retranslateUi();
    bool isClosedFlag() const { return m_closed; }

    // Runs on the notifying thread: forwards the message codes the dialog handles.
    void update(CRvMessagePtr message) override;

    // Microseconds since 1970 (the camera's time-stamp text) to local time, and back.
    static QDateTime timeStampToLocal(const QString& text);
    static QString localToTimeStamp(const QDateTime& local);

signals:
    void update_receive(CRvMessagePtr message);

private slots:
    void btnRestartClicked(bool checked);
    void btnCancleClicked(bool checked);
    void btnCommandClicked(bool checked);
    void radioAutoClicked(bool checked);
    void radioManulClicked(bool checked);
    void btnCloseClicked(bool checked);
    void ntpEnableClicked(bool checked);
    void on_setIP();
    void on_timeInterval();
    void on_dateTimeChanged();
    void onTimeZoneChanged(int index);
    void OnUpdateReceive(CRvMessagePtr message);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool connected() const;
    void refreshFromCamera();
    bool refreshNtpSettings();
    bool refreshCameraTime();
    void refreshTimeZones();
    void refreshServerAddress();
    void applyMode(const QString& symbol);
    void showNtpRows();
    void showManualRows();
    void onDeviceState(int code);
    void refreshParam(const QString& name);
    // Icon kind of showMessageBox: information by default, critical for failures.
    void message(const QString& text, int icon = 1);
    // The message of a failed service step with the reason below it.
    void failure(const QString& text, const QString& reason);
    void closeDialog();

    struct Form;
    Form* ui;
    CRvDevicePtr m_device;
    QString m_serverText;
    const QStringList m_watched;
    tavrin::WindowDrag m_drag;
    bool m_closed = false;
};
