// The FTP server dialog: settings and status files, the checks before a start,
// and starting, finding and stopping a real server (a copy of the program under
// a unique name) on an unprivileged loopback port.
#include "FtpFixture.h"
#include "Screens.h"
#include "ServiceFixture.h"

#include "UIComponent/Services/FtpDialog.h"
#include "Utils/DataFolders.h"
#include "Utils/ProcessList.h"
#include "UIComponent/Modal/ModalSeam.h"
#include "Unprivileged.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegExpValidator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ftptest;
using servicetest::MessageRecorder;

namespace {

// The program folder of a test: empty "Conf" and "Log", the current directory
// while the object lives.
class ProgramFolder {
public:
    // The current directory is read in the initialiser, before setCurrent() changes it, so
    // m_previous keeps the folder to go back to. While the object lives, relative names such as
    // "ServerStatus.dat" and "Conf/FtpConfig.ini" resolve inside the temporary folder.
    ProgramFolder() : m_previous(QDir::currentPath())
    {
        QDir().mkpath(path("Conf"));
        QDir().mkpath(path("Log"));
        QDir::setCurrent(m_dir.path());
    }
    // The body runs before the members are destroyed, so the process has left the folder by the
    // time m_dir deletes it.
    ~ProgramFolder() { QDir::setCurrent(m_previous); }
    QString root() const { return m_dir.path(); }
    QString path(const QString& sub) const { return m_dir.path() + "/" + sub; }

private:
    // QTemporaryDir removes the folder with its content on destruction, so whatever a test writes
    // below it needs no clean-up of its own.
    QTemporaryDir m_dir;
    QString m_previous;
};

// Text that is not JSON, or JSON that is an array, gives an empty object. Lookups in it then yield
// empty strings, so a broken file shows up as a failed comparison.
QJsonObject jsonObject(const QByteArray& text) { return QJsonDocument::fromJson(text).object(); }

// A copy of sleep under a unique name: a stand-in server process.
class SleeperProgram {
public:
    // The name is drawn once, so placing the same object in several folders gives programs that
    // differ by folder only. lookupPrefersTheProgramFolder() relies on this.
    SleeperProgram() : m_name(uniqueName(QStringLiteral("ftpsleep"))) {}
    // Copies the program into `folder` (made when missing); returns its path.
    QString placeIn(const QString& folder) const
    {
        // A failed copy is reported as an empty string, never as a path to a program that is not
        // there.
        QDir().mkpath(folder);
        return copyProgram(QStringLiteral("/bin/sleep"), folder, m_name) ? folder + "/" + m_name : QString();
    }
    QString name() const { return m_name; }

private:
    QString m_name;
};

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data supplies the rows of its
// namesake. init() and cleanup() run around each row, so every row gets a new program folder, a
// new server copy and an empty status list. Most tests build a FtpDialog from options(), click its
// buttons and compare the recorded message boxes, the status codes, the files and the processes.
class TestFtpDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFolder> m_program;
    // The server program under its unique name. Looking it up by that name and folder keeps a
    // server already running on the machine out of the tests.
    std::unique_ptr<ServerCopy> m_copy;
    // The codes passed to the statusWritten hook, in order. Tests clear it before a step to see
    // the codes of that step alone.
    QList<int> m_statuses;
    quint16 m_port = 0;

    // Needs init() to have run, as it reads m_copy, m_program and m_port. The paths of the
    // settings and status files keep their defaults, which the tests find relative to the current
    // directory. Tests change single fields of the returned value before they build the dialog.
    FtpServerOptions options()
    {
        FtpServerOptions o;
        o.programName = m_copy->name();
        o.programDir = m_copy->folder();
        o.workingDir = m_program->root();
        o.port = QString::number(m_port);
        // An upper limit for a slow machine. Tests that expect the time to run out set a shorter
        // one, since they have to wait for all of it.
        o.startWaitMs = 15000;
        o.stopWaitMs = 3000;
        // The hook captures this object, not the list, so a test may clear m_statuses while the
        // dialog is in use.
        o.statusWritten = [this](int code) { m_statuses << code; };
        return o;
    }

    // Finds a child by object name and type. A missing child, or one of another type, ends the
    // whole test program through qFatal(), so callers use the result without a null check.
    template <typename T>
    static T* w(QWidget& d, const char* name)
    {
        T* child = d.findChild<T*>(QLatin1String(name));
        if (!child)
            qFatal("no child %s", name);
        return child;
    }

    // Sets three edits and leaves the port alone; tests that start a server on m_port set
    // line_Port themselves. setText() also works on the edits the dialog keeps disabled.
    static void fill(FtpDialog& d, const QString& user, const QString& password, const QString& root)
    {
        w<QLineEdit>(d, "line_UserName")->setText(user);
        w<QLineEdit>(d, "line_Password")->setText(password);
        w<QLineEdit>(d, "line_RootDir")->setText(root);
    }

    // Makes the folder on the first call and writes the file again on later ones. The text of
    // hello.txt must match what the curl checks expect, including the final newline.
    QString servedRoot() const
    {
        const QString root = m_program->path("ftproot");
        QDir().mkpath(root);
        writeFile(root + "/hello.txt", "hello camera\n");
        return root;
    }

    // Reads by relative name and so depends on the current directory set by ProgramFolder. Tests
    // that move the status file elsewhere cannot use it.
    static QJsonObject statusDocument() { return jsonObject(readFile(QStringLiteral("ServerStatus.dat"))); }
    static QString statusText() { return statusDocument().value("ftp").toObject().value("status").toString(); }

    bool running() const { return isProcessRunning(m_copy->name(), m_copy->folder()); }

private slots:
    void initTestCase() { servicetest::applySkin(); }

    // A failed QVERIFY returns at once, so a test does not go on without a server copy or a port.
    // The program folder comes first because options() later takes the working directory from it.
    void init()
    {
        m_program = std::make_unique<ProgramFolder>();
        m_copy = std::make_unique<ServerCopy>();
        QVERIFY(m_copy->ok());
        m_port = freePort();
        // 0 stands for no port found; it is not a usable port here.
        QVERIFY(m_port != 0);
        // One test object serves all tests, so codes from the previous one would still be in the
        // list.
        m_statuses.clear();
    }

    // One kill ends one process, as closeStopsTheFirstOfTwo() shows, so the loop repeats up to
    // five times, each with a wait of up to 3 s, until no server of this copy is left.
    void cleanup()
    {
        // Only servers of this test's own copy: its name is unique.
        for (int i = 0; i < 5 && running(); ++i)
            killProcess(m_copy->name(), m_copy->folder(), 3000);
        QVERIFY(!running());
        // Both are released here and not left for init() to overwrite. An assignment builds the
        // new ProgramFolder first and destroys the old one after it, and that destructor would
        // then take the current directory away from the new folder.
        m_copy.reset();
        m_program.reset();
    }

    // The rows fix the rule: 1 to 32 UTF-16 code units, none of them '@', '/' or ':'. The limits
    // are tested on both sides, 32 against 33 and one character against none.
    void credentialCheck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("32 characters") << QString(32, 'a') << true;
        QTest::newRow("33 characters") << QString(33, 'a') << false;
        QTest::newRow("one character") << "x" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("@") << "cam@plant" << false;
        QTest::newRow("/") << "line/1" << false;
        QTest::newRow(":") << "a:b" << false;
        // The literal holds a single backslash followed by x, so the row covers a blank, a dot and
        // a backslash in one text.
        QTest::newRow("blank, dot, backslash") << "my user.1\\x" << true;
        const QString pair = QString::fromUtf8("\xF0\x9F\x93\xB7"); // two UTF-16 code units
        // The length counts code units, not visible characters: 16 x 2 = 32 just fits, while 17 x
        // 2 = 34 is refused although only 17 characters are seen.
        QTest::newRow("16 surrogate pairs = 32 units") << pair.repeated(16) << true;
        QTest::newRow("17 surrogate pairs = 34 units") << pair.repeated(17) << false;
    }
    void credentialCheck()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(isValidFtpCredential(text), valid);
    }

    // The rows fix the order of the checks: first a user name or password that is filled in but
    // invalid, then an empty root folder, an empty user name and an empty password. Several rows
    // break two rules at once to show which message wins.
    void refusals_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("message");
        const QString invalid = QStringLiteral("password or userName is invalid.");
        const QString a32(32, 'a'), a33(33, 'a');
        QTest::newRow("user of 33 before the empty root") << a33 << "pw" << "" << invalid;
        QTest::newRow("password of 33") << "cam" << a33 << "/tmp" << invalid;
        QTest::newRow("user with @") << "a@b" << "pw" << "/tmp" << invalid;
        QTest::newRow("password with /") << "cam" << "p/w" << "/tmp" << invalid;
        // An invalid password also wins over an empty root folder, as the user name of 33
        // characters does in the first row.
        QTest::newRow("password with :") << "cam" << "p:w" << "" << invalid;
        QTest::newRow("32 and 32, empty root") << a32 << a32 << "" << "Root Dir is Empty.";
        // Empty credentials do not count as invalid in the dialog, though isValidFtpCredential()
        // refuses an empty text. Each has its own message, which comes after the one for the root
        // folder.
        QTest::newRow("all empty: root first") << "" << "" << "" << "Root Dir is Empty.";
        QTest::newRow("user empty before password empty") << "" << "" << "/tmp" << "UserName is Empty.";
        QTest::newRow("user empty") << "" << "pw" << "/tmp" << "UserName is Empty.";
        QTest::newRow("password empty") << "cam" << "" << "/tmp" << "Password is Empty.";
        // An empty user name does not end the check of the credentials: the password is still
        // examined, and its message comes before "UserName is Empty.".
        QTest::newRow("empty user, invalid password") << "" << "x@y" << "/tmp" << invalid;
    }
    void refusals()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, root);
        QFETCH(QString, message);
        FtpDialog d(options());
        fill(d, user, password, root);
        // The recorder must exist before the click, since the box opens and is answered inside
        // click().
        MessageRecorder rec;
        w<QPushButton>(d, "btn_Restart")->click();
        // The whole list is compared, so a second message after the first refusal would fail the
        // test.
        QCOMPARE(rec.texts(), QStringList{message});
        // In these tests icon 3 goes with refusals and failures, 2 with a warning and 1 with
        // success.
        QCOMPARE(rec.boxes.first().icon, 3);
        QCOMPARE(rec.boxes.first().parent, &d);
        // A refusal comes before any side effect: no status code, no status file, no saved
        // settings and no process.
        QVERIFY(m_statuses.isEmpty());
        QVERIFY(!QFile::exists(QStringLiteral("ServerStatus.dat")));
        QVERIFY(!QFile::exists(QStringLiteral("Conf/FtpConfig.ini")));
        QVERIFY(!running());
    }

    // Accepted are whole numbers from 0 to 65535 without a leading zero. 65535 is the largest
    // 16-bit port and 65536 the first value past it.
    void portValidator_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("acceptable");
        QTest::newRow("0") << "0" << true;
        QTest::newRow("21") << "21" << true;
        QTest::newRow("65535") << "65535" << true;
        QTest::newRow("021") << "021" << false;
        QTest::newRow("65536") << "65536" << false;
        QTest::newRow("70000") << "70000" << false;
        QTest::newRow("-1") << "-1" << false;
    }
    void portValidator()
    {
        QFETCH(QString, text);
        QFETCH(bool, acceptable);
        FtpDialog d(options());
        const QValidator* v = w<QLineEdit>(d, "line_Port")->validator();
        QVERIFY(v);
        // validate() takes the cursor position by reference and so needs a variable; its value
        // afterwards is not used.
        int pos = 0;
        // Only Acceptable counts as accepted. A text the validator calls Intermediate, one that
        // could still become valid with more typing, counts as refused here.
        QCOMPARE(v->validate(text, pos) == QValidator::Acceptable, acceptable);
        // A new dialog keeps these fields disabled. The tests still fill them, because setText()
        // and setChecked() are not bound to the enabled state.
        QVERIFY(!w<QLineEdit>(d, "line_Port")->isEnabled());
        QVERIFY(!w<QLineEdit>(d, "line_RootDir")->isEnabled());
        QVERIFY(!w<QCheckBox>(d, "check_Enable")->isEnabled());
    }

    // Each row gives the file before the call, the code and the expected file. Together the rows
    // show the text for each code: 0 Unknown, 1 Stopped, 2 StartPending, 3 Running, 4 StopPending.
    void statusFile_data()
    {
        QTest::addColumn<QByteArray>("before"); // null: no file
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("no file") << QByteArray() << 2 << QByteArray(R"({"ftp":{"status":"StartPending"}})");
        // Text that cannot be parsed is replaced by a new document; nothing of it is kept.
        QTest::newRow("not JSON") << QByteArray("status=running\n") << 1 << QByteArray(R"({"ftp":{"status":"Stopped"}})");
        QTest::newRow("array") << QByteArray("[1,2]") << 3 << QByteArray(R"({"ftp":{"status":"Running"}})");
        // Only "status" inside "ftp" changes, from Running to Unknown. Its neighbour "since", the
        // "tftp" entry and "v" must survive, as others may keep their data in the same file.
        QTest::newRow("foreign members kept")
            << QByteArray(R"({"tftp":{"status":"Running","port":69},"ftp":{"status":"Running","since":"08:00"},"v":2})")
            << 0 << QByteArray(R"({"tftp":{"status":"Running","port":69},"ftp":{"status":"Unknown","since":"08:00"},"v":2})");
        // The number 5 cannot hold a status, so an object takes its place, while "v" beside it
        // stays.
        QTest::newRow("ftp not an object") << QByteArray(R"({"ftp":5,"v":1})") << 4
                                           << QByteArray(R"({"ftp":{"status":"StopPending"},"v":1})");
        // 9 lies outside the known codes. The call still writes the file and reports success, with
        // an empty status text.
        QTest::newRow("unknown code gives an empty text") << QByteArray() << 9 << QByteArray(R"({"ftp":{"status":""}})");
    }
    void statusFile()
    {
        QFETCH(QByteArray, before);
        QFETCH(int, code);
        QFETCH(QByteArray, after);
        // isNull() tells "no file" from a file with no content, which isEmpty() would not.
        if (!before.isNull())
            QVERIFY(writeFile(QStringLiteral("ServerStatus.dat"), before));
        QVERIFY(setFtpStatus(code));
        const QByteArray written = readFile(QStringLiteral("ServerStatus.dat"));
        // Comparing parsed documents ignores blanks and the order of members. The layout is
        // checked on its own in the next step, by the four blanks before "ftp".
        QCOMPARE(QJsonDocument::fromJson(written), QJsonDocument::fromJson(after));
        QVERIFY(written.contains("\n    \"ftp\"")); // indented
    }

    // A missing folder is not created: both writers return false. Reading from there gives an
    // empty text, the same starting point as a first run without a file.
    void statusFileThatCannotBeWritten()
    {
        QVERIFY(!setFtpStatus(1, QStringLiteral("no-such-folder/ServerStatus.dat")));
        QVERIFY(!writeStatusFile("{}", QStringLiteral("no-such-folder/ServerStatus.dat")));
        QCOMPARE(readStatusFile(QStringLiteral("no-such-folder/ServerStatus.dat")), QByteArray());
    }

    // The rows fall into two groups: a document with a "FtpConfig" object replaces all the edits,
    // anything else leaves them untouched.
    void loadConfig_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("edits"); // root, user, password; empty list: left as they were
        QTest::newRow("all members, port 2121")
            << QByteArray(R"({"FtpConfig":{"rootDir":"/srv/ftp","userName":"cam","password":"pw","port":"2121"}})")
            << QStringList{"/srv/ftp", "cam", "pw"};
        // Once the object is found, a member that is not text (7) or is missing (password) empties
        // its edit; the old value is not kept.
        QTest::newRow("non-text member") << QByteArray(R"({"FtpConfig":{"rootDir":7,"userName":"cam"}})")
                                         << QStringList{"", "cam", ""};
        QTest::newRow("not JSON") << QByteArray("[FtpConfig]\nrootDir=/x\n") << QStringList();
        // Member names are case-sensitive, so "ftpconfig" does not count as the settings object.
        QTest::newRow("no FtpConfig") << QByteArray(R"({"ftpconfig":{"rootDir":"/x"}})") << QStringList();
        // The object must be at the top level; one wrapped in an array is not looked for.
        QTest::newRow("array") << QByteArray(R"([{"FtpConfig":{}}])") << QStringList();
    }
    // Loads twice: the constructor reads the first file, then the file is replaced and show()
    // reads it again. The values of the first load tell "left as they were" from "emptied".
    void loadConfig()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, edits);
        FtpServerOptions o = options();
        o.port = QStringLiteral("21");
        QVERIFY(writeFile(o.configPath,
                          R"({"FtpConfig":{"rootDir":"/before","userName":"old","password":"oldpw","port":"21"}})"));
        FtpDialog d(o);
        QCOMPARE(w<QLineEdit>(d, "line_UserName")->text(), QStringLiteral("old"));
        // An empty port edit shows whether the reload filled it. After a valid file it must hold
        // 21 from the options, even when the file says 2121; after a rejected file it must stay
        // empty.
        w<QLineEdit>(d, "line_Port")->clear();
        QVERIFY(writeFile(o.configPath, content));
        d.show(); // reloads
        if (edits.isEmpty()) {
            // A rejected file is expected to leave the values of the first load, so these take the
            // place of the empty list and the comparisons below serve both cases.
            edits = QStringList{"/before", "old", "oldpw"};
            QCOMPARE(w<QLineEdit>(d, "line_Port")->text(), QString());
        } else {
            QCOMPARE(w<QLineEdit>(d, "line_Port")->text(), QStringLiteral("21"));
        }
        QCOMPARE(w<QLineEdit>(d, "line_RootDir")->text(), edits[0]);
        QCOMPARE(w<QLineEdit>(d, "line_UserName")->text(), edits[1]);
        QCOMPARE(w<QLineEdit>(d, "line_Password")->text(), edits[2]);
    }

    // A stand-in program records its command line and working folder; it never
    // serves, so the start is reported failed and the stand-in is stopped.
    void commandLineOfTheServer_data()
    {
        // Both rows must end with port 21: one has 21 in the edit against 2121 in the file, the
        // other an empty edit that falls back to the port of the options.
        QTest::addColumn<bool>("emptyPortEdit");
        QTest::newRow("port 2121 in the settings") << false;
        QTest::newRow("empty port edit") << true;
    }
    void commandLineOfTheServer()
    {
        QFETCH(bool, emptyPortEdit);
        SleeperProgram sleeper;
        const QString folder = m_program->path("fake");
        QVERIFY(!sleeper.placeIn(folder).isEmpty());
        const QString fake = ftptest::uniqueName(QStringLiteral("fakeftp"));
        // printf puts each argument on a line of its own, so the blank in "/srv/ftp dir" shows
        // that the path arrived as one argument. exec then replaces the shell by the sleeper in
        // the same process, under the sleeper's name. The relative ./fake/ path works only when
        // the working directory is the program folder.
        QVERIFY(writeFile(folder + "/" + fake, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > args.txt\npwd > cwd.txt\n"
                                                              "if [ -e /proc/self/fd/57 ]; then echo leaked; else echo clean; fi > fds.txt\n"
                                                              "exec ./fake/%1 30\n")
                                                   .arg(sleeper.name())
                                                   .toUtf8()));
        // The script can be started only with the execute bit, which a newly written text file
        // does not have.
        QFile::setPermissions(folder + "/" + fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        FtpServerOptions o = options();
        o.programName = fake;
        o.programDir = folder;
        o.port = QStringLiteral("21");
        // Every row waits out this whole time, and the expected message quotes it: 2000 ms becomes
        // "within 2 s".
        o.startWaitMs = 2000;
        QVERIFY(writeFile(o.configPath, R"({"FtpConfig":{"rootDir":"/srv/ftp dir","userName":"cam","password":"pw","port":"2121"}})"));
        FtpDialog d(o);
        QCOMPARE(w<QLineEdit>(d, "line_Port")->text(), QStringLiteral("21"));
        if (emptyPortEdit)
            w<QLineEdit>(d, "line_Port")->clear();
        // Ticked by hand first, so that the unticked box at the end proves that the failed start
        // cleared it.
        w<QCheckBox>(d, "check_Enable")->setChecked(true);
        MessageRecorder rec;
        // A descriptor of the program without close-on-exec, as a library may leave one:
        // the server must not hold it.
        const int inherited = ::open("/dev/null", O_RDONLY);
        // dup2() gives the new descriptor without close-on-exec, so 57 would pass into a started
        // program unless the start closes it. The number must match the one the script tests under
        // /proc/self/fd.
        QVERIFY(inherited >= 0 && ::dup2(inherited, 57) == 57);
        w<QPushButton>(d, "btn_Restart")->click();
        ::close(57);
        ::close(inherited);
        QCOMPARE(rec.headlines(), QStringList{"Open FTP Server Failed"});
        QCOMPARE(rec.boxes.first().reason(), QStringLiteral("The FTP server did not answer on port 21 within 2 s."));
        QCOMPARE(rec.boxes.first().icon, 3);
        // The port in use is written back to the edit, which matters for the row that began with
        // an empty one.
        QCOMPARE(w<QLineEdit>(d, "line_Port")->text(), QStringLiteral("21"));
        // SkipEmptyParts drops the empty piece after the last newline. The order of the arguments
        // is part of the comparison.
        QCOMPARE(QString::fromUtf8(readFile(QStringLiteral("args.txt"))).split('\n', Qt::SkipEmptyParts),
                 (QStringList{"-s", "-r=/srv/ftp dir", "--port=21", "-u=cam", "-p=pw", "-w"}));
        // The canonical path is compared because the temporary folder may be reached through a
        // symbolic link.
        QCOMPARE(QString::fromUtf8(readFile(QStringLiteral("cwd.txt"))).trimmed(),
                 QFileInfo(m_program->root()).canonicalFilePath());
        QCOMPARE(readFile(QStringLiteral("fds.txt")).trimmed(), QByteArray("clean"));
        // A failed start reports 0 (Unknown) at the beginning and 4 (StopPending) at the end. The
        // file keeps the last one.
        QCOMPARE(m_statuses, (QList<int>{0, 4}));
        QCOMPARE(statusText(), QStringLiteral("StopPending"));
        QVERIFY(!w<QCheckBox>(d, "check_Enable")->isChecked());
        // The port of the settings file is not taken over; a failed start saves nothing.
        QVERIFY(readFile(o.configPath).contains("2121"));
        // The stand-in that did not come up was stopped.
        QTRY_VERIFY_WITH_TIMEOUT(!isProcessRunning(sleeper.name(), folder), 5000);
    }

    // The whole round: start, restart, find, stop a real server on loopback.
    void startFindStopRealServer()
    {
        const QString root = servedRoot();
        // The options carry the port found by init(), and no settings file exists yet, so this
        // dialog begins as on a first run.
        FtpDialog d(options());
        d.show();
        // Showing the dialog looks for the server. None runs yet, so the code is 1 (Stopped).
        QCOMPARE(m_statuses, QList<int>{1});
        QCOMPARE(statusText(), QStringLiteral("Stopped"));
        // Filled after show(), because showing the dialog can reload the edits from the settings
        // file.
        fill(d, QStringLiteral("cam"), QStringLiteral("pw"), root);
        w<QLineEdit>(d, "line_Port")->setText(QString::number(m_port));
        QVERIFY(!testsupport::saveScreen(&d, QStringLiteral("ftpdialog_stopped")).isEmpty());

        MessageRecorder rec;
        m_statuses.clear();
        w<QPushButton>(d, "btn_Restart")->click();
        QCOMPARE(rec.texts(), QStringList{"Open FTP Server Successful"});
        QCOMPARE(rec.boxes.first().icon, 1);
        // A successful start ends with 2 (StartPending), although the server already answers. Code
        // 3 (Running) comes only when a later show() finds the process.
        QCOMPARE(m_statuses, (QList<int>{0, 2}));
        QCOMPARE(statusText(), QStringLiteral("StartPending"));
        QVERIFY(w<QCheckBox>(d, "check_Enable")->isChecked());
        QCOMPARE(w<QPushButton>(d, "btn_Restart")->text(), QStringLiteral("Restart"));
        // Kept to prove later that the restart replaced this process and did not leave it in
        // place.
        const quint32 first = findProcessId(m_copy->name(), m_copy->folder());
        QVERIFY(first != 0);
        QCOMPARE(curl(m_port, QStringLiteral("hello.txt")).out, QByteArray("hello camera\n"));
        // 67 is curl's exit code for a refused login: the server checks the password and does not
        // serve just anyone.
        QCOMPARE(curl(m_port, QStringLiteral("hello.txt"), {}, QStringLiteral("cam"), QStringLiteral("x")).exitCode, 67);

        // The settings: written after the start, owner-only, members sorted by name.
        const QByteArray config = readFile(QStringLiteral("Conf/FtpConfig.ini"));
        const QJsonObject saved = jsonObject(config).value("FtpConfig").toObject();
        QCOMPARE(saved.value("rootDir").toString(), root);
        QCOMPARE(saved.value("userName").toString(), QStringLiteral("cam"));
        QCOMPARE(saved.value("password").toString(), QStringLiteral("pw"));
        QCOMPARE(saved.value("port").toString(), QString::number(m_port));
        // The quotes are part of the search, so only a whole member name matches. QJsonObject
        // keeps its members sorted by name, which gives password, port, rootDir.
        QVERIFY(config.indexOf("\"password\"") < config.indexOf("\"port\""));
        QVERIFY(config.indexOf("\"port\"") < config.indexOf("\"rootDir\""));
        // The mask leaves only the read and write bits of group and others. The file holds the
        // password in plain text, so the result has to be 0.
        QCOMPARE(int(QFile::permissions(QStringLiteral("Conf/FtpConfig.ini"))
                     & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther)),
                 0);

        // Restart while it runs: the first server goes, a new one comes.
        rec.clear();
        m_statuses.clear();
        w<QPushButton>(d, "btn_Restart")->click();
        QCOMPARE(rec.texts(), QStringList{"Open FTP Server Successful"});
        QCOMPARE(m_statuses, (QList<int>{0, 2}));
        // The old server has ended by the time click() returns; it would otherwise still hold the
        // port the new one needs.
        QVERIFY(!isProcessAlive(first));
        const quint32 second = findProcessId(m_copy->name(), m_copy->folder());
        QVERIFY(second != 0 && second != first);
        QVERIFY(serving(m_port));

        // Shown again: found running.
        d.hide();
        m_statuses.clear();
        d.show();
        QCOMPARE(m_statuses, QList<int>{3});
        QCOMPARE(statusText(), QStringLiteral("Running"));
        QVERIFY(w<QCheckBox>(d, "check_Enable")->isChecked());
        QVERIFY(!testsupport::saveScreen(&d, QStringLiteral("ftpdialog_running")).isEmpty());

        // Hiding the dialog leaves the server running.
        w<QPushButton>(d, "btn_Close")->click();
        QVERIFY(!d.isVisible());
        QVERIFY(isProcessAlive(second));

        // "Close" stops it; a second "Close" finds nothing.
        d.show();
        // Cleared after show(), so the list below holds only what the click reports.
        rec.clear();
        w<QPushButton>(d, "btn_Cancle")->click();
        // The two blanks after "Close" belong to the text and must stay for the comparison to
        // hold.
        QCOMPARE(rec.texts(), QStringList{"Close  FTP server succeed!"});
        QCOMPARE(rec.boxes.first().icon, 1);
        QVERIFY(!isProcessAlive(second));
        QVERIFY(!w<QCheckBox>(d, "check_Enable")->isChecked());
        QTRY_VERIFY_WITH_TIMEOUT(!serving(m_port), 5000);
        rec.clear();
        w<QPushButton>(d, "btn_Cancle")->click();
        // Closing with no server running is not an error: it has its own text and the success
        // icon.
        QCOMPARE(rec.texts(), QStringList{"FTP service is closed!"});
        QCOMPARE(rec.boxes.first().icon, 1);
    }

    // {port} and {folder} stand for values known only once init() has run. The test puts them in
    // before it compares.
    void startFailures_data()
    {
        QTest::addColumn<bool>("portTaken");
        QTest::addColumn<QString>("reason");
        QTest::newRow("port already taken") << true << "Port {port} is already in use by another program.";
        QTest::newRow("root folder missing") << false << "The FTP server stopped: root folder not found: {folder}/missing";
    }
    void startFailures()
    {
        QFETCH(bool, portTaken);
        QFETCH(QString, reason);
        // Listening on all IPv4 addresses makes the server's own bind fail, whichever local
        // address it picks.
        QTcpServer holder;
        if (portTaken)
            QVERIFY(holder.listen(QHostAddress::AnyIPv4, m_port));
        // The path "missing" is never created, so the server itself has to report it and stop.
        const QString root = portTaken ? servedRoot() : m_program->path("missing");
        FtpDialog d(options());
        fill(d, QStringLiteral("cam"), QStringLiteral("pw"), root);
        w<QLineEdit>(d, "line_Port")->setText(QString::number(m_port));
        // Ticked beforehand, so that the cleared box below is a result of the failure and not its
        // initial state.
        w<QCheckBox>(d, "check_Enable")->setChecked(true);
        MessageRecorder rec;
        if (portTaken)
            rec.screenNext = QStringLiteral("ftpdialog_port_in_use");
        w<QPushButton>(d, "btn_Restart")->click();
        QCOMPARE(rec.headlines(), QStringList{"Open FTP Server Failed"});
        QCOMPARE(rec.boxes.first().reason(), QString(reason).replace("{port}", QString::number(m_port)).replace("{folder}", m_program->root()));
        QCOMPARE(rec.boxes.first().icon, 3);
        QCOMPARE(m_statuses, (QList<int>{0, 4}));
        QCOMPARE(statusText(), QStringLiteral("StopPending"));
        QVERIFY(!w<QCheckBox>(d, "check_Enable")->isChecked());
        QVERIFY(!running());
        QVERIFY(!QFile::exists(QStringLiteral("Conf/FtpConfig.ini")));
        // The other program's socket must survive the failed start: only the dialog's own server
        // is stopped.
        if (portTaken)
            QVERIFY(holder.isListening());
    }

    void settingsThatCannotBeWritten()
    {
        FtpServerOptions o = options();
        // The parent folder is not there and is not created, so saving fails while everything else
        // can succeed.
        o.configPath = m_program->path("no-such-folder/FtpConfig.ini");
        FtpDialog d(o);
        fill(d, QStringLiteral("cam"), QStringLiteral("pw"), servedRoot());
        w<QLineEdit>(d, "line_Port")->setText(QString::number(m_port));
        MessageRecorder rec;
        w<QPushButton>(d, "btn_Restart")->click();
        // Checked first, because the at(1) below needs a second entry. The warning about the
        // settings comes before the success message, and the server keeps running: unsaved
        // settings do not undo a start.
        QCOMPARE(rec.texts().size(), 2);
        QVERIFY(rec.texts().at(0).startsWith(QStringLiteral("The FTP settings cannot be saved")));
        QCOMPARE(rec.boxes.at(0).icon, 2);
        QCOMPARE(rec.texts().at(1), QStringLiteral("Open FTP Server Successful"));
        QVERIFY(serving(m_port));
    }

    // Two processes share name and folder, and one click on btn_Cancle must end just one of them,
    // the one with the lower process id.
    void closeStopsTheFirstOfTwo()
    {
        SleeperProgram sleeper;
        const QString folder = m_program->path("sleepers");
        const QString program = sleeper.placeIn(folder);
        QVERIFY(!program.isEmpty());
        Owned a(program, {"60"});
        Owned b(program, {"60"});
        QVERIFY(a.pid() > 0 && b.pid() > 0);
        // Ordered by value, not by start: process ids wrap around, so the process started later
        // may have the lower one.
        const qint64 firstId = qMin(a.pid(), b.pid());
        const qint64 secondId = qMax(a.pid(), b.pid());
        FtpServerOptions o = options();
        o.programName = sleeper.name();
        o.programDir = folder;
        FtpDialog d(o);
        d.show();
        // The tick comes from the search at show(), which found a process under the configured
        // name and folder.
        QVERIFY(w<QCheckBox>(d, "check_Enable")->isChecked());
        MessageRecorder rec;
        w<QPushButton>(d, "btn_Cancle")->click();
        QCOMPARE(rec.texts(), QStringList{"Close  FTP server succeed!"});
        QVERIFY(!exists(firstId));
        QVERIFY(exists(secondId));
        // The box is cleared after the stop although the second process still runs; it is not
        // searched for again at this point.
        QVERIFY(!w<QCheckBox>(d, "check_Enable")->isChecked());
    }

    // Two processes share a name but run from different folders. The one from the folder asked for
    // wins, whichever started first.
    void lookupPrefersTheProgramFolder()
    {
        SleeperProgram sleeper;
        const QString elsewhere = sleeper.placeIn(m_program->path("elsewhere"));
        const QString home = sleeper.placeIn(m_program->path("home"));
        Owned early(elsewhere, {"60"});
        Owned late(home, {"60"});
        QCOMPARE(qint64(findProcessId(sleeper.name(), m_program->path("home"))), late.pid());
        QCOMPARE(qint64(findProcessId(sleeper.name(), m_program->path("elsewhere"))), early.pid());
        // With no match by folder the name alone decides, and the lowest process id is returned.
        QCOMPARE(qint64(findProcessId(sleeper.name(), m_program->path("none"))), qMin(early.pid(), late.pid()));
        // Exact, case-sensitive names; nothing found is nothing stopped.
        QCOMPARE(findProcessId(sleeper.name().toUpper(), m_program->path("home")), 0u);
        // Linux keeps only 15 characters of a process name in its short form. A search by that
        // form alone would accept this prefix; the full name must match.
        QCOMPARE(findProcessId(sleeper.name().left(15), m_program->path("home")), 0u);
        // The longer name has no process, so the call returns false. The next one returns true and
        // must end only the copy in "home".
        QVERIFY(!killProcess(sleeper.name() + "x", m_program->path("home"), 100));
        QVERIFY(killProcess(sleeper.name(), m_program->path("home"), 3000));
        QVERIFY(!exists(late.pid()));
        QVERIFY(exists(early.pid()));
        // The shared listing counts them as before.
        QCOMPARE(countRunningProcesses(sleeper.name()), 1);
    }

    void processStates()
    {
        // The child leaves through _exit(), which skips the exit handlers and buffered output it
        // shares with the test program.
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(0);
        QVERIFY(child > 0);
        // Until waitpid() collects it, the ended child keeps its process id, and a plain test for
        // the id would still find it. Therefore waitpid() must come after this check.
        QTRY_VERIFY(!isProcessAlive(quint32(child))); // a zombie has ended
        int status = 0;
        ::waitpid(child, &status, 0);
        QVERIFY(isProcessAlive(quint32(::getpid())));
        // 0 is what findProcessId() returns when nothing is found, so it must never count as a
        // living process.
        QVERIFY(!isProcessAlive(0));
    }

    void selectRootDir_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("folder chosen") << true;
        QTest::newRow("chooser cancelled") << false;
    }
    void selectRootDir()
    {
        QFETCH(bool, accept);
        const QString chosen = servedRoot();
        FtpDialog d(options());
        w<QLineEdit>(d, "line_RootDir")->setText(m_program->root());
        QString startedAt;
        // The handler takes the place of the user: it gets each dialog and returns the result its
        // exec() would give. A dialog that is not a file chooser is rejected.
        MessageRecorder rec([&](QDialog* dialog) {
            auto* fd = qobject_cast<QFileDialog*>(dialog);
            if (!fd)
                return int(QDialog::Rejected);
            // Read before the handler changes the directory, otherwise it would not be the folder
            // the chooser opened in.
            startedAt = fd->directory().absolutePath();
            if (!accept)
                return int(QDialog::Rejected);
            // The chooser goes to the parent first, so that the folder itself is the entry to
            // select.
            fd->setDirectory(QFileInfo(chosen).absolutePath());
            fd->selectFile(chosen);
            // accept() is protected in QFileDialog but public in QDialog, hence the cast. The call
            // is virtual and still runs the chooser's own version.
            static_cast<QDialog*>(fd)->accept();
            // Asks the chooser for its result, so a selection it did not take is not reported as
            // accepted.
            return fd->result();
        });
        w<QPushButton>(d, "btn_SelectDir")->click();
        QCOMPARE(startedAt, QDir(m_program->root()).absolutePath());
        // Cancelling must leave the previous text in place, not empty it.
        QCOMPARE(w<QLineEdit>(d, "line_RootDir")->text(), accept ? chosen : m_program->root());
    }

    // The button's "Show" property has to follow the echo mode in both directions; checking only
    // one of them would miss a button that shows the wrong state.
    void passwordMaskedWithEyeButton()
    {
        FtpDialog d(options());
        d.show();
        auto* edit = w<QLineEdit>(d, "line_Password");
        auto* eye = w<QToolButton>(d, "btn_ShowPassword");
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        QCOMPARE(eye->property("Show").toBool(), false);
        eye->click();
        QCOMPARE(edit->echoMode(), QLineEdit::Normal);
        QCOMPARE(eye->property("Show").toBool(), true);
        d.hide();
        // Showing the dialog again masks the password, even when it was readable at the time of
        // hiding.
        d.show();
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        QCOMPARE(eye->property("Show").toBool(), false);
    }

    // A normal user starts the server on the FTP port from the dialog: through the
    // capability the set-up gives the launcher, or told why not when it lacks it;
    // the dialog's Close stops it.
    void normalUserOnFtpPort_data()
    {
        QTest::addColumn<bool>("capability");
        QTest::newRow("launcher with the capability") << true;
        QTest::newRow("launcher without it") << false;
    }
    void normalUserOnFtpPort()
    {
        QFETCH(bool, capability);
        // Only root can hand out file capabilities and switch to another user, so other runs skip
        // the test instead of failing it.
        if (!testsupport::runningAsRoot())
            QSKIP("needs root to give a copy of the launcher the capability (or to take it away)");
        testsupport::UserFolder folder;
        QVERIFY(folder.ok());
        // The program folder of a normal user's Tavrin: the launcher as the set-up leaves it.
        const QString name = m_copy->name();
        // A text in this variable skips the row with its reason. Its value is set by the call
        // below, so it is tested only afterwards.
        QString why;
        QVERIFY(!testsupport::portProgram(folder, m_copy->program(), capability, why, {"TavrinFtpServer.py"}).isEmpty());
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
        QVERIFY(QDir(folder.path()).mkdir("work"));
        QVERIFY(QDir(folder.path()).mkdir("root"));
        QVERIFY(writeFile(folder.filePath("root/hello.txt"), "hello camera\n"));
        // These entries were made by root. The user needs them to write settings, status and log,
        // and to serve the folder.
        for (const char* made : {"work", "root", "root/hello.txt"})
            QVERIFY(folder.giveToUser(made));
        // Ports below 1024 are privileged on Linux by default, which is why the capability decides
        // the outcome.
        const quint16 low = 21;
        // Another loopback address lets the test use port 21 even when a server on the machine
        // holds it on 127.0.0.1.
        const QString host = freeLoopbackAddress(low);
        QVERIFY(!host.isEmpty());
        FtpServerOptions o = options();
        o.programDir = folder.path();
        // Working folder, settings and status all move to "work". The folder made by init()
        // belongs to root and is closed to the user.
        o.workingDir = folder.filePath("work");
        o.configPath = folder.filePath("work/FtpConfig.ini");
        o.statusPath = folder.filePath("work/ServerStatus.dat");
        o.port = QString::number(low);
        o.address = host;
        {
            // The block sets how long the user's rights last. The dialog is declared after this
            // object and so is destroyed before it, still as the user.
            testsupport::UnprivilegedScope user;
            QVERIFY(user.ok());
            FtpDialog d(o);
            fill(d, QStringLiteral("cam"), QStringLiteral("pw"), folder.filePath("root"));
            w<QLineEdit>(d, "line_Port")->setText(QString::number(low));
            MessageRecorder rec;
            w<QPushButton>(d, "btn_Restart")->click();
            if (capability) {
                QCOMPARE(rec.texts(), QStringList{"Open FTP Server Successful"});
                // An empty path asks for the folder listing, which shows that the data connection
                // works too and not just the login.
                const CurlResult list = curl(low, QString(), {}, "cam", "pw", host);
                QVERIFY2(list.out.contains("hello.txt"), list.err.constData());
                QCOMPARE(curl(low, QStringLiteral("hello.txt"), {}, "cam", "pw", host).out, QByteArray("hello camera\n"));
                QVERIFY(isProcessRunning(name, folder.path()));
                rec.clear();
                w<QPushButton>(d, "btn_Cancle")->click();
                QCOMPARE(rec.texts(), QStringList{"Close  FTP server succeed!"});
                QTRY_VERIFY_WITH_TIMEOUT(!serving(low, host), 5000);
            } else {
                QCOMPARE(rec.headlines(), QStringList{"Open FTP Server Failed"});
                // Only the beginning is fixed, up to the port number; the rest of the reason is
                // left open.
                QVERIFY2(rec.boxes.first().reason().startsWith(QStringLiteral("No permission to open port %1").arg(low)),
                         qPrintable(rec.boxes.first().reason()));
            }
            // The launcher's log went to the program folder the user may write.
            QVERIFY(QFile::exists(folder.filePath("work/Log/TavrinFtpServer.log")));
            // Holds for both rows: stopped through the button, or never left behind by the failed
            // start.
            QVERIFY(!isProcessRunning(name, folder.path()));
        }
    }

    // The wait for a slow greeting runs off the GUI thread: a call queued to the GUI
    // thread during the wait runs before the greeting comes. The stand-in greets
    // only once that call has run, so a blocked GUI thread fails the start.
    void eventLoopRunsWhileGreetingIsAwaited()
    {
        const QString folder = m_program->path("late");
        QVERIFY(QDir().mkpath(folder));
        const QString name = uniqueName(QStringLiteral("lateftp"));
        // Four marker files link the test and the script: "go" permits the greeting, "greeted" is
        // written just before the first one, "stop" ends the script and "ended" is its last act.
        const QString go = m_program->path("go"), stop = m_program->path("stop"), greeted = m_program->path("greeted"),
                      ended = m_program->path("ended");
        // The script listens and reports ready through the descriptor named in the environment,
        // then stays silent until "go" exists. The slice [7:] cuts off "--port=", which has seven
        // characters. The numbers in the placeholders follow the order of arg(): %2 is "stop" and
        // %3 is "greeted". A deadline of 60 s ends the script when the test fails early.
        QVERIFY(writeFile(folder + "/" + name, QStringLiteral(R"(#!/usr/bin/python3
import os, socket, sys, time
port = int([a for a in sys.argv if a.startswith("--port=")][0][7:])
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("0.0.0.0", port)); s.listen(4)
os.write(int(os.environ["TAVRIN_FTP_READY_FD"]), b"ready %d\n" % port)
deadline = time.time() + 60
while not os.path.exists("%1") and time.time() < deadline:
    time.sleep(0.01)
open("%3", "w").close()
s.settimeout(0.05)
while not os.path.exists("%2") and time.time() < deadline:
    try:
        c, _ = s.accept()
        c.sendall(b"220 late\r\n"); c.close()
    except socket.timeout:
        pass
open("%4", "w").close()
)").arg(go, stop, greeted, ended).toUtf8()));
        QVERIFY(QFile::setPermissions(folder + "/" + name, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        FtpServerOptions o = options();
        o.programName = name;
        o.programDir = folder;
        o.startWaitMs = 20000;
        bool queuedRan = false;
        // Starts as true, so the test also fails when the queued call never runs.
        bool greetedBeforeIt = true;
        // Takes the place of the hook from options(), so m_statuses stays empty here. FtpUnknown
        // is the first code of a start, which makes it the moment to queue the call.
        o.statusWritten = [&](int code) {
            if (code != FtpUnknown)
                return;
            // Queued, so it does not run inside the hook but when the GUI thread next handles
            // events. As click() has not returned by then, this happens only if the wait lets
            // events through.
            QMetaObject::invokeMethod(qApp, [&] {
                queuedRan = true;
                // Read before "go" is written, since the script may greet right after that.
                greetedBeforeIt = QFile::exists(greeted);
                writeFile(go, "");
            }, Qt::QueuedConnection);
        };
        FtpDialog d(o);
        fill(d, QStringLiteral("cam"), QStringLiteral("pw"), servedRoot());
        w<QLineEdit>(d, "line_Port")->setText(QString::number(m_port));
        MessageRecorder rec;
        w<QPushButton>(d, "btn_Restart")->click();
        // Written before the checks, so that a failing one does not leave the script running until
        // its deadline.
        writeFile(stop, "");
        QVERIFY(queuedRan);
        QVERIFY(!greetedBeforeIt);
        QCOMPARE(rec.texts(), QStringList{"Open FTP Server Successful"});
        // Ended before its folder goes: it holds the test's output until it ends.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ended), 10000);
    }

    // The success box tells a state the dialog already shows, and opens over the dialog
    // (the dialog moved away from the screen's corner first, as a user's may be).
    void successBoxOverTheDialogAfterTheStatus()
    {
        const QString root = servedRoot();
        FtpDialog d(options());
        d.move(420, 260);
        d.show();
        // Positions are reliable only once the window is on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        fill(d, QStringLiteral("cam"), QStringLiteral("pw"), root);
        w<QLineEdit>(d, "line_Port")->setText(QString::number(m_port));
        QStringList seen;
        QRect boxAt;
        // The answerer shows the box itself and reads everything while it is open: its place, and
        // the state of the dialog behind it. After the click on btnOK both could have changed.
        tavrin::ScopedDialogAnswerer answer([&](QDialog* box) {
            box->show();
            QTest::qWaitForWindowExposed(box);
            boxAt = box->frameGeometry();
            // Shows the order of steps: the box must already be ticked when the message appears,
            // not only after it is closed.
            seen << (w<QCheckBox>(d, "check_Enable")->isChecked() ? QStringLiteral("ticked") : QStringLiteral("unticked"));
            testsupport::saveScreen(box, QStringLiteral("ftpdialog_success_box"));
            box->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
            return int(QDialog::Accepted);
        });
        w<QPushButton>(d, "btn_Restart")->click();
        QCOMPARE(seen, QStringList{"ticked"});
        // The centre is enough to tell a box over the dialog from one in the corner of the screen,
        // and it allows for differences in size.
        QVERIFY2(d.frameGeometry().contains(boxAt.center()),
                 qPrintable(QStringLiteral("box at %1,%2").arg(boxAt.x()).arg(boxAt.y())));
        seen.clear();
        w<QPushButton>(d, "btn_Cancle")->click();
        // The same order holds for stopping: the tick is gone before the message opens.
        QCOMPARE(seen, QStringList{"unticked"});
    }

    // Without a root folder the chooser opens in the program folder while run-time
    // files go there, and in the user's home when they cannot.
    void chooserStartsInTheUsersFolder_data()
    {
        QTest::addColumn<bool>("userFolder");
        QTest::newRow("program folder writable") << false;
        QTest::newRow("program folder read-only") << true;
    }
    void chooserStartsInTheUsersFolder()
    {
        QFETCH(bool, userFolder);
        QTemporaryDir data;
        // An empty second folder means that run-time files go to the program folder; a filled one
        // means that they go elsewhere because it cannot be written.
        tavrin::setDataFolders(m_program->root(), userFolder ? data.path() : QString());
        FtpDialog d(options());
        // With text in this edit the chooser would open there, as selectRootDir() shows, and the
        // default would not be used.
        w<QLineEdit>(d, "line_RootDir")->clear();
        QString startedAt;
        MessageRecorder rec([&](QDialog* dialog) {
            if (auto* fd = qobject_cast<QFileDialog*>(dialog))
                startedAt = fd->directory().absolutePath();
            // Rejected in every case, as only the folder in which the chooser opens matters.
            return int(QDialog::Rejected);
        });
        w<QPushButton>(d, "btn_SelectDir")->click();
        // The folders are global to the program. They are reset before the comparison, because a
        // failing QCOMPARE returns at once and would leave them set for later tests.
        tavrin::setDataFolders(QString(), QString());
        QCOMPARE(startedAt, userFolder ? QDir(QStandardPaths::writableLocation(QStandardPaths::HomeLocation)).absolutePath()
                                       : QDir(m_program->root()).absolutePath());
    }

    void dragMovesTheWindow()
    {
        FtpDialog d(options());
        d.move(100, 100);
        d.show();
        const QPoint start = d.pos();
        const QPoint local(200, 20);
        // The local position is worked out from the global one at each call, because the window
        // moves between events. sendEvent() delivers at once, so the new position can be compared
        // in the next line.
        auto send = [&](QEvent::Type type, const QPoint& global, Qt::MouseButton button, Qt::MouseButtons buttons) {
            QMouseEvent e(type, d.mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(&d, &e);
        };
        const QPoint pressAt = d.mapToGlobal(local);
        send(QEvent::MouseButtonPress, pressAt, Qt::LeftButton, Qt::LeftButton);
        // A move event carries no button of its own; the held one is given only in the button
        // state. The window must shift by just the distance of the pointer, here 30 and 20.
        send(QEvent::MouseMove, pressAt + QPoint(30, 20), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(d.pos(), start + QPoint(30, 20));
        send(QEvent::MouseButtonRelease, pressAt + QPoint(30, 20), Qt::LeftButton, Qt::NoButton);
        // Further moves after the release must not shift the window, even 80 pixels away from
        // where it was pressed.
        send(QEvent::MouseMove, pressAt + QPoint(80, 80), Qt::NoButton, Qt::NoButton);
        QCOMPARE(d.pos(), start + QPoint(30, 20));
        // The right button does not drag.
        send(QEvent::MouseButtonPress, pressAt, Qt::RightButton, Qt::RightButton);
        // The distance differs from the first drag, so a window that followed the right button
        // could not end up at the expected place by chance.
        send(QEvent::MouseMove, pressAt + QPoint(5, 5), Qt::NoButton, Qt::RightButton);
        QCOMPARE(d.pos(), start + QPoint(30, 20));
    }
};

// Supplies main() with the application object the widgets need. The class is declared in a source
// file, so its generated meta-object code has to be included after it.
QTEST_MAIN(TestFtpDialog)
#include "tst_ftpdialog.moc"
