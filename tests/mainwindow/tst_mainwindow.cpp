// The start-up main window as a smoke test of the device chain: discovery fills the
// device list, a double click opens a reader and its frames reach the display, a
// second double click closes it, and closing the window closes every open reader.
#include "UnitMainWindow/MainWindow.h"

#include "LogicProcessor/DeviceManager.h"
#include "LogicProcessor/RvDevice.h"

#include "Ostrakam/Simulator.h"
#include "QtDisplayWndEx.h"

#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        auto& sim = Corvan::GenICam::Sim::CSimulator::instance();
        sim.setDescriptionFolder(TAVRIN_PROGRAM_DIR "/Conf/Ostrakam");
        sim.setDefaultCommandDurationMs(0);
        CDisconnectAllThread::instance()->setWaitTiming(5, 5000);
    }

    void listsOpensShowsAndCloses();

private:
    static QList<QTreeWidgetItem*> readers(MainWindow& window)
    {
        QList<QTreeWidgetItem*> items;
        QTreeWidget* tree = window.deviceTree();
        for (int g = 0; g < tree->topLevelItemCount(); ++g)
            for (int i = 0; i < tree->topLevelItem(g)->childCount(); ++i)
                items << tree->topLevelItem(g)->child(i);
        return items;
    }

    static void doubleClick(MainWindow& window, QTreeWidgetItem* item)
    {
        QTreeWidget* tree = window.deviceTree();
        tree->scrollToItem(item);
        const QPoint at = tree->visualItemRect(item).center();
        QVERIFY2(tree->viewport()->rect().contains(at), "reader row not visible");
        // The view takes a double click only on the row its press began on.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
};

void TestMainWindow::listsOpensShowsAndCloses()
{
    MainWindow window;
    window.show();

    // Both simulated GigE readers are listed with model and address.
    QTRY_COMPARE_WITH_TIMEOUT(readers(window).size(), 2, 10000);
    QStringList texts;
    for (QTreeWidgetItem* item : readers(window))
        texts << item->text(MainWindow::ColumnName);
    texts.sort();
    QCOMPARE(texts, (QStringList{QStringLiteral("SimReader-G1 [127.0.10.22]"), QStringLiteral("SimReader-G3 [127.0.10.21]")}));

    QTreeWidgetItem* item = readers(window).first();
    const QString key = item->data(MainWindow::ColumnName, MainWindow::KeyRole).toString();
    const CRvDevicePtr device = CDeviceManager::instance()->getDevice(key);
    QVERIFY(device);

    // Open: connected state, a display in the video area, frames drawn.
    doubleClick(window, item);
    QTRY_COMPARE_WITH_TIMEOUT(item->text(MainWindow::ColumnState), QStringLiteral("Connected"), 10000);
    QVERIFY(device->isConnected());
    CQtDisplayWndEx* display = window.displayOf(key);
    QVERIFY(display);
    QVERIFY(display->isVisible());
    QSignalSpy shown(display, &CQtDisplayWndEx::signalNewFrameDisplayed);
    QTRY_VERIFY_WITH_TIMEOUT(shown.count() >= 1, 15000);
    QVERIFY(device->isStreamOpened());

    // Double click again: closed, display gone.
    doubleClick(window, item);
    QTRY_VERIFY_WITH_TIMEOUT(!device->isConnected(), 10000);
    QTRY_VERIFY(window.displayOf(key) == nullptr);
    QTRY_COMPARE(item->text(MainWindow::ColumnState), QString());

    // Open both, then close the window: the readers close before it goes.
    for (QTreeWidgetItem* reader : readers(window))
        doubleClick(window, reader);
    QTRY_COMPARE_WITH_TIMEOUT(CDeviceManager::instance()->getConnectedDeviceCount(), 2, 10000);
    QVERIFY(!window.close());
    QVERIFY(window.isVisible());
    QCOMPARE(window.statusText(), QStringLiteral("Disconnecting cameras..."));
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 10000);
    QCOMPARE(CDeviceManager::instance()->getConnectedDeviceCount(), 0);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
