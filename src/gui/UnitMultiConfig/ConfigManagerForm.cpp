/*
 * Shows one device's configurations as two fixed columns, current and saved, beside an overview
 * with a column for each record, and rearranges them for three modules. setDevice only marks the
 * form as pending; ensureFilled reads the model when the form is first shown or its columns are
 * asked for. After that the shared hub's signals drive it: the slots act only on signals for this
 * form's device and bring the columns in line with the manager. While the fill is pending, the
 * column updates are skipped, because the fill will read the model's state itself.
 */
#include "UnitMultiConfig/ConfigManagerForm.h"

#include "LogicProcessor/Acquisition/RvMessage.h"
#include "UnitMultiConfig/CommonConfigForm.h"
#include "UnitMultiConfig/ConfigGroup.h"
#include "UnitMultiConfig/ConfigShowForm.h"
#include "LogicProcessor/MultiConfig/MultiCfgManager.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

CConfigManagerForm::CConfigManagerForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CConfigManagerForm"));
    setWindowTitle(tr("CConfigManagerForm"));
    resize(786, 620);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout_2"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    m_labelTitle = new QLabel(this);
    m_labelTitle->setObjectName(QStringLiteral("label_title"));
    m_labelTitle->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_labelTitle->setFixedHeight(30);
    m_labelTitle->setAlignment(Qt::AlignCenter);
    grid->addWidget(m_labelTitle, 0, 0);
    auto* vLayout = new QVBoxLayout();
    vLayout->setObjectName(QStringLiteral("vLayout"));
    vLayout->setSpacing(0);
    m_hLayout = new QHBoxLayout();
    m_hLayout->setObjectName(QStringLiteral("hLayout"));
    m_hLayout->setSpacing(0);
    m_curCfgGroup = new CConfigGroup(this);
    m_curCfgGroup->setObjectName(QStringLiteral("curCfgGroup"));
    m_curCfgGroup->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("stackedWidget"));
    m_stack->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_saveCfgGroup = new CConfigGroup(m_stack);
    m_saveCfgGroup->setObjectName(QStringLiteral("saveCfgGroup"));
    m_cfgShowForm = new CConfigShowForm(m_stack);
    m_cfgShowForm->setObjectName(QStringLiteral("cfgShowForm"));
    if (auto* showLayout = m_cfgShowForm->layout()) {
        showLayout->setSpacing(6);
        showLayout->setContentsMargins(11, 11, 11, 11);
    }
    // The order of the pages matters: onChangeModule picks them by number, 0 for the saved column
    // and 1 for the overview.
    m_stack->addWidget(m_saveCfgGroup);
    m_stack->addWidget(m_cfgShowForm);
    m_stack->setCurrentIndex(1);
    m_hLayout->addWidget(m_curCfgGroup, 1);
    m_hLayout->addWidget(m_stack, 3);
    vLayout->addLayout(m_hLayout, 3);
    m_commonForm = new CCommonConfigForm(this);
    m_commonForm->setObjectName(QStringLiteral("commonConfigForm"));
    vLayout->addWidget(m_commonForm, 1);
    grid->addLayout(vLayout, 1, 0);

    // Called only once all the children exist, because it touches the title, the columns, the
    // stack and the common form. It also replaces the page and stretches set above: page 0 and 1:1
    // instead of page 1 and 1:3.
    onChangeModule(EN_MODULE_SAVE_PARAM);
    // The hub is one object for all cameras, so a signal meant for one reaches the forms of the
    // others too; the device argument lets each slot sort them out.
    IConfigSignalTransmit* hub = IConfigSignalTransmit::getInstance();
    connect(hub, &IConfigSignalTransmit::sigAddConfig, this, &CConfigManagerForm::onAddConfig);
    connect(hub, &IConfigSignalTransmit::sigRemoveConfig, this, &CConfigManagerForm::onRemoveConfig);
    connect(hub, &IConfigSignalTransmit::sigSaveMultiConfig, this, &CConfigManagerForm::onSaveMultiConfig);
    connect(hub, &IConfigSignalTransmit::sigModifyConfigName, this, &CConfigManagerForm::onModifyConfigName);
    connect(hub, &IConfigSignalTransmit::sigRestoreDefault, this, &CConfigManagerForm::onRestoreDefault);
    connect(hub, &IConfigSignalTransmit::sigRestoreLastSave, this, &CConfigManagerForm::onRestorelastSave);
    connect(hub, &IConfigSignalTransmit::sigFormModuleChange, this, &CConfigManagerForm::onFormModuleChange);
    connect(hub, &IConfigSignalTransmit::sigSwitchOneConfig, this, &CConfigManagerForm::onSwitchOneConfig);
    connect(hub, &IConfigSignalTransmit::sigMultiCfgStateChanged, this, &CConfigManagerForm::onMultiCfgStateChanged);
    connect(hub, &IConfigSignalTransmit::sigConfigsChanged, this, &CConfigManagerForm::onConfigsChanged);
    // With the default connection type, a message dispatched from another thread is queued and
    // handled in this form's thread, where widgets may be touched.
    connect(this, &CConfigManagerForm::update_recieve, this, &CConfigManagerForm::handleMessage);
}

// Fills a pending form first, so asking for the count can build the columns. Slots that must not
// cause this test m_fillPending before they call it.
int CConfigManagerForm::showCount()
{
    ensureFilled();
    return m_cfgShowForm->groups().size();
}

// The manager is taken only from a connected device. Without any manager the later fill sets
// nothing but the two headings.
void CConfigManagerForm::setDevice(CRvDevicePtr device)
{
    m_device = std::move(device);
    m_cfgShowForm->initUI(m_device);
    m_saveCfgGroup->setDevice(m_device);
    m_curCfgGroup->setDevice(m_device);
    m_commonForm->setDevice(m_device);
    if (m_device && m_device->isConnected()) {
        m_manager = m_device->getMultiCfgManager();
        onChangeModule(EN_MODULE_SAVE_PARAM);
    }
    // One form per connected reader: the columns of a form nobody looks at are not built.
    m_fillPending = true;
    m_saveCfgGroup->setTitle(tr("Saved Running Configuration"));
    m_curCfgGroup->setTitle(tr("Current Setting Configuration"));
    if (isVisible())
        ensureFilled();
}

void CConfigManagerForm::ensureFilled()
{
    if (!m_fillPending)
        return;
    // Cleared before the fill, so that a call to showCount or a column accessor during it returns
    // at once and does not start a second fill.
    m_fillPending = false;
    initConfigData();
}

void CConfigManagerForm::setVisible(bool visible)
{
    // Filled before its children are shown: they are then laid out and shown in one pass.
    // A form shown inside a hidden parent waits for its own show event.
    if (visible && (isWindow() || (parentWidget() && parentWidget()->isVisible())))
        ensureFilled();
    QWidget::setVisible(visible);
}

void CConfigManagerForm::showEvent(QShowEvent* event)
{
    // Shown with its parent (which does not call setVisible).
    ensureFilled();
    QWidget::showEvent(event);
}

// Appends a column for each record and removes none, so a caller that wants a fresh overview has
// to empty it first, as rebuild does.
void CConfigManagerForm::addColumns()
{
    std::vector<SMultiCfgParamList> lists;
    std::vector<SMultiCfgInfo> infos;
    m_manager->getAllMultiConfigParam(lists);
    m_manager->getAllMultiConfig(infos);
    // Each column passes through the shown page while it is added; hidden meanwhile, only
    // the columns of the page that stays are shown and make their editors.
    const bool wasHidden = m_cfgShowForm->isHidden();
    m_cfgShowForm->hide();
    m_cfgShowForm->addConfigGroups(lists, infos);
    // isHidden tells of an explicit hide, not of a parent that is not shown yet. An overview
    // hidden by the stack because the other page is current therefore stays hidden.
    if (!wasHidden)
        m_cfgShowForm->show();
}

void CConfigManagerForm::initConfigData()
{
    if (m_manager) {
        std::vector<SMultiCfgParamList> lists;
        std::vector<SMultiCfgInfo> infos;
        m_manager->getAllMultiConfigParam(lists);
        m_manager->getAllMultiConfig(infos);
        const int c = m_manager->getCurrentConfigIndex();
        // An index of -1 means that no configuration is current. The index must fit both lists:
        // index 2 with three parameter lists but two infos leaves the fixed columns unfilled,
        // while the overview is still given its columns.
        if (c != -1 && c < int(lists.size()) && c < int(infos.size())) {
            // Both fixed columns start from the same record and differ only in the live flag and
            // the mode.
            m_curCfgGroup->init(lists[c], infos[c], true);
            m_curCfgGroup->setMode(0);
            m_saveCfgGroup->init(lists[c], infos[c], false);
            m_saveCfgGroup->setMode(2);
        }
        addColumns();
    }
    // Set after init, so the fixed headings stand whatever title init gave the columns from the
    // record.
    m_saveCfgGroup->setTitle(tr("Saved Running Configuration"));
    m_curCfgGroup->setTitle(tr("Current Setting Configuration"));
}

void CConfigManagerForm::onChangeModule(EN_CONFIG_FORM_MODULE module)
{
    switch (module) {
    case EN_MODULE_SAVE_PARAM:
        m_commonForm->hide();
        m_curCfgGroup->show();
        m_stack->show();
        m_stack->setCurrentIndex(0);
        m_hLayout->setStretch(0, 1);
        m_hLayout->setStretch(1, 1);
        m_labelTitle->setText(titleText(module));
        adjustSize();
        break;
    case EN_MODULE_MULTI_MANAGE:
        m_commonForm->hide();
        m_curCfgGroup->show();
        m_stack->show();
        m_stack->setCurrentIndex(1);
        // One part for the current column and three for the overview, in keeping with the page
        // size of 3: of 800 pixels about 200 and 600, minimum sizes aside.
        m_hLayout->setStretch(0, 1);
        m_hLayout->setStretch(1, 3);
        m_labelTitle->setText(titleText(module));
        m_cfgShowForm->setPageSize(3);
        break;
    case EN_MODULE_SWITCH_SETTING:
        m_curCfgGroup->hide();
        m_cfgShowForm->show();
        m_stack->setCurrentIndex(1);
        m_labelTitle->setText(titleText(module));
        m_cfgShowForm->setPageSize(4);
        m_cfgShowForm->setGroupMode(2);
        // Returns before the shared tail, which would put the overview back into group mode 1.
        m_module = module;
        return;
    // An unknown module changes nothing, so m_module keeps the last valid one.
    default:
        return;
    }
    m_module = module;
    m_cfgShowForm->setGroupMode(1);
    m_saveCfgGroup->setMode(2);
    m_curCfgGroup->setMode(0);
}

// The signal does not say which record is new, so an addition is handled as a full comparison with
// the model.
void CConfigManagerForm::onAddConfig(CRvDevicePtr device)
{
    onConfigsChanged(device);
}

// While the fill is pending the removal is left out: the columns are made later from the records
// the model has then.
void CConfigManagerForm::onRemoveConfig(CRvDevicePtr device, int index)
{
    if (mine(device) && !m_fillPending)
        m_cfgShowForm->removeConfigGroup(index);
}

void CConfigManagerForm::onSaveMultiConfig(CRvDevicePtr device, int index)
{
    if (!mine(device) || !m_manager || m_fillPending)
        return;
    std::vector<SMultiCfgParamList> lists;
    m_manager->getAllMultiConfigParam(lists);
    // The index comes with the signal and is used as a subscript below, so it is checked against
    // the list just read.
    if (index < 0 || index >= int(lists.size()))
        return;
    m_cfgShowForm->updateConfigGroup(index, lists[index]);
    // The fixed columns show the current record, so only a save of that one concerns them. With
    // current index 1, saving index 0 refreshes one overview column and nothing else.
    if (index == m_manager->getCurrentConfigIndex()) {
        m_saveCfgGroup->updateParamList(lists[index]);
        m_curCfgGroup->updateParamList(lists[index]);
    }
}

// Gives one record to both fixed columns. If the manager does not supply it, they keep what they
// show.
void CConfigManagerForm::updateBothGroups(int index)
{
    SMultiCfgParamList list;
    if (!m_manager || m_fillPending || !m_manager->getMultiConfigByIndex(list, index))
        return;
    m_saveCfgGroup->updateParamList(list);
    m_curCfgGroup->updateParamList(list);
}

void CConfigManagerForm::onSwitchOneConfig(CRvDevicePtr device, int index)
{
    if (mine(device))
        updateBothGroups(index);
}

// Makes the overview anew and then refreshes the fixed columns. As addColumns only appends, three
// old columns and three records would give six without the removal.
void CConfigManagerForm::rebuild()
{
    if (!m_manager || m_fillPending)
        return;
    // Position 0 is removed each time because the rest move up. The loop ends only because each
    // removal lowers the count.
    while (showCount() > 0)
        m_cfgShowForm->removeConfigGroup(0);
    addColumns();
    updateBothGroups(m_manager->getCurrentConfigIndex());
}

void CConfigManagerForm::onRestoreDefault(CRvDevicePtr device)
{
    if (mine(device))
        rebuild();
}

void CConfigManagerForm::onRestorelastSave(CRvDevicePtr device)
{
    if (mine(device))
        rebuild();
}

// Only a change to off brings the fixed columns back to the current record; a change to on leaves
// them alone.
void CConfigManagerForm::onMultiCfgStateChanged(CRvDevicePtr device, bool on)
{
    if (mine(device) && !on && m_manager)
        updateBothGroups(m_manager->getCurrentConfigIndex());
}

void CConfigManagerForm::onConfigsChanged(CRvDevicePtr device)
{
    if (!mine(device) || !m_manager || m_fillPending)
        return;
    std::vector<SMultiCfgParamList> lists;
    std::vector<SMultiCfgInfo> infos;
    m_manager->getAllMultiConfigParam(lists);
    m_manager->getAllMultiConfig(infos);
    // A column needs both a parameter list and an info, so the shorter list sets the count.
    const int n = int(std::min(lists.size(), infos.size()));
    const int shown = showCount();
    // Surplus columns go from the end, so the positions still to be removed stay valid. With 5
    // shown and n = 3, i takes 4 and 3 and the next loop adds none; with 3 shown and n = 5, only
    // the next loop runs, for 3 and 4.
    for (int i = shown - 1; i >= n; --i)
        m_cfgShowForm->removeConfigGroup(i);
    for (int i = shown; i < n; ++i)
        m_cfgShowForm->addConfigGroup(lists[std::size_t(i)], infos[std::size_t(i)]);
    // Added columns have not yet been given the mode of the module on show, so it is set again.
    if (shown < n)
        m_cfgShowForm->setGroupMode(m_module == EN_MODULE_SWITCH_SETTING ? 2 : 1);
    const int current = m_manager->getCurrentConfigIndex();
    // Columns are matched to records by position, not by identity, so the kept ones are refilled
    // too: a record gone from the middle shifts the later ones.
    for (int i = 0; i < n; ++i)
        m_cfgShowForm->showStoredConfig(i, lists[std::size_t(i)], infos[std::size_t(i)], i == current);
    updateBothGroups(current);
}

void CConfigManagerForm::onModifyConfigName(CRvDevicePtr device, int index, QString name)
{
    if (mine(device) && !m_fillPending)
        m_cfgShowForm->setConfigGroupName(index, name);
}

// Runs with a fill pending too, since it changes the arrangement and needs no records.
void CConfigManagerForm::onFormModuleChange(CRvDevicePtr device, EN_CONFIG_FORM_MODULE module)
{
    if (mine(device))
        onChangeModule(module);
}

void CConfigManagerForm::dispatchMessage(CRvMessagePtr message)
{
    if (message && m_device && message->getDevice() == m_device)
        emit update_recieve(message);
}

// The connection is tested here because a queued message can arrive after the device has dropped.
// The saved column is given no messages: it was filled with live false and changes only with the
// stored records.
void CConfigManagerForm::handleMessage(CRvMessagePtr message)
{
    if (!m_device || !m_device->isConnected() || m_fillPending)
        return;
    m_cfgShowForm->dispatchMessage(message);
    m_curCfgGroup->dispatchMessage(message);
    m_commonForm->dispatchMessage(message);
}

// For a module outside the three it returns the text on show, so retranslateUi then leaves the
// title as it is.
QString CConfigManagerForm::titleText(int module) const
{
    switch (module) {
    case EN_MODULE_SAVE_PARAM: return tr("Saving Configuration Parameters");
    case EN_MODULE_MULTI_MANAGE: return tr("Multi Configuration Management");
    case EN_MODULE_SWITCH_SETTING: return tr("Multiple Configuration Switching Settings");
    default: return m_labelTitle->text();
    }
}

void CConfigManagerForm::retranslateUi()
{
    m_labelTitle->setText(titleText(m_module));
    m_cfgShowForm->retranslateUi();
    m_saveCfgGroup->setTitle(tr("Saved Running Configuration"));
    m_curCfgGroup->setTitle(tr("Current Setting Configuration"));
    m_saveCfgGroup->retranslate();
    m_curCfgGroup->retranslate();
}
