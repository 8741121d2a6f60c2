// The real program (runTavrin) driven as a user drives it, for bench_read_stop: it
// presses "Connect all", waits for the stream, opens "TFTP Mode", switches the server
// and the reader's image input on and chooses READ_STOP_PICTURE in the file dialog.
// Once the reader's frame thread starts reading the fed picture (its CPU time grows)
// and READ_STOP_AFTER_MS have passed, it acts as READ_STOP_ACTION says:
//   stop   presses the pane's stop button; prints "stopped <ns> <turn ns>" once the
//          start button is back (the time, and the longest wait of a 5 ms timer meanwhile)
//   close  presses the reader's close button in the device list; prints "closed <ns>"
//          once the reader is closed, with the longest gap as for stop
//   term   prints "act" (the bench sends SIGTERM)
// Every step prints a line ("streaming", "fed", "reading" or "read over" when the read
// ended before it was seen); a dialog the program
// shows is printed ("box <class> <text>") and answered with Ok; "failed <why>" ends it.
#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "UnitMainWindow/MainWindow.h"
#include "UnitMainWindow/Program.h"
#include "UIComponent/Modal/ModalSeam.h"
#include "Ostrakam/Simulator.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cstdio>
#include <deque>
#include <unistd.h>
#include <ctime>
#include <functional>
#include <memory>

namespace {

int64_t nowNs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// The first visible widget of class T named `name` in any top-level window.
template <typename T> T* shown(const char* name, const char* owner = nullptr)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || (owner && !top->inherits(owner)))
            continue;
        for (T* w : top->findChildren<T*>(QLatin1String(name)))
            if (w->isVisible())
                return w;
    }
    return nullptr;
}

// CPU time of the simulated readers' frame threads, in clock ticks.
long long frameThreadTicks()
{
    long long sum = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != Corvan::GenICam::Sim::kFrameThreadName)
            continue;
        QFile stat(tasks.filePath(tid + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // Fields after the command's closing parenthesis: state is the 3rd, utime the 14th.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> f = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (f.size() > 12)
            sum += f[11].toLongLong() + f[12].toLongLong();
    }
    return sum;
}

// Runs `step` every `ms` until it returns true; gives up with "failed <what>" after 60 s.
void until(int ms, const QString& what, std::function<bool()> step)
{
    auto* timer = new QTimer(qApp);
    auto* age = new QElapsedTimer;
    age->start();
    timer->setInterval(ms);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, age, what, step] {
        if (step()) {
            timer->deleteLater();
            delete age;
        } else if (age->elapsed() > 60000) {
            say(QStringLiteral("failed ") + what);
            timer->deleteLater();
            delete age;
            QCoreApplication::exit(3);
        }
    });
    timer->start();
}

int answer(QDialog* dialog, const QString& picture)
{
    if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
        files->setDirectory(QFileInfo(picture).absolutePath());
        files->selectFile(QFileInfo(picture).fileName());
        return QDialog::Accepted;
    }
    QStringList texts;
    for (QLabel* l : dialog->findChildren<QLabel*>())
        if (!l->text().isEmpty())
            texts << l->text();
    say(QStringLiteral("box %1 %2").arg(QLatin1String(dialog->metaObject()->className()), texts.join(QLatin1Char('|'))));
    return QDialog::Accepted;
}

// The button that stops the stream or closes the reader; null when not shown.
QAbstractButton* actButton(const QString& action)
{
    if (action == QLatin1String("stop"))
        return shown<QAbstractButton>("btnStopPlay");
    // The row's buttons show where the pointer rests: over each row of the list in turn.
    QAbstractButton* close = nullptr;
    if (auto* list = shown<QTreeWidget>("deviceList"))
        for (QTreeWidgetItemIterator it(list); *it && !close; ++it) {
            emit list->itemEntered(*it, 0);
            close = shown<QAbstractButton>("btnDisconnect");
        }
    return close;
}

// The acts once the read is under way.
void act(const QString& action)
{
    const int64_t t0 = nowNs();
    if (action == QLatin1String("term"))
        return say(QStringLiteral("act"));
    QAbstractButton* button = actButton(action);
    if (!button)
        return say(QStringLiteral("failed no %1 button").arg(action));
    // The GUI thread's longest gap between two turns of a 5 ms timer until the end.
    auto last = std::make_shared<int64_t>(nowNs());
    auto worst = std::make_shared<int64_t>(0);
    auto* beat = new QTimer(qApp);
    beat->setInterval(5);
    QObject::connect(beat, &QTimer::timeout, beat, [last, worst] {
        const int64_t n = nowNs();
        *worst = std::max(*worst, n - *last);
        *last = n;
    });
    beat->start();
    button->click();
    const bool stop = action == QLatin1String("stop");
    until(1, action, [stop, t0, last, worst, beat] {
        if (stop) {
            QAbstractButton* start = shown<QAbstractButton>("btnStartPlay");
            if (!start || !start->isEnabled())
                return false;
        } else if (CDeviceManager::instance()->getConnectedDeviceCount() != 0) {
            return false;
        }
        const int64_t n = nowNs();
        *worst = std::max(*worst, n - *last);
        beat->stop();
        beat->deleteLater();
        say(QStringLiteral("%1 %2 %3").arg(stop ? "stopped" : "closed").arg(n - t0).arg(*worst));
        return true;
    });
}

void feedAndAct(const QString& picture, const QString& action, int afterMs)
{
    // "TFTP Mode" from the title bar's menu.
    QAction* tftp = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        for (QAction* a : top->findChildren<QAction*>())
            if (!tftp && a->text() == QLatin1String("TFTP Mode"))
                tftp = a;
    if (!tftp)
        return say(QStringLiteral("failed no TFTP Mode entry"));
    tftp->trigger();
    auto* server = shown<QCheckBox>("server_check_enable", "TFTPDialog");
    auto* input = shown<QCheckBox>("check_enable", "TFTPDialog");
    auto* open = shown<QAbstractButton>("btn_openFile", "TFTPDialog");
    if (!server || !input || !open)
        return say(QStringLiteral("failed no TFTP dialog"));
    server->click();
    if (!server->isChecked())
        return say(QStringLiteral("failed the TFTP server did not open"));
    input->click();
    if (!input->isChecked())
        return say(QStringLiteral("failed image input not switched on"));
    open->click();
    say(QStringLiteral("fed"));
    // The read has begun once the picture was named to the reader and the frame thread
    // is busy: 30 ms of CPU within the last 60 ms (it idles in 50 ms waits otherwise).
    // A read over before that shows as the input's end ("Input Image Complete").
    auto* log = shown<QLabel>("label_log", "TFTPDialog");
    auto* ticks = new std::deque<std::pair<int64_t, long long>>;
    const long long perSecond = sysconf(_SC_CLK_TCK);
    until(2, QStringLiteral("reading"), [log, ticks, perSecond, action, afterMs] {
        const QString said = log ? log->text() : QString();
        // The end of the input: every picture fed (a cut read named below it) or not.
        const bool named = said.startsWith(QLatin1String("Inputing")),
                   complete = said.startsWith(QLatin1String("Input Image Complete")) || said.startsWith(QLatin1String("Input ended"));
        const int64_t now = nowNs();
        if (named || complete)
            ticks->emplace_back(now, frameThreadTicks());
        while (!ticks->empty() && now - ticks->front().first > 60000000)
            ticks->pop_front();
        const bool busy = !ticks->empty() && (ticks->back().second - ticks->front().second) * 1000 / perSecond >= 30;
        if (!busy && !complete)
            return false;
        delete ticks;
        say(busy ? QStringLiteral("reading") : QStringLiteral("read over"));
        QTimer::singleShot(afterMs, qApp, [action] { act(action); });
        return true;
    });
}

} // namespace

int main(int argc, char* argv[])
{
    const QString picture = qEnvironmentVariable("READ_STOP_PICTURE");
    const QString action = qEnvironmentVariable("READ_STOP_ACTION");
    const int afterMs = qEnvironmentVariableIntValue("READ_STOP_AFTER_MS");
    STavrinHooks hooks;
    hooks.beforeWindow = [picture] { tavrin::setDialogAnswerer([picture](QDialog* d) { return answer(d, picture); }); };
    hooks.afterShow = [picture, action, afterMs](MainWindow&) {
        until(20, QStringLiteral("connect"), [] {
            QAbstractButton* all = shown<QAbstractButton>("btnConnectAll");
            if (!all || !all->isEnabled())
                return false;
            all->click();
            return true;
        });
        until(20, QStringLiteral("streaming"), [picture, action, afterMs] {
            QAbstractButton* stop = shown<QAbstractButton>("btnStopPlay");
            if (!stop || !stop->isEnabled())
                return false;
            say(QStringLiteral("streaming"));
            feedAndAct(picture, action, afterMs);
            return true;
        });
    };
    return runTavrin(argc, argv, hooks);
}
