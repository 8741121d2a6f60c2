/*
 * Shows the settings of five communication channels, one stacked page each, and marks on the
 * buttons which channels are switched on. The table kChannels drives the construction: each entry
 * becomes a button, a page and a node that fills the page from its configuration file. The page
 * and its nodes observe the reader separately: nodes refresh their parameters, the page only the
 * button marks. Buttons, stack pages and m_enableNames share one order, so an index found in one
 * is used in the others.
 */
#include "UnitCentralWidget/Pages/CommunicationSettings.h"

#include "UIComponent/Widgets/FlowLayout.h"

#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Acquisition/RvMessage.h"

#include "Pellor.h"

#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVariant>
#include <QVBoxLayout>

namespace {
// The name links the parts of a channel: "Serial" gives the button "Serial_btn", the page
// "Serial_wg" and, through the button's name, the slot on_Serial_btn_clicked().
struct SChannel {
    // Handed to the channel's node, and tested in addNode() to decide whether the node shows a
    // status.
    int kind;
    const char* name; // button "<name>_btn", page "<name>_wg"
    const char* text;
    const char* file;
};
// The order is fixed by other code: the click slots use m_buttons[0] to m_buttons[4], and
// m_enableNames lists its features in the same sequence. QT_TRANSLATE_NOOP only marks the texts
// for translation; retranslateUi() translates them.
const SChannel kChannels[] = {
    {1, "EthernetT", QT_TRANSLATE_NOOP("CCommunicationSettings", "EthernetTCommunication"), "./Conf/EthernetTConfig.ui"},
    {2, "Serial", QT_TRANSLATE_NOOP("CCommunicationSettings", "SerialCommunication"), "./Conf/SerialConfig.ui"},
    {3, "PLC", QT_TRANSLATE_NOOP("CCommunicationSettings", "PLCCommunication"), "./Conf/PLCConfig.ui"},
    {4, "FTP", QT_TRANSLATE_NOOP("CCommunicationSettings", "FTPCommunication"), "./Conf/FTPConfig.ui"},
    {5, "NetBuilding", QT_TRANSLATE_NOOP("CCommunicationSettings", "NetBuildingCommunication"), "./Conf/NetBuildingConfig.ui"},
};
} // namespace

// ---------------------------------------------------------------- node

CCommunicationSettingNode::CCommunicationSettingNode(const QString& file, QVBoxLayout* layout,
                                                     const CRvDevicePtr& device, int channelKind, QWidget* parent)
    : CBaseSettingWithGridLayout(parent, channelKind),
      CObserver("CCommunicationSettingNode",
                messageSet({EN_MSG_PARAM_UPDATE, EN_MSG_CHANNEL_EVENT, EN_MSG_DISCONNECTED, EN_MSG_CLOSED_OFFLINE}))
{
    // The controls go into the layout passed in from the channel page. The node itself is a child
    // of the whole page without a place in a layout, so a zero size keeps it from covering
    // anything.
    resize(0, 0);
    // Queued, because update() emits on the observer thread and onMessage() has to run on the GUI
    // thread.
    connect(this, &CCommunicationSettingNode::messageReceived, this, &CCommunicationSettingNode::onMessage,
            Qt::QueuedConnection);
    // The reader has to be known before the page is filled. Attaching comes last, so that messages
    // meet a finished node.
    setDevice(device);
    initPage(file, layout);
    CDeviceManager::instance()->attach(this);
}

CCommunicationSettingNode::~CCommunicationSettingNode() { CDeviceManager::detachIfAlive(this); }

void CCommunicationSettingNode::update(CRvMessagePtr message)
{
    // Observer thread: compare only; peers and parameters of the node's own reader.
    if (!message || !m_device || message->getDevice() != m_device)
        return;
    const EN_MESSAGE_TYPE type = message->getType();
    if (type == EN_MSG_PARAM_UPDATE || type == EN_MSG_CHANNEL_EVENT || type == EN_MSG_DISCONNECTED
        || type == EN_MSG_CLOSED_OFFLINE)
        emit messageReceived(message);
}

// Parameter updates matter only while the node is visible and its reader connected. Channel events
// pass without that test, so a node behind another page gets them too. The remaining types mean a
// lost reader and stop the timer.
void CCommunicationSettingNode::onMessage(CRvMessagePtr message)
{
    switch (message->getType()) {
    case EN_MSG_PARAM_UPDATE:
        if (m_device->isConnected() && isVisible())
            emit updateParamSig(message);
        break;
    case EN_MSG_CHANNEL_EVENT:
        emit updateParamSig(message);
        break;
    default:
        stopLockTimer();
        break;
    }
}

// ---------------------------------------------------------------- page

CCommunicationSettings::CCommunicationSettings(const CRvDevicePtr& device, QWidget* parent)
    : QWidget(parent),
      CObserver("CCommunicationSettings", messageSet({EN_MSG_PARAM_UPDATE})),
      m_device(device)
{
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QWidget(this);
    bar->setObjectName("widget");
    // The buttons keep their whole titles: too many for one row, they take two.
    auto* row = new CFlowLayout(bar);
    row->setObjectName("horizontalLayout");
    row->setSpacing(0);
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName("stackedWidget");
    // Keeps the content layout of each channel until the nodes are made, which happens after the
    // loop, when the buttons have their texts and slots.
    std::vector<QVBoxLayout*> inner;
    for (const SChannel& c : kChannels) {
        auto* button = new QToolButton(bar);
        button->setObjectName(QString::fromLatin1(c.name) + "_btn");
        button->setCheckable(true);
        button->setMinimumWidth(150);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        row->addWidget(button);
        m_buttons.push_back(button);
        // Created without a parent; the stack takes ownership in addWidget(). The page is added in
        // the same pass as its button, which keeps both indexes equal.
        auto* page = new QWidget;
        page->setObjectName(QString::fromLatin1(c.name) + "_wg");
        auto* pv = new QVBoxLayout(page);
        pv->setContentsMargins(0, 0, 0, 0);
        auto* scroll = new QScrollArea(page);
        scroll->setObjectName("scrollArea");
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* content = new QWidget;
        auto* cv = new QVBoxLayout(content);
        cv->setSpacing(10);
        cv->setContentsMargins(10, 15, 10, 15);
        scroll->setWidget(content);
        pv->addWidget(scroll);
        m_stack->addWidget(page);
        inner.push_back(cv);
    }
    m_buttons[0]->setChecked(true);
    outer->addWidget(bar);
    outer->addWidget(m_stack);
    retranslateUi();
    // Needs the object names given above, and has to come before the first click is emitted below,
    // or that click would reach no slot.
    QMetaObject::connectSlotsByName(this);

    for (std::size_t i = 0; i < std::size(kChannels); ++i)
        addNode(QString::fromLatin1(kChannels[i].file), inner[i], m_device, kChannels[i].kind);
    const int version = m_device ? m_device->getDeviceVersionCode() : 0;
    // Parallel to m_buttons. The fourth feature depends on the reader: version code 1 has
    // "ImageStoreEnable", others, and a missing reader with its 0, use
    // "ImageStoreFileNamePattern".
    m_enableNames = QStringList{QStringLiteral("TransferEnable"), QStringLiteral("UartEnable"), QStringLiteral("PLCEnable"),
                                QString::fromLatin1(version == 1 ? "ImageStoreEnable" : "ImageStoreFileNamePattern"),
                                QStringLiteral("NBEnable")};
    // An automatic connection decides at each emit: when update() runs on another thread, the slot
    // is queued to the GUI thread.
    connect(this, &CCommunicationSettings::updateRecieve, this, &CCommunicationSettings::onUpdateRecieve);
    // A simulated click, so that the first page is opened through the slot with the button as its
    // sender, as for a real one.
    emit m_buttons[0]->clicked(true);
    // Written only if the reader implements the feature. A failure is logged and the page goes on
    // without it.
    if (m_device && m_device->isPropertyImplemented("RefleshLinkMsg") && !m_device->setParamBoolValue("RefleshLinkMsg", true))
        LogPrint(PELLOR_LEVEL_ERROR, "UnitCentralWidget/CCommunicationSettings", __LINE__, "CCommunicationSettings",
                 "[ERROR]RefleshLinkMsg Fail,device key[%s]", m_device->getCameraKey().toLocal8Bit().constData());
    initChannelButtons();
    CDeviceManager::instance()->attach(this);
}

// The page stops observing first. The nodes are then deleted by hand, each detaching itself; a
// deleted child leaves its parent's list, so Qt does not delete it again.
CCommunicationSettings::~CCommunicationSettings()
{
    CDeviceManager::detachIfAlive(this);
    for (CCommunicationSettingNode* n : m_nodes)
        delete n;
}

bool CCommunicationSettings::connected() const { return m_device && m_device->isConnected(); }

// The status is shown from version code 3 on, for channel kinds 1 and 3 only: version 3 with kind
// 1 has it, version 3 with kind 2 or version 2 with kind 1 does not.
void CCommunicationSettings::addNode(const QString& file, QVBoxLayout* layout, const CRvDevicePtr& device, int channelKind)
{
    auto* node = new CCommunicationSettingNode(file, layout, device, channelKind, this);
    const int version = device ? device->getDeviceVersionCode() : 0;
    node->setStatusVisible(version >= 3 && (channelKind == 1 || channelKind == 3));
    m_nodes.push_back(node);
}

// A feature that cannot be read counts as off. The reader is used without a test, so callers check
// connected() first.
bool CCommunicationSettings::readBool(const char* name) const
{
    bool on = false;
    return m_device->getParamBoolValue(QString::fromLatin1(name), on) && on;
}

// Hides the buttons of channels that the reader does not implement, by position in m_enableNames,
// then sets the mark of each one. Nothing here shows a hidden button again.
void CCommunicationSettings::initChannelButtons()
{
    if (!connected())
        return;
    for (int i = 0; i < m_enableNames.size(); ++i)
        if (!m_device->isPropertyImplemented(m_enableNames[i].toLatin1().constData()))
            m_buttons[std::size_t(i)]->hide();
    for (const QString& name : m_enableNames)
        updateChannelButton(name);
}

void CCommunicationSettings::updateChannelButton(const QString& feature)
{
    if (!connected())
        return;
    // "ImageStoreFileNamePattern" is not a switch with a value; being available is what counts as
    // on. The other features are read as booleans.
    const bool state = feature == "ImageStoreFileNamePattern" ? m_device->isPropertyAvailable("ImageStoreFileNamePattern")
                                                              : readBool(feature.toLatin1().constData());
    // Turns a feature into a button position: "PLCEnable" gives 2, and both image store features
    // give 3. An unknown name stays at -1 and changes no button.
    static const QStringList order{"TransferEnable", "UartEnable", "PLCEnable", "ImageStoreEnable", "NBEnable"};
    int index = order.indexOf(feature);
    if (feature == "ImageStoreFileNamePattern")
        index = 3;
    if (index >= 0)
        setButtonEnable(m_buttons[std::size_t(index)], state);
}

// A style sheet rule that depends on a dynamic property is not evaluated again when the property
// changes; taking the style off and putting it on makes the new value visible.
void CCommunicationSettings::setButtonEnable(QToolButton* button, bool state)
{
    button->setProperty("Enable", QVariant(state));
    button->style()->unpolish(button);
    button->style()->polish(button);
}

// Finds the page through sender(), so it works only inside a slot called by a button's signal; a
// direct call returns at once. "FTP_btn" becomes "FTP_wg", and if no page has that name the
// current one stays.
void CCommunicationSettings::showChannelPage()
{
    auto* button = qobject_cast<QToolButton*>(sender());
    if (!button)
        return;
    const QString target = button->objectName().replace("btn", "wg");
    for (int i = 0; i < m_stack->count(); ++i)
        if (m_stack->widget(i)->objectName() == target) {
            m_stack->setCurrentIndex(i);
            return;
        }
}

// The page follows the sender, the check marks follow the argument. All buttons are set each time,
// because a click on the already checked button has just unchecked it.
void CCommunicationSettings::select(QToolButton* button)
{
    showChannelPage();
    for (QToolButton* b : m_buttons)
        b->setChecked(b == button);
}

void CCommunicationSettings::on_EthernetT_btn_clicked() { select(m_buttons[0]); }
void CCommunicationSettings::on_Serial_btn_clicked() { select(m_buttons[1]); }
void CCommunicationSettings::on_PLC_btn_clicked() { select(m_buttons[2]); }
void CCommunicationSettings::on_FTP_btn_clicked() { select(m_buttons[3]); }
void CCommunicationSettings::on_NetBuilding_btn_clicked() { select(m_buttons[4]); }

void CCommunicationSettings::update(CRvMessagePtr message)
{
    if (message && m_device && message->getType() == EN_MSG_PARAM_UPDATE && message->getDevice() == m_device)
        emit updateRecieve(message);
}

// m_enableNames holds just the features that fit this reader, so on version code 1 a change of
// "ImageStoreFileNamePattern" is ignored.
void CCommunicationSettings::onUpdateRecieve(CRvMessagePtr message)
{
    const updateParamItemPtr item = message ? message->getParamItem() : nullptr;
    if (item && message->getType() == EN_MSG_PARAM_UPDATE && m_enableNames.contains(item->name))
        updateChannelButton(item->name);
}

// Each time the page appears it opens the first channel that is switched on, in the order of the
// buttons. With serial and FTP on, serial is opened; with none on, the page shown last stays.
void CCommunicationSettings::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!connected())
        return;
    const bool ftp = m_device->getDeviceVersionCode() == 1 ? readBool("ImageStoreEnable")
                                                          : m_device->isPropertyAvailable("ImageStoreFileNamePattern");
    const bool on[] = {readBool("TransferEnable"), readBool("UartEnable"), readBool("PLCEnable"), ftp, readBool("NBEnable")};
    for (std::size_t i = 0; i < 5; ++i)
        if (on[i]) {
            emit m_buttons[i]->clicked(false);
            return;
        }
}

// Also called by the constructor before any node exists; the first loop is empty then and only the
// title and the buttons get their texts.
void CCommunicationSettings::retranslateUi()
{
    for (CCommunicationSettingNode* n : m_nodes)
        n->retranslateUi();
    setWindowTitle(tr("Form"));
    for (std::size_t i = 0; i < std::size(kChannels); ++i)
        m_buttons[i]->setText(tr(kChannels[i].text));
}
