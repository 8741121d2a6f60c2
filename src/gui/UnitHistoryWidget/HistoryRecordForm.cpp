/*
 * Builds the widgets of the read-result panel in code and sets their translated texts. setupUi()
 * has to run first: it makes the button row and a stack of six pages, whose order of adding fixes
 * the indexes 0 to 5, and then calls retranslateUi(). Two pages start as empty containers, which
 * buildScorePage() and buildTunePage() fill on first need, setting their texts as they finish.
 * Since retranslateUi() can run before or after that, the text methods of these two pages return
 * at once while their page is missing.
 */
#include "UnitHistoryWidget/HistoryRecordForm.h"

#include "UIComponent/Dialogs/FormHelpers.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

using tavrin::makeNamed;

namespace {
// The context has to stay the one used in the translation files; a text without a translation
// comes back as given.
QString trHistoryRecordForm(const char* text) { return QCoreApplication::translate("QHistoryRecord", text); }

QFrame* vLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// A column of the auto-tune page: a heading above its content.
QVBoxLayout* column(QWidget* w, QLabel*& heading, const char* headingName)
{
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(6, 6, 6, 6);
    // heading is an out parameter: the caller's member is set here, so that retranslateTunePage()
    // can give the label its text later.
    heading = makeNamed<QLabel>(w, headingName);
    // The dynamic property sets headings apart from ordinary labels, as a style sheet selector can
    // use it.
    heading->setProperty("heading", true);
    v->addWidget(heading);
    return v;
}
} // namespace

namespace Ui {

// Members declared without an initial value, such as treeWidget, hold no usable pointer until this
// method has run.
void QHistoryRecord::setupUi(QWidget* form)
{
    // A name the caller has already given the form is kept.
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("QHistoryRecord"));
    form->resize(840, 315);
    auto* outer = new QVBoxLayout(form);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Button row.
    widgetHistory = makeNamed<QWidget>(form, "widgetHistory");
    auto* row = new QHBoxLayout(widgetHistory);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    buttonGroup = new QButtonGroup(form);
    buttonGroup->setObjectName(QStringLiteral("buttonGroup"));
    buttonGroup->setExclusive(true);
    // Makes one checkable page button. No id is passed to the group, which then hands out negative
    // ones (-2 for the first button, -3 for the second), so a button's id cannot serve as a page
    // index.
    auto page = [&](QToolButton*& b, const char* name) {
        b = makeNamed<QToolButton>(widgetHistory, name);
        b->setCheckable(true);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        buttonGroup->addButton(b);
        row->addWidget(b);
    };
    page(btnstatistic, "btnstatistic");
    page(btnHistory, "btnHistory");
    // Agrees with setCurrentIndex(0) at the end of this method, so that the checked button and the
    // visible page match at the start.
    btnHistory->setChecked(true);
    page(btnScoreArea, "btnScoreArea");
    page(btnAutoTune, "btnAutoTune");
    page(btnOutputResult, "btnOutputResult");
    // The expanding spacer takes the free width, which keeps the page buttons at the left and the
    // small action buttons at the right.
    row->addItem(new QSpacerItem(578, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto action = [&](QPushButton*& b, const char* name) {
        b = makeNamed<QPushButton>(widgetHistory, name);
        b->setFixedSize(24, 24);
        row->addWidget(b);
    };
    action(btn_statistics_one_clear, "btn_statistics_one_clear");
    action(btn_statistics_clear, "btn_statistics_clear");
    action(btn_history_clear, "btn_history_clear");
    action(btn_quality, "btn_quality");
    action(btnExport, "btnExport");
    auto tool = [&](QToolButton*& b, const char* name) {
        b = makeNamed<QToolButton>(widgetHistory, name);
        b->setFixedSize(24, 24);
        row->addWidget(b);
    };
    tool(btnFilter, "btnFilter");
    btnFilter->setIconSize(QSize(18, 15));
    tool(btnExpand, "btnExpand");
    tool(btnCollpase, "btnCollpase");
    outer->addWidget(widgetHistory);

    stackedWidget_2 = makeNamed<QStackedWidget>(form, "stackedWidget_2");

    // 0: history.
    historyWidget = makeNamed<QWidget>(stackedWidget_2, "historyWidget");
    {
        auto* h = new QHBoxLayout(historyWidget);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(0);
        treeWidget = makeNamed<QTreeWidget>(historyWidget, "treeWidget");
        h->addWidget(treeWidget);
        scrollArea = makeNamed<QScrollArea>(historyWidget, "scrollArea");
        scrollArea->setFixedWidth(300);
        // The content follows the width of the area instead of keeping its own size.
        scrollArea->setWidgetResizable(true);
        scrollAreaWidget = makeNamed<QWidget>(scrollArea, "scrollAreaWidget");
        auto* grid = new QGridLayout(scrollAreaWidget);
        labelQualityParam = makeNamed<QLabel>(scrollAreaWidget, "labelQualityParam");
        labelQualityScore = makeNamed<QLabel>(scrollAreaWidget, "labelQualityScore");
        labelQualityGrade = makeNamed<QLabel>(scrollAreaWidget, "labelQualityGrade");
        grid->addWidget(labelQualityParam, 0, 0);
        grid->addWidget(labelQualityScore, 0, 1);
        grid->addWidget(labelQualityGrade, 0, 2);
        // Row 1 takes the spare height, so the three headings in row 0 stay at the top.
        grid->setRowStretch(1, 1);
        scrollArea->setWidget(scrollAreaWidget);
        // Starts hidden; CHistoryWidget::on_btn_quality_clicked() shows and hides it.
        scrollArea->hide();
        h->addWidget(scrollArea);
    }
    stackedWidget_2->addWidget(historyWidget);

    // 1: the five figures.
    statisticsWidget = makeNamed<QWidget>(stackedWidget_2, "statisticsWidget");
    {
        auto* h = new QHBoxLayout(statisticsWidget);
        // Adds one figure, the value above its caption. The last argument asks for a separator
        // after it; the fifth call passes false, so five figures get four lines.
        auto pair = [&](QLabel*& value, const char* valueName, QLabel*& caption, const char* captionName, bool line) {
            auto* v = new QVBoxLayout;
            value = makeNamed<QLabel>(statisticsWidget, valueName);
            value->setAlignment(Qt::AlignCenter);
            value->setMinimumHeight(30);
            caption = makeNamed<QLabel>(statisticsWidget, captionName);
            caption->setAlignment(Qt::AlignCenter);
            caption->setMinimumHeight(80);
            caption->setTextFormat(Qt::RichText);
            QFont f = caption->font();
            f.setPixelSize(18);
            caption->setFont(f);
            // No stretch items: a pair whose labels are hidden takes no room.
            v->addWidget(value);
            v->addWidget(caption);
            h->addLayout(v, 1);
            // Centres the pair in the height of the row instead of spreading it over the full
            // height.
            v->setAlignment(Qt::AlignVCenter);
            if (line) {
                // The separator has no member; where it must be found later, its object name is
                // the handle.
                QFrame* l = vLine(statisticsWidget);
                // The line before the no-read rate goes with it.
                if (qstrcmp(valueName, "labelReadCodeRate") == 0)
                    l->setObjectName(QStringLiteral("lineNoCodeRate"));
                h->addWidget(l);
            }
        };
        pair(labelTotalCountVal, "labelTotalCountVal", lab_ReadCodeTota, "lab_ReadCodeTota", true);
        pair(labelSucceedCountVal, "labelSucceedCountVal", lab_ReadCodeSucceed, "lab_ReadCodeSucceed", true);
        pair(labelFailedCountVal, "labelFailedCountVal", lab_ReadCodeFailed, "lab_ReadCodeFailed", true);
        pair(labelReadCodeRate, "labelReadCodeRate", lab_ReadCodeRate, "lab_ReadCodeRate", true);
        pair(labelReadNoCodeRate, "labelReadNoCodeRate", lab_ReadNoCodeRate, "lab_ReadNoCodeRate", false);
        // The start values are set here and not in retranslateUi(), so a change of language leaves
        // the figures on show as they are.
        for (QLabel* l : {labelTotalCountVal, labelSucceedCountVal, labelFailedCountVal})
            l->setText(QStringLiteral("0"));
        labelReadCodeRate->setText(QStringLiteral("0.00%"));
        labelReadNoCodeRate->setText(QStringLiteral("0.00%"));
    }
    stackedWidget_2->addWidget(statisticsWidget);

    // 2: quality trees, made when first needed.
    scoreArea = makeNamed<QWidget>(stackedWidget_2, "scoreArea");
    // The layout installs itself on scoreArea, and buildScorePage() reaches it through
    // scoreArea->layout(), so the pointer is not kept.
    new QVBoxLayout(scoreArea);
    scoreArea->layout()->setContentsMargins(0, 0, 0, 0);
    stackedWidget_2->addWidget(scoreArea);

    // 3: statistics table.
    statisticsTree = makeNamed<QWidget>(stackedWidget_2, "statisticsTree");
    {
        auto* v = new QVBoxLayout(statisticsTree);
        v->setContentsMargins(0, 0, 0, 0);
        treeView = makeNamed<QTreeView>(statisticsTree, "treeView");
        v->addWidget(treeView);
    }
    stackedWidget_2->addWidget(statisticsTree);

    // 4: auto-tune, made when first needed.
    // The page scrolls in a low panel instead of pressing its rows onto each other.
    AutoTuneScroll = makeNamed<QScrollArea>(stackedWidget_2, "AutoTuneScroll");
    AutoTuneScroll->setFrameShape(QFrame::NoFrame);
    // Lets the content grow with the panel. Until buildTunePage() calls setWidget() this page is
    // an empty scroll area.
    AutoTuneScroll->setWidgetResizable(true);
    stackedWidget_2->addWidget(AutoTuneScroll);

    // 5: output results.
    TuneModel_Wg = makeNamed<QWidget>(stackedWidget_2, "TuneModel_Wg");
    {
        auto* v = new QVBoxLayout(TuneModel_Wg);
        v->setContentsMargins(0, 0, 0, 0);
        TuneModel_tree = makeNamed<QTreeWidget>(TuneModel_Wg, "TuneModel_tree");
        // Has to match the seven header labels set in retranslateUi().
        TuneModel_tree->setColumnCount(7);
        v->addWidget(TuneModel_tree);
    }
    stackedWidget_2->addWidget(TuneModel_Wg);
    outer->addWidget(stackedWidget_2, 1);

    line_5 = tavrin::makeHLine(form, "line_5");
    outer->addWidget(line_5);

    // Comes after the last widget is made, because it writes to widgets of several pages without a
    // null check.
    retranslateUi(form);
    stackedWidget_2->setCurrentIndex(0);
}

// Reads the texts from the translation in force, so it serves the first build as well as a later
// change of language.
void QHistoryRecord::retranslateUi(QWidget* form)
{
    form->setWindowTitle(trHistoryRecordForm("Form"));
    btnstatistic->setText(trHistoryRecordForm("Statistics"));
    btnHistory->setText(trHistoryRecordForm("History"));
    btnScoreArea->setText(trHistoryRecordForm("Quality"));
    btnAutoTune->setText(trHistoryRecordForm("Train Infomation"));
    btnOutputResult->setText(trHistoryRecordForm("Output Results"));
    btn_statistics_one_clear->setToolTip(trHistoryRecordForm("Clear Statistics"));
    btn_statistics_clear->setToolTip(trHistoryRecordForm("Clear All Statistics"));
    btn_history_clear->setToolTip(trHistoryRecordForm("Clear History"));
    btn_quality->setToolTip(trHistoryRecordForm("Quality"));
    btnExport->setToolTip(trHistoryRecordForm("Export"));
    btnFilter->setToolTip(trHistoryRecordForm("ResultFilt"));
    btnExpand->setToolTip(trHistoryRecordForm("Expand"));
    btnCollpase->setToolTip(trHistoryRecordForm("collapse"));
    labelQualityParam->setText(trHistoryRecordForm("Quality Paramter"));
    labelQualityScore->setText(trHistoryRecordForm("Score"));
    labelQualityGrade->setText(trHistoryRecordForm("Grade"));
    // The captions are set to rich text, so the translated word is placed in an HTML paragraph;
    // markup characters in a translation would be interpreted and not shown.
    auto caption = [](const char* text) {
        return QStringLiteral("<html><head/><body><p>%1</p></body></html>").arg(trHistoryRecordForm(text));
    };
    lab_ReadCodeTota->setText(caption("Total"));
    lab_ReadCodeSucceed->setText(caption("Succeed"));
    lab_ReadCodeFailed->setText(caption("Failed"));
    lab_ReadCodeRate->setText(caption("Rate"));
    lab_ReadNoCodeRate->setText(caption("NocodeRate"));
    retranslateScorePage();
    retranslateTunePage();
    TuneModel_tree->setHeaderLabels({trHistoryRecordForm("Tune Time"), trHistoryRecordForm("Time Take"), trHistoryRecordForm("Code Data"), trHistoryRecordForm("Code Score"),
                                     trHistoryRecordForm("Output"), trHistoryRecordForm("Connect Method"), trHistoryRecordForm("Destination")});
}

// A non-null scoreAreaTabWidget marks the page as built: the first call makes it and returns true,
// a later one changes nothing and returns false. The result lets a caller prepare the new trees
// exactly once.
bool QHistoryRecord::buildScorePage()
{
    if (scoreAreaTabWidget)
        return false;
    scoreAreaTabWidget = makeNamed<QTabWidget>(scoreArea, "scoreAreaTabWidget");
    auto tree = [&](QTreeWidget*& t, const char* name) {
        t = makeNamed<QTreeWidget>(scoreAreaTabWidget, name);
        t->setColumnCount(3);
        t->setRootIsDecorated(false);
        // The tab starts without a title. retranslateScorePage() names tabs by index, so the order
        // of the three calls below is tied to the texts there.
        scoreAreaTabWidget->addTab(t, QString());
    };
    tree(BarTreeWidget, "BarTreeWidget");
    tree(ISOTreeWidget, "ISOTreeWidget");
    tree(DPMTreeWidget, "DPMTreeWidget");
    scoreArea->layout()->addWidget(scoreAreaTabWidget);
    retranslateScorePage();
    return true;
}

// Works like buildScorePage(), with AutoTune as the mark that the page exists.
bool QHistoryRecord::buildTunePage()
{
    if (AutoTune)
        return false;
    AutoTune = makeNamed<QWidget>(AutoTuneScroll, "AutoTune");
    auto* h = new QHBoxLayout(AutoTune);
    h->setContentsMargins(0, 0, 0, 0);
    // Rows stay at the top of their column, one under the other.
    auto labelLayout = [](const char* name) {
        auto* l = new QVBoxLayout;
        l->setObjectName(QLatin1String(name));
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(4);
        l->setAlignment(Qt::AlignTop);
        return l;
    };
    ScanCode = makeNamed<QWidget>(AutoTune, "ScanCode");
    verticalLayout_13 = labelLayout("verticalLayout_13");
    {
        auto* v = column(ScanCode, labelScanCode, "labelScanCode");
        // The label layout and the stretch after it have equal weight, so spare height is shared
        // between them and the heading stays at the top.
        v->addLayout(verticalLayout_13, 1);
        v->addStretch(1);
    }
    CodeReading = makeNamed<QWidget>(AutoTune, "CodeReading");
    {
        auto* v = column(CodeReading, labelCodeReading, "labelCodeReading");
        labelBarCodeProcessControl = makeNamed<QLabel>(CodeReading, "labelBarCodeProcessControl");
        labelMatrixCodeProcessControl = makeNamed<QLabel>(CodeReading, "labelMatrixCodeProcessControl");
        verticalLayout_15 = labelLayout("verticalLayout_15");
        verticalLayout_17 = labelLayout("verticalLayout_17");
        v->addWidget(labelBarCodeProcessControl);
        v->addLayout(verticalLayout_15, 1);
        v->addWidget(labelMatrixCodeProcessControl);
        v->addLayout(verticalLayout_17, 1);
        v->addStretch(1);
    }
    LightConfig = makeNamed<QWidget>(AutoTune, "LightConfig");
    {
        auto* v = column(LightConfig, labelLightConfig, "labelLightConfig");
        stackedWidget = makeNamed<QStackedWidget>(LightConfig, "stackedWidget");
        page_lightV1_3 = makeNamed<QWidget>(stackedWidget, "page_lightV1_3");
        page_lightV1_2 = makeNamed<QWidget>(stackedWidget, "page_lightV1_2");
        verticalLayout_10 = labelLayout("verticalLayout_10");
        verticalLayout_12 = labelLayout("verticalLayout_12");
        // The label layouts are the pages' own layouts, so a label added to one shows on that
        // light page. The order of the addWidget() calls below fixes the indexes 0 and 1.
        page_lightV1_3->setLayout(verticalLayout_10);
        page_lightV1_2->setLayout(verticalLayout_12);
        stackedWidget->addWidget(page_lightV1_3);
        stackedWidget->addWidget(page_lightV1_2);
        v->addWidget(stackedWidget, 1);
    }
    CodeScore = makeNamed<QWidget>(AutoTune, "CodeScore");
    {
        auto* v = column(CodeScore, labelCodeScore, "labelCodeScore");
        auto* best = new QHBoxLayout;
        labelBestScore = makeNamed<QLabel>(CodeScore, "labelBestScore");
        BestScore = makeNamed<QLabel>(CodeScore, "BestScore");
        best->addWidget(labelBestScore);
        best->addWidget(BestScore, 1);
        v->addLayout(best);
        treeWidget_2 = makeNamed<QTreeWidget>(CodeScore, "treeWidget_2");
        treeWidget_2->setColumnCount(2);
        treeWidget_2->setHeaderHidden(true);
        v->addWidget(treeWidget_2, 1);
    }
    // The weights add up to 9, so the score column gets a third: of 900 pixels, spacing left out,
    // 200, 200, 200 and 300, as far as minimum sizes allow.
    h->addWidget(ScanCode, 2);
    h->addWidget(CodeReading, 2);
    h->addWidget(LightConfig, 2);
    h->addWidget(CodeScore, 3);
    // Handed over once its layout is complete; from here on the scroll area owns the page.
    AutoTuneScroll->setWidget(AutoTune);
    retranslateTunePage();
    return true;
}

void QHistoryRecord::retranslateScorePage()
{
    if (!scoreAreaTabWidget)
        return;
    // The indexes follow the order in which buildScorePage() added the tabs: bar, ISO, DPM.
    scoreAreaTabWidget->setTabText(0, trHistoryRecordForm("ISO15416"));
    scoreAreaTabWidget->setTabText(1, trHistoryRecordForm("ISO15415"));
    scoreAreaTabWidget->setTabText(2, trHistoryRecordForm("DPM"));
    // Grade is column 1 and score column 2 here, while the side panel of the history page has the
    // score first. Code that fills these trees has to keep to this order.
    for (QTreeWidget* t : {BarTreeWidget, ISOTreeWidget, DPMTreeWidget})
        t->setHeaderLabels({trHistoryRecordForm("Item"), trHistoryRecordForm("Grade"), trHistoryRecordForm("Score")});
}

// Sets headings and captions alone; BestScore, the value beside labelBestScore, keeps its text.
void QHistoryRecord::retranslateTunePage()
{
    if (!AutoTune)
        return;
    labelScanCode->setText(trHistoryRecordForm("Scan Configuration"));
    labelCodeReading->setText(trHistoryRecordForm("Code Reading Configuration"));
    labelBarCodeProcessControl->setText(trHistoryRecordForm("BarCodeProcessControl"));
    labelMatrixCodeProcessControl->setText(trHistoryRecordForm("MatrixCodeProcessControl"));
    labelLightConfig->setText(trHistoryRecordForm("Light Configuration"));
    labelCodeScore->setText(trHistoryRecordForm("Code Score"));
    labelBestScore->setText(trHistoryRecordForm("Best Score :"));
}

} // namespace Ui
