/*
 * Builds the management panel: a foldable list with one row for each configuration record and a
 * button that adds a record. The save, delete, enable and add buttons only call the manager; rows
 * come, go and change their marks when the shared hub's signals arrive. A row knows its record by
 * position alone: its serial counts from 1, and serial - 1 is the index given to the manager. The
 * rows must therefore stay in the model's order and be renumbered whenever one is removed.
 */
#include "UnitMultiConfig/ConfigModifyForm.h"
#include "UnitMultiConfig/MultiControl.h"

#include "UnitMultiConfig/PanelFold.h"
#include "UIComponent/Dialogs/FormHelpers.h"
#include "LogicProcessor/MultiConfig/MultiCfgManager.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using tavrin::makeNamed;

namespace {
using tavrin::showFailureBox;
} // namespace

// ---------------------------------------------------------------- row

CConfigModifyLabel::CConfigModifyLabel(int n, QWidget* parent) : QFrame(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CConfigModifyLabel"));
    resize(381, 56);
    auto* outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout_4"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = makeNamed<QFrame>(this, "frame_modifyLabel");
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    outer->addWidget(frame);
    auto* row = new QHBoxLayout(frame);
    row->setObjectName(QStringLiteral("horizontalLayout_3"));
    row->setSpacing(6);
    row->setContentsMargins(0, 0, 0, 0);
    serialIcon = makeNamed<QLabel>(frame, "serial_icon");
    row->addWidget(serialIcon);
    stackedWidget = makeNamed<QStackedWidget>(frame, "stackedWidget");
    auto* pageEdit = makeNamed<QWidget>(stackedWidget, "page_nameEdit");
    auto* editLayout = new QHBoxLayout(pageEdit);
    editLayout->setSpacing(0);
    editLayout->setContentsMargins(0, 0, 0, 0);
    lineEdit = makeNamed<QLineEdit>(pageEdit, "lineEdit_cfgName");
    editLayout->addWidget(lineEdit);
    auto* pageModify = makeNamed<QWidget>(stackedWidget, "page_Modify");
    auto* modifyLayout = new QHBoxLayout(pageModify);
    modifyLayout->setSpacing(0);
    modifyLayout->setContentsMargins(0, 0, 0, 0);
    labelName = makeNamed<QLabel>(pageModify, "label_name");
    btnNameModify = makeNamed<QToolButton>(pageModify, "btn_nameModify");
    btnNameModify->setSizePolicy(QSizePolicy::Fixed, btnNameModify->sizePolicy().verticalPolicy());
    modifyLayout->addWidget(labelName);
    modifyLayout->addWidget(btnNameModify);
    // Page 0 is the editor and page 1 the label with its modify button; showStoredName and the
    // editing slots rely on these numbers.
    stackedWidget->addWidget(pageEdit);
    stackedWidget->addWidget(pageModify);
    row->addWidget(stackedWidget);
    row->addItem(new QSpacerItem(9, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    btnSave = makeNamed<QToolButton>(frame, "btn_curCfgSav");
    btnDelete = makeNamed<QToolButton>(frame, "btn_cfgDelete");
    btnEnable = makeNamed<QToolButton>(frame, "btn_cfgEnabl");
    row->addWidget(btnSave);
    row->addWidget(btnDelete);
    row->addWidget(btnEnable);
    row->addItem(new QSpacerItem(13, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    // Connects on_btn_nameModify_clicked and on_lineEdit_cfgName_editingFinished through the
    // children's object names, so the children must be made and named before this. Changing such a
    // name cuts off its slot without a compile error. The slots of the other three buttons do not
    // follow the naming pattern and are connected by hand below.
    QMetaObject::connectSlotsByName(this);
    retranslateUi();
    setSerial(n);
    stackedWidget->setCurrentIndex(1);
    connect(btnDelete, &QToolButton::clicked, this, &CConfigModifyLabel::onDeleteClicked);
    connect(btnSave, &QToolButton::clicked, this, &CConfigModifyLabel::onSaveClicked);
    connect(btnEnable, &QToolButton::clicked, this, &CConfigModifyLabel::onEnableClicked);
}

CConfigModifyLabel::~CConfigModifyLabel() = default;

// The manager is taken only from a connected device. As long as the row has none, its buttons do
// nothing.
void CConfigModifyLabel::setDevice(CRvDevicePtr d)
{
    device = std::move(d);
    if (device && device->isConnected())
        multiCfgManager = device->getMultiCfgManager();
}

// Keeps the editor, the label and configName in step. configName is the last accepted name, with
// which showStoredName and the end of an edit compare.
void CConfigModifyLabel::setConfigName(const QString& name)
{
    lineEdit->setText(name);
    labelName->setText(name);
    configName = name;
}

void CConfigModifyLabel::showStoredName(const QString& name)
{
    // A name being edited is left to its editor.
    if (name != configName && stackedWidget->currentIndex() != 0)
        setConfigName(name);
}

// The enabled row can be neither enabled again nor deleted. The state is kept in enabledMark so
// that retranslateUi can choose between the two button texts.
void CConfigModifyLabel::setConfigEnabled(bool enabled)
{
    enabledMark = enabled;
    btnEnable->setEnabled(!enabled);
    btnDelete->setEnabled(!enabled);
    btnEnable->setText(enabled ? tr("Enabled") : tr("Enable"));
}

// The position counted from 1. The buttons derive their record index from it, so a wrong serial
// would act on another record.
void CConfigModifyLabel::setSerial(int n)
{
    serial = n;
    tavrin::setStyleProperty(serialIcon, "Serial", n);
}

void CConfigModifyLabel::retranslateUi()
{
    setWindowTitle(tr("CConfigModefyLabel"));
    btnSave->setText(tr("Save"));
    btnEnable->setText(enabledMark ? tr("Enabled") : tr("Enable"));
}

void CConfigModifyLabel::onDeleteClicked()
{
    if (!multiCfgManager)
        return;
    const int index = serial - 1;
    // The delete button is already disabled on the enabled row, but that mark may be out of date,
    // so the manager is asked again.
    if (index == multiCfgManager->getCurrentConfigIndex()) {
        showFailureBox(tr("The enabled config can't delete."), this);
        return;
    }
    // The row is not taken off here; onRemovcConfig does that when the hub reports the removal.
    multiCfgManager->removeOneControlConfig(index);
}

void CConfigModifyLabel::onSaveClicked()
{
    if (multiCfgManager)
        multiCfgManager->saveOneMultiConfig(serial - 1);
}

// The marks do not move here either; the panel's onSwitchOneConfig sets them when the switch is
// reported.
void CConfigModifyLabel::onEnableClicked()
{
    if (multiCfgManager)
        multiCfgManager->switchOneConfig(serial - 1);
}

void CConfigModifyLabel::on_btn_nameModify_clicked()
{
    // The page comes first, because an editor on a hidden page would not take the focus at once.
    // The focus matters beyond typing: losing it is one of the ways an edit ends.
    stackedWidget->setCurrentIndex(0);
    lineEdit->selectAll();
    lineEdit->setFocus(Qt::OtherFocusReason);
}

// editingFinished comes on Return and again when the focus leaves, so one edit can end twice.
// After the first time the editor and configName hold the same text, whether the name was accepted
// or refused, and the second call sends nothing.
void CConfigModifyLabel::on_lineEdit_cfgName_editingFinished()
{
    stackedWidget->setCurrentIndex(1);
    const QString text = lineEdit->text();
    if (!multiCfgManager || text.isEmpty() || text == configName)
        return;
    // The label takes the new name only if the manager accepts it; a refusal puts the last
    // accepted name back into the editor. Names go out as UTF-8, which is also how addConfigLabel
    // and syncWithModel read them.
    if (multiCfgManager->renameConfigName(serial - 1, text.toUtf8().toStdString()))
        setConfigName(text);
    else
        lineEdit->setText(configName);
}

// ---------------------------------------------------------------- panel

CConfigModifyForm::CConfigModifyForm(QWidget* parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CConfigModifyForm"));
    resize(443, 257);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setSpacing(6);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = makeNamed<QFrame>(this, "frame_multiCfgMgr");
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Raised);
    outer->addWidget(frame);
    auto* column = new QVBoxLayout(frame);
    column->setObjectName(QStringLiteral("verticalLayout_4"));
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    labelTitle = makeNamed<QLabel>(frame, "label_title");
    labelTitle->setAlignment(Qt::AlignCenter);
    column->addWidget(labelTitle);
    auto* head = new QHBoxLayout;
    head->setObjectName(QStringLiteral("horizontalLayout_19"));
    head->setSpacing(6);
    auto* icon = makeNamed<QLabel>(frame, "multiCfgMgr_icon");
    icon->setSizePolicy(QSizePolicy::Fixed, icon->sizePolicy().verticalPolicy());
    head->addWidget(icon);
    label38 = makeNamed<QLabel>(frame, "label_38");
    label38->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    head->addWidget(label38, 1);
    // The heading takes the free width; the spacer keeps none of its own.
    head->addItem(new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    btnCollapse = makeNamed<QToolButton>(frame, "btn_collpase");
    btnExpand = makeNamed<QToolButton>(frame, "btn_expand");
    labelIcon = makeNamed<QLabel>(frame, "label_icon");
    labelIcon->setFixedSize(22, 22);
    head->addWidget(btnCollapse);
    head->addWidget(btnExpand);
    head->addWidget(labelIcon);
    column->addLayout(head);
    frameMultiMgr = makeNamed<QFrame>(frame, "frame_multiMgr");
    frameMultiMgr->setFrameShape(QFrame::StyledPanel);
    frameMultiMgr->setFrameShadow(QFrame::Raised);
    column->addWidget(frameMultiMgr);
    auto* body = new QVBoxLayout(frameMultiMgr);
    body->setObjectName(QStringLiteral("verticalLayout_2"));
    body->setSpacing(0);
    body->setContentsMargins(0, 0, 0, 0);
    // The rows have a layout of their own, so a row appended later still lands above the frame
    // with the add button, which follows in body.
    rowLayout = new QVBoxLayout;
    rowLayout->setObjectName(QStringLiteral("vLayout_modifyLabel"));
    rowLayout->setSpacing(0);
    body->addLayout(rowLayout);
    auto* increase = makeNamed<QFrame>(frameMultiMgr, "frame_increase");
    increase->setFrameShape(QFrame::StyledPanel);
    increase->setFrameShadow(QFrame::Raised);
    auto* increaseRow = new QHBoxLayout(increase);
    increaseRow->setObjectName(QStringLiteral("horizontalLayout"));
    increaseRow->setSpacing(6);
    increaseRow->setContentsMargins(0, 0, 0, 0);
    increaseRow->addWidget(makeNamed<QLabel>(increase, "increase_icon"));
    increaseRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    btnAddNew = makeNamed<QToolButton>(increase, "btn_addNew");
    increaseRow->addWidget(btnAddNew);
    // The button ends where the rows' buttons end, and stands clear of the frame's edges.
    increaseRow->addItem(new QSpacerItem(13, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    increase->setMinimumHeight(36);
    body->addWidget(increase);
    // The expand, collapse and add buttons get their slots by object name here. The spelling
    // btn_collpase must stay the same in the name and in the slot.
    QMetaObject::connectSlotsByName(this);
    setTexts();

    // The icon is a label without a clicked signal, so eventFilter watches it for presses.
    labelIcon->installEventFilter(this);
    // The panel starts collapsed. fold() hands over four widgets, so it may be called only after
    // all of them are made.
    fold().set(false);
    IConfigSignalTransmit* hub = IConfigSignalTransmit::getInstance();
    connect(hub, &IConfigSignalTransmit::sigAddConfig, this, &CConfigModifyForm::onAddConfig);
    connect(hub, &IConfigSignalTransmit::sigRemoveConfig, this, &CConfigModifyForm::onRemovcConfig);
    connect(hub, &IConfigSignalTransmit::sigSwitchOneConfig, this, &CConfigModifyForm::onSwitchOneConfig);
    connect(hub, &IConfigSignalTransmit::sigMultiCfgStateChanged, this, &CConfigModifyForm::onMultiCfgStateChanged);
    connect(hub, &IConfigSignalTransmit::sigConfigsChanged, this, &CConfigModifyForm::onConfigsChanged);
}

// The hub is disconnected first, so no signal reaches a slot while the rows are being deleted. A
// row deleted here leaves its parent's list of children, so the base destructor does not delete it
// again.
CConfigModifyForm::~CConfigModifyForm()
{
    IConfigSignalTransmit::getInstance()->disconnect(this);
    qDeleteAll(labels);
    labels.clear();
}

void CConfigModifyForm::setTexts()
{
    setWindowTitle(tr("CConfigModefyForm"));
    labelTitle->setText(tr("Multi Config Managerment"));
    // A narrow settings area puts the heading on two lines rather than cut it.
    multicfg::setWrappedText(label38, tr("Config Managerment"));
    btnCollapse->setText(tr("Click to collapse"));
    btnExpand->setText(tr("Click to expand"));
    btnAddNew->setText(tr("Increase new config"));
}

// Stores the device and its manager but makes no rows; these come with restoreConfig or
// syncWithModel.
void CConfigModifyForm::initUI(CRvDevicePtr d)
{
    device = std::move(d);
    if (device && device->isConnected())
        multiCfgManager = device->getMultiCfgManager();
}

// Appends a row for the record at position k, the present number of rows, so records must be
// passed in the model's order. With two rows present, k is 2, the serial is 3, and the row is
// marked if the current index is 2.
void CConfigModifyForm::addConfigLabel(const SMultiCfgInfo& record)
{
    if (!multiCfgManager)
        return;
    const int current = multiCfgManager->getCurrentConfigIndex();
    const int k = labels.size();
    auto* row = new CConfigModifyLabel(k + 1, this);
    row->setDevice(device);
    row->setConfigName(QString::fromUtf8(record.nameNode.value.c_str()));
    row->setConfigEnabled(k == current);
    {
        // The braces end the lock before refreshConfigLabels takes labelMutex itself; with a mutex
        // that is not recursive, holding it until then would block for ever.
        QMutexLocker lock(&labelMutex);
        labels.append(row);
    }
    rowLayout->addWidget(row);
    // At kMultiCfgSlotCount rows no more can be asked for; removeConfigLabel enables the button
    // again once there is room.
    if (labels.size() >= kMultiCfgSlotCount)
        btnAddNew->setEnabled(false);
    refreshConfigLabels();
}

void CConfigModifyForm::removeConfigLabel(int index)
{
    if (!multiCfgManager || index < 0 || index >= labels.size())
        return;
    {
        QMutexLocker lock(&labelMutex);
        CConfigModifyLabel* row = labels.takeAt(index);
        // Taken out of the layout and hidden at once, because the deletion waits for the event
        // loop and the row would be seen until then.
        rowLayout->removeWidget(row);
        row->hide();
        row->deleteLater(); // the request may come from the row's own button
    }
    if (labels.size() < kMultiCfgSlotCount)
        btnAddNew->setEnabled(true);
    // Closes the gap in the numbering: taking index 1 from four rows leaves the serials 1, 3 and
    // 4, which become 1, 2 and 3. Otherwise the buttons of the later rows would name the wrong
    // record.
    refreshConfigLabels();
}

void CConfigModifyForm::refreshConfigLabels()
{
    QMutexLocker lock(&labelMutex);
    if (labels.isEmpty() || !multiCfgManager)
        return;
    // With a current index of -1 no row matches, and all marks are cleared.
    const int current = multiCfgManager->getCurrentConfigIndex();
    for (int i = 0; i < labels.size(); ++i) {
        labels[i]->setSerial(i + 1);
        labels[i]->setConfigEnabled(i == current);
    }
}

// Throws all rows away and makes new ones, unlike syncWithModel, which keeps the rows it can and
// with them a name being edited.
void CConfigModifyForm::restoreConfig()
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

// The rows the model's records make: rows added or taken off at the end, every name
// and the enabled mark as the records have them.
void CConfigModifyForm::syncWithModel()
{
    if (!multiCfgManager)
        return;
    std::vector<SMultiCfgInfo> records;
    multiCfgManager->getAllMultiConfig(records);
    // Both directions go through the panel's own methods, so the lock, the numbering and the add
    // button's state are kept up as well.
    tavrin::matchRowCount(labels, records, [this](const SMultiCfgInfo& r) { addConfigLabel(r); },
                          [this](int index) { removeConfigLabel(index); });
    // records is read by row number without a check, so the counts must agree by now. Rows are
    // matched by position: if the records A, B, C become A, C, the third row goes and the second
    // is renamed to C.
    for (int i = 0; i < labels.size(); ++i)
        labels[i]->showStoredName(QString::fromUtf8(records[std::size_t(i)].nameNode.value.c_str()));
    refreshConfigLabels();
}

// On success no row is added here; it comes with the hub's signal. The failure box covers both a
// refusal and a panel without a manager.
void CConfigModifyForm::on_btn_addNew_clicked()
{
    if (multiCfgManager && multiCfgManager->addNewConfig())
        return;
    showFailureBox(tr("Increase new config fail."), this);
}

// Does the same as onConfigsChanged, so if both signals come for one change, the second finds the
// rows already in place.
void CConfigModifyForm::onAddConfig(CRvDevicePtr d)
{
    if (d == device)
        syncWithModel();
}

void CConfigModifyForm::onConfigsChanged(CRvDevicePtr d)
{
    if (d == device)
        syncWithModel();
}

// Folds without emitting sigFormStateChanged; only the button slots emit it, so code that sets the
// state is not answered with a signal.
void CConfigModifyForm::setExpandState(bool expanded) { fold().set(expanded); }

bool CConfigModifyForm::isExpanded() const { return fold().isExpanded(); }

// Built anew from the four widgets on each call, so set and isExpanded work on different PanelFold
// objects.
tavrin::PanelFold CConfigModifyForm::fold() const { return {labelIcon, btnExpand, btnCollapse, frameMultiMgr}; }

void CConfigModifyForm::on_btn_expand_clicked()
{
    setExpandState(true);
    emit sigFormStateChanged(EN_MANAGE_EXPAND);
}

void CConfigModifyForm::on_btn_collpase_clicked()
{
    setExpandState(false);
    emit sigFormStateChanged(EN_MANAGE_COLLAPSE);
}

// isIconPress also reports through expand which way the press should fold. The press is passed to
// the button slots, so it emits the same signal as a button, and is then consumed.
bool CConfigModifyForm::eventFilter(QObject* watched, QEvent* event)
{
    bool expand = false;
    if (!fold().isIconPress(watched, event, expand))
        return QWidget::eventFilter(watched, event);
    if (expand)
        on_btn_expand_clicked();
    else
        on_btn_collpase_clicked();
    return true;
}

void CConfigModifyForm::retranslateUi()
{
    for (CConfigModifyLabel* row : qAsConst(labels))
        row->retranslateUi();
    setTexts();
}

void CConfigModifyForm::onRemovcConfig(CRvDevicePtr d, int index)
{
    if (d == device)
        removeConfigLabel(index);
}

// Takes the index from the signal and not from the manager, so the marks are right whether or not
// the manager already reports the new current index.
void CConfigModifyForm::onSwitchOneConfig(CRvDevicePtr d, int index)
{
    if (d != device)
        return;
    for (int i = 0; i < labels.size(); ++i)
        labels[i]->setConfigEnabled(i == index);
}

// The flag is ignored: on or off, the current index is read again. Without a current configuration
// the marks stay as they are, where refreshConfigLabels would clear them all.
void CConfigModifyForm::onMultiCfgStateChanged(CRvDevicePtr d, bool)
{
    if (d == device && multiCfgManager && multiCfgManager->getCurrentConfigIndex() != -1)
        refreshConfigLabels();
}
