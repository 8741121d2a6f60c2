// ostrakam-tool's command line: help, strict numbers, clear errors.
#include <QProcess>
#include <QtTest>

// Runs ostrakam-tool as a child process against simulated cameras and compares its exit code and
// both output streams with a table. In the table 0 stands for success, 2 for a command line that
// can't be used and 1 for a camera that is not found. An expected text has to occur somewhere in
// its stream, and successful runs must leave standard error empty.
class TestOstrakamTool : public QObject {
    Q_OBJECT
private slots:
    void arguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");  // expected in standard output
        QTest::addColumn<QString>("err");  // expected in standard error
        const QString cam = QStringLiteral("GEV:SIMG300021");
        QTest::newRow("--help") << QStringList{"--help"} << 0 << "usage: ostrakam-tool" << "";
        // Help wins over the command before it, which would otherwise fail for its missing
        // feature.
        QTest::newRow("-h after a command") << QStringList{"get", cam, "-h"} << 0 << "usage: ostrakam-tool" << "";
        QTest::newRow("no command") << QStringList{} << 2 << "" << "usage: ostrakam-tool";
        QTest::newRow("unknown command") << QStringList{"frobnicate", cam} << 2 << "" << "usage: ostrakam-tool";
        QTest::newRow("get without feature") << QStringList{"get", cam} << 2 << "" << "usage: ostrakam-tool";
        QTest::newRow("bad address") << QStringList{"read-reg", cam, "0xzz"} << 2 << ""
                                     << "address \"0xzz\" is not a valid number";
        // The leading minus must not turn the argument into an option: it is read as an address
        // and refused.
        QTest::newRow("negative address") << QStringList{"read-reg", cam, "-4"} << 2 << ""
                                          << "address \"-4\" is not a valid number";
        // 0x100000000 is 2^32, one more than 32 bits can hold. It must be refused, not cut down to
        // 0.
        QTest::newRow("value above 32 bits") << QStringList{"write-reg", cam, "0xB00", "0x100000000"} << 2 << ""
                                             << "32-bit value \"0x100000000\" is not a valid number";
        QTest::newRow("bad block type") << QStringList{"read-block", cam, "foo"} << 2 << ""
                                        << "block type \"foo\" is not a valid number";
        QTest::newRow("bad integer value") << QStringList{"set", cam, "Width", "abc"} << 2 << ""
                                           << "integer value \"abc\" is not a valid number";
        QTest::newRow("trailing garbage") << QStringList{"set", cam, "Width", "640px"} << 2 << ""
                                          << "integer value \"640px\" is not a valid number";
        QTest::newRow("hex register read") << QStringList{"read-reg", cam, "0xB00"} << 0 << "0x" << "";
        QTest::newRow("unknown camera") << QStringList{"get", "NOPE", "Width"} << 1 << ""
                                        << "no camera with key NOPE";
    }
    void arguments()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcess p;
        // Starts from the caller's environment, so that the child keeps its search paths, and adds
        // the settings for the simulated cameras.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("OSTRAKAM_SIM_DIR", QStringLiteral(TAVRIN_SOURCE_DIR "/resources/Conf/Ostrakam"));
        env.insert("OSTRAKAM_SIMULATED_CAMERAS", "2");
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(OSTRAKAM_TOOL), args);
        // Also fails when the program could not be started at all.
        QVERIFY(p.waitForFinished(30000));
        const QString so = QString::fromLocal8Bit(p.readAllStandardOutput());
        const QString se = QString::fromLocal8Bit(p.readAllStandardError());
        // Comes before the exit code, which has no meaning after a crash.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY2(p.exitCode() == exitCode, qPrintable(QString("exit %1\n%2%3").arg(p.exitCode()).arg(so, se)));
        // An empty expectation means that the stream is not checked here.
        if (!out.isEmpty())
            QVERIFY2(so.contains(out), qPrintable(so));
        if (!err.isEmpty())
            QVERIFY2(se.contains(err), qPrintable(se));
        if (exitCode == 0)
            QVERIFY2(se.isEmpty(), qPrintable(se));
    }
};

QTEST_GUILESS_MAIN(TestOstrakamTool)
#include "tst_ostrakam_tool.moc"
