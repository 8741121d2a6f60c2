// How soon the pane's stop, a reader's close from the device list and SIGTERM end
// while a simulated reader reads a picture fed to it through the PC image input
// (the TFTP dialog), as a user meets it: the real program (read_stop_child) with one
// simulated GigE reader, started anew for each run. The picture is a texture without
// codes (the whole-picture read's dearest, cut by its CPU budget), a grid of finder-like
// rings every 14 pixels (each three of them a QR code to its decoder) or, as the
// baseline, a picture holding codes (a normal read), of 2448x2048 and of 5700x5700
// (the largest the TFTP path carries). Each act comes --after-ms after the reader's
// frame thread began to read. Rounds interleave every case (the order rotates);
// prints medians and worst with their ratio to the baseline, the cores and the load.
// A run that fails, or a SIGTERM that ends the program past kTermBoundMs, fails the bench.
//   bench_read_stop [--rounds N] [--after-ms MS] [--small-only]
#include "../Args.h"
#include "../Machine.h"
#include "../ScratchProgram.h"
#include "../Stats.h"
#include "XvfbServer.h"
#include "../../tests/ostrakam/HostilePictures.h"
#include "../../tests/ostrakam/TexturePicture.h"

#include "Dornick/Dornick.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int kRunTimeoutMs = 120000;
// SIGTERM to the program's end: the quit's 5 s deadline for the readers' close, the
// save, the teardown's 1 s bound after the exit line and 1 s more after the program's
// return, with a second to spare for a busy machine. A round past it fails the bench.
constexpr int kTermBoundMs = 8000;
// A loopback network of its own: the dialog's TFTP server binds port 69 on the
// reader's interface address (127.0.147.1), apart from the tests' 127.0.0.x readers.
const char* const kReaderSettings = R"({"cameras": [
  {"description": "SimReader-G3.json", "interface": "GigE", "ip": "127.0.147.21",
   "mac": "02:1C:A3:00:47:21", "serial": "SIMG3RS0021"}]})";

int64_t nowNs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Grey paper with QR codes on a grid (a label sheet), `width` x `height`.
bool writeCodesPicture(const QString& path, int width, int height)
{
    QImage sheet(width, height, QImage::Format_Grayscale8);
    sheet.fill(232);
    QPainter painter(&sheet);
    int n = 0;
    for (int y = 200; y + 600 < height; y += 1200)
        for (int x = 200; x + 600 < width; x += 1200) {
            const QByteArray text = "READSTOP-" + QByteArray::number(++n);
            SDcGenParam param{DCGEN_QRCODE, 8, 0, 4, -1, 2, text.constData()};
            SCodeGenImage code{};
            if (dcGenProcess(&param, &code) != 0)
                return false;
            painter.drawImage(x, y, QImage(code.data, code.width, code.height, code.width, QImage::Format_Grayscale8));
            dcGenReleaseImg(&code);
        }
    painter.end();
    return sheet.save(path);
}

bool writeTexturePicture(const QString& path, int width, int height)
{
    const std::vector<uint8_t> px = pictures::texturePicture(width, height, 7);
    return QImage(px.data(), width, height, width, QImage::Format_Grayscale8).save(path);
}

bool writeRingsPicture(const QString& path, int width, int height)
{
    const pictures::Grey g = pictures::ringsGrid(width, height, 14, 7, 1, 3);
    return QImage(g.px.data(), width, height, width, QImage::Format_Grayscale8).save(path);
}

struct Case {
    const char* action; // stop, close, term
    QString picture;
    const char* kind; // texture, rings, codes (the baseline)
    bool texture;     // not the baseline
    int width, height;
    std::vector<double> ms;    // act to its end
    std::vector<double> turns; // stop, close: the GUI thread's longest gap meanwhile
    int failures = 0;
    int over = 0; // runs whose read had ended before it was seen
};

// One run of the program; false with the reason printed when it failed.
bool runOnce(const benchsupport::ScratchProgram& scratch, const QProcessEnvironment& base, Case& c, int afterMs)
{
    QProcess p;
    QProcessEnvironment env = base;
    env.insert(QStringLiteral("READ_STOP_PICTURE"), c.picture);
    env.insert(QStringLiteral("READ_STOP_ACTION"), QLatin1String(c.action));
    env.insert(QStringLiteral("READ_STOP_AFTER_MS"), QString::number(afterMs));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(scratch.start());
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(scratch.program() + QStringLiteral("/Tavrin"), QStringList());
    QElapsedTimer age;
    age.start();
    QByteArray pending;
    bool done = false, ok = false;
    QString why = QStringLiteral("no answer");
    while (!done && age.elapsed() < kRunTimeoutMs && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(100);
        pending += p.readAllStandardOutput();
        int nl;
        while (!done && (nl = pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> words = pending.left(nl).trimmed().split(' ');
            const QByteArray line = pending.left(nl).trimmed();
            pending.remove(0, nl + 1);
            if ((words[0] == "stopped" || words[0] == "closed") && words.size() == 3) {
                c.ms.push_back(words[1].toLongLong() / 1e6);
                c.turns.push_back(words[2].toLongLong() / 1e6);
                done = ok = true;
            } else if (words[0] == "act") {
                const int64_t t0 = nowNs();
                ::kill(pid_t(p.processId()), SIGTERM);
                const bool ended = p.waitForFinished(30000);
                const double ms = (nowNs() - t0) / 1e6;
                done = true;
                ok = ended && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
                if (ok)
                    c.ms.push_back(ms);
                if (ok && ms > kTermBoundMs) {
                    ok = false;
                    why = QStringLiteral("SIGTERM: ended %1 ms after the signal, past the bound of %2 ms")
                              .arg(ms, 0, 'f', 0)
                              .arg(kTermBoundMs);
                } else if (!ok) {
                    why = QStringLiteral("SIGTERM: %1").arg(ended ? QStringLiteral("exit code %1").arg(p.exitCode())
                                                                  : QStringLiteral("not ended in 30 s"));
                }
            } else if (line == "read over") {
                ++c.over;
            } else if (words[0] == "failed" || words[0] == "box") {
                why = QString::fromUtf8(line);
                done = words[0] == "failed";
            }
        }
    }
    if (p.state() != QProcess::NotRunning) {
        p.terminate();
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished(5000);
        }
    }
    if (!ok) {
        ++c.failures;
        std::fprintf(stderr, "%s, %s %dx%d: %s\n", c.action, c.kind, c.width, c.height,
                     qPrintable(why));
    }
    return ok;
}

double worst(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

} // namespace

int main(int argc, char* argv[])
{
    benchsupport::Args args(argc, argv,
                            "The time from the pane's stop, a reader's close and SIGTERM to their end while a simulated\n"
                            "reader reads a texture or rings picture fed through the TFTP image input, beside a picture\n"
                            "with codes.");
    const int rounds = args.integer("--rounds", 5, "rounds (each runs every case once)");
    const int afterMs = args.integer("--after-ms", 300, "from the read's start to the act, ms");
    const bool smallOnly = args.flag("--small-only", "2448x2048 pictures only");
    args.finish(argc, argv, false);
    QCoreApplication app(argc, argv);

    benchsupport::ScratchProgram scratch;
    // The child in place of the program, beside the program's run-time tree.
    if (!scratch.install(QStringLiteral(READ_STOP_CHILD), QStringLiteral("Tavrin"), false) ||
        !testprogram::copyProgramFiles(QDir(QStringLiteral(TAVRIN_DIR)), scratch.program(), false)) {
        std::fprintf(stderr, "cannot set up the scratch program folder\n");
        return 1;
    }
    const QString simDir = scratch.program() + QStringLiteral("/Conf/Ostrakam");
    QFile settings(simDir + QStringLiteral("/ostrakam-sim.json"));
    if (!settings.open(QIODevice::WriteOnly | QIODevice::Truncate) || settings.write(kReaderSettings) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(settings.fileName()));
        return 1;
    }
    settings.close();
    testsupport::XvfbServer xvfb;
    QString display;
    if (testsupport::haveXvfb() && xvfb.start("1920x1080x24"))
        display = QString::fromStdString(xvfb.display());
    QProcessEnvironment env = scratch.environment(display);
    env.insert(QStringLiteral("OSTRAKAM_SIM_DIR"), simDir);
    env.insert(QStringLiteral("OSTRAKAM_SIMULATED_CAMERAS"), QStringLiteral("1"));

    std::vector<Case> cases;
    std::vector<std::pair<int, int>> sizes = {{2448, 2048}};
    if (!smallOnly)
        sizes.push_back({5700, 5700});
    const QString pictures = scratch.root() + QStringLiteral("/pictures");
    QDir().mkpath(pictures);
    std::printf("stop, close and SIGTERM during a fed picture's read: %d rounds, act %d ms into the read, %s\n", rounds,
                afterMs, display.isEmpty() ? "offscreen" : "Xvfb");
    std::fflush(stdout);
    for (const auto& size : sizes)
        for (const char* kind : {"texture", "rings", "codes"}) {
            const QString path =
                QStringLiteral("%1/%2_%3x%4.png").arg(pictures, QLatin1String(kind)).arg(size.first).arg(size.second);
            const std::string k = kind;
            if (!(k == "texture" ? writeTexturePicture(path, size.first, size.second)
                  : k == "rings" ? writeRingsPicture(path, size.first, size.second)
                                 : writeCodesPicture(path, size.first, size.second))) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
            for (const char* action : {"stop", "close", "term"})
                cases.push_back({action, path, kind, k != "codes", size.first, size.second, {}, {}, 0});
        }

    // Warm-up: one run of each picture (page cache, the first start's files).
    for (Case& c : cases)
        if (std::string(c.action) == "stop") {
            Case warm = c;
            runOnce(scratch, env, warm, afterMs);
        }
    const std::string load0 = benchsupport::loadAverage();
    for (int r = 0; r < rounds; ++r)
        for (size_t k = 0; k < cases.size(); ++k)
            runOnce(scratch, env, cases[(k + size_t(r)) % cases.size()], afterMs);

    std::printf("%s; load average at the start: %s\n", benchsupport::coresNote().c_str(), load0.c_str());
    std::printf("%-8s %-10s %-8s %10s %9s %10s %9s %7s %11s %5s\n", "act", "picture", "", "median ms", "worst ms",
                "codes: med", "worst", "ratio", "GUI gap max", "fails");
    std::printf("(GUI gap max: picture / codes; a codes picture's read may end before it is seen: \"over\" runs)\n");
    for (const Case& c : cases) {
        if (!c.texture)
            continue;
        const Case* base = nullptr;
        for (const Case& b : cases)
            if (!b.texture && b.width == c.width && std::string(b.action) == c.action)
                base = &b;
        const double med = benchsupport::median(c.ms), baseMed = base ? benchsupport::median(base->ms) : 0;
        const QString gap = c.turns.empty() ? QStringLiteral("-")
                                            : QStringLiteral("%1/%2").arg(worst(c.turns), 0, 'f', 0).arg(base ? worst(base->turns) : 0, 0, 'f', 0);
        std::printf("%-8s %-10s %-8s %10.1f %9.1f %10.1f %9.1f %7.2f %11s %2d/%-2d over %d/%d\n", c.action,
                    qPrintable(QStringLiteral("%1x%2").arg(c.width).arg(c.height)), c.kind, med, worst(c.ms), baseMed,
                    base ? worst(base->ms) : 0.0, baseMed > 0 ? med / baseMed : 0.0, qPrintable(gap),
                    c.failures + (base ? base->failures : 0), 2 * rounds, c.over, base ? base->over : 0);
    }
    std::printf("load average at the end: %s\n", benchsupport::loadAverage().c_str());
    int failed = 0;
    for (const Case& c : cases)
        failed += c.failures;
    if (failed > 0) {
        std::printf("FAILED: %d run(s) failed or ended past their bound (SIGTERM: %d ms)\n", failed, kTermBoundMs);
        return 1;
    }
    return 0;
}
