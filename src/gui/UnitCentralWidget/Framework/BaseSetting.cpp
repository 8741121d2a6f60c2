/*
 * Builds a settings page out of a page description and keeps its groups in step with the camera.
 * initPage clears the page, reads and parses the file into a group order and a map, then lets
 * createGroups turn these into widgets; the grid form overrides the parsing and the building but
 * runs through the same steps. Later changes arrive by three routes: queued messages,
 * auto-function events and a timer that refreshes lock controls while the page is shown. The
 * device has to be set before initPage, which does nothing without a connected one.
 */
#include "UnitCentralWidget/Framework/BaseSetting.h"
#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "UnitCentralWidget/Framework/PageDescription.h"

#include "UnitCentralWidget/Groups/GroupConfig.h"
#include "UnitCentralWidget/Groups/GroupConfigWithGridLayout.h"
#include "UnitDeviceList/CommunicationStatusDialog.h"

#include "LogicProcessor/Device/LumoEventCenter.h"
#include "LogicProcessor/Results/MsgChannelEvent.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Acquisition/RvMessage.h"

#include "Pellor.h"
#include "SafeWrite.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QSpacerItem>
#include <QVBoxLayout>

// A macro rather than a function, so that __LINE__ is the line of the call; the ## drops the comma
// when no arguments follow the format.
#define SETTING_LOG(function, format, ...) \
    LogPrint(PELLOR_LEVEL_ERROR, "UnitCentralWidget/CBaseSetting", __LINE__, (function), format, ##__VA_ARGS__)

namespace {
bool isAutoFunction(const QString& command)
{
    return command == QLatin1String("AutoLight") || command == QLatin1String("CodeTrain")
           || command == QLatin1String("AutoTune");
}

void removeSpacers(QBoxLayout* layout)
{
    // Runs from the end because takeAt moves the later items down: going upwards, the second of
    // two neighbouring spacers would be skipped. takeAt also hands over ownership, hence the
    // delete.
    for (int i = layout->count() - 1; i >= 0; --i)
        if (layout->itemAt(i)->spacerItem())
            delete layout->takeAt(i);
}
} // namespace

// ---------------------------------------------------------------- list form

CBaseSetting::CBaseSetting(QWidget* parent) : QWidget(parent)
{
    // Only the interval is set here; showEvent starts the timer if a group has lock controls, and
    // hideEvent stops it.
    m_lockTimer.setInterval(1000);
    connect(&m_lockTimer, &QTimer::timeout, this, &CBaseSetting::onExistLockParamUpdate);
}

CBaseSetting::~CBaseSetting()
{
    m_lockTimer.stop();
    disconnectGroupSignals();
    // The groups are children of widgets in this page. Deleting them here takes them off their
    // parent's child list, so the QWidget destructor does not delete them a second time.
    qDeleteAll(m_groups);
    m_groups.clear();
}

QString CBaseSetting::sectionForVersion(int versionCode)
{
    return PageDescription::sectionForVersion(versionCode);
}

// Groups already built keep the device createGroups gave them, so a new device reaches them only
// through another initPage.
void CBaseSetting::setDevice(const CRvDevicePtr& device) { m_device = device; }

void CBaseSetting::clearPage()
{
    disconnectGroupSignals();
    qDeleteAll(m_groups);
    m_groups.clear();
    m_groupMap.clear();
    // parseDescription appends to this list, so names left over from an earlier start-up would be
    // built again beside the new ones.
    m_groupOrder.clear();
    // createGroups adds a stretching spacer on each run; without this step they would pile up in
    // the layout. On the first initPage the pointer is still null.
    if (m_pageLayout)
        removeSpacers(m_pageLayout);
}

void CBaseSetting::initPage(const QString& path, QVBoxLayout* layout)
{
    if (!m_device || !m_device->isConnected())
        return;
    // A repeated start-up replaces what an earlier one made.
    clearPage();
    // Stored only after clearPage, which still needs the layout of the earlier start-up to take
    // its spacers out.
    m_pageLayout = layout;
    // Qt::UniqueConnection keeps a repeated initPage from connecting again, which would run the
    // slot twice for one event.
    connect(CLumoEventCenter::instance(), &CLumoEventCenter::eventUpdataProperty, this,
            &CBaseSetting::onEventUpdataProperty, Qt::UniqueConnection);
    // Queued, so the slot runs later from the event loop of this widget's thread even if the
    // signal is emitted on another one. The cast is needed because combining two enumerators with
    // | gives an int.
    connect(this, &CBaseSetting::updateParamSig, this, &CBaseSetting::updateParamSlot,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));
    // If this fails, the group order is still empty from clearPage, so createGroups adds no
    // groups; the grid form still shows its status view.
    readConfigFile(path);
    createGroups(layout);
}

bool CBaseSetting::readConfigFile(const QString& path)
{
    // A page description is a few KB; each member it names becomes a control.
    constexpr qint64 kMaxPageDescriptionBytes = 1 << 20;
    m_filePath = path;
    const QByteArray name = QFileInfo(path).fileName().toLocal8Bit();
    QByteArray bytes;
    QString why;
    if (!tavrin::readFileBounded(path, kMaxPageDescriptionBytes, bytes, &why)) {
        SETTING_LOG("CBaseSetting::readConfigFile", "[ERROR] Read %s the failed.", name.constData());
        SETTING_LOG("CBaseSetting::readConfigFile", "[ERROR] %s: %s", name.constData(), why.toLocal8Bit().constData());
        return false;
    }
    const QString content = QString::fromUtf8(bytes);
    // A virtual call: the list form fills m_groupMap, the grid form m_gridMap.
    if (!parseFileContent(content)) {
        SETTING_LOG("CBaseSetting::readConfigFile", "[ERROR] Parse data process config file content the failed.");
        return false;
    }
    return true;
}

void CBaseSetting::logEntriesLeftOut(const char* function) const
{
    SETTING_LOG(function, "[ERROR] %s: more than %d members, the rest is left out.",
                QFileInfo(m_filePath).fileName().toLocal8Bit().constData(), int(CGroupConfig::kMaxEntries));
}

bool CBaseSetting::parseDescription(const QString& content, const char* function, SPageDescription& out)
{
    // Without a device the version is 0, which names no section, so valid JSON parses successfully
    // into an empty description.
    const int version = m_device ? m_device->getDeviceVersionCode() : 0;
    const QString identification = m_device ? m_device->getDeviceIdentification() : QString();
    if (!PageDescription::parse(content.toUtf8(), version, identification, out)) {
        SETTING_LOG(function, "[ERROR] Parse json the error.");
        return false;
    }
    m_groupOrder << out.groupOrder;
    return true;
}

bool CBaseSetting::parseFileContent(const QString& content)
{
    // Empty text is turned down before the map is cleared, so the earlier map survives it; a parse
    // error further down leaves the map empty.
    if (content.isEmpty())
        return false;
    m_groupMap.clear();
    SPageDescription description;
    if (!parseDescription(content, "CBaseSetting::parseFileContent", description))
        return false;
    m_groupMap = description.groups;
    return true;
}

void CBaseSetting::createGroups(QBoxLayout* layout)
{
    if (!layout)
        return;
    // One budget is shared by the whole page. With 10 left, a group is given 9 after paying 1 for
    // its header; if entryBudget then returns 5, the next group starts from 5 and is given 4.
    int budget = CGroupConfig::kMaxEntries;
    bool leftOut = false;
    // Groups count as members too: each is a header of widgets.
    for (const QString& name : m_groupOrder) {
        if (budget <= 0) {
            leftOut = true;
            break;
        }
        auto* group = new CGroupConfig(this);
        group->setDevice(m_device);
        group->setEntryBudget(budget - 1);
        // The order list decides what is built: a name missing from the map gets an empty list,
        // and a map entry whose name is not in the order is passed over.
        group->setGroup(name, m_groupMap.value(name));
        budget = group->entryBudget();
        leftOut = leftOut || group->entriesLeftOut();
        if (group->hasControls()) {
            m_groups.push_back(group);
            layout->addWidget(group);
        } else {
            // What this group took from the budget is not given back.
            delete group;
        }
    }
    if (leftOut)
        logEntriesLeftOut("CBaseSetting::createGroups");
    if (m_stretchAfterGroups)
        layout->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
    // Leaves only the first group as it was and collapses the others. This comes before
    // connectGroupSignals, so a sigVisible sent on the way does not reach
    // onGroupConfigPageChanged.
    for (std::size_t i = 1; i < m_groups.size(); ++i)
        m_groups[i]->setExpand(false);
    connectGroupSignals();
}

void CBaseSetting::connectGroupSignals()
{
    for (CGroupConfig* g : m_groups) {
        connect(g, &CGroupConfig::sigVisible, this, &CBaseSetting::onGroupConfigPageChanged, Qt::UniqueConnection);
        // Signal to signal: the page emits the group's request again as its own, so listeners need
        // to know only the page.
        connect(g, &CGroupConfig::signPushButtonClicked, this, &CBaseSetting::signPushButtonClicked, Qt::UniqueConnection);
    }
}

void CBaseSetting::disconnectGroupSignals()
{
    for (CGroupConfig* g : m_groups) {
        disconnect(g, &CGroupConfig::sigVisible, this, &CBaseSetting::onGroupConfigPageChanged);
        disconnect(g, &CGroupConfig::signPushButtonClicked, this, &CBaseSetting::signPushButtonClicked);
    }
}

void CBaseSetting::retranslateUi()
{
    for (CGroupConfig* g : m_groups)
        g->retranslateUi();
}

// Messages are passed on unfiltered; neither type nor device is checked here.
void CBaseSetting::updateParamSlot(CRvMessagePtr message)
{
    for (CGroupConfig* g : m_groups)
        g->updateParam(message);
}

void CBaseSetting::onEventUpdataProperty(QString command)
{
    // The signal carries only a command, not the camera it came from, so each page with a
    // connected camera reads its values again after one of the auto functions.
    if (!m_device || !m_device->isConnected() || !isAutoFunction(command))
        return;
    for (CGroupConfig* g : m_groups)
        g->readCameraValues();
}

void CBaseSetting::onExistLockParamUpdate()
{
    if (CDeviceManager::isQuitting())
        return;
    // Every group with lock controls is refreshed on each tick.
    for (CGroupConfig* g : m_groups)
        if (!g->lockControls().empty())
            g->refreshLockControls();
}

// Keeps at most one group open after an expansion. The signals are cut meanwhile because setExpand
// on the other groups could send sigVisible and enter this slot again. Collapsing a group changes
// no other, so all of them may end up closed.
void CBaseSetting::onGroupConfigPageChanged(CGroupConfig* group, bool expanded)
{
    disconnectGroupSignals();
    if (expanded)
        for (CGroupConfig* g : m_groups)
            if (g != group)
                g->setExpand(false);
    connectGroupSignals();
}

void CBaseSetting::showEvent(QShowEvent* event)
{
    // One group with lock controls is enough, since the tick goes through all of them; a page
    // without such controls never polls.
    for (CGroupConfig* g : m_groups) {
        if (!g->lockControls().empty()) {
            m_lockTimer.start();
            break;
        }
    }
    for (CGroupConfig* g : m_groups)
        g->show();
    QWidget::showEvent(event);
}

void CBaseSetting::hideEvent(QHideEvent* event)
{
    m_lockTimer.stop();
    QWidget::hideEvent(event);
}

// ---------------------------------------------------------------- grid form

CBaseSettingWithGridLayout::CBaseSettingWithGridLayout(QWidget* parent, int channelKind)
    : CBaseSetting(parent), m_channelKind(channelKind)
{
}

CBaseSettingWithGridLayout::~CBaseSettingWithGridLayout()
{
    m_lockTimer.stop();
    // Runs before the base destructor. The host with its frames and status view is a child of this
    // widget and is freed with it.
    qDeleteAll(m_gridGroups);
    m_gridGroups.clear();
}

void CBaseSettingWithGridLayout::clearPage()
{
    // The groups must go before m_gridHost: adding them to the layout in the left frame made them
    // its children, so deleting the host first would leave m_gridGroups full of dangling pointers.
    qDeleteAll(m_gridGroups);
    m_gridGroups.clear();
    m_gridMap.clear();
    delete m_gridHost; // the two frames and the status view
    // placeStatus, setStatusVisible and updateParamSlot test these pointers for null, so none may
    // outlive the host.
    m_gridHost = nullptr;
    m_hostLayout = nullptr;
    m_statusView = nullptr;
    m_statusFrame = nullptr;
    CBaseSetting::clearPage();
}

bool CBaseSettingWithGridLayout::parseFileContent(const QString& content)
{
    if (content.isEmpty())
        return false;
    m_gridMap.clear();
    SPageDescription description;
    if (!parseDescription(content, "CBaseSettingWithGridLayout::parseFileContent", description))
        return false;
    m_gridMap = description.grid;
    return true;
}

void CBaseSettingWithGridLayout::createGroups(QBoxLayout* layout)
{
    if (!layout)
        return;
    m_gridHost = new QWidget(this);
    m_gridHost->setObjectName(QStringLiteral("gridPageHost"));
    m_hostLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_gridHost);
    m_hostLayout->setContentsMargins(0, 0, 0, 0);
    // Resizing the host is what makes eventFilter call placeStatus.
    m_gridHost->installEventFilter(this);
    auto* left = new QFrame(m_gridHost);
    left->setObjectName(QStringLiteral("frameGroups"));
    left->setFrameShape(QFrame::Box);
    m_statusFrame = new QFrame(m_gridHost);
    m_statusFrame->setObjectName(QStringLiteral("frameStatus"));
    m_statusFrame->setFrameShape(QFrame::Box);
    // Stretch factors 6 and 2 aim at three quarters of the width for the groups and one quarter
    // for the status view.
    m_hostLayout->addWidget(left, 6);
    m_hostLayout->addWidget(m_statusFrame, 2);
    layout->addWidget(m_gridHost);
    auto* statusLayout = new QVBoxLayout(m_statusFrame);
    m_statusView = new CommunicationStatusDialog(m_channelKind, m_statusFrame);
    // Read before the layout can resize the view; placeStatus gives this width back when the view
    // returns to the side of the groups.
    m_statusWidth = m_statusView->width();
    statusLayout->addWidget(m_statusView);
    auto* groupsLayout = new QVBoxLayout(left);
    int budget = CGroupConfig::kMaxEntries;
    bool leftOut = false;
    for (const QString& name : m_groupOrder) {
        if (budget <= 0) {
            leftOut = true;
            break;
        }
        QVector<SGridEntry> entries = m_gridMap.value(name);
        // One unit is kept for the group itself. With a budget of 10, 9 entries fit and bring it
        // to 0, while 12 are cut to 9. The budget is at least 1 here, so the new size cannot be
        // negative.
        if (entries.size() >= budget) {
            leftOut = leftOut || entries.size() > budget - 1;
            entries.resize(budget - 1);
        }
        budget -= entries.size() + 1;
        auto* group = new CGroupConfigWithGridLayout(this);
        group->setDevice(m_device);
        QStringList list;
        CGroupConfigWithGridLayout::Positions positions;
        for (const SGridEntry& e : entries) {
            list << e.entry;
            // Entry texts are the member names of one JSON object, so within a group they are
            // unique and no position overwrites another.
            positions[e.entry] = qMakePair(e.x, e.y);
        }
        group->setGroup(name, list, positions);
        if (group->hasControls()) {
            m_gridGroups.push_back(group);
            groupsLayout->addWidget(group);
        } else {
            delete group;
        }
    }
    if (leftOut)
        logEntriesLeftOut("CBaseSettingWithGridLayout::createGroups");
    // This spacer belongs to the layout inside the host and goes with it, so removeSpacers need
    // not find it. m_stretchAfterGroups has no say here.
    groupsLayout->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
    connectGroupSignals(); // list-form groups only: grid groups' command requests are not forwarded
}

void CBaseSettingWithGridLayout::setStatusVisible(bool visible)
{
    if (m_statusView && m_statusFrame)
        m_statusFrame->setVisible(visible);
}

bool CBaseSettingWithGridLayout::statusBeside() const
{
    return m_hostLayout && m_hostLayout->direction() == QBoxLayout::LeftToRight;
}

void CBaseSettingWithGridLayout::placeStatus()
{
    if (!m_hostLayout || !m_statusFrame)
        return;
    // Too narrow for both side by side, the status view goes under the groups.
    const bool beside = m_gridHost->width() >= kStatusBesideWidth;
    // Acts only when the arrangement changes, for example from 900 to 899 wide, so ordinary
    // resizing does not set the layout up again each time.
    if (beside == statusBeside())
        return;
    m_hostLayout->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_hostLayout->setStretch(0, beside ? 6 : 0);
    m_hostLayout->setStretch(1, beside ? 2 : 0);
    m_statusFrame->setMinimumHeight(beside ? 0 : 200);
    // Its own width beside the groups; under them, the page's.
    if (beside) {
        m_statusView->setFixedWidth(m_statusWidth);
    } else {
        // setFixedWidth set both the minimum and the maximum, so both limits have to be lifted.
        m_statusView->setMinimumWidth(0);
        m_statusView->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

bool CBaseSettingWithGridLayout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_gridHost && event->type() == QEvent::Resize)
        placeStatus();
    // The resize is only observed; the event goes on to its target as usual.
    return CBaseSetting::eventFilter(watched, event);
}

void CBaseSettingWithGridLayout::retranslateUi()
{
    for (CGroupConfigWithGridLayout* g : m_gridGroups)
        g->retranslateUi();
    if (m_statusView)
        m_statusView->retranslateUi();
    CBaseSetting::retranslateUi();
}

// Id 9 belongs to no kind, and kinds other than 1 and 3 accept no event, so their status view gets
// no peers from updateParamSlot.
bool CBaseSettingWithGridLayout::eventBelongsTo(int channelKind, int eventId)
{
    if (channelKind == 1)
        return eventId == 0 || eventId == 1;
    if (channelKind == 3)
        return (eventId >= 2 && eventId <= 8) || (eventId >= 10 && eventId <= 14);
    return false;
}

void CBaseSettingWithGridLayout::updateParamSlot(CRvMessagePtr message)
{
    for (CGroupConfigWithGridLayout* g : m_gridGroups)
        g->updateParam(message);
    CBaseSetting::updateParamSlot(message);
    // The groups have had the message by now; the checks from here on concern only the status
    // view.
    if (!message || message->getType() != EN_MSG_CHANNEL_EVENT || !m_statusView)
        return;
    // Peers of this page's own camera only.
    if (!m_device || message->getDevice() != m_device)
        return;
    SMsgChannelEvent event;
    if (!message->parseMsgChannelEvent(event) || !eventBelongsTo(m_channelKind, event.evtID))
        return;
    const int action = event.evtContent.value(QStringLiteral("actionID")).toInt();
    // Adding and removing build the same text from IP and port, so a removal names the peer just
    // as its addition did.
    const QString peer = QStringLiteral("%1:%2").arg(event.evtContent.value(QStringLiteral("IP")),
                                                     event.evtContent.value(QStringLiteral("Port")));
    if (action == 0)
        m_statusView->addConnection(peer);
    else if (action == 1)
        m_statusView->removeConnection(peer);
}

void CBaseSettingWithGridLayout::onEventUpdataProperty(QString command)
{
    if (!m_device || !m_device->isConnected() || !isAutoFunction(command))
        return;
    for (CGroupConfigWithGridLayout* g : m_gridGroups)
        g->readCameraValues();
    CBaseSetting::onEventUpdataProperty(command);
}

void CBaseSettingWithGridLayout::onExistLockParamUpdate()
{
    for (CGroupConfigWithGridLayout* g : m_gridGroups)
        if (!g->lockControls().empty())
            g->refreshLockControls();
    CBaseSetting::onExistLockParamUpdate();
}

void CBaseSettingWithGridLayout::showEvent(QShowEvent* event)
{
    // The base class looks only at m_groups, which this class leaves empty, so the timer has to be
    // started here for grid groups.
    for (CGroupConfigWithGridLayout* g : m_gridGroups) {
        if (!g->lockControls().empty()) {
            m_lockTimer.start();
            break;
        }
    }
    for (CGroupConfigWithGridLayout* g : m_gridGroups)
        g->show();
    CBaseSetting::showEvent(event);
}
