// The real program (runTavrin) driven from inside: "Connect all" in the device list,
// every reader then either live (frames shown) or refused with a message, then
// "Disconnect all"; as many rounds as asked. Options:
//   --readers N       readers to wait for (the simulated readers of the environment)
//   --rounds R        connect/disconnect rounds (default 1)
//   --limit-mb M      address space limit of the whole process, set first (as `ulimit -v`)
//   --headroom-mb H   address space limit set once the readers are found: what the
//                     process has then, and the malloc arenas it may still make
//                     (64 MiB each, made as its threads first allocate), plus H
// Prints "rss start KB vm KB arenas N", per reader "live KEY" or "refused KEY: TEXT", per
// round "connected I rss KB vm KB peak KB arenas N reserved KB" once every reader settled
// and "round I rss KB vm KB heap KB reserved KB" after the disconnect, when the readers
// are gone ("reserved": the address space readers still hold for streams to start), then
// "ready". A round that does not settle prints "stuck ..." and the program goes on
// to quit. Message boxes are answered at once; each one's text is printed.
#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "../common/DeviceFrames.h"
#include "UIComponent/Modal/ModalSeam.h"
#include "UnitCentralWidget/CentralWidget.h"
#include "UnitDeviceList/DiscoveryDevicesForm.h"
#include "UnitMainWindow/MainWindow.h"
#include "UnitMainWindow/Program.h"
#include "Pellor.h"
#include "ProcessMemory.h"
#include "UsableCpus.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <sys/resource.h>

namespace {

constexpr qint64 kSettleMs = 120000;

int g_readers = 8;
int g_rounds = 1;
long g_limitMb = 0;
long g_headroomMb = 0;

void say(const QString& line)
{
    const QByteArray text = line.toLocal8Bit();
    std::printf("%s\n", text.constData());
    std::fflush(stdout);
    LOG_INFO("connect-all child: %s", text.constData());
}

// A field of /proc/self/status in kB ("VmRSS", "VmSize"); -1 when not there.
long statusKb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

bool limitAddressSpace(long mb)
{
    const rlimit lim{rlim_t(mb) << 20, rlim_t(mb) << 20};
    return ::setrlimit(RLIMIT_AS, &lim) == 0;
}

using testsupport::framesOf;

class Driver : public QObject {
public:
    explicit Driver(MainWindow& window) : QObject(&window), m_window(window)
    {
        // Every message box is answered at once; its texts are the reader's message.
        tavrin::setDialogAnswerer([](QDialog* dialog) {
            QStringList texts;
            for (QLabel* label : dialog->findChildren<QLabel*>())
                if (!label->text().trimmed().isEmpty())
                    texts << label->text().simplified();
            say(QStringLiteral("message box %1").arg(texts.join(QStringLiteral(" | "))));
            return int(QDialog::Accepted);
        });
        m_timer.setInterval(50);
        connect(&m_timer, &QTimer::timeout, this, &Driver::tick);
        m_timer.start();
        m_clock.start();
    }

private:
    enum class EPhase { Discover, Connect, Settle, Disconnect, Closed, Done };

    CDiscoveryDevicesForm* list() const { return m_window.form()->centralWidget->deviceForm(); }
    static QList<CRvDevicePtr> devices() { return CDeviceManager::instance()->getDeviceMap().values(); }

    // "live", "refused: why", or empty while the reader has not settled.
    static QString outcome(const CRvDevicePtr& d)
    {
        if (!d->isConnected())
            return d->connectError().isEmpty() ? QString() : QStringLiteral("refused: ") + d->connectError();
        if (d->isStreamOpened() && d->isGrabbing() && framesOf(d) > 0)
            return QStringLiteral("live");
        if (!d->isStreamOpened() && !d->streamError().isEmpty())
            return QStringLiteral("refused: ") + d->streamError();
        return QString();
    }

    // A button of the device list, clicked a turn later (its handler may run a modal loop).
    void click(const char* name)
    {
        QPushButton* button = list()->findChild<QPushButton*>(QLatin1String(name));
        if (!button)
            return stuck(QStringLiteral("no button %1").arg(QLatin1String(name)));
        QTimer::singleShot(0, button, &QPushButton::click);
    }

    void enter(EPhase phase)
    {
        m_phase = phase;
        m_clock.restart();
    }

    void tick()
    {
        switch (m_phase) {
        case EPhase::Discover:
            if (devices().size() < g_readers) {
                if (m_clock.elapsed() > kSettleMs)
                    return stuck(QStringLiteral("discovery: %1 readers").arg(devices().size()));
                return;
            }
            say(QStringLiteral("rss start %1 vm %2 arenas %3")
                    .arg(statusKb("VmRSS"))
                    .arg(statusKb("VmSize"))
                    .arg(tavrin::mallocArenaCount()));
            if (g_headroomMb > 0) {
                const int toCome = std::max(0, tavrin::mallocArenasFor(tavrin::usableCpuCount()) -
                                                   tavrin::mallocArenaCount());
                const long arenasMb = long(toCome * (tavrin::kArenaAddressSpace >> 20));
                const long limit = statusKb("VmSize") / 1024 + arenasMb + g_headroomMb;
                say(QStringLiteral("limit %1 MB %2").arg(limit).arg(limitAddressSpace(limit) ? "set" : "refused"));
            }
            enter(EPhase::Connect);
            return;
        case EPhase::Connect:
            click("btnConnectAll");
            enter(EPhase::Settle);
            return;
        case EPhase::Settle: {
            if (CConnectAllThread::instance()->isRunning())
                return;
            QStringList lines;
            for (const CRvDevicePtr& d : devices()) {
                const QString o = outcome(d);
                if (o.isEmpty()) {
                    if (m_clock.elapsed() > kSettleMs)
                        return stuck(QStringLiteral("connect: %1 connected %2 opened %3 grabbing %4 frames %5")
                                         .arg(d->getCameraKey())
                                         .arg(d->isConnected())
                                         .arg(d->isStreamOpened())
                                         .arg(d->isGrabbing())
                                         .arg(framesOf(d)));
                    return;
                }
                lines << (o == QLatin1String("live") ? o + QLatin1Char(' ') + d->getCameraKey()
                                                     : QStringLiteral("refused ") + d->getCameraKey() + o.mid(7));
            }
            if (m_round == 0)
                for (const QString& line : lines)
                    say(line);
            say(QStringLiteral("connected %1 rss %2 vm %3 peak %4 arenas %5 reserved %6")
                    .arg(m_round + 1)
                    .arg(statusKb("VmRSS"))
                    .arg(statusKb("VmSize"))
                    .arg(statusKb("VmPeak"))
                    .arg(tavrin::mallocArenaCount())
                    .arg(qulonglong(tavrin::reservedAddressSpace() >> 10)));
            enter(EPhase::Disconnect);
            return;
        }
        case EPhase::Disconnect:
            click("disconnectAll");
            enter(EPhase::Closed);
            return;
        case EPhase::Closed:
            if (CDisconnectAllThread::instance()->isRunning() ||
                CDeviceManager::instance()->getConnectedDeviceCount() != 0) {
                if (m_clock.elapsed() > kSettleMs)
                    stuck(QStringLiteral("disconnect"));
                return;
            }
            // A turn of the event loop for what the close left queued.
            if (m_clock.elapsed() < 1000)
                return;
            ++m_round;
            // "heap": what the program's allocations hold (the rest of the resident set is
            // code, stacks and memory the allocator keeps).
            say(QStringLiteral("round %1 rss %2 vm %3 heap %4 reserved %5")
                    .arg(m_round)
                    .arg(statusKb("VmRSS"))
                    .arg(statusKb("VmSize"))
                    .arg(qulonglong(::mallinfo2().uordblks + ::mallinfo2().hblkhd) / 1024)
                    .arg(qulonglong(tavrin::reservedAddressSpace() >> 10)));
            enter(m_round < g_rounds ? EPhase::Connect : EPhase::Done);
            return;
        case EPhase::Done:
            say(QStringLiteral("ready"));
            m_timer.stop();
            QTimer::singleShot(0, &m_window, &QWidget::close);
            return;
        }
    }

    void stuck(const QString& where)
    {
        say(QStringLiteral("stuck at %1").arg(where));
        m_timer.stop();
        QTimer::singleShot(0, &m_window, &QWidget::close);
    }

    MainWindow& m_window;
    QTimer m_timer;
    QElapsedTimer m_clock;
    EPhase m_phase = EPhase::Discover;
    int m_round = 0;
};

long option(int argc, char** argv, const char* name, long fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return std::strtol(argv[i + 1], nullptr, 10);
    return fallback;
}

} // namespace

int main(int argc, char* argv[])
{
    g_readers = int(option(argc, argv, "--readers", 8));
    g_rounds = int(option(argc, argv, "--rounds", 1));
    g_limitMb = option(argc, argv, "--limit-mb", 0);
    g_headroomMb = option(argc, argv, "--headroom-mb", 0);
    if (g_limitMb > 0 && !limitAddressSpace(g_limitMb)) {
        std::printf("limit refused\n");
        return 3;
    }
    STavrinHooks hooks;
    hooks.afterShow = [](MainWindow& window) { new Driver(window); };
    int one = 1; // the options are this program's, not Qt's
    return runTavrin(one, argv, hooks);
}
