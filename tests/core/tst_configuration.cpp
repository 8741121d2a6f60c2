/*
 * Exercises the program's configuration object, its login and password records, and the registry
 * that hands out instance slots, using real files in a temporary folder. A fresh folder tree is
 * made before each test and removed afterwards. Tests write input files, build one or more
 * configurations over them, then read the resulting files back. Construction takes a slot and
 * loads the settings, and destruction writes the user file and frees the slot, so many tests use
 * inner scopes or reset() to place the exit before a check. Helper processes cover what one
 * process cannot show, such as a crash or a race for slots. The save-failure notice is
 * process-wide state, so the tests using it reset it first and clear it again at the end.
 */
#include "FileSizeLimit.h"
#include "LogicProcessor/Core/Preferences.h"
#include "LogicProcessor/Core/SaveNotice.h"
#include "Utils/DataFolders.h"
#include "Utils/PasswordHash.h"
#include "Utils/ProcessList.h"
#include "Utils/Utils.h"

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>
#include <sys/stat.h>

namespace {

// The exact order in which setting elements are written. Tests compare the whole list with
// elementNames(), so an added, dropped or moved element fails them, and a new setting has to be
// entered here at the position where it is written.
const QStringList kElementOrder = {
    "deviceCtrlVisibility", "iAnswerTimeout", "iHeartbeatIval", "iInterPacketTimeout",
    "iSingleResendMaxPackNum", "iMaximumLostPacketNum", "streamingBufferCount", "strDisplayValue",
    "imageSavePath", "displayChunkDataEnable", "DisplayText", "autoRefreshEnable", "SaveAllCheck",
    "SavePassCheck", "SaveFailCheck", "SavePartialCheck", "SaveTimeCheck", "TimeConsumingL",
    "TimeConsumingR", "SaveGradeCheck", "WorstGrade", "AutoSnapShotTimeout", "AutoSnapShotChecked",
    "imageSavePreFix", "imageSaveFileNameFormat", "imageSaveLineInfo", "imageSaveDevCodedInfo",
    "imageSaveOnePopDlg", "FrameQueueMaxSize", "setPersistentIP", "isShowCrosshair", "RedCrosshair",
    "BlueCrosshair", "GreenCrosshair", "showChunkData", "PhaseModeSave", "PhaseModeSave2", "CodeSave",
    "NoDropCheck", "StatisticPartialSuccess", "ExportPictureSavePath", "ExportPictureType",
    "SingleDetectTimeShowEnable", "IsConSetCameraTimeEnable", "IsUseCameraTimeEnable", "ControlLock",
    "ControlPassword", "LogLevel", "AutoRunValue", "DriverSkipCheck", "DisplayCodeFontSize",
    "SaveImageBufListSize"};

// Creates the parent folders and replaces the whole file. QVERIFY returns from the function it
// stands in, so a failed open is recorded as a failure but leaves only this helper, and the
// calling test carries on.
void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// A file that cannot be opened gives the same empty result as an empty file. Checks that some text
// is absent therefore mean more when the content is also known to be non-empty.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Lists the names of the setting elements in file order, for comparison with kElementOrder. A file
// that cannot be opened gives an empty list.
QStringList elementNames(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader r(&f);
    QStringList names;
    int depth = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            ++depth;
            // The depth is counted before the test, so the root element is 1, AutoCalibration is 2
            // and a setting inside it is 3. Elements nested deeper are left out.
            if (depth == 3)
                names << r.name().toString();
        } else if (r.isEndElement()) {
            --depth;
        }
    }
    // A malformed document yields one marker name instead of the names read so far, so a file cut
    // off after its last setting cannot pass for a complete one.
    return r.hasError() ? QStringList{"<error>"} : names;
}

// Puts the XML declaration in front of a body. The body is not checked, which lets the reader
// tests pass in broken documents.
QByteArray document(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body;
}

} // namespace

// Qt Test calls init() before and cleanup() after each test function, and once per row for the
// data-driven ones, so no files carry over. The private slots are the tests, while the members
// above them are helpers that Qt Test does not run.
class TestConfiguration : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_tmp;
    // Paths below m_tmp, set anew by init(). They stand for the installation folder, the per-user
    // data folder and the user's home.
    QString m_program, m_appData, m_home;
    // Describes an installation lying wholly inside the temporary folder. dataDir keeps its
    // default here; filesBesideTheProgramGoToTheDataFolder sets it to test the redirected case.
    SConfigurationEnvironment env()
    {
        SConfigurationEnvironment e;
        e.programDir = m_program;
        e.appDataDir = m_appData;
        e.homeDir = m_home;
        e.appName = QStringLiteral("Tavrin");
        return e;
    }
    // Each call builds a separate configuration over the same folders, so several living objects
    // act as several running instances and get different slots. Resetting the pointer stands for a
    // normal program exit.
    std::unique_ptr<CConfiguration> make()
    {
        return std::make_unique<CConfiguration>(env());
    }
    // The shared slot registry: under [UserConfig], Count gives the number of slots and UserN is 1
    // while slot N is taken, 0 when it is free.
    QString registry() const { return m_appData + "/ConfigUse.ini"; }
    // Read straight from the file: QSettings' per-process cache could show an
    // older state of a file that was rewritten within the same clock tick.
    QVariant slotValue(const QString& key) const
    {
        // The reader below matches bare names inside the group, so the group prefix is cut off:
        // "UserConfig/User0" becomes "User0". The group itself is fixed to [UserConfig], whatever
        // prefix the caller gives.
        const QString name = key.section(QLatin1Char('/'), 1);
        const QStringList lines = QString::fromUtf8(readFile(registry())).split(QLatin1Char('\n'));
        bool inGroup = false;
        for (const QString& raw : lines) {
            const QString line = raw.trimmed();
            if (line.startsWith(QLatin1Char('[')))
                inGroup = line == QLatin1String("[UserConfig]");
            else if (inGroup && line.section(QLatin1Char('='), 0, 0).trimmed() == name)
                return line.section(QLatin1Char('='), 1).trimmed().toInt();
        }
        // An invalid QVariant means that the key has no line. Its toInt() is 0 as well, so a test
        // that must tell a missing line from a stored 0 has to ask isValid().
        return QVariant();
    }
    // Replaces config.ini as a whole, so the default control password written by init() is gone
    // for a test that calls this without repeating that section.
    void writeConfigIni(const QByteArray& body) { writeFile(m_program + "/Conf/config.ini", body); }

private slots:
    void init()
    {
        // Assigning the new folder also destroys one that might still be held, and with it that
        // folder's content.
        m_tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_tmp->isValid());
        m_program = m_tmp->path() + "/program";
        m_appData = m_tmp->path() + "/appdata/Tavrin";
        m_home = m_tmp->path() + "/home";
        QDir().mkpath(m_program + "/Conf");
        // Baseline for the tests: a default control password and language 1. Without language.ini
        // the language would be chosen from the system locale, and results would depend on the
        // machine.
        writeConfigIni("[InterfaceLock]\nDefaultControlPassword=qxv907718\n");
        writeFile(m_program + "/Conf/language.ini", "[language]\nlang=1\n");
    }
    // Deletes the folder tree. Configurations are locals of the test functions, so their exit
    // saves have already run while the folder still existed.
    void cleanup() { m_tmp.reset(); }

    // ---- instance slots ----

    void firstInstanceTakesSlotZero()
    {
        {
            // The inner scope ends the instance before the last two checks. While it runs the
            // default file exists but the user file does not; the user file appears when the
            // object is destroyed.
            auto cfg = make();
            QCOMPARE(cfg->instanceSlot, 0);
            QCOMPARE(cfg->userConfigPath, m_appData + "/Tavrin0.cacfg");
            QCOMPARE(cfg->defaultConfigPath, m_appData + "/TavrinDefault.cacfg");
            QCOMPARE(slotValue("UserConfig/Count").toInt(), 1);
            QCOMPARE(slotValue("UserConfig/User0").toInt(), 1);
            QVERIFY(QFile::exists(cfg->defaultConfigPath));
            QVERIFY(!QFile::exists(cfg->userConfigPath));
        }
        QCOMPARE(slotValue("UserConfig/User0").toInt(), 0);
        QVERIFY(QFile::exists(m_appData + "/Tavrin0.cacfg")); // written at exit
    }

    // Slots are reused lowest first: with 0 and 1 taken and 0 then freed, the third instance gets
    // 0 rather than 2, and Count stays 2 because no slot was added.
    void secondInstanceThenFreedSlotIsReused()
    {
        auto first = make();
        auto second = make();
        QCOMPARE(second->instanceSlot, 1);
        QCOMPARE(second->userConfigPath, m_appData + "/Tavrin1.cacfg");
        QCOMPARE(slotValue("UserConfig/Count").toInt(), 2);
        QCOMPARE(slotValue("UserConfig/User1").toInt(), 1);
        first.reset();
        QCOMPARE(slotValue("UserConfig/User0").toInt(), 0);
        auto third = make();
        QCOMPARE(third->instanceSlot, 0);
        QCOMPARE(slotValue("UserConfig/Count").toInt(), 2);
    }

    void loneInstanceAfterCrashResetsSlots()
    {
        // The state left by two instances that ended without freeing their slots. No configuration
        // is alive, so both marks are stale: slot 0 is taken afresh, User1 goes back to 0, and
        // Count keeps its 2.
        writeFile(registry(), "[UserConfig]\nCount=2\nUser0=1\nUser1=1\n");
        auto cfg = make();
        QCOMPARE(cfg->instanceSlot, 0);
        QCOMPARE(slotValue("UserConfig/User0").toInt(), 1);
        QCOMPARE(slotValue("UserConfig/User1").toInt(), 0);
        QCOMPARE(slotValue("UserConfig/Count").toInt(), 2);
    }

    // Slots marked taken whose owners ended are marked free; a living owner's slot is kept.
    void slotsOfEndedOwnersAreFreed()
    {
        auto first = make();
        QCOMPARE(first->instanceSlot, 0);
        // Rewrites the registry under a living instance. Slot 0 really has an owner, while 1 and 2
        // are marked taken without one. The next instance must keep 0 marked, take 1 for itself
        // and free 2, so the marks alone cannot decide who is alive.
        writeFile(registry(), "[UserConfig]\nCount=3\nUser0=1\nUser1=1\nUser2=1\n");
        auto second = make();
        QCOMPARE(second->instanceSlot, 1);
        QCOMPARE(slotValue("UserConfig/User0").toInt(), 1);
        QCOMPARE(slotValue("UserConfig/User1").toInt(), 1);
        QCOMPARE(slotValue("UserConfig/User2").toInt(), 0);
        QCOMPARE(slotValue("UserConfig/Count").toInt(), 3);
    }

    // An instance killed while another runs: its slot is taken again by the next one,
    // not left marked taken for ever.
    void crashedInstanceSlotIsFreedWhileAnotherRuns()
    {
        auto first = make();
        QCOMPARE(first->instanceSlot, 0);
        // A real process is needed here, since destroying an object in this process would run its
        // normal exit and free the slot.
        QProcess crashing;
        // SLOT_HELPER is a path supplied by the build. The helper gets the program and data
        // folders, waits for a line on its input, then prints the number of the slot it took.
        crashing.start(QStringLiteral(SLOT_HELPER), {m_program, m_appData});
        QVERIFY(crashing.waitForStarted(10000));
        crashing.write("go\n");
        // Output can arrive in pieces, so the loop waits until a whole line is there. A timeout or
        // an early end fails the test and shows the helper's error output.
        while (!crashing.canReadLine())
            QVERIFY2(crashing.waitForReadyRead(20000), qPrintable(crashing.readAllStandardError()));
        QCOMPARE(crashing.readLine().trimmed().toInt(), 1);
        // Makes the helper end abnormally, which the CrashExit check confirms. Its mark User1=1
        // therefore stays behind in the registry.
        crashing.write("crash\n");
        QVERIFY(crashing.waitForFinished(20000));
        QCOMPARE(crashing.exitStatus(), QProcess::CrashExit);
        QCOMPARE(slotValue("UserConfig/User1").toInt(), 1); // it never freed it

        auto next = make();
        // The stale slot 1 is handed out again although it was still marked taken. Had the mark
        // been believed, this instance would have got slot 2 and Count would have grown to 3.
        QCOMPARE(next->instanceSlot, 1);
        QCOMPARE(next->userConfigPath, m_appData + "/Tavrin1.cacfg");
        QCOMPARE(slotValue("UserConfig/Count").toInt(), 2);
        QCOMPARE(first->instanceSlot, 0); // the living one keeps its own
        QCOMPARE(slotValue("UserConfig/User0").toInt(), 1);
    }

    void registryKeepsOtherLinesAndStaysIniReadable()
    {
        // A section that does not belong to the slots stands first, to show that rewriting the
        // registry carries it along. The one listed slot is free, so the next instance takes 0 and
        // the one after it extends Count to 2.
        writeFile(registry(), "[Other]\nnote=kept\n\n[UserConfig]\nCount=1\nUser0=0\n");
        auto other = make(); // slot 0, held until the end
        {
            auto cfg = make();
            QCOMPARE(cfg->instanceSlot, 1);
        }
        // Read through QSettings on purpose, unlike slotValue(): this shows that Qt's own INI
        // parser still understands the rewritten file. User1 is 0 here because its instance ended
        // with the inner scope.
        QSettings ini(registry(), QSettings::IniFormat);
        QCOMPARE(ini.value("Other/note").toString(), QStringLiteral("kept"));
        QCOMPARE(ini.value("UserConfig/Count").toInt(), 2);
        QCOMPARE(ini.value("UserConfig/User0").toInt(), 1);
        QCOMPARE(ini.value("UserConfig/User1").toInt(), 0);
    }

    // The registry is replaced whole through a side file: after taking and
    // freeing slots no side file is left, and the file keeps its permissions.
    void registryWritesLeaveNoSideFiles()
    {
        // The file has to exist before the first instance starts, so that it has permissions of
        // its own for the rewrites to preserve.
        writeFile(registry(), "[UserConfig]\nCount=1\nUser0=0\n");
        const QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                              | QFileDevice::ReadOther;
        // The bits compared: those that must be set plus write access for group and others, which
        // must stay clear. Masking leaves out further flags that Qt may report, such as those for
        // the current user, which would upset an exact comparison.
        const QFileDevice::Permissions checked = mode | QFileDevice::WriteGroup | QFileDevice::WriteOther;
        QVERIFY(QFile::setPermissions(registry(), mode));
        {
            auto first = make();
            auto second = make();
            QCOMPARE(slotValue("UserConfig/User1").toInt(), 1);
        }
        QCOMPARE(slotValue("UserConfig/User0").toInt(), 0);
        QCOMPARE(slotValue("UserConfig/User1").toInt(), 0);
        QCOMPARE(QFile::permissions(registry()) & checked, mode);
        // The lock file beside the registry stays (empty); nothing else.
        QStringList left = QDir(m_appData).entryList({"ConfigUse.ini.*", ".ConfigUse.ini*"}, QDir::Files | QDir::Hidden);
        // The name filters catch side files with a suffix as well as hidden ones with a leading
        // dot, and the lock file matches the first pattern. It is taken out of the list because it
        // is meant to stay.
        left.removeAll(QStringLiteral("ConfigUse.ini.lock"));
        QVERIFY2(left.isEmpty(), qPrintable(left.join(", ")));
    }

    void damagedSlotCountIsBounded()
    {
        // A count far beyond real use. Writing one line per slot, at least 8 bytes as in "User0=0"
        // with its line end, would need some 16 GB, so the size limit below shows that the number
        // is not followed blindly.
        writeFile(registry(), "[UserConfig]\nCount=2000000000\n");
        auto cfg = make();
        QCOMPARE(cfg->instanceSlot, 0);
        QVERIFY(QFileInfo(registry()).size() < 64 * 1024);
    }

    // Tests the race for slots between real processes: they are started, held back, released
    // together, and must end up with different numbers.
    void processesStartingTogetherGetDistinctSlots()
    {
        const int n = 6;
        // Held by pointer because a QProcess can be neither copied nor moved. If a check returns
        // early, the pointers destroy the processes, which also ends the helpers still running.
        std::vector<std::unique_ptr<QProcess>> procs;
        for (int i = 0; i < n; ++i) {
            procs.emplace_back(new QProcess);
            procs.back()->start(QStringLiteral(SLOT_HELPER), {m_program, m_appData});
        }
        for (auto& p : procs)
            QVERIFY(p->waitForStarted(10000));
        // The helpers wait for this line, and it is sent after the last of them has started. That
        // brings their attempts close together instead of spreading them over the start-up times.
        for (auto& p : procs)
            p->write("go\n");
        // A set merges equal numbers, so two helpers sharing a slot would leave fewer than six
        // members and fail the comparison with 0 to 5.
        QSet<int> taken;
        for (auto& p : procs) {
            while (!p->canReadLine())
                QVERIFY2(p->waitForReadyRead(20000), qPrintable(p->readAllStandardError()));
            taken.insert(p->readLine().trimmed().toInt());
        }
        QCOMPARE(taken, QSet<int>({0, 1, 2, 3, 4, 5}));
        QCOMPARE(slotValue("UserConfig/Count").toInt(), n);
        // Closing their input tells the helpers to finish normally. Each must exit with code 0 and
        // free its slot, which the last loop checks one by one.
        for (auto& p : procs)
            p->closeWriteChannel();
        for (auto& p : procs) {
            QVERIFY(p->waitForFinished(20000));
            QCOMPARE(p->exitCode(), 0);
        }
        for (int i = 0; i < n; ++i)
            QCOMPARE(slotValue(QStringLiteral("UserConfig/User%1").arg(i)).toInt(), 0);
    }

    // With UserBackup=1 the settings files lie in the program's Conf folder and the user file
    // carries no slot number. The instance still reports slot 0, but the registry has no User0
    // line while it runs.
    void backupModeUsesProgramConfFolder()
    {
        writeConfigIni("[UserConfig]\nUserBackup=1\n");
        {
            auto cfg = make();
            QCOMPARE(cfg->instanceSlot, 0);
            QCOMPARE(cfg->userConfigPath, m_program + "/Conf/Tavrin.cacfg");
            QCOMPARE(cfg->defaultConfigPath, m_program + "/Conf/TavrinDefault.cacfg");
            QVERIFY(QFile::exists(cfg->defaultConfigPath));
            QVERIFY(!slotValue("UserConfig/User0").isValid());
        }
        QCOMPARE(slotValue("UserConfig/User0").toInt(), 0);
        QVERIFY(QFile::exists(m_program + "/Conf/Tavrin.cacfg"));
    }

    void countsProcessesOfAnExecutable()
    {
        // Two processes with a known name and a life long enough for the count. They are killed
        // below rather than waited out.
        QProcess a, b;
        a.start(QStringLiteral("sleep"), {"30"});
        b.start(QStringLiteral("sleep"), {"30"});
        QVERIFY(a.waitForStarted() && b.waitForStarted());
        // Compared with "at least", because other programs on the machine may be running sleep
        // too. The invented name can be checked for exactly 0.
        QVERIFY(countRunningProcesses(QStringLiteral("sleep")) >= 2);
        QCOMPARE(countRunningProcesses(QStringLiteral("no-such-program-xyz")), 0);
        const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        QVERIFY(countRunningProcesses(self) >= 1);
        a.kill();
        b.kill();
        // Waiting after kill() collects the ended processes before the QProcess objects go out of
        // scope.
        a.waitForFinished();
        b.waitForFinished();
    }

    void systemEnvironment()
    {
        const SConfigurationEnvironment e = SConfigurationEnvironment::system();
        QCOMPARE(e.programDir, QCoreApplication::applicationDirPath());
        // completeBaseName() cuts off just the last suffix, so a name such as "a.b.exe" gives
        // "a.b".
        QCOMPARE(e.appName, QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
        QCOMPARE(e.appDataDir, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
        QCOMPARE(e.homeDir, QDir::homePath());
    }

    // A home given once the program is loaded (a bench's supervisor gives one) is the one used.
    void systemEnvironmentTakesTheHomeGivenLater()
    {
        // Changes the environment of the running test program and asks for the folders afterwards,
        // so a home cached at load time would give the wrong answer.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QByteArray names[] = {"HOME", "XDG_DATA_HOME"};
        QByteArray before[2];
        for (int i = 0; i < 2; ++i)
            before[i] = qgetenv(names[i].constData());
        // Both variables are needed: where XDG_DATA_HOME is set, it decides the user's data folder
        // ahead of HOME.
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
        const SConfigurationEnvironment e = SConfigurationEnvironment::system();
        // qgetenv() gives a null array for a variable that was not set, and such a variable is
        // removed again instead of being left empty. Restoring comes before the checks because a
        // failing check returns at once and would leave the changed home to later tests.
        for (int i = 0; i < 2; ++i)
            before[i].isNull() ? qunsetenv(names[i].constData()) : qputenv(names[i].constData(), before[i]);
        QCOMPARE(e.homeDir, home.path());
        // The slash makes sure the folder lies inside the home: without it, "/tmp/ab/x" would also
        // pass for the home "/tmp/a".
        QVERIFY2(e.appDataDir.startsWith(home.path() + QLatin1Char('/')), qPrintable(e.appDataDir));
    }

    // Where the program has not decided where run-time files go (a test program, a
    // tool), the installation files are written in the user's data folder, never
    // beside the executable; once it decided, where it decided.
    void systemEnvironmentWritesBesideTheProgramOnlyWhenDecided()
    {
        QTemporaryDir data;
        QVERIFY(data.isValid());
        // One decision about the data folder and the place expected for it. A null dataFolder
        // stands for no decision, which is a different case from naming the program folder itself.
        struct Case {
            const char* name;
            QString dataFolder;  // null: nothing decided
            QString expected;    // the folder config.ini is written in
        };
        const QString program = QCoreApplication::applicationDirPath();
        const QString user = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        const Case cases[] = {{"undecided", QString(), user},
                              {"beside the program", program, program},
                              {"user folder", data.path(), data.path()}};
        for (const Case& c : cases) {
            // Passing two empty strings clears an earlier decision, so the undecided case does not
            // depend on what ran before.
            if (c.dataFolder.isNull())
                tavrin::setDataFolders(QString(), QString());
            else
                tavrin::setDataFolders(program, c.dataFolder);
            const SConfigurationEnvironment e = SConfigurationEnvironment::system();
            // Cleared before the check, since a failing QCOMPARE leaves the function and would
            // pass this process-wide setting on to later tests. The folders needed for the check
            // are already held in e.
            tavrin::setDataFolders(QString(), QString());
            QCOMPARE(tavrin::seedDataFile(e.programDir, e.dataDir, QStringLiteral("Conf/config.ini")),
                     c.expected + QStringLiteral("/Conf/config.ini"));
        }
    }

    // ---- installation settings, language, login ----

    void roiLineWidth_data()
    {
        // Widths 2 and 3 are kept as given. The values 0 and 4 on either side, and text that is no
        // number, fall back to 1.
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("width");
        QTest::newRow("zero") << QByteArray("0") << 1;
        QTest::newRow("four") << QByteArray("4") << 1;
        QTest::newRow("text") << QByteArray("wide") << 1;
        QTest::newRow("three") << QByteArray("3") << 3;
        QTest::newRow("two") << QByteArray("2") << 2;
    }
    void roiLineWidth()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, width);
        writeConfigIni("[ROIRectLineWidth]\nLineWidth=" + value + "\n");
        // The configuration is a temporary that lives until the comparison is done, so each row
        // takes and frees its slot within this statement.
        QCOMPARE(make()->roiLineWidth, width);
    }

    void installationSettings()
    {
        // The vendor list is stored in a scrambled form, so the test uses the program's own
        // function to produce the file value, then expects the plain list back after loading.
        const QString vendors = CConfiguration::scrambleVendorTypes(QStringLiteral("General;Acme"));
        QVERIFY(vendors != QStringLiteral("General;Acme"));
        // Section and key names, including the spelling AutoReconncet, have to match what the
        // loader looks up. The value "yes" is in lower case to show that it is read as "YES".
        writeConfigIni("[UserConfig]\nUserBackup=7\n[DiscoveryConfig]\nDiscoveryName=standardGige\n"
                       "[CustomizedType]\nVendortype=" + vendors.toUtf8() + "\n"
                       "[AutoSnapShotEnable]\nAutoSnapShot=1\n[AutoReconnectEnable]\nAutoReconncet=yes\n");
        auto cfg = make();
        QCOMPARE(cfg->autoReconnect, QStringLiteral("YES"));
        QCOMPARE(cfg->discoverySettings()->discoveryName, QStringLiteral("standardGige"));
        QCOMPARE(cfg->discoverySettings()->vendorTypes, QStringLiteral("General;Acme"));
        QCOMPARE(cfg->autoSnapShot, 1);
        QSettings ini(m_program + "/Conf/config.ini", QSettings::IniFormat);
        // Out of range: normal mode in memory, the file keeps what it holds.
        QCOMPARE(ini.value("UserConfig/UserBackup").toInt(), 7);
        // This config.ini replaced the one from init() and has no InterfaceLock section, so there
        // is neither a default password nor a control password made from it.
        QVERIFY(cfg->defaultControlPassword.isEmpty()); // no setting: no default password
        QVERIFY(!cfg->hasControlPassword());
    }

    void missingLanguageIsTakenFromLocaleAndWritten()
    {
        QFile::remove(m_program + "/Conf/language.ini");
        // Changes the application's default locale, whereas the expected value comes from
        // QLocale::system(). On a Chinese system 0 is expected even though the default is now
        // English; on other systems it is 1.
        QLocale::setDefault(QLocale(QLocale::English));
        auto cfg = make();
        const int expected = QLocale::system().language() == QLocale::Chinese ? 0 : 1;
        QCOMPARE(cfg->languageCode, expected);
        QSettings ini(m_program + "/Conf/language.ini", QSettings::IniFormat);
        QCOMPARE(ini.value("language/lang").toInt(), expected);
        {
            // QSettings writes its changes when it is destroyed, so the scope makes sure that the
            // new value is on disk before the next configuration reads the file.
            QSettings edit(m_program + "/Conf/language.ini", QSettings::IniFormat);
            edit.setValue("language/lang", 0);
        }
        QCOMPARE(make()->languageCode, 0);
    }

    void legacyLoginDigestIsMigratedOnce()
    {
        // Older login files hold a bare MD5 digest in hex. The current and the previous password
        // are both given in that form, and the lock flag is stored as the digest of "1".
        const QByteArray legacy = md5Hex("Secret#123").toLatin1();
        const QByteArray legacyOld = md5Hex("Before#456").toLatin1();
        writeFile(m_program + "/Conf/login.ini",
                  "[userPassword]\nuserPassword=" + legacy + "\n[userPasswordOld]\nuserPasswordOld=" + legacyOld +
                      "\n[configLock]\nconfigLock=" + md5Hex("1").toLatin1() + "\n");
        auto cfg = make();
        QVERIFY(cfg->configLock);
        QVERIFY(cfg->hasUserPassword());
        QVERIFY(!cfg->checkUserPassword("wrong"));
        // A wrong password must leave the old digest alone. Replacing it needs the plain password,
        // which is known just when a check succeeds.
        QCOMPARE(cfg->storedUserPassword(), QString::fromLatin1(legacy)); // nothing rewritten on failure
        QVERIFY(cfg->checkUserPassword("Secret#123"));
        QVERIFY(isPasswordHash(cfg->storedUserPassword()));
        // Looks at the file as well as the object: the successful check has already written the
        // new record, without a separate save, and the old digest does not live on inside it. The
        // lock flag comes through unchanged.
        QSettings ini(m_program + "/Conf/login.ini", QSettings::IniFormat);
        const QString stored = ini.value("userPassword/userPassword").toString();
        QVERIFY(isPasswordHash(stored));
        QVERIFY(!stored.contains(QString::fromLatin1(legacy)));
        QCOMPARE(ini.value("configLock/configLock").toString(), md5Hex("1"));

        // a later run reads the new record
        cfg.reset();
        auto again = make();
        QVERIFY(again->checkUserPassword("Secret#123"));
        QVERIFY(!again->checkUserPassword("secret#123"));
        // The previous password still counts as recent after the restart, and once it has been
        // checked its digest has become a hash record too.
        QVERIFY(again->isRecentUserPassword("Before#456"));
        QVERIFY(isPasswordHash(again->storedUserPasswordOld()));
    }

    void settingAPasswordKeepsThePreviousOne()
    {
        auto cfg = make();
        QVERIFY(!cfg->hasUserPassword());
        // With no password set, an empty entry must not count as a match.
        QVERIFY(!cfg->checkUserPassword(QString()));
        cfg->setUserPassword("First#Pass1");
        // Setting the second password moves the first to the previous place. The first no longer
        // opens the login but is still recognised as recently used, while one that was never set
        // is not.
        cfg->setUserPassword("Second#Pass2");
        cfg->configLock = true;
        cfg->saveLoginInfo();
        QVERIFY(cfg->checkUserPassword("Second#Pass2"));
        QVERIFY(!cfg->checkUserPassword("First#Pass1"));
        QVERIFY(cfg->isRecentUserPassword("First#Pass1"));
        QVERIFY(!cfg->isRecentUserPassword("Third#Pass3"));
        const QByteArray login = readFile(m_program + "/Conf/login.ini");
        QVERIFY(!login.contains("First#Pass1") && !login.contains("Second#Pass2"));
        // The lock flag is written as the MD5 digest of "1" or "0", not as the digit itself, so
        // the test looks for the digest text in the file.
        QVERIFY(login.contains(md5Hex("1").toLatin1()));
        cfg->configLock = false;
        cfg->saveLoginInfo();
        QVERIFY(readFile(m_program + "/Conf/login.ini").contains(md5Hex("0").toLatin1()));
        QVERIFY(!make()->configLock);
    }

    void unknownLockFlagTextMeansUnlocked()
    {
        // A plain "1" is not the digest form in which the flag is stored, so it is not taken as
        // locked.
        writeFile(m_program + "/Conf/login.ini", "[configLock]\nconfigLock=1\n");
        QVERIFY(!make()->configLock);
    }

    // ---- control password ----

    void controlPasswordIsStoredHashed()
    {
        // Follows the control password from the default in config.ini, through a user's own one,
        // to none at all and back to the default. The files must never show the plain text along
        // the way.
        auto cfg = make();
        QCOMPARE(cfg->defaultControlPassword, QStringLiteral("qxv907718"));
        QVERIFY(cfg->checkControlPassword("qxv907718"));
        QVERIFY(!cfg->checkControlPassword(QString()));
        const QByteArray defaults = readFile(cfg->defaultConfigPath);
        // Guards the next check: a default file that could not be read would come back empty and
        // trivially lack the password.
        QVERIFY(!defaults.isEmpty());
        QVERIFY(!defaults.contains("qxv907718"));
        cfg->setControlPassword("Lock#2024");
        QVERIFY(cfg->saveUserConfig());
        QVERIFY(!readFile(cfg->userConfigPath).contains("Lock#2024"));
        QVERIFY(cfg->checkControlPassword("Lock#2024"));
        QVERIFY(!cfg->checkControlPassword("qxv907718"));
        // An empty password removes the record instead of storing a hash of an empty text, so
        // hasControlPassword() turns false.
        cfg->setControlPassword(QString());
        QVERIFY(!cfg->hasControlPassword());
        cfg->resetControlPasswordToDefault();
        QVERIFY(cfg->checkControlPassword("qxv907718"));
    }

    void plainControlPasswordIsMigratedWhenRead()
    {
        // Written before the configuration is built, under the name that slot 0 will use, so that
        // the constructor finds and loads it as the user file.
        writeFile(m_appData + "/Tavrin0.cacfg",
                  document("<puregevpersistencefile version=\"1.0\"><AutoCalibration>"
                           "<ControlLock>1</ControlLock><ControlPassword>Plain#Old1</ControlPassword>"
                           "</AutoCalibration></puregevpersistencefile>"));
        auto cfg = make();
        QCOMPARE(cfg->controlLock, 1);
        QVERIFY(cfg->checkControlPassword("Plain#Old1"));
        // Checked while the instance is still alive: the plain password is replaced in the file as
        // part of loading, not at exit. The rewrite also completes the file, which began with two
        // elements and now has the full list.
        const QByteArray onDisk = readFile(m_appData + "/Tavrin0.cacfg");
        QVERIFY(!onDisk.contains("Plain#Old1"));
        QCOMPARE(elementNames(m_appData + "/Tavrin0.cacfg"), kElementOrder);
        cfg.reset();
        // A second run has just the hashed record to go by, which shows that the migrated form
        // still accepts the same password.
        QVERIFY(make()->checkControlPassword("Plain#Old1"));
    }

    // ---- XML user configuration ----

    void defaultsAndFreshFile()
    {
        // The first start in an empty data folder, so the values checked here come from the
        // program's own defaults and from the home folder in env().
        auto cfg = make();
        QCOMPARE(elementNames(cfg->defaultConfigPath), kElementOrder);
        QCOMPARE(cfg->imageSaveSettings()->imageSavePath, m_home + "/Tavrin/pictures");
        QCOMPARE(cfg->exportPictureSavePath, m_home + "/Tavrin/export_pictures");
        QCOMPARE(cfg->displaySettings()->displayValue, QStringLiteral("30 FPS"));
        QCOMPARE(cfg->displaySettings()->displayRate, 30);
        QCOMPARE(cfg->imageSaveSettings()->worstGrade, 'A');
        // This setting has no element in kElementOrder, so its value comes from the defaults and
        // not from the user file.
        QCOMPARE(cfg->bayerDemosaicMethod, 1);
        QVERIFY(!cfg->loadConfig(m_tmp->path() + "/absent.cacfg"));
        const QByteArray text = readFile(cfg->defaultConfigPath);
        QVERIFY(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        QVERIFY(text.contains("<puregevpersistencefile version=\"1.0\">"));
        QVERIFY(text.contains("<deviceCtrlVisibility>Beginner</deviceCtrlVisibility>"));
        QVERIFY(text.contains("<ExportPictureType>DM code</ExportPictureType>"));
    }

    // Changes the stored settings, saves them to a separate file and loads that into a second
    // configuration. When a setting is added, it needs a line in both halves, besides its entry in
    // kElementOrder.
    void roundTripOfAllValues()
    {
        auto cfg = make();
        cfg->deviceCtrlVisibility = 1;
        cfg->answerTimeout = 1234;
        cfg->heartbeatIval = 4321;
        cfg->interPacketTimeout = 7;
        cfg->singleResendMaxPackNum = 51;
        cfg->maximumLostPacketNum = 81;
        cfg->streamingBufferCount = 9;
        // The edit functions return a temporary handle that publishes the changed record when it
        // is destroyed, here at the end of the statement. Each such line is therefore a complete
        // edit of its own.
        cfg->editDisplay()->displayValue = "25 FPS";
        // A non-ASCII letter and the characters &, < and > check both the UTF-8 encoding and the
        // XML escaping of a value.
        cfg->editImageSave()->imageSavePath = "/data/b\u00e4der & <pics>";
        cfg->displayChunkDataEnable = false;
        cfg->displayText = false;
        cfg->autoRefreshEnable = true;
        cfg->editImageSave()->saveAllCheck = 1;
        cfg->editImageSave()->savePassCheck = 1;
        cfg->editImageSave()->saveFailCheck = 1;
        cfg->editImageSave()->savePartialCheck = 1;
        cfg->editImageSave()->saveTimeCheck = 1;
        cfg->editImageSave()->timeConsumingL = 6;
        cfg->editImageSave()->timeConsumingR = 700;
        cfg->editImageSave()->saveGradeCheck = 1;
        cfg->editImageSave()->worstGrade = 'C';
        cfg->autoSnapShotTimeout = 500;
        cfg->autoSnapShotChecked = true;
        cfg->editImageSave()->imageSavePrefix = "Img";
        cfg->editImageSave()->imageSaveFileNameFormat = 2;
        cfg->imageSaveLineInfo = "line";
        cfg->imageSaveDevCodedInfo = "coded";
        cfg->editImageSave()->imageSaveOnePopDlg = true;
        cfg->frameQueueMaxSize = 5;
        cfg->setPersistentIP = false;
        cfg->isShowCrosshair = true;
        cfg->editDisplay()->redCrosshair = 10;
        cfg->editDisplay()->blueCrosshair = 20;
        cfg->editDisplay()->greenCrosshair = 30;
        cfg->showChunkData = true;
        cfg->editImageSave()->phaseModeSave = 1;
        cfg->editImageSave()->phaseModeSave2 = 1;
        cfg->editImageSave()->codeSave = 0;
        cfg->editImageSave()->noDropCheck = 1;
        cfg->statisticPartialSuccess = 0;
        cfg->exportPictureSavePath = "/data/export";
        cfg->exportPictureType = 1;
        cfg->singleDetectTimeShowEnable = true;
        cfg->isConSetCameraTimeEnable = true;
        cfg->editStream()->isUseCameraTimeEnable = false;
        cfg->controlLock = 1;
        cfg->setControlPassword("Round#Trip9");
        cfg->logLevel = 4;
        cfg->autoRunValue = 1;
        cfg->driverSkipCheck = 1;
        cfg->displayCodeFontSize = 33;
        cfg->editImageSave()->saveImageBufListSize = 150;
        const QString path = m_tmp->path() + "/a/b/c/round.cacfg"; // whole folder path is created
        QVERIFY(cfg->saveConfig(path));
        QCOMPARE(elementNames(path), kElementOrder);

        // The first configuration is still alive, so this one runs in another slot with its own
        // user file and can get the values just from the file loaded next.
        auto other = make();
        QVERIFY(other->loadConfig(path));
        QCOMPARE(other->deviceCtrlVisibility, 1);
        // QCOMPARE needs the same type on both sides, hence the conversion here and the unsigned
        // literals further down.
        QCOMPARE(int(other->answerTimeout), 1234);
        QCOMPARE(int(other->heartbeatIval), 4321);
        QCOMPARE(other->interPacketTimeout, 7u);
        QCOMPARE(other->singleResendMaxPackNum, 51u);
        QCOMPARE(other->maximumLostPacketNum, 81u);
        QCOMPARE(other->streamingBufferCount, 9u);
        QCOMPARE(other->displaySettings()->displayValue, QStringLiteral("25 FPS"));
        // The text "25 FPS" survives as written, but it is not a rate the program knows, so the
        // numeric rate is 30 and the two deliberately differ.
        QCOMPARE(other->displaySettings()->displayRate, 30);
        QCOMPARE(other->imageSaveSettings()->imageSavePath, cfg->imageSaveSettings()->imageSavePath);
        QCOMPARE(other->displayChunkDataEnable, false);
        QCOMPARE(other->displayText, false);
        QCOMPARE(other->autoRefreshEnable, false); // written, never taken from the file
        QCOMPARE(other->imageSaveSettings()->saveAllCheck, 1u);
        QCOMPARE(other->imageSaveSettings()->savePassCheck, 1u);
        QCOMPARE(other->imageSaveSettings()->saveFailCheck, 1u);
        QCOMPARE(other->imageSaveSettings()->savePartialCheck, 1u);
        QCOMPARE(other->imageSaveSettings()->saveTimeCheck, 1u);
        QCOMPARE(other->imageSaveSettings()->timeConsumingL, 6u);
        QCOMPARE(other->imageSaveSettings()->timeConsumingR, 700u);
        QCOMPARE(other->imageSaveSettings()->saveGradeCheck, 1u);
        QCOMPARE(other->imageSaveSettings()->worstGrade, 'C');
        QCOMPARE(other->autoSnapShotTimeout, 500);
        QCOMPARE(other->autoSnapShotChecked, true);
        QCOMPARE(other->imageSaveSettings()->imageSavePrefix, QStringLiteral("Img"));
        QCOMPARE(other->imageSaveSettings()->imageSaveFileNameFormat, 2u);
        QCOMPARE(other->imageSaveLineInfo, QStringLiteral("line"));
        QCOMPARE(other->imageSaveDevCodedInfo, QStringLiteral("coded"));
        QCOMPARE(other->imageSaveSettings()->imageSaveOnePopDlg, true);
        QCOMPARE(other->frameQueueMaxSize, 5u);
        QCOMPARE(other->setPersistentIP, false);
        QCOMPARE(other->isShowCrosshair, true);
        QCOMPARE(other->displaySettings()->redCrosshair, 10);
        QCOMPARE(other->displaySettings()->blueCrosshair, 20);
        QCOMPARE(other->displaySettings()->greenCrosshair, 30);
        QCOMPARE(other->showChunkData, true);
        QCOMPARE(other->imageSaveSettings()->phaseModeSave, 1);
        QCOMPARE(other->imageSaveSettings()->phaseModeSave2, 1);
        QCOMPARE(other->imageSaveSettings()->codeSave, 0);
        QCOMPARE(other->imageSaveSettings()->noDropCheck, 1);
        QCOMPARE(other->statisticPartialSuccess, 0);
        QCOMPARE(other->exportPictureSavePath, QStringLiteral("/data/export"));
        QCOMPARE(other->exportPictureType, 1);
        QCOMPARE(other->singleDetectTimeShowEnable, true);
        QCOMPARE(other->isConSetCameraTimeEnable, true);
        QCOMPARE(other->streamSettings()->isUseCameraTimeEnable, false);
        QCOMPARE(other->controlLock, 1);
        QVERIFY(other->checkControlPassword("Round#Trip9"));
        // The stored record is the same text on both sides: saving and loading pass the hash along
        // and do not hash it a second time.
        QCOMPARE(other->storedControlPassword(), cfg->storedControlPassword());
        QCOMPARE(other->logLevel, 4);
        QCOMPARE(other->autoRunValue, 1);
        QCOMPARE(other->driverSkipCheck, 1);
        QCOMPARE(other->displayCodeFontSize, 33);
        QCOMPARE(other->imageSaveSettings()->saveImageBufListSize, 150);
    }

    void emptyGradeIsWrittenAsEmptyElement()
    {
        auto cfg = make();
        // A zero character stands for no grade. XML cannot hold that character, so it has to be
        // written as an empty element and come back as zero.
        cfg->editImageSave()->worstGrade = '\0';
        // LogLevel follows WorstGrade in the file, so reading it back as 5 shows that the empty
        // element did not end the reading early.
        cfg->logLevel = 5; // an element after the grade
        const QString path = m_tmp->path() + "/grade.cacfg";
        QVERIFY(cfg->saveConfig(path));
        const QByteArray text = readFile(path);
        QVERIFY(!text.contains('\0'));
        QVERIFY(text.contains("<WorstGrade></WorstGrade>") || text.contains("<WorstGrade/>"));
        auto other = make();
        QVERIFY(other->loadConfig(path));
        QCOMPARE(other->imageSaveSettings()->worstGrade, '\0');
        QCOMPARE(other->logLevel, 5);
    }

    void readerCases_data()
    {
        // Each row gives a document body, a short name for the value to look at, and that value as
        // text. A new field name also needs a branch in readerCases().
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        // Most rows wrap their elements in these two parts, the layout that the program writes
        // itself. The first four rows spell out other layouts in full.
        const QByteArray ac = "<puregevpersistencefile version=\"1.0\"><AutoCalibration>";
        const QByteArray acEnd = "</AutoCalibration></puregevpersistencefile>";
        QTest::newRow("device layout")
            << QByteArray("<puregevpersistencefile><device><LogLevel>5</LogLevel><RedCrosshair>9</RedCrosshair>"
                          "</device></puregevpersistencefile>")
            << "logLevel" << "5";
        // With no AutoCalibration element in the document, settings directly below the root are
        // accepted. The next two rows show that they are passed over when AutoCalibration follows.
        QTest::newRow("root layout") << QByteArray("<puregevpersistencefile><LogLevel>6</LogLevel></puregevpersistencefile>")
                                     << "logLevel" << "6";
        // Red stays at its default 255 instead of taking the 1 that stands before AutoCalibration.
        QTest::newRow("before AutoCalibration ignored")
            << QByteArray("<puregevpersistencefile><LogLevel>9</LogLevel><RedCrosshair>1</RedCrosshair>"
                          "<AutoCalibration><LogLevel>3</LogLevel></AutoCalibration></puregevpersistencefile>")
            << "red" << "255";
        QTest::newRow("inside AutoCalibration taken")
            << QByteArray("<puregevpersistencefile><LogLevel>9</LogLevel>"
                          "<AutoCalibration><LogLevel>3</LogLevel></AutoCalibration></puregevpersistencefile>")
            << "logLevel" << "3";
        QTest::newRow("60 FPS") << ac + "<strDisplayValue>60 FPS</strDisplayValue>" + acEnd << "rate" << "60";
        QTest::newRow("Disabled") << ac + "<strDisplayValue>Disabled</strDisplayValue>" + acEnd << "rate" << "0";
        QTest::newRow("25 FPS rate") << ac + "<strDisplayValue>25 FPS</strDisplayValue>" + acEnd << "rate" << "30";
        QTest::newRow("25 FPS text") << ac + "<strDisplayValue>25 FPS</strDisplayValue>" + acEnd << "display"
                                     << "25 FPS";
        // The names are case-sensitive: "beginner" is not recognised and gives 2, whereas "Expert"
        // gives 1.
        QTest::newRow("lower-case visibility")
            << ac + "<deviceCtrlVisibility>beginner</deviceCtrlVisibility>" + acEnd << "visibility" << "2";
        QTest::newRow("Expert") << ac + "<deviceCtrlVisibility>Expert</deviceCtrlVisibility>" + acEnd << "visibility"
                                << "1";
        // 70000 does not fit into 16 bits, whose largest value is 65535. It is not cut down to
        // 70000 - 65536 = 4464 but replaced by 1000, or by 0 for the packet gap; 65535 itself is
        // still accepted.
        QTest::newRow("answer 70000") << ac + "<iAnswerTimeout>70000</iAnswerTimeout>" + acEnd << "answer" << "1000";
        QTest::newRow("inter packet 70000") << ac + "<iInterPacketTimeout>70000</iInterPacketTimeout>" + acEnd
                                            << "interPacket" << "0";
        QTest::newRow("answer 65535") << ac + "<iAnswerTimeout>65535</iAnswerTimeout>" + acEnd << "answer" << "65535";
        QTest::newRow("grade B") << ac + "<WorstGrade>B</WorstGrade>" + acEnd << "grade" << "66";
        QTest::newRow("grade empty") << ac + "<WorstGrade></WorstGrade>" + acEnd << "grade" << "0";
        // The grade is the first byte of the text. This letter is C3 84 in UTF-8, and C3 is 195,
        // which a signed char holds as 195 - 256 = -61.
        QTest::newRow("grade multibyte") << ac + "<WorstGrade>\xc3\x84</WorstGrade>" + acEnd << "grade" << "-61";
        QTest::newRow("autoRefresh not taken") << ac + "<autoRefreshEnable>1</autoRefreshEnable>" + acEnd
                                               << "autoRefresh" << "0";
        QTest::newRow("bool non-zero") << ac + "<isShowCrosshair>5</isShowCrosshair>" + acEnd << "crosshair" << "1";
        // Flags are read as numbers: 5 is not zero and so means true, while "yes" is no number and
        // means false.
        QTest::newRow("bool text") << ac + "<displayChunkDataEnable>yes</displayChunkDataEnable>" + acEnd << "chunk"
                                   << "0";
        // Text that is no number gives 2 here, the default log level, and not 0.
        QTest::newRow("number text") << ac + "<LogLevel>high</LogLevel>" + acEnd << "logLevel" << "2";
        QTest::newRow("picture kind") << ac + "<ExportPictureType>QR code</ExportPictureType>" + acEnd << "picture"
                                      << "1";
        // The kinds are matched with their exact case, so "qr code" is treated as an unknown kind
        // and gives 2.
        QTest::newRow("picture kind other") << ac + "<ExportPictureType>qr code</ExportPictureType>" + acEnd
                                            << "picture" << "2";
        // A setting is expected to hold plain text. The nested element stops the reading: the
        // level 4 read before it is kept, red keeps its default 255, and blue stays 0 instead of
        // becoming 9.
        QTest::newRow("child element ends reading")
            << ac + "<LogLevel>4</LogLevel><RedCrosshair><x/></RedCrosshair><BlueCrosshair>9</BlueCrosshair>" + acEnd
            << "levelRedBlue" << "4,255,0";
        // The document breaks off inside the closing tag, so the 7 for red is not taken over
        // although its text was complete. The level read earlier stays.
        QTest::newRow("broken document keeps earlier values")
            << ac + "<LogLevel>4</LogLevel><RedCrosshair>7</Red" << "levelRedBlue" << "4,255,0";
        QTest::newRow("unknown names ignored") << ac + "<Whatever>1</Whatever><LogLevel>3</LogLevel>" + acEnd
                                               << "logLevel" << "3";
    }
    void readerCases()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        auto cfg = make();
        const QString path = m_tmp->path() + "/case.cacfg";
        writeFile(path, document(body));
        // Loading reports success in every row, the broken document included. A false result is
        // seen in these tests when the file does not exist.
        QVERIFY(cfg->loadConfig(path));
        QString got;
        if (field == "logLevel") got = QString::number(cfg->logLevel);
        else if (field == "red") got = QString::number(cfg->displaySettings()->redCrosshair);
        else if (field == "rate") got = QString::number(cfg->displaySettings()->displayRate);
        else if (field == "display") got = cfg->displaySettings()->displayValue;
        else if (field == "visibility") got = QString::number(cfg->deviceCtrlVisibility);
        else if (field == "answer") got = QString::number(cfg->answerTimeout);
        else if (field == "interPacket") got = QString::number(cfg->interPacketTimeout);
        else if (field == "grade") got = QString::number(int(cfg->imageSaveSettings()->worstGrade));
        else if (field == "autoRefresh") got = QString::number(cfg->autoRefreshEnable);
        else if (field == "crosshair") got = QString::number(cfg->isShowCrosshair);
        else if (field == "chunk") got = QString::number(cfg->displayChunkDataEnable);
        else if (field == "picture") got = QString::number(cfg->exportPictureType);
        else if (field == "levelRedBlue")
            got = QStringLiteral("%1,%2,%3").arg(cfg->logLevel).arg(cfg->displaySettings()->redCrosshair).arg(cfg->displaySettings()->blueCrosshair);
        // A field name without a branch above leaves got empty. No row expects an empty text, so a
        // misspelt name fails here instead of passing unnoticed.
        QCOMPARE(got, expected);
    }

    // Loading and saving over the same file must not replace the text by one built from the
    // numeric rate, which would turn "25 FPS" into "30 FPS".
    void displayTextRoundTripsUnchanged()
    {
        auto cfg = make();
        const QString path = m_tmp->path() + "/rate.cacfg";
        writeFile(path, document("<puregevpersistencefile><AutoCalibration><strDisplayValue>25 FPS</strDisplayValue>"
                                 "</AutoCalibration></puregevpersistencefile>"));
        QVERIFY(cfg->loadConfig(path));
        QVERIFY(cfg->saveConfig(path));
        QVERIFY(readFile(path).contains("<strDisplayValue>25 FPS</strDisplayValue>"));
    }

    void saveFailureIsReported()
    {
        auto cfg = make();
        // A plain file cannot have a folder below it, so creating the path fails. The second
        // attempt names an existing folder as the file to write.
        writeFile(m_tmp->path() + "/blocker", "file, not a folder");
        QVERIFY(!cfg->saveConfig(m_tmp->path() + "/blocker/sub/x.cacfg"));
        QVERIFY(!cfg->saveConfig(m_tmp->path()));
    }

    // A failing save (the disk full) keeps the file byte for byte; the user is told
    // at the first failure, not again until a save has succeeded.
    void saveFailureIsToldOnceUntilASaveSucceeds()
    {
        tavrin::takePendingSaveFailure(); // none left by an earlier test
        auto cfg = make();
        // One good save first, so that there is a complete file for the failing saves to damage
        // and for the comparison further down.
        QVERIFY(cfg->saveUserConfig());
        const QByteArray saved = readFile(cfg->userConfigPath);
        QStringList told;
        // The notice refers to the local list told, so it must be taken away again before this
        // function ends; that is done near the end.
        tavrin::setSaveFailureNotice([&told](const QString& path, const QString& error) { told << path + ": " + error; });
        // Saves with a new font size each time, so the number found in the file at the end tells
        // which save was the last to get through.
        auto attempt = [&](int fontSize, bool full) {
            cfg->displayCodeFontSize = fontSize;
            if (!full)
                return cfg->saveUserConfig();
            // The limit holds until the lambda returns. The save finishes before the limit is
            // lifted, so it applies to this one call and leaves later saves alone.
            FileSizeLimit limit(512);
            return cfg->saveUserConfig();
        };
        QVERIFY(!attempt(21, true));
        QVERIFY(!attempt(22, true));
        QCOMPARE(readFile(cfg->userConfigPath), saved);
        QCOMPARE(told.size(), 1);
        // The notice gets the path and the error separately and the lambda joins them. The path
        // appears twice because the error text names the file again.
        QVERIFY2(told.first().startsWith(cfg->userConfigPath + ": cannot write " + cfg->userConfigPath + ": "),
                 qPrintable(told.first()));
        {
            // The caller's own message counts as the notice.
            tavrin::CallerTellsSaveFailure tells;
            // The success ends the first run of failures, so the next failure would be told again.
            // Because tells is alive, the failure with 24 counts as already told, and the one with
            // 25 after the scope is silent too: the count stays 1.
            QVERIFY(attempt(23, false));
            QVERIFY(!attempt(24, true));
        }
        QVERIFY(!attempt(25, true));
        QCOMPARE(told.size(), 1);
        // Another success, this time without a caller's message, so the failure with 27 reaches
        // the notice and the count becomes 2.
        QVERIFY(attempt(26, false));
        QVERIFY(!attempt(27, true));
        QCOMPARE(told.size(), 2);
        // The exit save fails the same way and reports it; the slot is freed all the same.
        {
            FileSizeLimit limit(512);
            QVERIFY(!cfg->shutdown());
        }
        tavrin::setSaveFailureNotice({});
        // 26 was the last size saved successfully; neither the attempt with 27 nor the exit save
        // has altered the file.
        QVERIFY(readFile(cfg->userConfigPath).contains("<DisplayCodeFontSize>26<"));
        QCOMPARE(slotValue("UserConfig/User0").toInt(), 0);
    }

    // A disk full at start: the saves of the start fail, are told in the window
    // once it sets its notice (once, as later failures are), and no empty settings
    // file is left behind.
    void startSaveFailuresAreToldOnceTheWindowIsUp()
    {
        // Three pieces of process-wide state are cleared: a failure waiting to be told, the notice
        // itself, and the memory that a failure was already told.
        tavrin::takePendingSaveFailure();
        tavrin::setSaveFailureNotice({});
        tavrin::reportSaveSuccess(); // a fresh start: nothing told yet
        std::unique_ptr<CConfiguration> cfg;
        {
            // The limit covers construction alone, so the saves made at start fail while
            // everything after the scope can write again.
            FileSizeLimit full(0);
            cfg = make();
        }
        QVERIFY(!QFile::exists(cfg->defaultConfigPath));
        // Two outcomes are accepted for the registry: no file at all, or one with content. An
        // empty file would mean that a failed write had left its trace.
        QVERIFY2(!QFile::exists(registry()) || QFileInfo(registry()).size() > 0, "an empty ConfigUse.ini");
        QStringList told;
        tavrin::setSaveFailureNotice([&told](const QString& path, const QString&) { told << path; });
        // Setting the notice delivers the waiting failure at once. Several files may have failed
        // to save during the start, but one message is expected, and either of the two files may
        // be the one it names.
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first() == registry() || told.first() == cfg->defaultConfigPath, qPrintable(told.first()));
        // Told once: a second notice set later hears nothing more.
        tavrin::setSaveFailureNotice([&told](const QString& path, const QString&) { told << path; });
        QCOMPARE(told.size(), 1);
        tavrin::setSaveFailureNotice({});
        QVERIFY(!tavrin::takePendingSaveFailure());
        // Ends the instance explicitly after the notice is gone, so the exit save cannot call the
        // lambda that refers to told.
        cfg.reset();
    }

    // The files holding the control password's record are the owner's alone, also
    // when an older file of the same content was readable by others.
    void passwordFilesAreOwnerOnly()
    {
        auto cfg = make();
        // Gives the permission bits without the file type. A failing stat gives -1, which no
        // expected mode equals.
        auto mode = [](const QString& path) {
            struct stat st {};
            return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
        };
        QCOMPARE(mode(cfg->defaultConfigPath), 0600);
        QVERIFY(cfg->saveUserConfig());
        const QString user = cfg->userConfigPath;
        // Opens the file to group and others, as an older one might be. The save below writes the
        // same content, which shows that the permissions are tightened even when the text has not
        // changed.
        QVERIFY(QFile::setPermissions(user, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser
                                                | QFile::ReadGroup | QFile::ReadOther));
        const QByteArray before = readFile(user);
        QVERIFY(cfg->saveUserConfig());
        QCOMPARE(readFile(user), before);
        QCOMPARE(mode(user), 0600);
    }

    // The program folder not writable: the files named beside it are copies below
    // the data folder, made from the shipped ones, and saves go there.
    void filesBesideTheProgramGoToTheDataFolder()
    {
        writeFile(m_program + "/Conf/login.ini", "[configLock]\nconfigLock=x\n");
        // The extra Keep section marks the shipped file. Finding it later in the data folder shows
        // that the file there was copied from this one and not started empty.
        writeFile(m_program + "/Conf/config.ini", "[InterfaceLock]\nDefaultControlPassword=qxv907718\n[Keep]\nShipped=1\n");
        const QString data = m_tmp->path() + "/userdata";
        SConfigurationEnvironment e = env();
        e.dataDir = data;
        const QByteArray shippedLanguage = readFile(m_program + "/Conf/language.ini");
        {
            // The scope ends the first run before the files are inspected and frees its slot for
            // the second configuration below.
            CConfiguration cfg(e);
            QCOMPARE(cfg.languageFilePath, data + "/Conf/language.ini");
            QCOMPARE(cfg.loginFilePath, data + "/Conf/login.ini");
            QCOMPARE(cfg.configIniPath(), data + "/Conf/config.ini");
            QCOMPARE(cfg.languageCode, 1);
            cfg.languageCode = 0;
            cfg.saveLanguage();
            QVERIFY(cfg.setConfigIniValue("DiscoveryConfig/DiscoveryName", "lab"));
        }
        QVERIFY(readFile(data + "/Conf/language.ini").contains("lang=0"));
        QCOMPARE(readFile(m_program + "/Conf/language.ini"), shippedLanguage);
        const QByteArray ini = readFile(data + "/Conf/config.ini");
        QVERIFY2(ini.contains("DiscoveryName=lab") && ini.contains("Shipped=1"), ini.constData());
        // The new value must be in the copy alone; the files beside the program stay as they were
        // shipped.
        QVERIFY(!readFile(m_program + "/Conf/config.ini").contains("lab"));
        // Read back from the copy at the next start.
        CConfiguration again(e);
        QCOMPARE(again.languageCode, 0);
        QCOMPARE(again.discoverySettings()->discoveryName, QStringLiteral("lab"));
    }

    void defaultFileIsRewrittenAtEveryStart()
    {
        QString path;
        {
            auto cfg = make();
            path = cfg->defaultConfigPath;
        }
        // Puts a foreign value into the default file between two runs. The next start must write
        // the real defaults over it, unlike the user file, whose values are kept.
        writeFile(path, document("<puregevpersistencefile><AutoCalibration><LogLevel>9</LogLevel>"
                                 "</AutoCalibration></puregevpersistencefile>"));
        auto cfg = make();
        QVERIFY(readFile(path).contains("<LogLevel>2</LogLevel>"));
        QCOMPARE(elementNames(path), kElementOrder);
    }

    void userFileValuesSurviveRestart()
    {
        {
            // Ending the first run frees slot 0, so the next configuration gets the same slot and
            // reads the same user file. With both alive, the second would use the file of slot 1.
            auto cfg = make();
            cfg->logLevel = 4;
            cfg->isShowCrosshair = true;
            QVERIFY(cfg->saveUserConfig());
        }
        auto cfg = make();
        QCOMPARE(cfg->logLevel, 4);
        QVERIFY(cfg->isShowCrosshair);
    }

    void shippedConfFilesGiveTheDefaults()
    {
        // Runs against the Conf folder from the source tree, copied over the files made by init(),
        // so a change to the shipped files that alters a default shows up here.
        QVERIFY(copyDirectory(QDir(QStringLiteral(TAVRIN_SOURCE_DIR "/resources/Conf")), QDir(m_program + "/Conf")));
        auto cfg = make();
        QCOMPARE(cfg->defaultControlPassword, QStringLiteral("qxv907718"));
        QCOMPARE(cfg->roiLineWidth, 1);
        QCOMPARE(cfg->autoReconnect, QStringLiteral("NO"));
        QVERIFY(cfg->discoverySettings()->vendorTypes.isEmpty());
        QVERIFY(!cfg->configLock);
        QVERIFY(!cfg->hasUserPassword());
        QSettings language(m_program + "/Conf/language.ini", QSettings::IniFormat);
        QVERIFY(language.value("language/lang").isValid());
        // These values are first moved away from the defaults, so finding 2 and 'A' afterwards
        // proves that they were read from the shipped file.
        cfg->logLevel = 9;
        cfg->editImageSave()->worstGrade = 'Z';
        QVERIFY(cfg->loadConfig(m_program + "/Conf/TavrinDefault.cacfg"));
        QCOMPARE(cfg->logLevel, 2);
        QCOMPARE(cfg->imageSaveSettings()->worstGrade, 'A');
        QCOMPARE(cfg->imageSaveSettings()->imageSavePath, m_home + "/Tavrin/pictures"); // not in the shipped file
        QVERIFY(cfg->checkControlPassword("qxv907718"));
    }

    // ---- settings records ----

    // A worker's record never changes under it: an edit hands a new record over, and
    // the defaults step keeps the picture folder, which is no element default.
    void recordsAreHandedOverWhole()
    {
        auto cfg = make();
        // Holding the shared pointer keeps this record alive and unchanged, as a worker thread
        // would while settings are edited elsewhere.
        const std::shared_ptr<const SImageSaveSettings> taken = cfg->imageSaveSettings();
        const QString folder = taken->imageSavePath;
        {
            // The handle collects the changes in a record of its own and publishes it when the
            // scope ends. Until then readers still see the old prefix.
            auto image = cfg->editImageSave();
            image->imageSavePrefix = "New";
            image->imageSavePath = m_home + "/elsewhere";
            QCOMPARE(cfg->imageSaveSettings()->imageSavePrefix, QStringLiteral("Pic")); // not before the edit ends
        }
        QCOMPARE(taken->imageSavePrefix, QStringLiteral("Pic"));
        QCOMPARE(taken->imageSavePath, folder);
        QCOMPARE(cfg->imageSaveSettings()->imageSavePrefix, QStringLiteral("New"));
        // Compares the pointers, not the contents: the edit put a new record in place and did not
        // write into the old one.
        QVERIFY(cfg->imageSaveSettings() != taken);

        cfg->setDisplayValue("60 FPS");
        QCOMPARE(cfg->displayRate(), 60);
        // Going back to the defaults resets the prefix, the display text and the rate, but leaves
        // the chosen picture folder as it is.
        cfg->setDefaultConfig();
        QCOMPARE(cfg->imageSaveSettings()->imageSavePrefix, QStringLiteral("Pic"));
        QCOMPARE(cfg->imageSavePath(), m_home + "/elsewhere");
        QCOMPARE(cfg->displaySettings()->displayValue, QStringLiteral("30 FPS"));
        QCOMPARE(cfg->displayRate(), 30);
    }
};

// Starts the tests with a QCoreApplication, which needs no display yet provides the application
// paths used above. The moc output is included afterwards because the class with Q_OBJECT is
// defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestConfiguration)
#include "tst_configuration.moc"
