/*
 * Shows one group of parameters as a foldable header above a column of value editors that are made
 * late. The device is set first, then init stores the sorted nodes and reserves room for the rows;
 * the first show, or a request for an editor, makes the editors from those nodes. Until then
 * updateParams writes into the stored nodes, afterwards into the editors. In a live group, device
 * messages go through a signal to handleMessage, which finds the editor by feature name. The mode
 * is stored too, so that editors made later start in it.
 */
#include "UnitMultiConfig/ConfigBase.h"

#include "LogicProcessor/Device/ParamInfo.h"
#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Acquisition/RvMessage.h"
#include "UnitMultiConfig/MultiControl.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVariant>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The least height of an editor row (the editors' minimum).
constexpr int kExpectedRowHeight = 26;
} // namespace

CConfigBase::CConfigBase(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CConfigBase"));
    setWindowTitle(QStringLiteral("CConfigBase"));
    resize(279, 165);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    m_groupFrame = new QFrame(this);
    m_groupFrame->setObjectName(QStringLiteral("groupFrame"));
    // One line high; a title that wraps makes it taller.
    m_groupFrame->setMinimumHeight(30);
    m_groupFrame->setFrameShape(QFrame::NoFrame);
    m_groupFrame->setFrameShadow(QFrame::Plain);
    m_groupFrame->setLineWidth(0);
    auto* header = new QHBoxLayout(m_groupFrame);
    header->setObjectName(QStringLiteral("horizontalLayout"));
    header->setSpacing(0);
    header->setContentsMargins(10, 0, 0, 0);
    m_labelGroupName = new QLabel(m_groupFrame);
    m_labelGroupName->setObjectName(QStringLiteral("label_groupName"));
    m_labelGroupName->setMouseTracking(true);
    // In a narrow column the name goes on to a second line; the toggle stays whole.
    m_labelGroupName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_labelCollapse = new QLabel(tr("Click to collapse"), m_groupFrame);
    m_labelCollapse->setObjectName(QStringLiteral("label_collapse"));
    m_labelCollapse->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_labelIcon = new QLabel(m_groupFrame);
    m_labelIcon->setObjectName(QStringLiteral("label_icon"));
    m_labelIcon->setFixedSize(22, 22);
    m_labelIcon->setMouseTracking(true);
    header->addWidget(m_labelGroupName, 1);
    // The name takes the free width itself.
    header->addSpacerItem(new QSpacerItem(0, 20, QSizePolicy::Minimum, QSizePolicy::Minimum));
    header->addWidget(m_labelCollapse);
    header->addWidget(m_labelIcon);
    layout->addWidget(m_groupFrame);

    auto* rows = new QHBoxLayout();
    rows->setObjectName(QStringLiteral("horizontalLayout_2"));
    rows->setSpacing(0);
    // A fixed spacer sets the rows in by 20 pixels under the header.
    rows->addSpacerItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_paramsFrame = new QFrame(this);
    m_paramsFrame->setObjectName(QStringLiteral("paramsFrame"));
    m_paramsFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_paramsFrame->setLineWidth(0);
    rows->addWidget(m_paramsFrame);
    layout->addLayout(rows);

    // The filters go in once the title, toggle and rows frame exist, since eventFilter works on
    // all of them.
    m_labelIcon->installEventFilter(this);
    m_labelCollapse->installEventFilter(this);
    m_labelGroupName->installEventFilter(this);
    setExpanded(true);
    connect(this, &CConfigBase::update_recieve, this, &CConfigBase::handleMessage);
}

// Comes before init: the title is translated through the device, and without a device
// createControls makes no editor at all.
void CConfigBase::setDevice(CRvDevicePtr device)
{
    m_device = std::move(device);
}

void CConfigBase::init(const SMultiCfgGroup& group, bool live)
{
    m_groupName = QString::fromStdString(group.groupName);
    m_nodes = sortedByNodeId(group.params);
    m_paramNames.clear();
    for (const SMultiCfgParamNode& node : m_nodes)
        m_paramNames << QString::fromStdString(node.name);
    m_live = live;
    // A built group keeps its editors and only has them refresh. Before that, a further call
    // simply replaces the nodes the editors will be made from.
    if (m_built) {
        refreshAll();
        return;
    }
    const QString title = m_device ? m_device->translateName(m_groupName, false) : m_groupName;
    if (!title.isEmpty())
        showTitle(title);
    else
        m_groupFrame->hide();
    m_buildPending = true;
    // Until made, the rows' room is kept, so that the column scrolls as it will.
    m_paramsFrame->setMinimumHeight(int(m_nodes.size()) * kExpectedRowHeight);
    // A group already on screen gets no new show event, so it is built at once. With building on
    // show turned off, the owner has to ask through ensureBuilt.
    if (m_buildOnShow && isVisible())
        ensureBuilt();
}

// Uses isHidden, not isVisible, so the answer also holds before the window is shown. A 30 pixel
// header with 5 nodes gives 30 + 5 * 26 = 160, and 30 when collapsed. Nodes that later get no
// editor are counted too.
int CConfigBase::expectedHeight() const
{
    const int header = m_groupFrame->isHidden() ? 0 : std::max(m_groupFrame->minimumHeight(), m_groupFrame->height());
    return header + (m_paramsFrame->isHidden() ? 0 : int(m_nodes.size()) * kExpectedRowHeight);
}

void CConfigBase::ensureBuilt()
{
    build(true);
}

void CConfigBase::build(bool refresh)
{
    // A group scrolled or resized into view while its reader closes (or the program
    // quits) stays unbuilt: its controls would ask the closing reader.
    if (!m_buildPending || CDeviceManager::isQuitting() || (m_device && m_device->isClosing()))
        return;
    // Cleared before the editors are made, so a nested call returns at the test above. When that
    // test refuses, the flag stays set and a later show tries again.
    m_buildPending = false;
    m_paramsFrame->setMinimumHeight(0);
    createControls();
    // Read in the mode the group has now: a live group made late shows the camera's values.
    if (m_mode >= 0)
        for (CMultiBaseControl* control : qAsConst(m_controls))
            control->setMode(m_mode);
    if (refresh)
        refreshAll();
    // Qt does not show children at once when they are added to a parent that is already visible.
    // In a collapsed group they are left to appear with the frame.
    if (m_paramsFrame->isVisible())
        for (CMultiBaseControl* control : qAsConst(m_controls))
            control->show();
}

void CConfigBase::refreshAll()
{
    for (CMultiBaseControl* control : qAsConst(m_controls))
        control->refresh();
}

void CConfigBase::createControls()
{
    // The frame takes its layout once; a second pass would add every editor again.
    if (m_built)
        return;
    auto* layout = new QVBoxLayout();
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    // Made in the group's mode: switching every row's page afterwards costs a relayout each.
    const int mode = m_mode >= 0 ? m_mode : MULTI_CONTROL_DISPLAY;
    for (const SMultiCfgParamNode& node : m_nodes) {
        const QString name = QString::fromStdString(node.name);
        const QByteArray feature = name.toLocal8Bit();
        // A feature the device does not implement gets no row, so rowNames can be shorter than
        // paramNames.
        if (!m_device || !m_device->isPropertyImplemented(feature.constData()))
            continue;
        int type = int(0x90000000u);
        m_device->getParamType(feature.constData(), type);
        CMultiBaseControl* control = nullptr;
        // The device's type and the stored node's type must agree. An integer feature stored as
        // "Float" matches no branch and is left out, rather than shown in an editor of the wrong
        // kind.
        if (type == PARAM_TYPE_INT && node.type == "Integer") {
            auto* c = new CIntControl(this);
            c->init(m_device, name, node, mode, 1);
            control = c;
        } else if (type == PARAM_TYPE_FLOAT && node.type == "Float") {
            auto* c = new CDoubleControl(this);
            c->init(m_device, name, node, mode, 1);
            control = c;
        } else if (type == PARAM_TYPE_ENUM && node.type == "Enumeration") {
            auto* c = new CEnumControl(this);
            c->init(m_device, name, node, mode);
            control = c;
        } else if (type == PARAM_TYPE_BOOL && node.type == "Boolean") {
            auto* c = new CBoolControl(this);
            c->init(m_device, name, node, mode);
            control = c;
        }
        if (!control)
            continue;
        layout->addWidget(control);
        m_controls.insert(name, control);
        connect(control, &CMultiBaseControl::sigValueChanged, this, &CConfigBase::sigValueChanged);
    }
    // Setting the layout also moves the editors from the group, their first parent, into the
    // frame, so they fold away with it.
    m_paramsFrame->setLayout(layout);
    m_built = true;
}

// Reads the names from the layout, because m_controls is a map sorted by name and not by row. If
// the build is refused there is no layout yet and the list is empty.
QStringList CConfigBase::rowNames()
{
    ensureBuilt();
    QStringList out;
    if (QLayout* layout = m_paramsFrame->layout())
        for (int i = 0; i < layout->count(); ++i)
            if (auto* control = qobject_cast<CMultiBaseControl*>(layout->itemAt(i)->widget()))
                out << control->featureName();
    return out;
}

void CConfigBase::updateParams(const SMultiCfgGroup& group)
{
    // Each stored node is replaced in its place, which keeps the order init gave them. Names the
    // group does not hold are ignored.
    if (m_buildPending) {
        // The editors are made from the newest stored values.
        for (const SMultiCfgParamNode& node : group.params)
            for (SMultiCfgParamNode& mine : m_nodes)
                if (mine.name == node.name) {
                    mine = node;
                    break;
                }
        return;
    }
    for (const SMultiCfgParamNode& node : sortedByNodeId(group.params))
        if (CMultiBaseControl* control = m_controls.value(QString::fromStdString(node.name)))
            control->setConfigParam(node);
}

void CConfigBase::dispatchMessage(CRvMessagePtr message)
{
    // Only live groups follow the device; a stored group changes through updateParams. The
    // constructor connects this signal to handleMessage, so the group listens to its own signal.
    if (message && m_live && message->getDevice() == m_device && message->getType() == EN_MSG_PARAM_UPDATE)
        emit update_recieve(message);
}

void CConfigBase::handleMessage(CRvMessagePtr message)
{
    const updateParamItemPtr item = message ? message->getParamItem() : updateParamItemPtr();
    if (!item || !m_paramNames.contains(item->name))
        return;
    // The name may belong to the group and still have no editor: the group is not built yet, or
    // the feature was left out by createControls.
    if (CMultiBaseControl* control = m_controls.value(item->name))
        control->onParamUpdate(message);
}

void CConfigBase::setMode(int mode)
{
    // Kept even when there are no editors yet, as createControls and build read it later.
    m_mode = mode;
    for (CMultiBaseControl* control : qAsConst(m_controls))
        control->setMode(mode);
}

void CConfigBase::retranslate()
{
    showTitle(m_device ? m_device->translateName(m_groupName, false) : m_groupName);
    // Asked relative to the group, so the toggle's text is right even while the whole column is
    // off screen.
    m_labelCollapse->setText(m_paramsFrame->isVisibleTo(this) ? tr("Click to collapse") : tr("Click to expand"));
    for (CMultiBaseControl* control : qAsConst(m_controls))
        control->updateDisplayName();
}

void CConfigBase::setExpanded(bool expanded)
{
    m_labelIcon->setProperty("Expand", expanded ? 1 : 0);
    // A style sheet rule that depends on a property is not evaluated again when the property
    // changes; taking the style off and putting it back applies the new "Expand" value.
    m_labelIcon->style()->unpolish(m_labelIcon);
    m_labelIcon->style()->polish(m_labelIcon);
    m_labelCollapse->setText(expanded ? tr("Click to collapse") : tr("Click to expand"));
    m_paramsFrame->setVisible(expanded);
}

void CConfigBase::showEvent(QShowEvent* event)
{
    // A live group re-reads the camera below; a stored one shows its values once built.
    if (m_buildOnShow)
        build(!m_live);
    // Runs on every show, so values changed while the group was hidden are read again. The build
    // above skips its own refresh for a live group, which would otherwise read everything twice.
    if (m_live)
        refreshAll();
    QWidget::showEvent(event);
}

void CConfigBase::showTitle(const QString& title)
{
    // The whole title is kept apart from the label's text, so that it can be wrapped again when
    // the font changes.
    m_title = title;
    m_labelGroupName->setToolTip(title);
    multicfg::setWrappedText(m_labelGroupName, title);
}

bool CConfigBase::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_labelGroupName && event && event->type() == QEvent::FontChange) {
        showTitle(m_title); // the style sheet's font: measured again
        // Not consumed: the label still has to handle its own font change.
        return false;
    }
    if ((watched == m_labelIcon || watched == m_labelCollapse) && event &&
        event->type() == QEvent::MouseButtonPress) {
        // The press is consumed here. Only the icon and the toggle text fold the group; the title
        // is watched just for its font.
        setExpanded(!m_paramsFrame->isVisibleTo(this));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
