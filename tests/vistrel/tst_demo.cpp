// vistrel_demo without a reachable display says so in one line and exits 1.
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

// Launches the demo binary as a child process once per data row and checks how it ends and what it
// prints. A row pairs a DISPLAY value with the reason expected on stderr, so both causes of
// failure go through the same checks.
class TestVistrelDemo : public QObject {
    Q_OBJECT
private slots:
    void withoutDisplay_data()
    {
        QTest::addColumn<QString>("display"); // empty: DISPLAY not set
        QTest::addColumn<QString>("reason");
        QTest::newRow("DISPLAY not set") << "" << "no display (DISPLAY is not set)";
        QTest::newRow("no server on the display") << ":187" << "cannot open display \":187\"";
    }
    void withoutDisplay()
    {
        QFETCH(QString, display);
        QFETCH(QString, reason);
        // For ":187", mid(1) drops the colon and the path becomes /tmp/.X11-unix/X187; a server
        // there could let the demo connect.
        if (!display.isEmpty() && QFileInfo::exists("/tmp/.X11-unix/X" + display.mid(1)))
            QSKIP("a server runs on that display");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* v : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"})
            env.remove(v);
        if (!display.isEmpty())
            env.insert("DISPLAY", display);
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(VISTREL_DEMO), {"--fps", "5"});
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
        // A message ending in a newline would split into two parts; skipping empty ones makes it
        // count as 1.
        const QStringList err = QString::fromLocal8Bit(p.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(err.size(), 1);
        QVERIFY2(err.first().startsWith("vistrel_demo: " + reason), qPrintable(err.first()));
        QVERIFY(p.readAllStandardOutput().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestVistrelDemo)
#include "tst_demo.moc"
