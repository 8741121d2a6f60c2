/*
 * Uploads an OCR model to a camera over TFTP and switches the camera's OcrEnable parameter. The
 * upgrade button copies the chosen file and a small info file into a temporary folder, serves that
 * folder, writes the info file's path into camera memory and issues the load command. A timer then
 * polls the camera's progress until it reads 100, a read fails or the time runs out. m_uploading
 * blocks a second start, and endUpload is the shared way out that closes the server, restores the
 * served folder and drops the copies.
 */
#include "UnitClientSetting/OcrSetting.h"

#include "LogicProcessor/Device/ParamInfo.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/Dialogs/CommonTitleBar.h"
#include "UIComponent/Dialogs/FormHelpers.h"
#include "UIComponent/Modal/ModalSeam.h"
#include "UIComponent/Services/TftpOpen.h"
#include "UIComponent/Widgets/SameSize.h"

#include "Pellor.h"
#include "Quernel/TftpConfig.h"
#include "SafeWrite.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Fixes the translation context, so texts set by the nested Form, which has no tr of its own, are
// found with the dialog's.
QString trOcrSetting(const char* text) { return QCoreApplication::translate("COcrSetting", text); }
} // namespace

// The pointers have no initial values and are valid only once setupUi has run, so nothing may read
// them earlier.
struct COcrSetting::Form {
    CCommonTitleBar* widgetTitleBar;
    QLabel* lab_Enable;
    QCheckBox* check_enable;
    QLabel* label_8;
    QLineEdit* lineEditLocation;
    QPushButton* btnLocation;
    QLabel* labStatus;
    QProgressBar* pro_progressBar;
    QLabel* labProcessStatus;
    QPushButton* btnOcrUpgrade;
    QPushButton* btnCancle;

    template <typename T>
    static T* make(QWidget* parent, const char* name) { return tavrin::makeNamed<T>(parent, name); }

    void setupUi(QDialog* d)
    {
        d->setObjectName(QStringLiteral("COcrSetting"));
        d->resize(460, 260);
        auto* v = new QVBoxLayout(d);
        v->setContentsMargins(0, 0, 0, 14);
        v->setSpacing(0);
        widgetTitleBar = new CCommonTitleBar(d);
        widgetTitleBar->setObjectName(QStringLiteral("widgetTitleBar"));
        v->addWidget(widgetTitleBar);
        auto* grid = new QGridLayout();
        grid->setContentsMargins(24, 18, 24, 10);
        grid->setHorizontalSpacing(10);
        grid->setVerticalSpacing(14);
        lab_Enable = make<QLabel>(d, "lab_Enable");
        check_enable = make<QCheckBox>(d, "check_enable");
        grid->addWidget(lab_Enable, 0, 0);
        grid->addWidget(check_enable, 0, 1, 1, 2);
        label_8 = make<QLabel>(d, "label_8");
        lineEditLocation = make<QLineEdit>(d, "lineEditLocation");
        btnLocation = make<QPushButton>(d, "btnLocation");
        // In a dialog, push buttons are auto-default unless told otherwise, and pressing Enter
        // could then open the file picker.
        btnLocation->setAutoDefault(false);
        grid->addWidget(label_8, 1, 0);
        grid->addWidget(lineEditLocation, 1, 1);
        grid->addWidget(btnLocation, 1, 2);
        labStatus = make<QLabel>(d, "labStatus");
        pro_progressBar = make<QProgressBar>(d, "pro_progressBar");
        grid->addWidget(labStatus, 2, 0);
        grid->addWidget(pro_progressBar, 2, 1, 1, 2);
        labProcessStatus = make<QLabel>(d, "labProcessStatus");
        grid->addWidget(labProcessStatus, 3, 1, 1, 2);
        grid->setColumnStretch(1, 1);
        grid->setColumnMinimumWidth(0, 110);
        v->addLayout(grid);
        v->addStretch(1);
        auto* buttons = new QHBoxLayout();
        buttons->setContentsMargins(0, 0, 14, 0);
        buttons->addStretch(1);
        btnOcrUpgrade = make<QPushButton>(d, "btnOcrUpgrade");
        btnCancle = make<QPushButton>(d, "btnCancle");
        // Keeps Enter from starting an upload or closing the dialog by accident.
        for (QPushButton* b : {btnOcrUpgrade, btnCancle})
            b->setAutoDefault(false);
        btnOcrUpgrade->setProperty("highlight", true);
        btnCancle->setProperty("highlight", false);
        tavrin::keepSameSize({btnOcrUpgrade, btnCancle});
        lineEditLocation->setProperty("dialog", 1);
        buttons->addWidget(btnOcrUpgrade);
        buttons->addWidget(btnCancle);
        v->addLayout(buttons);
        // Comes last because it writes to widgets that must all have been created by then.
        retranslateUi();
    }

    void retranslateUi()
    {
        lab_Enable->setText(trOcrSetting("OCR Enabled"));
        check_enable->setText(trOcrSetting("CheckBox"));
        label_8->setText(trOcrSetting("Location"));
        labStatus->setText(trOcrSetting("Upgrade Status"));
        btnOcrUpgrade->setText(trOcrSetting("Upgrade"));
        btnCancle->setText(trOcrSetting("Cancle"));
    }
};

// setupUi has to run first, since everything after it works on the widgets it creates.
COcrSetting::COcrSetting(QWidget* parent, quint16 port) : CCommonDlg(parent), ui(new Form), m_port(port)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    ui->pro_progressBar->setOrientation(Qt::Horizontal);
    ui->pro_progressBar->setRange(0, 100);
    ui->pro_progressBar->setValue(0);
    // Qt replaces %p with the percentage, so 42 is shown as "42%" after four spaces.
    ui->pro_progressBar->setFormat(QStringLiteral("    %p%"));
    // The path cannot be typed; it comes from the file picker, which also fills the model name and
    // folder.
    ui->lineEditLocation->setEnabled(false);
    m_timer.setInterval(2000);
    connect(&m_timer, &QTimer::timeout, this, &COcrSetting::onStatusUpdateTimer);
    connect(ui->btnLocation, &QPushButton::clicked, this, &COcrSetting::onbtnLocationClicked);
    connect(ui->btnOcrUpgrade, &QPushButton::clicked, this, &COcrSetting::onbtnOcrUpgradeClicked);
    connect(ui->btnCancle, &QPushButton::clicked, this, &COcrSetting::onbtnCancleClicked);
    connect(this, &COcrSetting::processValue, this, &COcrSetting::setProcess);
    // clicked reports user actions only, so setDevice can show the cached state without writing it
    // back to the camera.
    connect(ui->check_enable, &QCheckBox::clicked, this, &COcrSetting::onClickCheckEnableOcr);
    ui->labProcessStatus->clear();
}

// Closing the dialog object ends a running upload too: the served folder is a setting shared
// through TftpConfig::instance and has to be put back.
COcrSetting::~COcrSetting()
{
    m_timer.stop();
    endUpload();
    delete ui;
}

void COcrSetting::retranslateUi()
{
    ui->retranslateUi();
    // The title is set only once a device is known, as setDevice does it first.
    if (m_device)
        ui->widgetTitleBar->setTitle(trOcrSetting("OCR Setting"));
}

void COcrSetting::message(const QString& text, int icon) { showMessageBox(text, this, tavrin::MsgOk, icon); }

void COcrSetting::setDevice(CRvDevicePtr device)
{
    // A null or disconnected device is ignored and the dialog keeps the one it had.
    if (!device || !device->isConnected())
        return;
    m_device = device;
    // Used twice during an upload: as the address the server binds to and as the server address
    // given to the camera.
    m_interfaceAddress = device->getInterfaceKey();
    ui->widgetTitleBar->setTitle(trOcrSetting("OCR Setting"));
    ui->widgetTitleBar->setMinButtonVisible(false);
    ui->widgetTitleBar->setMaxButtonVisible(false);
    ui->widgetTitleBar->setCloseButtonVisible(true);
    const SParamInfo cached = device->getCachedProperty("OcrEnable");
    ui->check_enable->setChecked(cached.boolValue);
    reset();
}

// Clears the selection, the progress and the timer, but leaves the server and the staged files
// alone; those are endUpload's part.
void COcrSetting::reset()
{
    m_lastProgress = 0;
    emit processValue(0);
    ui->labProcessStatus->clear();
    m_modelFolder.clear();
    m_modelName.clear();
    ui->lineEditLocation->clear();
    m_modelSize = 0;
    m_timer.stop();
    m_uploading = false;
}

void COcrSetting::endUpload()
{
    // The server closes and the folder served before the upload is served again.
    m_uploading = false;
    // The server pointer marks whether the served folder was changed. A call without an upload, or
    // a second call, therefore does not put an outdated folder back.
    if (m_server) {
        m_server->close();
        m_server.reset();
        tftp::TftpConfig::instance().setServerDir(m_previousServerDir);
    }
    // Destroying the temporary folder deletes the copies in it, so it waits until the server has
    // closed.
    m_staging.reset();
}

void COcrSetting::stopAndClose()
{
    endUpload();
    reset();
    close();
}

void COcrSetting::onbtnCancleClicked() { stopAndClose(); }

void COcrSetting::onbtnLocationClicked()
{
    // A new file may be picked during an upload: the running one serves its own copy, so the
    // choice counts for the next, and the shown progress is left alone.
    if (!m_uploading) {
        m_lastProgress = 0;
        emit processValue(0);
        ui->labProcessStatus->clear();
    }
    const QString path = tavrin::getOpenFileName(this, trOcrSetting("Import Config"), QString(), QString());
    // Cancelling the picker drops the earlier selection as well.
    if (path.isEmpty()) {
        m_modelName.clear();
        m_modelFolder.clear();
        m_modelSize = 0;
        ui->lineEditLocation->clear();
        return;
    }
    ui->lineEditLocation->setText(path);
    const QFileInfo info(path);
    if (info.exists()) {
        m_modelName = info.fileName();
        // The trailing slash lets folder and name be joined directly: "/data/" and "a.bin" give
        // "/data/a.bin".
        m_modelFolder = info.absolutePath() + "/";
        m_modelSize = info.size();
    }
}

// Checks, stages, serves and then tells the camera, in that order; each failure shows a message
// and returns. Once the server exists, failures go through endUpload so that the earlier served
// folder comes back.
void COcrSetting::onbtnOcrUpgradeClicked()
{
    if (m_uploading)
        return message(trOcrSetting("OCR file is importing"));
    m_lastProgress = 0;
    emit processValue(0);
    ui->labProcessStatus->clear();
    if (!m_device || !m_device->isConnected())
        return message(trOcrSetting("camera is not connect!"), tavrin::MsgWarning);
    if (m_modelName.isEmpty() || m_modelFolder.isEmpty())
        return message(trOcrSetting("Please select ocr file!"));
    const QString model = m_modelFolder + m_modelName;
    if (!QFile::exists(model))
        return message(trOcrSetting("OCR file is not exist!"), tavrin::MsgCritical);
    m_timer.stop();
    // Must run before the current server folder is saved below, or a leftover staging folder could
    // be recorded as the one to return to.
    endUpload();

    // The model and its info file are staged in a folder only this user can read;
    // that folder alone is served, to the camera alone.
    m_staging = std::make_unique<QTemporaryDir>();
    const QString folder = stagingFolder();
    const QString infoPath = folder + m_infoName;
    // The copy is tried only if the temporary folder was created.
    bool staged = m_staging->isValid() && QFile::copy(model, folder + m_modelName);
    if (staged) {
        // The length is taken from the staged copy, so it matches the file served even if the
        // original changed after it was picked. A 1024-byte a.bin gives "filename=a.bin" and
        // "filelength=1024", each line ended by CR and LF.
        const QByteArray text = "filename=" + m_modelName.toUtf8() + "\r\nfilelength=" +
                                QByteArray::number(QFileInfo(folder + m_modelName).size()) + "\r\n";
        // Whole or not at all: a cut info file must not go out to the reader.
        staged = tavrin::writeFileSafely(infoPath, text);
    }
    if (!staged) {
        LOG_ERROR("COcrSetting staging the OCR model failed");
        m_staging.reset();
        return message(trOcrSetting("Write OCR Info to camera fail!"), tavrin::MsgCritical);
    }
    // Saved before the folder is switched, because endUpload puts this value back.
    m_previousServerDir = tftp::TftpConfig::instance().serverDir();
    m_server = std::make_unique<tftp::Server>(QHostAddress(QHostAddress::Any), m_port);
    // The model and its info file alone, to the camera alone, from the address facing it.
    m_server->setAllowedFiles({m_modelName, m_infoName});
    tftp::TftpConfig::instance().setServerDir(folder);
    tavrin::STftpOpenRequest request;
    request.bindAddress = QHostAddress(m_interfaceAddress);
    request.readerAddress = QHostAddress(m_device->getCameraIP());
    QString reason;
    if (!tavrin::openTftpServerFor(this, *m_server, request, reason, "COcrSetting::onbtnOcrUpgradeClicked")) {
        endUpload();
        // The reason may hold the system's own message: plain text.
        showMessageBox(tavrin::escapeMessageText(trOcrSetting("Open TFTP Server failed!") + QLatin1Char('\n') + reason), this,
                       tavrin::MsgOk, tavrin::MsgCritical);
        return;
    }
    m_uploading = true;
    // The server is already open at this point because writeMemory ends with the load command,
    // after which the camera may ask for the files.
    if (!writeMemory(infoPath)) {
        endUpload();
        return message(trOcrSetting("Write OCR Info to camera fail!"), tavrin::MsgCritical);
    }
    // The time limit counts from the accepted load command, not from the button click.
    m_uploadStartedMs = QDateTime::currentMSecsSinceEpoch();
    m_timer.start();
}

// Hands over the info path, then the server address, and gives the load command last, so the
// camera has both when loading starts.
bool COcrSetting::writeMemory(const QString& infoPath)
{
    const QByteArray path = infoPath.toLocal8Bit();
    if (path.size() >= kInfoPathLength) {
        // The camera's field holds no longer path: it would not end in a zero.
        LOG_ERROR("COcrSetting OCR info path too long (%d bytes)", path.size());
        return false;
    }
    // The whole zero-filled field is written, so the path ends in a zero and no tail of a longer
    // earlier path remains.
    QByteArray field(kInfoPathLength, '\0');
    std::copy(path.begin(), path.end(), field.begin());
    if (m_device->writeMemory(kInfoPathAddress, field.constData(), kInfoPathLength) != 0)
        LOG_ERROR("COcrSetting write OCR_FILENAME_ADDR fail");
    if (!m_device->isConnected()) {
        LOG_ERROR("COcrSetting m_cameraSptr is disconnect");
        return false;
    }
    if (!m_device->setParamStringValue("LoadTftpSvrIp", m_interfaceAddress)) {
        LOG_ERROR("COcrSetting m_cameraSptr set LoadTftpSvrIp fail");
        return false;
    }
    if (!m_device->setParamCmdValue("LoadModel")) {
        LOG_ERROR("COcrSetting m_cameraSptr set LoadModel fail");
        return false;
    }
    return true;
}

// Each poll ends in one of four ways: read failure, success, timeout or waiting for the next tick.
// The first three stop the timer and release the server.
void COcrSetting::onStatusUpdateTimer()
{
    if (!m_uploading) {
        m_timer.stop();
        return;
    }
    unsigned char bytes[4] = {0, 0, 0, 0};
    if (!m_device || m_device->readMemoryNoOffset(kProgressAddress, bytes, 4) != 0) {
        ui->labProcessStatus->setText(trOcrSetting("upgrade failed!"));
        m_timer.stop();
        endUpload();
        return;
    }
    // The four bytes are big-endian: 00 00 00 64 gives 100. Widening before the shift keeps a high
    // first byte from overflowing a signed int.
    const quint32 value = (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8) | bytes[3];
    // Without the cap a value such as 0xFFFFFFFF would turn into -1 and pass the upper bound check
    // in setProcess.
    emit processValue(int(qMin<quint32>(value, 0x7FFFFFFF)));
    m_lastProgress = value;
    // Only exactly 100 counts as success; a larger value leaves the bar as it is, and polling goes
    // on until the time limit.
    if (value == 100) {
        ui->labProcessStatus->setText(trOcrSetting("upgrade success!"));
        m_timer.stop();
        endUpload();
        return;
    }
    // Checked after the success test, so a 100 read on a late poll still counts as success.
    if (QDateTime::currentMSecsSinceEpoch() - m_uploadStartedMs > m_uploadTimeoutMs) {
        ui->labProcessStatus->setText(trOcrSetting("upgrade failed!"));
        m_timer.stop();
        endUpload();
    }
}

void COcrSetting::onClickCheckEnableOcr(bool checked)
{
    if (!m_device)
        return message(trOcrSetting("camera is not connect!"), tavrin::MsgWarning);
    // setChecked does not emit clicked, so this correction does not call the handler again.
    if (!m_device->setParamBoolValue("OcrEnable", checked))
        ui->check_enable->setChecked(false);
}

void COcrSetting::setProcess(int value)
{
    // Values above 100 are not percentages, so the bar keeps its last reading.
    if (value <= 100)
        ui->pro_progressBar->setValue(value);
}
