// The device property window: pages made lazily per connected device, the busy
// overlay while a page loads, pages dropped on connection loss messages.
#include "TreeFixture.h"

#include "LogicProcessor/Acquisition/RvMessage.h"
#include "UIComponent/Widgets/WaitGifForm.h"
#include "UnitDeviceProperty/PropertyForm.h"

#include <QStackedWidget>

#include <thread>

namespace {
CRvMessagePtr message(EN_MESSAGE_TYPE type, const CRvDevicePtr& device)
{
    return std::make_shared<CRvMessage>(type, device);
}

// The overlay is created on demand, so a null pointer counts as not shown.
bool overlayShown(const CPropertyForm& w) { return w.waitOverlay() && w.waitOverlay()->isVisible(); }
QString currentPageName(const CPropertyForm& w) { return w.stackedWidget()->currentWidget()->objectName(); }

// Returns true once the page's tree is loaded, and false for a null page or after 20 seconds. A
// page that has already finished must return early, because its signal is past and waiting for it
// would run into the timeout.
bool waitForTree(CPropertyFeaturesForm* page)
{
    if (!page)
        return false;
    if (!page->isLoading())
        return true;
    QSignalSpy done(page, &CPropertyFeaturesForm::showGenParamFinish);
    return done.wait(20000);
}
} // namespace

// Follows a page of the property window from creation to removal. Pages are made when a connected
// device becomes current in a visible window, the overlay stays up until that device's tree
// reports its end, and loss messages remove the page. Tests therefore call waitForTree before they
// judge the overlay, and use QTRY where a message is handled later on the window's thread.
class TstPropertyForm : public QObject {
    Q_OBJECT
private slots:
    void pageMadeWhenShown();
    void switchingDevices();
    void nullOrDisconnectedShowsBackground();
    void connectionLossDropsPage_data();
    void connectionLossDropsPage();
    void connectedMessageChangesNothing();
    void updateFromWorkerOnlyEmits();
    void reloadWithoutPagesDoesNothing();
    void pendingReloadOnShow();
};

// A hidden window only remembers its device, so the page count stays 0 until show() and is 1
// directly after it. The overlay must cover the whole window while the tree loads.
void TstPropertyForm::pageMadeWhenShown()
{
    treetest::Rig rig;
    QVERIFY(rig.device);
    CPropertyForm window;
    window.resize(520, 700);
    window.setCurrentDevice(rig.device);
    QCOMPARE(window.pageCount(), 0); // hidden: recorded only
    window.show(); // makes the page at once, before any event is processed
    QCOMPARE(window.pageCount(), 1);
    QVERIFY(overlayShown(window));
    QCOMPARE(window.waitOverlay()->size(), window.size());
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(waitForTree(window.page(rig.device)));
    // Lets whatever still follows the finish signal run before the overlay is checked.
    QApplication::processEvents();
    QVERIFY(!overlayShown(window));
    QCOMPARE(window.stackedWidget()->currentWidget(), window.page(rig.device));
    testsupport::saveScreen(&window, "propertyform_G3");
}

// The first half checks that each device keeps its own page, so going back needs no new load. The
// second half checks that the overlay belongs to the current device alone.
void TstPropertyForm::switchingDevices()
{
    treetest::Rig rig;
    const QString key2 = rig.readers.addGigE("PT00002", "127.0.0.42", "SimReader-G1.json");
    CRvDevicePtr second = rig.readers.connect(key2);
    QVERIFY(rig.device && second);
    CPropertyForm window;
    window.show();
    window.setCurrentDevice(rig.device);
    QVERIFY(waitForTree(window.page(rig.device)));
    window.setCurrentDevice(second);
    QVERIFY(overlayShown(window));
    QVERIFY(waitForTree(window.page(second)));
    QApplication::processEvents();
    QCOMPARE(window.pageCount(), 2);
    window.setCurrentDevice(rig.device); // has a page: shown at once, no overlay
    QVERIFY(!overlayShown(window));
    QCOMPARE(window.stackedWidget()->currentWidget(), window.page(rig.device));

    // A page of another device finishing leaves the overlay alone.
    window.setCurrentDevice(second);
    window.reloadProperties(); // visible: overlay shown
    QVERIFY(overlayShown(window));
    // The slot is called by name through the meta-object, which simulates a finish at a chosen
    // moment. The first call names the device that is not current and must leave the overlay up;
    // the second names the current one and must remove it.
    QMetaObject::invokeMethod(&window, "onShowGenParamFinish", Q_ARG(CRvDevicePtr, rig.device));
    QVERIFY(overlayShown(window));
    QMetaObject::invokeMethod(&window, "onShowGenParamFinish", Q_ARG(CRvDevicePtr, second));
    QVERIFY(!overlayShown(window));
}

// Choosing no device shows the background page. Closing the device then removes its page, and
// choosing it again while closed must neither make a page nor leave the background.
void TstPropertyForm::nullOrDisconnectedShowsBackground()
{
    treetest::Rig rig;
    CPropertyForm window;
    window.show();
    window.setCurrentDevice(rig.device);
    QVERIFY(waitForTree(window.page(rig.device)));
    window.setCurrentDevice(nullptr);
    QCOMPARE(currentPageName(window), QString("pageBackgroundForm"));
    QVERIFY(!overlayShown(window));
    rig.device->closeDevice(true);
    QTRY_COMPARE_WITH_TIMEOUT(window.pageCount(), 0, 5000); // the manager's message removes the page
    window.setCurrentDevice(rig.device);
    QCOMPARE(currentPageName(window), QString("pageBackgroundForm"));
    QCOMPARE(window.pageCount(), 0);
}

void TstPropertyForm::connectionLossDropsPage_data()
{
    QTest::addColumn<int>("type");
    // The enum travels as a plain int, a type QTest columns handle without registration, and is
    // cast back in the test.
    QTest::newRow("connect failed") << int(EN_MSG_CONNECT_FAILED);
    QTest::newRow("disconnected") << int(EN_MSG_DISCONNECTED);
    QTest::newRow("closed offline") << int(EN_MSG_CLOSED_OFFLINE);
}

// The messages are made by hand and the devices stay connected. That is why the current device can
// be given a fresh page at the end without a new connection.
void TstPropertyForm::connectionLossDropsPage()
{
    QFETCH(int, type);
    treetest::Rig rig;
    const QString key2 = rig.readers.addGigE("PT00003", "127.0.0.43");
    CRvDevicePtr other = rig.readers.connect(key2);
    QVERIFY(rig.device && other);
    CPropertyForm window;
    window.show();
    window.setCurrentDevice(other);
    QVERIFY(waitForTree(window.page(other)));
    window.setCurrentDevice(rig.device);
    QVERIFY(waitForTree(window.page(rig.device)));
    QApplication::processEvents();

    // Loss of a device that is not current: only its page goes.
    window.update(message(EN_MESSAGE_TYPE(type), other));
    // Removal is awaited, because update() only announces the message and the page goes when the
    // window's thread handles it.
    QTRY_COMPARE_WITH_TIMEOUT(window.pageCount(), 1, 2000);
    QVERIFY(!window.page(other));
    QCOMPARE(window.stackedWidget()->currentWidget(), window.page(rig.device));

    // Loss of the current device: background page, no overlay.
    window.update(message(EN_MESSAGE_TYPE(type), rig.device));
    QTRY_COMPARE_WITH_TIMEOUT(window.pageCount(), 0, 2000);
    QCOMPARE(currentPageName(window), QString("pageBackgroundForm"));
    QVERIFY(!overlayShown(window));

    // Connected again: a fresh page.
    window.setCurrentDevice(rig.device);
    QCOMPARE(window.pageCount(), 1);
    QVERIFY(waitForTree(window.page(rig.device)));
}

void TstPropertyForm::connectedMessageChangesNothing()
{
    treetest::Rig rig;
    CPropertyForm window;
    window.show();
    window.setCurrentDevice(rig.device);
    QVERIFY(waitForTree(window.page(rig.device)));
    CPropertyFeaturesForm* page = window.page(rig.device);
    QSignalSpy received(&window, &CPropertyForm::update_receive);
    window.update(message(EN_MSG_CONNECTED, rig.device));
    window.update(message(EN_MESSAGE_TYPE(10), rig.device)); // parameter update: ignored
    // Two messages go in and one signal comes out: the connected message is passed on, while type
    // 10 is dropped before the signal.
    QCOMPARE(received.count(), 1);
    QApplication::processEvents();
    // The same pointer shows that the page was kept, not removed and made again.
    QCOMPARE(window.page(rig.device), page);
}

// Widgets may only be touched on the GUI thread, so update() called elsewhere must leave the pages
// alone and pass the message on.
void TstPropertyForm::updateFromWorkerOnlyEmits()
{
    treetest::Rig rig;
    CPropertyForm window;
    window.show();
    window.setCurrentDevice(rig.device);
    QVERIFY(waitForTree(window.page(rig.device)));
    std::thread worker([&] { window.update(message(EN_MSG_DISCONNECTED, rig.device)); });
    // After the join the worker's call is complete, yet the page must still be there. It goes only
    // when the wait below runs this thread's event loop.
    worker.join();
    QCOMPARE(window.pageCount(), 1); // nothing changed on the worker
    QTRY_COMPARE_WITH_TIMEOUT(window.pageCount(), 0, 2000);
}

void TstPropertyForm::reloadWithoutPagesDoesNothing()
{
    testsupport::ScratchProgramFolder folder;
    CPropertyForm window;
    window.show();
    window.reloadProperties();
    // With no page to load, an overlay would have no finish signal to take it down.
    QVERIFY(!window.waitOverlay());
}

// A reload asked for while the window is hidden is kept on the page and starts with the next
// show(). Overlay and loading state are checked before any event is processed, so show() itself
// must start both.
void TstPropertyForm::pendingReloadOnShow()
{
    treetest::Rig rig;
    // Has to be set before the page is made, so that switching it to true later counts as a
    // change.
    CConfiguration::instance()->showChunkData = false;
    CPropertyForm window;
    window.show();
    window.setCurrentDevice(rig.device);
    CPropertyFeaturesForm* page = window.page(rig.device);
    QVERIFY(waitForTree(page));
    window.hide();
    CConfiguration::instance()->showChunkData = true;
    window.reloadProperties();
    QVERIFY(page->m_bReloadPending);
    window.show();
    QVERIFY(overlayShown(window));
    QVERIFY(page->isLoading());
    // The pointer taken before the reload is still used here: the page reloads in place and is not
    // replaced.
    QVERIFY(waitForTree(page));
    QApplication::processEvents();
    QVERIFY(!overlayShown(window));
    CConfiguration::instance()->showChunkData = false;
}

QTEST_MAIN(TstPropertyForm)
#include "tst_propertyform.moc"
