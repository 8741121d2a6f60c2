// The default cameras' load at first use: its failure is kept (naming the file), and
// callers arriving while the load runs wait for the whole list, not a part of it.
// A program of its own: the load happens once per process.
#include "Ostrakam/Simulator.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

using Corvan::GenICam::Sim::CSimulator;

class TestLoadError : public QObject {
    Q_OBJECT

private slots:
    void concurrentFirstUse()
    {
        // Eight readers from a good description, one from a missing one last.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QFile::copy(QStringLiteral(TAVRIN_SOURCE_DIR "/resources/Conf/Ostrakam/SimReader-G3.json"),
                            dir.filePath(QStringLiteral("SimReader-G3.json"))));
        QByteArray list = "{\"cameras\": [";
        for (int i = 0; i < 8; ++i)
            list += QStringLiteral("{\"description\": \"SimReader-G3.json\", \"ip\": \"127.0.10.%1\", \"serial\": \"SIMLOAD%1\"},")
                        .arg(30 + i)
                        .toUtf8();
        list += "{\"description\": \"Missing.json\", \"serial\": \"SIMLOADX\"}]}";
        QFile settings(dir.filePath(QStringLiteral("ostrakam-sim.json")));
        QVERIFY(settings.open(QIODevice::WriteOnly) && settings.write(list) == list.size());
        settings.close();
        qputenv("OSTRAKAM_SIM_DIR", QFile::encodeName(dir.path()));
        qunsetenv("OSTRAKAM_SIMULATED_CAMERAS");

        constexpr int kThreads = 8;
        std::atomic<int> ready{0};
        std::vector<std::string> errors(kThreads);
        std::vector<size_t> counts(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                ++ready;
                while (ready.load() < kThreads) {
                }
                errors[t] = CSimulator::instance().loadError();
                counts[t] = CSimulator::instance().keys().size();
            });
        for (std::thread& t : threads)
            t.join();
        const std::string expected = "cannot open camera description " + dir.path().toStdString() + "/Missing.json";
        for (int t = 0; t < kThreads; ++t) {
            QCOMPARE(QString::fromStdString(errors[t]), QString::fromStdString(expected));
            QCOMPARE(counts[t], size_t(8));
        }
        // Asked again: the same, and nothing loaded twice.
        QCOMPARE(QString::fromStdString(CSimulator::instance().loadError()), QString::fromStdString(expected));
        QCOMPARE(CSimulator::instance().keys().size(), size_t(8));
    }
};

QTEST_GUILESS_MAIN(TestLoadError)
#include "tst_ostrakam_loaderror.moc"
