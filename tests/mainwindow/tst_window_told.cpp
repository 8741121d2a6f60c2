// What the whole window tells, as the user meets it: a reader held by another client,
// double-clicked again and again on its name, is told every time with the reason, also
// when a discovery pass finds the reader anew while it connects; a double-click on a name
// connects whatever the hover strip shows; a refused stream says
// why, in its box and its pane; the panes' status lines and rates go on through a
// language and a layout switch; refused connects repeated many times leave no thread,
// display or memory behind. Screens: connect-told-*, stream-refused-*, pane-bars-*, pane-title-*.
#include "DeviceRows.h"
#include "EndToEnd.h"

#include "LogicProcessor/Acquisition/DiscoveryDevicesThread.h"
#include "UnitDeviceList/DeviceNameDelegate.h"
#include "UnitDeviceList/DiscoveryRowForms.h"
#include "UnitMainWindow/CustomTitleWidget.h"
#include "UnitVideoDisplay/VideoHintForms.h"
#include "UnitVideoDisplay/VideoStatusForm.h"
#include "UnitVideoDisplay/VideoTitleForm.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QStyle>
#include <QThread>

#include "MemoryPool.h"

#include <QDir>
#include <QFile>
#include <QLabel>

#include <atomic>

#include <malloc.h>

namespace {

using mwtest::nameIndex;
using mwtest::nameRect;
using mwtest::shownName;

// Double-clicks the row at `fraction` percent of its name's width, as a user does: the
// pointer comes first (the view reports the row entered, and its hover strip shows), and
// the clicks go to what stands at that point then: a strip button takes them as clicks,
// the view reports a double-click on the row.
void doubleClickName(QTreeWidget* tree, QTreeWidgetItem* row, int fraction = 30)
{
    tree->scrollToItem(row);
    emit tree->itemEntered(row, 1);
    QCoreApplication::processEvents();
    const QRect name = nameRect(tree, row);
    const QPoint at(name.left() + name.width() * fraction / 100, name.center().y());
    if (auto* button = qobject_cast<QAbstractButton*>(tree->viewport()->childAt(at))) {
        QTest::mouseDClick(button, Qt::LeftButton, Qt::NoModifier, button->mapFrom(tree->viewport(), at));
        return;
    }
    tree->setCurrentItem(row);
    emit tree->itemDoubleClicked(row, 1);
}

CDiscoveryDevicesForm* deviceListOf(MainWindow* w)
{
    auto* list = w->findChild<CDiscoveryDevicesForm*>();
    CDeviceManager::instance()->refreshDevices();
    return list;
}

// A reader added, connected from the device list and shown live: its pane once frames are
// drawn (null when they are not).
CVideoForm* livePane(mwtest::Rig& rig, const char* serial, const char* ip)
{
    const QString key = rig.readers.addGigE(serial, ip);
    rig.show();
    const CRvDevicePtr device = rig.readers.device(key);
    e2e::connectFromDeviceList(rig, device);
    CMultiVideoForm* grid = rig.ui().videoManagerForm->ui()->videoGridForm;
    CVideoForm* pane = nullptr;
    if (!QTest::qWaitFor([&] { return (pane = e2e::paneOf(grid, device)) != nullptr; }, 10000))
        return nullptr;
    QSignalSpy shown(pane->displayForm()->displayWindow(), &CQtDisplayWndEx::signalNewFrameDisplayed);
    return QTest::qWaitFor([&] { return shown.count() >= 3; }, 15000) ? pane : nullptr;
}

// The window closed by the user, every reader closed with it.
void closeWindow(MainWindow* w)
{
    w->close();
    QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 15000);
    e2e::checkAllClosed();
}

// Threads of the process now.
int threadCount() { return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); }

// Kilobytes of a field of /proc/self/status ("VmRSS").
qint64 statusKiB(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Bytes in use on the GUI thread's heap (the main arena, where widgets are made); 0 under a
// sanitizer's allocator, where the thread and display counts still hold.
qint64 heapBytes() { return qint64(mallinfo2().uordblks); }

} // namespace

class TestWindowTold : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { mwtest::applySkin(); }

    void heldReaderIsToldEveryTime()
    {
        mwtest::Rig rig;
        const QString key = rig.readers.addGigE("HELD-TOLD", "127.0.61.1");
        QVERIFY(!key.isEmpty());
        rig.readers.camera(key)->setForeignAccess(2);
        MainWindow* w = rig.show();
        auto* list = deviceListOf(w);
        QVERIFY(list);
        const CRvDevicePtr device = rig.readers.device(key);
        QTRY_VERIFY_WITH_TIMEOUT(list->findDeviceItem(device), 10000);
        QTreeWidget* tree = list->deviceList();
        QVERIFY(tree->isVisible());
        rig.answers.screenNext = QStringLiteral("connect-told-held");
        rig.answers.boxLoops = true;
        for (int attempt = 1; attempt <= 3; ++attempt) {
            // The row of this pass: a discovery may have rebuilt the list meanwhile.
            QTreeWidgetItem* row = list->findDeviceItem(rig.readers.device(key));
            QVERIFY(row);
            const int before = rig.answers.count(QStringLiteral("box"));
            doubleClickName(tree, row);
            QTRY_VERIFY2_WITH_TIMEOUT(rig.answers.count(QStringLiteral("box")) == before + 1,
                                      qPrintable(QStringLiteral("attempt %1: no box").arg(attempt)), 10000);
            const QString text = rig.answers.texts().last();
            QVERIFY2(text.contains(QStringLiteral("Connection failed!")) && text.contains(QStringLiteral("another client")),
                     qPrintable(text));
            QVERIFY(!rig.readers.device(key)->isConnected());
            QTRY_VERIFY_WITH_TIMEOUT(!rig.readers.device(key)->isConnecting(), 5000);
        }
        testsupport::saveScreen(w, QStringLiteral("connect-told-list"));
        closeWindow(w);
    }

    void refusedConnectsLeaveNothing_data()
    {
        QTest::addColumn<bool>("connectAll");
        QTest::addColumn<bool>("held");
        // Held: the list sees the other client; refused: the reader refuses the connect itself
        // (taken by another client after the list looked), so the pane is opened first.
        QTest::newRow("double-click, held") << false << true;
        QTest::newRow("double-click, refused") << false << false;
        QTest::newRow("connect all, held") << true << true;
        QTest::newRow("connect all, refused") << true << false;
    }

    // Every refused connect, through the row or "Connect all", gives back what it took: its
    // pane's display (and the display's thread), the connect's thread and their memory.
    void refusedConnectsLeaveNothing()
    {
        QFETCH(bool, connectAll);
        QFETCH(bool, held);
        mwtest::Rig rig;
        const QString key = rig.readers.addGigE("HELD-AGAIN", "127.0.61.2");
        QVERIFY(!key.isEmpty());
        if (held)
            rig.readers.camera(key)->setForeignAccess(2);
        else
            rig.readers.camera(key)->setFault(Corvan::GenICam::Sim::EFault::RefuseConnect, true);
        MainWindow* w = rig.show();
        auto* list = deviceListOf(w);
        QVERIFY(list);
        QTRY_VERIFY_WITH_TIMEOUT(list->findDeviceItem(rig.readers.device(key)), 10000);
        QTreeWidget* tree = list->deviceList();
        auto* all = list->findChild<QPushButton*>(QStringLiteral("btnConnectAll"));
        QVERIFY(all);
        rig.answers.boxLoops = true;
        constexpr int kWarmUp = 20;
        constexpr int kAttempts = 200;
        int threads = 0;
        qint64 heap = 0;
        qint64 rss = 0;
        uint64_t pool = 0;
        for (int attempt = 0; attempt < kWarmUp + kAttempts; ++attempt) {
            if (attempt == kWarmUp) {
                threads = threadCount();
                heap = heapBytes();
                rss = statusKiB("VmRSS");
                pool = CMemoryPool::instance().cachedBytes();
            }
            rig.answers.runs.clear();  // the record of boxes would grow with every attempt
            if (connectAll) {
                all->click();
                QTRY_VERIFY_WITH_TIMEOUT(!CDeviceManager::instance()->isConnectingAll(), 10000);
            } else {
                QTreeWidgetItem* row = list->findDeviceItem(rig.readers.device(key));
                QVERIFY(row);
                tree->setCurrentItem(row);
                emit tree->itemDoubleClicked(row, 1);
            }
            QTRY_VERIFY2_WITH_TIMEOUT(rig.answers.count(QStringLiteral("box")) == 1,
                                      qPrintable(QStringLiteral("attempt %1: %2 boxes")
                                                     .arg(attempt)
                                                     .arg(rig.answers.count(QStringLiteral("box")))),
                                      10000);
            const CRvDevicePtr device = rig.readers.device(key);
            QTRY_VERIFY_WITH_TIMEOUT(!device->isConnecting(), 5000);
            QVERIFY(!device->isConnected());
            QVERIFY(!device->connectThread() || device->connectThread()->wait(5000));
            // The pane opened for the connect is free again, without a display.
            QTRY_COMPARE_WITH_TIMEOUT(w->findChildren<CQtDisplayWndEx*>().size(), 0, 5000);
        }
        const int threadsAfter = threadCount();
        const qint64 heapAfter = heapBytes();
        qInfo("after %d refused connects: threads %d -> %d, heap %lld -> %lld bytes, VmRSS %lld -> %lld KiB", kAttempts,
              threads, threadsAfter, heap, heapAfter, rss, statusKiB("VmRSS"));
        // A pool thread may come late; one display or connect thread left per attempt is 200.
        QVERIFY2(threadsAfter <= threads + 2, qPrintable(QStringLiteral("%1 threads, %2 before").arg(threadsAfter).arg(threads)));
        // Caches still filling take a few hundred kilobytes; a pane's display left at each
        // attempt would take about 0.4 MB, 80 MB in all.
        QVERIFY2(heapAfter - heap < 512 * 1024, qPrintable(QStringLiteral("%1 bytes more").arg(heapAfter - heap)));
        QVERIFY(CMemoryPool::instance().cachedBytes() <= pool);
        closeWindow(w);
    }

    // A discovery pass that finds the reader anew (a new camera object under the same key)
    // while its connect runs: the connect's outcome is still told.
    void connectToldThroughARediscovery()
    {
        mwtest::Rig rig;
        Corvan::GenICam::Sim::SCameraSpec spec;
        spec.description = "SimReader-G3.json";
        spec.interfaceType = Corvan::GenICam::eInterfaceGigE;
        spec.serialNumber = "REFOUND";
        spec.ipAddress = "127.0.61.6";
        spec.gateway = "127.0.0.1";
        spec.macAddress = "02:00:00:00:00:01";
        spec.interfaceIp = "127.0.0.1";
        spec.foreignAccess = 2;
        const QString key = rig.readers.add(spec);
        QVERIFY(!key.isEmpty());
        MainWindow* w = rig.show();
        auto* list = deviceListOf(w);
        QTRY_VERIFY_WITH_TIMEOUT(list->findDeviceItem(rig.readers.device(key)), 10000);
        QTreeWidget* tree = list->deviceList();
        // The reader goes and comes back; the pass that finds it has ended on its thread,
        // and its result waits for the window, when the user double-clicks the row.
        std::atomic<bool> passEnded{false};
        QObject probe;
        QObject::connect(CDiscoveryDevicesThread::instance(), &CDiscoveryDevicesThread::discoveryDevicesFinished, &probe,
                         [&passEnded] { passEnded = true; }, Qt::DirectConnection);
        auto& sim = testsupport::SimReaders::Sim::instance();
        QVERIFY(sim.removeCamera(key.toStdString()));
        QVERIFY(sim.addCamera(spec));
        QCoreApplication::processEvents();
        passEnded = false;
        CDeviceManager::instance()->refreshDevices();
        QElapsedTimer t;
        t.start();
        while (!passEnded && t.elapsed() < 10000)
            QThread::msleep(5);
        QVERIFY(passEnded);
        const int before = rig.answers.count(QStringLiteral("box"));
        QTreeWidgetItem* row = list->findDeviceItem(rig.readers.device(key));
        QVERIFY(row);
        tree->setCurrentItem(row);
        emit tree->itemDoubleClicked(row, 1);
        QTRY_VERIFY2_WITH_TIMEOUT(rig.answers.count(QStringLiteral("box")) == before + 1, "the connect was not told", 10000);
        QVERIFY2(rig.answers.texts().last().contains(QStringLiteral("Connection failed!")),
                 qPrintable(rig.answers.texts().last()));
        QObject::disconnect(CDiscoveryDevicesThread::instance(), nullptr, &probe, nullptr);
        closeWindow(w);
    }

    // The strip that the pointer brings up takes no part of the name: a double-click on
    // the right of the name connects (no Set IP dialog), and the address stays whole.
    void doubleClickOnTheNameConnects()
    {
        mwtest::Rig rig;
        const QString key = rig.readers.addGigE("NAME-DCLICK", "127.0.61.22");
        QVERIFY(!key.isEmpty());
        MainWindow* w = rig.show();
        auto* list = deviceListOf(w);
        const CRvDevicePtr device = rig.readers.device(key);
        QTRY_VERIFY_WITH_TIMEOUT(list->findDeviceItem(device), 10000);
        QTreeWidget* tree = list->deviceList();
        QTreeWidgetItem* row = list->findDeviceItem(device);
        const int nameWidth = tree->columnWidth(1);
        emit tree->itemEntered(row, 1); // the pointer over the row
        QTRY_VERIFY(tree->itemWidget(row, 2));
        QCOMPARE(tree->columnWidth(1), nameWidth); // the strip took none of the name's room
        QString name;
        QVERIFY(device->generateDeviceNameByUserID(name));
        const QString shown = CDeviceNameDelegate::fittedName(name, tree->fontMetrics(), tree->columnWidth(1) - 8);
        QVERIFY2(shown.endsWith(QStringLiteral("[127.0.61.22]")), qPrintable(shown));
        // The hovered row's name ends before its strip, its address whole.
        const QString hovered = shownName(tree, row);
        QVERIFY2(hovered.endsWith(QStringLiteral("[127.0.61.22]")), qPrintable(hovered));
        QVERIFY2(nameRect(tree, row).right() < tree->itemWidget(row, 2)->geometry().left(), qPrintable(hovered));
        testsupport::saveScreen(list, QStringLiteral("connect-told-strip"));
        doubleClickName(tree, row, 90);
        QTRY_VERIFY_WITH_TIMEOUT(device->isConnected(), 10000);
        for (const mwtest::Modal& m : rig.answers.runs)
            QVERIFY2(m.kind != QLatin1String("CSetIPDlg"), "the double-click opened Set IP Address");
        closeWindow(w);
    }

    // A stream the reader refuses: the box names the reader and its reason, and the pane
    // shows the reason in place of any earlier hint.
    void refusedStreamSaysWhy()
    {
        mwtest::Rig rig;
        const QString key = rig.readers.addGigE("STREAM-NO", "127.0.61.3");
        QVERIFY(!key.isEmpty());
        rig.readers.camera(key)->setFault(Corvan::GenICam::Sim::EFault::RefuseStreamStart, true);
        MainWindow* w = rig.show();
        const CRvDevicePtr device = rig.readers.device(key);
        rig.answers.screenNext = QStringLiteral("stream-refused-box");
        e2e::connectFromDeviceList(rig, device);
        QTRY_VERIFY_WITH_TIMEOUT(rig.answers.texts().contains(QStringLiteral("Open stream error.")), 10000);
        const mwtest::Modal box = rig.answers.runs.last();
        QVERIFY2(box.detail.contains(QStringLiteral("the stream refused to start")), qPrintable(box.detail));
        QVERIFY2(box.detail.contains(QStringLiteral("127.0.61.3")), qPrintable(box.detail));
        CVideoForm* pane = e2e::paneOf(rig.ui().videoManagerForm->ui()->videoGridForm, device);
        QVERIFY(pane);
        CVideoBackgroundForm* panel = pane->displayForm()->backgroundPanel();
        QTRY_COMPARE(panel->errorType(), int(CVideoBackgroundForm::kStreamRefused));
        const QString text = panel->errorLabel()->text();
        QVERIFY2(text.contains(QStringLiteral("the stream refused to start")) && panel->errorLabel()->isVisibleTo(pane),
                 qPrintable(text));
        testsupport::saveScreen(w, QStringLiteral("stream-refused-pane"));
        // Allowed again, the stream starts and the reason goes.
        rig.readers.camera(key)->setFault(Corvan::GenICam::Sim::EFault::RefuseStreamStart, false);
        rig.ui().videoManagerForm->ui()->btnStartPlay->click();
        QTRY_VERIFY_WITH_TIMEOUT(device->isGrabbing(), 10000);
        QTRY_COMPARE(panel->errorType(), 0);
        closeWindow(w);
    }

    // The status line a pane shows goes on in the new language, without the pointer.
    void statusLinesFollowALanguageSwitch()
    {
        mwtest::Rig rig;
        CVideoForm* pane = livePane(rig, "BARS-LANG", "127.0.61.4");
        QVERIFY(pane && pane->statusBar());
        MainWindow* w = rig.window.get();
        QLabel* gray = pane->statusBar()->label("label_Gray");
        QTRY_VERIFY_WITH_TIMEOUT(!gray->text().isEmpty(), 10000);
        const QString english = gray->text();
        auto* bar = w->findChild<CCustomTitleWidget*>();
        bar->action(QStringLiteral("Chinese"))->trigger();
        QCoreApplication::processEvents();
        QVERIFY2(!gray->text().isEmpty() && !pane->statusBar()->label("label_coordinate")->text().isEmpty(),
                 "the status line went empty");
        testsupport::saveScreen(w, QStringLiteral("pane-bars-chinese"));
        bar->action(QStringLiteral("English"))->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(gray->text(), english);
        closeWindow(w);
    }

    // The pane's figures (images received, rates) are said in the new language as soon as
    // the language changes, while the stream runs and after it stopped.
    void titleFiguresFollowALanguageSwitch_data()
    {
        QTest::addColumn<bool>("stopped");
        QTest::newRow("streaming") << false;
        QTest::newRow("stopped") << true;
    }
    void titleFiguresFollowALanguageSwitch()
    {
        QFETCH(bool, stopped);
        mwtest::Rig rig;
        CVideoForm* pane = livePane(rig, stopped ? "FIGS-STOP" : "FIGS-RUN", stopped ? "127.0.61.42" : "127.0.61.41");
        QVERIFY(pane && pane->titleBar());
        MainWindow* w = rig.window.get();
        CVideoTitleForm* title = pane->titleBar();
        QLabel* images = title->label("lbRecvTotalCnt");
        QLabel* rate = title->label("lbRecvFPS");
        QLabel* band = title->label("lbRecvBand");
        QLabel* shown = title->label("lbDispFPS");
        QTRY_VERIFY_WITH_TIMEOUT(images->text().contains(QStringLiteral(" Images")) && shown->text().endsWith(QStringLiteral(" FPS")),
                                 10000);
        if (stopped) {
            const CRvDevicePtr device = pane->device();
            rig.ui().videoManagerForm->ui()->btnStopPlay->click();
            QTRY_VERIFY_WITH_TIMEOUT(!device->isGrabbing(), 10000);
            QTRY_COMPARE_WITH_TIMEOUT(rate->text(), QStringLiteral("0.00 FPS   "), 10000);
        }
        const QString english = rate->text();
        auto* bar = w->findChild<CCustomTitleWidget*>();
        bar->action(QStringLiteral("Chinese"))->trigger();
        // At once, before any later figures could come in.
        const QString fps = QStringLiteral("帧/秒");
        const QString sheets = QStringLiteral("张");
        const auto said = [&] {
            return QStringList{images->text(), rate->text(), band->text(), shown->text()}.join(QLatin1Char('|'));
        };
        QVERIFY2(images->text().contains(sheets) && !images->text().contains(QStringLiteral("Images")), qPrintable(said()));
        QVERIFY2(rate->text().contains(fps) && !rate->text().contains(QStringLiteral("FPS")), qPrintable(said()));
        QVERIFY2(shown->text().contains(fps) && !shown->text().contains(QStringLiteral("FPS")), qPrintable(said()));
        QVERIFY2(band->text().contains(QStringLiteral("Mbps")), qPrintable(said()));
        if (stopped)
            QCOMPARE(rate->text(), QStringLiteral("0.00 ") + fps + QStringLiteral("   "));
        QCoreApplication::processEvents();
        testsupport::saveScreen(w, stopped ? QStringLiteral("pane-title-chinese-stopped") : QStringLiteral("pane-title-chinese"));
        bar->action(QStringLiteral("English"))->trigger();
        QVERIFY2(rate->text().contains(QStringLiteral("FPS")) && images->text().contains(QStringLiteral("Images")), qPrintable(said()));
        if (stopped)
            QCOMPARE(rate->text(), english);
        closeWindow(w);
    }

    // While frames keep coming, a layout switch leaves the pane's receive rate a rate.
    void ratesGoOnThroughALayoutSwitch()
    {
        mwtest::Rig rig;
        CVideoForm* pane = livePane(rig, "BARS-LAYOUT", "127.0.61.5");
        QVERIFY(pane && pane->titleBar());
        MainWindow* w = rig.window.get();
        QLabel* rate = pane->titleBar()->findChild<QLabel*>(QStringLiteral("lbRecvFPS"));
        auto running = [&] { return rate->text().contains(QStringLiteral("FPS")) && !rate->text().startsWith(QStringLiteral("0.00"))
                                    && !rate->text().startsWith(QStringLiteral("N/A")); };
        QTRY_VERIFY_WITH_TIMEOUT(running(), 10000);
        CVideoManagerForm* area = rig.ui().videoManagerForm;
        for (int count : {4, 1, 16, 1}) {
            for (QAction* a : area->layoutMenu()->actions())
                if (a->text() == QString::number(count))
                    emit area->ui()->btn_One->triggered(a); // as the button's pop-up menu does
            QElapsedTimer t;
            t.start();
            QStringList seen;
            // A stream silent for a second (a sanitized build on busy cores) is told as such:
            // not a rate the switch stopped or reset.
            auto silent = [&] { return rate->text().contains(QStringLiteral("no frames")); };
            while (t.elapsed() < 1500) {
                QTest::qWait(50);
                if (count != 16 && !running() && !silent())
                    seen << rate->text();
            }
            QVERIFY2(seen.isEmpty(), qPrintable(QStringLiteral("%1 panes: ").arg(count) + seen.join(QStringLiteral(" | "))));
            if (count != 16)
                QTRY_VERIFY2_WITH_TIMEOUT(running(), qPrintable(QStringLiteral("%1 panes: ").arg(count) + rate->text()), 30000);
            testsupport::saveScreen(w, QStringLiteral("pane-bars-layout-%1").arg(count));
        }
        closeWindow(w);
    }
};

QTEST_MAIN(TestWindowTold)
#include "tst_window_told.moc"
