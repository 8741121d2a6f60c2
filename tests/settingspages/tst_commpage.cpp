// Communication page: channel buttons following the reader, the channel shown
// first, status views per generation.
#include "ReaderPagesFixture.h"

#include "UnitCentralWidget/Pages/CommunicationSettings.h"

#include "UnitDeviceList/CommunicationStatusDialog.h"

#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace pagestest;

namespace {
// Returns the first-column text of the rows under the view's top item, in display order, and an
// empty list while there are none. It reads the tree afresh on each call, so QTRY_COMPARE can poll
// it until the rows arrive.
QStringList peerRows(CommunicationStatusDialog& view)
{
    QStringList out;
    for (int i = 0; i < view.topItem()->childCount(); ++i)
        out << view.topItem()->child(i)->text(0);
    return out;
}
} // namespace

// Several tests set the reader up before they build the page, because the page takes its first
// state from the reader; changes made afterwards reach it as updates and are awaited with
// QTRY_COMPARE.
class TestCommPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { applyStyle(); }

    void perGeneration_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("statusViews"); // Ethernet and PLC carry one from version code 3
        QTest::newRow("G3") << "SimReader-G3.json" << true;
        QTest::newRow("G1") << "SimReader-G1.json" << false;
    }
    void perGeneration()
    {
        QFETCH(QString, description);
        QFETCH(bool, statusViews);
        Reader r(description.toLatin1().constData());
        QVERIFY(r.ok());
        CCommunicationSettings page(r.device);
        page.resize(800, 700);
        QCOMPARE(int(page.nodes().size()), 5);
        for (CCommunicationSettingNode* node : page.nodes()) {
            // On G3 this is true for kinds 1 and 3 and false for the other nodes; on G1 it is
            // false for all five.
            const bool expected = statusViews && (node->channelKind() == 1 || node->channelKind() == 3);
            // The view object has to exist on every node, even where it is not offered; only its
            // frame is hidden, as the next check shows.
            QVERIFY(node->statusView());
            // The page has not been shown yet, so isVisible() would be false everywhere;
            // isHidden() tells whether the frame itself was hidden.
            QCOMPARE(!node->statusView()->parentWidget()->isHidden(), expected); // its frame
        }
        // The FTP button follows "ImageStoreEnable" on generation 1, the pattern's availability elsewhere.
        auto* ftp = page.findChild<QToolButton*>("FTP_btn");
        // Generation 1 has a switch to turn on, and the button follows once the update has been
        // handled, hence the polling. Elsewhere the button's state is already settled when the
        // page is built.
        if (r.device->getDeviceVersionCode() == 1) {
            QVERIFY(r.set("ImageStoreEnable", "true"));
            QTRY_COMPARE(ftp->property("Enable").toBool(), true);
        } else {
            QCOMPARE(ftp->property("Enable").toBool(), r.device->isPropertyAvailable("ImageStoreFileNamePattern"));
        }
        page.show();
        QTest::qWait(50);
        testsupport::saveScreen(&page, "commpage_" + QString(QTest::currentDataTag()));
    }

    void enableFollowsTheReader()
    {
        Reader r;
        QVERIFY(r.ok());
        // Switched off before the page exists, so the first check covers the initial state and the
        // second one the live update; without this the button could already be on.
        QVERIFY(r.set("UartEnable", "false"));
        CCommunicationSettings page(r.device);
        auto* serial = page.findChild<QToolButton*>("Serial_btn");
        QCOMPARE(serial->property("Enable").toBool(), false);
        QVERIFY(r.set("UartEnable", "true"));
        QTRY_COMPARE(serial->property("Enable").toBool(), true);
    }

    void firstEnabledChannelOnShow()
    {
        Reader r;
        QVERIFY(r.ok());
        // Four channels are switched off by their features; the fifth, FTP, follows the
        // availability of its file name pattern here, so that is withdrawn below. Only then is no
        // channel on.
        for (const char* name : {"TransferEnable", "UartEnable", "PLCEnable", "NBEnable"})
            QVERIFY(r.set(name, "false"));
        r.cam->setFeatureAvailable("ImageStoreFileNamePattern", false);
        CCommunicationSettings page(r.device);
        // Picks a page by hand, so that "the page shown before stays" can be told apart from a
        // default choice.
        page.findChild<QToolButton*>("Serial_btn")->click();
        QCOMPARE(page.stack()->currentWidget()->objectName(), QString("Serial_wg"));
        page.show(); // none on: the page shown before stays
        QCOMPARE(page.stack()->currentWidget()->objectName(), QString("Serial_wg"));
        page.hide();
        // Changed while the page is hidden: the choice is made on the next show. NetBuilding is
        // then the only channel on, so it must replace the Serial page picked earlier.
        QVERIFY(r.set("NBEnable", "true"));
        page.show();
        QCOMPARE(page.stack()->currentWidget()->objectName(), QString("NetBuilding_wg"));
        QVERIFY(page.findChild<QToolButton*>("NetBuilding_btn")->isChecked());
        // The buttons have to move together with the stack, so the old one must lose its check
        // mark.
        QVERIFY(!page.findChild<QToolButton*>("Serial_btn")->isChecked());
    }

    void plcButtonByFeature_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("plc");
        QTest::newRow("G3 offers PLC") << "SimReader-G3.json" << true;
        QTest::newRow("G2 offers PLC") << "SimReader-G2.json" << true;
        QTest::newRow("G1 offers PLC") << "SimReader-G1.json" << true;
        QTest::newRow("G3E without PLCEnable") << "SimReader-G3E.json" << false;
    }
    void plcButtonByFeature()
    {
        QFETCH(QString, description);
        QFETCH(bool, plc);
        Reader r(description.toLatin1().constData(), "127.0.61.2");
        QVERIFY(r.ok());
        // Confirms that the description really has or lacks the feature before the button is
        // judged, so a changed description fails here and not as a page error.
        QCOMPARE(r.device->isPropertyImplemented("PLCEnable"), plc);
        CCommunicationSettings page(r.device);
        page.resize(1150, 700);
        auto* button = page.findChild<QToolButton*>("PLC_btn");
        // Only the PLC button depends on the feature; the loop below makes sure that hiding it
        // leaves the other four in place.
        QCOMPARE(button->isHidden(), !plc);
        for (const char* other : {"EthernetT_btn", "Serial_btn", "FTP_btn", "NetBuilding_btn"})
            QVERIFY2(!page.findChild<QToolButton*>(other)->isHidden(), other);
        // Every model has a channel switched on: showing the page picks it.
        page.show();
        QCOMPARE(page.stack()->currentWidget()->objectName(), QString("EthernetT_wg"));
        QVERIFY(page.findChild<QToolButton*>("EthernetT_btn")->property("Enable").toBool());
        if (!plc)
            testsupport::saveScreen(&page, "commpage_without_plc");
    }

    // The page asks the reader for its links when it is built: the peers that were
    // connected before reach the status view again.
    void refreshLinkBringsThePeers()
    {
        Reader r("SimReader-G3.json", "127.0.61.3");
        QVERIFY(r.ok());
        // The first number selects the channel: the peer given 0 is expected as a TCP row, the one
        // given 2 as a PLC row.
        r.cam->connectPeer({0, "127.0.61.90", 5000});
        r.cam->connectPeer({2, "127.0.61.91", 502});
        QTest::qWait(50); // those announcements happen before the page exists
        // Emptied just before the page is built, so the link request found below can only come
        // from building it.
        r.clearLog();
        CCommunicationSettings page(r.device);
        page.resize(1150, 700);
        QVERIFY(r.log().contains("RefleshLinkMsg=true"));
        QStringList tcp, plc;
        // Whole lists are compared, so a duplicated peer or one listed under the wrong channel
        // fails as well. The rows arrive after the constructor has returned, hence the polling.
        for (CCommunicationSettingNode* node : page.nodes()) {
            if (node->channelKind() == 1)
                QTRY_COMPARE(peerRows(*node->statusView()), QStringList{"TCP connect to 127.0.61.90:5000"});
            if (node->channelKind() == 3)
                QTRY_COMPARE(peerRows(*node->statusView()), QStringList{"PLC connect to 127.0.61.91:502"});
        }
        page.show();
        QTest::qWait(50);
        testsupport::saveScreen(&page, "commpage_peers");
    }
};

// The pages are widgets and need the application object this main() creates; the moc include stays
// after the class it describes.
QTEST_MAIN(TestCommPage)
#include "tst_commpage.moc"
