/*
 * Shows a device's multi-configurations as numbered rows, with a main box that turns switching
 * between them on or off. Rows are made from the manager's records and then follow the signals of
 * a shared hub, where each slot ignores other devices. A row holds both its check box and the last
 * saved flag, so an edit can be committed or taken back. Ticking the main box offers to save the
 * ticked rows as the switching list, then enables switching and makes the rows read-only. Row
 * order matters: a row's position is the index used for its record.
 */
#include "UnitMultiConfig/ConfigChangeForm.h"
#include "UnitMultiConfig/MultiControl.h"

#include "UnitMultiConfig/PanelFold.h"
#include "UIComponent/Dialogs/FormHelpers.h"
#include "LogicProcessor/MultiConfig/MultiCfgManager.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMutex>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

using tavrin::makeNamed;

namespace {
// Guards every row's check box and saved flag.
QMutex selectionMutex;

using tavrin::showFailureBox;

// The value in on counts only when this returns true; without a device nothing is read.
bool readMainSwitch(const CRvDevicePtr& device, bool& on)
{
    return device && device->getParamBoolValue(QStringLiteral("ConfigMainSwitchEnable"), on);
}

// The record's switching flag: its first "cfgSwitchEnable" node holding 1.
bool isSwitchSelected(const SMultiCfgInfo& record)
{
    const SMultiCfgParamNode* node = record.findParam("cfgSwitchEnable");
    // A record without the node counts as not selected.
    return node && node->value.intValue == 1;
}
} // namespace

// ---------------------------------------------------------------- row

CConfigChangeLabel::CConfigChangeLabel(int n, bool selected, QWidget* parent) : QFrame(parent), savedSelected(selected)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CConfigChangeLabel"));
    resize(384, 57);
    setWindowTitle(QStringLiteral("CConfigChangeLabel"));
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* frame = makeNamed<QFrame>(this, "frame_changeLabel");
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    grid->addWidget(frame, 0, 0);
    auto* row = new QHBoxLayout(frame);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(6);
    row->setContentsMargins(0, 0, 0, 0);
    serialIcon = makeNamed<QLabel>(frame, "serial_icon");
    labelConfigName = makeNamed<QLabel>(frame, "label_configName");
    labelEnable = makeNamed<QLabel>(frame, "label_enable");
    checkSelect = makeNamed<QCheckBox>(frame, "check_select");
    labelState = makeNamed<QLabel>(frame, "label_state");
    row->addWidget(serialIcon);
    row->addWidget(labelConfigName);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(labelEnable);
    row->addWidget(checkSelect);
    row->addWidget(labelState);
    labelEnable->setText(tr("Enable:"));
    // Set before the signal is connected below, so making a row does not announce a selection.
    checkSelect->setChecked(selected);
    setSerial(n);
    setSwitchState(selected);
    checkSelect->hide();
    connect(checkSelect, &QCheckBox::stateChanged, this, &CConfigChangeLabel::onCheckSelectStateChanged);
    // Rows do not call the form: a tick goes to the hub and comes back through
    // onSwitchMultiConfig, so every form on the same device can follow it.
    connect(this, &CConfigChangeLabel::sigSwitchMultiConfig, IConfigSignalTransmit::getInstance(),
            &IConfigSignalTransmit::sigSwitchMultiConfig);
}

CConfigChangeLabel::~CConfigChangeLabel() = default;

void CConfigChangeLabel::setDevice(CRvDevicePtr d)
{
    device = std::move(d);
    if (device)
        multiCfgManager = device->getMultiCfgManager();
}

void CConfigChangeLabel::setConfigName(const QString& name) { labelConfigName->setText(name); }
QString CConfigChangeLabel::configNameText() const { return labelConfigName->text(); }

// Counts from 1, while signals and records count from 0. It must follow the row's position, since
// onCheckSelectStateChanged derives the index from it.
void CConfigChangeLabel::setSerial(int n)
{
    serial = n;
    tavrin::setStyleProperty(serialIcon, "Serial", n);
}

void CConfigChangeLabel::setSwitchState(bool selected)
{
    labelState->setText(selected ? tr("Enabled") : tr("Disabled"));
    // A selection that arrives from the hub would otherwise be announced to the hub again.
    const QSignalBlocker block(checkSelect);
    checkSelect->setChecked(selected);
}

// Compares with the last saved flag, not with the box. If the saved flag is off, the user ticks
// the box and the record is still off, nothing changes and the edit stays. Once the record itself
// turns on, the saved flag, the text and the box all take its value.
void CConfigChangeLabel::showStoredSelection(bool selected)
{
    QMutexLocker lock(&selectionMutex);
    if (selected == savedSelected)
        return;
    savedSelected = selected;
    labelState->setText(selected ? tr("Enabled") : tr("Disabled"));
    const QSignalBlocker block(checkSelect);
    checkSelect->setChecked(selected);
}

// Either the caption and box are shown for editing or the plain state text, never both.
void CConfigChangeLabel::setEditable(bool editable)
{
    labelEnable->setVisible(editable);
    checkSelect->setVisible(editable);
    labelState->setVisible(!editable);
}

bool CConfigChangeLabel::isSelected()
{
    QMutexLocker lock(&selectionMutex);
    return checkSelect->isChecked();
}

// Puts the box back to the last saved flag. The state text is not set here: it follows when the
// announced change returns through the hub to setSwitchState.
void CConfigChangeLabel::restoreSelection()
{
    bool changed = false;
    {
        QMutexLocker lock(&selectionMutex);
        // Compared before the box is reset, as the difference is gone afterwards.
        changed = checkSelect->isChecked() != savedSelected;
        // The box's own signal would run the receivers while the lock is held, and this mutex
        // cannot be locked twice by one thread.
        const QSignalBlocker block(checkSelect);
        checkSelect->setChecked(savedSelected);
    }
    // The change is announced outside the lock: receivers may ask any row again.
    if (changed)
        onCheckSelectStateChanged(savedSelected ? Qt::Checked : Qt::Unchecked);
}

// Makes the current tick the state that restoreSelection returns to; called once the manager has
// accepted the list.
void CConfigChangeLabel::commitSelection()
{
    QMutexLocker lock(&selectionMutex);
    savedSelected = checkSelect->isChecked();
}

void CConfigChangeLabel::retranslateUi()
{
    labelEnable->setText(tr("Enable:"));
    // The text is made from the box, not from the saved flag, so a change of language keeps an
    // unsaved edit.
    setSwitchState(checkSelect->isChecked());
}

void CConfigChangeLabel::onCheckSelectStateChanged(int state)
{
    // The row numbered 3 reports index 2.
    emit sigSwitchMultiConfig(device, serial - 1, state == Qt::Checked);
}

// ---------------------------------------------------------------- panel

CConfigChangeForm::CConfigChangeForm(QWidget* parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CConfigChangeForm"));
    resize(454, 239);
    setWindowTitle(QStringLiteral("CConfigChangeForm"));
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = makeNamed<QFrame>(this, "frame_multiCfgExchange");
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Raised);
    outer->addWidget(frame);
    auto* column = new QVBoxLayout(frame);
    column->setObjectName(QStringLiteral("verticalLayout_3"));
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    labelTitle = makeNamed<QLabel>(frame, "label_title");
    labelTitle->setAlignment(Qt::AlignCenter);
    column->addWidget(labelTitle);
    auto* head = new QHBoxLayout;
    head->setObjectName(QStringLiteral("horizontalLayout_4"));
    head->setSpacing(6);
    head->addWidget(makeNamed<QLabel>(frame, "multiCfgSwith_icon"));
    label6 = makeNamed<QLabel>(frame, "label_6");
    label6->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    head->addWidget(label6, 1);
    // The heading takes the free width; the spacer keeps none of its own.
    head->addItem(new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    btnCollapse = makeNamed<QToolButton>(frame, "btn_collpase");
    btnExpand = makeNamed<QToolButton>(frame, "btn_expand");
    btnExpand->setLayoutDirection(Qt::RightToLeft);
    labelIcon = makeNamed<QLabel>(frame, "label_icon");
    labelIcon->setFixedSize(22, 22);
    head->addWidget(btnCollapse);
    head->addWidget(btnExpand);
    head->addWidget(labelIcon);
    column->addLayout(head);
    frameMultiSwitch = makeNamed<QFrame>(frame, "frame_multiSwitch");
    frameMultiSwitch->setFrameShape(QFrame::NoFrame);
    frameMultiSwitch->setFrameShadow(QFrame::Raised);
    frameMultiSwitch->setLineWidth(0);
    column->addWidget(frameMultiSwitch);
    auto* body = new QVBoxLayout(frameMultiSwitch);
    body->setObjectName(QStringLiteral("verticalLayout_2"));
    body->setSpacing(0);
    body->setContentsMargins(0, 0, 0, 0);
    auto* mainRow = new QHBoxLayout;
    mainRow->setObjectName(QStringLiteral("horizontalLayout_5"));
    mainRow->setSpacing(6);
    mainRow->addWidget(makeNamed<QLabel>(frameMultiSwitch, "ConfigMainSwitchEnable_icon"));
    label8 = makeNamed<QLabel>(frameMultiSwitch, "label_8");
    mainRow->addWidget(label8);
    mainRow->addItem(new QSpacerItem(78, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    checkMultiCfgEnable = makeNamed<QCheckBox>(frameMultiSwitch, "check_multiCfgEnable");
    mainRow->addWidget(checkMultiCfgEnable);
    body->addLayout(mainRow);
    auto* modify = makeNamed<QFrame>(frameMultiSwitch, "frame_configModify");
    modify->setFrameShape(QFrame::Box);
    modify->setFrameShadow(QFrame::Raised);
    modify->setLineWidth(0);
    auto* modifyColumn = new QVBoxLayout(modify);
    modifyColumn->setObjectName(QStringLiteral("verticalLayout_4"));
    modifyColumn->setSpacing(0);
    modifyColumn->setContentsMargins(0, 0, 0, 0);
    rowLayout = new QVBoxLayout;
    rowLayout->setObjectName(QStringLiteral("vLayout_change"));
    rowLayout->setSpacing(0);
    modifyColumn->addLayout(rowLayout);
    body->addWidget(modify);
    // Connects on_btn_expand_clicked and on_btn_collpase_clicked by the buttons' object names, so
    // it must run after the buttons are named. The spelling "btn_collpase" has to stay the same in
    // both places, or the button does nothing.
    QMetaObject::connectSlotsByName(this);
    setTexts();

    labelIcon->installEventFilter(this);
    // The panel starts collapsed; initUI opens it when the device has switching on.
    fold().set(false);
    connect(checkMultiCfgEnable, &QCheckBox::stateChanged, this, &CConfigChangeForm::onCheckMultiCfgEnableStateChanged);
    IConfigSignalTransmit* hub = IConfigSignalTransmit::getInstance();
    connect(hub, &IConfigSignalTransmit::sigAddConfig, this, &CConfigChangeForm::onAddConfig);
    connect(hub, &IConfigSignalTransmit::sigRemoveConfig, this, &CConfigChangeForm::onRemoveConfig);
    connect(hub, &IConfigSignalTransmit::sigModifyConfigName, this, &CConfigChangeForm::onModifyConfigName);
    connect(hub, &IConfigSignalTransmit::sigRestoreDefault, this, &CConfigChangeForm::onRestoreDefault);
    connect(hub, &IConfigSignalTransmit::sigSwitchMultiConfig, this, &CConfigChangeForm::onSwitchMultiConfig);
    connect(hub, &IConfigSignalTransmit::sigConfigsChanged, this, &CConfigChangeForm::onConfigsChanged);
}

CConfigChangeForm::~CConfigChangeForm()
{
    // The hub is cut off first, so no signal can reach a form whose rows are being deleted.
    IConfigSignalTransmit::getInstance()->disconnect(this);
    // The rows are also children of the form; a deleted child leaves its parent's list, so none is
    // deleted twice.
    qDeleteAll(labels);
    labels.clear();
}

void CConfigChangeForm::setTexts()
{
    labelTitle->setText(tr("Multi Configuration Switching Settings"));
    // A narrow settings area puts the heading on two lines rather than cut it.
    multicfg::setWrappedText(label6, tr("Multi Config Switch Management"));
    btnCollapse->setText(tr("Click to collapse"));
    btnExpand->setText(tr("Click to expand"));
    label8->setText(tr("Multi Config Enable"));
}

// Shows a state without acting on it. Unblocked, the change would run the slot that questions the
// user and switches the device.
void CConfigChangeForm::setMainBox(bool checked)
{
    const QSignalBlocker block(checkMultiCfgEnable);
    checkMultiCfgEnable->setChecked(checked);
}

// Takes over the device and shows its main switch. A missing or disconnected device, or a failed
// read, ends it early with the box as it was. No rows are made here; they come from restoreConfig
// and syncWithModel.
void CConfigChangeForm::initUI(CRvDevicePtr d)
{
    device = std::move(d);
    if (!device || !device->isConnected())
        return;
    multiCfgManager = device->getMultiCfgManager();
    bool on = false;
    if (!readMainSwitch(device, on))
        return;
    setMainBox(on);
    if (on)
        on_btn_expand_clicked();
}

void CConfigChangeForm::addConfigLabel(const SMultiCfgInfo& record)
{
    if (!multiCfgManager)
        return;
    // With two rows present the new one gets number 3 and so reports index 2, its place in labels.
    auto* row = new CConfigChangeLabel(labels.size() + 1, isSwitchSelected(record), this);
    row->setDevice(device);
    row->setConfigName(QString::fromUtf8(record.nameNode.value.c_str()));
    bool on = false;
    // Rows can be edited only while switching is off. If the read fails, the row keeps the look
    // its constructor gave it, with the box hidden.
    if (readMainSwitch(device, on))
        row->setEditable(!on);
    labels.append(row);
    rowLayout->addWidget(row);
}

void CConfigChangeForm::removeConfigLabel(int index)
{
    if (index < 0 || index >= labels.size())
        return;
    CConfigChangeLabel* row = labels.takeAt(index);
    rowLayout->removeWidget(row);
    delete row;
    // The rows behind the removed one move up. After the second of three goes, the last changes
    // from number 3 to 2, and its ticks then carry index 1.
    renumberConfigLabels();
}

void CConfigChangeForm::setConfigLabelName(int index, const QString& name)
{
    if (index >= 0 && index < labels.size())
        labels[index]->setConfigName(name);
}

void CConfigChangeForm::renumberConfigLabels()
{
    for (int i = 0; i < labels.size(); ++i)
        labels[i]->setSerial(i + 1);
}

// Rebuilds every row from the records, so unsaved ticks are lost; syncWithModel is the way that
// keeps them. Without a manager the panel is left empty.
void CConfigChangeForm::restoreConfig()
{
    while (!labels.isEmpty())
        removeConfigLabel(0);
    if (!multiCfgManager)
        return;
    std::vector<SMultiCfgInfo> records;
    multiCfgManager->getAllMultiConfig(records);
    for (const SMultiCfgInfo& record : records)
        addConfigLabel(record);
}

// Sends the ticked rows to the manager as positions counted from 0: with rows 1 and 3 ticked the
// list is {0, 2}. Returns false both for a list that is too short and for a refusal by the
// manager, after telling the user.
bool CConfigChangeForm::saveSwitchList()
{
    std::vector<int> list;
    for (int i = 0; i < labels.size(); ++i)
        if (labels[i]->isSelected())
            list.push_back(i);
    // Switching needs at least two configurations. The ticks stay as they are here, so the user
    // can add to them.
    if (list.size() < 2) {
        showFailureBox(tr("The selected multi configuration group must be greater than 1!"), this);
        return false;
    }
    const bool ok = multiCfgManager && multiCfgManager->startSwitchMultiConfig(list);
    if (!ok)
        showFailureBox(tr("Enable switch multi config fail."), this);
    // Every row is settled the same way: the ticks become the saved state, or all go back to it.
    for (CConfigChangeLabel* row : qAsConst(labels)) {
        if (ok)
            row->commitSelection();
        else
            row->restoreSelection();
    }
    return ok;
}

void CConfigChangeForm::setMainSwitchState(bool on)
{
    for (CConfigChangeLabel* row : qAsConst(labels))
        row->setEditable(!on);
}

void CConfigChangeForm::onCheckMultiCfgEnableStateChanged(int state)
{
    if (!multiCfgManager)
        return;
    const bool on = state == Qt::Checked;
    // Only turning on asks about the list; turning off goes straight to the manager.
    if (on) {
        const int answer = showMessageBox(
            QStringLiteral("<font size='8'>")
                + tr("Do you want to save the current modified multi configuration switching list?")
                + QStringLiteral("</font>"),
            this, tavrin::MsgOk | tavrin::MsgCancel, tavrin::MsgQuestion);
        if (answer != tavrin::MsgOk) {
            // Cancel declines the save, not the switching: unsaved ticks are taken back and the
            // code below still enables it with the list already stored.
            for (CConfigChangeLabel* row : qAsConst(labels))
                row->restoreSelection();
        } else if (!saveSwitchList()) {
            // Without a saved list switching is not enabled. The box is cleared silently, and the
            // rows stay editable since their state was never changed.
            setMainBox(false);
            return;
        }
    }
    if (multiCfgManager->enableSwitchMultiConfig(on)) {
        setMainSwitchState(on);
        return;
    }
    // The manager refused, so the box and the rows return to the opposite state. The silent setter
    // keeps this from running the slot again.
    setMainBox(!on);
    setMainSwitchState(!on);
    showFailureBox(tr("Enable switch multi config fail."), this);
}

void CConfigChangeForm::setExpandState(bool expanded) { fold().set(expanded); }

bool CConfigChangeForm::isExpanded() const { return fold().isExpanded(); }

// Made anew at each call, so the fold state lives in the four widgets and not in the helper.
tavrin::PanelFold CConfigChangeForm::fold() const { return {labelIcon, btnExpand, btnCollapse, frameMultiSwitch}; }

void CConfigChangeForm::on_btn_expand_clicked()
{
    setExpandState(true);
    // Announced here and not in setExpandState, so folding the panel from code sends no signal.
    emit sigFormStateChanged(EN_SWITCH_EXPAND);
}

void CConfigChangeForm::on_btn_collpase_clicked()
{
    setExpandState(false);
    emit sigFormStateChanged(EN_SWITCH_COLLAPSE);
}

bool CConfigChangeForm::eventFilter(QObject* watched, QEvent* event)
{
    bool expand = false;
    // Other events go on to the base class. For a press on the icon, expand tells which way to go,
    // and the buttons' own slots are run so that the signal is sent too.
    if (!fold().isIconPress(watched, event, expand))
        return QWidget::eventFilter(watched, event);
    if (expand)
        on_btn_expand_clicked();
    else
        on_btn_collpase_clicked();
    return true;
}

void CConfigChangeForm::retranslateUi()
{
    setTexts();
    for (CConfigChangeLabel* row : qAsConst(labels))
        row->retranslateUi();
}

void CConfigChangeForm::onAddConfig(CRvDevicePtr d)
{
    // Matches the rows to the records instead of adding one blindly, so a second signal about the
    // same change adds no second row.
    if (d == device)
        syncWithModel();
}

void CConfigChangeForm::onConfigsChanged(CRvDevicePtr d)
{
    if (d == device)
        syncWithModel();
}

// Rows added or taken off at the end as the model's records go; every row shows its
// record's name, and a switching flag the reader changed (a flag the user is editing
// and has not saved stays).
void CConfigChangeForm::syncWithModel()
{
    if (!multiCfgManager)
        return;
    std::vector<SMultiCfgInfo> records;
    multiCfgManager->getAllMultiConfig(records);
    // The row count must equal the record count after this, because the loop below takes the
    // record at each row's position.
    tavrin::matchRowCount(labels, records, [this](const SMultiCfgInfo& r) { addConfigLabel(r); },
                          [this](int index) { removeConfigLabel(index); });
    for (int i = 0; i < labels.size(); ++i) {
        const SMultiCfgInfo& record = records[std::size_t(i)];
        // Names are set again on every row, since a record removed in the middle shifts the later
        // ones: with A, B, C turned into A, C the last row goes and the second is renamed to C.
        labels[i]->setConfigName(QString::fromUtf8(record.nameNode.value.c_str()));
        labels[i]->showStoredSelection(isSwitchSelected(record));
    }
    renumberConfigLabels();
}

void CConfigChangeForm::onRemoveConfig(CRvDevicePtr d, int index)
{
    // Takes out the very row that was removed, so the other rows keep their unsaved ticks.
    if (d == device)
        removeConfigLabel(index);
}

void CConfigChangeForm::onRestoreDefault(CRvDevicePtr d)
{
    if (d == device)
        restoreConfig();
}

void CConfigChangeForm::onModifyConfigName(CRvDevicePtr d, int index, QString name)
{
    if (d == device)
        setConfigLabelName(index, name);
}

void CConfigChangeForm::onSwitchMultiConfig(CRvDevicePtr d, int index, bool selected)
{
    // The index comes from the sender and may not fit this form's rows. The setter is silent,
    // which ends the round trip that began with a row's tick.
    if (d == device && index >= 0 && index < labels.size())
        labels[index]->setSwitchState(selected);
}
