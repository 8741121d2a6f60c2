// Tavrin itself in a private network namespace with GigEVision/Interfaces = lo:
// the fake GigE Vision camera appears under "GigE" in the device list, opens on a
// double-click, shows live frames in a pane, expert mode's feature tree lists the
// camera's own features, and a camera that goes silent is closed as an offline one. Screens: gige-tavrin-live, gige-tavrin-expert,
// gige-tavrin-features, gige-tavrin-nomodes. A scripted peer answering for four devices from
// one address: a row each, each row showing and connecting its own device.
#include "GigEFixture.h"
#include "ScriptedPeer.h"

#include "Bootstrap.h"

#include "../mainwindow/EndToEnd.h"

#include "LogicProcessor/Core/Preferences.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UnitCentralWidget/CentralWidget.h"
#include "UnitDeviceProperty/PropertyFeaturesForm.h"
#include "UnitDeviceProperty/PropertyForm.h"
#include "UnitDeviceList/DeviceInfoPane.h"

#include "Ostrakam/GigEVision.h"
#include "Ostrakam/Ostrakam.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QHeaderView>
#include <QSet>
#include <QTreeWidget>
#include <QtTest>

#include <algorithm>
#include <atomic>

#include <qttreepropertybrowser.h>

class TestGigETavrin : public QObject {
    Q_OBJECT

    gigetest::FakeCamera m_fake;

private slots:
    void initTestCase()
    {
        GIGE_SKIP_OUTSIDE_NAMESPACE();
        QString error;
        if (!m_fake.start({"-s", "TVRGUI1"}, &error))
            QSKIP(qPrintable(error));
        Corvan::GenICam::GigEVision::setDiscoveryTimeout(300);
        Corvan::GenICam::GigEVision::setLinkTiming(100, 1500, 1500);
        mwtest::applySkin();
    }
    void cleanupTestCase()
    {
        Corvan::GenICam::GigEVision::setInterfaces("");
        m_fake.kill();
    }

    void listOpenWatchAndEditFeatures()
    {
        mwtest::Rig rig(onLo([](CConfiguration* c) { c->deviceCtrlVisibility = 2; }));
        InterfacesOff off;
        CRvDevicePtr device;
        showFakeListed(rig, device);
        if (QTest::currentTestFailed())
            return;
        MainWindow* w = rig.window.get();
        QVERIFY(device->getCameraKey().startsWith("GEV:"));
        QCOMPARE(device->getCameraType(), 1);

        // Listed under "GigE" with its model and address.
        auto* list = w->findChild<CDiscoveryDevicesForm*>();
        QTreeWidgetItem* row = list->findDeviceItem(device);
        QVERIFY(row->parent());
        QStringList group;
        if (QWidget* header = list->deviceList()->itemWidget(row->parent(), 0)) {
            for (QLabel* l : header->findChildren<QLabel*>())
                group << l->text();
            for (QAbstractButton* b : header->findChildren<QAbstractButton*>())
                group << b->text();
        }
        QVERIFY2(group.contains(QStringLiteral("GigE")), qPrintable(group.join('|')));
        QString rowText;
        for (int c = 0; c < row->columnCount(); ++c)
            rowText += row->text(c) + ' ';
        QVERIFY2(rowText.contains("Fake") && rowText.contains("127.0.0.1"), qPrintable(rowText));
        // Notices name it the same way, not by its key.
        const QString listName = QStringLiteral("Fake [127.0.0.1]");
        QVERIFY2(rowText.contains(listName), qPrintable(rowText));

        e2e::connectFromDeviceList(rig, device);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(w->currentDevice(), device);

        // Live frames in its pane.
        CMultiVideoForm* grid = rig.ui().videoManagerForm->ui()->videoGridForm;
        CVideoForm* pane = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((pane = e2e::paneOf(grid, device)) != nullptr, 10000);
        DisplayWidget* surface = e2e::surfaceOf(pane);
        QVERIFY(surface);
        QSignalSpy shown(pane->displayForm()->displayWindow(), &CQtDisplayWndEx::signalNewFrameDisplayed);
        QTRY_VERIFY_WITH_TIMEOUT(shown.count() >= 5, 20000);
        QTest::qWait(100);
        const QImage img = surface->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY2(e2e::greyLevels(img) > 20, "the pane shows no camera picture");
        testsupport::saveScreen(w, QStringLiteral("gige-tavrin-live"));

        // Expert mode: the settings area of a camera that is not a code reader.
        rig.ui().videoManagerForm->ui()->btnSingleDevice->click();
        QCOMPARE(CApplicationState::instance()->workModel(), int(WORK_MODEL_EXPERT));
        QTest::qWait(500);
        testsupport::saveScreen(w, QStringLiteral("gige-tavrin-expert"));

        // Its feature tree: the camera's own features, editable.
        QToolButton* full = rig.ui().customTitleWidget->form()->btnFullParam;
        QVERIFY(full->isVisible() && full->isEnabled());
        full->click();
        CPropertyForm* properties = w->findChild<CCentralWidget*>()->propertyForm();
        QTRY_VERIFY_WITH_TIMEOUT(properties->page(device) && !properties->page(device)->isLoading()
                                     && properties->page(device)->propertyByName("Width"), 30000);
        CPropertyFeaturesForm* tree = properties->page(device);
        for (const char* name : {"Width", "Height", "PixelFormat", "GainRaw", "ExposureTimeAbs", "TriggerMode",
                                 "AcquisitionStart", "AcquisitionFrameRate", "TestBoolean"})
            QVERIFY2(tree->propertyByName(name), name);
        for (QtBrowserItem* item : tree->browser()->topLevelItems())
            tree->browser()->setExpanded(item, true);
        QTest::qWait(300);
        testsupport::saveScreen(w, QStringLiteral("gige-tavrin-features"));

        rig.ui().customTitleWidget->form()->btnExitConfig->click();

        // Its stream stops while it still answers (an nftables rule of this namespace drops
        // every stream packet): told once, naming the camera; the pane says no frames come.
        if (testsupport::haveTool("nft")) {
            Corvan::GenICam::GigEVision::setStreamSilence(600);
            const QString name = QStringLiteral("silentStreamNotice:") + device->getCameraKey();
            auto silent = [&name] {
                QList<QDialog*> out;
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (top->objectName() == name && top->isVisible())
                        out << qobject_cast<QDialog*>(top);
                return out;
            };
            struct Silence { // the bound back whatever fails
                ~Silence() { Corvan::GenICam::GigEVision::setStreamSilence(3000); }
            } silenceBound;
            gigetest::NftTable silence(QStringLiteral("tavrin_silence"));
            QVERIFY(silence.dropStream());
            QTRY_VERIFY_WITH_TIMEOUT(silent().size() == 1, 5000);
            auto* text = silent().first()->findChild<QLabel*>(QStringLiteral("lbMsg"));
            QVERIFY(text && text->text().contains(listName + " stopped sending images"));
            QVERIFY(device->isConnected());
            pane->onTimerUpdateTitle();
            QLabel* rate = pane->findChild<QLabel*>(QStringLiteral("lbRecvFPS"));
            QVERIFY(rate);
            QTRY_VERIFY_WITH_TIMEOUT((pane->onTimerUpdateTitle(), rate->text().contains("no frames")), 3000);
            testsupport::saveScreen(silent().first(), QStringLiteral("gige-tavrin-silent"));
            testsupport::saveScreen(w, QStringLiteral("gige-tavrin-silent-pane"));
            silence.remove();
            // Frames again: the rate line says so.
            QTRY_VERIFY_WITH_TIMEOUT((pane->onTimerUpdateTitle(), !rate->text().contains("no frames")), 10000);
            QTest::mouseClick(silent().first()->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
            QTRY_VERIFY(silent().isEmpty());
        } else {
            qInfo("nft is not installed (package nftables): the silent stream is not checked");
        }

        // The camera goes silent: the device is closed as an offline one, its pane stops.
        std::atomic<bool> closedOffline{false};
        QObject guard;
        QObject::connect(device.get(), &CRvDevice::device_status_changed, &guard,
                         [&](EN_MESSAGE_TYPE type, CRvDevicePtr) {
                             if (type == EN_MSG_CLOSED_OFFLINE)
                                 closedOffline = true;
                         },
                         Qt::DirectConnection);
        // Stopped in the middle of the work: a feature written on the GUI thread right after
        // waits the call bound at most, the check whether the camera is busy or silent
        // included (it was a further 300 ms on this thread).
        {
            struct Timing { // the watcher out of the way, so that the write alone finds the silence
                Timing() { Corvan::GenICam::GigEVision::setLinkTiming(5000, 60000, 1500); }
                ~Timing() { Corvan::GenICam::GigEVision::setLinkTiming(100, 1500, 1500); }
            } timing;
            QVERIFY(device->isConnected());
            struct Resume { // a failure below leaves no stopped camera to the next test
                gigetest::FakeCamera& fake;
                ~Resume() { ::kill(pid_t(fake.pid()), SIGCONT); }
            } resume{m_fake};
            QVERIFY(gigetest::stopProcess(m_fake.pid()));
            QElapsedTimer write;
            write.start();
            QVERIFY(!Corvan::GenICam::CInternalParameterNode(device->getInternalCamera(), "AcquisitionFrameRate")
                         .setFloatValue(12));
            const qint64 waited = write.elapsed();
            const QString why = QString::fromStdString(Corvan::Infra::getLastError().message);
            qInfo("the GUI thread waited %lld ms on the silent camera (bound 1500 ms): %s", static_cast<long long>(waited),
                  qPrintable(why));
            // The write met the silence itself, or the loss the link's watch told meanwhile.
            QVERIFY2(why.contains("does not answer") || why.contains("stopped answering"), qPrintable(why));
            QVERIFY2(waited < 1500 + 250, qPrintable(QString::number(waited))); // the bound and a busy machine's slack
        }
        m_fake.kill();
        // Told, naming the camera, within about three seconds of its silence; a notice
        // without a modal loop.
        const QString lost = listName + " stopped answering and has been closed.";
        auto notices = [&lost] {
            QList<QDialog*> out;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == QLatin1String("deviceLostNotice") && top->isVisible())
                    if (auto* text = top->findChild<QLabel*>(QStringLiteral("lbMsg")))
                        if (text->text().contains(lost))
                            out << qobject_cast<QDialog*>(top);
            return out;
        };
        // A discovery pass that misses the reader before its loss is noticed must not
        // keep the offline close from the device list.
        QTRY_VERIFY_WITH_TIMEOUT(notices().size() == 1, 3000);
        // The close is told by a message of its own, which may follow the notice.
        QTRY_VERIFY_WITH_TIMEOUT(closedOffline.load(), 60000); // behind the notice; guards a hang (sanitized and loaded: slow)
        QTRY_VERIFY_WITH_TIMEOUT(!device->isConnected() && !device->isGrabbing(), 5000);
        QCOMPARE(notices().size(), 1);
        testsupport::saveScreen(notices().first(), QStringLiteral("gige-tavrin-lost"));
        QTest::mouseClick(notices().first()->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        QTRY_VERIFY(notices().isEmpty());
        m_fake.start({"-s", "TVRGUI1"});
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 15000);
        e2e::checkAllClosed();
    }

    // The fake camera has no "TriggerType", so its mode list is empty and the pane shows
    // "Get AcquisitionMode Param failed." from the connection; the first frame hides the
    // panel. While no frame completes (every stream packet lost here; at 2048x2048 under
    // loss from a camera without resend) the panel stays.
    void modeListOfACameraWithoutTriggerType()
    {
        if (!testsupport::haveTool("nft"))
            QSKIP("nft is not installed (package nftables)");
        mwtest::Rig rig(onLo());
        InterfacesOff off;
        CRvDevicePtr device;
        showFakeListed(rig, device);
        if (QTest::currentTestFailed())
            return;
        MainWindow* w = rig.window.get();
        gigetest::NftTable noFrames(QStringLiteral("tavrin_noframes"));
        QVERIFY(noFrames.dropStream());
        e2e::connectFromDeviceList(rig, device);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(device->getModeList().isEmpty());
        QString symbol;
        QVERIFY(!device->getParamEnumValue(QStringLiteral("TriggerType"), symbol)); // the cause: no such feature
        CMultiVideoForm* grid = rig.ui().videoManagerForm->ui()->videoGridForm;
        CVideoForm* pane = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((pane = e2e::paneOf(grid, device)) != nullptr, 10000);
        CVideoBackgroundForm* panel = pane->displayForm()->backgroundPanel();
        QTRY_COMPARE(panel->errorType(), 4);
        auto* label = panel->findChild<QLabel*>(QStringLiteral("label_ErrMsg"));
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("Get AcquisitionMode Param failed."));
        QTRY_VERIFY_WITH_TIMEOUT(device->isGrabbing(), 10000);
        QTest::qWait(1000); // grabbing, no frame whole: the panel stays
        QVERIFY(panel->isVisibleTo(pane) && label->isVisibleTo(pane));
        testsupport::saveScreen(w, QStringLiteral("gige-tavrin-nomodes"));
        noFrames.remove();
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isVisibleTo(pane), 10000); // the first frame hides it
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 15000);
        e2e::checkAllClosed();
    }

    // Another host holds the camera: the connect's message says so, naming the camera.
    void connectRefusedNamesTheReason()
    {
        const QString holderProgram = gigetest::cameraTestProgram();
        if (holderProgram.isEmpty())
            QSKIP("arv-camera-test-0.8 is not installed");
        if (!m_fake.running())
            QVERIFY(m_fake.start({"-s", "TVRGUI1"}));
        mwtest::Rig rig(onLo());
        InterfacesOff off;
        QProcess holder;
        holder.setProcessChannelMode(QProcess::MergedChannels);
        holder.start(holderProgram, {"-n", "127.0.0.1", "--duration", "60"});
        QVERIFY(holder.waitForStarted(5000));
        CRvDevicePtr device;
        showFakeListed(rig, device);
        if (QTest::currentTestFailed())
            return;
        MainWindow* w = rig.window.get();
        auto* list = w->findChild<CDiscoveryDevicesForm*>();
        // Held by the other client before the connect is tried.
        QTRY_VERIFY_WITH_TIMEOUT(device->getInternalCamera() &&
                                     Corvan::GenICam::CInternalGigECameraInfo(device->getInternalCamera()).getAccessPermission(permission) &&
                                     permission == Corvan::GenICam::CInternalGigECameraInfo::eAccessPermissionControl,
                                 10000);
        // Told at every double-click, not only the first.
        QString text;
        for (int attempt = 1; attempt <= 3; ++attempt) {
            device = fakeDevice();
            QTreeWidgetItem* row = list->findDeviceItem(device);
            QVERIFY(row);
            const int before = rig.answers.texts().size();
            list->deviceList()->setCurrentItem(row);
            emit list->deviceList()->itemDoubleClicked(row, 1);
            QTRY_VERIFY2_WITH_TIMEOUT(rig.answers.texts().size() > before,
                                      qPrintable(QStringLiteral("attempt %1: nothing told").arg(attempt)), 10000);
            text = rig.answers.texts().last();
            QVERIFY2(text.contains("Connection failed!") && text.contains("controlled by another host"), qPrintable(text));
            QVERIFY(!device->isConnected());
            QTRY_VERIFY_WITH_TIMEOUT(!device->isConnecting(), 10000);
        }
        // The box as the user sees it.
        CCommonMessageBox box(w);
        box.setText(text);
        box.setButtons(tavrin::MsgOk);
        box.setIcon(tavrin::MsgCritical);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        testsupport::saveScreen(&box, QStringLiteral("gige-tavrin-refused"));
        box.close();
        holder.kill();
        holder.waitForFinished(5000);
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 15000);
        e2e::checkAllClosed();
    }

    // A camera that answers discovery but no register read: each double-click on its
    // row is told, with the reason, once the connect has given up.
    void silentCameraIsToldEveryTime()
    {
        if (!testsupport::haveTool("nft"))
            QSKIP("nft is not installed (package nftables)");
        mwtest::Rig rig(onLo());
        InterfacesOff off;
        CRvDevicePtr device;
        showFakeListed(rig, device);
        if (QTest::currentTestFailed())
            return;
        MainWindow* w = rig.window.get();
        auto* list = w->findChild<CDiscoveryDevicesForm*>();
        gigetest::NftTable noReads(QStringLiteral("tavrin_noreads"));
        QVERIFY(noReads.dropRegisterAnswers());
        for (int attempt = 1; attempt <= 2; ++attempt) {
            QTreeWidgetItem* row = list->findDeviceItem(fakeDevice());
            QVERIFY(row);
            const int before = rig.answers.texts().size();
            list->deviceList()->setCurrentItem(row);
            emit list->deviceList()->itemDoubleClicked(row, 1);
            QTRY_VERIFY2_WITH_TIMEOUT(rig.answers.texts().size() > before,
                                      qPrintable(QStringLiteral("attempt %1: nothing told").arg(attempt)), 15000);
            const QString text = rig.answers.texts().last();
            QVERIFY2(text.contains("Connection failed!") && text.contains("did not answer"), qPrintable(text));
            QTRY_VERIFY_WITH_TIMEOUT(!fakeDevice() || !fakeDevice()->isConnecting(), 10000);
        }
        noReads.remove();
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 15000);
        e2e::checkAllClosed();
    }

    // One host answering discovery for four devices, two of them with one MAC address, in
    // another order at each pass and one of them twice: four rows, and pass after pass each
    // row shows its own device in "Device Info" and its double-click connects that device
    // (the host holds control of all four: the refusal names the row's device). Screens:
    // gige-tavrin-one-host-rows, gige-tavrin-one-host-info.
    void oneHostAnsweringForFourDevices()
    {
        m_fake.kill(); // the peer takes the control port
        struct Answering {
            const char* model;
            const char* serial;
            const char* userId;
            uint8_t mac[6];
        };
        static const Answering devices[] = {
            {"SimReader-Q1", "SQ1-0417", "dock-west", {0x02, 0x00, 0x00, 0x00, 0x5A, 0x01}},
            {"SimReader-Q2", "SQ2-0932", "dock-east", {0x02, 0x00, 0x00, 0x00, 0x5A, 0x01}},
            {"SimReader-T3", "ST3-1180", "belt-north", {0x02, 0x00, 0x00, 0x00, 0x5A, 0x02}},
            {"SimReader-T4", "ST4-2266", "belt-south", {0x02, 0x00, 0x00, 0x00, 0x5A, 0x03}},
        };
        using namespace gigetest::gvcp;
        ScriptedPeer peer;
        peer.answers = [](uint16_t id, int pass) {
            Corvan::Infra::TVector<Bytes> a;
            for (const Answering& d : devices)
                a.push_back(discoveryAck(id, "Simulated", d.model, d.serial, 0x7F000001, d.mac, d.userId));
            std::rotate(a.begin(), a.begin() + pass % 4, a.end());
            if (pass % 2)
                std::reverse(a.begin(), a.end());
            a.push_back(a[1]); // one device answering twice
            return a;
        };
        // Control of every device held by another host (127.0.0.9).
        peer.registers = [](uint32_t address) -> uint32_t {
            return address == kRegControlPrivilege ? 0x2 : address == kRegPrimaryApplicationIp ? 0x7F000009 : 0;
        };
        QVERIFY(peer.start());

        mwtest::Rig rig(onLo());
        InterfacesOff off;
        MainWindow* w = rig.show();
        auto* list = w->findChild<CDiscoveryDevicesForm*>();
        QVERIFY(list);
        QTreeWidget* tree = list->deviceList();
        QPushButton* refresh = list->button("reflesh");
        QVERIFY(refresh);
        QTreeWidgetItem* group = list->interfaceGroup(1005);
        QVERIFY(group);
        QSignalSpy finished(list, &CDiscoveryDevicesForm::discoveryDevicesFinished);
        const auto byUserId = [](const QString& rowName) -> const Answering* {
            for (const Answering& d : devices)
                if (rowName.startsWith(QLatin1String(d.userId) + " ["))
                    return &d;
            return nullptr;
        };
        const auto macText = [](const uint8_t* m) {
            return QString::asprintf("%02X:%02X:%02X:%02X:%02X:%02X", m[0], m[1], m[2], m[3], m[4], m[5]);
        };
        // What "Device Info" shows, by label.
        const auto deviceInfo = [list] {
            QMap<QString, QString> fields;
            QTreeWidgetItem* section = list->deviceSection();
            for (int i = 0; section && i < section->childCount(); ++i)
                if (!section->child(i)->isHidden())
                    fields.insert(section->child(i)->data(0, CDeviceInfoPane::LabelRole).toString(),
                                  section->child(i)->text(1));
            return fields;
        };
        const auto nameRect = [tree](QTreeWidgetItem* row) {
            const QRect r = tree->visualItemRect(row);
            return QRect(tree->header()->sectionViewportPosition(1), r.top(), tree->columnWidth(1), r.height());
        };

        QMap<QString, QString> serialOfKey; // every pass: a key keeps its device
        // The first pass, as the program's start asks for one (the rig turns its search off).
        CDeviceManager::instance()->refreshDevices();
        QTRY_VERIFY_WITH_TIMEOUT(
            testsupport::rediscoveredUntil([&] { return group->childCount() > 0 && refresh->isCheckable(); }), 15000);
        for (int pass = 1; pass <= 3; ++pass) {
            if (pass > 1) {
                // Another pass, the answers in another order: the refresh button, then F5.
                QTRY_VERIFY_WITH_TIMEOUT(refresh->isCheckable(), 15000);
                const int passesBefore = peer.discoveryPasses();
                const int finishedBefore = finished.count();
                if (pass == 2) {
                    QTest::mouseClick(refresh, Qt::LeftButton);
                } else {
                    w->activateWindow();
                    QVERIFY(QTest::qWaitForWindowActive(w));
                    QTest::keyClick(w, Qt::Key_F5);
                }
                QTRY_VERIFY_WITH_TIMEOUT(finished.count() > finishedBefore && peer.discoveryPasses() > passesBefore &&
                                             refresh->isCheckable(),
                                         15000);
            }
            QCOMPARE(group->childCount(), 4);
            QSet<QString> userIds;
            for (int r = 0; r < group->childCount(); ++r) {
                QTreeWidgetItem* row = group->child(r);
                const QString name = row->text(1);
                const Answering* expected = byUserId(name);
                QVERIFY2(expected, qPrintable(name));
                QVERIFY2(name.endsWith(QLatin1String("[127.0.0.1]")), qPrintable(name));
                userIds.insert(QLatin1String(expected->userId));
                const QString key = list->getDeviceKey(row);
                QVERIFY2(key.startsWith("GEV:" + macText(expected->mac).remove(':')), qPrintable(key));
                if (serialOfKey.contains(key))
                    QCOMPARE(serialOfKey.value(key), QLatin1String(expected->serial));
                serialOfKey.insert(key, QLatin1String(expected->serial));

                // A click on its name: "Device Info" shows this row's device.
                tree->scrollToItem(row);
                emit tree->itemEntered(row, 1); // the pointer over the row
                QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, nameRect(row).center());
                QCOMPARE(list->selectedRow(), row);
                QMap<QString, QString> info = deviceInfo();
                QCOMPARE(info.value("MAC"), macText(expected->mac));
                QCOMPARE(info.value("Serial Number"), QLatin1String(expected->serial));
                QCOMPARE(info.value("Model"), QLatin1String(expected->model));
                QCOMPARE(info.value("IP Address"), QStringLiteral("127.0.0.1"));
                if (pass == 1 && r == 1) {
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the strip left
                    list->deviceInfo()->scrollToItem(list->deviceSection(), QAbstractItemView::PositionAtTop);
                    testsupport::saveScreen(list, QStringLiteral("gige-tavrin-one-host-info"));
                }

                // A double-click on it connects this row's device: refused by the host,
                // the box names the row's device and the key the connect opened.
                const int told = rig.answers.texts().size();
                QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, nameRect(row).center());
                QTRY_VERIFY2_WITH_TIMEOUT(rig.answers.texts().size() > told,
                                          qPrintable(QStringLiteral("pass %1, %2: nothing told").arg(pass).arg(name)),
                                          10000);
                const QString text = rig.answers.texts().last();
                QVERIFY2(text.startsWith(name + " Connection failed!"), qPrintable(text));
                QVERIFY2(text.contains("camera " + key + " at 127.0.0.1 is controlled by another host (127.0.0.9)"),
                         qPrintable(text));
                const CRvDevicePtr device = CDeviceManager::instance()->getDevice(key);
                QVERIFY(device);
                QTRY_VERIFY_WITH_TIMEOUT(!device->isConnecting(), 10000);
                QVERIFY(!device->isConnected());
                // The rows are the same four after it, and the pane still shows its device.
                QCOMPARE(group->childCount(), 4);
                info = deviceInfo();
                QCOMPARE(info.value("MAC"), macText(expected->mac));
                QCOMPARE(info.value("Serial Number"), QLatin1String(expected->serial));
            }
            QCOMPARE(userIds.size(), 4);
            if (pass == 1)
                testsupport::saveScreen(list, QStringLiteral("gige-tavrin-one-host-rows"));
        }
        QCOMPARE(serialOfKey.size(), 4);
        QVERIFY(peer.registerReads.load() > 0);
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 15000);
        e2e::checkAllClosed();
    }

private:
    // The rig's window shown and the fake camera (started when it is not running) found by
    // discovery and listed in its device list.
    void showFakeListed(mwtest::Rig& rig, CRvDevicePtr& device)
    {
        if (!m_fake.running())
            QVERIFY(m_fake.start({"-s", "TVRGUI1"}));
        MainWindow* w = rig.show();
        CDeviceManager::instance()->refreshDevices();
        QTRY_VERIFY_WITH_TIMEOUT(testsupport::rediscoveredUntil([&] { return bool(device = fakeDevice()); }), 15000);
        auto* list = w->findChild<CDiscoveryDevicesForm*>();
        QVERIFY(list);
        QTRY_VERIFY_WITH_TIMEOUT(list->findDeviceItem(device), 10000);
    }

    // GigEVision/Interfaces = lo for the rig's window, and what else `more` sets.
    static std::function<void(CConfiguration*)> onLo(std::function<void(CConfiguration*)> more = {})
    {
        return [more](CConfiguration* c) {
            c->editDiscovery()->gigeInterfaces = QStringLiteral("lo");
            if (more)
                more(c);
        };
    }
    // Real cameras off again before the rig checks that every device has gone.
    struct InterfacesOff {
        ~InterfacesOff()
        {
            CConfiguration::instance()->editDiscovery()->gigeInterfaces.clear();
            Corvan::GenICam::GigEVision::setInterfaces("");
        }
    };

    static CRvDevicePtr fakeDevice()
    {
        for (const CRvDevicePtr& d : CDeviceManager::instance()->getDeviceMap())
            if (d->getModelName() == QLatin1String("Fake"))
                return d;
        return {};
    }

    Corvan::GenICam::CInternalGigECameraInfo::ECameraAccessPermission permission =
        Corvan::GenICam::CInternalGigECameraInfo::eAccessPermissionUnknown;
};

GIGE_TEST_MAIN(QApplication, TestGigETavrin)
#include "tst_gige_tavrin.moc"
