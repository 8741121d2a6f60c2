// The configuration management page: its layout by the camera's multi-configuration
// data, the gating of its controls, stream messages, the panel accordion, and
// messages handed over from the notifying thread.
#include "MgmtFixture.h"

#include "UIComponent/Widgets/StatusLabel.h"
#include "UnitCentralWidget/Pages/ConfigManagement.h"
#include "UnitMultiConfig/ConfigChangeForm.h"
#include "UnitMultiConfig/ConfigModifyForm.h"

#include <QCheckBox>
#include <QFrame>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolButton>

#include <climits>
#include <thread>

using namespace mgmttest;

namespace {

// A reader opened from a description, the page built on its device, and the forwarder that passes
// device messages to the page. The member order matters: members are destroyed in reverse, so the
// forwarder goes before the page its callback points to, and the page goes before the reader.
// Tests that must prepare the device first open the reader and create the page themselves; those
// pages have no forwarder.
struct Page {
    Reader reader;
    std::unique_ptr<CConfigManagement> page;
    std::unique_ptr<cttest::Forwarder> forwarder;
    bool make(const char* description, const char* serial = "CM0301", const char* ip = "127.0.38.1")
    {
        if (!reader.open(serial, ip, description))
            return false;
        // Only the SimReader-G3 description has to pass modelLoaded before the page is built. For
        // the others the reader being open is enough.
        if (QString(description) == "SimReader-G3.json" && !modelLoaded(reader.device))
            return false;
        page = std::make_unique<CConfigManagement>(reader.device);
        // The callback captures this plain pointer, which stays valid only while `page` holds the
        // same object. Replacing the page after make() would need a new forwarder as well.
        CConfigManagement* target = page.get();
        forwarder = std::make_unique<cttest::Forwarder>([target](CRvMessagePtr m) { target->receiveMessage(m); });
        page->resize(526, 837);
        return true;
    }
    // findChild matches both the object name and the type and gives null when either differs.
    // Callers use the result unchecked, so a widget renamed in the page must be renamed in these
    // tests too.
    template <typename T> T* child(const char* name) const { return page->findChild<T*>(QLatin1String(name)); }
};

// How far `w` stands inside the contents of `frame` (its frame line excluded), at the
// nearest of the given edges; negative when it crosses one.
int clearance(QWidget* w, QFrame* frame, Qt::Edges edges)
{
    // Both rectangles are in the frame's own coordinates. mapTo needs `frame` to be an ancestor of
    // `w`.
    const QRect inner = frame->contentsRect();
    const QRect r(w->mapTo(frame, QPoint(0, 0)), w->size());
    int least = INT_MAX;
    if (edges & Qt::LeftEdge)
        least = qMin(least, r.left() - inner.left());
    if (edges & Qt::TopEdge)
        least = qMin(least, r.top() - inner.top());
    // QRect::right() and bottom() are the last pixel inside the rectangle, so the difference is 0
    // when the widget touches the edge. With inner.right() at 98 and r.right() at 94 the clearance
    // is 4.
    if (edges & Qt::RightEdge)
        least = qMin(least, inner.right() - r.right());
    if (edges & Qt::BottomEdge)
        least = qMin(least, inner.bottom() - r.bottom());
    return least;
}

// Settles the page's nested layouts as a shown window does.
void settle(QWidget* page)
{
    // Activating an inner layout can post a new LayoutRequest to its parent, so one pass may leave
    // the outer geometry stale. Each round delivers the layout requests first, then other pending
    // events except the user's mouse and keys.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

} // namespace

class TestConfigMgmtPage : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the other slots, so the pages are built and measured with the
    // skin applied.
    void initTestCase() { cttest::applySkin(); }

    // Page 0 of the stack is the multi-configuration layout, page 1 the user-set layout. Each half
    // has its own scope, so the first page and reader are gone before the second is opened.
    void layoutFollowsTheMultiConfigurationData()
    {
        {
            Page t;
            QVERIFY(t.make("SimReader-G3.json"));
            QVERIFY(!t.page->isUserSetLayout());
            QCOMPARE(t.child<QStackedWidget>("stackedWidget")->currentIndex(), 0);
            t.page->show();
            t.page->modifyForm()->on_btn_expand_clicked();
            testsupport::saveScreen(t.page.get(), "configmgmt-page-multi");
        }
        {
            Page t;
            QVERIFY(t.make("SimReader-G1.json", "CM0302", "127.0.38.2"));
            QVERIFY(t.page->isUserSetLayout());
            QCOMPARE(t.child<QStackedWidget>("stackedWidget")->currentIndex(), 1);
            QVERIFY(t.child<QCheckBox>("check_MainSwitchEnable")->isEnabled());
            QVERIFY(t.child<QToolButton>("btnMultiConfigSetting")->isEnabled());
            QCOMPARE(t.child<QLabel>("labUserCfgIndex")->property("UserConfig").toInt(), 1);
            t.page->show();
            testsupport::saveScreen(t.page.get(), "configmgmt-page-usersets");
        }
    }

    // The boxes of the multi-configuration layout keep their title, buttons and the
    // "Increase new config" button off their borders, collapsed and expanded.
    void framesKeepTheirContentsOffTheBorder_data()
    {
        QTest::addColumn<bool>("expanded");
        QTest::newRow("collapsed") << false;
        QTest::newRow("expanded") << true;
    }
    void framesKeepTheirContentsOffTheBorder()
    {
        QFETCH(bool, expanded);
        Page t;
        QVERIFY(t.make("SimReader-G3.json"));
        t.page->show();
        CConfigModifyForm* manage = t.page->modifyForm();
        // click() does nothing on a disabled button, so the isExpanded() check below also shows
        // that the button could be used.
        if (expanded)
            manage->findChild<QToolButton*>("btn_expand")->click();
        settle(t.page.get());
        QCOMPARE(manage->isExpanded(), expanded);
        constexpr int kRoom = 4;
        auto* saveFrame = t.child<QFrame>("frame_configSave");
        auto* title = t.child<QLabel>("label_saveConfig");
        // The title's text, centred in its label, stands below the frame's top line.
        const int textTop = (title->height() - title->fontMetrics().height()) / 2;
        // The label may touch or cross the line as long as its text has room. A label 30 px high
        // with 20 px of text gives textTop 5, so a clearance of -1 still makes 4 and passes.
        QVERIFY2(clearance(title, saveFrame, Qt::TopEdge) + textTop >= kRoom,
                 qPrintable(QString("title text %1 px under the border").arg(clearance(title, saveFrame, Qt::TopEdge) + textTop)));
        for (const char* name : {"btnRestore", "btnCfgSave"}) {
            auto* button = t.child<QToolButton>(name);
            QVERIFY2(clearance(button, saveFrame, Qt::BottomEdge | Qt::RightEdge) >= kRoom,
                     qPrintable(QString("%1: %2 px").arg(name).arg(clearance(button, saveFrame, Qt::BottomEdge | Qt::RightEdge))));
        }
        if (expanded) {
            auto* increase = manage->findChild<QFrame*>("frame_increase");
            auto* add = manage->findChild<QToolButton*>("btn_addNew");
            // isVisible() is true only when all ancestors are shown too, which is why the page was
            // shown and expanded first.
            QVERIFY(add->isVisible());
            QVERIFY2(clearance(add, increase, Qt::TopEdge | Qt::BottomEdge | Qt::RightEdge) >= kRoom,
                     qPrintable(QString("%1 px").arg(clearance(add, increase, Qt::TopEdge | Qt::BottomEdge | Qt::RightEdge))));
        }
        // The row's tag ends the picture's name, so the two rows don't overwrite each other.
        testsupport::saveScreen(t.page.get(), QString("configmgmt-page-frames-") + QTest::currentDataTag());
    }

    void mainSwitchGatesTheUserSetControls()
    {
        Page t;
        QVERIFY(t.make("SimReader-G1.json"));
        t.page->show();
        auto* box = t.child<QCheckBox>("check_MainSwitchEnable");
        QVERIFY(!box->isChecked());
        // Emptied here so that the check for written-back values sees only what follows the
        // camera's report.
        t.reader.sim->clearWriteLog();
        // Reported by the camera: shown, the version-1 controls follow, nothing written back.
        QVERIFY(t.reader.sim->setValueFromOtherClient("MainSwitchEnable", "true"));
        QTRY_VERIFY_WITH_TIMEOUT(box->isChecked(), 5000);
        QVERIFY(!t.child<QToolButton>("btnMultiConfigSetting")->isEnabled());
        for (const char* name : {"btnCfgSaveOld", "btnRestoreOld", "btnRestoreFactory_old", "btnMoreCfg", "labUserCfgIndex"})
            QVERIFY2(!t.child<QWidget>(name)->isEnabled(), name);
        // A write-back queued by the change of the box gets its chance to run before the log is
        // checked.
        QCoreApplication::processEvents();
        QVERIFY(t.reader.writes().filter("MainSwitchEnable").isEmpty());

        // A user write the camera refuses: the box goes back, one write, "Set parameter failed!".
        QVERIFY(t.reader.sim->setValueFromOtherClient("MainSwitchEnable", "false"));
        // The click below has to start from an unchecked box, so the report must have arrived
        // before writes are refused.
        QTRY_VERIFY_WITH_TIMEOUT(!box->isChecked(), 5000);
        t.reader.sim->setFeatureWriteRefused("MainSwitchEnable", true);
        t.reader.sim->clearWriteLog();
        box->click();
        QVERIFY(!box->isChecked());
        QCOMPARE(t.child<CStatusLabel>("statusLabel_2")->text(), QStringLiteral("Set parameter failed!"));
        // The user's write that the camera takes.
        t.reader.sim->setFeatureWriteRefused("MainSwitchEnable", false);
        box->click();
        // The log was last emptied before the refused click. One entry is expected after two
        // clicks, so the refused write must leave none.
        QCOMPARE(t.reader.writes(), QStringList({"MainSwitchEnable=true"}));
        QCOMPARE(t.child<CStatusLabel>("statusLabel")->text(), QStringLiteral("Set parameter succeed!"));
    }

    void unavailableMainSwitchDisablesItsControls()
    {
        Page t;
        // The derived description changes just the access of MainSwitchEnable. It has to be
        // registered before make() opens the reader by that name.
        QVERIFY(t.reader.addDescription("SimReader-NoSwitch.json",
                                        R"({"extends": "SimReader-G1.json", "override": {"MainSwitchEnable": {"access": "NA"}}})"));
        QVERIFY(t.make("SimReader-NoSwitch.json"));
        QVERIFY(t.page->isUserSetLayout());
        QVERIFY(!t.child<QCheckBox>("check_MainSwitchEnable")->isEnabled());
        QVERIFY(!t.child<QToolButton>("btnMultiConfigSetting")->isEnabled());
    }

    void startupUserSetZeroBecomesOneOnVersionOne_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("expected");
        QTest::newRow("version 1") << "SimReader-G1.json" << "UserSet1";
        QTest::newRow("version 2") << "SimReader-G1V2.json" << "Default";
    }
    void startupUserSetZeroBecomesOneOnVersionOne()
    {
        QFETCH(QString, description);
        QFETCH(QString, expected);
        Page t;
        QVERIFY(t.reader.addDescription("SimReader-G1V2.json",
                                        R"({"extends": "SimReader-G1.json", "identity": {"version": "V2.0.3.1 build 20250101"}})"));
        QVERIFY(t.reader.open("CM0303", "127.0.38.3", description.toLatin1().constData()));
        // Set before the page exists, because the value found at startup is what is tested. This
        // is why make() is not used here.
        QVERIFY(t.reader.device->setParamEnumValue("UserSetDefault", QStringLiteral("Default")));
        t.page = std::make_unique<CConfigManagement>(t.reader.device);
        t.page->show();
        QCOMPARE(t.reader.value("UserSetDefault"), expected);
        // The label's property follows the user set: 1 for UserSet1, 0 for Default.
        QCOMPARE(t.child<QLabel>("labUserCfgIndex")->property("UserConfig").toInt(), expected == "UserSet1" ? 1 : 0);
    }

    void streamMessagesToggleTheTransferButtons()
    {
        Page t;
        QVERIFY(t.make("SimReader-G3.json"));
        Reader other;
        QVERIFY(other.open("CM0304", "127.0.38.4", "SimReader-G3.json"));
        const QStringList buttons = {"btn_Export", "btn_Import", "btn_Export_old", "btn_Import_old"};
        // Counts the enabled buttons of both layouts, including those on the stack page not shown,
        // so 4 means all and 0 none.
        auto enabled = [&] {
            int n = 0;
            for (const QString& b : buttons)
                n += t.child<QToolButton>(b.toLatin1().constData())->isEnabled() ? 1 : 0;
            return n;
        };
        QCOMPARE(enabled(), 4);
        // The events are processed after each message so that a hand-over through the event loop
        // is finished. Without this, the checks that nothing changed could pass before the message
        // was handled.
        auto deliver = [&](EN_MESSAGE_TYPE type, const CRvDevicePtr& d) {
            t.page->receiveMessage(CRvMessagePtr(new CRvMessage(type, d)));
            QCoreApplication::processEvents();
        };
        // Another camera's stream changes nothing; neither do other message types.
        deliver(EN_MSG_STREAM_STARTED, other.device);
        QCOMPARE(enabled(), 4);
        deliver(EN_MSG_STREAM_STARTED_2, t.reader.device);
        QCOMPARE(enabled(), 4);
        deliver(EN_MSG_STREAM_STARTED, t.reader.device);
        QCOMPARE(enabled(), 0);
        deliver(EN_MSG_STREAM_STOPPED, t.reader.device);
        QCOMPARE(enabled(), 4);
    }

    void accordionAndModule()
    {
        Page t;
        QVERIFY(t.make("SimReader-G3.json"));
        t.page->show();
        // The spy must exist before the first panel opens. The signal comes from a shared
        // instance, so the emissions are filtered by device below.
        QSignalSpy modules(IConfigSignalTransmit::getInstance(), &IConfigSignalTransmit::sigFormModuleChange);
        auto* restore = t.child<QToolButton>("btnRestore");
        auto* save = t.child<QToolButton>("btnCfgSave");
        CConfigModifyForm* manage = t.page->modifyForm();
        CConfigChangeForm* change = t.page->changeForm();

        manage->on_btn_expand_clicked();
        QVERIFY(manage->isExpanded() && !change->isExpanded());
        QVERIFY(!restore->isEnabled() && !save->isEnabled());
        change->on_btn_expand_clicked();
        QVERIFY(!manage->isExpanded() && change->isExpanded());
        QVERIFY(!restore->isEnabled());
        change->on_btn_collpase_clicked();
        QVERIFY(!manage->isExpanded() && !change->isExpanded());
        QVERIFY(restore->isEnabled() && save->isEnabled());

        QList<int> seen;
        for (const QList<QVariant>& args : modules)
            if (args.at(0).value<CRvDevicePtr>() == t.reader.device)
                seen << args.at(1).value<EN_CONFIG_FORM_MODULE>();
        // One module for each of the three steps: opening the first panel, opening the second,
        // closing it. The first panel closing because the second opens must not add a SAVE_PARAM
        // in between.
        QCOMPARE(seen, QList<int>({EN_MODULE_MULTI_MANAGE, EN_MODULE_SWITCH_SETTING, EN_MODULE_SAVE_PARAM}));
    }

    void switchOnAtStartDisablesTheManagement()
    {
        Page t;
        QVERIFY(t.reader.open("CM0305", "127.0.38.5", "SimReader-G3.json"));
        QVERIFY(modelLoaded(t.reader.device));
        auto model = t.reader.device->getMultiCfgManager();
        // The switch list {0, 1} needs two configurations, so one is added when the reader has
        // fewer.
        if (model->getMultiConfigTotalNum() < 2)
            QVERIFY(model->addNewConfig());
        QVERIFY(model->startSwitchMultiConfig({0, 1}));
        QVERIFY(model->enableSwitchMultiConfig(true));
        // Created only after switching is on, so the disabled state must come from what the page
        // reads at construction, not from a later change.
        t.page = std::make_unique<CConfigManagement>(t.reader.device);
        QVERIFY(!t.child<QFrame>("frame_configSave")->isEnabled());
        QVERIFY(!t.page->modifyForm()->isEnabled());
        QVERIFY(!t.child<QToolButton>("btnCfgSave")->isEnabled());
        // Switching off through the model enables them again.
        QVERIFY(model->enableSwitchMultiConfig(false));
        // No forwarder feeds this page and no events are processed in between, so the page must
        // have taken up the change by the time the model's call returns.
        QVERIFY(t.child<QFrame>("frame_configSave")->isEnabled());
        QVERIFY(t.page->modifyForm()->isEnabled());
    }

    void messageFromAWorkerWhileTheDialogCloses()
    {
        Page t;
        QVERIFY(t.make("SimReader-G1.json"));
        CRvDevicePtr device = t.reader.device;
        std::atomic<bool> stop{false};
        // Updates keep coming from another thread while dialogs open and close.
        std::thread sender([&] {
            int i = 0;
            while (!stop) {
                // The value runs from 1000 to 1049 and starts over (i = 49 gives 1049, i = 50
                // gives 1000), so each update differs from the one before.
                t.reader.sim->setValueFromOtherClient("ConfigExposureTime", std::to_string(1000 + (i++ % 50)));
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        for (int round = 0; round < 3; ++round) {
            int runs = 0;
            // Answers the dialogs of this round in place of a user. The 20 ms wait runs the event
            // loop while the dialog is shown, so updates can arrive in that time; the answer 0 is
            // QDialog::Rejected, for which openMultiConfigDialog() must return false.
            tavrin::ScopedDialogAnswerer answer([&](QDialog* d) {
                ++runs;
                d->show();
                QTest::qWait(20);
                d->hide();
                return 0;
            });
            t.page->on_btnMultiConfigSetting_clicked();
            QVERIFY(!t.page->openMultiConfigDialog());
            QVERIFY(runs >= 1);
        }
        stop = true;
        // The thread uses `stop` and the reader by reference, so it must end before they do.
        // Destroying a std::thread that is still joinable would end the program.
        sender.join();
        // Updates still queued are delivered while the page exists.
        QCoreApplication::processEvents();
    }
};

QTEST_MAIN(TestConfigMgmtPage)
#include "tst_configmgmt_page.moc"
