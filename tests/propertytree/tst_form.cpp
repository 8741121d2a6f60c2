// The feature tree form: top-level rows, visibility level and filter, load
// failures, reload rules, Escape, destruction during a load, and screens.
#include "TreeFixture.h"

#include "PellorTesting.h"
#include "UIComponent/Widgets/ComboBoxEx.h"

#include <atomic>
#include <cstring>

#include <QLineEdit>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

// Checks the life of the feature tree form, from construction through loading, filtering and
// reloading to destruction. The form starts its load in the constructor and reports the end
// through showGenParamFinish, so tests either let the rig wait for it or spy on that signal
// themselves. Expected rows and values come from the camera's nodes or are set behind the form's
// back, then compared with what the browser and managers hold. The visibility level and the
// chunk-data setting live in the shared CConfiguration instance, so tests that depend on them set
// them first.
class TstForm : public QObject {
    Q_OBJECT
private slots:
    void topLevelRowsAreRootChildren();
    void filterTypingSwitchesToGuru();
    void visibilityLevelHidesRows_data();
    void visibilityLevelHidesRows();
    void loadFailureStillFinishes();
    void reloadRules();
    void reloadRightAfterTheLoadReported();
    void escapeDoesNotClose();
    void destroyDuringLoadJoinsThreads();
    void selectionShowsDescription();
    void expandButtonTogglesAll();
    void screens_data();
    void screens();
};

// The expected list is read from the children of the camera's Root node, keeping those with
// visibility 0 to 2. Comparing whole lists checks the order of the rows as well as their names.
void TstForm::topLevelRowsAreRootChildren()
{
    treetest::Rig rig;
    QVERIFY(rig.build());
    Corvan::Infra::TVector<Corvan::Infra::CString> children;
    QVERIFY(Corvan::GenICam::CInternalParameterNode(rig.device->getInternalCamera(), "Root").getChildren(children));
    QStringList expected;
    for (const auto& c : children) {
        int32_t vis = 0;
        Corvan::GenICam::CInternalParameterNode(rig.device->getInternalCamera(), c.c_str()).getVisibility(vis);
        if (vis <= 2)
            expected << QString::fromStdString(c);
    }
    QStringList rows;
    for (QtBrowserItem* item : rig.form->browser()->topLevelItems())
        rows << rig.form->getPropertyName(item->property());
    QCOMPARE(rows, expected);
    // Rows start collapsed.
    QVERIFY(!rig.form->browser()->isExpanded(rig.form->browser()->topLevelItems().first()));
}

void TstForm::filterTypingSwitchesToGuru()
{
    treetest::Rig rig;
    // Starts at level 0, so the jump to 2 can only come from typing in the filter box.
    QVERIFY(rig.build(0));
    auto* combo = rig.form->findChild<CComboBoxEx*>("cbVisibility");
    auto* key = rig.form->findChild<QLineEdit*>("lineEditKey");
    QVERIFY(combo && key);
    QCOMPARE(combo->currentIndex(), 0);
    QCOMPARE(rig.form->browser()->filterLevel(), 0);
    key->setText("Exposure");
    QCOMPARE(combo->currentIndex(), 2);
    QCOMPARE(CConfiguration::instance()->deviceCtrlVisibility, 2);
    QCOMPARE(rig.form->browser()->filterText(), QString("Exposure"));
    QtTreePropertyBrowser* b = rig.form->browser();
    QVERIFY(b->isItemVisible(b->items(rig.property("ExposureTime")).value(0)));
    QVERIFY(!b->isItemVisible(b->items(rig.property("TestRegister")).value(0)));
    // A match may sit deep in the tree, so the filter is expected to open every top-level row.
    for (QtBrowserItem* top : b->topLevelItems())
        QVERIFY(b->isExpanded(top));
    key->clear();
    QCOMPARE(combo->currentIndex(), 2); // clearing leaves the level
    QVERIFY(b->isItemVisible(b->items(rig.property("TestRegister")).value(0)));
}

void TstForm::visibilityLevelHidesRows_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("expertShown");
    QTest::addColumn<bool>("guruShown");
    QTest::newRow("Beginner") << 0 << false << false;
    QTest::newRow("Expert") << 1 << true << false;
    QTest::newRow("Guru") << 2 << true << true;
}

// ExposureTime is the control: it has to be visible at each level, while the other two rows appear
// at 1 and at 2.
void TstForm::visibilityLevelHidesRows()
{
    QFETCH(int, level);
    treetest::Rig rig;
    QVERIFY(rig.build(0));
    rig.form->findChild<CComboBoxEx*>("cbVisibility")->setCurrentIndex(level);
    QCOMPARE(CConfiguration::instance()->deviceCtrlVisibility, level);
    QtTreePropertyBrowser* b = rig.form->browser();
    auto shown = [&](const char* name) { return b->isItemVisible(b->items(rig.property(name)).value(0)); };
    QVERIFY(shown("ExposureTime"));
    // QTEST compares with the data column of that name, which is why expertShown and guruShown are
    // not fetched above.
    QTEST(shown("DeviceTemperature"), "expertShown"); // Expert
    QTEST(shown("SwitchCfgEnableReg"), "guruShown"); // Guru
}

// Without a device the children can't be read, yet the finish signal must still come and the
// loading state must end; otherwise a caller waiting for the form would hang.
void TstForm::loadFailureStillFinishes()
{
    testsupport::ScratchProgramFolder folder;
    LogCapture log;
    CPropertyFeaturesForm form(nullptr);
    QSignalSpy done(&form, &CPropertyFeaturesForm::showGenParamFinish);
    QVERIFY(done.wait(10000));
    QVERIFY(form.browser()->topLevelItems().isEmpty());
    QVERIFY(log.take().filter("[ERROR] Get children params failed!").size() == 1);
    QVERIFY(!form.isLoading());
}

// Walks through the reload cases in order: refused during a load, accepted without effect when the
// setting is unchanged, only noted while hidden, and a real load once visible. The order matters,
// because each step starts from the state left by the one before.
void TstForm::reloadRules()
{
    treetest::Rig rig;
    // Set before the form is built, because the first load has to run with the value that later
    // calls are compared with.
    CConfiguration::instance()->showChunkData = false;
    rig.form = std::make_unique<CPropertyFeaturesForm>(rig.device);
    QVERIFY(rig.form->isLoading());
    QVERIFY(!rig.form->reloadProperties()); // during the load
    QSignalSpy done(rig.form.get(), &CPropertyFeaturesForm::showGenParamFinish);
    QVERIFY(done.wait(20000));
    QtProperty* before = rig.property("ExposureTime");
    QVERIFY(rig.form->reloadProperties()); // setting unchanged: nothing happens
    // The same property pointer shows that the tree was not rebuilt, though the call returned
    // true.
    QCOMPARE(rig.property("ExposureTime"), before);

    CConfiguration::instance()->showChunkData = true;
    QVERIFY(rig.form->reloadProperties()); // hidden: only pending
    QVERIFY(rig.form->m_bReloadPending);
    QVERIFY(!rig.form->isLoading());

    rig.form->show();
    // Returning true also shows that show() alone had not begun a load, since a reload during a
    // load is refused.
    QVERIFY(rig.form->reloadProperties());
    QVERIFY(rig.form->isLoading());
    QVERIFY(done.wait(20000));
    QVERIFY(rig.property("ExposureTime"));
    // Turning the keys into a set folds repeats, so equal sizes mean that no key occurs twice.
    QCOMPARE(rig.form->paramMap().size(), rig.form->paramMap().keys().toSet().size());
    // The earlier build's properties are gone: one record per feature.
    QCOMPARE(rig.form->findProperty(rig.form->unitFloatManager(), "ExposureTime"), rig.property("ExposureTime"));
    int exposureRecords = 0;
    // The comparison adds 0 or 1, which counts the records bearing that name; leftovers of the
    // first build would make it 2.
    for (const SParamControlInfo& info : rig.form->paramMap())
        exposureRecords += info.name == "ExposureTime";
    QCOMPARE(exposureRecords, 1);
    // The configuration instance outlives the form, so the setting is put back for the tests that
    // follow.
    CConfiguration::instance()->showChunkData = false;
}

namespace {
// Atomic because the test sets it on its own thread while the logging thread reads it.
std::atomic<bool> g_holdLoadEnd{false};
// Runs on the thread that logs: the load thread stays a while after it has reported.
void holdLoadEnd(const char* text)
{
    // Only the load thread's closing line is delayed. Sleeping here keeps its run from returning
    // for 300 ms, which widens the gap between the reported end and the real one so that the test
    // meets it reliably.
    if (g_holdLoadEnd && std::strstr(text, "CLoadPropertiesThread run end"))
        QThread::msleep(300);
}
} // namespace

// The load thread reports the end of a load before it has returned; a reload asked for
// at that moment (the form shown, the chunk-data setting changed) still loads.
void TstForm::reloadRightAfterTheLoadReported()
{
    treetest::Rig rig;
    LogCapture log; // the log module runs
    CConfiguration::instance()->showChunkData = false;
    setLogLevel(5); // lines reach the output hook on the thread that logs them
    pellorSetDebugOutputHook(holdLoadEnd);
    g_holdLoadEnd = true;
    // The hook and the flag must be in place by now, because the constructor starts the load.
    rig.form = std::make_unique<CPropertyFeaturesForm>(rig.device);
    rig.form->show();
    QSignalSpy done(rig.form.get(), &CPropertyFeaturesForm::showGenParamFinish);
    bool reloaded = false;
    connect(
        rig.form.get(), &CPropertyFeaturesForm::showGenParamFinish, this,
        [&] {
            // The spy was connected first, so it has already counted the emission being handled:
            // size is 1 at the first finish and 2 at the second. Leaving at 2 keeps the result of
            // the first reload call.
            if (done.size() > 1)
                return;
            CConfiguration::instance()->showChunkData = true;
            // Runs inside the emission through the direct connection, so the reload is asked for
            // before control returns to the event loop and while the load thread may still be
            // asleep.
            reloaded = rig.form->reloadProperties();
        },
        Qt::DirectConnection);
    // The second finish proves that the reload asked for in the handler really loaded and was not
    // lost.
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 2, 20000);
    g_holdLoadEnd = false;
    pellorSetDebugOutputHook(nullptr);
    setLogLevel(4);
    QVERIFY(reloaded);
    QVERIFY(!rig.form->isLoading());
    QVERIFY(rig.property("ExposureTime"));
    CConfiguration::instance()->showChunkData = false;
}

void TstForm::escapeDoesNotClose()
{
    treetest::Rig rig;
    QVERIFY(rig.build());
    rig.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.form.get()));
    // Sent only after the window is exposed, so that being visible afterwards says something about
    // the key.
    QTest::keyClick(rig.form.get(), Qt::Key_Escape);
    QVERIFY(rig.form->isVisible());
}

// Each form is destroyed while its load is still under way. The closing log lines are the evidence
// that the destructor let the threads finish: three forms must leave three lines for each of the
// three threads.
void TstForm::destroyDuringLoadJoinsThreads()
{
    treetest::Rig rig;
    QVERIFY(rig.device);
    LogCapture log;
    for (int i = 0; i < 3; ++i) {
        auto form = std::make_unique<CPropertyFeaturesForm>(rig.device);
        QVERIFY(form->isLoading());
        form.reset(); // waits for every thread
    }
    const QStringList lines = log.take();
    QCOMPARE(lines.filter("CUpdateParamThread run end").size(), 3);
    QCOMPARE(lines.filter("CCommandParamDoneStatusThread run end").size(), 3);
    QCOMPARE(lines.filter("CLoadPropertiesThread run end").size(), 3);
}

// The value is changed on the camera without the form being told, then the row is selected.
// Nothing is awaited between selection and comparison, so the selection itself has to bring in
// 70.5.
void TstForm::selectionShowsDescription()
{
    treetest::Rig rig;
    QVERIFY(rig.build());
    QtTreePropertyBrowser* b = rig.form->browser();
    QtProperty* p = rig.property("TestFloatRange");
    rig.camera()->setValueFromOtherClient("TestFloatRange", "70.5");
    b->setCurrentItem(b->items(p).value(0));
    QVERIFY(rig.form->findChild<QTextEdit*>("txtTag")->toPlainText().contains("TestFloatRange"));
    QCOMPARE(rig.form->floatManager()->value(p), 70.5); // refreshed at once
}

void TstForm::expandButtonTogglesAll()
{
    treetest::Rig rig;
    QVERIFY(rig.build());
    QtTreePropertyBrowser* b = rig.form->browser();
    auto* button = rig.form->findChild<QToolButton*>("btnExpand");
    button->click();
    // A nested row is checked beside the first top-level one, so expanding or collapsing only the
    // top level would not pass.
    QtBrowserItem* deep = b->items(rig.property("TestControl")).value(0);
    QVERIFY(b->isExpanded(deep));
    QVERIFY(b->isExpanded(b->topLevelItems().first()));
    button->click();
    QVERIFY(!b->isExpanded(deep));
    QVERIFY(!b->isExpanded(b->topLevelItems().first()));
}

void TstForm::screens_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("filter");
    QTest::newRow("G3 Guru") << "SimReader-G3.json" << "";
    QTest::newRow("G3 Exposure") << "SimReader-G3.json" << "Exposure";
    QTest::newRow("G1 Guru") << "SimReader-G1.json" << "";
    QTest::newRow("G1 Exposure") << "SimReader-G1.json" << "Exposure";
}

// Saves a picture of the tree for each description, once with a filter and once without, and fails
// if no file name comes back.
void TstForm::screens()
{
    QFETCH(QString, description);
    QFETCH(QString, filter);
    // Named so that the pointer handed to the rig stays valid as long as the rig does.
    const QByteArray d = description.toLatin1();
    treetest::Rig rig(d.constData());
    QVERIFY(rig.build(2));
    rig.form->resize(520, 760); // the offscreen screen is narrow: contents are 500 wide
    rig.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.form.get()));
    if (!filter.isEmpty()) {
        rig.form->findChild<QLineEdit*>("lineEditKey")->setText(filter);
        QtTreePropertyBrowser* b = rig.form->browser();
        // Opens the rows below each match too, so that the picture shows them and ExposureTime can
        // be selected.
        for (QtBrowserItem* top : b->topLevelItems())
            rig.form->expandChildren(top);
        b->setCurrentItem(b->items(rig.property("ExposureTime")).value(0));
    } else {
        QtTreePropertyBrowser* b = rig.form->browser();
        b->setExpanded(b->topLevelItems().first(), true);
    }
    // Lets pending layout and painting finish before the window is captured.
    QApplication::processEvents();
    // section keeps the part before the first dot, so SimReader-G3.json with the filter Exposure
    // gives propertytree_SimReader-G3_Exposure; a row without a filter ends in Guru.
    const QString name = QString("propertytree_%1_%2")
                             .arg(description.section('.', 0, 0), filter.isEmpty() ? "Guru" : filter);
    QVERIFY(!testsupport::saveScreen(rig.form.get(), name).isEmpty());
}

QTEST_MAIN(TstForm)
#include "tst_form.moc"
