// What the whole window tells, as the user meets it: a reader held by another client,
// double-clicked again and again on its name, is told every time with the reason, also
// when a discovery pass finds the reader anew while it connects; a double-click on a name
// connects whatever the hover strip shows; a refused stream says
// why, in its box and its pane; the panes' status lines and rates go on through a
// language and a layout switch. Screens: connect-told-*, stream-refused-*, pane-bars-*.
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

#include <atomic>
#include <QLabel>

namespace {

// The row's name cell (column 1) in the viewport.
QModelIndex nameIndex(QTreeWidget* tree, QTreeWidgetItem* row)
{
    const QRect r = tree->visualItemRect(row);
    return tree->indexAt(QPoint(tree->header()->sectionViewportPosition(1) + 2, r.center().y()));
}

// The name as the row shows it now, the hover strip taken into account.
QString shownName(QTreeWidget* tree, QTreeWidgetItem* row)
{
    auto* names = dynamic_cast<CDeviceNameDelegate*>(tree->itemDelegateForColumn(1));
    return names ? names->shownText(tree, nameIndex(tree, row)) : QString();
}

// Where the row's name stands in the viewport: the text it shows.
QRect nameRect(QTreeWidget* tree, QTreeWidgetItem* row)
{
    const QRect r = tree->visualItemRect(row);
    const int margin = tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
    const int left = tree->header()->sectionViewportPosition(1) + margin;
    return QRect(left, r.top(), tree->fontMetrics().horizontalAdvance(shownName(tree, row)), r.height());
}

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
            while (t.elapsed() < 1500) {
                QTest::qWait(50);
                if (count != 16 && !running())
                    seen << rate->text();
            }
            QVERIFY2(seen.isEmpty(), qPrintable(QStringLiteral("%1 panes: ").arg(count) + seen.join(QStringLiteral(" | "))));
            testsupport::saveScreen(w, QStringLiteral("pane-bars-layout-%1").arg(count));
        }
        closeWindow(w);
    }
};

QTEST_MAIN(TestWindowTold)
#include "tst_window_told.moc"
