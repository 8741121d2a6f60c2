// The ThreadSanitizer set-up (the Qt annotations preloaded) still reports a real
// race through a QThread, through a queued signal and under a read lock, and
// reports nothing where Qt's threads, queues, futures and locks do order the
// accesses.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TsanSetupTest : public QObject {
    Q_OBJECT
private slots:
    void reports_data();
    void reports();
};

namespace {
struct Run {
    int exitCode = -1;
    QString reports; // every report file the run left, joined
};

Run runProbe(const QString& program, const QStringList& args, const QString& folder)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TSAN_PRELOAD));
    // exitcode 0: a report shows in the log files, not in the status.
    env.insert(QStringLiteral("TSAN_OPTIONS"),
               QStringLiteral("halt_on_error=0:exitcode=0:ignore_noninstrumented_modules=1:log_path=") + folder +
                   QStringLiteral("/tsan"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    Run run;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return run;
    }
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files)) {
        QFile file(f.absoluteFilePath());
        if (file.open(QIODevice::ReadOnly))
            run.reports += QString::fromLocal8Bit(file.readAll());
    }
    return run;
}
} // namespace

void TsanSetupTest::reports_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("sound");
    QTest::newRow("QThread, racy") << QStringLiteral(RACY_QTHREAD) << false;
    QTest::newRow("QThread, waited") << QStringLiteral(RACY_QTHREAD) << true;
    QTest::newRow("queued signal, racy") << QStringLiteral(RACY_QUEUED) << false;
    QTest::newRow("queues and future, ordered") << QStringLiteral(RACY_QUEUED) << true;
    QTest::newRow("write under a read lock, racy") << QStringLiteral(RACY_RWLOCK) << false;
    QTest::newRow("read-write lock, ordered") << QStringLiteral(RACY_RWLOCK) << true;
}

void TsanSetupTest::reports()
{
    QFETCH(QString, program);
    QFETCH(bool, sound);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const Run run = runProbe(program, sound ? QStringList{QStringLiteral("--sound")} : QStringList(), folder.path());
    QCOMPARE(run.exitCode, 0);
    if (sound) {
        QVERIFY2(run.reports.isEmpty(), qPrintable(run.reports));
        return;
    }
    QVERIFY2(run.reports.contains(QLatin1String("WARNING: ThreadSanitizer: data race")), qPrintable(run.reports));
    // The race named by both of its accesses, not some race inside Qt.
    QVERIFY2(run.reports.contains(QLatin1String("writeShared")) && run.reports.contains(QLatin1String("readShared")),
             qPrintable(run.reports));
    QCOMPARE(run.reports.count(QLatin1String("WARNING: ThreadSanitizer:")), 1);
}

QTEST_GUILESS_MAIN(TsanSetupTest)
#include "tst_tsan_setup.moc"
