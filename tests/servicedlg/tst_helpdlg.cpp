// About box: version line, spacing after a language change, log level.
#include "UnitClientHelp/HelpDlg.h"

#include "LogCapture.h"
#include "Screens.h"
#include "ServiceFixture.h"
#include "SimReaders.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

// Each test runs in a scratch program folder with a known version file, which the About box reads
// when it is constructed. Version texts are checked on the dialog, log levels on captured log
// lines.
class TestHelpDlg : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { servicetest::applySkin(); }
    void init()
    {
        // The folder comes first, because writeVersion uses a path relative to it.
        m_program.reset(new testsupport::ScratchProgramFolder);
        writeVersion("Tavrin:V3.1.4 build 7\n");
        m_cfg.reset(new servicetest::Config);
    }
    void cleanup()
    {
        m_cfg.reset();
        m_program.reset();
    }

    void versionLineBeforeAndAfterLanguageChange()
    {
        CHelpDlg dlg;
        const QString date = CHelpDlg::buildDate();
        // One space only is allowed before the day, so a single-digit day padded with a second
        // space would fail.
        QVERIFY(QRegularExpression("^[A-Z][a-z]{2} \\d{1,2} \\d{4}$").match(date).hasMatch());
        QCOMPARE(dlg.versionText(), "Version V3.1.4 build 7 " + date);
        // Titled as its title bar, not with the form's placeholder.
        QCOMPARE(dlg.windowTitle(), QStringLiteral("About"));
        QCOMPARE(dlg.findChild<QPushButton*>("btnOk")->property("highlight").toInt(), 1);
        QVERIFY(!dlg.findChild<QLabel*>("lbCopyRight")->text().isEmpty());
        testsupport::saveScreen(&dlg, "helpdlg");

        dlg.retranslateUi();
        // After a language change the version stands between double spaces. The second call shows
        // that the spacing does not grow with each change.
        QCOMPARE(dlg.versionText(), "Version  V3.1.4 build 7  " + date);
        dlg.retranslateUi();
        QCOMPARE(dlg.versionText(), "Version  V3.1.4 build 7  " + date);
    }

    void versionFileIsReadOnceAtConstruction()
    {
        CHelpDlg dlg;
        // The file changes after construction, so neither showing the box again nor retranslating
        // it may bring up the new text.
        writeVersion("Tavrin:V9.9.9\n");
        dlg.show();
        dlg.findChild<QPushButton*>("btnOk")->click();
        QVERIFY(!dlg.isVisible());
        dlg.show();
        dlg.retranslateUi();
        QVERIFY(dlg.versionText().contains("V3.1.4 build 7"));
        QVERIFY(!dlg.versionText().contains("V9.9.9"));
    }

    void missingVersionFileGivesDefault()
    {
        QFile::remove("Conf/version");
        CHelpDlg dlg;
        QVERIFY(dlg.versionText().startsWith("Version Ver 2.2.1 "));
    }

    // Each level keeps its own lines and those of the lower levels: 0 drops all three probes, 2
    // keeps warning and information, 4 keeps all.
    void keepsTheLevelInEffect_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("warnKept");
        QTest::addColumn<bool>("infoKept");
        QTest::addColumn<bool>("traceKept");
        QTest::newRow("errors only") << 0 << false << false << false;
        QTest::newRow("warnings") << 1 << true << false << false;
        QTest::newRow("information") << 2 << true << true << false;
        QTest::newRow("trace") << 4 << true << true << true;
    }

    // Start-up applies the configured level; the About box, made later, leaves the
    // level in effect as it is, whatever the configuration says by then.
    void keepsTheLevelInEffect()
    {
        QFETCH(int, level);
        QFETCH(bool, warnKept);
        QFETCH(bool, infoKept);
        QFETCH(bool, traceKept);
        LogCapture capture;
        setLogLevel(level);
        // The configured level is set to differ from the one in effect. In the row for 0 it is 4,
        // so a box that applied it would let all three probes through.
        m_cfg->get()->logLevel = level == 4 ? 0 : 4;
        {
            CHelpDlg dlg;
            CHelpDlg::logVersion(); // as start-up does
            LOG_WARN("probe-warn");
            LOG_INFO("probe-info");
            LOG_TRACE("probe-trace");
        }
        const QStringList lines = capture.take();
        // Restored before the checks, since a failing QCOMPARE returns at once and would leave the
        // lower level to later tests.
        setLogLevel(4);
        // The version line is logged as information, so it appears exactly when the information
        // probe does.
        QCOMPARE(LogCapture::countContaining(lines, "[INFO] Tavrin Version : Version V3.1.4 build 7 "), infoKept ? 1 : 0);
        QCOMPARE(LogCapture::countContaining(lines, "probe-warn"), warnKept ? 1 : 0);
        QCOMPARE(LogCapture::countContaining(lines, "probe-info"), infoKept ? 1 : 0);
        QCOMPARE(LogCapture::countContaining(lines, "probe-trace"), traceKept ? 1 : 0);
    }

private:
    // Replaces the whole file; the text is flushed when the file object closes at the end of the
    // function.
    static void writeVersion(const QByteArray& text)
    {
        QFile f("Conf/version");
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    std::unique_ptr<testsupport::ScratchProgramFolder> m_program;
    std::unique_ptr<servicetest::Config> m_cfg;
};

QTEST_MAIN(TestHelpDlg)
#include "tst_helpdlg.moc"
