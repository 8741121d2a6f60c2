// LoadingWidget::runTask: the work's results, the busy dialog's life and the
// events delivered while the caller waits.
#include "UIComponent/Modal/LoadingWidget.h"
#include "LogicProcessor/Core/QuitSignals.h"

#include "Screens.h"
#include "ServiceFixture.h"
#include "SimReaders.h"

#include <QApplication>
#include <QAtomicInt>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QSemaphore>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <vector>

namespace {
// Counts the busy dialogs that became visible and remembers the last one.
class ShowWatcher : public QObject {
    Q_OBJECT
public:
    ShowWatcher() { qApp->installEventFilter(this); }
    ~ShowWatcher() override { qApp->removeEventFilter(this); }
    int shows = 0;
    QPointer<LoadingWidget> last;

signals:
    void shown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* w = qobject_cast<LoadingWidget*>(watched)) {
                ++shows;
                last = w;
                emit shown();
            }
        return false;
    }
};

LoadingWidget* visibleBusyDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<LoadingWidget*>(w))
            if (d->isVisible())
                return d;
    return nullptr;
}

// Calls `fn` once with the busy dialog as soon as one is visible (`probe` polls every 5 ms).
void whenBusyDialogShows(QTimer& probe, std::function<void(LoadingWidget*)> fn)
{
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&probe, fn] {
        LoadingWidget* d = visibleBusyDialog();
        if (!d)
            return;
        probe.stop();
        fn(d);
    });
    probe.start();
}

// Runs functions posted from any thread, with an event priority, on the GUI thread.
class EventRunner : public QObject {
public:
    void post(std::function<void()> fn, int priority)
    {
        QCoreApplication::postEvent(this, new FnEvent(std::move(fn)), priority);
    }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != kType)
            return QObject::event(e);
        static_cast<FnEvent*>(e)->fn();
        return true;
    }

private:
    static constexpr QEvent::Type kType = QEvent::Type(QEvent::User + 17);
    struct FnEvent : QEvent {
        explicit FnEvent(std::function<void()> f) : QEvent(kType), fn(std::move(f)) {}
        std::function<void()> fn;
    };
};

// Emits from any thread; the receiver lives on the GUI thread.
class Sender : public QObject {
    Q_OBJECT
signals:
    void ping(int value);
};
} // namespace

class TestLoadingWidget : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { servicetest::applySkin(); }
    void init() { m_program.reset(new testsupport::ScratchProgramFolder); }
    void cleanup() { m_program.reset(); }

    void resultsOfTheWorkAreVisibleAfterTheReturn();
    void quickWorkLeavesNoDialogBehind();
    void workEndingBeforeExecIsDeliveredShowsAtMostBriefly();
    void queuedSignalsOfOtherObjectsRunDuringTheWait();
    void escapeAndCloseAreIgnoredWhileTheWorkRuns();
    void aQuitCancelsTheWorkAndClosesTheDialog();

private:
    std::unique_ptr<testsupport::ScratchProgramFolder> m_program;
};

void TestLoadingWidget::resultsOfTheWorkAreVisibleAfterTheReturn()
{
    bool ok = false;
    std::vector<int> values;
    QString message;
    Qt::HANDLE workThread = nullptr;
    LoadingWidget::runTask(nullptr, "Saving", "Saving, please wait...", [&] {
        workThread = QThread::currentThreadId();
        values.resize(100000);
        for (int i = 0; i < int(values.size()); ++i)
            values[i] = i * 3;
        QThread::msleep(30); // long enough for the dialog to show
        message = QStringLiteral("done");
        ok = true;
    });
    QVERIFY(ok);
    QCOMPARE(message, QStringLiteral("done"));
    QCOMPARE(int(values.size()), 100000);
    QCOMPARE(values.back(), 99999 * 3);
    QVERIFY(workThread != QThread::currentThreadId());
    QVERIFY(!visibleBusyDialog());
}

void TestLoadingWidget::quickWorkLeavesNoDialogBehind()
{
    // Work that ends at once often ends before the first poll; then neither the
    // posted show nor the posted end may outlive the call.
    ShowWatcher watcher;
    int runs = 0;
    for (int i = 0; i < 200; ++i)
        LoadingWidget::runTask(nullptr, "t", "x", [&runs] { ++runs; });
    QCOMPARE(runs, 200);
    const int showsDuringCalls = watcher.shows;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(watcher.shows, showsDuringCalls);
    QVERIFY(!visibleBusyDialog());
    QVERIFY(showsDuringCalls < 200);
    qInfo("busy dialog shown in %d of 200 immediate runs", showsDuringCalls);
}

void TestLoadingWidget::workEndingBeforeExecIsDeliveredShowsAtMostBriefly()
{
    // Events posted while the GUI thread delivers are delivered on the next pass.
    // The one pool thread is held until the first pass runs, so the posted show
    // waits for the second pass; there an event of higher priority, posted by the
    // work, runs first and lets the work end before the show is delivered.
    ShowWatcher watcher;
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    QSemaphore poolFree, workStarted, workMayEnd, workDone;
    QAtomicInt workEnded(0);
    int endedAtShow = -1;
    connect(&watcher, &ShowWatcher::shown, this, [&] { endedAtShow = workEnded.loadAcquire(); });
    QFuture<void> blocker = QtConcurrent::run(pool, [&] { poolFree.tryAcquire(1, 10000); });
    EventRunner runner;
    runner.post([&] {
        poolFree.release();
        QVERIFY(workStarted.tryAcquire(1, 10000));
    }, Qt::NormalEventPriority);
    LoadingWidget::runTask(nullptr, "t", "x", [&] {
        runner.post([&] {
            workMayEnd.release();
            QVERIFY(workDone.tryAcquire(1, 10000));
            QThread::msleep(2); // the end is posted right after the work
        }, Qt::HighEventPriority);
        workStarted.release();
        workMayEnd.tryAcquire(1, 10000);
        workEnded.storeRelease(1);
        workDone.release();
    });
    blocker.waitForFinished();
    pool->setMaxThreadCount(threads);
    QCOMPARE(workEnded.loadAcquire(), 1);
    QCOMPARE(watcher.shows, 1);
    QCOMPARE(endedAtShow, 1);
    QVERIFY(!visibleBusyDialog());
    QVERIFY(watcher.last.isNull()); // destroyed with the call
}

void TestLoadingWidget::queuedSignalsOfOtherObjectsRunDuringTheWait()
{
    Sender sender;
    QObject receiver;
    QAtomicInt received(0);
    Qt::HANDLE slotThread = nullptr;
    connect(&sender, &Sender::ping, &receiver, [&](int v) {
        slotThread = QThread::currentThreadId();
        received.storeRelease(v);
    }, Qt::QueuedConnection);
    bool seenByWork = false;
    LoadingWidget::runTask(nullptr, "t", "x", [&] {
        emit sender.ping(7);
        QElapsedTimer t;
        t.start();
        while (received.loadAcquire() != 7 && t.elapsed() < 10000)
            QThread::msleep(1);
        seenByWork = received.loadAcquire() == 7;
    });
    QVERIFY(seenByWork);
    QCOMPARE(slotThread, QThread::currentThreadId());
}

void TestLoadingWidget::escapeAndCloseAreIgnoredWhileTheWorkRuns()
{
    QSemaphore release;
    QAtomicInt workFinished(0);
    bool stillVisible = false;
    QString title, text;
    QString screen;
    QTimer probe;
    whenBusyDialogShows(probe, [&](LoadingWidget* d) {
        title = d->title();
        text = d->text();
        screen = testsupport::saveScreen(d, "loadingwidget");
        QTest::keyClick(d, Qt::Key_Escape);
        d->close();
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(d, &esc);
        stillVisible = d->isVisible() && workFinished.loadAcquire() == 0;
        release.release();
    });
    LoadingWidget::runTask(nullptr, "Export Config Picture", "Exporting, please wait...", [&] {
        release.tryAcquire(1, 10000);
        workFinished.storeRelease(1);
    });
    QVERIFY(stillVisible);
    QCOMPARE(workFinished.loadAcquire(), 1);
    QCOMPARE(title, QStringLiteral("Export Config Picture"));
    QCOMPARE(text, QStringLiteral("Exporting, please wait..."));
    QVERIFY(!screen.isEmpty());
    QVERIFY(!visibleBusyDialog());
}

// A quit while the work runs: the work sees its cancel flag (it would otherwise wait
// 60 s), the dialog closes as the quit rejects it, and no new dialog shows.
void TestLoadingWidget::aQuitCancelsTheWorkAndClosesTheDialog()
{
    const tavrin::QuitHandler previous = tavrin::setQuitHandler([](bool) {});
    bool rejectedHidden = false;
    QTimer probe;
    whenBusyDialogShows(probe, [&](LoadingWidget* d) {
        tavrin::requestQuit(QStringLiteral("test"));
        d->reject(); // what the main window does to every modal dialog on a quit
        rejectedHidden = !d->isVisible();
    });
    bool cancelSeen = false;
    LoadingWidget::runTask(nullptr, "Import Config", "Importing param to camera, Please wait...",
                           [&](const std::atomic<bool>& cancelled) {
        QDeadlineTimer limit(60000);
        while (!cancelled.load() && !limit.hasExpired())
            QThread::msleep(2);
        cancelSeen = cancelled.load();
    });
    QVERIFY(cancelSeen);
    QVERIFY(rejectedHidden);
    QVERIFY(!visibleBusyDialog());
    // Once quitting, a new task's dialog never shows; its work still runs, cancelled.
    ShowWatcher watcher;
    bool ran = false, cancelledAtOnce = false;
    LoadingWidget::runTask(nullptr, "Saving", "Saving, please wait...", [&](const std::atomic<bool>& cancelled) {
        QDeadlineTimer limit(10000);
        while (!cancelled.load() && !limit.hasExpired())
            QThread::msleep(2);
        ran = true;
        cancelledAtOnce = cancelled.load();
    });
    QVERIFY(ran);
    QVERIFY(cancelledAtOnce);
    QCOMPARE(watcher.shows, 0);
    tavrin::resetQuitRequest();
    tavrin::setQuitHandler(previous);
}

QTEST_MAIN(TestLoadingWidget)
#include "tst_loadingwidget.moc"
