/*
 * Runs the dialog that feeds pictures from the PC to the current camera over TFTP. One check box
 * opens m_server for that reader, the other switches the camera's ImageSource to PCClient, and
 * choosing files starts m_worker, whose signals bring the names that are then allowed on the
 * server and written to the camera. Worker signals and device messages come through queued
 * connections, so their slots run on the GUI thread. The observer is attached in showEvent;
 * closeEvent detaches it after stopping the worker, closing the server and asking the camera to
 * use its own pictures again.
 */
#include "UIComponent/Services/TftpDialog.h"

#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/Dialogs/FormHelpers.h"
#include "LogicProcessor/Images/InputImageFile.h"
#include "UIComponent/Modal/ModalSeam.h"
#include "UIComponent/Services/TftpOpen.h"
#include "Utils/DataFolders.h"

#include "Pellor.h"
#include "Quernel/TftpConfig.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Form is not a QObject and has no tr() of its own, so its texts and the dialog's messages share
// this one translation context.
QString trTftpDialog(const char* text) { return QCoreApplication::translate("TFTPDialog", text); }
// QLineEdit applies this limit to text set by code as well, so a longer value read from the camera
// is shown cut to 128 characters.
const int kMaxEditLength = 128;
} // namespace

// Plain pointers to the dialog's widgets. The widgets belong to the dialog through Qt's parent
// chain, so deleting the Form frees only this struct. The pointers are unset until setupUi has
// run, which must therefore be the first call on a new Form.
struct TFTPDialog::Form {
    QLabel* label_4;
    QToolButton* btn_Close;
    QFrame* line;
    QLabel* lab_Enable;
    QCheckBox* server_check_enable;
    QLabel* lab_Enable1;
    QCheckBox* check_enable;
    QLabel* label_2;
    QLineEdit* line_ImageUrl;
    QLabel* label_3;
    QLineEdit* line_ImageName;
    QPushButton* btn_openFile;
    QLabel* label_decodeTime;
    QDoubleSpinBox* spin_decodeTime;
    QLabel* label_log;

    template <typename T>
    static T* make(QWidget* parent, const char* name) { return tavrin::makeNamed<T>(parent, name); }

    void setupUi(QDialog* d)
    {
        d->setObjectName(QStringLiteral("TFTPDialog"));
        d->resize(542, 366);
        auto* v = new QVBoxLayout(d);
        v->setContentsMargins(0, 0, 0, 12);
        v->setSpacing(0);
        label_4 = make<QLabel>(d, "label_4");
        label_4->setFixedHeight(40);
        btn_Close = make<QToolButton>(d, "btn_Close");
        line = tavrin::addTitleRow(v, label_4, btn_Close);
        v->addStretch(1);

        auto* form = new QFormLayout();
        form->setVerticalSpacing(30);
        form->setHorizontalSpacing(12);
        form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        lab_Enable = make<QLabel>(d, "lab_Enable");
        lab_Enable->setFixedWidth(146);
        server_check_enable = make<QCheckBox>(d, "server_check_enable");
        form->addRow(lab_Enable, server_check_enable);
        lab_Enable1 = make<QLabel>(d, "lab_Enable1");
        check_enable = make<QCheckBox>(d, "check_enable");
        form->addRow(lab_Enable1, check_enable);
        label_2 = make<QLabel>(d, "label_2");
        line_ImageUrl = make<QLineEdit>(d, "line_ImageUrl");
        line_ImageUrl->setMinimumWidth(280);
        form->addRow(label_2, line_ImageUrl);
        label_3 = make<QLabel>(d, "label_3");
        line_ImageName = make<QLineEdit>(d, "line_ImageName");
        btn_openFile = make<QPushButton>(d, "btn_openFile");
        btn_openFile->setFixedWidth(30);
        // Push buttons in a QDialog are auto-default, so without this Return in the URL field
        // would also press the button and open the file chooser.
        btn_openFile->setAutoDefault(false);
        auto* nameRow = new QHBoxLayout();
        nameRow->setSpacing(6);
        nameRow->addWidget(line_ImageName, 1);
        nameRow->addWidget(btn_openFile);
        form->addRow(label_3, nameRow);
        label_decodeTime = make<QLabel>(d, "label_decodeTime");
        label_decodeTime->setFixedWidth(106);
        spin_decodeTime = make<QDoubleSpinBox>(d, "spin_decodeTime");
        // The range also bounds the worker's waitCount, which is this value cut to a whole number:
        // 1 to 30, and 3 unless the user changes it.
        spin_decodeTime->setRange(1, 30);
        spin_decodeTime->setValue(3);
        form->addRow(label_decodeTime, spin_decodeTime);
        auto* centre = new QHBoxLayout();
        centre->addStretch(1);
        centre->addLayout(form);
        centre->addStretch(1);
        v->addLayout(centre);
        v->addStretch(1);

        label_log = make<QLabel>(d, "label_log");
        label_log->setFixedWidth(500);
        // A run's end may name several pictures not fed, a line each.
        label_log->setTextFormat(Qt::PlainText);
        auto* bottom = new QHBoxLayout();
        bottom->addStretch(1);
        bottom->addWidget(label_log);
        bottom->addStretch(1);
        v->addLayout(bottom);
        line_ImageUrl->setProperty("dialog", 1);
        line_ImageName->setProperty("dialog", 1);
        spin_decodeTime->setProperty("dialog", 1);
        // Last, because it sets text on labels that must all exist by now.
        retranslateUi(d);
    }

    // Sets the fixed texts only. label_log is left alone, so a language change during a run keeps
    // the progress line on screen.
    void retranslateUi(QDialog* d)
    {
        d->setWindowTitle(trTftpDialog("Dialog"));
        label_4->setText(trTftpDialog("TFTP Config"));
        lab_Enable->setText(trTftpDialog("TFTP Server Enabled"));
        lab_Enable1->setText(trTftpDialog("TFTP Enabled"));
        label_2->setText(trTftpDialog("Image Url"));
        label_3->setText(trTftpDialog("Image Name"));
        label_decodeTime->setText(trTftpDialog("Decode Timeout"));
    }
};

// The order of m_watched matters: refreshFromCamera walks it front to back. ImageSource enables or
// clears all the inputs, after which ImageUrl and ImageName adjust their own according to whether
// the camera lets them be written.
TFTPDialog::TFTPDialog(QWidget* parent, const QHostAddress& serverAddress, quint16 serverPort)
    : QDialog(parent),
      CObserver(QStringLiteral("TFTPDialog"), messageSet({EN_MSG_CONNECTED, EN_MSG_CONNECT_FAILED, EN_MSG_DISCONNECTED,
                                                          EN_MSG_CLOSED_OFFLINE, EN_MSG_PARAM_UPDATE})),
      ui(new Form),
      m_server(serverAddress, serverPort),
      m_bindAddress(serverAddress),
      m_watched({QStringLiteral("ImageSource"), QStringLiteral("ImageUrl"), QStringLiteral("ImageName")})
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    ui->line_ImageUrl->setMaxLength(kMaxEditLength);
    ui->line_ImageName->setMaxLength(kMaxEditLength);
    // The name field is display only: it is filled from the camera or by a run, and no code here
    // enables it. Names are chosen with btn_openFile.
    ui->line_ImageName->setEnabled(false);
    ui->server_check_enable->setChecked(false);
    ui->label_log->clear();
    connect(ui->btn_openFile, &QPushButton::clicked, this, &TFTPDialog::onClickSelectImage);
    connect(ui->btn_Close, &QToolButton::clicked, this, &TFTPDialog::btnCloseClicked);
    connect(ui->line_ImageUrl, &QLineEdit::editingFinished, this, &TFTPDialog::onImageURLEditFinished);
    // Both boxes use clicked, which only a user action emits. The many setChecked calls that show
    // the current state therefore do not open the server or write to the camera.
    connect(ui->server_check_enable, &QCheckBox::clicked, this, &TFTPDialog::onClickServerCheckEnableTftpServer);
    connect(ui->check_enable, &QCheckBox::clicked, this, &TFTPDialog::onClickCheckEnable);
    // The worker emits from its own thread, while the slots touch widgets and the device pointer,
    // so delivery is queued to the GUI thread.
    connect(&m_worker, &LoadImageThread::updateImageNameAndLoad, this, &TFTPDialog::onUpdateImageNameAndLoad,
            Qt::QueuedConnection);
    connect(&m_worker, &LoadImageThread::showLog, this, &TFTPDialog::onLog, Qt::QueuedConnection);
    connect(&m_worker, &LoadImageThread::pictureNotFed, this, &TFTPDialog::onPictureNotFed, Qt::QueuedConnection);
    // A queued connection has to copy its arguments, so the message type must be known to Qt's
    // meta-type system before update_receive is connected.
    qRegisterMetaType<CRvMessagePtr>("CRvMessagePtr");
    connect(this, &TFTPDialog::update_receive, this, &TFTPDialog::OnUpdateReceive, Qt::QueuedConnection);
    // Stays disabled until showEvent finds a connected device or an EN_MSG_CONNECTED for the
    // current device arrives.
    ui->check_enable->setEnabled(false);
    clearImageInputs();
    close();
}

// Detaches first so that no new notification reaches a half-destroyed dialog, then ends the worker
// before the server it feeds. The camera's ImageSource is not changed here; that is done by
// endImageInput on closing or on a change of device.
TFTPDialog::~TFTPDialog()
{
    CDeviceManager::instance()->detach(this);
    stopWorker();
    m_server.close();
    delete ui;
}

void TFTPDialog::retranslateUi() { ui->retranslateUi(this); }

// m_device stays set after a connection is lost, so a non-null pointer alone does not mean that
// the camera can be read or written.
bool TFTPDialog::connected() const { return m_device && m_device->isConnected(); }

void TFTPDialog::message(const QString& text, int icon) { showMessageBox(text, this, tavrin::MsgOk, icon); }

// Blocks the calling thread until the run has ended. After it returns, the worker's fields can be
// filled for a new run.
void TFTPDialog::stopWorker()
{
    if (m_worker.isRunning()) {
        m_worker.requestInterruption();
        m_worker.wait();
    }
}

void TFTPDialog::failure(const QString& text, const QString& reason)
{
    // The reason may hold the system's own message: plain text.
    showMessageBox(tavrin::escapeMessageText(text + QLatin1Char('\n') + reason), this, tavrin::MsgOk,
                   tavrin::MsgCritical);
}

// The worker goes first, so that it does not go on feeding names to a closed server. Calling this
// with nothing running or open just leaves the box unticked.
void TFTPDialog::closeServer()
{
    stopWorker();
    m_server.close();
    ui->server_check_enable->setChecked(false);
}

void TFTPDialog::endImageInput()
{
    closeServer();
    // Without the server a reader on PC images would wait in the dark: it goes back to
    // its own pictures.
    if (!connected() || !isImageSourcePCClient())
        return;
    // The helper returns true on failure. In that case the box and the inputs keep their state,
    // since the camera has not accepted the change.
    if (setImageSourceFailed(false)) {
        LOG_ERROR("set ImageSource Camera fail: %s", qPrintable(m_device->getCameraKey()));
        message(trTftpDialog("set TFTP ImageSource param failed!"), tavrin::MsgCritical);
        return;
    }
    ui->check_enable->setChecked(false);
    clearImageInputs();
}

// Takes over a connected device. A null or unconnected one closes the dialog and leaves m_device
// as it is, so the close event still works on the previous reader.
void TFTPDialog::setDevice(const CRvDevicePtr& device)
{
    if (device && device->isConnected()) {
        // Must come before the assignment: endImageInput acts on m_device, and it is the previous
        // reader that has to leave PCClient. Passing the same device again leaves a running input
        // alone.
        if (m_device != device)
            endImageInput(); // the server answered the previous reader only
        m_device = device;
        // While hidden only the pointer is stored; showEvent does the refresh later.
        if (m_shown)
            refreshFromCamera();
        ui->label_log->clear();
    } else {
        ui->check_enable->setEnabled(false);
        clearImageInputs();
        close();
    }
}

// Empties and disables the picture inputs. The decode timeout is disabled but keeps its value, so
// the user's choice survives switching the input off and on.
void TFTPDialog::clearImageInputs()
{
    ui->line_ImageUrl->clear();
    ui->line_ImageName->clear();
    ui->label_log->clear();
    for (QWidget* w : {static_cast<QWidget*>(ui->line_ImageUrl), static_cast<QWidget*>(ui->line_ImageName),
                       static_cast<QWidget*>(ui->btn_openFile), static_cast<QWidget*>(ui->spin_decodeTime)})
        w->setEnabled(false);
}

void TFTPDialog::enableImageInputs()
{
    for (QWidget* w : {static_cast<QWidget*>(ui->line_ImageUrl), static_cast<QWidget*>(ui->btn_openFile),
                       static_cast<QWidget*>(ui->spin_decodeTime)})
        w->setEnabled(true);
}

void TFTPDialog::refreshFromCamera()
{
    if (!m_device)
        return message(trTftpDialog("camera is not connect!"), tavrin::MsgWarning);
    ui->server_check_enable->setChecked(m_server.isOpen());
    for (const QString& name : m_watched)
        refreshParam(name);
}

// Brings the widgets in line with one camera feature, called for each watched name on a full
// refresh and for a single name on a parameter message. Without a connection the widgets stay as
// they are, and other names are ignored.
void TFTPDialog::refreshParam(const QString& name)
{
    if (!connected())
        return;
    if (name == QLatin1String("ImageSource")) {
        if (isImageSourcePCClient()) {
            ui->check_enable->setChecked(true);
            enableImageInputs();
        } else {
            ui->check_enable->setChecked(false);
            clearImageInputs();
        }
    } else if (name == QLatin1String("ImageUrl")) {
        refreshImageUrl();
    } else if (name == QLatin1String("ImageName")) {
        refreshImageName();
    }
}

// A failed read counts as not being on PC images. m_device is used unchecked, so callers test
// connected() first.
bool TFTPDialog::isImageSourcePCClient()
{
    QString symbol;
    return m_device->getParamEnumValue(QStringLiteral("ImageSource"), symbol) && symbol == QLatin1String("PCClient");
}

// Shows the camera's ImageUrl and, when it is empty, proposes the PC's own address. The field is
// usable only if the feature is writeable and can be read.
void TFTPDialog::refreshImageUrl()
{
    if (!m_device->isPropertyWriteable("ImageUrl")) {
        ui->line_ImageUrl->setEnabled(false);
        return;
    }
    ui->line_ImageUrl->setEnabled(true);
    QString value;
    if (!m_device->getParamStringValue(QStringLiteral("ImageUrl"), value)) {
        ui->line_ImageUrl->setEnabled(false);
        return;
    }
    // A bare ":/" names no host, so it is not shown and the field keeps its present text.
    if (value == QLatin1String(":/"))
        return;
    if (!value.isEmpty()) {
        ui->line_ImageUrl->setText(value);
        return;
    }
    // The interface key is the PC address facing the reader; an address A gives "A:/". It is
    // written to the camera only if the field was empty too, otherwise it is just displayed.
    const QString text = m_device->getInterfaceKey() + QStringLiteral(":/");
    if (ui->line_ImageUrl->text().isEmpty())
        setImageUrlFailed(text);
    ui->line_ImageUrl->setText(text);
}

void TFTPDialog::refreshImageName()
{
    if (m_device->isPropertyWriteable("ImageName")) {
        ui->btn_openFile->setEnabled(true);
        QString value;
        if (m_device->getParamStringValue(QStringLiteral("ImageName"), value))
            ui->line_ImageName->setText(value);
    } else {
        ui->btn_openFile->setEnabled(false);
        ui->line_ImageName->setEnabled(false);
    }
}

// Like setImageUrlFailed, returns true when the camera refused the value, the reverse of the
// device's own setters. Neither checks m_device.
bool TFTPDialog::setImageSourceFailed(bool pcClient)
{
    return !m_device->setParamEnumValue("ImageSource", pcClient ? QStringLiteral("PCClient") : QStringLiteral("Camera"));
}

bool TFTPDialog::setImageUrlFailed(const QString& url)
{
    return !m_device->setParamStringValue("ImageUrl", url);
}

void TFTPDialog::onClickServerCheckEnableTftpServer(bool checked)
{
    if (!m_device) {
        message(trTftpDialog("camera is not connect!"), tavrin::MsgWarning);
        // Qt has already ticked the box when clicked is emitted, so each failing path has to take
        // the tick back.
        ui->server_check_enable->setChecked(false);
        return;
    }
    if (checked) {
        // Bound to the PC address facing the reader (unless one was given), for
        // that reader alone, serving only the files it is fed.
        tavrin::STftpOpenRequest request;
        request.readerAddress = QHostAddress(m_device->getCameraIP());
        // An unset address and both wildcard forms count as not given. With the constructor's
        // default, Any, the server binds the address in the interface key; a specific address is
        // used unchanged. Text that does not parse yields a null address, which openTftpServerFor
        // refuses.
        const bool anyAddress = m_bindAddress.isNull() || m_bindAddress == QHostAddress::Any
                                || m_bindAddress == QHostAddress::AnyIPv4;
        request.bindAddress = anyAddress ? QHostAddress(m_device->getInterfaceKey()) : m_bindAddress;
        m_server.setAllowedFiles({});
        QString reason;
        if (!tavrin::openTftpServerFor(this, m_server, request, reason, "TFTPDialog::onClickServerCheckEnableTftpServer")) {
            failure(trTftpDialog("Open TFTP Server failed!"), reason);
            ui->server_check_enable->setChecked(false);
        }
    } else {
        closeServer();
    }
}

void TFTPDialog::onClickCheckEnable(bool checked)
{
    if (!connected()) {
        message(trTftpDialog("camera is not connect!"), tavrin::MsgWarning);
        ui->check_enable->setChecked(false);
        return;
    }
    if (setImageSourceFailed(checked)) {
        message(trTftpDialog("set TFTP ImageSource param failed!"), tavrin::MsgCritical);
        ui->check_enable->setChecked(false);
        clearImageInputs();
        return;
    }
    if (checked) {
        enableImageInputs();
        // Reads the features back after the switch, which is also where an empty ImageUrl gets the
        // PC's address.
        refreshFromCamera();
    } else {
        clearImageInputs();
    }
}

// Sends the edited URL in the form the camera is given elsewhere, ending in ":/". For example "A"
// is sent as "A:/", while "A:/" goes out unchanged. Empty text is not sent, so the camera keeps
// its URL.
void TFTPDialog::onImageURLEditFinished()
{
    if (!connected())
        return message(trTftpDialog("set TFTP ImageUrl param failed!"), tavrin::MsgCritical);
    const QString text = ui->line_ImageUrl->text();
    if (text.isEmpty())
        return;
    m_lastImageUrl = text;
    QString url = text;
    if (!url.endsWith(QLatin1String(":/")))
        url += QStringLiteral(":/");
    if (setImageUrlFailed(url))
        message(trTftpDialog("set TFTP ImageURL param failed!"), tavrin::MsgCritical);
}

// Starts a run only with the server open, the camera on PC images and its stream open. A previous
// run is stopped before these checks, so it ends even if the user then cancels the chooser.
void TFTPDialog::onClickSelectImage(bool)
{
    if (!m_device)
        return message(trTftpDialog("camera is not connect!"), tavrin::MsgWarning);
    ui->label_log->clear();
    stopWorker();
    if (!ui->server_check_enable->isChecked())
        return message(trTftpDialog("TFTP Server is not enable!"), tavrin::MsgWarning);
    if (!ui->check_enable->isChecked())
        return message(trTftpDialog("TFTP property is not enable!"), tavrin::MsgWarning);
    if (!m_device->isStreamOpened())
        return message(trTftpDialog("Camera Stream is not play!"), tavrin::MsgWarning);
    const QStringList files = tavrin::getOpenFileNames(
        this, QString(), tavrin::chooserStartFolder(QString()),
        trTftpDialog("Image Files (*.png *.jpg *.jpeg *.bmp);;Binary Files (*.bin);;All Files (*.*)"));
    if (files.isEmpty())
        return;
    // Keeps the trailing slash: "/img/a.png" gives "/img/". The folder comes from the first file
    // and becomes both the server's directory and the worker's folder.
    const QString folder = files.first().left(files.first().lastIndexOf(QLatin1Char('/')) + 1);
    tftp::TftpConfig::instance().setServerDir(folder);
    // Each file is served from the moment its name goes to the camera.
    m_server.setAllowedFiles({});
    // All the fields are filled before start(), while no run is active, so the worker thread does
    // not read them half set.
    m_worker.stopFlag = false;
    m_worker.folder = folder;
    // The fraction is dropped: 3.75 gives 3.
    m_worker.waitCount = int(ui->spin_decodeTime->value());
    m_worker.files = files;
    m_worker.cameraKey = m_device->getCameraKey();
    m_worker.start(QThread::InheritPriority);
}

// Handles one name from the worker. Every path answers with acknowledgeImageName, and a new path
// must do so too. The failing paths answer before showing their message, so the worker's answer
// does not depend on the user closing the box.
void TFTPDialog::onUpdateImageNameAndLoad(QString loadString)
{
    if (!m_device) {
        m_worker.acknowledgeImageName(false);
        return message(trTftpDialog("camera is not connect!"), tavrin::MsgWarning);
    }
    // The part before the first colon is the file name: "a.png:x" gives "a.png". The camera
    // receives the whole string. The name is allowed before the camera is told, because the camera
    // may ask for the file at once.
    const QString served = loadString.section(QLatin1Char(':'), 0, 0);
    m_server.addAllowedFile(served);
    if (!m_device->setParamStringValue("ImageName", loadString)) {
        m_worker.stopFlag = true;
        m_worker.acknowledgeImageName(false);
        return message(trTftpDialog("set TFTP ImageName param failed!"), tavrin::MsgCritical);
    }
    const QString name = loadString.section(QLatin1Char(':'), 0, 0);
    ui->line_ImageName->setText(name);
    ui->label_log->setText(trTftpDialog("Inputing ") + name);
    infoToLogFile(name);
    m_worker.acknowledgeImageName(true);
}

// Needs a non-null m_device; its caller has checked that.
void TFTPDialog::infoToLogFile(const QString& name)
{
    InputFileLog::append(m_device->getDeviceTag(), {InputFileLog::inputLine(QDateTime::currentDateTime(), name)},
                         "TFTPDialog::infoToLogFile");
}

void TFTPDialog::onLog(QString text) { ui->label_log->setText(text); }

// Logs a skipped picture under its bare file name, without the folder. With no device there is no
// tag to log under, so the entry is dropped.
void TFTPDialog::onPictureNotFed(QString file, QString reason)
{
    if (!m_device)
        return;
    InputFileLog::append(m_device->getDeviceTag(),
                         {InputFileLog::notInputLine(QDateTime::currentDateTime(), QFileInfo(file).fileName(), reason)},
                         "TFTPDialog::infoToLogFile");
}

void TFTPDialog::btnCloseClicked(bool) { close(); }

// Filters on the notifying thread without touching widgets or m_device. It reads only the message
// and m_watched, which is const, and hands the rest over through the queued signal.
void TFTPDialog::update(CRvMessagePtr msg)
{
    if (!msg)
        return;
    switch (msg->getType()) {
    case EN_MSG_CONNECTED:
    case EN_MSG_CONNECT_FAILED:
    case EN_MSG_DISCONNECTED:
    case EN_MSG_CLOSED_OFFLINE: emit update_receive(msg); break;
    case EN_MSG_PARAM_UPDATE: {
        const updateParamItemPtr item = msg->getParamItem();
        if (item && m_watched.contains(item->name))
            emit update_receive(msg);
        break;
    }
    default: break;
    }
}

void TFTPDialog::OnUpdateReceive(CRvMessagePtr msg)
{
    // The device is compared here, not in update, because m_device belongs to the GUI thread and
    // may have changed while the message was queued.
    if (!msg || !m_device || msg->getDevice() != m_device)
        return;
    switch (msg->getType()) {
    case EN_MSG_CONNECTED:
        ui->check_enable->setEnabled(true);
        refreshFromCamera();
        break;
    case EN_MSG_CONNECT_FAILED:
    case EN_MSG_DISCONNECTED:
    case EN_MSG_CLOSED_OFFLINE:
        ui->check_enable->setEnabled(false);
        // Done explicitly because endImageInput, run by the close event, returns before clearing
        // the inputs when the device is no longer connected.
        clearImageInputs();
        close();
        break;
    case EN_MSG_PARAM_UPDATE:
        if (const updateParamItemPtr item = msg->getParamItem())
            refreshParam(item->name);
        break;
    default: break;
    }
}

void TFTPDialog::showEvent(QShowEvent* event)
{
    CDeviceManager::instance()->attach(this);
    if (connected()) {
        ui->check_enable->setEnabled(true);
    } else {
        ui->check_enable->setEnabled(false);
        clearImageInputs();
        close();
    }
    // Picks up a device that setDevice stored while the dialog was hidden. From m_shown on,
    // setDevice refreshes directly.
    refreshFromCamera();
    m_shown = true;
    QDialog::showEvent(event);
}

// The dialog closes even if the camera refuses to switch back; endImageInput then only reports it.
// It needs m_device and the widgets, so it runs before the base class handles the event.
void TFTPDialog::closeEvent(QCloseEvent* event)
{
    // The server and the image input end with the dialog.
    endImageInput();
    m_shown = false;
    CDeviceManager::instance()->detach(this);
    QDialog::closeEvent(event);
}

// The window is frameless and has no system title bar, so m_drag moves it from these three mouse
// handlers.
void TFTPDialog::mousePressEvent(QMouseEvent* event)
{
    m_drag.press(this, event);
    QDialog::mousePressEvent(event);
}

void TFTPDialog::mouseMoveEvent(QMouseEvent* event)
{
    m_drag.move(this, event);
    QDialog::mouseMoveEvent(event);
}

void TFTPDialog::mouseReleaseEvent(QMouseEvent* event)
{
    m_drag.release(event);
    QDialog::mouseReleaseEvent(event);
}
