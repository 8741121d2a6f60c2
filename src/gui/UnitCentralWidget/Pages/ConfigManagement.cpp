/*
 * Saves, restores, exports and imports the configuration of one reader, and restarts it. Two
 * layouts exist side by side, and setDevice() shows the multi-configuration one if the reader has
 * loaded such configurations, else the user-set one. receiveMessage() takes the reader's messages
 * and passes them to the GUI thread, where they lock buttons or refresh the main switch.
 * Questions, file dialogs and long tasks run event loops in which the page or the reader can
 * disappear, so the slots take a LiveCheck first and ask stillThere() after each such step.
 */
#include "UnitCentralWidget/Pages/ConfigManagement.h"

#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Acquisition/RvMessage.h"
#include "LogicProcessor/Device/DeviceResult.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/Dialogs/FormHelpers.h"
#include "UIComponent/Modal/LoadingWidget.h"
#include "UIComponent/Modal/ModalSeam.h"
#include "UIComponent/Widgets/StatusLabel.h"
#include "UnitCentralWidget/Dialogs/MoreConfig.h"
#include "UnitClientSetting/MultiConfigDialog.h"
#include "UnitDeviceList/BatchThread.h"
#include "UnitMultiConfig/ConfigChangeForm.h"
#include "UnitMultiConfig/ConfigModifyForm.h"
#include "LogicProcessor/MultiConfig/MultiCfgManager.h"

#include "Pellor.h"

#include <tinyxml.h>

#include <climits>
#include <unordered_map>

#include <QCheckBox>
#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using tavrin::makeNamed;

namespace {
constexpr int kStatusMs = 3000;
// Shared by the export and the import dialog, so both offer the same kind of file.
const char* const kXmlFilter = "XML file (*.xml)";

QToolButton* toolButton(QWidget* parent, const char* name, bool textUnderIcon = false)
{
    auto* b = makeNamed<QToolButton>(parent, name);
    if (textUnderIcon)
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    return b;
}

// Raised shadow and a shape chosen by the caller: boxes around the titled groups, styled panels
// for the rows inside them.
QFrame* frame(QWidget* parent, const char* name, QFrame::Shape shape)
{
    auto* f = makeNamed<QFrame>(parent, name);
    f->setFrameShape(shape);
    f->setFrameShadow(QFrame::Raised);
    return f;
}

// A failure shows the critical icon, a success the information icon.
void message(const QString& text, QWidget* parent, bool failed = false, const QString& detail = QString())
{
    // The text is wrapped in HTML and so shown as rich text. The detail is passed on unwrapped,
    // since it can hold names that come from a file.
    showMessageBox(QStringLiteral("<font size='8'>") + text + QStringLiteral("</font>"), parent, tavrin::MsgOk,
                   failed ? tavrin::MsgCritical : tavrin::MsgInformation, detail);
}

// `opened`: the file was read, and refused for what it holds.
QString importErrorText(int code, bool opened)
{
    // One code stands for two cases, told apart by the flag: 0x80000008 with a file that was read
    // means a wrong format, and without it that the file could not be opened.
    if (code == int(0x80000008) && opened)
        return CConfigManagement::tr("invalid configuration file format");
    // The codes are above the range of int when written in hexadecimal, so each label is cast to
    // match the signed value: 0x80000008 is compared as -2147483640.
    switch (code) {
    case int(0x80000007): return CConfigManagement::tr("camera is offline");
    case int(0x80000008): return CConfigManagement::tr("open configuration file error");
    case int(0x80000009): return CConfigManagement::tr("invalid configuration file format");
    case int(0x8000000A): return CConfigManagement::tr("unsupported configuration file, camera model does not match");
    case int(0x8000000B): return CConfigManagement::tr("write device value failed");
    case int(0x8000000E): return CConfigManagement::tr("configuration file exceeds a limit of the import");
    default: return CConfigManagement::tr("unknown error");
    }
}
// The failed names, each once in the order of its first failure, with its reason and its
// count when it failed more than once; past 50 names the rest are counted.
QString failedNamesText(const std::vector<std::string>& failedNames,
                        const std::unordered_map<std::string, std::string>& reasons)
{
    // Failures of A, B, A with a reason "x" for B give "A (2 times), B (x)". With 60 different
    // names, 50 are written out, followed by " and 10 more".
    constexpr int kShown = 50;
    // The hash has no order of its own, so this list remembers in which order the names first
    // appeared.
    QStringList order;
    QHash<QString, qint64> counts;
    for (const std::string& name : failedNames) {
        const QString n = QString::fromUtf8(name.c_str()); // the detail area is plain text
        // A new name starts at 0 in the hash, so it is added to the list on its first appearance
        // and only counted after that.
        if (counts[n]++ == 0)
            order << n;
    }
    QStringList shown;
    for (int i = 0; i < order.size() && i < kShown; ++i) {
        // The plural count of tr() is an int, so a larger number is cut to INT_MAX rather than
        // wrapping round.
        const int count = int(qMin<qint64>(counts.value(order[i]), INT_MAX));
        const auto reason = reasons.find(order[i].toStdString());
        // Four forms: with or without a reason, once or several times. Name and reason are filled
        // in by one arg() call, so a "%2" that happens to stand inside a name is not replaced.
        if (reason == reasons.end())
            shown << (count == 1 ? order[i] : CConfigManagement::tr("%1 (%Ln times)", nullptr, count).arg(order[i]));
        else if (count == 1)
            shown << CConfigManagement::tr("%1 (%2)").arg(order[i], QString::fromUtf8(reason->second.c_str()));
        else
            shown << CConfigManagement::tr("%1 (%2; %Ln times)", nullptr, count).arg(order[i], QString::fromUtf8(reason->second.c_str()));
    }
    QString text = shown.join(QStringLiteral(", "));
    if (order.size() > kShown)
        text += CConfigManagement::tr(" and %Ln more", nullptr, order.size() - kShown);
    return text;
}
} // namespace

// Holds pointers to the widgets of both layouts. The widgets belong to their Qt parents, so
// deleting the form frees the pointers' holder and not the widgets.
struct CConfigManagement::Form {
    QStackedWidget* stackedWidget = nullptr;
    // multi-configuration layout
    QToolButton* btn_Export = nullptr;
    QToolButton* btn_Import = nullptr;
    QFrame* frame_configSave = nullptr;
    QLabel* label_saveConfig = nullptr;
    QLabel* label_3 = nullptr;
    QToolButton* btnRestore = nullptr;
    QToolButton* btnCfgSave = nullptr;
    CConfigModifyForm* cfgModifyForm = nullptr;
    CConfigChangeForm* cfgChangeForm = nullptr;
    QToolButton* btnRestoreFactory = nullptr;
    QToolButton* btn_RestartDevice = nullptr;
    CStatusLabel* statusLabel = nullptr;
    // user-set layout
    QToolButton* btn_Export_old = nullptr;
    QToolButton* btn_Import_old = nullptr;
    QLabel* label_saveConfig_2 = nullptr;
    QLabel* label_4 = nullptr;
    QToolButton* btnRestoreOld = nullptr;
    QToolButton* btnCfgSaveOld = nullptr;
    QLabel* label_multiConfig = nullptr;
    QLabel* label_13 = nullptr;
    QCheckBox* check_MainSwitchEnable = nullptr;
    QLabel* label_15 = nullptr;
    QToolButton* btnMultiConfigSetting = nullptr;
    QToolButton* btnRestoreFactory_old = nullptr;
    QToolButton* btn_RestartDevice_old = nullptr;
    // Has no text of its own: setUserConfigIndex() gives it the number of the startup set as a
    // style property.
    QLabel* labUserCfgIndex = nullptr;
    QToolButton* btnMoreCfg = nullptr;
    CStatusLabel* statusLabel_2 = nullptr;

    // build() is the entry; it calls the other three and leaves no pointer above null.
    void build(QWidget* page);
    void buildMulti(QWidget* page);
    void buildOld(QWidget* page);
    void setTexts();
};

// Builds both layouts at once, whichever the reader will need, so the rest of the class can use
// each pointer without a test. The order of the pages fixes their indexes: 0 for the
// multi-configuration layout, 1 for the user-set one.
void CConfigManagement::Form::build(QWidget* w)
{
    auto* grid = new QGridLayout(w);
    grid->setObjectName(QStringLiteral("gridLayout_2"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    stackedWidget = makeNamed<QStackedWidget>(w, "stackedWidget");
    grid->addWidget(stackedWidget, 0, 0);
    auto* multi = makeNamed<QWidget>(stackedWidget, "mgrNew");
    auto* old = makeNamed<QWidget>(stackedWidget, "mgrOld");
    stackedWidget->addWidget(multi);
    stackedWidget->addWidget(old);
    buildMulti(multi);
    buildOld(old);
    // Touches widgets of both layouts, so it has to wait until both are built.
    setTexts();
    // The user-set layout is the starting choice; it stays if setDevice() gets no reader.
    stackedWidget->setCurrentIndex(1);
}

// The object names here are part of the wiring: "btnCfgSave" is what binds the button to
// on_btnCfgSave_clicked(). A changed name leaves the button without its slot.
void CConfigManagement::Form::buildMulti(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* scroll = makeNamed<QScrollArea>(page, "scrollArea");
    // The content follows the width of the view, but not below its minimum of 250; a narrower view
    // scrolls sideways.
    scroll->setWidgetResizable(true);
    grid->addWidget(scroll, 0, 0);
    auto* content = makeNamed<QWidget>(scroll, "scrollAreaWidgetContents");
    content->setMinimumWidth(250);
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setObjectName(QStringLiteral("verticalLayout_4"));
    column->setSpacing(30);
    column->setContentsMargins(9, 30, 9, 9);

    auto* transfer = new QHBoxLayout;
    transfer->setObjectName(QStringLiteral("horizontalLayout"));
    btn_Export = toolButton(content, "btn_Export", true);
    btn_Import = toolButton(content, "btn_Import", true);
    transfer->addWidget(btn_Export);
    transfer->addSpacing(5);
    transfer->addWidget(btn_Import);
    column->addLayout(transfer);

    frame_configSave = frame(content, "frame_configSave", QFrame::Box);
    auto* save = new QVBoxLayout(frame_configSave);
    save->setObjectName(QStringLiteral("verticalLayout"));
    save->setSpacing(0);
    save->setContentsMargins(0, 0, 0, 0);
    // The frame has no margins: the title's and the row's heights keep their texts and
    // buttons off its border, as in the user-set layout.
    label_saveConfig = makeNamed<QLabel>(frame_configSave, "label_saveConfig");
    label_saveConfig->setMinimumHeight(34);
    label_saveConfig->setAlignment(Qt::AlignCenter);
    save->addWidget(label_saveConfig);
    auto* saveRow = new QHBoxLayout;
    saveRow->setObjectName(QStringLiteral("horizontalLayout_3"));
    auto* saveIcon = makeNamed<QLabel>(frame_configSave, "saveConfig_icon");
    saveIcon->setMinimumSize(34, 34);
    saveRow->addWidget(saveIcon);
    saveRow->addSpacing(10);
    label_3 = makeNamed<QLabel>(frame_configSave, "label_3");
    saveRow->addWidget(label_3);
    saveRow->addStretch();
    btnRestore = toolButton(frame_configSave, "btnRestore");
    btnCfgSave = toolButton(frame_configSave, "btnCfgSave");
    saveRow->addWidget(btnRestore);
    saveRow->addSpacing(10);
    saveRow->addWidget(btnCfgSave);
    saveRow->addSpacing(5);
    save->addLayout(saveRow);
    column->addWidget(frame_configSave);

    // The form that manages configurations and the form that switches between them.
    // onFormStateChange() collapses one when the other opens.
    cfgModifyForm = new CConfigModifyForm(content);
    cfgModifyForm->setObjectName(QStringLiteral("cfgModifyForm"));
    cfgChangeForm = new CConfigChangeForm(content);
    cfgChangeForm->setObjectName(QStringLiteral("cfgChangeForm"));
    column->addSpacing(10);
    column->addWidget(cfgModifyForm);
    column->addSpacing(10);
    column->addWidget(cfgChangeForm);
    // Takes the spare height, so the factory and restart buttons stay at the bottom when both
    // forms are collapsed.
    column->addStretch();

    auto* frame2 = frame(content, "frame2", QFrame::StyledPanel);
    auto* bottom = new QHBoxLayout(frame2);
    bottom->setObjectName(QStringLiteral("horizontalLayout_4"));
    bottom->setSpacing(0);
    bottom->setContentsMargins(0, 0, 0, 0);
    btnRestoreFactory = toolButton(frame2, "btnRestoreFactory", true);
    btnRestoreFactory->setMinimumHeight(30);
    btn_RestartDevice = toolButton(frame2, "btn_RestartDevice", true);
    btn_RestartDevice->setMinimumHeight(30);
    bottom->addWidget(btnRestoreFactory);
    bottom->addWidget(btn_RestartDevice);
    column->addWidget(frame2);
    auto* status = new QHBoxLayout;
    status->setObjectName(QStringLiteral("horizontalLayout_9"));
    statusLabel = new CStatusLabel(content);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    status->addWidget(statusLabel);
    status->addStretch();
    column->addLayout(status);
    for (QToolButton* b : {btn_Export, btn_Import, btn_RestartDevice})
        b->setStyleSheet(QString());
}

// Widgets with a counterpart in the other layout have another object name, so that a search by
// name finds just one. Export, import and restart share their slots with the other layout and are
// connected by hand in the constructor; the remaining buttons have slots named after them.
void CConfigManagement::Form::buildOld(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    grid->setObjectName(QStringLiteral("gridLayout_3"));
    grid->setContentsMargins(0, 0, 0, 0);
    auto* scroll = makeNamed<QScrollArea>(page, "scrollArea_2");
    scroll->setWidgetResizable(true);
    grid->addWidget(scroll, 0, 0);
    auto* content = makeNamed<QWidget>(scroll, "scrollAreaWidgetContents_2");
    content->setMinimumWidth(250);
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setObjectName(QStringLiteral("verticalLayout_10"));
    column->setSpacing(20);
    column->setContentsMargins(9, 9, 9, 9);
    column->addSpacing(9);

    auto* transfer = new QHBoxLayout;
    transfer->setObjectName(QStringLiteral("horizontalLayout_2"));
    btn_Export_old = toolButton(content, "btn_Export_old", true);
    btn_Import_old = toolButton(content, "btn_Import_old", true);
    transfer->addWidget(btn_Export_old);
    transfer->addSpacing(20);
    transfer->addWidget(btn_Import_old);
    column->addLayout(transfer);

    auto* saveFrame = frame(content, "frame_configSave_2", QFrame::Box);
    auto* save = new QVBoxLayout(saveFrame);
    save->setObjectName(QStringLiteral("verticalLayout_8"));
    label_saveConfig_2 = makeNamed<QLabel>(saveFrame, "label_saveConfig_2");
    label_saveConfig_2->setMinimumHeight(34);
    label_saveConfig_2->setAlignment(Qt::AlignCenter);
    save->addWidget(label_saveConfig_2);
    auto* saveRow = new QHBoxLayout;
    saveRow->setObjectName(QStringLiteral("horizontalLayout_16"));
    auto* saveIcon = makeNamed<QLabel>(saveFrame, "saveConfig_icon_2");
    saveIcon->setMinimumSize(34, 34);
    saveRow->addWidget(saveIcon);
    saveRow->addSpacing(10);
    label_4 = makeNamed<QLabel>(saveFrame, "label_4");
    saveRow->addWidget(label_4);
    saveRow->addStretch();
    btnRestoreOld = toolButton(saveFrame, "btnRestoreOld");
    btnCfgSaveOld = toolButton(saveFrame, "btnCfgSaveOld");
    saveRow->addWidget(btnRestoreOld);
    saveRow->addSpacing(10);
    saveRow->addWidget(btnCfgSaveOld);
    saveRow->addSpacing(13);
    save->addLayout(saveRow);
    column->addWidget(saveFrame);

    auto* multiFrame = frame(content, "frame_multiSwitch", QFrame::Box);
    auto* multi = new QVBoxLayout(multiFrame);
    multi->setObjectName(QStringLiteral("verticalLayout_9"));
    multi->setSpacing(0);
    multi->setContentsMargins(0, 0, 0, 0);
    label_multiConfig = makeNamed<QLabel>(multiFrame, "label_multiConfig");
    label_multiConfig->setMinimumHeight(34);
    label_multiConfig->setAlignment(Qt::AlignCenter);
    multi->addWidget(label_multiConfig);
    auto* frame9 = frame(multiFrame, "frame_9", QFrame::StyledPanel);
    auto* switchRow = new QHBoxLayout(frame9);
    switchRow->setObjectName(QStringLiteral("horizontalLayout_17"));
    switchRow->setContentsMargins(0, 0, 0, 0);
    auto* switchIcon = makeNamed<QLabel>(frame9, "MainSwitchEnable_icon");
    switchIcon->setMinimumSize(34, 34);
    switchRow->addWidget(switchIcon);
    label_13 = makeNamed<QLabel>(frame9, "label_13");
    switchRow->addWidget(label_13);
    switchRow->addStretch();
    // Bound by name to a slot that writes to the reader at each change of state, so code that only
    // wants to show a value has to block the signals of this box.
    check_MainSwitchEnable = makeNamed<QCheckBox>(frame9, "check_MainSwitchEnable");
    switchRow->addWidget(check_MainSwitchEnable);
    switchRow->addSpacing(13);
    multi->addWidget(frame9);
    auto* settingFrame = frame(multiFrame, "frame_multiCfgSetting", QFrame::StyledPanel);
    auto* settingRow = new QHBoxLayout(settingFrame);
    settingRow->setObjectName(QStringLiteral("horizontalLayout_18"));
    settingRow->setContentsMargins(0, 0, 0, 0);
    auto* settingIcon = makeNamed<QLabel>(settingFrame, "multiCfgSet_icon");
    settingIcon->setMinimumSize(34, 34);
    settingRow->addWidget(settingIcon);
    label_15 = makeNamed<QLabel>(settingFrame, "label_15");
    settingRow->addWidget(label_15);
    settingRow->addStretch();
    btnMultiConfigSetting = toolButton(settingFrame, "btnMultiConfigSetting");
    settingRow->addWidget(btnMultiConfigSetting);
    settingRow->addSpacing(13);
    multi->addWidget(settingFrame);
    column->addWidget(multiFrame);
    column->addStretch();

    auto* bottom = new QHBoxLayout;
    bottom->setObjectName(QStringLiteral("horizontalLayout_14"));
    btnRestoreFactory_old = toolButton(content, "btnRestoreFactory_old", true);
    btnRestoreFactory_old->setFixedHeight(30);
    btn_RestartDevice_old = toolButton(content, "btn_RestartDevice_old", true);
    btn_RestartDevice_old->setFixedHeight(30);
    bottom->addWidget(btnRestoreFactory_old);
    bottom->addStretch();
    bottom->addWidget(btn_RestartDevice_old);
    column->addLayout(bottom);

    auto* more = new QVBoxLayout;
    more->setObjectName(QStringLiteral("verticalLayout_2"));
    auto* moreFrame = makeNamed<QFrame>(content, "frame_moreUser");
    auto* moreRow = new QHBoxLayout(moreFrame);
    moreRow->setObjectName(QStringLiteral("horizontalLayout_5"));
    moreRow->setSpacing(0);
    moreRow->setContentsMargins(0, 0, 0, 0);
    labUserCfgIndex = makeNamed<QLabel>(moreFrame, "labUserCfgIndex");
    labUserCfgIndex->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    btnMoreCfg = toolButton(moreFrame, "btnMoreCfg");
    btnMoreCfg->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    moreRow->addWidget(labUserCfgIndex);
    moreRow->addWidget(btnMoreCfg);
    more->addWidget(moreFrame);
    statusLabel_2 = new CStatusLabel(content);
    statusLabel_2->setObjectName(QStringLiteral("statusLabel_2"));
    more->addWidget(statusLabel_2);
    column->addLayout(more);
    for (QToolButton* b : {btn_Export_old, btn_Import_old, btn_RestartDevice_old})
        b->setStyleSheet(QString());
}

// Sets equal texts in both layouts, hidden or not, so switching the layout needs no new
// translation. The form is no QObject, hence the calls to the page class's tr(), which also fixes
// the translation context.
void CConfigManagement::Form::setTexts()
{
    for (QToolButton* b : {btn_Export, btn_Export_old})
        b->setText(CConfigManagement::tr("Export"));
    for (QToolButton* b : {btn_Import, btn_Import_old})
        b->setText(CConfigManagement::tr("Import"));
    for (QLabel* l : {label_saveConfig, label_saveConfig_2})
        l->setText(CConfigManagement::tr("Save Config"));
    for (QLabel* l : {label_3, label_4})
        l->setText(CConfigManagement::tr("Save config"));
    for (QToolButton* b : {btnRestore, btnRestoreOld})
        b->setText(CConfigManagement::tr("Restore"));
    for (QToolButton* b : {btnCfgSave, btnCfgSaveOld})
        b->setText(CConfigManagement::tr("Save"));
    for (QToolButton* b : {btnRestoreFactory, btnRestoreFactory_old})
        b->setText(CConfigManagement::tr("Restore Default Config"));
    for (QToolButton* b : {btn_RestartDevice, btn_RestartDevice_old})
        b->setText(CConfigManagement::tr("Restart Device"));
    label_multiConfig->setText(CConfigManagement::tr("Multi Config Control"));
    label_13->setText(CConfigManagement::tr("MainSwitchEnable"));
    label_15->setText(CConfigManagement::tr("Multi Config Setting"));
    btnMultiConfigSetting->setText(CConfigManagement::tr("Setting"));
    btnMoreCfg->setText(CConfigManagement::tr("More user configuration group settings"));
}

// ---------------------------------------------------------------- page

CConfigManagement::CConfigManagement(CRvDevicePtr d, QWidget* parent) : QWidget(parent), ui(new Form)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CConfigManagement"));
    setWindowTitle(QStringLiteral("Form"));
    resize(526, 837);
    setMinimumSize(80, 22);
    ui->build(this);
    // Comes after build(), since it can only bind children that exist and have their names.
    QMetaObject::connectSlotsByName(this);
    // The reader comes first: setDevice() fetches the manager that loadMultiConfigs() reads the
    // records from. Both run before the connections below, so collapsing a form during setup does
    // not reach onFormStateChange().
    setDevice(std::move(d));
    loadMultiConfigs();

    // One object shared by the pages of all readers. Its signals name their reader, and the slots
    // here compare it with their own before they act.
    IConfigSignalTransmit* hub = IConfigSignalTransmit::getInstance();
    // Queued when receiveMessage() emits on another thread, so that the slot changes widgets on
    // the GUI thread.
    connect(this, &CConfigManagement::update_receive, this, &CConfigManagement::OnUpdateReceive);
    connect(this, &CConfigManagement::sigFormModuleChange, hub, &IConfigSignalTransmit::sigFormModuleChange);
    connect(hub, &IConfigSignalTransmit::sigMultiCfgStateChanged, this, &CConfigManagement::onMultiCfgStateChanged);
    connect(hub, &IConfigSignalTransmit::sigRestoreDefault, this, &CConfigManagement::onRestoreConfig);
    connect(hub, &IConfigSignalTransmit::sigRestoreLastSave, this, &CConfigManagement::onRestoreConfig);
    connect(ui->cfgModifyForm, &CConfigModifyForm::sigFormStateChanged, this, &CConfigManagement::onFormStateChange);
    connect(ui->cfgChangeForm, &CConfigChangeForm::sigFormStateChanged, this, &CConfigManagement::onFormStateChange);
    // These names do not match the slots, so the binding by name skips them; both layouts end in
    // the same three methods.
    connect(ui->btn_Export_old, &QToolButton::clicked, this, &CConfigManagement::on_btn_Export_clicked);
    connect(ui->btn_Import_old, &QToolButton::clicked, this, &CConfigManagement::on_btn_Import_clicked);
    connect(ui->btn_RestartDevice_old, &QToolButton::clicked, this, &CConfigManagement::on_btn_RestartDevice_clicked);
}

CConfigManagement::~CConfigManagement()
{
    // The page goes only once no modal loop runs on it, so an open multi-configuration
    // dialog is not running here; the slot that made it sees it gone.
    if (multiConfigDialog)
        multiConfigDialog->close();
    // This dialog has no Qt parent, so nothing else would delete it here. Deleting a null pointer
    // does nothing when none is open.
    delete multiConfigDialog.data();
    delete moreConfigDialog.data();
    // Cuts the signals from the shared object first, then the page's own, so none arrives while
    // the members go away.
    IConfigSignalTransmit::getInstance()->disconnect(this);
    disconnect(this, nullptr, nullptr, nullptr);
    delete ui;
}

// Null while no such dialog is open; the slot that opens it clears the pointer at its end.
CMultiConfigDialog* CConfigManagement::openMultiConfigDialog() const { return multiConfigDialog; }
// Stays set after the dialog was closed, until the next one replaces it or the page is destroyed.
CMoreConfig* CConfigManagement::lastMoreConfigDialog() const { return moreConfigDialog; }
CConfigModifyForm* CConfigManagement::modifyForm() const { return ui->cfgModifyForm; }
CConfigChangeForm* CConfigManagement::changeForm() const { return ui->cfgChangeForm; }

// Chooses the layout and brings its controls to the state of the reader. A null reader changes
// nothing. The manager and the two forms are set up only for a connected reader; otherwise
// multiCfgManager is not fetched here.
void CConfigManagement::setDevice(CRvDevicePtr d)
{
    if (!d)
        return;
    // The argument is empty after the move; the lines below use the member.
    device = std::move(d);
    if (device->isMultiConfigLoaded()) {
        userSetLayout = false;
        if (device->isConnected()) {
            ui->cfgModifyForm->initUI(device);
            ui->cfgChangeForm->initUI(device);
            multiCfgManager = device->getMultiCfgManager();
            bool on = false;
            // While the switch is on, the current configuration can be neither saved, restored nor
            // managed; the form for switching is not locked here. A failed read counts as off.
            if (device->getParamBoolValue(QStringLiteral("ConfigMainSwitchEnable"), on) && on) {
                ui->cfgModifyForm->setExpandState(false);
                ui->btnRestore->setEnabled(false);
                ui->btnCfgSave->setEnabled(false);
                ui->frame_configSave->setEnabled(false);
                ui->cfgModifyForm->setEnabled(false);
            }
        }
        ui->stackedWidget->setCurrentIndex(0);
    } else {
        userSetLayout = true;
        ui->stackedWidget->setCurrentIndex(1);
        // Has to come before applyMainSwitchState(). Both set the settings button, and the state
        // must win: with the feature available and on, the button is enabled here and disabled
        // again there.
        setMainSwitchControlsEnabled(device->isPropertyAvailable("MainSwitchEnable"));
        bool on = false;
        if (device->getParamBoolValue(QStringLiteral("MainSwitchEnable"), on))
            applyMainSwitchState(on);
    }
    // If the startup set cannot be read, the label keeps what it had.
    uint64_t startup = 0;
    if (device->getParamEnumValue("UserSetDefault", startup))
        setUserConfigIndex(int(startup));
    // A page made while the reader streams starts with the transfers locked.
    setTransferButtonsEnabled(!device->isStreamOpened());
}

// Enters each record in both forms. Nothing is cleared beforehand, and the constructor calls it
// once, after setDevice(). Without a manager, as in the user-set layout, it does nothing.
void CConfigManagement::loadMultiConfigs()
{
    if (!multiCfgManager)
        return;
    std::vector<SMultiCfgInfo> records;
    multiCfgManager->getAllMultiConfig(records);
    for (const SMultiCfgInfo& record : records) {
        ui->cfgModifyForm->addConfigLabel(record);
        ui->cfgChangeForm->addConfigLabel(record);
    }
}

// Shows the state of the main switch without writing it. While the switch is on, the settings are
// locked; on version code 1 the save, restore, factory and further set controls are locked as
// well.
void CConfigManagement::applyMainSwitchState(bool on)
{
    {
        // Showing the camera's value never writes it.
        const QSignalBlocker block(ui->check_MainSwitchEnable);
        ui->check_MainSwitchEnable->setChecked(on);
    }
    ui->btnMultiConfigSetting->setEnabled(!on);
    // The casts give the list a single element type, which buttons and labels together would not
    // have.
    if (device && device->getDeviceVersionCode() == 1)
        for (QWidget* w : {static_cast<QWidget*>(ui->btnCfgSaveOld), static_cast<QWidget*>(ui->btnRestoreOld),
                           static_cast<QWidget*>(ui->btnRestoreFactory_old), static_cast<QWidget*>(ui->btnMoreCfg),
                           static_cast<QWidget*>(ui->labUserCfgIndex)})
            w->setEnabled(!on);
}

// Follows whether the reader offers the feature at the moment, not whether it is on;
// applyMainSwitchState() has to follow when the state is known.
void CConfigManagement::setMainSwitchControlsEnabled(bool on)
{
    ui->check_MainSwitchEnable->setEnabled(on);
    ui->btnMultiConfigSetting->setEnabled(on);
}

void CConfigManagement::setUserConfigIndex(int n) { tavrin::setStyleProperty(ui->labUserCfgIndex, "UserConfig", n); }

// Export and import are locked in both layouts while the stream is open. The start and stop
// messages of the stream keep this up to date after setDevice() has set it first.
void CConfigManagement::setTransferButtonsEnabled(bool on)
{
    for (QToolButton* b : {ui->btn_Export, ui->btn_Import, ui->btn_Export_old, ui->btn_Import_old})
        b->setEnabled(on);
}

// Writes to the labels of both layouts, so no test is needed for which one is shown. The result is
// returned unchanged.
bool CConfigManagement::showResult(bool ok)
{
    for (CStatusLabel* label : {ui->statusLabel, ui->statusLabel_2}) {
        if (ok)
            label->showStatus(tr("Set parameter succeed!"), kStatusMs, QStringLiteral("color:green;font:bold"));
        else
            label->showStatus(tr("Set parameter failed!"), kStatusMs, QStringLiteral("color:red;font:bold"));
    }
    return ok;
}

// The order of the tests matters: device is a member of the page, so it may be read only after
// alive() has told that the page still exists.
bool CConfigManagement::stillThere(const tavrin::LiveCheck& live) const
{
    return live.alive() && device && device->isConnected();
}

// Runs a modal box, during which messages are still handled. Callers therefore test stillThere()
// after an OK before they touch the reader; closing the box in another way counts as no.
bool CConfigManagement::confirm(const QString& question)
{
    return showMessageBox(QStringLiteral("<font size='8'>") + question + QStringLiteral("</font>"), this,
                          tavrin::MsgOk | tavrin::MsgCancel, tavrin::MsgQuestion)
        == tavrin::MsgOk;
}

// Sends each message of the page's own reader two ways: every type goes to an open
// multi-configuration dialog, and three types go to the page itself. Both ways end on the GUI
// thread.
void CConfigManagement::receiveMessage(CRvMessagePtr message)
{
    if (!message || message->getDevice() != device)
        return;
    // The dialog pointer is only read on the GUI thread.
    QMetaObject::invokeMethod(this, [this, message] { deliverToDialog(message); }, Qt::QueuedConnection);
    // Other types would be dropped by OnUpdateReceive() anyway; sorting them out here saves the
    // crossing to the GUI thread.
    const int type = message->getType();
    if (type == EN_MSG_PARAM_UPDATE || type == EN_MSG_STREAM_STARTED || type == EN_MSG_STREAM_STOPPED)
        emit update_receive(message);
}

// The dialog is looked up when the call runs, not when the message came in, so one that was closed
// in between is simply skipped.
void CConfigManagement::deliverToDialog(CRvMessagePtr message)
{
    if (multiConfigDialog)
        multiConfigDialog->OnUpdateReceive(message);
}

// Stream messages are handled for both layouts. Parameter updates matter in the user-set layout
// only, where the main switch and the startup set are shown.
void CConfigManagement::OnUpdateReceive(CRvMessagePtr message)
{
    if (!message)
        return;
    switch (message->getType()) {
    case EN_MSG_STREAM_STARTED:
        setTransferButtonsEnabled(false);
        return;
    case EN_MSG_STREAM_STOPPED:
        setTransferButtonsEnabled(true);
        return;
    case EN_MSG_PARAM_UPDATE:
        break;
    default:
        return;
    }
    const updateParamItemPtr item = message->getParamItem();
    // Parameters in the multi-configuration layout are left to its forms and to the shared
    // signals.
    if (!userSetLayout || !item || !device)
        return;
    // The message tells only which feature changed; availability and value are read from the
    // reader again. As in setDevice(), availability is applied before the state.
    if (item->name == QLatin1String("MainSwitchEnable")) {
        setMainSwitchControlsEnabled(device->isPropertyAvailable("MainSwitchEnable"));
        bool on = false;
        if (device->getParamBoolValue(QStringLiteral("MainSwitchEnable"), on))
            applyMainSwitchState(on);
    } else if (item->name == QLatin1String("UserSetDefault")) {
        // Read as a number here, because the label's style depends on the index and not on the
        // name.
        uint64_t value = 0;
        if (device->getParamEnumValue("UserSetDefault", value))
            setUserConfigIndex(int(value));
    }
}

// An open multi-configuration dialog has no Qt parent, so the language change is passed to it by
// hand.
void CConfigManagement::retranslateUi()
{
    ui->cfgModifyForm->retranslateUi();
    ui->cfgChangeForm->retranslateUi();
    ui->setTexts();
    if (multiConfigDialog)
        multiConfigDialog->retranslateUi();
}

// On version code 1, a startup set of 0 is changed to 1 when the page appears. userSetCommand()
// uses the startup set as the target of save and restore, so this choice also decides where those
// buttons work.
void CConfigManagement::showEvent(QShowEvent* event)
{
    if (device && device->isConnected() && device->getDeviceVersionCode() == 1) {
        uint64_t startup = 0;
        if (device->getParamEnumValue("UserSetDefault", startup) && startup == 0) {
            device->setParamEnumValue("UserSetDefault", uint64_t(1));
            setUserConfigIndex(1);
        }
    }
    QWidget::showEvent(event);
}

// ---------------------------------------------------------------- user-set layout

void CConfigManagement::userSetCommand(const char* command)
{
    // Selects the startup set and runs the command on it. The chain stops at the first failure: if
    // the startup set cannot be read or selected, the command is not sent, so it cannot hit a set
    // that was selected earlier.
    QString startup;
    bool ok = device && device->getParamEnumValue(QStringLiteral("UserSetDefault"), startup)
        && device->setParamEnumValue("UserSetSelector", startup) && device->setParamCmdValue(command);
    showResult(ok);
}

void CConfigManagement::on_btnCfgSaveOld_clicked() { userSetCommand("UserSetSave"); }
void CConfigManagement::on_btnRestoreOld_clicked() { userSetCommand("UserSetLoad"); }

// The check is taken before the question, and the reader is touched only after an OK with page and
// reader still there. restoreDefaultConfig() reports success as 0.
void CConfigManagement::on_btnRestoreFactory_old_clicked()
{
    const tavrin::LiveCheck live(this);
    if (!confirm(tr("Are you sure to restore the configuration as factory?")) || !stillThere(live))
        return;
    showResult(device->restoreDefaultConfig() == 0);
}

// Runs for changes made by the user; those made by the code are blocked at their source. The new
// state is written to the reader, and a failed write puts the box back, so it keeps showing what
// the reader has.
void CConfigManagement::on_check_MainSwitchEnable_stateChanged(int state)
{
    const bool on = state == Qt::Checked;
    const bool ok = device && device->isConnected() && device->setParamBoolValue("MainSwitchEnable", on);
    if (!ok) {
        // The box goes back without a second write.
        const QSignalBlocker block(ui->check_MainSwitchEnable);
        ui->check_MainSwitchEnable->setChecked(!on);
    }
    showResult(ok);
}

// Runs the dialog from creation to deletion within one call. The page may be destroyed meanwhile,
// and its destructor then deletes the dialog, so both are watched through QPointers.
void CConfigManagement::on_btnMultiConfigSetting_clicked()
{
    // The pointer is set as long as a dialog is open, so a second click is ignored.
    if (multiConfigDialog || !device)
        return;
    const tavrin::LiveCheck live(this);
    QPointer<CConfigManagement> self(this);
    // Owned here, deleted once below; without a Qt parent, so the page is named its owner.
    QPointer<CMultiConfigDialog> dialog = new CMultiConfigDialog;
    tavrin::setModalOwner(dialog, this);
    // Set before the reader's data is fetched, so that messages arriving from then on can be
    // delivered to the dialog.
    multiConfigDialog = dialog;
    dialog->setDevice(device);
    // Each step can let events run, so the dialog and then the page and reader are tested again
    // before the dialog is shown. A failed synchronisation skips the display but still reaches the
    // clean-up.
    if (dialog->syncCameraData() && dialog && stillThere(live)) {
        dialog->initSwitchUI();
        tavrin::execModal(dialog);
    }
    // After the page is gone its member may not be written; the local pointer is enough for the
    // deletion below, and is null if the destructor has already done it.
    if (self)
        multiConfigDialog = nullptr;
    delete dialog.data();
}

void CConfigManagement::on_btnMoreCfg_clicked()
{
    // The previous dialog is kept after it closes and is deleted only here or with the page, so at
    // most one exists.
    delete moreConfigDialog.data();
    moreConfigDialog = new CMoreConfig;
    tavrin::setModalOwner(moreConfigDialog, this);
    moreConfigDialog->setDevice(device);
    moreConfigDialog->exec();
}

// ---------------------------------------------------------------- multi-configuration layout

void CConfigManagement::on_btnCfgSave_clicked()
{
    // Two steps: the current configuration is saved first, and only if that succeeds is the whole
    // set saved. Without a manager the result is shown as a failure.
    const bool ok = multiCfgManager && multiCfgManager->saveOneMultiConfig(multiCfgManager->getCurrentConfigIndex())
        && multiCfgManager->saveMutilConfig();
    showResult(ok);
}

void CConfigManagement::on_btnRestore_clicked()
{
    const tavrin::LiveCheck live(this);
    if (!confirm(tr("Are you sure to restore the configuration as enabled configuration?")) || !stillThere(live))
        return;
    // Restoring means switching to the configuration that is already current, so that the reader
    // loads its saved values again.
    showResult(multiCfgManager && multiCfgManager->switchOneConfig(multiCfgManager->getCurrentConfigIndex()));
}

void CConfigManagement::on_btnRestoreFactory_clicked()
{
    const tavrin::LiveCheck live(this);
    if (!confirm(tr("Are you sure to restore the configuration as factory?")) || !stillThere(live))
        return;
    showResult(multiCfgManager && multiCfgManager->restoreMutilConfigFactory());
}

// No success is reported, and a failure of the command is only written to the log.
void CConfigManagement::on_btn_RestartDevice_clicked()
{
    const tavrin::LiveCheck live(this);
    if (!confirm(tr("Are you sure to restart the device?")) || !stillThere(live))
        return;
    if (!device->setParamCmdValue("DeviceReset"))
        LOG_AT_FUNCTION(PELLOR_LEVEL_ERROR, "CConfigManagement::on_btn_RestartDevice_clicked",
                        "[ERROR] Reboot device failed.[%s]", device->getCameraKey().toLocal8Bit().constData());
}

// The same locks that setDevice() applies when it finds the switch already on, now for a change
// while the page is open. Changes on other readers are ignored.
void CConfigManagement::onMultiCfgStateChanged(CRvDevicePtr d, bool on)
{
    if (d != device)
        return;
    ui->frame_configSave->setEnabled(!on);
    ui->cfgModifyForm->setEnabled(!on);
}

// Serves both restore signals, the default and the last saved configuration; in either case the
// two forms are brought up to date together.
void CConfigManagement::onRestoreConfig(CRvDevicePtr d)
{
    if (d != device)
        return;
    ui->cfgModifyForm->restoreConfig();
    ui->cfgChangeForm->restoreConfig();
}

// Keeps at most one of the two forms open and tells the shared object which part of the page is in
// use. When the managing form opens, the switching form is collapsed, save and restore are
// disabled, and EN_MODULE_MULTI_MANAGE is sent.
void CConfigManagement::onFormStateChange(EN_FORM_STATE state)
{
    // Chooses the form to collapse. Opening one collapses the other; a form that has just closed
    // is collapsed once more, which leaves the other as it is.
    const bool manageStays = state == EN_MANAGE_EXPAND || state == EN_SWITCH_COLLAPSE;
    if (manageStays)
        ui->cfgChangeForm->setExpandState(false);
    else
        ui->cfgModifyForm->setExpandState(false);
    // Save and restore belong to the state with a closed form, so they come back when either one
    // collapses.
    const bool buttons = state == EN_MANAGE_COLLAPSE || state == EN_SWITCH_COLLAPSE;
    ui->btnRestore->setEnabled(buttons);
    ui->btnCfgSave->setEnabled(buttons);
    // Read after the collapse above, so the module sent matches what is now on the page. With both
    // closed it is the save area; if both were open, nothing would be sent.
    const bool manage = ui->cfgModifyForm->isExpanded(), change = ui->cfgChangeForm->isExpanded();
    if (!manage && !change)
        emit sigFormModuleChange(device, EN_MODULE_SAVE_PARAM);
    else if (change && !manage)
        emit sigFormModuleChange(device, EN_MODULE_SWITCH_SETTING);
    else if (manage && !change)
        emit sigFormModuleChange(device, EN_MODULE_MULTI_MANAGE);
}

// ---------------------------------------------------------------- export and import

void CConfigManagement::on_btn_Export_clicked()
{
    // The transfer needs a connection from the start; without one the click has no effect and no
    // message is shown.
    if (!device || !device->isConnected())
        return;
    const tavrin::LiveCheck live(this);
    // The task below runs on this copy of the pointer and not on the page's member, which is gone
    // if the page is destroyed.
    CRvDevicePtr camera = device;
    CParamTransferGuard guard(camera, true);
    // After each modal step: a page or reader that went away is left alone, the
    // transfer register included.
    auto gone = [&] {
        if (stillThere(live))
            return false;
        guard.release();
        return true;
    };
    const QString path = tavrin::getSaveFileName(this, tr("Export Config"), QString(), QString::fromLatin1(kXmlFilter));
    // gone() is asked before the path, so that the guard is released even when the file dialog
    // came back empty because the page went away. An empty path alone means that the user
    // cancelled.
    if (gone() || path.isEmpty())
        return;
    // The value of the main switch that the guard remembered when it was made, handed over for the
    // file.
    const bool wasOn = guard.savedSwitch();
    int code = 0;
    // The task works on local variables by reference, and they are read only after runTask() has
    // returned. The flag is passed down so that a long export can stop early.
    LoadingWidget::runTask(this, tr("Export Config"), tr("Exporting param to File, Please wait..."),
                           [&](const std::atomic<bool>& cancelled) {
        code = camera->saveParamsToFile(path.toLocal8Bit().toStdString(), wasOn, CCameraDevice::ParamNameFilter(),
                                        &cancelled);
    });
    if (code == int(DeviceResult::Cancelled))
        return; // the program quits
    if (gone())
        return;
    // Any code other than 0 is a failure; export gives no reason, only the critical icon with the
    // text.
    const bool failed = code != 0;
    message(failed ? tr("Export config failed.") : tr("Export config succeed."), this, failed);
    // The message box was a modal step too. If the reader went away while it was open, the guard
    // has to be released before it goes out of scope.
    gone();
}

void CConfigManagement::on_btn_Import_clicked()
{
    // Imports in stages: choose the file, parse it, write it to the camera, report, and offer to
    // save. The first three can fail, and only the writing touches the reader's parameters.
    if (!device || !device->isConnected())
        return;
    const tavrin::LiveCheck live(this);
    CRvDevicePtr camera = device;
    // Restores the main switch unless the file's own value came in.
    CParamTransferGuard guard(camera, true);
    auto gone = [&] {
        if (stillThere(live))
            return false;
        guard.release();
        return true;
    };
    const QString path = tavrin::getOpenFileName(this, tr("Import Config"), QString(), QString::fromLatin1(kXmlFilter));
    if (gone() || path.isEmpty())
        return;
    int code = 0;
    // Filled by loadParams() with the parameters the reader refused and the reasons, and used for
    // the detail text of a partial import.
    std::vector<std::string> failedNames;
    std::unordered_map<std::string, std::string> reasons;
    std::string why;
    // Tells a file that was read and refused from one that could not be opened; both can carry the
    // same code.
    bool opened = false;
    LoadingWidget::runTask(this, tr("Import Config"), tr("Importing param to camera, Please wait..."),
                           [&](const std::atomic<bool>& cancelled) {
        // The file is parsed while the camera goes on as before; only its writes stop
        // the parameter updates.
        const std::string file = path.toLocal8Bit().toStdString();
        TiXmlDocument doc;
        code = CCameraDevice::parseParamsFile(file, doc, &cancelled, &why, &opened);
        // With a parse error or a cancel the camera is left as it was, and its parameter updates
        // keep running.
        if (code != 0 || cancelled.load())
            return;
        // The update thread rests while the values are written, and starts again after success and
        // failure alike.
        camera->stopParamUpdateThread();
        code = camera->loadParams(doc, file, failedNames, &cancelled, &reasons);
        // Cancelled only by a quit: the close of the camera follows, nothing to restart.
        if (code != int(DeviceResult::Cancelled))
            camera->startParamUpdateThread();
    });
    // Tested before anything touches the page, as no message is wanted while the program closes.
    if (code == int(DeviceResult::Cancelled))
        return; // the program quits
    // After success or a partial import the file's value of the main switch stands.
    guard.setRestoreMainSwitch(code != 0 && code != int(0x8000000B));
    if (gone())
        return;
    if (code != 0) {
        // All four parts are filled in by one arg() call. Colon and full stop are translated as
        // well, since their form depends on the language.
        const QString text = QStringLiteral("%1%2%3%4").arg(tr("Configuration file import failed"), tr(": "),
                                                             importErrorText(code, opened), tr("."));
        // A partial import lists the refused parameters. Other failures show the reason given by
        // the parser, if there is one, and else no detail.
        QString detail;
        if (code == int(0x8000000B))
            detail = tr("Failed properties:\n") + failedNamesText(failedNames, reasons) + tr(".");
        else if (!why.empty())
            detail = QString::fromStdString(why); // the reader's reason, with its line (in English, as logged)
        message(text, this, true, detail);
        gone();
        return;
    }
    message(tr("Configuration file has been successfully imported."), this);
    // The offer to save is made only after a full success, and only if page and reader outlived
    // the message box.
    if (!gone())
        askSaveUserSet();
    // askSaveUserSet() opens further modal steps, so the guard's reader is checked a last time
    // before the guard goes out of scope.
    gone();
}

// Imported values are written to the reader's current settings; this offers to save them as a user
// set. It checks the page and the reader by itself, because it runs its own question, task and
// message.
void CConfigManagement::askSaveUserSet()
{
    if (!device || !device->isConnected())
        return;
    const tavrin::LiveCheck live(this);
    if (!confirm(tr("Do you need to save the current properties?")) || !stillThere(live))
        return;
    CRvDevicePtr camera = device;
    int code = 0;
    LoadingWidget::runTask(this, tr("Saving"), tr("Saving, please wait..."),
                           [&](const std::atomic<bool>& cancelled) { code = camera->saveUserSet(&cancelled); });
    // Ends quietly after a cancel or when page or reader has gone; otherwise the outcome is shown
    // in a box and not on the status labels.
    if (code == int(DeviceResult::Cancelled) || !stillThere(live))
        return;
    message(code != 0 ? tr("Failed to save data.") : tr("Save data successfully."), this, code != 0);
}
