// The GigE Vision transport is a module loaded on first use: a program folder
// without it (or with a broken one) says so clearly and keeps the simulated readers.
// The tool runs from a copy of its folder; GigE Vision is asked for on `lo` only.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestOstrakamGigEModule : public QObject {
    Q_OBJECT
private slots:
    void moduleInProgramFolder_data()
    {
        QTest::addColumn<QString>("module");  // "copy", "none" or "broken"
        QTest::addColumn<QString>("err");     // expected in standard error; empty: none at all
        QTest::newRow("module there") << "copy" << "";
        QTest::newRow("module missing") << "none" << "libostrakam_gige.so cannot be loaded";
        QTest::newRow("module not a library") << "broken" << "libostrakam_gige.so cannot be loaded";
    }
    void moduleInProgramFolder()
    {
        QFETCH(QString, module);
        QFETCH(QString, err);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QFileInfo tool(QStringLiteral(OSTRAKAM_TOOL));
        const QString moduleName = QStringLiteral("libostrakam_gige.so");
        QVERIFY(QFile::exists(tool.dir().filePath(moduleName)));
        const QString copy = dir.filePath(QStringLiteral("ostrakam-tool"));
        QVERIFY(QFile::copy(tool.filePath(), copy));
        for (const QFileInfo& lib : tool.dir().entryInfoList({QStringLiteral("*.so")}, QDir::Files))
            if (lib.fileName() != moduleName || module == QLatin1String("copy"))
                QVERIFY(QFile::copy(lib.filePath(), dir.filePath(lib.fileName())));
        if (module == QLatin1String("broken")) {
            QFile f(dir.filePath(moduleName));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a shared object\n");
        }

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("OSTRAKAM_SIM_DIR", QStringLiteral(TAVRIN_SOURCE_DIR "/resources/Conf/Ostrakam"));
        env.insert("OSTRAKAM_SIMULATED_CAMERAS", "2");
        env.insert("OSTRAKAM_STATE_DIR", QString());
        env.remove("LD_LIBRARY_PATH");
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        p.start(copy, {QStringLiteral("--gige"), QStringLiteral("lo"), QStringLiteral("list")});
        QVERIFY(p.waitForFinished(30000));
        const QString so = QString::fromLocal8Bit(p.readAllStandardOutput());
        const QString se = QString::fromLocal8Bit(p.readAllStandardError());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY2(p.exitCode() == 0, qPrintable(so + se));
        // The simulated readers answer either way.
        QVERIFY2(so.contains(QLatin1String("GEV:SIMG300021")) && so.contains(QLatin1String("2 camera(s)")), qPrintable(so));
        if (err.isEmpty()) {
            QVERIFY2(!se.contains(QLatin1String("GigE Vision")), qPrintable(se));
        } else {
            QVERIFY2(se.contains(err), qPrintable(se));
            QVERIFY2(se.contains(QLatin1String("GigE Vision cameras are not reached")), qPrintable(se));
        }
    }
};

QTEST_GUILESS_MAIN(TestOstrakamGigEModule)
#include "tst_ostrakam_gige_module.moc"
