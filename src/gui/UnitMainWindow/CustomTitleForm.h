// The widgets of the title bar.
#pragma once

#include "UnitMainWindow/CustomTitleWidget.h"

class QButtonGroup;
class QFrame;
class QGridLayout;
class QLabel;
class QToolButton;

// Plain pointers without ownership: the widgets belong to the bar's object tree, so deleting this
// struct frees none of them. They are null until setupUi() has run.
struct CCustomTitleWidget::Form {
    QGridLayout* gridLayout_3 = nullptr;
    QFrame* frame_menu = nullptr;
    QLabel* logo = nullptr;
    QToolButton* btnTool = nullptr;
    QToolButton* btnLog = nullptr;
    QToolButton* btnConfig = nullptr;
    QToolButton* btnSystem = nullptr;
    QToolButton* btnHelp = nullptr;
    QToolButton* btnFullParam = nullptr;
    QToolButton* btn_ExpertMode = nullptr;
    QToolButton* btn_quickMode = nullptr;
    QToolButton* minBtn = nullptr;
    QToolButton* shipingBtn = nullptr;
    QToolButton* maxBtn = nullptr;
    QToolButton* closeBtn = nullptr;
    QFrame* line_2 = nullptr;
    // Separates the two frames in the grid and serves as the position mark for double clicks.
    QFrame* line = nullptr;
    QFrame* frame_tool = nullptr;
    QToolButton* btnExitConfig = nullptr;
    QFrame* line_3 = nullptr;
    QToolButton* btnScanSetting = nullptr;
    QToolButton* btnCodeReadingSetting = nullptr;
    QToolButton* btnCommunicationSetting = nullptr;
    QToolButton* btnTriggerSetting = nullptr;
    QToolButton* btnOutputSetting = nullptr;
    QToolButton* btnCfgManagement = nullptr;
    QFrame* line_4 = nullptr;
    QToolButton* btnTuneModel = nullptr;
    QToolButton* btnAutoTune = nullptr;
    QLabel* label_DeviceName = nullptr;
    // Lists the page buttons that exclude one another, across both frames.
    QButtonGroup* buttonGroup = nullptr;

    void setupUi(QWidget* bar);
    // Uses the button pointers without testing them, so setupUi() has to come first.
    void retranslateUi(QWidget* bar);
};
