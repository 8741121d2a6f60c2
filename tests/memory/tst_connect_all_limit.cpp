// "Connect all" with eight simulated readers in the real program (connect_all_child)
// under an address space limit, as a service or a container may run it: the program
// never aborts, every reader ends live or refused with a message, and the program
// quits with 0. The limit is the one of `ulimit -v 4000000`, or a headroom above what
// the program has once its readers are found (with the malloc arenas still to come):
// steps through the band where the limit leaves room for only some of the readers,
// from none to all of them, and one drawn at random.
#include "ProgramInstall.h"
#include "SimReaderSet.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QtTest>

using namespace testprogram;

namespace {

constexpr int kReaders = 8;

struct SRun {
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QStringList live, refused, boxes;
    QStringList reserved; // what readers still held once settled and once closed, per round
    bool ready = false;
    QByteArray out;
};

SRun runChild(const QStringList& args)
{
    SRun r;
    Install inst;
    if (!inst.make(QStringLiteral(CONNECT_ALL_CHILD), QStringLiteral(TAVRIN_PROGRAM_DIR)) ||
        !testsupport::writeSimReaderSet(inst.program() + QStringLiteral("/Conf/Ostrakam/ostrakam-sim.json"), kReaders,
                                       58, QStringLiteral("SIMMEM")))
        return r;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (inst.run(p, QStringList{QStringLiteral("--readers"), QString::number(kReaders)} + args, kReaders) <= 0)
        return r;
    StopOnExit stop{p};
    QDeadlineTimer limit(400000);
    while (p.state() != QProcess::NotRunning && !limit.hasExpired())
        p.waitForFinished(200);
    r.out = p.readAll();
    if (p.state() != QProcess::NotRunning)
        return r;
    r.status = p.exitStatus();
    r.code = p.exitCode();
    for (const QByteArray& raw : r.out.split('\n')) {
        const QString line = QString::fromLocal8Bit(raw.trimmed());
        if (line.startsWith(QLatin1String("live ")))
            r.live << line.mid(5);
        else if (line.startsWith(QLatin1String("refused ")))
            r.refused << line.mid(8);
        else if (line.startsWith(QLatin1String("message box ")))
            r.boxes << line.mid(12);
        if (line.startsWith(QLatin1String("connected ")) || line.startsWith(QLatin1String("round ")))
            r.reserved << line.section(QLatin1String(" reserved "), 1);
        r.ready = r.ready || line == QLatin1String("ready");
    }
    return r;
}

} // namespace

class TestConnectAllLimit : public QObject {
    Q_OBJECT
private slots:
    void connectAllUnderLimit_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("live"); // at least: 0, 1 or all
        const auto headroom = [](int mb) { return QStringList{QStringLiteral("--headroom-mb"), QString::number(mb)}; };
        // `ulimit -v 4000000` (kB) before the start: all eight readers fit.
        QTest::newRow("ulimit -v 4000000") << QStringList{QStringLiteral("--limit-mb"), QStringLiteral("3906")}
                                           << kReaders;
        // Set once the readers are found: from what the window alone needs, through room
        // for some readers (each admitted one counts what those before it will take once
        // their streams start), to room for all of them. One reader fits from 150 MB.
        for (int mb : {10, 50, 100, 150, 200, 250, 300, 350, 400, 450, 500, 550, 600, 650})
            QTest::newRow(qPrintable(QStringLiteral("%1 MB above discovery").arg(mb))) << headroom(mb)
                                                                                      << (mb >= 200 ? 1 : 0);
        QTest::newRow("1000 MB above discovery") << headroom(1000) << kReaders;
        const int drawn = 10 + int(QRandomGenerator::global()->bounded(1000));
        QTest::newRow(qPrintable(QStringLiteral("%1 MB above discovery (drawn)").arg(drawn)))
            << headroom(drawn) << (drawn >= 200 ? 1 : 0);
    }

    void connectAllUnderLimit()
    {
        QFETCH(QStringList, args);
        QFETCH(int, live);
        const SRun r = runChild(args);
        const QString out = QString::fromLocal8Bit(r.out.right(6000));
        QVERIFY2(r.status == QProcess::NormalExit && r.code == 0,
                 qPrintable(QStringLiteral("status %1 code %2\n%3").arg(int(r.status)).arg(r.code).arg(out)));
        QVERIFY2(r.ready, qPrintable(out));
        QCOMPARE(r.live.size() + r.refused.size(), kReaders);
        for (const QString& refused : r.refused) {
            const int colon = refused.indexOf(QLatin1Char(':'));
            QVERIFY2(colon > 0 && !refused.mid(colon + 1).trimmed().isEmpty(), qPrintable(refused));
        }
        // Every reader refused (its connect or its stream) is named in the one message at the
        // batch's end, with its reason: one box, not one each.
        const QStringList refusedForWant = r.refused.filter(QStringLiteral("Not enough memory or threads"));
        const QStringList told = r.boxes.filter(QStringLiteral("Not enough memory or threads"));
        QVERIFY2(told.size() == (refusedForWant.isEmpty() ? 0 : 1), qPrintable(r.boxes.join(QLatin1Char('\n'))));
        if (!told.isEmpty()) {
            const QString box = told.first();
            QCOMPARE(int(box.count(QStringLiteral("Not enough memory or threads"))), int(refusedForWant.size()));
            const int connectRefused = int(refusedForWant.filter(QStringLiteral("for the connection")).size());
            QCOMPARE(int(box.count(QStringLiteral(" Connection failed! Not enough memory or threads for the connection"))),
                     connectRefused);
            QCOMPARE(int(box.count(QStringLiteral("Open stream error. Not enough memory or threads for the image stream"))),
                     int(refusedForWant.size()) - connectRefused);
            std::fprintf(stderr, "the one message: %s\n", qPrintable(box));
        }
        QVERIFY2(r.live.size() >= live, qPrintable(r.refused.join(QLatin1Char('\n'))));
        // Every reader's hold ends with its stream's start, its refusal or its close.
        QCOMPARE(r.reserved, (QStringList{QStringLiteral("0"), QStringLiteral("0")}));
        std::fprintf(stderr, "%d live, %d refused\n", int(r.live.size()), int(r.refused.size()));
        for (const QString& refused : r.refused)
            std::fprintf(stderr, "  refused %s\n", qPrintable(refused));
    }
};

QTEST_GUILESS_MAIN(TestConnectAllLimit)
#include "tst_connect_all_limit.moc"
