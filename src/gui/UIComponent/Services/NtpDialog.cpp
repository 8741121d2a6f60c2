/*
 * Shows and edits a camera's time settings, in NTP or manual mode, and starts or stops an NTP
 * server through the time service functions. setDevice() supplies the camera; showing the dialog
 * reads its values and attaches it as an observer, and closing detaches it. Camera messages enter
 * at update(), pass through a queued signal to OnUpdateReceive(), and there either refresh one
 * parameter or change the connection state. User edits are written straight to m_device. The
 * handlers hang on signals that Qt sends for user actions, so values read back from the camera are
 * not written to it again.
 */
#include "UIComponent/Services/NtpDialog.h"

#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Device/ParamInfo.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/Dialogs/FormHelpers.h"
#include "UIComponent/Modal/LoadingWidget.h"
#include "Utils/TimeService/TimeService.h"
#include "Utils/Utils.h"

#include "Pellor.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QVariant>

#include <cstring>

namespace {
QString trNtpDialog(const char* text) { return QCoreApplication::translate("NTPDialog", text); }
const char* const kTimeFormat = "yyyy/MM/dd hh:mm:ss";
} // namespace

// Plain pointers filled by setupUi(). The dialog is the parent of the widgets and destroys them,
// so the Form needs no destructor.
struct NTPDialog::Form {
    QLabel* lab_NTP;
    QPushButton* btn_Close;
    QFrame* line;
    QLabel* label_Mode;
    QRadioButton* radio_Automatic;
    QRadioButton* Radio_Manual;
    QLabel* label_CameraTime;
    QLineEdit* line_CameraTime;
    QPushButton* btn_Command;
    QLabel* label_SysTime;
    QDateTimeEdit* dataTime_SysTime;
    QLabel* label_Enable;
    QCheckBox* check_Enable;
    QLabel* label_IP;
    QLineEdit* line_IP;
    QLabel* label_Time;
    QDoubleSpinBox* DSpinBox_Time_Interval;
    QLabel* label;
    QComboBox* cBox_TimeZone;
    QPushButton* btn_Restart;
    QPushButton* btn_Cancle;
    QButtonGroup* buttonGroup;

    template <typename T>
    static T* make(QWidget* parent, const char* name) { return tavrin::makeNamed<T>(parent, name); }

    void setupUi(QDialog* d)
    {
        d->setObjectName(QStringLiteral("NTPDialog"));
        d->resize(448, 321);
        auto* v = new QVBoxLayout(d);
        v->setContentsMargins(0, 0, 0, 14);
        v->setSpacing(0);
        lab_NTP = make<QLabel>(d, "lab_NTP");
        lab_NTP->setMinimumHeight(36);
        btn_Close = make<QPushButton>(d, "btn_Close");
        line = tavrin::addTitleRow(v, lab_NTP, btn_Close);

        auto* grid = new QGridLayout();
        grid->setContentsMargins(20, 14, 20, 10);
        grid->setHorizontalSpacing(10);
        grid->setVerticalSpacing(10);
        auto label100 = [&](const char* name) {
            auto* l = make<QLabel>(d, name);
            l->setFixedWidth(100);
            return l;
        };
        int row = 0;
        label_Mode = label100("label_Mode");
        radio_Automatic = make<QRadioButton>(d, "radio_Automatic");
        Radio_Manual = make<QRadioButton>(d, "Radio_Manual");
        // Matches the rows the constructor shows through showNtpRows() before a camera's mode is
        // known.
        radio_Automatic->setChecked(true);
        auto* modes = new QHBoxLayout();
        modes->addWidget(radio_Automatic);
        modes->addWidget(Radio_Manual);
        modes->addStretch(1);
        grid->addWidget(label_Mode, row, 0);
        // The last item added to a grid row advances the counter, here and in the rows below. A
        // widget added after it would land one row lower.
        grid->addLayout(modes, row++, 1, 1, 2);

        label_CameraTime = label100("label_CameraTime");
        line_CameraTime = make<QLineEdit>(d, "line_CameraTime");
        btn_Command = make<QPushButton>(d, "btn_Command");
        grid->addWidget(label_CameraTime, row, 0);
        grid->addWidget(line_CameraTime, row, 1);
        grid->addWidget(btn_Command, row++, 2);

        label_SysTime = label100("label_SysTime");
        dataTime_SysTime = make<QDateTimeEdit>(d, "dataTime_SysTime");
        dataTime_SysTime->setWrapping(false);
        dataTime_SysTime->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        dataTime_SysTime->setDateTime(QDateTime(QDate(2020, 4, 13), QTime(11, 41, 32)));
        grid->addWidget(label_SysTime, row, 0);
        grid->addWidget(dataTime_SysTime, row++, 1, 1, 2);

        label_Enable = label100("label_Enable");
        check_Enable = make<QCheckBox>(d, "check_Enable");
        grid->addWidget(label_Enable, row, 0);
        grid->addWidget(check_Enable, row++, 1, 1, 2);

        label_IP = label100("label_IP");
        line_IP = make<QLineEdit>(d, "line_IP");
        grid->addWidget(label_IP, row, 0);
        grid->addWidget(line_IP, row++, 1, 1, 2);

        label_Time = make<QLabel>(d, "label_Time");
        label_Time->setFixedWidth(135);
        DSpinBox_Time_Interval = make<QDoubleSpinBox>(d, "DSpinBox_Time_Interval");
        grid->addWidget(label_Time, row, 0);
        grid->addWidget(DSpinBox_Time_Interval, row++, 1, 1, 2);

        label = make<QLabel>(d, "label");
        label->setMinimumWidth(100);
        cBox_TimeZone = make<QComboBox>(d, "cBox_TimeZone");
        cBox_TimeZone->setMinimumWidth(143);
        grid->addWidget(label, row, 0);
        grid->addWidget(cBox_TimeZone, row++, 1, 1, 2);
        grid->setColumnStretch(1, 1);
        grid->setColumnMinimumWidth(0, 135); // rows stay aligned whichever are shown
        v->addLayout(grid);
        v->addStretch(1);

        auto* buttons = new QHBoxLayout();
        buttons->setContentsMargins(0, 0, 14, 0);
        buttons->addStretch(1);
        btn_Restart = make<QPushButton>(d, "btn_Restart");
        btn_Cancle = make<QPushButton>(d, "btn_Cancle");
        // Push buttons in a QDialog are auto-default, so Return in the address or interval field
        // would otherwise also click one of them. Return should just finish the edit and send the
        // value.
        for (QPushButton* b : {btn_Close, btn_Command, btn_Restart, btn_Cancle})
            b->setAutoDefault(false);
        buttons->addWidget(btn_Restart);
        buttons->addWidget(btn_Cancle);
        v->addLayout(buttons);

        // The group's exclusivity concerns checkable buttons, so it acts on the two radio buttons.
        // Restart and Cancel are not checkable and keep working as ordinary push buttons.
        buttonGroup = new QButtonGroup(d);
        buttonGroup->setObjectName(QStringLiteral("buttonGroup"));
        buttonGroup->addButton(radio_Automatic);
        buttonGroup->addButton(Radio_Manual);
        buttonGroup->addButton(btn_Restart);
        buttonGroup->addButton(btn_Cancle);
        retranslateUi(d);
    }

    void retranslateUi(QDialog* d)
    {
        d->setWindowTitle(trNtpDialog("Dialog"));
        lab_NTP->setText(trNtpDialog("NTP"));
        label_Mode->setText(trNtpDialog("Time Mode"));
        radio_Automatic->setText(trNtpDialog("NTP"));
        Radio_Manual->setText(trNtpDialog("Manual"));
        label_CameraTime->setText(trNtpDialog("Camera Time"));
        btn_Command->setText(trNtpDialog("Get Camera Time"));
        label_SysTime->setText(trNtpDialog("System Time"));
        label_Enable->setText(trNtpDialog("NTP Enabled"));
        label_IP->setText(trNtpDialog("NTP Server IP"));
        label_Time->setText(trNtpDialog("NTP Time Interval (s)"));
        label->setText(trNtpDialog("Time Zone"));
        btn_Restart->setText(trNtpDialog("Restart"));
        btn_Cancle->setText(trNtpDialog("Cancel"));
    }
};

// The message set limits what the observer base asks for. The names in m_watched go together with
// the branches of refreshParam(): a new parameter needs an entry here and a branch there, or its
// updates are dropped.
NTPDialog::NTPDialog(QWidget* parent)
    : QDialog(parent),
      CObserver(QStringLiteral("NTPDialog"), messageSet({EN_MSG_CONNECTED, EN_MSG_CONNECT_FAILED, EN_MSG_DISCONNECTED,
                                                         EN_MSG_CLOSED_OFFLINE, EN_MSG_PARAM_UPDATE})),
      ui(new Form),
      m_watched({QStringLiteral("TimeSyncMode"), QStringLiteral("NTPServerIPAddress"),
                 QStringLiteral("NTPEnableCyclicSyn"), QStringLiteral("NTPSynInterval"),
                 QStringLiteral("TimeSyncSetTimeStamp"), QStringLiteral("NTPNowSysTime")})
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    ui->dataTime_SysTime->setDisplayFormat(QLatin1String(kTimeFormat));
    ui->btn_Restart->setProperty("highlight", true);
    ui->btn_Cancle->setProperty("highlight", false);
    ui->line_IP->setProperty("dialog", 1);
    ui->line_CameraTime->setProperty("dialog", 1);
    ui->cBox_TimeZone->setProperty("dialog", 1);

    connect(ui->btn_Restart, &QPushButton::clicked, this, &NTPDialog::btnRestartClicked);
    connect(ui->btn_Cancle, &QPushButton::clicked, this, &NTPDialog::btnCancleClicked);
    connect(ui->btn_Command, &QPushButton::clicked, this, &NTPDialog::btnCommandClicked);
    // clicked is used and not toggled, because setChecked() in applyMode() would trigger toggled
    // and write the mode just read back to the camera.
    connect(ui->radio_Automatic, &QRadioButton::clicked, this, &NTPDialog::radioAutoClicked);
    connect(ui->Radio_Manual, &QRadioButton::clicked, this, &NTPDialog::radioManulClicked);
    connect(ui->btn_Close, &QPushButton::clicked, this, &NTPDialog::btnCloseClicked);
    connect(ui->check_Enable, &QCheckBox::clicked, this, &NTPDialog::ntpEnableClicked);
    // editingFinished comes with Return or loss of focus, not with each key, so half-typed
    // addresses are not sent. Setting the text or value from code does not raise it.
    connect(ui->line_IP, &QLineEdit::editingFinished, this, &NTPDialog::on_setIP);
    connect(ui->DSpinBox_Time_Interval, &QDoubleSpinBox::editingFinished, this, &NTPDialog::on_timeInterval);
    connect(ui->dataTime_SysTime, &QDateTimeEdit::editingFinished, this, &NTPDialog::on_dateTimeChanged);
    // Unlike the signals above, this one also fires for changes made by code, which is why
    // refreshTimeZones() blocks the box's signals while filling it.
    connect(ui->cBox_TimeZone, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &NTPDialog::onTimeZoneChanged);
    showNtpRows();
    // A queued connection stores its arguments until delivery and needs the type registered by
    // this name first.
    qRegisterMetaType<CRvMessagePtr>("CRvMessagePtr");
    // Queued, so the slot touches the widgets in the dialog's own thread, whichever thread calls
    // update().
    connect(this, &NTPDialog::update_receive, this, &NTPDialog::OnUpdateReceive, Qt::QueuedConnection);
    // Begins with the camera controls disabled and m_closed set; setDevice() and showEvent() bring
    // them to life.
    onDeviceState(EN_MSG_DISCONNECTED);
}

NTPDialog::~NTPDialog()
{
    // A dialog can be destroyed without having been closed, so it is detached here as well, while
    // ui still exists.
    CDeviceManager::instance()->detach(this);
    delete ui;
}

void NTPDialog::retranslateUi() { ui->retranslateUi(this); }

// Also covers the time before setDevice() has supplied a camera.
bool NTPDialog::connected() const { return m_device && m_device->isConnected(); }

void NTPDialog::message(const QString& text, int icon) { showMessageBox(text, this, tavrin::MsgOk, icon); }

void NTPDialog::failure(const QString& text, const QString& reason)
{
    // The reason may hold a program's own message: plain text.
    showMessageBox(tavrin::escapeMessageText(reason.isEmpty() ? text : text + QLatin1Char('\n') + reason), this,
                   tavrin::MsgOk, tavrin::MsgCritical);
}

void NTPDialog::closeDialog()
{
    // Set before close(), since refreshNtpSettings() reads nothing while the dialog counts as
    // closed.
    m_closed = true;
    close();
}

void NTPDialog::setDevice(const CRvDevicePtr& device)
{
    if (device && device->isConnected()) {
        m_device = device;
        // A hidden dialog reads the camera when it is shown.
        if (isVisible())
            refreshFromCamera();
    } else {
        // A null or unconnected device does not replace m_device. The dialog takes the
        // disconnected state and closes.
        onDeviceState(EN_MSG_DISCONNECTED);
    }
}

void NTPDialog::showEvent(QShowEvent* event)
{
    // Has to come before the refresh: with m_closed still set, refreshNtpSettings() would return
    // without reading.
    m_closed = false;
    // Enables all the listed controls first. The refresh after it may disable the camera time
    // field again when the camera does not allow writing, so the order matters.
    onDeviceState(connected() ? EN_MSG_CONNECTED : EN_MSG_DISCONNECTED);
    refreshFromCamera();
    CDeviceManager::instance()->attach(this);
    QDialog::showEvent(event);
}

void NTPDialog::closeEvent(QCloseEvent* event)
{
    // A close by the window system does not pass through closeDialog(), so the mark and the
    // detaching are done here too.
    m_closed = true;
    CDeviceManager::instance()->detach(this);
    QDialog::closeEvent(event);
}

void NTPDialog::onDeviceState(int code)
{
    // Cancel and the close button are left out: they must work without a camera, and Cancel also
    // stops the NTP server.
    QWidget* controls[] = {ui->radio_Automatic, ui->Radio_Manual,   ui->check_Enable,
                           ui->btn_Command,     ui->line_CameraTime, ui->dataTime_SysTime,
                           ui->line_IP,         ui->DSpinBox_Time_Interval, ui->btn_Restart};
    switch (code) {
    case EN_MSG_CONNECTED:
        for (QWidget* w : controls)
            w->setEnabled(true);
        break;
    case EN_MSG_CONNECT_FAILED:
    case EN_MSG_DISCONNECTED:
    case EN_MSG_CLOSED_OFFLINE:
        for (QWidget* w : controls)
            w->setEnabled(false);
        // The texts belong to the camera that is gone and must not appear as values of the next
        // one.
        ui->line_CameraTime->clear();
        ui->line_IP->clear();
        closeDialog();
        break;
    default: break;
    }
}

// Puts a mode read from the camera on screen: radio buttons and rows first, then the values for
// that mode. An empty or unknown symbol leaves everything as it was, which refreshParam() relies
// on after a failed read.
void NTPDialog::applyMode(const QString& symbol)
{
    if (symbol == QLatin1String("NTP")) {
        ui->radio_Automatic->setChecked(true);
        ui->Radio_Manual->setChecked(false);
        showNtpRows();
        refreshNtpSettings();
    } else if (symbol == QLatin1String("Manual")) {
        ui->Radio_Manual->setChecked(true);
        ui->radio_Automatic->setChecked(false);
        showManualRows();
        refreshCameraTime();
    }
}

void NTPDialog::refreshFromCamera()
{
    if (!connected())
        return;
    QString mode;
    // Without a readable mode it is unknown which rows apply, so nothing further is read, the time
    // zones included.
    if (!m_device->getParamEnumValue(QStringLiteral("TimeSyncMode"), mode))
        return;
    applyMode(mode);
    // Asked again because the connection may have ended during the reads in applyMode().
    if (connected())
        refreshTimeZones();
}

void NTPDialog::refreshTimeZones()
{
    // Filled without signals: only a user's choice writes the camera's time zone.
    const QSignalBlocker blocker(ui->cBox_TimeZone);
    ui->cBox_TimeZone->clear();
    QStringList zones;
    QString current;
    // Both the list and the current zone must be readable. Otherwise the box stays empty and
    // disabled, so no zone can be chosen by mistake.
    if (!m_device->getParamEnumList("NTPSynTimeZone", zones) ||
        !m_device->getParamEnumValue(QStringLiteral("NTPSynTimeZone"), current)) {
        ui->cBox_TimeZone->setEnabled(false);
        return;
    }
    ui->cBox_TimeZone->addItems(zones);
    const int index = zones.indexOf(current);
    // indexOf() gives -1 for a zone missing from the list, and the first entry is shown instead.
    // Since signals are blocked, that entry is not written to the camera.
    ui->cBox_TimeZone->setCurrentIndex(index >= 0 ? index : 0);
}

void NTPDialog::showNtpRows()
{
    for (QWidget* w : {static_cast<QWidget*>(ui->label_IP), static_cast<QWidget*>(ui->line_IP),
                       static_cast<QWidget*>(ui->label_Time), static_cast<QWidget*>(ui->DSpinBox_Time_Interval)})
        w->show();
    // The constructor calls this before a camera is set; the enable and system time rows then stay
    // as they are.
    if (m_device) {
        bool cyclic = false;
        // Only readability counts here: a camera that cannot report the switch gets no row for it.
        // The state itself is set by refreshNtpSettings().
        const bool readable = m_device->getParamBoolValue(QStringLiteral("NTPEnableCyclicSyn"), cyclic);
        ui->label_Enable->setVisible(readable);
        ui->check_Enable->setVisible(readable);
        ui->label_SysTime->hide();
        ui->dataTime_SysTime->hide();
    }
}

// Counterpart of showNtpRows(). The camera time and time zone rows are touched by neither, so they
// remain in both modes.
void NTPDialog::showManualRows()
{
    for (QWidget* w : {static_cast<QWidget*>(ui->check_Enable), static_cast<QWidget*>(ui->label_Enable),
                       static_cast<QWidget*>(ui->label_IP), static_cast<QWidget*>(ui->line_IP),
                       static_cast<QWidget*>(ui->label_Time), static_cast<QWidget*>(ui->DSpinBox_Time_Interval)})
        w->hide();
    ui->label_SysTime->show();
    ui->dataTime_SysTime->show();
}

void NTPDialog::refreshServerAddress()
{
    int64_t address = 0;
    // A failed read empties the field but keeps the last good address in m_serverText.
    if (!m_device->getParamIntValue(QStringLiteral("NTPServerIPAddress"), address)) {
        ui->line_IP->clear();
        return;
    }
    // The parameter arrives as a signed 64-bit number while an address has 32 bits. The mask drops
    // the upper half, so a sign-extended -1 becomes 0xFFFFFFFF.
    m_serverText = QString::fromStdString(ipToStdString(static_cast<uint32_t>(address & 0xFFFFFFFF)));
    ui->line_IP->setText(m_serverText);
}

bool NTPDialog::refreshNtpSettings()
{
    if (!m_device || m_closed)
        return false;
    bool cyclic = false;
    // A failed read counts as not enabled, whatever the flag holds.
    ui->check_Enable->setChecked(m_device->getParamBoolValue(QStringLiteral("NTPEnableCyclicSyn"), cyclic) && cyclic);
    refreshServerAddress();
    SParamInfo info;
    // Starts from zeros, so a field that getValue() leaves alone does not hold stack contents.
    std::memset(&info, 0, sizeof(info));
    if (m_device->getValue(QStringLiteral("NTPSynInterval"), info) != 0)
        return false;
    // The range has to be set before the value, because the spin box clamps to it. With Qt's
    // initial maximum of 99.99, an interval of 3600 would be shown as 99.99.
    ui->DSpinBox_Time_Interval->setMaximum(info.floatMax);
    ui->DSpinBox_Time_Interval->setMinimum(info.floatMin);
    ui->DSpinBox_Time_Interval->setValue(info.floatValue);
    return true;
}

// Turns a text of microseconds since 1970 in UTC into local time with millisecond precision. For
// "1500000123456", s is 1500000 and m is 1500000123 - 1500000000 = 123, so the time is 1500000123
// ms and the last 456 microseconds are dropped. Empty, unreadable or negative text gives the start
// of 1970 UTC.
QDateTime NTPDialog::timeStampToLocal(const QString& text)
{
    bool ok = false;
    qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok || v < 0)
        v = 0;
    const qint64 s = v / 1000000;
    const qint64 m = v / 1000 - 1000 * s;
    return QDateTime::fromMSecsSinceEpoch(s * 1000 + m, Qt::UTC).toLocalTime();
}

// Reverse of timeStampToLocal(): toMSecsSinceEpoch() already takes the time zone out, and the
// factor 1000 gives microseconds. 1500000123 ms becomes "1500000123000".
QString NTPDialog::localToTimeStamp(const QDateTime& local)
{
    return QString::number(local.toMSecsSinceEpoch() * 1000);
}

bool NTPDialog::refreshCameraTime()
{
    if (!m_device)
        return false;
    QString text;
    // The cleared text makes the field show the start of 1970, so a failed read does not leave an
    // old time that looks current.
    if (!m_device->getParamStringValue(QStringLiteral("TimeSyncSetTimeStamp"), text))
        text.clear();
    ui->dataTime_SysTime->setDateTime(timeStampToLocal(text));
    // The field follows the access the camera reports for NTPNowSysTime, which can overrule the
    // general enabling in onDeviceState().
    ui->line_CameraTime->setEnabled(m_device->isPropertyWriteable("NTPNowSysTime"));
    return true;
}

void NTPDialog::radioAutoClicked(bool)
{
    // The rows change at once, even without a camera. The settings are read again only after the
    // mode was written, so they are the values the camera holds in NTP mode.
    showNtpRows();
    if (connected() && m_device->setParamEnumValue("TimeSyncMode", QStringLiteral("NTP")))
        refreshNtpSettings();
}

void NTPDialog::radioManulClicked(bool)
{
    showManualRows();
    // After a successful switch the edit field is loaded with the camera's own time stamp, so
    // manual editing starts from there.
    if (connected() && m_device->setParamEnumValue("TimeSyncMode", QStringLiteral("Manual")))
        refreshCameraTime();
}

void NTPDialog::btnCommandClicked(bool)
{
    if (!connected())
        return message(tr("Please connect camera!"), tavrin::MsgWarning);
    // The command must succeed before NTPNowSysTime is read, so that the text shown is the result
    // of this request and not of an earlier one.
    if (!m_device->setParamCmdValue("NTPShowSysTime"))
        return message(tr("set camera parameter failed!"), tavrin::MsgCritical);
    QString now;
    if (!m_device->getParamStringValue(QStringLiteral("NTPNowSysTime"), now))
        return message(tr("set camera parameter failed!"), tavrin::MsgCritical);
    // The time fetched is for display, so typing into the field is turned off.
    ui->line_CameraTime->setEnabled(false);
    ui->line_CameraTime->setText(now);
}

void NTPDialog::ntpEnableClicked(bool)
{
    if (!connected())
        return message(tr("Please connect camera!"), tavrin::MsgWarning);
    // The checkbox has already changed when clicked arrives, so isChecked() is the state the user
    // wants.
    if (!m_device->setParamBoolValue("NTPEnableCyclicSyn", ui->check_Enable->isChecked()))
        message(tr("Set NTP parameter failed!"), tavrin::MsgCritical);
}

void NTPDialog::on_setIP()
{
    if (!connected())
        return message(tr("Please connect camera!"), tavrin::MsgWarning);
    // Blanks around the address, easily picked up by pasting, are removed before the check.
    const QString text = ui->line_IP->text().trimmed();
    if (!isValidIpAddress(text.toStdString())) {
        // Nothing is written; the camera's address is shown again.
        refreshServerAddress();
        return message(tr("The NTP server IP address is invalid."), tavrin::MsgCritical);
    }
    // Takes the trimmed text after it has passed the check, so m_serverText does not receive an
    // invalid entry.
    m_serverText = text;
    if (!m_device->setParamIntValue("NTPServerIPAddress", int64_t(stdStringToIp(text.toStdString()))))
        message(tr("Set NTP parameter failed!"), tavrin::MsgCritical);
}

void NTPDialog::on_timeInterval()
{
    if (!connected())
        return message(tr("Please connect camera!"), tavrin::MsgWarning);
    // The spin box keeps the value inside the limits that refreshNtpSettings() took from the
    // camera, so no range check is needed here.
    if (!m_device->setParamDoubleValue("NTPSynInterval", ui->DSpinBox_Time_Interval->value()))
        message(tr("Set NTP parameter failed!"), tavrin::MsgCritical);
}

void NTPDialog::on_dateTimeChanged()
{
    if (!connected())
        return message(tr("Please connect camera!"), tavrin::MsgWarning);
    // The field holds local time, while the camera parameter takes microseconds in UTC as text;
    // the conversion does both steps.
    if (!m_device->setParamStringValue("TimeSyncSetTimeStamp", localToTimeStamp(ui->dataTime_SysTime->dateTime())))
        message(tr("Set NTP parameter failed!"), tavrin::MsgCritical);
}

void NTPDialog::onTimeZoneChanged(int index)
{
    // A combo box reports index -1 when it has no current entry, which is no choice to write.
    if (index < 0 || !connected())
        return;
    // The entry's text is written and not its index, so the order of the list does not matter to
    // the camera. A failure goes to the log without a message box.
    if (!m_device->setParamEnumValue("NTPSynTimeZone", ui->cBox_TimeZone->currentText()))
        LOG_ERROR("NtpDialog set NTPSynTimeZone fail");
}

void NTPDialog::btnRestartClicked(bool)
{
    tavrin::STimeServiceResult result;
    // The task fills result by reference and the code below reads it at once, so this depends on
    // runTask() returning after the task has ended. No camera is needed for it.
    LoadingWidget::runTask(this, tr("NTP Server"), tr("Starting the NTP server, please wait..."), [&result] {
        // A running server is stopped first to get a fresh start. The outcome of that stop is not
        // kept; what enableNtpServer() returns decides the message.
        if (tavrin::ntpServiceRunning())
            tavrin::disableNtpServer();
        result = tavrin::enableNtpServer();
    });
    if (result.ok)
        return message(tr("start NTP server succeed!"));
    const QString reason = tavrin::timeServiceFailureText(result);
    // The reason can have several lines. They are joined with " | " for a single log entry, on a
    // copy because replace() changes the string in place and the message box still needs the line
    // breaks.
    LOG_ERROR("start NTP server failed: %s", qPrintable(QString(reason).replace(QLatin1Char('\n'), QLatin1String(" | "))));
    failure(tr("start NTP server failed!"), reason);
}

void NTPDialog::btnCancleClicked(bool)
{
    bool running = false;
    tavrin::STimeServiceResult result;
    LoadingWidget::runTask(this, tr("NTP Server"), tr("Stopping the NTP server, please wait..."),
                           [&running, &result] {
                               // Remembered before the stop, because afterwards a stopped server
                               // could not be told from one that was not running. If none ran, the
                               // dialog closes without a message; otherwise success or failure is
                               // shown first.
                               running = tavrin::ntpServiceRunning();
                               if (running)
                                   result = tavrin::disableNtpServer();
                           });
    if (running && result.ok) {
        message(tr("Close  NTP server succeed!"));
    } else if (running) {
        const QString reason = tavrin::timeServiceFailureText(result);
        LOG_ERROR("close NTP server failed: %s", qPrintable(QString(reason).replace(QLatin1Char('\n'), QLatin1String(" | "))));
        failure(tr("Close NTP server failed!"), reason);
    }
    closeDialog();
}

void NTPDialog::btnCloseClicked(bool) { closeDialog(); }

// The return value tells whether a camera was set, not whether the trigger worked: a failed
// command shows its message and still gives true. In both cases the dialog is accepted.
bool NTPDialog::ntpTriggerOnce()
{
    if (!m_device)
        return false;
    if (m_device->setParamCmdValue("NTPSynTriggerOnce"))
        message(tr("Set NTP NTPSynTriggerOnce parameter succeed!"));
    else
        message(tr("Set NTP NTPSynTriggerOnce parameter failed!"), tavrin::MsgCritical);
    accept();
    return true;
}

void NTPDialog::update(CRvMessagePtr msg)
{
    if (!msg)
        return;
    // No widget is touched here, since the caller may be another thread. The shared message is
    // just passed on to OnUpdateReceive(), and the cases match the message set given in the
    // constructor.
    switch (msg->getType()) {
    case EN_MSG_CONNECTED:
    case EN_MSG_CONNECT_FAILED:
    case EN_MSG_DISCONNECTED:
    case EN_MSG_CLOSED_OFFLINE:
    case EN_MSG_PARAM_UPDATE: emit update_receive(msg); break;
    default: break;
    }
}

void NTPDialog::OnUpdateReceive(CRvMessagePtr msg)
{
    // Messages wait in the event queue, and meanwhile setDevice() may have chosen another camera.
    // Comparing the devices keeps a late disconnect of the old one from closing the dialog.
    if (!msg || !m_device || msg->getDevice() != m_device)
        return;
    const int code = msg->getType();
    if (code == EN_MSG_PARAM_UPDATE) {
        const updateParamItemPtr item = msg->getParamItem();
        // An update without an item, or for a parameter not shown here, is ignored.
        if (item && m_watched.contains(item->name))
            refreshParam(item->name);
        return;
    }
    onDeviceState(code);
}

// Re-reads a single parameter after the camera reported a change. The message supplies just the
// name; the value is read from the device.
void NTPDialog::refreshParam(const QString& name)
{
    if (!m_device)
        return;
    if (name == QLatin1String("TimeSyncMode")) {
        QString mode;
        if (!m_device->getParamEnumValue(name, mode))
            mode.clear();
        // A mode change also switches the rows and reloads the values of that mode, so it goes
        // through applyMode().
        applyMode(mode);
    }
    if (name == QLatin1String("NTPServerIPAddress"))
        refreshServerAddress();
    if (name == QLatin1String("NTPEnableCyclicSyn")) {
        bool cyclic = false;
        m_device->getParamBoolValue(name, cyclic);
        ui->check_Enable->setChecked(cyclic);
    }
    if (name == QLatin1String("NTPSynInterval")) {
        // The camera can change the access at run time. While the interval is read-only the box is
        // disabled and keeps its last value.
        if (m_device->isPropertyWriteable("NTPSynInterval")) {
            ui->DSpinBox_Time_Interval->setEnabled(true);
            // Begins with the value on screen, which stays there if the read fails.
            double value = ui->DSpinBox_Time_Interval->value();
            if (m_device->getParamDoubleValue(name, value))
                ui->DSpinBox_Time_Interval->setValue(value);
        } else {
            ui->DSpinBox_Time_Interval->setEnabled(false);
        }
    }
    if (name == QLatin1String("TimeSyncSetTimeStamp")) {
        QString text;
        if (!m_device->getParamStringValue(name, text))
            text.clear();
        ui->dataTime_SysTime->setDateTime(timeStampToLocal(text));
    }
    if (name == QLatin1String("NTPNowSysTime")) {
        QString text;
        if (!m_device->getParamStringValue(name, text))
            text.clear();
        ui->line_CameraTime->setText(text);
    }
}

void NTPDialog::mousePressEvent(QMouseEvent* event)
{
    // A frameless window has no system title bar to drag it by, so m_drag moves it. Press, move
    // and release must all be forwarded to it, and the base class still gets each event
    // afterwards.
    m_drag.press(this, event);
    QDialog::mousePressEvent(event);
}

void NTPDialog::mouseMoveEvent(QMouseEvent* event)
{
    m_drag.move(this, event);
    QDialog::mouseMoveEvent(event);
}

void NTPDialog::mouseReleaseEvent(QMouseEvent* event)
{
    m_drag.release(event);
    QDialog::mouseReleaseEvent(event);
}
