// The configuration views of the whole window follow the reader: a training result
// saved from the prompt, the page's Save and a switch of configuration show at once in
// the management panel, the switching panel and the overview, with the management
// panel expanded or collapsed. The reader is connected from the device list, as a user
// does (its connect runs on the connect thread).
#include "EndToEnd.h"
#include "LogCapture.h"

#include "LogicProcessor/MultiConfig/MultiCfgJsonData.h"
#include "UnitDeviceList/DiscoveryDevicesForm.h"
#include "UnitCentralWidget/CentralWidget.h"
#include "UnitCentralWidget/Pages/AutoSetting.h"
#include "UnitCentralWidget/Pages/ConfigManagement.h"
#include "UnitClientSetting/TrainingStartPrompt.h"
#include "UnitMultiConfig/ConfigBase.h"
#include "UnitMultiConfig/ConfigChangeForm.h"
#include "UnitMultiConfig/ConfigGroup.h"
#include "UnitMultiConfig/ConfigManagerForm.h"
#include "UnitMultiConfig/ConfigModifyForm.h"
#include "UnitMultiConfig/ConfigSetting.h"
#include "UnitMultiConfig/ConfigShowForm.h"
#include "UnitMultiConfig/MultiControl.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>

#include <cmath>

using mwtest::Rig;

namespace {

const QString kExposure = QStringLiteral("ExposureTime");

// One configuration as the reader stores it.
struct Stored {
    QString name;
    double exposure = -1;
};

QList<Stored> readerConfigurations(const CRvDevicePtr& device)
{
    std::vector<uint8_t> bytes;
    QList<Stored> out;
    if (!device || device->readGeneralData(0x70001, bytes) != 0)
        return out;
    SMultiCfgData data;
    CMultiCfgJsonData parser;
    if (!parser.parseJsonData(QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())), data))
        return out;
    for (std::size_t i = 0; i < data.configs.size() && i < data.paramLists.size(); ++i) {
        if (!data.configs[i].isConfigured())
            continue;
        Stored s;
        s.name = QString::fromStdString(data.configs[i].nameNode.value);
        for (const SMultiCfgGroup& g : data.paramLists[i].groups)
            for (const SMultiCfgParamNode& n : g.params)
                if (QString::fromStdString(n.name) == kExposure)
                    s.exposure = n.number();
        out << s;
    }
    return out;
}

QStringList names(const QList<Stored>& list)
{
    QStringList out;
    for (const Stored& s : list)
        out << s.name;
    return out;
}

// The stored exposure a column of the overview shows.
double shownExposure(CConfigGroup* column)
{
    if (!column)
        return -1;
    for (CConfigBase* base : column->groups())
        if (CMultiBaseControl* control = base->control(kExposure))
            return control->paramNode().number();
    return -1;
}

bool same(double a, double b) { return std::fabs(a - b) < 0.01; }

class Window {
public:
    explicit Window(Rig& r) : rig(r) {}

    // `connectAll`: the device list's "Connect all" (its connects run on a thread of their
    // own); else a double-click on the reader's row.
    bool open(const char* serial, const char* ip, bool connectAll)
    {
        const QString key = rig.readers.addGigE(serial, ip);
        camera = rig.readers.camera(key);
        // The tuning commands search over the picture: a small one keeps that cheap.
        if (!camera || !camera->setImageSize(320, 240)) {
            qWarning("no simulated reader");
            return false;
        }
        w = rig.show();
        device = rig.readers.device(key);
        if (connectAll) {
            auto* list = w->findChild<CDiscoveryDevicesForm*>();
            CDeviceManager::instance()->refreshDevices();
            if (!list || !QTest::qWaitFor([&] { return list->findDeviceItem(device) != nullptr; }, 10000))
                return false;
            list->findChild<QPushButton*>(QStringLiteral("btnConnectAll"))->click();
            QTest::qWaitFor([this] { return device->isConnected(); }, 10000);
            if (!QTest::qWaitFor([] { return !CDeviceManager::instance()->isConnectingAll(); }, 10000))
                return false;
            // "Connect all" chooses no reader: a click on its pane does.
            CMultiVideoForm* grid = rig.ui().videoManagerForm->ui()->videoGridForm;
            if (!QTest::qWaitFor([&] { return e2e::paneOf(grid, device); }, 10000))
                return false;
            w->OnSelectDevice(device);
        } else {
            e2e::connectFromDeviceList(rig, device);
        }
        if (!device || !device->isConnected()) {
            qWarning("the reader did not connect from the device list");
            return false;
        }
        // The model reads the reader's configurations as the connect completes.
        if (!QTest::qWaitFor([this] { return device->isMultiConfigLoaded(); }, 5000)) {
            qWarning("no configurations read");
            return false;
        }
        // The connect chooses the reader; its pane shows it before the user goes on.
        CMultiVideoForm* grid = rig.ui().videoManagerForm->ui()->videoGridForm;
        if (w->currentDevice() != device || !QTest::qWaitFor([&] { return e2e::paneOf(grid, device); }, 10000)) {
            qWarning("the reader is not chosen or has no pane");
            return false;
        }
        rig.ui().videoManagerForm->ui()->btnSingleDevice->click();
        QTest::qWait(300);
        bar = rig.ui().customTitleWidget->form();
        return showConfigPage();
    }
    bool showConfigPage()
    {
        bar->btnCfgManagement->click();
        if (QTest::qWaitFor([this] {
                page = rig.ui().centralWidget->configPage(device);
                return page && page->isVisible() && overview() && overview()->isVisible();
            }, 10000))
            return true;
        qWarning("configuration page %p shown %d, overview %p shown %d", static_cast<void*>(page),
                 page && page->isVisible(), static_cast<void*>(overview()), overview() && overview()->isVisible());
        return false;
    }
    CConfigManagerForm* overview() const { return rig.ui().configSetting->findChild<CConfigManagerForm*>(); }
    CConfigShowForm* columns() const
    {
        return overview() ? overview()->findChild<CConfigShowForm*>(QStringLiteral("cfgShowForm")) : nullptr;
    }
    CConfigGroup* savedGroup() const
    {
        return overview() ? overview()->findChild<CConfigGroup*>(QStringLiteral("saveCfgGroup")) : nullptr;
    }
    template <typename T>
    T* in(QWidget* parent, const char* name) const { return parent->findChild<T*>(QLatin1String(name)); }

    QStringList managed() const
    {
        QStringList out;
        for (CConfigModifyLabel* row : page->modifyForm()->rows())
            out << in<QLabel>(row, "label_name")->text();
        return out;
    }
    QStringList switched() const
    {
        QStringList out;
        for (CConfigChangeLabel* row : page->changeForm()->rows())
            out << row->configNameText();
        return out;
    }
    QStringList overviewed() const
    {
        overview()->showCount(); // a form not shown yet fills now
        QStringList out;
        for (CConfigGroup* column : columns()->groups())
            out << column->title();
        return out;
    }
    // The three views each list `expected`.
    bool allShow(const QStringList& expected) const
    {
        return QTest::qWaitFor([&] { return managed() == expected && switched() == expected && overviewed() == expected; },
                               5000);
    }
    QString describe() const
    {
        return QStringLiteral("management %1, switching %2, overview %3")
            .arg(managed().join('|'), switched().join('|'), overviewed().join('|'));
    }
    void setManagementExpanded(bool expanded)
    {
        CConfigModifyForm* panel = page->modifyForm();
        if (panel->isExpanded() != expanded)
            in<QToolButton>(panel, expanded ? "btn_expand" : "btn_collpase")->click();
    }

    // "Begin AutoTune" on the Auto Tune page; the prompt that runs it, or null.
    CTrainingStartPrompt* beginAutoTune()
    {
        bar->btnAutoTune->click();
        CAutoSetting* tune = nullptr;
        if (!QTest::qWaitFor([&] { return (tune = w->findChild<CAutoSetting*>()) && tune->isVisible(); }, 15000))
            return nullptr;
        in<QPushButton>(tune, "btn_AutoTune")->click();
        return w->trainingPrompt();
    }
    // The reader's codes per frame, bar codes and 2-D codes.
    QString codeCounts() const
    {
        int64_t bar = -1, matrix = -1;
        device->getParamIntValue(QStringLiteral("BarCodeDeCodeNum"), bar);
        device->getParamIntValue(QStringLiteral("DecodeNum"), matrix);
        return QStringLiteral("%1/%2").arg(bar).arg(matrix);
    }

    // Auto Tune from its page, then "Save" on the prompt into `target`.
    bool trainAndSaveInto(const QString& target)
    {
        CTrainingStartPrompt* prompt = beginAutoTune();
        if (!prompt)
            return false;
        QPushButton* ok = in<QPushButton>(prompt, "btnOk");
        // The search decodes pictures: how long it takes follows the machine's load.
        if (!QTest::qWaitFor([&] { return prompt->isVisible() && ok->isVisible() && ok->text() == "Save"; }, 60000))
            return false;
        auto* list = in<QComboBox>(prompt, "configName");
        const int entry = list->findText(target);
        if (entry < 0)
            return false;
        list->setCurrentIndex(entry);
        testsupport::saveScreen(prompt, QStringLiteral("configviews-prompt-save-%1").arg(target));
        ok->click();
        return !prompt->isVisible();
    }

    Rig& rig;
    MainWindow* w = nullptr;
    CRvDevicePtr device;
    testsupport::SimReaders::SimCamera camera;
    const CCustomTitleWidget::Form* bar = nullptr;
    CConfigManagement* page = nullptr;
};

void keepScreens(Window& v, const QString& name)
{
    QTest::qWait(30);
    testsupport::saveScreen(v.page, QStringLiteral("configviews-%1-page").arg(name));
    testsupport::saveScreen(v.overview(), QStringLiteral("configviews-%1-overview").arg(name));
}

} // namespace

class TestConfigViews : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { mwtest::applySkin(); }

    void trainingSaveIsShownInEveryView_data();
    void trainingSaveIsShownInEveryView();
    void pageSaveAndSwitchAreShownInEveryView_data();
    void pageSaveAndSwitchAreShownInEveryView();
    void readerWithoutStoreIsOfferedNoSave();
    void importSavedIsShownAsSaved();
    void autoTuneGivesCodeCountsBack_data();
    void autoTuneGivesCodeCountsBack();
};

void TestConfigViews::trainingSaveIsShownInEveryView_data()
{
    QTest::addColumn<bool>("connectAll");
    QTest::addColumn<bool>("expanded");
    QTest::newRow("row connect, management collapsed") << false << false;
    QTest::newRow("row connect, management expanded") << false << true;
    QTest::newRow("connect all, management collapsed") << true << false;
    QTest::newRow("connect all, management expanded") << true << true;
}

// Before: the reader stored the result (Config2 at the tuned exposure), but the views
// went on showing Config1 alone, and Config1 at its old value, until a restart.
void TestConfigViews::trainingSaveIsShownInEveryView()
{
    QFETCH(bool, connectAll);
    QFETCH(bool, expanded);
    Rig rig;
    Window v(rig);
    QVERIFY(v.open("CV-TRAIN", "127.0.0.71", connectAll));
    v.setManagementExpanded(expanded);
    QVERIFY2(v.allShow({"Config1"}), qPrintable(v.describe()));
    const double factory = readerConfigurations(v.device).value(0).exposure;

    // A new configuration.
    QVERIFY(v.trainAndSaveInto(QStringLiteral("Config2")));
    QVERIFY(v.showConfigPage());
    QCOMPARE(names(readerConfigurations(v.device)), QStringList({"Config1", "Config2"}));
    QVERIFY2(v.allShow({"Config1", "Config2"}), qPrintable(v.describe()));
    const double tuned = readerConfigurations(v.device).value(1).exposure;
    QVERIFY2(!same(tuned, factory), "the tuning left the exposure as it was: the test shows nothing");
    QTRY_VERIFY(same(shownExposure(v.columns()->groups().value(1)), tuned));
    QCOMPARE(v.page->modifyForm()->isExpanded(), expanded);
    const QString tag = QStringLiteral("%1-%2").arg(connectAll ? "all" : "row", expanded ? "expanded" : "collapsed");
    keepScreens(v, "training-new-" + tag);

    // The enabled configuration, at the tuned value: its column and the saved group.
    QVERIFY(v.trainAndSaveInto(QStringLiteral("Config1")));
    QVERIFY(v.showConfigPage());
    QCOMPARE(readerConfigurations(v.device).value(0).exposure, tuned);
    QVERIFY2(v.allShow({"Config1", "Config2"}), qPrintable(v.describe()));
    QTRY_VERIFY(same(shownExposure(v.columns()->groups().value(0)), tuned));
    QTRY_VERIFY(same(shownExposure(v.savedGroup()), tuned));

    // Still so after leaving the page and expert mode and coming back.
    v.bar->btnExitConfig->click();
    rig.ui().videoManagerForm->ui()->btnSingleDevice->click();
    QVERIFY(v.showConfigPage());
    QVERIFY2(v.allShow({"Config1", "Config2"}), qPrintable(v.describe()));
    keepScreens(v, "training-existing-" + tag);
    v.bar->btnExitConfig->click();
    v.device->stopStream();
}

void TestConfigViews::pageSaveAndSwitchAreShownInEveryView_data()
{
    QTest::addColumn<bool>("connectAll");
    QTest::addColumn<bool>("expanded");
    QTest::newRow("row connect, management collapsed") << false << false;
    QTest::newRow("connect all, management expanded") << true << true;
}

// The page's Save (collapsed) or a row's Save (expanded), then a switch to Config2.
void TestConfigViews::pageSaveAndSwitchAreShownInEveryView()
{
    QFETCH(bool, connectAll);
    QFETCH(bool, expanded);
    Rig rig;
    Window v(rig);
    QVERIFY(v.open("CV-SAVE", "127.0.0.72", connectAll));
    v.setManagementExpanded(true);
    v.in<QToolButton>(v.page->modifyForm(), "btn_addNew")->click();
    QVERIFY2(v.allShow({"Config1", "Config2"}), qPrintable(v.describe()));
    v.setManagementExpanded(expanded);

    double exposure = 0;
    QVERIFY(v.device->getParamDoubleValue(kExposure, exposure));
    exposure += 1000;
    QVERIFY(v.device->setParamDoubleValue("ExposureTime", exposure));
    QToolButton* save = expanded ? v.in<QToolButton>(v.page->modifyForm()->rows().value(0), "btn_curCfgSav")
                                 : v.in<QToolButton>(v.page, "btnCfgSave");
    QVERIFY(save && save->isEnabled());
    save->click();
    QTRY_COMPARE(readerConfigurations(v.device).value(0).exposure, exposure);
    QTRY_VERIFY(same(shownExposure(v.columns()->groups().value(0)), exposure));
    QTRY_VERIFY(same(shownExposure(v.savedGroup()), exposure));
    keepScreens(v, QStringLiteral("page-save-%1").arg(expanded ? "expanded" : "collapsed"));

    // A switch to Config2 from its row: every view marks it, the saved group shows it.
    v.setManagementExpanded(true);
    CConfigModifyLabel* second = v.page->modifyForm()->rows().value(1);
    v.in<QToolButton>(second, "btn_cfgEnabl")->click();
    v.setManagementExpanded(expanded);
    QTRY_COMPARE(v.in<QToolButton>(second, "btn_cfgEnabl")->text(), QStringLiteral("Enabled"));
    QCOMPARE(v.in<QToolButton>(v.page->modifyForm()->rows().value(0), "btn_cfgEnabl")->text(), QStringLiteral("Enable"));
    QTRY_VERIFY(v.columns()->groups().value(1)->configureCheckBox()->isChecked());
    QVERIFY(!v.columns()->groups().value(0)->configureCheckBox()->isChecked());
    const double secondExposure = readerConfigurations(v.device).value(1).exposure;
    QTRY_VERIFY(same(shownExposure(v.savedGroup()), secondExposure));
    keepScreens(v, QStringLiteral("switch-%1").arg(expanded ? "expanded" : "collapsed"));
    v.bar->btnExitConfig->click();
    v.device->stopStream();
}

// SimReader-G1 keeps no configurations: Auto Tune's "Start Configuration" ends with the
// result and "OK", never with a "Save" the reader would refuse.
void TestConfigViews::readerWithoutStoreIsOfferedNoSave()
{
    Rig rig;
    const QString key = rig.readers.addGigE("CV-G1", "127.0.0.74", "SimReader-G1.json");
    testsupport::SimReaders::SimCamera camera = rig.readers.camera(key);
    QVERIFY(camera && camera->setImageSize(320, 240));
    MainWindow* w = rig.show();
    const CRvDevicePtr device = rig.readers.device(key);
    e2e::connectFromDeviceList(rig, device);
    QVERIFY(!device->isMultiConfigLoaded());
    CMultiVideoForm* grid = rig.ui().videoManagerForm->ui()->videoGridForm;
    QTRY_VERIFY_WITH_TIMEOUT(w->currentDevice() == device && e2e::paneOf(grid, device), 10000);
    rig.ui().videoManagerForm->ui()->btnSingleDevice->click();
    QTest::qWait(300);
    const CCustomTitleWidget::Form* bar = rig.ui().customTitleWidget->form();
    bar->btnAutoTune->click();
    CAutoSetting* tune = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((tune = w->findChild<CAutoSetting*>()) && tune->isVisible(), 15000);
    auto* start = tune->findChild<QAbstractButton*>(QStringLiteral("btn_startAutoTune"));
    QVERIFY(start && start->isVisible() && start->isEnabled());
    camera->clearWriteLog();
    const int boxes = rig.answers.count(QStringLiteral("box"));
    start->click();
    CTrainingStartPrompt* prompt = w->trainingPrompt();
    auto* ok = prompt->findChild<QPushButton*>(QStringLiteral("btnOk"));
    QTRY_VERIFY_WITH_TIMEOUT(prompt->isVisible() && ok->isVisible(), 60000);
    testsupport::saveScreen(prompt, QStringLiteral("configviews-prompt-no-store"));
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QVERIFY(!prompt->findChild<QComboBox*>(QStringLiteral("configName"))->isVisible());
    QCOMPARE(prompt->findChild<QLabel*>(QStringLiteral("lbPromptInfo_result"))->text(), QStringLiteral("Train Success!"));
    ok->click();
    QVERIFY(!prompt->isVisible());
    QVERIFY(!mwtest::writeLog(camera).join('|').contains(QStringLiteral("SwitchCfgStore")));
    QCOMPARE(rig.answers.count(QStringLiteral("box")), boxes); // nothing refused
    bar->btnExitConfig->click();
    device->stopStream();
}

// Before: after an import and its save ("Save data successfully."), the current group kept
// the imported values red as unsaved and the saved group showed the old ones until a
// restart, though the reader had stored them.
void TestConfigViews::importSavedIsShownAsSaved()
{
    Rig rig;
    Window v(rig);
    QVERIFY(v.open("CV-IMPORT", "127.0.0.74", false));
    QTemporaryDir dir;
    const QString file = dir.filePath("params.xml");
    QCOMPARE(v.device->saveParamsToFile(file.toStdString(), false), 0);
    QFile exported(file);
    QVERIFY(exported.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(exported.readAll());
    exported.close();
    const QRegularExpression value(QStringLiteral("(?<=<ExposureTime type=\"float\" value=\")[^\"]*"));
    QVERIFY(text.contains(value));
    text.replace(value, QStringLiteral("2500.000000"));
    QVERIFY(exported.open(QIODevice::WriteOnly | QIODevice::Truncate));
    exported.write(text.toUtf8());
    exported.close();

    const auto exposureOf = [](CConfigGroup* group) -> CMultiBaseControl* {
        for (CConfigBase* base : group ? group->groups() : QVector<CConfigBase*>())
            if (CMultiBaseControl* c = base->control(kExposure))
                return c;
        return nullptr;
    };
    CMultiBaseControl* saved = exposureOf(v.savedGroup());
    CMultiBaseControl* live = exposureOf(v.overview()->curCfgGroup());
    QVERIFY(saved && live);
    const double before = saved->paramNode().number();
    QVERIFY(!same(before, 2500));
    QTRY_COMPARE_WITH_TIMEOUT(live->nameLabel()->styleSheet(), QStringLiteral("color:#000000;"), 15000);
    auto* import = v.in<QToolButton>(v.page, "btn_Import");
    // The page stops the acquisition, and the button is enabled once it has stopped.
    QVERIFY2(QTest::qWaitFor([&] { return import->isEnabled(); }, 60000),
             qPrintable(QStringLiteral("import disabled, stream open %1").arg(v.device->isStreamOpened())));
    rig.answers.file = file;

    // Imported, not saved: red as unsaved, the saved group as it was.
    rig.answers.button = QStringLiteral("btnCancel");
    import->click();
    QVERIFY2(rig.answers.texts().join('|').contains("Do you need to save the current properties?"),
             qPrintable(rig.answers.texts().join('|')));
    QTRY_COMPARE_WITH_TIMEOUT(live->nameLabel()->styleSheet(), QStringLiteral("color:#FF0000;"), 15000);
    QVERIFY(same(saved->paramNode().number(), before));

    // Imported and saved: the saved group holds the value, nothing is red.
    rig.answers.runs.clear();
    rig.answers.button = QStringLiteral("btnOK");
    import->click();
    QVERIFY2(rig.answers.texts().join('|').contains("Save data successfully."), qPrintable(rig.answers.texts().join('|')));
    QTRY_VERIFY_WITH_TIMEOUT(same(saved->paramNode().number(), 2500), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(live->nameLabel()->styleSheet(), QStringLiteral("color:#000000;"), 15000);
    keepScreens(v, "import-saved");
    v.bar->btnExitConfig->click();
    v.device->stopStream();
}

void TestConfigViews::autoTuneGivesCodeCountsBack_data()
{
    QTest::addColumn<QString>("end"); // how the prompt is left
    QTest::newRow("Cancel on the save screen") << "btnCancelSave";
    QTest::newRow("Save into its configuration") << "btnOk";
    QTest::newRow("Cancel while it runs") << "btnCancel";
}

// Before: the tuning set the reader's codes per frame to the one code it aims at, and
// kept them there after a Cancel; "Exit Setting" then saved them.
void TestConfigViews::autoTuneGivesCodeCountsBack()
{
    QFETCH(QString, end);
    Rig rig;
    Window v(rig);
    QVERIFY(v.open("CV-COUNTS", "127.0.0.73", false));
    QVERIFY(v.camera->setValueFromOtherClient("BarCodeDeCodeNum", "4"));
    QVERIFY(v.camera->setValueFromOtherClient("DecodeNum", "3"));
    QTRY_COMPARE_WITH_TIMEOUT(v.codeCounts(), QStringLiteral("4/3"), 15000);
    LogCapture log;
    CTrainingStartPrompt* prompt = v.beginAutoTune();
    QVERIFY(prompt);
    auto* ok = v.in<QPushButton>(prompt, "btnOk");
    if (end == QLatin1String("btnCancel")) {
        QTRY_VERIFY_WITH_TIMEOUT(prompt->isVisible(), 15000);
        v.in<QPushButton>(prompt, "btnCancel")->click();
        QTRY_VERIFY_WITH_TIMEOUT(ok->isVisible(), 15000);
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QCOMPARE(v.codeCounts(), QStringLiteral("4/3"));
        ok->click();
    } else {
        // The search decodes pictures: how long it takes follows the machine's load.
        QTRY_VERIFY_WITH_TIMEOUT(prompt->isVisible() && ok->isVisible() && ok->text() == "Save", 60000);
        // The tuning's end: the counts are the reader's again before anything is stored.
        QCOMPARE(v.codeCounts(), QStringLiteral("4/3"));
        const QStringList given = log.take().filter(QStringLiteral("AutoTune set"));
        QVERIFY2(given.join('|').contains(QStringLiteral("set BarCodeDeCodeNum to 1: given back 4")) &&
                     given.join('|').contains(QStringLiteral("set DecodeNum to 1: given back 3")),
                 qPrintable(given.join('|')));
        testsupport::saveScreen(prompt, QStringLiteral("configviews-autotune-counts-given-back"));
        v.in<QPushButton>(prompt, qPrintable(end))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!prompt->isVisible(), 15000);
        QCOMPARE(v.codeCounts(), QStringLiteral("4/3"));
    }
    // "Exit Setting" saves what the reader holds.
    rig.answers.button = QStringLiteral("btnOK");
    v.bar->btnExitConfig->click();
    QTRY_COMPARE_WITH_TIMEOUT(v.codeCounts(), QStringLiteral("4/3"), 15000);
    v.device->stopStream();
}

QTEST_MAIN(TestConfigViews)
#include "tst_config_views.moc"
