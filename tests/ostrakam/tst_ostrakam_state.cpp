// What a simulated reader keeps in its flash survives a restart and is shared with
// ostrakam-tool; two processes changing it at once lose nothing; a damaged state
// file is kept aside and the reader starts from its factory state.
#include "LogCapture.h"
#include "SimFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

using namespace simtest;

namespace {

// Tests here act as clients of a simulated reader that runs inside the test process. A restart is
// simply another call of startReaders, which drops the readers and loads them again, so whatever
// comes back must have come from the state folder. Reader holds one client connection, while
// keptExposure looks into the state file directly, past the reader. Two kinds of second process
// join in: the command line tool, and this same executable, which main turns into a child that
// only saves. The simulator instance and the state folder are shared by the tests, so cleanup
// resets both.
const char* const kReader = "GEV:SIMG300021";
const char* const kResources = TAVRIN_SOURCE_DIR "/resources/Conf/Ostrakam";

// The simulator as a program starts it: the readers of the settings file, with their state.
bool startReaders(const QString& stateFolder)
{
    auto& sim = Sim::CSimulator::instance();
    // Both folders have to be set before loadDefaultCameras, and clear has to come first as well:
    // readers left from an earlier call would still hold their values in memory, and a restart
    // would prove nothing.
    sim.setDescriptionFolder(kResources);
    sim.setStateFolder(stateFolder.toStdString());
    sim.clear();
    CString error;
    return sim.loadDefaultCameras(&error);
}

// One client connection, closed when it goes out of scope. Tests that restart the readers keep it
// in an inner block, so it is gone before the next startReaders.
struct Reader {
    ICameraPtr cam;
    CInternalCameraPtr internal;
    bool open(const char* key = kReader)
    {
        cam = discoverByKey(key);
        if (!cam || !cam->connect(eAccessControl))
            return false;
        internal = cam->getInternalCamera();
        return true;
    }
    ~Reader()
    {
        // The connection may already be gone, since a test disconnects by hand before it forces an
        // address, or may never have existed if open failed.
        if (cam && cam->isConnected())
            cam->disConnect();
    }
    CInternalParameterNode node(const char* name) { return CInternalParameterNode(internal, name); }
    double exposure()
    {
        // The result of the read is not checked; -1 is a value no test expects.
        double v = -1;
        node("ExposureTime").getFloatValue(v);
        return v;
    }
    QString text(const char* name)
    {
        CString v;
        // A failed read gets a text of its own, because an empty DeviceUserID is a valid answer
        // that two tests expect.
        return node(name).getStringValue(v) ? QString::fromStdString(v) : QString("<unreadable>");
    }
    bool saveExposure(const char* set, double value)
    {
        // The selector must come first, as it names the set that UserSetSave writes. The chain
        // stops at the first step that fails. The selector and the running exposure stay changed
        // even when the save is refused; saveNotKeptIsRefused builds on that.
        return node("UserSetSelector").setEnumValueBySymbol(set) && node("ExposureTime").setFloatValue(value)
            && node("UserSetSave").execute();
    }
};

// The exposure a user set holds in a state file (-1: none).
double keptExposure(const QString& file, const QByteArray& set)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    return root.value("userSets").toObject().value(set).toObject().value("values").toObject()
        .value("ExposureTime").toObject().value("").toDouble(-1);
}

// Child process: saves one user set `count` times, each time with the next exposure,
// and finds its last save still in the file before each next one.
int childMain(int argc, char** argv)
{
    // Each failure has its own exit code, which tells the parent's log where it stopped: 3 no
    // readers, 4 no connection, 5 a refused save, 6 a lost save.
    QCoreApplication app(argc, argv);
    const QByteArray set = qgetenv("STATE_CHILD_SET");
    const int base = qEnvironmentVariableIntValue("STATE_CHILD_BASE");
    const int count = qEnvironmentVariableIntValue("STATE_CHILD_COUNT");
    if (!startReaders(qEnvironmentVariable("STATE_CHILD_DIR")))
        return 3;
    Reader r;
    if (!r.open())
        return 4;
    const QString file = QString::fromStdString(Sim::CSimulator::instance().camera(kReader)->stateFile());
    for (int k = 1; k <= count; ++k) {
        // With base 2000, round 1 saves 2001 and has nothing to check yet; round 2 must find 2001
        // before it saves 2002. The other process rewrites the same file in between, so writing
        // back an outdated copy would show here as an older value or -1. The last save is left for
        // the parent to check.
        if (k > 1 && keptExposure(file, set) != base + k - 1) {
            std::fprintf(stderr, "%s lost: %g in the file after saving %d\n", set.constData(),
                         keptExposure(file, set), base + k - 1);
            return 6;
        }
        if (!r.saveExposure(set.constData(), base + k))
            return 5;
    }
    return 0;
}

} // namespace

class TestOstrakamState : public QObject {
    Q_OBJECT

    QTemporaryDir m_state;

    // Runs the tool on the same state folder and returns its standard output followed by its error
    // output. On a timeout exitCode is left untouched, so callers start it at a value that is not
    // success.
    QString tool(const QStringList& args, int* exitCode = nullptr)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("OSTRAKAM_SIM_DIR", kResources);
        env.insert("OSTRAKAM_STATE_DIR", m_state.path());
        // A value inherited from the caller's environment must not change which readers the tool
        // sees.
        env.remove("OSTRAKAM_SIMULATED_CAMERAS");
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(OSTRAKAM_TOOL), args);
        if (!p.waitForFinished(30000))
            return QString("<tool did not finish>");
        if (exitCode)
            *exitCode = p.exitCode();
        return QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    }

private slots:
    void init() { QVERIFY(m_state.isValid()); }
    void cleanup()
    {
        // The readers go before their folder does. The folder is then made again under the same
        // path, because m_state serves all tests of the class.
        Sim::CSimulator::instance().clear();
        Sim::CSimulator::instance().setStateFolder("");
        QDir(m_state.path()).removeRecursively();
        QDir().mkpath(m_state.path());
    }

    void survivesRestartAndIsSharedWithTheTool()
    {
        QVERIFY(startReaders(m_state.path()));
        {
            Reader r;
            QVERIFY(r.open());
            QVERIFY(r.node("ConfigName").setStringValue("Day shift"));
            // UserSet1 is loaded at start, so 1500 must show up after the restart without any
            // load; UserSet2 with 2500 shows only after UserSetLoad.
            QVERIFY(r.saveExposure("UserSet1", 1500)); // the start-up user set
            QVERIFY(r.saveExposure("UserSet2", 2500));
            QVERIFY(r.node("DeviceUserID").setStringValue("Line7"));
            QVERIFY(r.node("ExposureTime").setFloatValue(999)); // running only: not kept
            r.cam->disConnect();
            QVERIFY(r.internal->forceIpAddress("127.0.30.40", "255.255.255.0", "127.0.30.1"));
        }

        QVERIFY(startReaders(m_state.path())); // a restart
        {
            Reader r;
            QVERIFY(r.open());
            QCOMPARE(QString(r.cam->getIpAddress()), QString("127.0.30.40"));
            QCOMPARE(r.text("DeviceUserID"), QString("Line7"));
            QCOMPARE(r.exposure(), 1500.0);
            Host host{CInternalAssistant::getInstance(r.internal)};
            TVector<uint8_t> doc;
            QCOMPARE(host.readBlock(Sim::kBlockMultiConfig, doc), 0);
            QVERIFY(qbytes(doc).contains("Day shift"));
            QVERIFY(r.node("UserSetSelector").setEnumValueBySymbol("UserSet2"));
            QVERIFY(r.node("UserSetLoad").execute());
            QCOMPARE(r.exposure(), 2500.0);
        }
        // From here the tool works from the files alone, with no reader left in this process.
        Sim::CSimulator::instance().clear();

        // Another process sees the same flash, and what it keeps reaches the next start.
        QVERIFY(tool({"get", kReader, "ExposureTime"}).startsWith("1500."));
        QVERIFY(tool({"list"}).contains(QRegularExpression("GEV:SIMG300021 .* 127\\.0\\.30\\.40 ")));
        int rc = -1;
        tool({"set", kReader, "DeviceUserID", "FromTool"}, &rc);
        QCOMPARE(rc, 0);
        QVERIFY(startReaders(m_state.path()));
        {
            Reader r;
            QVERIFY(r.open());
            QCOMPARE(r.text("DeviceUserID"), QString("FromTool"));
            // A factory restore forgets the user sets; the reader keeps its name and address.
            QVERIFY(r.node("UserSetRecoveryFactory").execute());
        }
        QVERIFY(startReaders(m_state.path()));
        Reader r;
        QVERIFY(r.open());
        // 1000 is the factory exposure; 1500 here would mean that UserSet1 had outlived the
        // restore.
        QCOMPARE(r.exposure(), 1000.0);
        QCOMPARE(r.text("DeviceUserID"), QString("FromTool"));
        QCOMPARE(QString(r.cam->getIpAddress()), QString("127.0.30.40"));
    }

    void twoProcessesAtOnceLoseNothing()
    {
        const int count = 150;
        QProcess a, b;
        // The children save to different sets of one file, in ranges that do not overlap: 2001 to
        // 2150 and 3001 to 3150. A value therefore tells which process wrote it.
        for (auto* p : {&a, &b}) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("STATE_CHILD_DIR", m_state.path());
            env.insert("STATE_CHILD_SET", p == &a ? "UserSet2" : "UserSet3");
            env.insert("STATE_CHILD_BASE", p == &a ? "2000" : "3000");
            env.insert("STATE_CHILD_COUNT", QString::number(count));
            env.remove("OSTRAKAM_SIMULATED_CAMERAS");
            p->setProcessEnvironment(env);
            // Lets a child's message about a lost save appear in the output of this test.
            p->setProcessChannelMode(QProcess::ForwardedChannels);
        }
        // Both are started before either is waited for, otherwise their saves would not overlap.
        a.start(QCoreApplication::applicationFilePath(), QStringList());
        b.start(QCoreApplication::applicationFilePath(), QStringList());
        // Minutes in a sanitized build on a busy machine.
        QVERIFY(a.waitForFinished(300000) && b.waitForFinished(300000));
        QCOMPARE(a.exitCode(), 0);
        QCOMPARE(b.exitCode(), 0);

        QVERIFY(startReaders(m_state.path()));
        Reader r;
        QVERIFY(r.open());
        // The final values are 2150 and 3150, read through a reader started after both children
        // have ended.
        const std::pair<const char*, int> sets[] = {{"UserSet2", 2000 + count}, {"UserSet3", 3000 + count}};
        for (const auto& set : sets) {
            QVERIFY(r.node("UserSetSelector").setEnumValueBySymbol(set.first));
            QVERIFY(r.node("UserSetLoad").execute());
            QCOMPARE(r.exposure(), double(set.second));
        }
    }

    // A readable file whose entries do not fit the reader: the ones that fit are used,
    // the others left out with one line each for settings and user sets.
    void entriesThatDoNotFitAreLeftOut()
    {
        // This first start only serves to learn the file's path; the readers are cleared again
        // before the file is written by hand.
        QVERIFY(startReaders(m_state.path()));
        const QString file = QString::fromStdString(Sim::CSimulator::instance().camera(kReader)->stateFile());
        Sim::CSimulator::instance().clear();
        // UserSetDefault and the GainRaw of UserSet2 fit and must take effect. The address, the
        // name of 32 bytes, the exposure of 1e12 and the Width that is no number must not, and
        // neither must the 5000 among the settings.
        const QJsonObject root{
            {"format", 1},
            {"model", "SimReader-G3.json"},
            {"settings",
             QJsonObject{{"ip", "999.1.1.1"}, {"mask", "255.255.255.0"}, {"gateway", "127.0.10.1"},
                         {"features", QJsonObject{{"DeviceUserID", "a name longer than sixteen bytes"},
                                                  {"UserSetDefault", "UserSet2"},
                                                  {"ExposureTime", 5000}}}}},
            {"userSets",
             QJsonObject{{"UserSet2", QJsonObject{{"values", QJsonObject{{"ExposureTime", QJsonObject{{"", 1e12}}},
                                                                        {"GainRaw", QJsonObject{{"", 3.5}}},
                                                                        {"Width", QJsonObject{{"", "wide"}}}}}}},
                         {"UserSet9", QJsonObject{{"values", QJsonObject{}}}},
                         {"Default", QJsonObject{{"values", QJsonObject{}}}}}}};
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QJsonDocument(root).toJson());
        }
        // Capturing has to begin before the start, as the lines are logged while the file is
        // loaded.
        LogCapture log;
        QVERIFY(startReaders(m_state.path()));
        const QStringList lines = log.take();
        QCOMPARE(LogCapture::countContaining(lines, "left out"), 2);
        QCOMPARE(LogCapture::countContaining(lines, "damaged"), 0);
        Reader r;
        QVERIFY(r.open());
        QCOMPARE(QString(r.cam->getIpAddress()), QString("127.0.10.21"));
        QCOMPARE(r.text("DeviceUserID"), QString(""));
        double gain = 0;
        QVERIFY(r.node("GainRaw").getFloatValue(gain));
        QCOMPARE(gain, 3.5); // from the start-up user set UserSet2
        // Neither the 5000 of the settings nor the 1e12 of the user set got through.
        QCOMPARE(r.exposure(), 1000.0);
        QVERIFY(QFile::exists(file)); // readable: not kept aside
    }

    // A save the flash cannot keep is an error, and the set stays as it was.
    void saveNotKeptIsRefused()
    {
        QVERIFY(startReaders(m_state.path()));
        const QString file = QString::fromStdString(Sim::CSimulator::instance().camera(kReader)->stateFile());
        Reader r;
        QVERIFY(r.open());
        QVERIFY(r.saveExposure("UserSet2", 1300));
        QVERIFY(QFile::remove(file));
        QVERIFY(QDir().mkpath(file)); // a folder where the file goes: it can be neither read nor replaced
        LogCapture log;
        QVERIFY(!r.saveExposure("UserSet2", 1700));
        QVERIFY(LogCapture::countContaining(log.take(), "state file") >= 1);
        // UserSet2 is still selected from the refused save, and the running exposure is already
        // 1700. Reading 1300 after the load therefore shows that the set itself did not change.
        QVERIFY(r.node("UserSetLoad").execute());
        QCOMPARE(r.exposure(), 1300.0);
        QVERIFY(!r.saveExposure("UserSet3", 1800));
        QVERIFY(r.node("UserSetSelector").setEnumValueBySymbol("UserSet3"));
        QVERIFY(r.node("UserSetLoad").execute());
        QCOMPARE(r.exposure(), 1000.0); // never saved: the factory values
        // Once the path is free again, the same reader can save without a restart.
        QVERIFY(QDir(file).removeRecursively());
        QVERIFY(r.saveExposure("UserSet2", 1700));
        QCOMPARE(keptExposure(file, "UserSet2"), 1700.0);
    }

    void damagedFileIsKeptAside()
    {
        QVERIFY(startReaders(m_state.path()));
        const QString file = QString::fromStdString(Sim::CSimulator::instance().camera(kReader)->stateFile());
        // Makes sure the garbage below goes into the temporary folder and not over some other
        // state file.
        QVERIFY(file.startsWith(m_state.path() + "/"));
        Sim::CSimulator::instance().clear();
        // JSON cut off in the middle of a value, as a write that stopped halfway would leave it.
        const QByteArray garbage("{\"format\": 1, \"userSets\": {\"UserSet1\": [tr");
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(garbage);
        }
        LogCapture log;
        QVERIFY(startReaders(m_state.path()));
        const QStringList lines = log.take();
        QCOMPARE(LogCapture::countContaining(lines, "damaged"), 1);
        QVERIFY(!QFile::exists(file));
        const QStringList aside = QDir(m_state.path()).entryList({QFileInfo(file).fileName() + ".damaged-*"});
        QCOMPARE(aside.size(), 1);
        QFile kept(m_state.path() + "/" + aside.first());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The file set aside must hold the same bytes, so nothing that could still be recovered by
        // hand is lost.
        QCOMPARE(kept.readAll(), garbage);

        Reader r;
        QVERIFY(r.open());
        QCOMPARE(r.exposure(), 1000.0);
        QCOMPARE(r.text("DeviceUserID"), QString(""));
        QVERIFY(r.saveExposure("UserSet1", 1200)); // a fresh file from now on
        QVERIFY(QFile::exists(file));
        QCOMPARE(LogCapture::countContaining(log.take(), "damaged"), 0);
    }
};

// Written out because the main that the QtTest macros supply has no place for the child role.
int main(int argc, char** argv)
{
    // Decided before the application object is created, since childMain makes its own and Qt
    // allows one per process.
    if (qEnvironmentVariableIsSet("STATE_CHILD_DIR"))
        return childMain(argc, argv);
    QCoreApplication app(argc, argv);
    TestOstrakamState test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ostrakam_state.moc"
