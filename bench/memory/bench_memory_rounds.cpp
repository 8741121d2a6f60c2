// The whole program's resident memory over rounds of "Connect all" and "Disconnect
// all": Tavrin (driven from inside, offscreen, in a scratch program folder and home)
// with N simulated readers (SimReader-G3, 2448x2048); each round connects every reader, waits until each shows
// live video, disconnects all and reads the process's resident set once the readers
// are closed. Prints the resident memory before the first connect and after each
// round (with the address space and what the program's allocations hold), and the
// growth from the first round to the last.
//   bench_memory_rounds [--rounds R] [--readers N]
#include "../Args.h"
#include "../Machine.h"
#include "../ScratchProgram.h"
#include "SimReaderSet.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    benchsupport::Args args(argc, argv, "resident memory of Tavrin over rounds of Connect all and Disconnect all");
    const int rounds = args.integer("--rounds", 10, "connect/disconnect rounds");
    const int readers = args.integer("--readers", 16, "simulated readers");
    args.finish(argc, argv, false);
    QCoreApplication app(argc, argv);

    benchsupport::ScratchProgram scratch;
    const QString program = scratch.program() + QStringLiteral("/Tavrin");
    if (!scratch.install(QStringLiteral(TAVRIN_PROGRAM), QStringLiteral("Tavrin"), true) || !QFile::remove(program) ||
        !QFile::copy(QStringLiteral(MEMORY_CHILD), program) || !testsupport::writeSimReaderSet(scratch.program() + QStringLiteral("/Conf/Ostrakam/ostrakam-sim.json"), readers, 58,
                                        QStringLiteral("SIMMEM"))) {
        std::fprintf(stderr, "the scratch program folder could not be made\n");
        return 1;
    }
    QProcessEnvironment env = scratch.environment(QString());
    env.insert(QStringLiteral("OSTRAKAM_SIMULATED_CAMERAS"), QString::number(readers));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(scratch.start());
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, {QStringLiteral("--readers"), QString::number(readers), QStringLiteral("--rounds"),
                      QString::number(rounds)});
    if (!p.waitForStarted(10000)) {
        std::fprintf(stderr, "Tavrin did not start\n");
        return 1;
    }
    std::printf("Tavrin, %d simulated readers, %d rounds of Connect all / Disconnect all; %s\n", readers, rounds,
                benchsupport::coresNote().c_str());
    std::vector<long> rss, heap;
    long start = -1;
    bool ready = false;
    QByteArray partial;
    QDeadlineTimer limit(qint64(rounds) * 240000 + 120000);
    while (p.state() != QProcess::NotRunning && !limit.hasExpired()) {
        p.waitForReadyRead(200);
        partial += p.readAllStandardOutput();
        int end;
        while ((end = partial.indexOf('\n')) >= 0) {
            const QList<QByteArray> w = partial.left(end).trimmed().split(' ');
            partial.remove(0, end + 1);
            if (w.size() >= 3 && w[0] == "rss" && w[1] == "start") {
                start = w[2].toLong();
                std::printf("before the first connect   %8.1f MiB resident\n", start / 1024.0);
            } else if (w.size() >= 8 && w[0] == "round" && w[2] == "rss") {
                rss.push_back(w[3].toLong());
                heap.push_back(w[7].toLong());
                std::printf("after round %2d            %8.1f MiB resident, %8.1f MiB address space, %8.1f MiB "
                            "allocated\n",
                            w[1].toInt(), w[3].toLong() / 1024.0, w[5].toLong() / 1024.0, w[7].toLong() / 1024.0);
            } else if (w.size() >= 2 && (w[0] == "stuck" || w[0] == "refused")) {
                std::printf("%s\n", w.join(' ').constData());
            } else if (w.size() == 1 && w[0] == "ready") {
                ready = true;
            }
            std::fflush(stdout);
        }
    }
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(10000);
    }
    if (!ready || int(rss.size()) != rounds) {
        std::printf("the rounds did not complete\n");
        return 1;
    }
    std::printf("round %d over round 1: %+.1f MiB resident, %+.1f MiB allocated; after round %d over before the "
                "first connect: %+.1f MiB resident\n",
                rounds, (rss.back() - rss.front()) / 1024.0, (heap.back() - heap.front()) / 1024.0, rounds,
                (rss.back() - start) / 1024.0);
    return 0;
}
