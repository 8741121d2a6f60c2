/*
 * Shows one stored configuration as a column: a title, a stacked header with the configure and
 * switch check boxes, and a scrolling list of parameter groups. After setDevice, init queues the
 * sorted groups; makeGroups turns the queue into CConfigBase widgets once the column is visible,
 * and buildGroupsInView has their editors made as they scroll into view. Edited values and the
 * choice of configuration go to the manager, while the switch flag travels through the shared
 * signal hub. Check boxes set by code are first disconnected from their handlers, so the change is
 * not taken for a click.
 */
#include "UnitMultiConfig/ConfigGroup.h"

#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/RvMessage.h"
#include "UnitMultiConfig/MultiControl.h"
#include "UnitMultiConfig/ConfigBase.h"
#include "LogicProcessor/MultiConfig/ConfigSignalTransmit.h"
#include "LogicProcessor/MultiConfig/MultiCfgManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Adds one header page to the stack and hands its check box back through box. The page's index is
// its place in the order of calls, and labelName has to stay in step with the names retranslate
// looks up.
QWidget* checkPage(QStackedWidget* stack, const char* name, const char* layoutName, const char* labelName,
                   const QString& text, QCheckBox** box, const char* boxName, int spacerWidth)
{
    auto* page = new QWidget(stack);
    page->setObjectName(QLatin1String(name));
    auto* layout = new QHBoxLayout(page);
    layout->setObjectName(QLatin1String(layoutName));
    layout->setSpacing(6);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addSpacerItem(new QSpacerItem(13, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    auto* label = new QLabel(text, page);
    label->setObjectName(QLatin1String(labelName));
    layout->addWidget(label);
    layout->addSpacerItem(new QSpacerItem(spacerWidth, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    *box = new QCheckBox(page);
    (*box)->setObjectName(QLatin1String(boxName));
    layout->addWidget(*box);
    layout->addSpacerItem(new QSpacerItem(13, 17, QSizePolicy::Fixed, QSizePolicy::Minimum));
    stack->addWidget(page);
    return page;
}

}  // namespace

CConfigGroup::CConfigGroup(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CConfigGroup"));
    setWindowTitle(QStringLiteral("CConfigGroup"));
    resize(513, 586);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_4"));
    outer->setSpacing(6);
    outer->setContentsMargins(0, 0, 0, 0);
    m_labelName = new QLabel(this);
    m_labelName->setObjectName(QStringLiteral("label_configName"));
    // An ignored width hint keeps a long title from widening the column; the title wraps instead.
    m_labelName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // One line high; a title wider than the column goes on to a second line.
    m_labelName->setMinimumHeight(30);
    m_labelName->setWordWrap(true);
    m_labelName->installEventFilter(this);
    m_labelName->setAlignment(Qt::AlignCenter);
    outer->addWidget(m_labelName);

    auto* frameLayout = new QVBoxLayout();
    frameLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    frameLayout->setSpacing(0);
    frameLayout->setContentsMargins(2, 8, 2, 8);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame_configGroup"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    auto* inner = new QVBoxLayout(frame);
    inner->setObjectName(QStringLiteral("verticalLayout"));
    inner->setSpacing(0);
    inner->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(frame);
    m_stack->setObjectName(QStringLiteral("stackedWidget"));
    m_stack->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    checkPage(m_stack, "page_configure", "horizontalLayout", "label", tr("Configure Enable"), &m_checkConfigure,
              "checkBox_configure", 40);
    checkPage(m_stack, "page_switch", "horizontalLayout_2", "label_2", tr("Switch Enable"), &m_checkSwitch,
              "checkBox_switch", 335);
    // An empty page, added last and so at index 2. It is the one shown until showConfigurePage or
    // showSwitchPage picks index 0 or 1.
    auto* background = new QWidget(m_stack);
    background->setObjectName(QStringLiteral("page_background"));
    auto* backgroundLayout = new QHBoxLayout(background);
    backgroundLayout->setObjectName(QStringLiteral("horizontalLayout_3"));
    backgroundLayout->setSpacing(6);
    m_stack->addWidget(background);
    inner->addWidget(m_stack);
    auto* scroll = m_scroll = new QScrollArea(frame);
    scroll->setObjectName(QStringLiteral("scrollArea"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Until the first show a column lays out as if its groups overflow (they usually do):
    // a bar that appears after the first layout would lay out every row again.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Created without a parent because QScrollArea::setWidget takes ownership of it below.
    auto* contents = new QWidget();
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    contents->setGeometry(0, 0, 504, 509);
    m_groupLayout = new QVBoxLayout(contents);
    m_groupLayout->setObjectName(QStringLiteral("verticalLayout_3"));
    m_groupLayout->setSpacing(0);
    m_groupLayout->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(contents);
    inner->addWidget(scroll);
    frameLayout->addWidget(frame);
    outer->addLayout(frameLayout);

    // A group's editors are made as it comes into the column's view.
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &CConfigGroup::buildGroupsInView);
    // The two filters serve different ends: the viewport reports resizes, which bring groups into
    // view, and the contents report layout requests, which may change the width the rows need.
    scroll->viewport()->installEventFilter(this);
    contents->installEventFilter(this);

    m_stack->setCurrentIndex(2);
    connectCheckBoxes();
    IConfigSignalTransmit* hub = IConfigSignalTransmit::getInstance();
    connect(this, &CConfigGroup::update_recieve, this, &CConfigGroup::handleMessage);
    connect(hub, &IConfigSignalTransmit::sigSwitchOneConfig, this, &CConfigGroup::onSwitchOneConfig);
    // The flag goes out to the hub and comes back to each column connected to it, this one
    // included. The return trip ends in onSwitchMultiConfig, which sets the box with its handlers
    // off, so it does not circulate again.
    connect(this, &CConfigGroup::sigSwitchMultiConfig, hub, &IConfigSignalTransmit::sigSwitchMultiConfig);
    connect(hub, &IConfigSignalTransmit::sigSwitchMultiConfig, this, &CConfigGroup::onSwitchMultiConfig);
}

// Qt::UniqueConnection makes a repeated call harmless: without it, two calls in a row would run
// each handler twice per click.
void CConfigGroup::connectCheckBoxes()
{
    connect(m_checkConfigure, &QCheckBox::stateChanged, this, &CConfigGroup::onCheckBoxConfigureStateChanged,
            Qt::UniqueConnection);
    connect(m_checkSwitch, &QCheckBox::stateChanged, this, &CConfigGroup::onCheckBoxSwitchStateChanged,
            Qt::UniqueConnection);
}

// Pairs with connectCheckBoxes around a change made by code. The pairs do not nest: an inner
// connect would turn the handlers on again before the outer change is done.
void CConfigGroup::disconnectCheckBoxes()
{
    disconnect(m_checkConfigure, &QCheckBox::stateChanged, this, &CConfigGroup::onCheckBoxConfigureStateChanged);
    disconnect(m_checkSwitch, &QCheckBox::stateChanged, this, &CConfigGroup::onCheckBoxSwitchStateChanged);
}

// Call this before init: markCurrent needs the manager to find the current configuration, and
// makeGroups passes the device on to each group.
void CConfigGroup::setDevice(CRvDevicePtr device)
{
    m_device = std::move(device);
    if (m_device)
        m_manager = m_device->getMultiCfgManager();
}

// Only ever sets the mark; showCurrent is the one that can also clear it. Callers disconnect the
// check boxes first, as otherwise checking the box here would reach switchOneConfig.
void CConfigGroup::markCurrent()
{
    if (m_manager && m_manager->getCurrentConfigIndex() == m_configIndex) {
        m_checkConfigure->setCheckState(Qt::Checked);
        m_checkConfigure->setEnabled(false);
    }
}

void CConfigGroup::init(const SMultiCfgParamList& params, const SMultiCfgInfo& info, bool live)
{
    // Set before markCurrent, which compares this index with the manager's current one.
    m_configIndex = params.index;
    disconnectCheckBoxes();
    markCurrent();
    const SMultiCfgParamNode* enable = info.findParam("cfgSwitchEnable");
    // A record without the parameter counts as not selected, as does a value other than 1. The
    // result is kept as the baseline that showStored compares with.
    m_storedSwitch = enable && enable->number() == 1;
    m_checkSwitch->setCheckState(m_storedSwitch ? Qt::Checked : Qt::Unchecked);
    connectCheckBoxes();
    setTitle(QString::fromStdString(info.nameNode.value));
    // A column off the shown page makes its groups when it is first shown.
    std::vector<SMultiCfgGroup> groups = sortedByGroupId(params.groups);
    // Calls to init before the column is shown add up: 3 groups and then 2 leave 5 waiting. Each
    // batch is sorted by itself, so the second follows the first whatever its group ids.
    if (m_groupsPending)
        m_pendingGroups.insert(m_pendingGroups.end(), groups.begin(), groups.end());
    else
        m_pendingGroups = std::move(groups);
    m_groupsPending = true;
    m_live = live;
    // isVisible is also false while a parent is hidden; the groups then wait for showEvent or the
    // viewport's first resize.
    if (isVisible())
        makeGroups();
}

void CConfigGroup::makeGroups()
{
    if (!m_groupsPending)
        return;
    // Cleared before any widget is added, so a show or resize event arriving during the loop does
    // not start a second run.
    m_groupsPending = false;
    const std::vector<SMultiCfgGroup> groups = std::move(m_pendingGroups);
    m_pendingGroups.clear();
    // Groups given by a later init go before the closing spacer.
    const int last = m_groupLayout->count() - 1;
    // With 3 groups and the spacer the count is 4 and last is 3; an empty layout gives -1 and is
    // skipped. takeAt passes ownership to the caller, hence the delete.
    if (last >= 0 && m_groupLayout->itemAt(last)->spacerItem())
        delete m_groupLayout->takeAt(last);
    for (const SMultiCfgGroup& group : groups) {
        auto* base = new CConfigBase(m_groupLayout->parentWidget());
        // Leaves the moment of building to buildGroupsInView, which picks the groups by their
        // position in the view.
        base->setBuildOnShow(false);
        base->setDevice(m_device);
        base->init(group, m_live);
        // setMode may have been called before these groups existed, when it could only store the
        // value. A negative mode is not passed on.
        if (m_mode >= 0)
            base->setMode(m_mode);
        m_groups.append(base);
        connect(base, &CConfigBase::sigValueChanged, this, &CConfigGroup::onValueChanged);
        m_groupLayout->addWidget(base);
    }
    // Keeps the groups at the top. No height of its own: wrapped names make the view
    // size its contents by their height for the width, which counts a spacer's hint.
    m_groupLayout->addSpacerItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    buildGroupsInView();
}

// Walks the groups from the top, adding up heights, and builds those that overlap the visible
// strip. With a scroll position of 100 and a viewport 300 high the strip is 100 to 400: a group
// spanning 350 to 600 is built, one starting at 400 or ending at 100 is not. Groups already built
// stay built when scrolled away.
void CConfigGroup::buildGroupsInView()
{
    if (!isVisible() || !m_scroll)
        return;
    // Group heights come from the layout once built, from their row count before.
    const int top = m_scroll->verticalScrollBar()->value();
    const int bottom = top + m_scroll->viewport()->height();
    const int width = m_scroll->viewport()->width();
    int y = 0;
    for (CConfigBase* base : qAsConst(m_groups)) {
        // A built group's names may wrap: its height at the view's width.
        const int height = !base->isBuilt()           ? base->expectedHeight()
                           : base->hasHeightForWidth() ? base->heightForWidth(width)
                                                       : base->sizeHint().height();
        if (!base->isBuilt() && y < bottom && y + height > top)
            base->ensureBuilt();
        // Uses the height taken before ensureBuilt, so in this pass later groups are placed by the
        // estimate; the next scroll, resize or show measures the built group itself.
        y += height;
    }
}

void CConfigGroup::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Ends the forced scroll bar set in the constructor; on later shows the policy is no longer
    // ScrollBarAlwaysOn and this does nothing.
    if (m_scroll->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    if (m_groupsPending)
        makeGroups();
    else
        buildGroupsInView();
}

// Watches the viewport, the title label and the scrolled contents, and passes events on
// unconsumed. The checks of m_scroll come first because the label's filter is installed before the
// scroll area is created.
bool CConfigGroup::eventFilter(QObject* watched, QEvent* event)
{
    // On the first show the view is sized before the groups are shown: made now, they
    // are shown in the same pass as the column.
    if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        if (m_groupsPending && isVisible())
            makeGroups();
        else
            buildGroupsInView();
    }
    if (watched == m_labelName && event->type() == QEvent::FontChange)
        setTitle(title()); // the style sheet's font: measured again
    // The column is never narrower than its rows: nothing of them is cut at its side.
    if (m_scroll && watched == m_scroll->widget() && event->type() == QEvent::LayoutRequest)
        fitRowsWidth();
    return QWidget::eventFilter(watched, event);
}

// Refreshes values in groups the column already has, matched by group name; it neither adds nor
// removes groups. Waiting groups are updated in their stored data, made ones through their
// widgets.
void CConfigGroup::updateParamList(const SMultiCfgParamList& params)
{
    const std::vector<SMultiCfgGroup> groups = sortedByGroupId(params.groups);
    m_configIndex = params.index;
    disconnectCheckBoxes();
    markCurrent();
    connectCheckBoxes();
    auto byName = [&groups](const std::string& name) {
        return std::find_if(groups.begin(), groups.end(), [&name](const SMultiCfgGroup& g) { return g.groupName == name; });
    };
    // Groups not made yet take the newest stored values of the features they hold.
    for (SMultiCfgGroup& pending : m_pendingGroups) {
        const auto it = byName(pending.groupName);
        if (it == groups.end())
            continue;
        // Replaces the whole node, not just its value. If a waiting group holds a and b and the
        // update brings b and c, b is replaced, a stays and c is ignored.
        for (const SMultiCfgParamNode& node : it->params)
            for (SMultiCfgParamNode& mine : pending.params)
                if (mine.name == node.name) {
                    mine = node;
                    break;
                }
    }
    for (CConfigBase* base : qAsConst(m_groups)) {
        const auto it = byName(base->groupName().toStdString());
        if (it != groups.end())
            base->updateParams(*it);
    }
}

// Adds up the rows' minimum width, the scroll bar and both frame edges: 480 + 17 + 2 * 1 gives
// 499. The bar's width is counted even while it is hidden, so its appearance does not cut into the
// rows.
void CConfigGroup::fitRowsWidth()
{
    QWidget* contents = m_scroll ? m_scroll->widget() : nullptr;
    if (!contents || !contents->layout())
        return;
    const int width = contents->layout()->minimumSize().width() + m_scroll->verticalScrollBar()->sizeHint().width() +
                      2 * m_scroll->frameWidth();
    // Setting the width only when it differs keeps a layout request that changes nothing from
    // causing more layout work.
    if (m_scroll->minimumWidth() != width)
        m_scroll->setMinimumWidth(width);
}

void CConfigGroup::setTitle(const QString& title)
{
    multicfg::setWrappedText(m_labelName, title);
}

QString CConfigGroup::title() const
{
    return m_labelName->text();
}

void CConfigGroup::showConfigurePage()
{
    m_stack->setCurrentIndex(0);
}

// The box goes on showing its state when enabled is false; the user just cannot change it.
void CConfigGroup::showSwitchPage(bool enabled)
{
    m_stack->setCurrentIndex(1);
    m_checkSwitch->setEnabled(enabled);
}

// The mode is stored as well as applied, because groups made later take it from m_mode in
// makeGroups.
void CConfigGroup::setMode(int mode)
{
    m_mode = mode;
    for (CConfigBase* base : qAsConst(m_groups))
        base->setMode(mode);
}

// Finds the two header labels by the object names given in the constructor; if a name changed
// there, the lookup would return null and the text would quietly stay in the old language.
void CConfigGroup::retranslate()
{
    if (auto* label = m_stack->findChild<QLabel*>(QStringLiteral("label")))
        label->setText(tr("Configure Enable"));
    if (auto* label = m_stack->findChild<QLabel*>(QStringLiteral("label_2")))
        label->setText(tr("Switch Enable"));
    for (CConfigBase* base : qAsConst(m_groups))
        base->retranslate();
}

// Drops null messages and those of other devices. Going through a signal matters for threads: Qt's
// default connection runs handleMessage directly on the column's own thread and queues it there
// when the call comes from another.
void CConfigGroup::dispatchMessage(CRvMessagePtr message)
{
    if (message && message->getDevice() == m_device)
        emit update_recieve(message);
}

void CConfigGroup::handleMessage(CRvMessagePtr message)
{
    // A message queued before the quit or the reader's close asks nothing of it now.
    if (!m_device || !m_device->isConnected() || m_device->isClosing() || CDeviceManager::isQuitting())
        return;
    // Groups still waiting in m_pendingGroups have no widget and so do not get the message.
    for (CConfigBase* base : qAsConst(m_groups))
        base->dispatchMessage(message);
}

// Announces the choice without storing it here; m_storedSwitch keeps the last value read, so the
// choice still counts as an edit.
void CConfigGroup::onCheckBoxSwitchStateChanged(int state)
{
    if (m_manager)
        emit sigSwitchMultiConfig(m_device, m_configIndex, state == Qt::Checked);
}

// Acts only on checking, and disables the box only if switchOneConfig reports success, so the
// current configuration cannot be unchecked by hand.
void CConfigGroup::onCheckBoxConfigureStateChanged(int state)
{
    if (m_manager && state == Qt::Checked && m_manager->switchOneConfig(m_configIndex))
        m_checkConfigure->setEnabled(false);
}

// Each column of the device reacts: for index 2, the column holding 2 becomes checked and locked,
// and the others are cleared and can be chosen again.
void CConfigGroup::onSwitchOneConfig(CRvDevicePtr device, int index)
{
    if (device && device == m_device)
        showCurrent(index == m_configIndex);
}

void CConfigGroup::showCurrent(bool current)
{
    disconnectCheckBoxes();
    m_checkConfigure->setCheckState(current ? Qt::Checked : Qt::Unchecked);
    m_checkConfigure->setEnabled(!current);
    connectCheckBoxes();
}

// Brings the column in line with freshly read records. updateParamList goes first because it sets
// the index and marks the box, while showCurrent at the end has the final say on that mark.
void CConfigGroup::showStored(const SMultiCfgParamList& params, const SMultiCfgInfo& info, bool current)
{
    updateParamList(params);
    setTitle(QString::fromStdString(info.nameNode.value));
    // A flag the reader changed is shown; one the user is editing and has not saved stays.
    const SMultiCfgParamNode* enable = info.findParam("cfgSwitchEnable");
    const bool selected = enable && enable->number() == 1;
    // Compares with the last stored flag, not with the box. If 0 was stored, the user ticks the
    // box and the reader still says 0, nothing differs and the tick stays; if the reader now says
    // 1, the box follows it.
    if (selected != m_storedSwitch) {
        m_storedSwitch = selected;
        disconnectCheckBoxes();
        m_checkSwitch->setCheckState(selected ? Qt::Checked : Qt::Unchecked);
        connectCheckBoxes();
    }
    showCurrent(current);
}

// Leaves m_storedSwitch alone: a flag coming over the hub is a choice made in the interface, not a
// value read from the reader.
void CConfigGroup::onSwitchMultiConfig(CRvDevicePtr device, int index, bool checked)
{
    if (!device || device != m_device || index != m_configIndex)
        return;
    disconnectCheckBoxes();
    m_checkSwitch->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    connectCheckBoxes();
}

// Packs an edited value with this column's index and passes it to the manager. The groups are
// searched for the control of that name to learn whether the value is written as a float, so this
// has to happen before writeParamValue.
void CConfigGroup::onValueChanged(QString name, double value)
{
    if (!m_manager)
        return;
    SMultiCfgParamValue v;
    v.cfgIndex = m_configIndex;
    v.value = value;
    v.paramName = name.toLocal8Bit().toStdString();
    // The store's kind of the feature decides how the value is written.
    for (CConfigBase* base : qAsConst(m_groups))
        if (CMultiBaseControl* control = base->control(name))
            v.isFloat = control->paramNode().isFloat();
    m_manager->writeParamValue(v);
}

// Resets the cursor on entry unless the left button is down, so a drag passing over the column
// keeps the cursor it has.
void CConfigGroup::enterEvent(QEvent* event)
{
    if (!(QApplication::mouseButtons() & Qt::LeftButton))
        setCursor(Qt::ArrowCursor);
    QWidget::enterEvent(event);
}
