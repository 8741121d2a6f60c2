/*
 * Builds the widgets of the title bar in code and fills in their texts. The bar is a grid of three
 * rows: the menu row with the window buttons, a line without height, and the page-button row with
 * the device name beneath. Small helpers create the repeated kinds of button, separator and gap,
 * so their common properties are set in one place. setupUi() creates and names the widgets, groups
 * the page buttons, then sets the texts and connects slots by name; retranslateUi() can be
 * repeated after a language change because it touches nothing but texts.
 */
#include "UnitMainWindow/CustomTitleForm.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Looks texts up in the context of CCustomTitleWidget, the one its own tr() uses, so the form and
// the class share their translations.
QString trCustomTitleForm(const char* text) { return QCoreApplication::translate("CCustomTitleWidget", text); }

// Where this font family is not installed, Qt substitutes another one, so text widths can differ
// between machines.
QFont menuFont()
{
    QFont font(QStringLiteral("Microsoft YaHei UI"));
    font.setPointSize(12);
    return font;
}

// Without bigFont the button keeps the font it inherits, as the mode and window buttons do. The
// name is read as Latin-1 and becomes the object name.
QToolButton* toolButton(QWidget* parent, const char* name, bool bigFont = true)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    if (bigFont)
        b->setFont(menuFont());
    return b;
}

// Checkable, because these buttons show which page is open. The default places the text below the
// icon; a few callers ask for it beside the icon.
QToolButton* pageButton(QWidget* parent, const char* name, Qt::ToolButtonStyle style = Qt::ToolButtonTextUnderIcon)
{
    QToolButton* b = toolButton(parent, name);
    b->setCheckable(true);
    b->setToolButtonStyle(style);
    return b;
}

// A one-pixel column of fixed height. The style sheet supplies its colour, so it does not follow
// the palette.
QFrame* separator(QWidget* parent, const char* name)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setFrameShape(QFrame::VLine);
    f->setFixedSize(1, 50);
    f->setStyleSheet(QStringLiteral("background-color: rgba(77, 78, 78, 0.6);"));
    return f;
}

// A gap between buttons that gives way before any button is cut.
QSpacerItem* gap(int width) { return new QSpacerItem(width, 20, QSizePolicy::Preferred, QSizePolicy::Minimum); }

} // namespace

// Expects a bar that has no layout yet and must run once, before any member of the form is used.
// The widgets get the bar or one of its frames as parent, so Qt deletes them together with the
// bar.
void CCustomTitleWidget::Form::setupUi(QWidget* bar)
{
    bar->setObjectName(QStringLiteral("CCustomTitleWidget"));
    bar->resize(1302, 160);
    bar->setMinimumHeight(160);
    bar->setMaximumHeight(160);

    gridLayout_3 = new QGridLayout(bar);
    gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
    gridLayout_3->setSpacing(0);
    gridLayout_3->setContentsMargins(0, 0, 0, 0);

    frame_menu = new QFrame(bar);
    frame_menu->setObjectName(QStringLiteral("frame_menu"));
    frame_menu->setFrameShape(QFrame::StyledPanel);
    frame_menu->setFrameShadow(QFrame::Raised);
    frame_menu->setFixedHeight(54);
    auto* menuColumn = new QVBoxLayout(frame_menu);
    menuColumn->setSpacing(0);
    menuColumn->setContentsMargins(0, 0, 0, 0);
    auto* menuRow = new QHBoxLayout;
    menuRow->setSpacing(0);
    menuRow->setContentsMargins(0, 0, 4, 0);

    logo = new QLabel(frame_menu);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setMaximumSize(144, 30);
    menuRow->addItem(gap(17));
    menuRow->addWidget(logo);
    menuRow->addItem(gap(17));

    btnTool = toolButton(frame_menu, "btnTool");
    btnLog = toolButton(frame_menu, "btnLog");
    btnConfig = toolButton(frame_menu, "btnConfig");
    btnSystem = toolButton(frame_menu, "btnSystem");
    btnHelp = toolButton(frame_menu, "btnHelp");
    const QList<QToolButton*> menuButtons{btnTool, btnLog, btnConfig, btnSystem, btnHelp};
    // Gaps go between the buttons only: five buttons get four gaps here, and the one after the
    // loop separates the last of them from btnFullParam.
    for (int i = 0; i < menuButtons.size(); ++i) {
        if (i > 0)
            menuRow->addItem(gap(35));
        menuRow->addWidget(menuButtons[i]);
    }
    menuRow->addItem(gap(35));
    // Sits in the menu row but is a page button, and it joins the same exclusive group as the
    // buttons in frame_tool.
    btnFullParam = pageButton(frame_menu, "btnFullParam");
    menuRow->addWidget(btnFullParam);
    // The expanding spacer takes the spare width and so pushes the mode and window buttons to the
    // right edge.
    menuRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    btn_ExpertMode = toolButton(frame_menu, "btn_ExpertMode", false);
    btn_quickMode = toolButton(frame_menu, "btn_quickMode", false);
    btn_quickMode->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    minBtn = toolButton(frame_menu, "minBtn", false);
    // Shares its place with maxBtn: setMaxState() shows one of the two and hides the other, and
    // the layout closes the hole.
    shipingBtn = toolButton(frame_menu, "shipingBtn", false);
    maxBtn = toolButton(frame_menu, "maxBtn", false);
    closeBtn = toolButton(frame_menu, "closeBtn", false);
    menuRow->addWidget(btn_ExpertMode);
    menuRow->addWidget(btn_quickMode);
    menuRow->addItem(gap(20));
    for (QToolButton* b : {minBtn, shipingBtn, maxBtn, closeBtn})
        menuRow->addWidget(b);
    // The stretch factor gives the row all the height that the one-pixel line below does not need.
    menuColumn->addLayout(menuRow, 1);

    line_2 = new QFrame(frame_menu);
    line_2->setObjectName(QStringLiteral("line_2"));
    line_2->setFrameShape(QFrame::HLine);
    line_2->setFrameShadow(QFrame::Sunken);
    line_2->setFixedHeight(1);
    line_2->setMinimumWidth(426);
    line_2->setMaximumWidth(10000);
    menuColumn->addWidget(line_2);
    gridLayout_3->addWidget(frame_menu, 0, 0);

    line = new QFrame(bar);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // Has no height and so draws nothing, but its position marks the lower edge of the menu row.
    // The double-click handler measures against it, so removing it would break that test.
    line->setFixedHeight(0);
    gridLayout_3->addWidget(line, 1, 0);

    frame_tool = new QFrame(bar);
    frame_tool->setObjectName(QStringLiteral("frame_tool"));
    frame_tool->setFrameShape(QFrame::StyledPanel);
    frame_tool->setFrameShadow(QFrame::Raised);
    auto* toolColumn = new QVBoxLayout(frame_tool);
    toolColumn->setSpacing(0);
    toolColumn->setContentsMargins(0, 0, 0, 0);
    auto* pageRow = new QHBoxLayout;
    pageRow->setSpacing(0);
    pageRow->setContentsMargins(17, 4, 17, 4);

    // Checkable like the page buttons, yet left out of buttonGroup below, so checking it does not
    // uncheck the current page.
    btnExitConfig = pageButton(frame_tool, "btnExitConfig", Qt::ToolButtonTextBesideIcon);
    btnExitConfig->setChecked(false);
    line_3 = separator(frame_tool, "line_3");
    btnScanSetting = pageButton(frame_tool, "btnScanSetting");
    btnCodeReadingSetting = pageButton(frame_tool, "btnCodeReadingSetting");
    btnCommunicationSetting = pageButton(frame_tool, "btnCommunicationSetting");
    btnTriggerSetting = pageButton(frame_tool, "btnTriggerSetting");
    btnOutputSetting = pageButton(frame_tool, "btnOutputSetting");
    btnCfgManagement = pageButton(frame_tool, "btnCfgManagement");
    line_4 = separator(frame_tool, "line_4");
    btnTuneModel = pageButton(frame_tool, "btnTuneModel");
    btnAutoTune = pageButton(frame_tool, "btnAutoTune", Qt::ToolButtonTextBesideIcon);

    pageRow->addWidget(btnExitConfig);
    pageRow->addItem(gap(37));
    pageRow->addWidget(line_3);
    // Each button is preceded by its gap; together with the gaps added before and after the loop,
    // both separators have equal space on their two sides.
    for (QToolButton* b : {btnScanSetting, btnCodeReadingSetting, btnCommunicationSetting, btnTriggerSetting,
                           btnOutputSetting, btnCfgManagement}) {
        pageRow->addItem(gap(37));
        pageRow->addWidget(b);
    }
    pageRow->addItem(gap(37));
    pageRow->addWidget(line_4);
    pageRow->addItem(gap(37));
    pageRow->addWidget(btnTuneModel);
    pageRow->addItem(gap(73));
    pageRow->addWidget(btnAutoTune);
    pageRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    toolColumn->addLayout(pageRow, 1);

    label_DeviceName = new QLabel(frame_tool);
    label_DeviceName->setObjectName(QStringLiteral("label_DeviceName"));
    label_DeviceName->setFixedHeight(30);
    toolColumn->addWidget(label_DeviceName);
    gridLayout_3->addWidget(frame_tool, 2, 0);

    // In an exclusive group, checking one button unchecks the previous one, and clicking the
    // checked button again does not clear it. The group is a child of the bar, although it is not
    // a widget.
    buttonGroup = new QButtonGroup(bar);
    buttonGroup->setObjectName(QStringLiteral("buttonGroup"));
    buttonGroup->setExclusive(true);
    for (QToolButton* b : {btnFullParam, btnScanSetting, btnCodeReadingSetting, btnCommunicationSetting,
                           btnTriggerSetting, btnOutputSetting, btnCfgManagement, btnTuneModel, btnAutoTune})
        buttonGroup->addButton(b);

    retranslateUi(bar);
    // Connects slots of the bar whose names follow the pattern on_objectName_signal. It has to
    // come after the widgets are created and named, and renaming an object can silently cut such a
    // connection.
    QMetaObject::connectSlotsByName(bar);
}

// Starts from the source texts each time, not from what is displayed, so it can switch between
// languages in any order.
void CCustomTitleWidget::Form::retranslateUi(QWidget* bar)
{
    bar->setWindowTitle(trCustomTitleForm("Form"));
    btnTool->setText(trCustomTitleForm("Tool"));
    btnLog->setText(trCustomTitleForm("ReadCode Log"));
    btnConfig->setText(trCustomTitleForm("Config"));
    btnSystem->setText(trCustomTitleForm("System"));
    btnHelp->setText(trCustomTitleForm("Help"));
    btnFullParam->setText(trCustomTitleForm("Device Config"));
    btn_ExpertMode->setText(trCustomTitleForm("Expert"));
    btn_quickMode->setText(trCustomTitleForm("Quick"));
    btnExitConfig->setText(trCustomTitleForm("Exit Setting"));
    btnScanSetting->setText(trCustomTitleForm("Scan\nSettings"));
    // The source text is the lookup key, line break and spacing included. Altering a single
    // character here loses the translation until the translation files are changed too.
    btnCodeReadingSetting->setText(trCustomTitleForm("Code readi\nng Settings"));
    btnCommunicationSetting->setText(trCustomTitleForm("Communicati-\n on Settings"));
    btnTriggerSetting->setText(trCustomTitleForm("Trigger\nSetting"));
    btnOutputSetting->setText(trCustomTitleForm("Output\nSettings"));
    btnCfgManagement->setText(trCustomTitleForm("Config\nManagement"));
    btnTuneModel->setText(trCustomTitleForm("Test mode"));
    btnAutoTune->setText(trCustomTitleForm("Auto Tune"));
}
