// Frameless dialog with the current user set, "ConfigSave", and the multi-configuration
// switch panel; synchronised with the camera behind a progress dialog before it shows.
#pragma once

#include "LogicProcessor/Core/RvMessageFwd.h"

#include <QDialog>
#include <QFuture>
#include <QPoint>
#include <QStringList>

#include <atomic>

class CMultiConfigSwitch;
class QProgressDialog;
class QPushButton;
class QTimer;

enum EN_RESIZE_REGION {
    EN_RESIZE_TOP = 0,
    EN_RESIZE_BOTTOM = 1,
    EN_RESIZE_LEFT = 2,
    EN_RESIZE_RIGHT = 3,
    EN_RESIZE_TOP_LEFT = 4,
    EN_RESIZE_BOTTOM_LEFT = 5,
    EN_RESIZE_BOTTOM_RIGHT = 6,
    EN_RESIZE_TOP_RIGHT = 7,
    EN_RESIZE_NONE = 8,
};

class CMultiConfigDialog : public QDialog {
    Q_OBJECT
public:
    explicit CMultiConfigDialog(QWidget* parent = nullptr);
    ~CMultiConfigDialog() override;

    void setDevice(CRvDevicePtr device);
    // GUI thread: reads the camera on a worker behind the progress dialog; true when
    // the read finished, the camera is still connected and the user did not cancel.
    bool syncCameraData();
    void initSwitchUI();
    // Any thread: hands a device message of the page's device to the dialog.
    void OnUpdateReceive(CRvMessagePtr message);
    void retranslateUi();

    CMultiConfigSwitch* switchPanel() const { return configSwitch; }
    QProgressDialog* syncProgressDialog() const { return progressDialog; }
    QStringList userSetSymbolList() const { return userSetSymbols; }

    // Interval of the progress poll (60 ms); tests shorten it.
    static void setProgressPollIntervalMs(int ms);

signals:
    void signalUpdate(CRvMessagePtr message);

public slots:
    void onBtnUserSetClicked();
    void onLoadUserSetClicked();
    void onUpdate(CRvMessagePtr message);
    void onConfigSave();
    void on_btnClose_clicked(bool checked = false);
    void onMaxWnd();
    void onMinWnd();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A state the window manager sets (or refuses) shows in the window buttons too.
    void changeEvent(QEvent* event) override;

private:
    struct Form;
    void buildForm();
    void onProgressPoll();
    void showCurrentUserSet(int64_t value);
    void updateRegion(const QPoint& globalPos);
    void showStatus(bool ok);
    void showWindowButtons();

    Form* ui;
    CRvDevicePtr device;
    const char* const userSetSelectorName = "UserSetSelector";
    const char* const userSetLoadName = "UserSetLoad";
    const char* const userSetSaveName = "UserSetSave";
    QStringList userSetSymbols;
    QStringList userSetNames;
    bool pressed = false;
    EN_RESIZE_REGION region = EN_RESIZE_NONE;
    QPoint pressPos;
    QPoint pressGlobalPos;
    QPoint dragOffset;
    int16_t progress = 0;
    QProgressDialog* progressDialog = nullptr;
    QPushButton* cancelButton = nullptr;
    QTimer* progressTimer = nullptr;
    CMultiConfigSwitch* configSwitch = nullptr;
    QFuture<bool> syncTask;
    bool syncCanceled = false;
    bool syncFailed = false;
};
