/*
 * Lets the user start and stop an FTP server program, run as a separate process, from a frameless
 * dialog. Starting checks the account and root folder, ends any server still running, launches the
 * program with its settings as arguments, and waits until it reports its port and greets a
 * connection. Those waits run as a task off the GUI thread, so field texts are read before it and
 * widgets are touched after it. When the start fails because the process ended, the reason shown
 * is read from the lines it added to its log. A JSON settings file keeps the account and folder,
 * and a JSON status file keeps the state, which each showing of the dialog sets afresh from the
 * process list.
 */
#include "UIComponent/Services/FtpDialog.h"
#include "JsonReader.h"

#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/Dialogs/FormHelpers.h"
#include "UIComponent/Modal/LoadingWidget.h"
#include "UIComponent/Modal/ModalSeam.h"
#include "Utils/ChildProcess.h"
#include "Utils/DataFolders.h"
#include "Utils/ProcessList.h"

#include "LogicProcessor/Core/SaveNotice.h"
#include "Pellor.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QPushButton>
#include <QRegExpValidator>
#include <QStyle>
#include <QTcpSocket>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace {

// The context is the class name, so helpers outside the class find the same translations as the
// dialog itself.
QString trFtpDialog(const char* text) { return QCoreApplication::translate("FtpDialog", text); }

const int kMaxCredentialLength = 32;
// Pause between two looks at the process or two connection attempts in waitUntilServing.
const int kPollMs = 20;
// 1 MiB, the most that is read of a settings or status file, so an unexpectedly huge file cannot
// fill the memory.
const qint64 kMaxSettingsBytes = 1 << 20;


// A missing member and one that is not a string both give an empty string.
QString textMember(const QJsonObject& object, const char* name)
{
    return object.value(QLatin1String(name)).toString();
}

} // namespace

// The names are what the status file stores, so changing one changes the file format. A code
// outside 0 to 4 gives a null string.
QString ftpStatusName(int code)
{
    switch (code) {
    case FtpUnknown: return QStringLiteral("Unknown");
    case FtpStopped: return QStringLiteral("Stopped");
    case FtpStartPending: return QStringLiteral("StartPending");
    case FtpRunning: return QStringLiteral("Running");
    case FtpStopPending: return QStringLiteral("StopPending");
    default: return QString();
    }
}

// A file that cannot be opened gives the same empty result as an empty file; setFtpStatus then
// begins with a new object.
QByteArray readStatusFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(kMaxSettingsBytes);
}

bool writeStatusFile(const QByteArray& data, const QString& path)
{
    return tavrin::writeFileSafely(path, data);
}

bool setFtpStatus(int code, const QString& path)
{
    // Read, change, write back: {"ftp":{"status":"Stopped","x":1},"a":2} with code 3 becomes
    // {"ftp":{"status":"Running","x":1},"a":2}. Content that is not a JSON object is replaced by
    // one that holds only the status.
    const QJsonDocument doc = tavrin::parseJson(readStatusFile(path));
    QJsonObject root = doc.isObject() ? doc.object() : QJsonObject();
    QJsonObject ftp = root.value(QLatin1String("ftp")).toObject();
    ftp.insert(QStringLiteral("status"), ftpStatusName(code));
    // The object taken from root is a copy, so the changed one has to be put back.
    root.insert(QStringLiteral("ftp"), ftp);
    return writeStatusFile(QJsonDocument(root).toJson(QJsonDocument::Indented), path);
}

bool isValidFtpCredential(const QString& text)
{
    // The length counts UTF-16 units: 32 pass, 33 do not. Empty text is invalid here, so
    // startFtpServer tests for it separately to give it a message of its own.
    if (text.isEmpty() || text.size() > kMaxCredentialLength)
        return false;
    return !text.contains(QLatin1Char('@')) && !text.contains(QLatin1Char('/')) && !text.contains(QLatin1Char(':'));
}

// Holds plain pointers only. The widgets belong to the dialog's Qt object tree, so deleting a Form
// does not delete them.
struct FtpDialog::Form {
    QLabel* label;
    QPushButton* btn_Close;
    QFrame* line;
    QLabel* label_4;
    QLineEdit* line_UserName;
    QLabel* label_7;
    QLineEdit* line_Password;
    QToolButton* btn_ShowPassword;
    QLabel* label_3;
    QLineEdit* line_RootDir;
    QPushButton* btn_SelectDir;
    QLabel* label_2;
    QLineEdit* line_Port;
    QLabel* label_5;
    QCheckBox* check_Enable;
    QPushButton* btn_Cancle;
    QPushButton* btn_Restart;

    template <typename T>
    static T* make(QWidget* parent, const char* name) { return tavrin::makeNamed<T>(parent, name); }

    void setupUi(QDialog* d)
    {
        d->setObjectName(QStringLiteral("FtpDialog"));
        d->resize(573, 370);
        auto* v = new QVBoxLayout(d);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);

        auto* title = new QHBoxLayout();
        title->setContentsMargins(16, 0, 8, 0);
        label = make<QLabel>(d, "label");
        label->setFixedHeight(40);
        title->addWidget(label);
        title->addStretch(1);
        btn_Close = make<QPushButton>(d, "btn_Close");
        btn_Close->setFixedSize(24, 24);
        btn_Close->setFocusPolicy(Qt::NoFocus);
        title->addWidget(btn_Close);
        v->addLayout(title);
        line = tavrin::makeHLine(d, "line");
        line->setFrameShadow(QFrame::Plain);
        v->addWidget(line);

        auto* grid = new QGridLayout();
        grid->setContentsMargins(40, 26, 40, 0);
        grid->setHorizontalSpacing(20);
        grid->setVerticalSpacing(20);
        // Without an extra widget the field spans columns 1 and 2, as for the user name. With one,
        // the field takes column 1 and the small button column 2, so the right edges of all these
        // rows line up.
        auto row = [&](int r, QLabel* caption, QWidget* field, QWidget* extra = nullptr) {
            grid->addWidget(caption, r, 0);
            if (!extra) {
                grid->addWidget(field, r, 1, 1, 2);
                return;
            }
            grid->addWidget(field, r, 1);
            grid->addWidget(extra, r, 2);
        };
        label_4 = make<QLabel>(d, "label_4");
        line_UserName = make<QLineEdit>(d, "line_UserName");
        row(0, label_4, line_UserName);

        label_7 = make<QLabel>(d, "label_7");
        line_Password = make<QLineEdit>(d, "line_Password");
        // Must match the unchecked state of btn_ShowPassword, since only a toggle of that button
        // changes the echo mode later.
        line_Password->setEchoMode(QLineEdit::Password);
        btn_ShowPassword = make<QToolButton>(d, "btn_ShowPassword");
        btn_ShowPassword->setCheckable(true);
        btn_ShowPassword->setFixedSize(26, 26);
        btn_ShowPassword->setFocusPolicy(Qt::NoFocus);
        row(1, label_7, line_Password, btn_ShowPassword);

        label_3 = make<QLabel>(d, "label_3");
        line_RootDir = make<QLineEdit>(d, "line_RootDir");
        btn_SelectDir = make<QPushButton>(d, "btn_SelectDir");
        btn_SelectDir->setFixedSize(26, 26);
        btn_SelectDir->setFocusPolicy(Qt::NoFocus);
        row(2, label_3, line_RootDir, btn_SelectDir);

        label_2 = make<QLabel>(d, "label_2");
        line_Port = make<QLineEdit>(d, "line_Port");
        line_Port->setFixedWidth(60);
        grid->addWidget(label_2, 3, 0);
        grid->addWidget(line_Port, 3, 1, Qt::AlignLeft);

        label_5 = make<QLabel>(d, "label_5");
        check_Enable = make<QCheckBox>(d, "check_Enable");
        grid->addWidget(label_5, 4, 0);
        grid->addWidget(check_Enable, 4, 1, Qt::AlignLeft);
        // Only the field column grows with the dialog; captions and buttons keep their width.
        grid->setColumnStretch(1, 1);
        v->addLayout(grid);
        v->addStretch(1);

        auto* bottom = new QWidget(d);
        bottom->setObjectName(QStringLiteral("widget_Buttons"));
        bottom->setFixedHeight(80);
        auto* buttons = new QHBoxLayout(bottom);
        buttons->setContentsMargins(40, 0, 40, 0);
        buttons->setSpacing(20);
        buttons->addStretch(1);
        btn_Restart = make<QPushButton>(bottom, "btn_Restart");
        btn_Cancle = make<QPushButton>(bottom, "btn_Cancle");
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a line
        // edit would then click one of them. Switching it off keeps Enter from restarting the
        // server or opening the folder chooser.
        for (QPushButton* b : {btn_Close, btn_SelectDir, btn_Restart, btn_Cancle}) {
            b->setAutoDefault(false);
            b->setFocusPolicy(Qt::NoFocus);
        }
        buttons->addWidget(btn_Restart);
        buttons->addWidget(btn_Cancle);
        v->addWidget(bottom);
        retranslateUi(d);
    }

    // The texts are set only here, so calling this again after a language change renews them all
    // without rebuilding the widgets.
    void retranslateUi(QDialog* d)
    {
        d->setWindowTitle(trFtpDialog("Dialog"));
        label->setText(trFtpDialog("FTP MODE"));
        label_4->setText(trFtpDialog("UserName"));
        label_7->setText(trFtpDialog("Password"));
        label_3->setText(trFtpDialog("Root Dir"));
        label_2->setText(trFtpDialog("FTP Port"));
        label_5->setText(trFtpDialog("FTP Status"));
        btn_Cancle->setText(trFtpDialog("Close"));
        btn_Restart->setText(trFtpDialog("Restart"));
        btn_ShowPassword->setToolTip(trFtpDialog("Show password"));
        btn_SelectDir->setToolTip(trFtpDialog("Choose the root folder"));
    }
};

namespace {
// The settings and status files beside the program, or below the user's data
// folder when the program folder is not writable.
FtpServerOptions programOptions()
{
    FtpServerOptions options;
    options.configPath = tavrin::dataFilePath(options.configPath);
    options.statusPath = tavrin::dataFilePath(options.statusPath);
    // The Conf folder may not exist yet below the user's data folder; mkpath also creates missing
    // parents.
    if (tavrin::dataInUserFolder())
        QDir().mkpath(QFileInfo(options.configPath).absolutePath());
    return options;
}
} // namespace

// Only this constructor moves the two paths with programOptions. Options handed to the other one
// are used as they are.
FtpDialog::FtpDialog(QWidget* parent) : FtpDialog(programOptions(), parent) {}

FtpDialog::FtpDialog(const FtpServerOptions& options, QWidget* parent)
    : QDialog(parent), ui(new Form), m_options(options)
{
    ui->setupUi(this);
    // An indicator, not a switch: the code sets it from what is known of the server process, and
    // the user cannot click it.
    ui->check_Enable->setEnabled(false);
    // The folder comes only from the settings file or the chooser, never from typing.
    ui->line_RootDir->setEnabled(false);
    // Accepts 0 to 65535 without leading zeros: the last alternatives cover 60000-64999,
    // 65000-65499, 65500-65529 and 65530-65535, so 65535 passes while 65536 and 080 do not. A
    // validator limits typing only; setText is not checked by it.
    ui->line_Port->setValidator(new QRegExpValidator(
        QRegExp(QStringLiteral("^([0-9]|[1-9]\\d|[1-9]\\d{2}|[1-9]\\d{3}|[1-5]\\d{4}|6[0-4]\\d{3}|65[0-4]\\d{2}|"
                               "655[0-2]\\d|6553[0-5])$"),
                Qt::CaseSensitive),
        ui->line_Port));
    ui->line_Port->setEnabled(false);
    for (QLineEdit* e : {ui->line_UserName, ui->line_Password, ui->line_RootDir, ui->line_Port})
        e->setProperty("dialog", 1);
    ui->btn_Restart->setProperty("highlight", true);
    ui->btn_Cancle->setProperty("highlight", false);
    ui->btn_ShowPassword->setProperty("Show", false);
    loadConfig();
    // Without a frame there is no system title bar, hence the dialog's own close button and the
    // mouse handlers at the end.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);

    connect(ui->btn_Close, &QPushButton::clicked, this, &FtpDialog::On_btn_Close_Clicked);
    connect(ui->btn_SelectDir, &QPushButton::clicked, this, &FtpDialog::selectRootDir);
    connect(ui->btn_Restart, &QPushButton::clicked, this, &FtpDialog::startFtpServer);
    // This button stops the server and leaves the dialog open; btn_Close closes the dialog and
    // leaves the server running.
    connect(ui->btn_Cancle, &QPushButton::clicked, this, &FtpDialog::stopFtpServer);
    connect(ui->btn_ShowPassword, &QToolButton::toggled, this, &FtpDialog::onShowPasswordClicked);
}

// Frees the pointer holder only; the widgets go with the QDialog base.
FtpDialog::~FtpDialog() { delete ui; }

void FtpDialog::retranslateUi() { ui->retranslateUi(this); }

// Where the executable lies. Together with the program name it also identifies the running server
// for the process functions, so start, stop and showEvent must all use the same value.
QString FtpDialog::programDir() const
{
    return m_options.programDir.isEmpty() ? QCoreApplication::applicationDirPath() : m_options.programDir;
}

// The started server's current folder and the base of its Log folder; it may differ from
// programDir.
QString FtpDialog::workingDir() const
{
    return m_options.workingDir.isEmpty() ? QCoreApplication::applicationDirPath() : m_options.workingDir;
}

void FtpDialog::On_btn_Close_Clicked(bool) { reject(); }

// Also called from the task in startFtpServer, off the GUI thread, so the statusWritten callback
// must not touch widgets.
void FtpDialog::writeStatus(int code)
{
    setFtpStatus(code, m_options.statusPath);
    if (m_options.statusWritten)
        m_options.statusWritten(code);
}

void FtpDialog::loadConfig()
{
    QFile file(m_options.configPath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonDocument doc = tavrin::parseJson(file.read(kMaxSettingsBytes));
    // Without usable settings the fields stay as they are. On a first run the port field is
    // therefore empty, and startFtpServer fills it from the options.
    if (!doc.isObject() || !doc.object().contains(QLatin1String("FtpConfig")))
        return;
    const QJsonObject config = doc.object().value(QLatin1String("FtpConfig")).toObject();
    ui->line_RootDir->setText(textMember(config, "rootDir"));
    ui->line_UserName->setText(textMember(config, "userName"));
    ui->line_Password->setText(textMember(config, "password"));
    ui->line_Port->setText(m_options.port);
}

bool FtpDialog::saveConfig()
{
    // The document is built anew from the fields, so the saved file holds the FtpConfig object and
    // nothing else.
    QJsonObject config;
    config.insert(QStringLiteral("rootDir"), ui->line_RootDir->text());
    config.insert(QStringLiteral("userName"), ui->line_UserName->text());
    config.insert(QStringLiteral("password"), ui->line_Password->text());
    config.insert(QStringLiteral("port"), ui->line_Port->text());
    QJsonObject root;
    root.insert(QStringLiteral("FtpConfig"), config);
    // The file holds the password: owner-only, and never readable by others on the way.
    tavrin::SaveOptions options;
    options.mode = 0600;
    tavrin::CallerTellsSaveFailure tells; // the caller's message is the notice
    return tavrin::saveFile(m_options.configPath, QJsonDocument(root).toJson(QJsonDocument::Indented), nullptr,
                            options);
}

void FtpDialog::showEvent(QShowEvent* event)
{
    // Reloading on each showing drops edits that were never saved; saving happens only after a
    // successful start.
    loadConfig();
    // Hides the password again if it was left visible: unchecking emits toggled, which resets the
    // echo mode.
    ui->btn_ShowPassword->setChecked(false);
    // The process list decides, not the status file, because the server outlives the dialog and
    // may have ended or been started meanwhile.
    const bool running = isProcessRunning(m_options.programName, programDir());
    writeStatus(running ? FtpRunning : FtpStopped);
    ui->check_Enable->setChecked(running);
    QDialog::showEvent(event);
}

void FtpDialog::onShowPasswordClicked(bool show)
{
    ui->line_Password->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password);
    ui->btn_ShowPassword->setProperty("Show", show);
    // Style sheet rules that select on a property are not evaluated again when the property
    // changes, so the button has to be polished anew.
    tavrin::repolish(ui->btn_ShowPassword);
}

void FtpDialog::selectRootDir()
{
    const QString dir =
        tavrin::getExistingDirectory(this, QString(), tavrin::chooserStartFolder(ui->line_RootDir->text()));
    // An empty result means the chooser was cancelled; the former folder stays.
    if (!dir.isEmpty())
        ui->line_RootDir->setText(dir);
}

QString FtpDialog::serverLogPath() const
{
    if (!m_options.logPath.isEmpty())
        return m_options.logPath;
    // Beside the program when its folder is writable, else in the user's data folder.
    const QString logName = QStringLiteral("TavrinFtpServer.log");
    const QString beside = QDir(workingDir()).filePath(QStringLiteral("Log"));
    // Created before the test, because a folder that does not exist counts as not writable.
    QDir().mkpath(beside);
    if (QFileInfo(beside).isWritable())
        return beside + QLatin1Char('/') + logName;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Log");
    QDir().mkpath(data);
    return data + QLatin1Char('/') + logName;
}

void FtpDialog::startFtpServer()
{
    // The fields are copied here on the GUI thread; the task below must not read widgets.
    const QString root = ui->line_RootDir->text();
    const QString user = ui->line_UserName->text();
    const QString password = ui->line_Password->text();
    QString port = ui->line_Port->text();

    auto refuse = [this](const char* text) { showMessageBox(trFtpDialog(text), this, tavrin::MsgOk, tavrin::MsgCritical); };
    // Only non-empty texts are tested here, so that an empty user name or password gets its own
    // message further down.
    if ((!user.isEmpty() && !isValidFtpCredential(user)) || (!password.isEmpty() && !isValidFtpCredential(password)))
        return refuse("password or userName is invalid.");
    if (root.isEmpty())
        return refuse("Root Dir is Empty.");
    if (user.isEmpty())
        return refuse("UserName is Empty.");
    if (password.isEmpty())
        return refuse("Password is Empty.");
    if (port.isEmpty()) {
        port = m_options.port;
        ui->line_Port->setText(port);
    }

    // Each argument is its own list item, so a root folder with spaces needs no quoting: "/srv/my
    // cams" is passed as "-r=/srv/my cams".
    QStringList args{QStringLiteral("-s"),
                           QStringLiteral("-r=%1").arg(root),
                           QStringLiteral("--port=%1").arg(port),
                           QStringLiteral("-u=%1").arg(user),
                           QStringLiteral("-p=%1").arg(password),
                           QStringLiteral("-w")};
    if (!m_options.address.isEmpty())
        args << QStringLiteral("--address=%1").arg(m_options.address);
    const QString program = QDir(programDir()).filePath(m_options.programName);
    const QString logPath = serverLogPath();
    const quint16 portNumber = quint16(port.toUInt());
    QString reason;
    bool started = false;
    // The old server's end, the start and the wait for the greeting run off the
    // GUI thread behind the busy dialog; the status file is written in order.
    LoadingWidget::runTask(this, trFtpDialog("FTP Server"), trFtpDialog("Starting the FTP server, please wait..."), [&] {
        // The old server has to go first, or it would still hold the port the new one needs.
        killProcess(m_options.programName, programDir(), m_options.stopWaitMs);
        writeStatus(FtpUnknown);
        // The task captures started and reason by reference, and both are read right after
        // runTask, so runTask must not return before the task has ended.
        started = launchServer(program, args, logPath, portNumber, reason);
    });

    if (started) {
        writeStatus(FtpStartPending);
        // Settings are kept only once a server has started with them. A failed save warns but
        // leaves that server running.
        if (!saveConfig())
            showMessageBox(trFtpDialog("The FTP settings cannot be saved to %1.")
                               .arg(tavrin::escapeMessageText(m_options.configPath)),
                           this, tavrin::MsgOk, tavrin::MsgWarning);
        // The status is shown before the box that tells it.
        ui->check_Enable->setChecked(true);
        showMessageBox(trFtpDialog("Open FTP Server Successful"), this, tavrin::MsgOk, tavrin::MsgInformation);
    } else {
        // The reason can span several lines; joining them with " | " keeps the log entry on one.
        LOG_ERROR("Open FTP Server Failed: %s", qPrintable(QString(reason).replace(QLatin1Char('\n'), QLatin1String(" | "))));
        ui->check_Enable->setChecked(false);
        // The reason can contain text the server wrote, so the whole message is escaped before it
        // is shown.
        showMessageBox(tavrin::escapeMessageText(trFtpDialog("Open FTP Server Failed") + QLatin1Char('\n') + reason), this,
                       tavrin::MsgOk, tavrin::MsgCritical);
        writeStatus(FtpStopPending);
    }
}

namespace {

// The lines a log file gained after `offset` (at most 64 KiB of them).
QStringList linesSince(const QString& path, qint64 offset)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    if (f.size() < offset)
        offset = 0; // replaced meanwhile
    // Starts at the offset or 64 KiB before the end, whichever is later. With offset 1000, a file
    // of 5000 bytes is read from 1000 and one of 200000 from 134464, where the first line may be a
    // fragment.
    f.seek(qMax(offset, f.size() - (64 << 10)));
    QStringList lines;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

// Why the server did not come up, from what it wrote: the launcher's "error
// <kind>: <text>" line, else the last line of the server's own.
QString reasonFromLog(const QStringList& lines, const QString& port)
{
    // Not anchored at the line start, so a prefix before "[launcher]" does no harm. "[launcher]
    // error port-in-use: text" gives the kind "port-in-use" and the rest as text.
    static const QRegularExpression launcherError(QStringLiteral("\\[launcher\\] error ([a-z-]+): (.*)$"));
    static const QRegularExpression bookkeeping(QStringLiteral("\\[launcher\\] (serving |server ended|stopping on)"));
    // Searched from the end, so the newest launcher error wins.
    for (int i = lines.size() - 1; i >= 0; --i) {
        const QRegularExpressionMatch m = launcherError.match(lines.at(i));
        if (!m.hasMatch())
            continue;
        const QString kind = m.captured(1);
        if (kind == QLatin1String("permission"))
            return trFtpDialog("No permission to open port %1: ports below 1024 need root rights. Run Tavrin as root, or "
                       "have the administrator give the FTP server program the right to open them.")
                .arg(port);
        if (kind == QLatin1String("port-in-use"))
            return trFtpDialog("Port %1 is already in use by another program.").arg(port);
        return trFtpDialog("The FTP server stopped: %1").arg(m.captured(2));
    }
    // No launcher error was found: the last line that is not the launcher's routine bookkeeping is
    // the best hint.
    for (int i = lines.size() - 1; i >= 0; --i)
        if (!bookkeeping.match(lines.at(i)).hasMatch())
            return trFtpDialog("The FTP server stopped: %1").arg(lines.at(i));
    return trFtpDialog("The FTP server stopped without a message.");
}

} // namespace

bool FtpDialog::launchServer(const QString& program, const QStringList& args, const QString& logPath, quint16 port,
                             QString& reason)
{
    const QString portText = QString::number(port);
    // Tested before starting so that a missing program gets a clearer message than a failed start.
    if (!QFileInfo(program).isExecutable()) {
        reason = trFtpDialog("The FTP server program %1 is missing.").arg(program);
        return false;
    }
    // Taken before the start, so that linesSince returns only what this run writes. A log that
    // does not exist yet has size 0.
    const qint64 logOffset = QFileInfo(logPath).size();
    // The launcher says on its standard output when the port is bound.
    int readyFd = -1;
    // Descriptor 1 is the child's standard output; readyFd receives this side's end of it, and
    // this method must close it on every path.
    const qint64 pid = tavrin::startDetachedProcessAndWait(
        program, args, workingDir(),
        {QStringLiteral("TAVRIN_FTP_LOG=") + logPath, QStringLiteral("TAVRIN_FTP_READY_FD=1")}, &readyFd);
    if (pid <= 0) {
        if (readyFd >= 0)
            ::close(readyFd);
        reason = trFtpDialog("The FTP server program %1 cannot be started.").arg(program);
        return false;
    }
    // Only borrows readyFd; it is closed here afterwards, whatever the result.
    const bool serving = waitUntilServing(quint32(pid), readyFd, port);
    if (readyFd >= 0)
        ::close(readyFd);
    if (serving)
        return true;
    // Still alive but not serving: it is ended so that no half-started server keeps the port. A
    // process that has already ended is explained from its log instead.
    if (isProcessAlive(quint32(pid))) {
        terminateProcess(quint32(pid), m_options.stopWaitMs);
        reason = trFtpDialog("The FTP server did not answer on port %1 within %2 s.")
                     .arg(portText)
                     .arg(m_options.startWaitMs / 1000.0);
        return false;
    }
    reason = reasonFromLog(linesSince(logPath, logOffset), portText);
    return false;
}

// The started launcher must say that it has bound the port, and its server must
// greet a connection.
bool FtpDialog::waitUntilServing(quint32 pid, int readyFd, quint16 port)
{
    QElapsedTimer timer;
    timer.start();
    // One deadline for both phases: with 5000 ms, a port reported after 1200 ms leaves 3800 ms for
    // the greeting. Never negative, because poll and the socket waits take a negative time as no
    // limit.
    const auto remaining = [&] { return int(qMax<qint64>(0, m_options.startWaitMs - timer.elapsed())); };
    // "ready <port>" on the pipe; its end without that line is a failed start.
    QByteArray said;
    bool ready = false;
    // Without a descriptor this phase is skipped and only the connection test decides.
    while (!ready && readyFd >= 0) {
        pollfd fd {readyFd, POLLIN, 0};
        // At most 100 ms at a time, so that the end of the process is noticed soon even if the
        // descriptor stays silent.
        const int n = ::poll(&fd, 1, qMin(remaining(), 100));
        if (n < 0 && errno != EINTR)
            return false;
        if (n > 0) {
            char buffer[256];
            const ssize_t got = ::read(readyFd, buffer, sizeof(buffer));
            if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
                // Closed without the line: the launcher is ending; its end is awaited so
                // that the caller reads its reason, not a time-out.
                while (isProcessAlive(pid) && remaining() > 0)
                    QThread::msleep(kPollMs);
                return false;
            }
            // Output beyond about 4 KiB is still read, so the child does not block on a full pipe,
            // but it is no longer kept.
            if (got > 0 && said.size() < 4096)
                said.append(buffer, int(got));
            // The line can arrive in pieces: after "ready 2" the newline is missing and the loop
            // goes on; "1\n" completes it. The output must begin with this word.
            ready = said.startsWith("ready ") && said.contains('\n');
        }
        if (!ready && (remaining() <= 0 || !isProcessAlive(pid)))
            return false;
    }
    const QHostAddress probeAddress = m_options.address.isEmpty() || QHostAddress(m_options.address).isNull()
                                          || QHostAddress(m_options.address) == QHostAddress::AnyIPv4
                                          ? QHostAddress(QHostAddress::LocalHost)
                                          : QHostAddress(m_options.address);
    while (isProcessAlive(pid)) {
        // Port 0 cannot be connected to, so it is never tried; the loop then ends with the
        // deadline or the process.
        if (port != 0) {
            QTcpSocket probe;
            probe.connectToHost(probeAddress, port);
            if (probe.waitForConnected(remaining())) {
                // The greeting may come in parts, so this waits for a whole line, an error or the
                // deadline.
                while (!probe.canReadLine() && remaining() > 0 && probe.waitForReadyRead(remaining())) {
                }
                // 220 is the FTP reply for a service that is ready for a new user. Accepting a
                // connection alone is not enough.
                if (probe.canReadLine() && probe.readLine(512).startsWith("220")) {
                    probe.abort();
                    // Another program on the same port could have sent the greeting, so the
                    // started process must still be alive.
                    return isProcessAlive(pid);
                }
            }
            probe.abort();
        }
        if (remaining() <= 0)
            return false;
        QThread::msleep(kPollMs);
    }
    return false;
}

void FtpDialog::stopFtpServer()
{
    // Asks the process list rather than the check box, which may be out of date if the server
    // ended by itself.
    if (!isProcessRunning(m_options.programName, programDir())) {
        showMessageBox(trFtpDialog("FTP service is closed!"), this, tavrin::MsgOk, tavrin::MsgInformation);
        return;
    }
    bool stopped = false;
    LoadingWidget::runTask(this, trFtpDialog("FTP Server"), trFtpDialog("Stopping the FTP server, please wait..."), [&] {
        stopped = killProcess(m_options.programName, programDir(), m_options.stopWaitMs);
    });
    if (stopped) {
        // The check box changes only once the server has really ended; after a failure it keeps
        // showing the former state.
        ui->check_Enable->setChecked(false);
        showMessageBox(trFtpDialog("Close  FTP server succeed!"), this, tavrin::MsgOk, tavrin::MsgInformation);
    } else {
        LOG_ERROR("Close FTP server failed: the server (%s) did not end", qPrintable(m_options.programName));
        showMessageBox(trFtpDialog("Close FTP server failed!"), this, tavrin::MsgOk, tavrin::MsgCritical);
    }
}

// The three mouse handlers pass their events to m_drag first, to move the frameless window, and
// then to QDialog for its normal handling.
void FtpDialog::mousePressEvent(QMouseEvent* event)
{
    m_drag.press(this, event);
    QDialog::mousePressEvent(event);
}

void FtpDialog::mouseMoveEvent(QMouseEvent* event)
{
    m_drag.move(this, event);
    QDialog::mouseMoveEvent(event);
}

void FtpDialog::mouseReleaseEvent(QMouseEvent* event)
{
    m_drag.release(event);
    QDialog::mouseReleaseEvent(event);
}
