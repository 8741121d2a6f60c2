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
    // page 2
    QWidget* scoreArea;
    QTabWidget* scoreAreaTabWidget;
    QTreeWidget* BarTreeWidget;
    QTreeWidget* ISOTreeWidget;
    QTreeWidget* DPMTreeWidget;
    // page 3
    QWidget* statisticsTree;
    QTreeView* treeView;
    // page 4
    QWidget* AutoTune;
    QWidget* ScanCode;
    QLabel* labelScanCode;
    QVBoxLayout* verticalLayout_13; // scan labels
    QVBoxLayout* verticalLayout_15; // bar code labels
    QVBoxLayout* verticalLayout_17; // matrix code labels
    QVBoxLayout* verticalLayout_10; // plain light labels (light page 0)
    QVBoxLayout* verticalLayout_12; // selector light labels (light page 1)
    QWidget* CodeReading;
    QLabel* labelCodeReading;
    QLabel* labelBarCodeProcessControl;
    QLabel* labelMatrixCodeProcessControl;
    QWidget* LightConfig;
    QLabel* labelLightConfig;
    QStackedWidget* stackedWidget;
    QWidget* page_lightV1_3;
    QWidget* page_lightV1_2;
    QWidget* CodeScore;
    QLabel* labelCodeScore;
    QLabel* labelBestScore;
    QLabel* BestScore;
    QTreeWidget* treeWidget_2;
    // page 5
    QWidget* TuneModel_Wg;
    QTreeWidget* TuneModel_tree;

    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};

} // namespace Ui
