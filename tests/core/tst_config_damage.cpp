// Damaged and hostile settings files: the original bytes survive, the interface
// lock never fails open, numbers outside their range fall back with one log line,
// config.ini keeps what it holds, and only this user's instances hold slots.
#include "LogCapture.h"
#include "Screens.h"

#include "LogicProcessor/Core/Preferences.h"
#include "UIComponent/Modal/ConfigDamageNotice.h"
#include "UIComponent/Modal/ModalSeam.h"
#include "Utils/PasswordHash.h"
#include "Utils/ProcessList.h"

#include <QDateTime>
#include <QDialog>
#include <QLabel>
#include <QRegularExpression>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Starts CConfiguration on settings files that are cut short, oversized, tampered with or oddly
// encoded, and checks its values, its log lines and the bytes left on disk. Each test writes its
// files below a fresh temporary folder, builds a configuration from env() and usually lets it go
// out of scope, because the destructor may save too. File contents are therefore compared after
// that scope has ended. The process tests need no configuration: they count entries in a made-up
// process folder.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the folder as well, since init() sets up paths that do not exist yet. QVERIFY leaves the
// enclosing function with a plain return, so this helper has to return void.
void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Differs from the default password that init() puts in config.ini, so a successful check proves
// that the stored record was used.
const QString kSecret = QStringLiteral("Secret#1");

// Wraps the elements in the root and section of a user configuration, so a test has to spell out
// just the values it is about.
QByteArray documentWith(const QByteArray& elements)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<puregevpersistencefile version=\"1.0\"><AutoCalibration>" +
           elements + "</AutoCalibration></puregevpersistencefile>\n";
}

QByteArray lockElements()
{
    return "<ControlLock>1</ControlLock><ControlPassword>" + passwordHash(kSecret).toUtf8() + "</ControlPassword>";
}

} // namespace

class TestConfigDamage : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_tmp;
    // Both folders are absent until a file is written into them; init() fills the program folder,
    // while the data folder stays missing unless a test or the configuration creates it.
    QString m_program, m_appData;

    // Program, data and home folders all lie below the temporary folder, so the tests work on
    // their own files.
    SConfigurationEnvironment env() const
    {
        SConfigurationEnvironment e;
        e.programDir = m_program;
        e.appDataDir = m_appData;
        e.homeDir = m_tmp->path() + "/home";
        e.appName = QStringLiteral("Tavrin");
        return e;
    }
    // The 0 is the instance slot: a lone instance gets slot 0 and with it this file.
    QString userFile() const { return m_appData + "/Tavrin0.cacfg"; }
    QStringList damagedCopies() const
    {
        return QDir(m_appData).entryList({QStringLiteral("Tavrin0.cacfg.damaged-*")}, QDir::Files, QDir::Name);
    }

private slots:
    // Qt Test calls this before every test function and again for every data row, so no row sees
    // files left by another.
    void init()
    {
        m_tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_tmp->isValid());
        m_program = m_tmp->path() + "/program";
        m_appData = m_tmp->path() + "/appdata/Tavrin";
        // There is no UserBackup key here, so a start adds one; tests that compare config.ini byte
        // for byte write their own version.
        writeFile(m_program + "/Conf/config.ini", "[InterfaceLock]\nDefaultControlPassword=qxv907718\n");
        writeFile(m_program + "/Conf/language.ini", "[language]\nlang=1\n");
    }
    void cleanup() { m_tmp.reset(); }

    void damagedFileFailsClosed_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("passwordKept");  // the stored password is still found in the bytes
        // The lock elements stand between two others, so cutting the text at either side decides
        // whether the password survives.
        const QByteArray whole = documentWith("<LogLevel>4</LogLevel>" + lockElements() + "<RedCrosshair>9</RedCrosshair>");
        // Cuts eight characters into the tag, leaving "<RedCros": the XML is broken but the lock
        // elements before it are complete.
        QTest::newRow("truncated after the lock") << whole.left(whole.indexOf("<RedCrosshair>") + 8) << true;
        // Cuts inside the lock's own opening tag, so no password is left to find.
        QTest::newRow("truncated before the lock") << whole.left(whole.indexOf("<ControlLock>") + 5) << false;
        // The length is given because the data contains a zero byte, at which a plain C string
        // would end.
        QTest::newRow("garbage") << QByteArray("\x01\xfe garbage <<>> \xff\x00 more", 24) << false;
        // This is well-formed XML, yet an element where a number belongs makes the file count as
        // damaged.
        QTest::newRow("child element") << documentWith("<LogLevel><x/></LogLevel>" + lockElements()) << true;
        QTest::newRow("empty file") << QByteArray() << false;
        // Not read at all (kept aside like a damaged one).
        QTest::newRow("over 16 MiB") << documentWith(lockElements() + "<!--" + QByteArray(16 * 1024 * 1024, 'x') + "-->")
                                     << true;
    }
    void damagedFileFailsClosed()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, passwordKept);
        writeFile(userFile(), bytes);
        LogCapture log;
        {
            CConfiguration cfg(env());
            cfg.flushStartupLog();
            // The lock is on in every row, also where the bytes say nothing about a lock.
            QCOMPARE(cfg.controlLock, 1);
            QCOMPARE(cfg.checkControlPassword(kSecret), passwordKept);
            // The original bytes are kept aside, unchanged.
            const QStringList copies = damagedCopies();
            QCOMPARE(copies.size(), 1);
            // The name ends in eight digits, a dash and six digits.
            QVERIFY2(QRegularExpression("^Tavrin0\\.cacfg\\.damaged-\\d{8}-\\d{6}$").match(copies.first()).hasMatch(),
                     qPrintable(copies.first()));
            QCOMPARE(readFile(m_appData + "/" + copies.first()), bytes);
            QCOMPARE(cfg.damagedUserConfigCopy(), m_appData + "/" + copies.first());
            const QStringList lines = log.take();
            QCOMPARE(LogCapture::countContaining(lines, "user configuration damaged"), 1);
        }
        // Nothing was changed by the user: no new file at exit.
        QVERIFY(!QFile::exists(userFile()));

        // The next start still keeps the lock on, without a second message.
        CConfiguration again(env());
        // The user file no longer exists at this point, so the lock and any recovered password
        // have to come from something other than that file.
        QCOMPARE(again.controlLock, 1);
        QCOMPARE(again.checkControlPassword(kSecret), passwordKept);
        // The notice belongs to the start that found the damage; a later one has nothing to report
        // and makes no second copy.
        QVERIFY(again.takeDamagedNotice().isEmpty());
        QCOMPARE(damagedCopies().size(), 1);
    }

    // After damage nothing is saved on its own, but an explicit save must write a new file, and
    // that file must carry the lock.
    void userChangeAfterDamageIsSaved()
    {
        writeFile(userFile(), "<puregevpersistencefile><AutoCalibration><LogLevel>4</Lo");
        {
            CConfiguration cfg(env());
            cfg.displayCodeFontSize = 30;
            QVERIFY(cfg.saveUserConfig());
        }
        const QByteArray saved = readFile(userFile());
        QVERIFY(saved.contains("<DisplayCodeFontSize>30</DisplayCodeFontSize>"));
        // The damaged text had no ControlLock element, so this 1 comes from the locked state the
        // damage led to.
        QVERIFY(saved.contains("<ControlLock>1</ControlLock>"));
    }

    // The counterpart to the damaged case: an intact file is saved again when the configuration is
    // destroyed, with defaults filled in. The buffer list size of 200 was not in the input.
    void wholeFileIsSavedAtExit()
    {
        writeFile(userFile(), documentWith("<DisplayCodeFontSize>33</DisplayCodeFontSize>"));
        { CConfiguration cfg(env()); }
        const QByteArray saved = readFile(userFile());
        QVERIFY(saved.contains("<DisplayCodeFontSize>33</DisplayCodeFontSize>"));
        QVERIFY(saved.contains("<SaveImageBufListSize>200</SaveImageBufListSize>"));
        QVERIFY(damagedCopies().isEmpty());
    }

    void noticeShownOnceThroughTheModalSeam()
    {
        writeFile(userFile(), "not xml at all");
        CConfiguration cfg(env());
        int shown = 0;
        QString text;
        // Runs in place of a user, so the test does not wait at the dialog. It counts the calls
        // and gathers all text the dialog shows.
        tavrin::ScopedDialogAnswerer answer([&](QDialog* dialog) {
            ++shown;
            for (QLabel* l : dialog->findChildren<QLabel*>())
                text += l->text();
            // Text edits expose their content as the "plainText" property; other widgets return an
            // invalid variant, which adds an empty string.
            for (QWidget* w : dialog->findChildren<QWidget*>())
                text += w->property("plainText").toString();
            testsupport::saveScreen(dialog, "config_damage_notice");
            return 0x400;
        });
        QWidget parent;
        // The first call shows the notice and uses it up, so the second returns false without
        // opening a dialog.
        QVERIFY(showConfigDamageNotice(cfg, &parent));
        QVERIFY(!showConfigDamageNotice(cfg, &parent));
        QCOMPARE(shown, 1);
        QVERIFY2(text.contains("damaged-"), qPrintable(text));
    }

    void numbersOutOfRange_data()
    {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("field");
        QTest::addColumn<qlonglong>("expected");
        // Read into a 32-bit signed integer, 4294967295 would wrap to -1; it has to be seen as out
        // of range and replaced by 4.
        QTest::newRow("queue 2^32-1") << QByteArray("FrameQueueMaxSize") << QByteArray("4294967295") << "queue" << 4LL;
        QTest::newRow("font INT_MIN") << QByteArray("DisplayCodeFontSize") << QByteArray("-2147483648") << "font" << 20LL;
        QTest::newRow("buffer list -1") << QByteArray("SaveImageBufListSize") << QByteArray("-1") << "buflist" << 200LL;
        QTest::newRow("log level 99") << QByteArray("LogLevel") << QByteArray("99") << "log" << 2LL;
        QTest::newRow("answer 999999999") << QByteArray("iAnswerTimeout") << QByteArray("999999999") << "answer" << 1000LL;
        QTest::newRow("red 256") << QByteArray("RedCrosshair") << QByteArray("256") << "red" << 255LL;
        // An unusable lock value must end as locked, never as off; the text "on" in the next row
        // follows the same rule.
        QTest::newRow("lock 5 stays locked") << QByteArray("ControlLock") << QByteArray("5") << "lock" << 1LL;
        QTest::newRow("lock text stays locked") << QByteArray("ControlLock") << QByteArray("on") << "lock" << 1LL;
        // This row and the next hold valid values, which must be kept without a log line.
        QTest::newRow("in range kept") << QByteArray("DisplayCodeFontSize") << QByteArray("36") << "font" << 36LL;
        QTest::newRow("lock 0 kept") << QByteArray("ControlLock") << QByteArray("0") << "lock" << 0LL;
    }
    void numbersOutOfRange()
    {
        QFETCH(QByteArray, element);
        QFETCH(QByteArray, value);
        QFETCH(QString, field);
        QFETCH(qlonglong, expected);
        writeFile(userFile(), documentWith("<" + element + ">" + value + "</" + element + ">"));
        LogCapture log;
        CConfiguration cfg(env());
        cfg.flushStartupLog();
        // No row expects -1, so a field name that matches none of the branches fails the
        // comparison.
        qlonglong got = -1;
        if (field == "queue") got = cfg.frameQueueMaxSize;
        else if (field == "font") got = cfg.displayCodeFontSize;
        else if (field == "buflist") got = cfg.imageSaveSettings()->saveImageBufListSize;
        else if (field == "log") got = cfg.logLevel;
        else if (field == "answer") got = cfg.answerTimeout;
        else if (field == "red") got = cfg.displaySettings()->redCrosshair;
        else if (field == "lock") got = cfg.controlLock;
        QCOMPARE(got, expected);
        // A value counts as bad when the result differs from the number in the file: 4294967295
        // against 4 is bad, 36 against 36 is not. "on" converts to 0 here and is named explicitly.
        const bool bad = expected != value.toLongLong() || value == "on";
        QCOMPARE(LogCapture::countContaining(log.take(), "configuration value " + QString(element)), bad ? 1 : 0);
    }

    // Every row already has a UserBackup key, so there is nothing to add and the file must stay
    // identical.
    void configIniKeepsWhatItHolds_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<int>("logLines");
        const QByteArray lock = "[InterfaceLock]\nDefaultControlPassword=qxv907718\n";
        // Text where a number belongs costs one log line, but the mistake itself is left in the
        // file.
        QTest::newRow("mistyped backup") << lock + "[UserConfig]\nUserBackup=yes please\n" << 1;
        // "@Variant(...)" is how QSettings stores serialized values; it has to survive as plain
        // text instead of being parsed and written anew.
        QTest::newRow("variant value") << lock + "[UserConfig]\nUserBackup=0\n[Other]\nV=@Variant(\\0\\0\\0\\x7f)\n" << 0;
        QTest::newRow("bytes that are not UTF-8") << lock + "; caf\xe9 \xff\xfe\n[UserConfig]\nUserBackup=0\n" << 0;
        // 9 is not a valid setting, so autoSnapShot reads as 0 with one log line, while the file
        // keeps the 9.
        QTest::newRow("snapshot out of range") << lock + "[UserConfig]\nUserBackup=0\n[AutoSnapShotEnable]\nAutoSnapShot=9\n"
                                               << 1;
    }
    void configIniKeepsWhatItHolds()
    {
        QFETCH(QByteArray, ini);
        QFETCH(int, logLines);
        const QString path = m_program + "/Conf/config.ini";
        writeFile(path, ini);
        LogCapture log;
        {
            CConfiguration cfg(env());
            cfg.flushStartupLog();
            QCOMPARE(cfg.instanceSlot, 0);
            QCOMPARE(cfg.userConfigPath, userFile()); // normal mode
            QCOMPARE(cfg.autoSnapShot, 0);
        }
        // Compared after the configuration is gone, so a save during its destruction would be
        // noticed as well.
        QCOMPARE(readFile(path), ini);
        QCOMPARE(LogCapture::countContaining(log.take(), "config.ini"), logLines);
    }

    void missingBackupKeyIsTheOnlyAddition()
    {
        const QString path = m_program + "/Conf/config.ini";
        // The comment, the blank line and the "@Invalid()" value are things a rewrite through a
        // settings class could lose or alter.
        const QByteArray ini = "; installation\n[InterfaceLock]\nDefaultControlPassword=qxv907718\n\n[Odd]\nK=@Invalid()\n";
        writeFile(path, ini);
        { CConfiguration cfg(env()); }
        const QByteArray after = readFile(path);
        // The old content must be an exact prefix, which leaves the end of the file as the one
        // place where something was added.
        QVERIFY2(after.startsWith(ini), after.constData());
        QCOMPARE(after.mid(ini.size()).trimmed(), QByteArray("[UserConfig]\nUserBackup=0"));
    }

    // A value in GBK (not UTF-8), CR LF line ends and no final line end: the
    // missing key is the only change.
    void missingBackupKeyKeepsEveryOtherByte()
    {
        const QByteArray fixture = readFile(QStringLiteral(TAVRIN_SOURCE_DIR "/tests/core/data/config-gbk.ini"));
        // Confirms that the fixture still has its CR LF line ends and lacks the key; otherwise the
        // comparison below would prove nothing.
        QVERIFY(fixture.contains("[UserConfig]\r\n") && !fixture.contains("UserBackup"));
        const QString path = m_program + "/Conf/config.ini";
        writeFile(path, fixture);
        { CConfiguration cfg(env()); }
        QByteArray expected = fixture;
        // "[UserConfig]" plus CR LF is 14 bytes, so the key is expected directly below the section
        // line, with the same kind of line end.
        expected.insert(fixture.indexOf("[UserConfig]\r\n") + 14, "UserBackup=0\r\n");
        QCOMPARE(readFile(path), expected);
    }

    // A file larger than INI files are is refused from its size with one clear log
    // line; it is never rewritten (the slot registry is set aside and started anew).
    void oversizedIniFiles_data()
    {
        QTest::addColumn<QString>("file"); // below the test's folder
        QTest::addColumn<QString>("logged");
        QTest::addColumn<int>("lines"); // that name the size: reading, and each refused save
        QTest::newRow("config.ini") << "program/Conf/config.ini"
                                    << "more than the 1 MiB an INI file may have: not read, the installation "
                                       "settings keep their defaults" << 1;
        // Two lines name the size: one from reading the file at the start, one from
        // saveLoginInfo() refusing to replace it. language.ini gets its second line from
        // saveLanguage() in the same way.
        QTest::newRow("login.ini") << "program/Conf/login.ini" << "more than the 1 MiB an INI file may have: not read: "
                                                                  "no configuration-lock password, lock off" << 2;
        QTest::newRow("language.ini") << "program/Conf/language.ini" << "more than the 1 MiB an INI file may have"
                                      << 2;
        QTest::newRow("ConfigUse.ini") << "appdata/Tavrin/ConfigUse.ini" << "slot registry: " << 1;
    }
    void oversizedIniFiles()
    {
        QFETCH(QString, file);
        QFETCH(QString, logged);
        QFETCH(int, lines);
        const QString path = m_tmp->path() + "/" + file;
        QDir().mkpath(QFileInfo(path).absolutePath());
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // 200 << 20 is 209715200 bytes, the "200 MiB" of the log line; a sparse file takes up
            // hardly any disk space.
            QVERIFY(f.resize(200LL << 20)); // sparse
        }
        LogCapture log;
        {
            CConfiguration cfg(env());
            cfg.flushStartupLog();
            // Even an unreadable slot registry must not prevent a start: the instance still gets
            // slot 0.
            QCOMPARE(cfg.instanceSlot, 0);
            QVERIFY(!cfg.configLock);
            // Both saves run for every row, but they add a refusal line only where their own file
            // is the oversized one.
            cfg.saveLanguage();
            cfg.saveLoginInfo();
        }
        const QStringList logLines = log.take();
        QCOMPARE(LogCapture::countContaining(logLines, path + " is 200 MiB, more than the 1 MiB"), lines);
        QCOMPARE(LogCapture::countContaining(logLines, logged), 1);
        // The registry is the exception: the big file is renamed and a small new one records slot
        // 0. The other files must keep their full size.
        if (file.endsWith("ConfigUse.ini")) {
            QCOMPARE(QDir(m_appData).entryList({"ConfigUse.ini.damaged-*"}).size(), 1);
            QVERIFY(readFile(path).contains("User0=0"));
        } else {
            QCOMPARE(QFileInfo(path).size(), 200LL << 20);
        }
    }

    // A tampered record that asks ten million PBKDF2 rounds is refused with one clear
    // line instead of being derived at every check: the interface lock falls back to
    // the default password, the configuration lock has no password.
    void tamperedPasswordRounds()
    {
        // The record has the normal layout of scheme, rounds, salt and key, so the number of
        // rounds is the reason for refusing it.
        const QString record = QStringLiteral("pbkdf2-sha256$10000000$c2FsdHNhbHRzYWx0c2FsdA==$") +
                               QString::fromLatin1(QByteArray(32, 'k').toBase64());
        QString why;
        QVERIFY(passwordRecordRefused(record, &why));
        QCOMPARE(why, QStringLiteral("the password record asks 10000000 PBKDF2 rounds, more than the 1000000 allowed"));
        QVERIFY(!passwordMatches(kSecret, record));
        QVERIFY(!isPasswordHash(record));
        // A record made by passwordHash() itself must pass, or users would be shut out by their
        // own passwords.
        QVERIFY(!passwordRecordRefused(passwordHash(kSecret)));

        // The same record goes into the user file and login.ini, which is why the refusal is
        // expected twice in the log.
        writeFile(userFile(), documentWith("<ControlLock>1</ControlLock><ControlPassword>" + record.toUtf8() +
                                           "</ControlPassword>"));
        writeFile(m_program + "/Conf/login.ini", "[userPassword]\nuserPassword=" + record.toUtf8() + "\n");
        LogCapture log;
        CConfiguration cfg(env());
        cfg.flushStartupLog();
        const QStringList lines = log.take();
        QCOMPARE(LogCapture::countContaining(lines, "asks 10000000 PBKDF2 rounds, more than the 1000000 allowed"), 2);
        QVERIFY(cfg.checkControlPassword("qxv907718"));
        QVERIFY(!cfg.hasUserPassword());
        // Falling back to the default password must not switch the interface lock off.
        QCOMPARE(cfg.controlLock, 1);
    }

    // Saves killed before their rename left temporary files: the next start removes
    // those of our saves (of processes gone, or QSaveFile's of an hour ago) with one
    // line each and leaves every other file, and the saved files themselves, alone.
    void leftoversOfInterruptedSavesAreRemovedAtStart()
    {
        writeFile(userFile(), documentWith("<DisplayCodeFontSize>19</DisplayCodeFontSize>"));
        // No process has a pid this large.
        const QStringList ours = {m_appData + "/.Tavrin0.cacfg.tmp-2147480000-Ab12Cd",
                                  m_appData + "/.ConfigUse.ini.tmp-2147480001-xYz789",
                                  m_program + "/Conf/.config.ini.tmp-2147480002-QwErTy",
                                  m_appData + "/Tavrin0.cacfg.k3J9aZ"};
        // Each file stays for a different reason: its base name is not one of ours, its process id
        // belongs to this running test, or it is too recent.
        const QStringList kept = {m_appData + "/notes.txt.k3J9aZ",            // not a file we save
                                  m_appData + "/.Tavrin0.cacfg.tmp-" + QString::number(::getpid()) + "-Ab12Cd",
                                  m_appData + "/Tavrin1.cacfg.Fresh1"};        // a save that may still run
        for (const QString& path : ours + kept)
            writeFile(path, "partial");
        const QDateTime old = QDateTime::currentDateTime().addSecs(-2 * 3600);
        // Names with only a random suffix carry no process id, so age has to decide. Two hours is
        // past the one-hour limit; "Tavrin1.cacfg.Fresh1" keeps its current time and is spared.
        for (const QString& path : {ours.last(), kept.first()}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite) && f.setFileTime(old, QFileDevice::FileModificationTime));
        }
        LogCapture log;
        {
            CConfiguration cfg(env());
            cfg.flushStartupLog();
            // The real file sits next to its leftovers and must still be the one that is read.
            QCOMPARE(cfg.displayCodeFontSize, 19);
        }
        const QStringList lines = log.take();
        for (const QString& path : ours) {
            QVERIFY2(!QFile::exists(path), qPrintable(path));
            QCOMPARE(LogCapture::countContaining(lines, "removed " + path + ", left by an interrupted save"), 1);
        }
        for (const QString& path : kept)
            QVERIFY2(QFile::exists(path), qPrintable(path));
        QVERIFY(readFile(userFile()).contains("<DisplayCodeFontSize>19<"));
    }

    // A fake process table: this user's Tavrin in another roaming folder, another
    // user's Tavrin, and one of this user and folder.
    void onlySameUserAndFolderCount()
    {
        const QString proc = m_tmp->path() + "/proc";
        SProcessOwner me;
        me.uid = 1000;
        me.home = "/home/me";
        // Imitates a Linux process folder: a link to the executable, a status file whose first Uid
        // number is the real user, and the environment. The link's target need not exist.
        auto addProcess = [&](const QString& pid, uint uid, const QByteArray& environ, const QString& exe) {
            QDir().mkpath(proc + "/" + pid);
            QVERIFY(QFile::link(exe, proc + "/" + pid + "/exe"));
            writeFile(proc + "/" + pid + "/status", "Name:\tx\nUid:\t" + QByteArray::number(uid) + "\t0\t0\t0\n");
            writeFile(proc + "/" + pid + "/environ", environ);
        };
        // Environment entries end in a zero byte, so the lengths are given explicitly: 16
        // characters and the terminator make 17.
        addProcess("101", 1001, QByteArray("HOME=/home/other\0", 17), "/opt/tavrin/Tavrin");
        // Same user and home, but XDG_DATA_HOME moves the data folder, so this process does not
        // share our files.
        addProcess("102", 1000, QByteArray("HOME=/home/me\0XDG_DATA_HOME=/mnt/roam\0", 38), "/opt/tavrin/Tavrin");
        // User and folder match, but the executable has another name.
        addProcess("103", 1000, QByteArray("HOME=/home/me\0", 14), "/opt/tavrin/Wendax");
        QCOMPARE(countRunningProcesses("Tavrin", proc, &me), 0);
        // The installation folder does not matter, only the executable's name, and HOME is found
        // although it is not the first entry.
        addProcess("104", 1000, QByteArray("PATH=/bin\0HOME=/home/me\0", 24), "/usr/local/bin/Tavrin");
        QCOMPARE(countRunningProcesses("Tavrin", proc, &me), 1);
    }

    // Entries the scan passes over: names that are not process ids, plain files, and
    // processes whose executable link cannot be read (a kernel thread, another
    // user's process named only by its command line).
    void scanPassesOverWhatIsNoProcess()
    {
        const QString proc = m_tmp->path() + "/proc2";
        SProcessOwner me;
        me.uid = 1000;
        me.home = "/home/me";
        // An empty exe leaves the link out, which stands for a process whose executable cannot be
        // read.
        auto addProcess = [&](const QString& entry, const QString& exe) {
            QDir().mkpath(proc + "/" + entry);
            if (!exe.isEmpty())
                QVERIFY(QFile::link(exe, proc + "/" + entry + "/exe"));
            writeFile(proc + "/" + entry + "/status", "Name:\tx\nUid:\t1000\t0\t0\t0\n");
            writeFile(proc + "/" + entry + "/environ", QByteArray("HOME=/home/me\0", 14));
        };
        // -1 means that the table could not be used, whereas 0 means that processes were seen and
        // none matched; callers must keep the two apart.
        QCOMPARE(countRunningProcesses("Tavrin", proc + "/missing", &me), -1);
        QDir().mkpath(proc);
        QCOMPARE(countRunningProcesses("Tavrin", proc, &me), -1); // no process at all
        addProcess("self", "/opt/tavrin/Tavrin");
        addProcess("12a", "/opt/tavrin/Tavrin");
        addProcess("7", QString());
        // The command line names the program, but a process can put anything there, so without the
        // link it does not count.
        writeFile(proc + "/7/cmdline", QByteArray("/opt/tavrin/Tavrin\0", 19));
        writeFile(proc + "/8", "a file named like a process");
        QCOMPARE(countRunningProcesses("Tavrin", proc, &me), 0);
        // Linux appends " (deleted)" to the link once the executable has been removed or replaced,
        // as an update does; the process still runs and must count.
        addProcess("9", "/opt/tavrin/Tavrin (deleted)");
        addProcess("10", "/opt/tavrin/Tavrin");
        // The whole name has to match: TavrinX merely begins with it, so the total is 2, from
        // entries 9 and 10.
        addProcess("11", "/opt/tavrin/TavrinX");
        QCOMPARE(countRunningProcesses("Tavrin", proc, &me), 2);
    }

    // A configuration saved with nothing changed leaves its file as it is (no new
    // file renamed in at every start); a change is written.
    void unchangedConfigurationIsNotRewritten()
    {
        const QString defaults = m_appData + "/TavrinDefault.cacfg";
        // A save that renames a new file into place gives the path a new inode, so an equal number
        // shows that the file was not replaced. It returns 0 when the file cannot be examined.
        auto inode = [](const QString& path) {
            struct stat st {};
            return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t(0);
        };
        { CConfiguration cfg(env()); }
        const ino_t first = inode(defaults);
        // Without this check, two failed lookups would compare as 0 equal to 0 and pass.
        QVERIFY(first != 0);
        { CConfiguration cfg(env()); }
        QCOMPARE(inode(defaults), first);
        const QByteArray userBefore = readFile(userFile());
        {
            CConfiguration cfg(env());
            cfg.displayCodeFontSize = 31;
            QVERIFY(cfg.saveUserConfig());
        }
        // Skipping unchanged saves must not swallow a real change.
        QVERIFY(readFile(userFile()) != userBefore);
        QVERIFY(readFile(userFile()).contains("<DisplayCodeFontSize>31</DisplayCodeFontSize>"));
    }
};

// The notice test opens a dialog and a widget, so this needs the full application object and not
// the GUI-less variant.
QTEST_MAIN(TestConfigDamage)
#include "tst_config_damage.moc"
