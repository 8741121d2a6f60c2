// SIGTERM while the program imports a parameter file (within every bound; the child
// holds the import in its writes until the signal): the import is abandoned and the
// program ends with code 0 at once, not when the import would end.
#include "ProgramInstall.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace testprogram;

namespace {
// Every log file below `root` (the device layer logs in folders of its own).
QString allLogs(const QString& root)
{
    QString all;
    QDirIterator it(root, {QStringLiteral("*.log")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            all += QString::fromLocal8Bit(f.readAll());
    }
    return all;
}
} // namespace

class TestImportQuit : public QObject {
    Q_OBJECT
private slots:
    void sigtermAbandonsTheImport()
    {
        Install inst;
        QVERIFY(inst.make(QStringLiteral(IMPORT_QUIT_CHILD), QStringLiteral(TAVRIN_PROGRAM_DIR)));
        const QString file = inst.root.path() + QStringLiteral("/slow.xml");
        qputenv("IMPORT_FILE", QFile::encodeName(file));
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        const qint64 pid = inst.run(p, {}, 1);
        StopOnExit stop{p};
        QVERIFY(pid > 0);
        QByteArray out;
        QDeadlineTimer limit(120000);
        while (!out.contains("importing\n") && p.state() != QProcess::NotRunning && !limit.hasExpired()) {
            p.waitForReadyRead(200);
            out += p.readAllStandardOutput();
        }
        QVERIFY2(out.contains("importing\n"), out.right(4000).constData());

        QElapsedTimer took;
        took.start();
        QVERIFY(::kill(pid_t(pid), SIGTERM) == 0);
        // A hang guard, not a speed measure: the held import would never end by itself.
        QVERIFY2(p.waitForFinished(15000), "the program did not end");
        std::fprintf(stderr, "ended %lld ms after SIGTERM\n", static_cast<long long>(took.elapsed()));
        out += p.readAllStandardOutput();
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, out.right(4000).constData());
        const QString logs = allLogs(inst.root.path());
        QVERIFY(logs.contains(QStringLiteral("quit requested (signal 15)")));
        QStringList about;
        for (const QString& line : logs.split(QLatin1Char('\n')))
            if (line.contains(QLatin1String("slow.xml")) || line.contains(QLatin1String("quit")))
                about << line.left(300);
        QVERIFY2(logs.contains(QStringLiteral("slow.xml] abandoned")), qPrintable(about.join(QLatin1Char('\n')).right(3000) + QString::fromLocal8Bit(out.right(3000))));
        QVERIFY(QFile::exists(file)); // the file is left as it was
    }
};

QTEST_GUILESS_MAIN(TestImportQuit)
#include "tst_import_quit.moc"
