/*
 * Runs the read-result panel: it builds the pages, switches between them and keeps the state of
 * the device now shown. Page changes go through the on_..._clicked slots, which changeModel() and
 * onPushButtonClicked() trigger by clicking the buttons, so that button state, page index and
 * enabled actions change together. m_currentDevice ties the rest: clearCurrentShow() switches it
 * along with statistics and record files, setCurrentDevice() takes on a device while there is
 * none, and removeDevice() lets it go. Separately, onLoadImageEvent() stores input names under a
 * lock for pendingInputName().
 */
#include "UnitHistoryWidget/HistoryWidget.h"
#include "Utils/DataFolders.h"

#include "LogicProcessor/Device/CameraDevice.h"
#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Core/ProcessLogicParam.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "UnitCentralWidget/Controls/Control.h"
#include "UnitHistoryWidget/HistoryRecordForm.h"
#include "UnitHistoryWidget/ImageShowDlg.h"

#include "Pellor.h"

#include <QAction>
#include <QActionGroup>
#include <QBoxLayout>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QShowEvent>
#include <QStandardItemModel>

void registerQualityMetaType()
{
    // Run-time registration lets Qt carry the type by name, as queued signal arguments need.
    qRegisterMetaType<SAIM_DPM_Quality>("SAIM_DPM_Quality");
}

namespace {
// The comma expression runs the registration during static initialization and then yields 0; the
// constant itself carries no information.
const int kRegistered = (registerQualityMetaType(), 0);
} // namespace

// The order matters: widgets exist after setupUi(), clicks have an effect once the slots are
// connected, and the event subscription comes last because its callback can arrive on another
// thread.
CHistoryWidget::CHistoryWidget(QWidget* parent) : QWidget(parent), ui(new Ui::QHistoryRecord)
{
    Q_UNUSED(kRegistered);
    // Registering the same type again just returns its existing id, so the repeated call does no
    // harm.
    registerQualityMetaType();
    ui->setupUi(this);
    // Connects the on_<object>_<signal> slots by object name. The clicks just below rely on it,
    // since they set up the first page through those slots.
    QMetaObject::connectSlotsByName(this);

    // 1. History page, expanded.
    ui->btnHistory->click();
    ui->btnExpand->click();
    ui->btn_quality->hide();

    // 2. History list and its filter.
    initHistoryTree();
    m_filterMenu = new QMenu(this);
    m_filterMenu->setObjectName(QStringLiteral("historyFilterMenu"));
    m_filterGroup = new QActionGroup(this);
    m_filterGroup->setExclusive(true);
    static const char* const kFilters[] = {"All",         "Complete",     "Partial",      "NoRead",
                                           "PhaseComplete", "PhaseNoRead", "PhasePartial", "PhaseFail"};
    for (const char* key : kFilters) {
        QAction* a = m_filterMenu->addAction(tr(key));
        a->setCheckable(true);
        // The data keeps the untranslated key, so a filter can be recognised whatever language its
        // caption is in.
        a->setData(QString::fromLatin1(key));
        m_filterGroup->addAction(a);
        m_filterActions << a;
    }
    // setChecked() does not emit the group's triggered signal, so choosing "All" here starts no
    // filtering.
    m_filterActions.first()->setChecked(true);
    ui->btnFilter->setMenu(m_filterMenu);
    ui->btnFilter->setPopupMode(QToolButton::InstantPopup);
    connect(m_filterGroup, &QActionGroup::triggered, this, &CHistoryWidget::onFilterChanged);
    connect(ui->treeWidget, &QTreeWidget::itemDoubleClicked, this, &CHistoryWidget::onTreeItemDoubleClicked);
    connect(ui->treeWidget, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { onTreeItemCurrentItemChanged(current); });

    // 3. Statistics menu.
    m_statisticsMenu = new QMenu(this);
    m_statisticsMenu->setObjectName(QStringLiteral("statisticsMenu"));
    m_resetAction = m_statisticsMenu->addAction(tr("Statistics Reset"));
    connect(m_resetAction, &QAction::triggered, this, &CHistoryWidget::onStatisticsResetTriggered);
    ui->treeView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->treeView, &QWidget::customContextMenuRequested, this, &CHistoryWidget::onStatisticsContextMenu);

    // 4. Side panel; the quality and auto-tune pages are made when first shown or filled.
    ui->scrollArea->hide();
    ui->scrollArea->setWidgetResizable(true);
    // Builds a page at the moment it becomes current, whichever code switched to it. The signal
    // comes only when the index really changes.
    connect(ui->stackedWidget_2, &QStackedWidget::currentChanged, this, [this](int index) {
        if (index == kScorePage)
            scorePage();
        else if (index == kTunePage)
            tunePage();
    });

    // 5.
    initStatisticsModel();
    for (int c : {0, 2, 4, 6})
        ui->TuneModel_tree->setColumnWidth(c, 200);
    for (int c : {1, 3, 5}) // the narrow columns keep their captions whole
        ui->TuneModel_tree->setColumnWidth(
            c, qMax(ui->TuneModel_tree->columnWidth(c), ui->TuneModel_tree->header()->sectionSizeHint(c)));
    ui->btnAutoTune->hide();
    ui->btnOutputResult->hide();

    // 6.
    CEventCenter::instance()->subscribeEvent(LoadImageEventName(), loadImageCallback());
}

CHistoryWidget::~CHistoryWidget()
{
    // The callback may be running on the image input thread; this waits for it.
    CEventCenter::instance()->unsubscribeEvent(LoadImageEventName(), loadImageCallback());
    // From here on no event callback can reach the object, so its members can be taken down one by
    // one.
    closeRecordFiles();
    delete m_imageViewer;
    m_imageViewer = nullptr;
    clearTuneLabels();
    // The menu is also a child of this widget. Deleting it by hand takes it off the parent's child
    // list, so it is not deleted twice.
    delete m_filterMenu;
    m_filterMenu = nullptr;
    delete ui;
}

// One spelling of the name for subscribing and unsubscribing; if the two differed, the callback
// would outlive the widget.
const char* CHistoryWidget::LoadImageEventName() { return "ZldEventLoadImage"; }

// Builds the callback from the same method and object each time, so the destructor hands over the
// counterpart of what the constructor subscribed.
EventCallback CHistoryWidget::loadImageCallback()
{
    return EventCallback(&CHistoryWidget::onLoadImageEvent, this);
}

// An absolute path from dataFilePath() passes through unchanged, a relative one is resolved
// against the current directory. The trailing slash lets callers append a file name directly.
QString CHistoryWidget::logFolder() const
{
    // "./log/", or "log/" below the user's data folder when the program folder is not writable.
    return QDir::current().absoluteFilePath(tavrin::dataFilePath(QStringLiteral("log"))) + QLatin1Char('/');
}

void CHistoryWidget::setActionButtons(int exportE, int filter, int historyClear, int quality, int statClear,
                                      int statOneClear)
{
    // 1 enable, 0 disable, -1 keep.
    auto apply = [](QWidget* w, int state) {
        // A negative state leaves the widget as it is. Of the other values just 1 enables, so a 2
        // would disable like 0.
        if (state >= 0)
            w->setEnabled(state == 1);
    };
    apply(ui->btnExport, exportE);
    apply(ui->btnFilter, filter);
    apply(ui->btn_history_clear, historyClear);
    apply(ui->btn_quality, quality);
    apply(ui->btn_statistics_clear, statClear);
    apply(ui->btn_statistics_one_clear, statOneClear);
}

void CHistoryWidget::on_btnHistory_clicked()
{
    // Clicking a checkable button can toggle it off; setting it again keeps the button of the
    // current page pressed.
    ui->btnHistory->setChecked(true);
    ui->stackedWidget_2->setCurrentIndex(0);
    setActionButtons(1, 1, 1, 1, 0, 0);
}

// The page depends on the work model: index 3 for WORK_MODEL_NORMAL, index 1 for the others.
// Clearing all statistics is enabled in the normal model alone, clearing one in both cases.
void CHistoryWidget::on_btnstatistic_clicked()
{
    ui->btnstatistic->setChecked(true);
    ui->stackedWidget_2->setCurrentIndex(m_workModel != WORK_MODEL_NORMAL ? 1 : 3);
    setActionButtons(0, 0, 0, 0, m_workModel == WORK_MODEL_NORMAL ? 1 : 0, 1);
}

// Gives access to the widgets of the score page, building them first if needed. Column widths,
// selection mode and rows are set up just when buildScorePage() returns true, so later calls leave
// them alone.
Ui::QHistoryRecord* CHistoryWidget::scorePage()
{
    if (ui->buildScorePage()) {
        for (QTreeWidget* t : {ui->BarTreeWidget, ui->ISOTreeWidget, ui->DPMTreeWidget}) {
            t->setColumnWidth(0, 200);
            t->setColumnWidth(1, 80);
            t->setColumnWidth(2, 80);
            t->setSelectionMode(QAbstractItemView::MultiSelection);
            // Lets the view measure one row and use its height for the others, which is right only
            // while the rows are equally high.
            t->setUniformRowHeights(true);
        }
        initQualityTrees();
    }
    return ui;
}

// Call this instead of using ui directly for widgets of the tune page, since they may not have
// been built yet.
Ui::QHistoryRecord* CHistoryWidget::tunePage()
{
    ui->buildTunePage();
    return ui;
}

void CHistoryWidget::on_btnScoreArea_clicked()
{
    ui->btnScoreArea->setChecked(true);
    // The switch itself makes the page, through the currentChanged handler set up in the
    // constructor.
    ui->stackedWidget_2->setCurrentIndex(kScorePage);
    setActionButtons(0, 0, 0, 0, 0, 0);
}

void CHistoryWidget::on_btnAutoTune_clicked()
{
    ui->btnAutoTune->setChecked(true);
    ui->stackedWidget_2->setCurrentIndex(kTunePage);
    setActionButtons(0, 0, 0, 0, 0, 0);
    // Without a connected device the page is still shown, but its list is not refreshed.
    if (const CRvDevicePtr d = connectedCurrentDevice()) {
        // The score is shown from device version code 3 upwards; with code 2 it is hidden.
        tunePage()->CodeScore->setVisible(d->getDeviceVersionCode() > 2);
        onUpdateTuneList();
    }
}

void CHistoryWidget::on_btnOutputResult_clicked()
{
    ui->btnOutputResult->setChecked(true);
    ui->stackedWidget_2->setCurrentIndex(5);
    // The two -1 values keep both statistics buttons as the previous page left them: coming from
    // statistics in the normal model they stay enabled, coming from history they stay disabled.
    setActionButtons(0, 0, 0, 0, -1, -1);
}

// Shrinks the panel to a bar by fixing its height at 30. btnAutoTune and btnOutputResult are not
// in the list, because onPushButtonClicked() and changeModel() decide about them.
void CHistoryWidget::on_btnCollpase_clicked()
{
    ui->btnExpand->show();
    ui->btnCollpase->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->stackedWidget_2, ui->line_5, ui->btnExport, ui->btnFilter, ui->btnHistory, ui->btnstatistic,
             ui->btnScoreArea, ui->btn_quality, ui->btn_history_clear, ui->btn_statistics_clear,
             ui->btn_statistics_one_clear})
        w->hide();
    setMinimumHeight(30);
    setMaximumHeight(30);
}

// Counterpart of the collapse: the height may again vary between 200 and 1500. btn_quality is
// missing from this list, so expanding does not bring it back.
void CHistoryWidget::on_btnExpand_clicked()
{
    ui->btnCollpase->show();
    ui->btnExpand->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->stackedWidget_2, ui->line_5, ui->btnExport, ui->btnFilter, ui->btnHistory, ui->btnstatistic,
             ui->btnScoreArea, ui->btn_history_clear, ui->btn_statistics_clear, ui->btn_statistics_one_clear})
        w->show();
    setMinimumHeight(200);
    setMaximumHeight(1500);
}

void CHistoryWidget::changeModel(EN_WORK_MODEL model)
{
    // Must be stored before the click below: click() runs on_btnstatistic_clicked() at once, and
    // that slot reads m_workModel to choose the page.
    m_workModel = model;
    ui->btnAutoTune->hide();
    if (model == WORK_MODEL_NORMAL)
        ui->btnstatistic->click();
    else if (model >= WORK_MODEL_QUICK && model <= WORK_MODEL_MULTI_DEVICE)
        ui->btnHistory->click();
}

// First restores the common set of page buttons, then each case changes what differs. The cases
// that call click() also switch the page, so the visible button and the page agree.
void CHistoryWidget::onPushButtonClicked(EN_BUTTON_TYPE type)
{
    ui->btnAutoTune->hide();
    ui->btnOutputResult->hide();
    ui->btnHistory->show();
    ui->btnstatistic->show();
    ui->btnScoreArea->show();
    switch (type) {
    case BUTTON_FULL_PARAM:
        // Offers the auto-tune page but leaves the current page as it is.
        ui->btnAutoTune->show();
        break;
    case BUTTON_TUNE_MODEL:
        ui->btnHistory->hide();
        ui->btnAutoTune->hide();
        ui->btnScoreArea->hide();
        ui->btnstatistic->show();
        ui->btnOutputResult->show();
        ui->btnOutputResult->click();
        break;
    case BUTTON_AUTO_TUNE:
        ui->btnAutoTune->show();
        ui->btnAutoTune->click();
        break;
    default: {
        // Pages 4 and 5 belong to the auto-tune and output buttons, which were hidden above.
        // Staying there would leave a page without its button, so history is opened; other pages
        // stay.
        const int page = ui->stackedWidget_2->currentIndex();
        if (page == 4 || page == 5)
            ui->btnHistory->click();
        break;
    }
    }
}

// Makes the given device the shown one; an empty tag means no device. Switching empties the
// history list and closes the old record files before new ones are opened.
void CHistoryWidget::clearCurrentShow(const QString& deviceTag)
{
    // Same device again: list and statistics stay. A device taken on by setCurrentDevice() arrives
    // here too, and then its files are still to be opened.
    if (deviceTag == m_currentDevice) {
        // Taken on at its connect (setCurrentDevice) without its record files: they open now.
        if (!deviceTag.isEmpty() && !m_recordFile.isOpen()) {
            QDir().mkpath(logFolder());
            creatNewRecordFile();
            if (!m_textRecordFile.isOpen())
                openTextRecordFile();
        }
        return;
    }
    m_currentDevice = deviceTag;
    // Adds a zero entry for a device seen for the first time; an existing entry keeps its counters
    // when the user comes back to the device.
    if (!deviceTag.isEmpty() && !m_statistics.contains(deviceTag))
        m_statistics.insert(deviceTag, SAlgorithmResult());
    refreshStatistics();
    refreshTunePage();
    ui->treeWidget->clear();
    closeRecordFiles();
    if (deviceTag.isEmpty())
        return;
    QDir().mkpath(logFolder());
    creatNewRecordFile();
    openTextRecordFile();
}

// Does not switch devices. With none current, "A" is taken on; a following "B" is ignored, while
// "A" again just refreshes the tune page. Switching from one to another is left to
// clearCurrentShow().
void CHistoryWidget::setCurrentDevice(const QString& deviceTag)
{
    if (deviceTag != m_currentDevice) {
        if (!m_currentDevice.isEmpty())
            return;
        m_currentDevice = deviceTag;
    }
    refreshTunePage();
}

void CHistoryWidget::removeDevice(CCameraDevice* device)
{
    if (!device)
        return;
    // The tag is the key for both the statistics and the current-device test.
    const QString tag = device->getDeviceTag();
    m_statistics.remove(tag);
    refreshStatistics();
    if (tag == m_currentDevice) {
        // An empty tag lets setCurrentDevice() take on the next device.
        m_currentDevice.clear();
        clearTuneLabels();
    }
}

// Repeats the hiding at each show, so the no-code rate stays out of sight even if something made
// it visible in between.
void CHistoryWidget::showEvent(QShowEvent* event)
{
    ui->labelReadNoCodeRate->hide();
    ui->lab_ReadNoCodeRate->hide();
    if (QWidget* line = findChild<QWidget*>(QStringLiteral("lineNoCodeRate")))
        line->hide();
    // The hidden pair gives its share of the row to the others.
    if (auto* row = qobject_cast<QBoxLayout*>(ui->statisticsWidget->layout()))
        row->setStretch(row->count() - 1, 0);
    QWidget::showEvent(event);
}

void CHistoryWidget::retranslateUi()
{
    // Comes first: it sets the captions of the generated widgets, and the calls after it set the
    // texts that are filled in by code.
    ui->retranslateUi(this);
    retranslateHistoryHeader();
    retranslateStatisticsHeader();
    initQualityTrees();
    for (CLabelControl* c : m_labelControls)
        c->readCameraValue();
    // The light entries' captions (tool tip: the selector symbol) in the new language.
    if (const CRvDevicePtr device = connectedCurrentDevice()) {
        for (QLabel* plain : m_plainLightLabels)
            plain->setText(device->translateChildName(QStringLiteral("LightSelector"), plain->toolTip()));
    }
    // The action was created by hand in the constructor, so its text is renewed by hand as well.
    m_resetAction->setText(tr("Statistics Reset"));
}

// Takes commands of the form "word;name". "arm;a.png" sets both the pending and the armed name;
// the following "start;a.png" just clears the armed one, so a pending name used up in between is
// not set again. "start;b.png" without a matching "arm" makes b.png pending itself. Other words
// are ignored.
void CHistoryWidget::onLoadImageEvent(EventPayload& payload)
{
    if (payload.empty())
        return;
    // The cast gives null for another parameter type, and such an event is dropped.
    auto* text = dynamic_cast<Corvan::Logic::StringParam*>(payload.front().get());
    if (!text)
        return;
    const QString command = QString::fromUtf8(text->value.c_str());
    // The split is at the first semicolon, so the name itself may contain more of them.
    const int semicolon = command.indexOf(QLatin1Char(';'));
    if (semicolon < 0)
        return;
    const QString word = command.left(semicolon);
    const QString name = command.mid(semicolon + 1);
    QMutexLocker l(&m_pendingLock);
    // The name is pending from "arm" on: the reader may answer before "start".
    if (word == QLatin1String("arm")) {
        m_pendingInputName = name;
        m_armedInputName = name;
    } else if (word == QLatin1String("start")) {
        if (m_armedInputName == name)
            m_armedInputName.clear();  // pending since "arm", or already recorded
        else
            m_pendingInputName = name;
    }
}

// The returned string is copied while the lock is still held, so the caller's copy cannot be
// changed by a later event.
QString CHistoryWidget::pendingInputName()
{
    QMutexLocker l(&m_pendingLock);
    return m_pendingInputName;
}
