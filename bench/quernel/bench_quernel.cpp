// A 5 MB file over loopback from the TFTP server in 512-byte blocks, fetched
// kBatch times per iteration: by the simulated reader's client (ours) beside curl
// (baseline), same server, same file. curl fetches the whole batch in one process,
// so its process start is shared by the batch as our client's set-up is, instead
// of being paid once per fetch. Warm-up first; the ratio is per batch.
#include "../Args.h"
#include "../Work.h"
#include "Quernel/TftpConfig.h"
#include "Quernel/TftpServer.h"
#include "RatioReporter.h"
#include "SimTftp.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// Times two TFTP clients against one in-process server. main writes five.bin into a temporary
// folder, names that folder to the server's configuration and opens the server, and only then can
// the check and the two benchmarks run, since they all take the port from g_server. 5 * 1024 *
// 1024 is 5242880 bytes, exactly 10240 blocks of 512, so by the TFTP standard an empty block
// follows to mark the end.
constexpr int kFileBytes = 5 * 1024 * 1024;
constexpr int kBatch = 8;
// Global because the benchmark functions receive nothing but their state; null until main creates
// it.
std::unique_ptr<tftp::Server> g_server;

void BM_SimReaderClient(benchmark::State& state)
{
    Corvan::Infra::TVector<uint8_t> bytes;
    Corvan::Infra::CString error;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            // The size is tested only after a fetch that returned true, so a short file counts as
            // a failure too.
            if (!Corvan::GenICam::Sim::tftpFetch("127.0.0.91", "127.0.0.1", g_server->boundPort(), "five.bin",
                                                 kFileBytes, bytes, error)
                || bytes.size() != std::size_t(kFileBytes)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                benchsupport::requireWork(false, "our client fetched no file");
            }
        }
    }
    // The cast comes first to keep the product in 64 bits: an iteration moves 41943040 bytes, and
    // 52 of them would already overflow an int.
    state.SetBytesProcessed(int64_t(state.iterations()) * kBatch * kFileBytes);
}

void BM_Curl(benchmark::State& state)
{
    const QString url = QStringLiteral("tftp://127.0.0.1:%1/five.bin").arg(g_server->boundPort());
    // Without options curl stays at the protocol's default block of 512 bytes.
    QStringList args{"-s", "--fail", "--tftp-no-options"};
    // curl pairs outputs with URLs in order, so every URL needs its own -o.
    for (int i = 0; i < kBatch; ++i)
        args << "-o" << "/dev/null" << url;
    for (auto _ : state) {
        QProcess curl;
        curl.start("curl", args);
        // The 120 s limit covers the whole batch; the exit code means something only after a
        // normal exit.
        benchsupport::requireWork(curl.waitForFinished(120000) && curl.exitStatus() == QProcess::NormalExit &&
                                      curl.exitCode() == 0,
                                  "curl fetched no file");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBatch * kFileBytes);
}

// Real time, because curl works in a child process whose CPU time this thread's clock would miss.
BENCHMARK(BM_SimReaderClient)->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(0.5)->MinTime(3);
BENCHMARK(BM_Curl)->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(0.5)->MinTime(3);

// One fetch by each side before timing: both receive the whole file.
void requireBothSides()
{
    Corvan::Infra::TVector<uint8_t> bytes;
    Corvan::Infra::CString error;
    const bool ours = Corvan::GenICam::Sim::tftpFetch("127.0.0.91", "127.0.0.1", g_server->boundPort(), "five.bin",
                                                      kFileBytes, bytes, error);
    benchsupport::requireWork(ours && bytes.size() == std::size_t(kFileBytes), "our client received no file");
    QProcess curl;
    // The picture of the transfer goes to /dev/null, leaving only the byte count on standard
    // output for the comparison below.
    curl.start("curl", {"-s", "--fail", "--tftp-no-options", "-o", "/dev/null", "-w", "%{size_download}",
                        QStringLiteral("tftp://127.0.0.1:%1/five.bin").arg(g_server->boundPort())});
    const bool done = curl.waitForFinished(120000) && curl.exitStatus() == QProcess::NormalExit && curl.exitCode() == 0;
    benchsupport::requireWork(done && curl.readAllStandardOutput().trimmed().toLongLong() == kFileBytes,
                              "curl received no file");
}

} // namespace

int main(int argc, char** argv)
{
    benchsupport::Args args(argc, argv, "A 5 MB file from the TFTP server by the simulated reader's client against curl, same\nserver and file.");
    args.finish(argc, argv);
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QFile f(dir.path() + "/five.bin");
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    QByteArray block(kFileBytes, 0);
    // The largest product, 5242879 * 131 = 686817149, fits an int. The pattern repeats every 2048
    // bytes; byte 10 is 1310 >> 3 = 163.
    for (int i = 0; i < kFileBytes; ++i)
        block[i] = char((i * 131) >> 3);
    f.write(block);
    // Closing flushes the buffered bytes before the server reads the file.
    f.close();
    tftp::TftpConfig::instance().setServerDir(dir.path());
    // Port 0 lets the system pick a free one, which boundPort() then reports.
    g_server = std::make_unique<tftp::Server>(QHostAddress::LocalHost, 0);
    if (!g_server->open()) {
        std::fprintf(stderr, "server: %s\n", qPrintable(g_server->errorString()));
        return 1;
    }
    requireBothSides();
    // These names carry the registered times and real_time suffix, so a change to either BENCHMARK
    // line must be repeated here.
    benchsupport::RatioReporter reporter(std::vector<std::pair<std::string, std::string>>{
        {"BM_SimReaderClient/min_time:3.000/min_warmup_time:0.500/real_time",
         "BM_Curl/min_time:3.000/min_warmup_time:0.500/real_time"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Ends the server while the application object and the served folder still exist.
    g_server.reset();
    return 0;
}
