/*
 * Builds the small widgets that sit inside device list rows: the strip of action buttons, the
 * group header with its check box, and the pair of status marks. The strip is set up by apply,
 * which drops the links of the previous layout, connects the buttons to the slots it is given and
 * ends by rewriting the tool tips from the layout and the enabled states. Device facts are looked
 * up in CDeviceManager by the key stored in column 1 of the row. The header reports user clicks by
 * a signal, while the marks keep their own device and write the configuration status to it after a
 * question.
 */
#include "UnitDeviceList/DiscoveryRowForms.h"

#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "UIComponent/Dialogs/FormHelpers.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "Utils/Utils.h"

#include "Pellor.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidgetItem>

namespace {

// The object name is there for lookups and style sheets. Without a focus policy, a click on a
// button leaves the keyboard focus where it was.
QPushButton* stripButton(QWidget* parent, const char* name)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(24, 24);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}
} // namespace

// ---------------------------------------------------------------------------
// CDiscoveryButtonsForm

CDiscoveryButtonsForm::CDiscoveryButtonsForm(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("DiscoveryButtonsForm"));
    setAttribute(Qt::WA_StyledBackground, true);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("frame"));
    outer->addWidget(m_frame);
    auto* grid = new QGridLayout(m_frame);
    grid->setContentsMargins(2, 0, 4, 0);
    grid->setHorizontalSpacing(4);
    m_btnSingleCfg = stripButton(m_frame, "btnSingleCfg");
    m_btnForceIP = stripButton(m_frame, "btnForceIP");
    m_btnConnect = stripButton(m_frame, "btnConnect");
    m_btnDisconnect = stripButton(m_frame, "btnDisconnect");
    grid->addWidget(m_btnSingleCfg, 0, 0);
    grid->addWidget(m_btnForceIP, 0, 1);
    grid->addWidget(m_btnConnect, 0, 2);
    grid->addWidget(m_btnDisconnect, 0, 3);
}

CDiscoveryButtonsForm::~CDiscoveryButtonsForm() { disconnectButtons(m_receiver); }

// Links are cut only for the receiver they were made for, so a call with another receiver leaves
// them working. The layout is reset in either case.
void CDiscoveryButtonsForm::disconnectButtons(QObject* receiver)
{
    // A receiver already destroyed took its connections with it; disconnecting them is harmless.
    if (receiver && receiver == m_receiver) {
        for (const QMetaObject::Connection& connection : qAsConst(m_connections))
            QObject::disconnect(connection);
        m_connections.clear();
    }
    m_layout = NoLayout;
}

// Keeps the connection handle that link returns, since disconnectButtons can undo only what is in
// m_connections.
void CDiscoveryButtonsForm::connectButton(QPushButton* button, const Link& link, Qt::ConnectionType type)
{
    m_connections.push_back(link(button, type));
}

// Sets up the strip for one layout. A case touches only the buttons it names, and the others keep
// the state they had: IpInvalid, for example, leaves m_btnSingleCfg alone.
void CDiscoveryButtonsForm::apply(int layout, const SSlots& targets, QTreeWidgetItem* item)
{
    // Must come first: it resets m_layout, which is set again below, and it removes old links that
    // would otherwise make one click run a slot twice.
    disconnectButtons(m_receiver);
    m_receiver = targets.receiver;
    m_layout = layout;
    switch (layout) {
    case Disconnected: {
        const bool deviceRow = item && isDeviceItemType(item->type());
        // Rows that are not devices keep kind 0 without a lookup, which spares the error that
        // getDeviceType logs when it finds no device.
        const int kind = deviceRow ? getDeviceType(item) : 0;
        // Kind 1 keeps the configuration button in sight but disabled, so its tool tip can say to
        // connect first. Any other kind, including 0 for a device not found, hides it.
        if (deviceRow && kind == 1) {
            m_btnSingleCfg->setEnabled(false);
        } else if (deviceRow) {
            m_btnSingleCfg->setVisible(false);
        }
        connectButton(m_btnForceIP, targets.modifyIp);
        // For a row that is not a device, the button stays linked and its visibility and enabled
        // state are left as they were.
        if (deviceRow) {
            m_btnForceIP->setVisible(kind == 1);
            m_btnForceIP->setEnabled(kind == 1);
        }
        // A null item gives an empty key, which isDeviceConnected answers with false, so Connect
        // is then enabled.
        const QString key = item ? item->data(1, Qt::UserRole).toString() : QString();
        m_btnConnect->setEnabled(!isDeviceConnected(key));
        connectButton(m_btnConnect, targets.connectDevice);
        m_btnDisconnect->setVisible(false);
        break;
    }
    // The two configuration buttons are disabled rather than hidden, so their tool tips can
    // explain that the camera is in use elsewhere. Connect stays available for another try.
    case AccessControl:
        m_btnSingleCfg->setEnabled(false);
        m_btnForceIP->setEnabled(false);
        m_btnConnect->setEnabled(true);
        connectButton(m_btnConnect, targets.connectDevice);
        m_btnDisconnect->setVisible(false);
        break;
    case UsbDisconnected:
        m_btnForceIP->setEnabled(false);
        m_btnForceIP->setVisible(false);
        m_btnConnect->setEnabled(true);
        connectButton(m_btnConnect, targets.connectDevice);
        m_btnDisconnect->setVisible(false);
        break;
    case Connected:
        // getDeviceType returns 0 for a null item or a device no longer known, so such a row takes
        // the else branch and is left with Disconnect only.
        if (getDeviceType(item) == 1) {
            m_btnSingleCfg->setEnabled(true);
            connectButton(m_btnSingleCfg, targets.singleDeviceConfig, Qt::UniqueConnection);
            m_btnForceIP->setEnabled(false);
        } else {
            // Single-device configuration serves GigE readers only.
            m_btnSingleCfg->setVisible(false);
            m_btnForceIP->setVisible(false);
        }
        m_btnConnect->setVisible(false);
        m_btnDisconnect->setEnabled(true);
        m_btnDisconnect->setVisible(true);
        connectButton(m_btnDisconnect, targets.disconnectDevice);
        break;
    // Both ways forward stay open here: changing the address and trying to connect.
    case IpInvalid:
        m_btnForceIP->setEnabled(true);
        connectButton(m_btnForceIP, targets.modifyIp);
        m_btnConnect->setEnabled(true);
        connectButton(m_btnConnect, targets.connectDevice);
        m_btnDisconnect->setVisible(false);
        break;
    default:
        break;
    }
    // The tool tips of every button: its name and, when disabled, why.
    retranslateUi();
}

// Reads m_layout and the enabled states as they are now, so it has to run after they change, as it
// does at the end of apply. For a connected kind 1 camera, the second button reads "Force IP
// (disconnect the camera first)".
void CDiscoveryButtonsForm::retranslateUi()
{
    // Why a button of this layout is disabled.
    auto why = [this](QPushButton* b) -> QString {
        // isEnabled is also false when a parent widget is disabled, so a button can get a reason
        // without having been disabled itself.
        if (b->isEnabled())
            return QString();
        switch (m_layout) {
        case Connected: return tr("disconnect the camera first");
        case AccessControl: return tr("the camera is in use by another program or PC");
        case Disconnected:
            // In this layout Connect is disabled only by a live connection, whereas the other
            // buttons wait for one, hence the two texts.
            return b == m_btnConnect ? tr("the camera is connected already") : tr("connect the camera first");
        default: return QString();
        }
    };
    const std::pair<QPushButton*, QString> buttons[] = {{m_btnSingleCfg, tr("Single device config")},
                                                         {m_btnForceIP, tr("Force IP")},
                                                         {m_btnConnect, tr("Connect")},
                                                         {m_btnDisconnect, tr("Disconnect")}};
    for (const auto& [button, name] : buttons) {
        const QString reason = why(button);
        // Passing both values in one arg call fills the two places at once, so a percent sign
        // inside the name cannot be taken for a place marker.
        button->setToolTip(reason.isEmpty() ? name : tr("%1 (%2)").arg(name, reason));
    }
}

// Returns the key only while the device manager still knows the device. A null item, a group row
// and an outdated key all give an empty string, so callers need just one check.
QString CDiscoveryButtonsForm::getDeviceKey(QTreeWidgetItem* item) const
{
    if (!item) {
        LOG_AT(PELLOR_LEVEL_ERROR, "pItem is null.");
        return QString();
    }
    if (isGroupItemType(item->type()))
        return QString();
    const QString key = item->data(1, Qt::UserRole).toString();
    return CDeviceManager::instance()->getDevice(key) ? key : QString();
}

// 0 stands for "no device found" and is handled by apply like any kind other than 1. Both failures
// are logged.
int CDiscoveryButtonsForm::getDeviceType(QTreeWidgetItem* item) const
{
    if (!item) {
        LOG_AT(PELLOR_LEVEL_ERROR, "pItem is null.");
        return 0;
    }
    const CRvDevicePtr device = CDeviceManager::instance()->getDevice(item->data(1, Qt::UserRole).toString());
    if (!device) {
        LOG_AT(PELLOR_LEVEL_ERROR, "getDeviceType getDeviceByKey failed.");
        return 0;
    }
    return device->getCameraType();
}

// An empty key skips the manager, and an unknown device counts as not connected.
bool CDiscoveryButtonsForm::isDeviceConnected(const QString& key) const
{
    const CRvDevicePtr device = key.isEmpty() ? CRvDevicePtr() : CDeviceManager::instance()->getDevice(key);
    return device && device->isConnected();
}

// ---------------------------------------------------------------------------
// CDiscoveryRootForm

CDiscoveryRootForm::CDiscoveryRootForm(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("DiscoveryRootForm"));
    setMouseTracking(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(4);
    m_checkHolder = new QWidget(this);
    m_checkHolder->setObjectName(QStringLiteral("widget_RootCheckBox"));
    auto* holderLayout = new QHBoxLayout(m_checkHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    m_checkBox = new QCheckBox(m_checkHolder);
    m_checkBox->setObjectName(QStringLiteral("checkBox_RootItem"));
    m_checkBox->setFocusPolicy(Qt::NoFocus);
    holderLayout->addWidget(m_checkBox);
    // The fixed width belongs to the holder, not to the check box, so the label keeps its place
    // when the box is hidden.
    m_checkHolder->setFixedWidth(18);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("label_RootItem"));
    layout->addWidget(m_checkHolder);
    layout->addWidget(m_label, 1);
    // The clicked signal comes from the user only. Calling setChecked from code, as
    // checkGroupHeaders does, therefore does not come back as a request to expand or fold.
    connect(m_checkBox, &QCheckBox::clicked, this, &CDiscoveryRootForm::onClicked);
    m_checkBox->hide();
    // Gives the "hover" property a value from the start, so style rules that test for false match
    // before the mouse first enters.
    setHover(false);
}

void CDiscoveryRootForm::setText(const QString& text) { m_label->setText(text); }
QString CDiscoveryRootForm::text() const { return m_label->text(); }
void CDiscoveryRootForm::setCheckBoxVisible(bool visible) { m_checkBox->setVisible(visible); }
void CDiscoveryRootForm::setChecked(bool checked) { m_checkBox->setChecked(checked); }
// Tests isHidden rather than isVisible, because the latter is also false while the form or its
// window is not on screen.
bool CDiscoveryRootForm::isCheckBoxVisible() const { return !m_checkBox->isHidden(); }
bool CDiscoveryRootForm::isChecked() const { return m_checkBox->isChecked(); }
void CDiscoveryRootForm::onClicked(bool checked) { emit signalCheckBoxClicked(checked); }

// A changed dynamic property does not restyle a widget by itself, so each one is repolished. Box
// and label change together to look like one header.
void CDiscoveryRootForm::setHover(bool hover)
{
    for (QWidget* w : {static_cast<QWidget*>(m_checkBox), static_cast<QWidget*>(m_label)}) {
        w->setProperty("hover", hover);
        tavrin::repolish(w);
    }
}

void CDiscoveryRootForm::enterEvent(QEvent* event)
{
    setHover(true);
    QFrame::enterEvent(event);
}

void CDiscoveryRootForm::leaveEvent(QEvent* event)
{
    setHover(false);
    QFrame::leaveEvent(event);
}

// ---------------------------------------------------------------------------
// CDiscoveryIconForm

namespace {
// Each mark's button: its 16-pixel picture with a little room.
constexpr int kMarkSize = 24;
} // namespace

// Two marks of 24 pixels give 48. The status frame takes this as its fixed width, so its layout
// must keep zero margins and spacing for both buttons to fit.
int CDiscoveryIconForm::marksWidth() { return 2 * kMarkSize; }

// owner is only stored and does not become the Qt parent. ensureIconForm passes no parent;
// setItemWidget then places the form in the tree, which takes ownership of it.
CDiscoveryIconForm::CDiscoveryIconForm(CDiscoveryDevicesForm* owner, QWidget* parent) : QFrame(parent), m_owner(owner)
{
    setObjectName(QStringLiteral("DiscoveryIconForm"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The row's check box and status icon stay visible to the left of the two buttons.
    layout->addStretch(1);
    m_frameStatus = new QFrame(this);
    m_frameStatus->setObjectName(QStringLiteral("frame_status"));
    m_frameStatus->setFixedWidth(marksWidth());
    auto* statusLayout = new QHBoxLayout(m_frameStatus);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->setSpacing(0);
    m_btnConfigured = new QToolButton(m_frameStatus);
    m_btnConfigured->setObjectName(QStringLiteral("btnConfigured"));
    m_btnCommun = new QToolButton(m_frameStatus);
    m_btnCommun->setObjectName(QStringLiteral("btnCommun"));
    for (QToolButton* b : {m_btnConfigured, m_btnCommun}) {
        b->setAutoRaise(true);
        b->setFixedSize(kMarkSize, kMarkSize);
        b->setFocusPolicy(Qt::NoFocus);
        statusLayout->addWidget(b);
    }
    layout->addWidget(m_frameStatus);
    retranslateUi();
    connect(m_btnConfigured, &QToolButton::clicked, this, &CDiscoveryIconForm::onBtnConfiguredClicked);
    // Both marks start as 2, which for the configuration mark means not known yet and disabled.
    setConfigStatus(2);
    setCommunicationStatus(2);
}

void CDiscoveryIconForm::retranslateUi()
{
    // A disabled mark says why, as the strip's disabled buttons do.
    const QString config = tr("Configuration status");
    // isEnabledTo(this) looks only at the button within this form. With isEnabled, a disabled tree
    // would make a known status read as not known.
    m_btnConfigured->setToolTip(m_btnConfigured->isEnabledTo(this) ? config
                                                              : tr("%1 (%2)").arg(config, tr("not known yet")));
    m_btnCommun->setToolTip(tr("Communication status"));
}

// Changes only the device behind the marks. The statuses stay as they were, which is why callers
// set them afterwards.
void CDiscoveryIconForm::setDevice(const CRvDevicePtr& device) { m_device = device; }

// Going from 2 to 1 enables the button, removes "not known yet" from the tool tip and restyles the
// mark. Going from 1 to 0 only restyles it.
void CDiscoveryIconForm::setConfigStatus(int status)
{
    // Checked ahead of the early return, so the enabled state is put right even when the status
    // number has not changed.
    if (m_btnConfigured->isEnabledTo(this) != (status != 2)) {
        m_btnConfigured->setEnabled(status != 2);
        retranslateUi();
    }
    // refreshRowWidgets sets statuses on every existing form, so skipping equal values avoids a
    // repolish for each row.
    if (m_configStatus == status)
        return;
    m_configStatus = status;
    m_btnConfigured->setProperty("Status", status);
    tavrin::repolish(m_btnConfigured);
}

void CDiscoveryIconForm::setCommunicationStatus(int status)
{
    if (m_communicationStatus == status)
        return;
    m_communicationStatus = status;
    m_btnCommun->setProperty("Status", status);
    tavrin::repolish(m_btnCommun);
}

int CDiscoveryIconForm::configStatus() const { return m_configStatus; }
int CDiscoveryIconForm::communicationStatus() const { return m_communicationStatus; }

void CDiscoveryIconForm::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // Clicks beside the buttons reach the tree (check box, selection).
    layout()->activate();
    // In a form 100 pixels wide the stretch takes 52 and the frame the last 48, so only that
    // right-hand part receives the mouse.
    setMask(QRegion(m_frameStatus->geometry()));
}

// Reached only while the status is something other than 2, since the button is disabled otherwise.
void CDiscoveryIconForm::onBtnConfiguredClicked()
{
    // The device may be unset or may have disconnected since the status was shown; the click is
    // then ignored without a message.
    if (!m_device || !m_device->isConnected())
        return;
    const QString question = QStringLiteral("<font size='8'>") + tr("Do you want to change the configuration status?")
                             + QStringLiteral("</font>");
    if (showMessageBox(question, this, tavrin::MsgOk, tavrin::MsgQuestion) != tavrin::MsgOk)
        return;
    // The mark changes only after the device has accepted the write. On failure it keeps the old
    // status and a message tells the user.
    if (m_device->writeConfigStatus(true)) {
        setConfigStatus(1);
    } else {
        showMessageBox(QStringLiteral("<font size='8'>") + tr("Failed to change configuration status.")
                           + QStringLiteral("</font>"),
                       this, tavrin::MsgOk, tavrin::MsgCritical);
    }
}
