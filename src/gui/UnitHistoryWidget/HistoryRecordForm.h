// Form of the read-result panel (code-built; widgets carry their form names).
#pragma once

#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

namespace Ui {

class QHistoryRecord {
public:
    QWidget* widgetHistory;
    QToolButton* btnstatistic;
    QToolButton* btnHistory;
    QToolButton* btnScoreArea;
    QToolButton* btnAutoTune;
    QToolButton* btnOutputResult;
    QPushButton* btn_statistics_one_clear;
    QPushButton* btn_statistics_clear;
    QPushButton* btn_history_clear;
    QPushButton* btn_quality;
    QPushButton* btnExport;
    QToolButton* btnFilter;
    QToolButton* btnExpand;
    QToolButton* btnCollpase;
    QButtonGroup* buttonGroup;
    QStackedWidget* stackedWidget_2;
    QFrame* line_5;

    // page 0
    QWidget* historyWidget;
    QTreeWidget* treeWidget;
    QScrollArea* scrollArea;
    QWidget* scrollAreaWidget;
    QLabel* labelQualityParam;
    QLabel* labelQualityScore;
    QLabel* labelQualityGrade;
    // page 1
    QWidget* statisticsWidget;
    QLabel* labelTotalCountVal;
    QLabel* lab_ReadCodeTota;
    QLabel* labelSucceedCountVal;
    QLabel* lab_ReadCodeSucceed;
    QLabel* labelFailedCountVal;
    QLabel* lab_ReadCodeFailed;
    QLabel* labelReadCodeRate;
    QLabel* lab_ReadCodeRate;
    QLabel* labelReadNoCodeRate;
    QLabel* lab_ReadNoCodeRate;
    // page 2, its content made by buildScorePage()
    QWidget* scoreArea;
    QTabWidget* scoreAreaTabWidget = nullptr;
    QTreeWidget* BarTreeWidget = nullptr;
    QTreeWidget* ISOTreeWidget = nullptr;
    QTreeWidget* DPMTreeWidget = nullptr;
    // page 3
    QWidget* statisticsTree;
    QTreeView* treeView;
    // page 4, its content made by buildTunePage()
    QScrollArea* AutoTuneScroll;
    QWidget* AutoTune = nullptr;
    QWidget* ScanCode = nullptr;
    QLabel* labelScanCode = nullptr;
    QVBoxLayout* verticalLayout_13 = nullptr; // scan labels
    QVBoxLayout* verticalLayout_15 = nullptr; // bar code labels
    QVBoxLayout* verticalLayout_17 = nullptr; // matrix code labels
    QVBoxLayout* verticalLayout_10 = nullptr; // plain light labels (light page 0)
    QVBoxLayout* verticalLayout_12 = nullptr; // selector light labels (light page 1)
    QWidget* CodeReading = nullptr;
    QLabel* labelCodeReading = nullptr;
    QLabel* labelBarCodeProcessControl = nullptr;
    QLabel* labelMatrixCodeProcessControl = nullptr;
    QWidget* LightConfig = nullptr;
    QLabel* labelLightConfig = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    QWidget* page_lightV1_3 = nullptr;
    QWidget* page_lightV1_2 = nullptr;
    QWidget* CodeScore = nullptr;
    QLabel* labelCodeScore = nullptr;
    QLabel* labelBestScore = nullptr;
    QLabel* BestScore = nullptr;
    QTreeWidget* treeWidget_2 = nullptr;
    // page 5
    QWidget* TuneModel_Wg;
    QTreeWidget* TuneModel_tree;

    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
    // The quality and auto-tune pages are made when first needed (most sessions
    // never show them); true when this call made the page.
    bool buildScorePage();
    bool buildTunePage();

private:
    void retranslateScorePage();
    void retranslateTunePage();
};

} // namespace Ui
