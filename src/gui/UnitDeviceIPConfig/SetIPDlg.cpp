/*
 * Lets the user enter a camera's IP address, subnet mask, gateway and user ID, and applies them on
 * a worker thread. setDeviceInfo fills the form from the network interface and the camera, and the
 * textEdited slots switch warning icons while the user types. OK normalises and checks the values,
 * then hands them to CSetIpThread through setRequest. The worker polls for a request, carries it
 * out in handle and signals the result code, which onSetIpEnd turns into a closed dialog or an
 * error message. The two threads share the request under one mutex and the error text under
 * another.
 */
#include "UnitDeviceIPConfig/SetIPDlg.h"

#include "UIComponent/Widgets/SameSize.h"

#include "LogicProcessor/Device/CameraDevice.h"
#include "LogicProcessor/Core/CustomEvent.h"
#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Device/LumoEventCenter.h"
#include "LogicProcessor/Core/Preferences.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/Dialogs/CommonTitleBar.h"
#include "UIComponent/Modal/WaitDialog.h"
#include "Utils/Utils.h"

#include "Pellor.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

using namespace Corvan::GenICam;

namespace {
// Id shared by postCustomEvent in setDeviceInfo and the check in event(); both sides must use the
// same value or the cursor is not placed.
constexpr int kCursorEvent = 7;
// Limits both what the user ID field accepts and what OK lets through.
constexpr int kUserIdMax = 16;
const char* const kWarningPicture = "Skins/Default/LumoIco/Icon_Common_Exclamation_Mark.png";

QString local(const CString& text) { return QString::fromLocal8Bit(text.c_str()); }

// Segments of a dotted text as numbers; an empty segment reads 0.
bool segmentNumbers(const QString& text, quint32 out[4], bool* anyEmpty = nullptr)
{
    // split keeps empty parts: "192.168.1." gives four parts with the last one empty, while
    // "192.168.1" gives only three.
    const QStringList parts = text.split(QLatin1Char('.'));
    if (anyEmpty)
        *anyEmpty = parts.size() != 4;
    // A text without exactly four parts returns before out is written, so callers must test the
    // result before they read the numbers.
    if (parts.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        if (parts[i].isEmpty() && anyEmpty)
            *anyEmpty = true;
        out[i] = parts[i].toUInt();
    }
    return true;
}

// (a AND mask) == (b AND mask) segment by segment; false when a text is empty.
bool sameNetwork(const QString& a, const QString& b, const QString& mask)
{
    if (a.isEmpty() || b.isEmpty() || mask.isEmpty())
        return false;
    quint32 x[4], y[4], m[4];
    if (!segmentNumbers(a, x) || !segmentNumbers(b, y) || !segmentNumbers(mask, m))
        return false;
    for (int i = 0; i < 4; ++i)
        if ((x[i] & m[i]) != (y[i] & m[i]))
            return false;
    return true;
}

// True as well for a text that does not have four segments, so an address still being typed, such
// as "192.168", counts as incomplete.
bool hasEmptySegment(const QString& text)
{
    quint32 n[4];
    bool empty = false;
    segmentNumbers(text, n, &empty);
    return empty;
}

bool validMask(const QString& text)
{
    quint32 n[4];
    if (!segmentNumbers(text, n))
        return false;
    quint32 v = 0;
    for (quint32 s : n) {
        if (s > 255)
            return false;
        v = (v << 8) | s;
    }
    const quint32 inv = ~v;
    return v != 0 && inv != 0 && (inv & (inv + 1)) == 0;
}

QLineEdit* makeEdit(QWidget* parent, const char* name, bool address, bool readOnly)
{
    auto* e = new QLineEdit(parent);
    // The object name is how field() finds the edit later and how connectSlotsByName pairs it with
    // its on_..._textEdited slot, so renaming one means renaming all.
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(readOnly);
    e->setMinimumWidth(170);
    if (address)
        e->setProperty("dialog", true);
    return e;
}
} // namespace

// ---------------------------------------------------------------------------
// Worker

CSetIpThread::CSetIpThread(QObject* parent) : QThread(parent) {}

CSetIpThread::~CSetIpThread()
{
    // The flag has to be set before waiting, or run() would not leave its loop. A request already
    // in progress is finished first.
    m_stop.store(true);
    wait();
}

void CSetIpThread::setRequest(const QString& key, const QString& ip, const QString& mask, const QString& gateway,
                              const QString& userId)
{
    // All five values and the flag change under one lock, so the worker cannot pick up a mixture
    // of two requests. As run() holds the same lock while it handles a request, a call made during
    // that time blocks until the request is done.
    QMutexLocker lock(&m_mutex);
    m_key = key;
    m_ip = ip;
    m_mask = mask;
    m_gateway = gateway;
    m_userId = userId;
    m_request.store(true);
}

void CSetIpThread::run()
{
    LOG_AT(PELLOR_LEVEL_INFO, "[THREAD] CSetIpThread run begin id = %d", int(reinterpret_cast<quintptr>(currentThreadId())));
    while (!m_stop.load()) {
        QMutexLocker lock(&m_mutex);
        if (!m_request.load()) {
            // Released before sleeping so that setRequest can get in between two polls.
            lock.unlock();
            msleep(m_pollMs.load());
            continue;
        }
        {
            QMutexLocker errorLock(&m_errorLock);
            // Clears the reason left by the previous request, so that error() after a success
            // returns an empty text.
            m_error.clear();
        }
        const int result = handle(m_key, m_ip, m_mask, m_gateway, m_userId);
        // Emitted while m_mutex is still held. The dialog lives in another thread and gets the
        // signal queued; a slot connected directly that called setRequest would wait for this very
        // lock.
        emit signalSetIpEnd(result);
        // Cleared before the lock is released, so a new request waiting in setRequest sets the
        // flag afterwards and is not lost.
        m_request.store(false);
    }
    LOG_AT(PELLOR_LEVEL_INFO, "SetIpThread run end");
}

QString CSetIpThread::error() const
{
    // Uses its own lock rather than m_mutex, which run() holds for the whole request; the dialog
    // can therefore read the reason without waiting for the worker.
    QMutexLocker lock(&m_errorLock);
    return m_error;
}

// Returns 0 on success, 1 when the device is not found or the address could not be forced, and 2
// when only the user ID step failed. With 2 the new address has already been applied.
int CSetIpThread::handle(const QString& key, const QString& ip, const QString& mask, const QString& gateway,
                         const QString& userId)
{
    // Discovery runs before the camera is looked up. Configured vendor types take precedence over
    // a discovery name, and "General" is used when both are empty.
    const std::shared_ptr<const SDiscoverySettings> discovery = CConfiguration::instance()->discoverySettings();
    CLumoEventCenter* center = CLumoEventCenter::instance();
    if (!discovery->vendorTypes.isEmpty())
        center->discoveryDevices(1, discovery->vendorTypes.toStdString());
    else if (!discovery->discoveryName.isEmpty())
        center->discoveryDevices(3, discovery->discoveryName.toStdString());
    else
        center->discoveryDevices(1, "General");
    std::shared_ptr<CCameraDevice> camera = center->getCameraDevice(key.toLocal8Bit().toStdString());
    // Stores the reason and passes the code through, so a failing step can record both in one
    // return statement. lastSdkErrorText is read right after the failing call, before further SDK
    // calls are made.
    auto failed = [this](int code, const QString& reason) {
        QMutexLocker errorLock(&m_errorLock);
        m_error = reason;
        return code;
    };
    if (!camera) {
        LOG_ERROR("get Camera fail");
        return failed(1, tr("Device not found."));
    }
    if (!camera->forceIpAddress(ip, mask, gateway)) {
        LOG_ERROR("Force IP Addr %s fail", qPrintable(ip));
        return failed(1, lastSdkErrorText());
    }
    // An unchanged user ID ends the request here, without opening a connection to the camera.
    if (camera->getUserID() == userId)
        return 0;
    if (!camera->reconnectCamera()) {
        LOG_ERROR("connect fail when set userID");
        return failed(2, lastSdkErrorText());
    }
    int result = 0;
    if (!camera->setParamStringValue("DeviceUserID", userId)) {
        LOG_ERROR("Set DeviceUserID %s fail", qPrintable(userId));
        result = failed(2, lastSdkErrorText());
    }
    // Reached whether or not the write succeeded, so the connection opened above is closed in both
    // cases. The error text was already taken before this call.
    camera->disconnectCamera();
    return result;
}

// ---------------------------------------------------------------------------
// Dialog

CSetIPDlg::CSetIPDlg(QWidget* parent) : QDialog(parent), m_wait([this] { return new CWaitDialog(this); })
{
    // The form must exist before connectSlotsByName runs below, since that call matches the
    // on_<name>_<signal> slots against the child widgets present at that moment.
    buildForm();
    m_worker = new CSetIpThread;
    // The signal is emitted from the worker's run(), so Qt queues it and onSetIpEnd runs in the
    // dialog's own thread, where it may touch widgets.
    connect(m_worker, &CSetIpThread::signalSetIpEnd, this, &CSetIPDlg::onSetIpEnd);
    m_worker->start(QThread::InheritPriority);
    QMetaObject::connectSlotsByName(this);
}

CWaitDialog* CSetIPDlg::waitDialog() const { return m_wait.get(); }

CSetIPDlg::~CSetIPDlg()
{
    // The worker has no parent and belongs to the dialog. It must have left run() before it is
    // deleted, so closing during a request waits for that request to end.
    m_worker->stop();
    m_worker->wait();
    delete m_worker;
}

void CSetIPDlg::buildForm()
{
    setObjectName(QStringLiteral("CSetIPDlg"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_titleBar = new CCommonTitleBar(this);
    m_titleBar->setObjectName(QStringLiteral("widgetTitleBar"));
    m_titleBar->setTitle(tr("Set IP Address"));
    m_titleBar->setMinButtonVisible(false);
    m_titleBar->setMaxButtonVisible(false);
    m_titleBar->setMaximizeEnabled(false);
    layout->addWidget(m_titleBar);
    setWindowTitle(tr("Set IP Address"));

    auto* body = new QWidget(this);
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(20, 14, 20, 10);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    int row = 0;
    auto heading = [&](const QString& text) {
        auto* l = new QLabel(text, body);
        l->setStyleSheet(QStringLiteral("font-weight: bold;"));
        grid->addWidget(l, row++, 0, 1, 3);
    };
    // Adds one form row and moves the shared row counter on. Rows given a warning name also get an
    // 18 by 18 label in the third column, empty until setWarning puts the picture in.
    auto addRow = [&](const QString& label, QLineEdit* edit, const char* warningName) {
        grid->addWidget(new QLabel(label, body), row, 0);
        grid->addWidget(edit, row, 1);
        if (warningName) {
            auto* w = new QLabel(body);
            w->setObjectName(QLatin1String(warningName));
            w->setFixedSize(18, 18);
            w->setScaledContents(true);
            grid->addWidget(w, row, 2);
        }
        ++row;
    };
    heading(tr("Interface Info"));
    addRow(tr("MAC Address"), makeEdit(body, "txtInterfaceMac", true, true), nullptr);
    addRow(tr("IP Address"), makeEdit(body, "txtInterfaceIP", true, true), nullptr);
    addRow(tr("Subnet Mask"), makeEdit(body, "txtInterfaceSubnetMask", true, true), nullptr);
    addRow(tr("Default Gateway"), makeEdit(body, "txtInterfaceGateway", true, true), nullptr);
    heading(tr("Device Info"));
    addRow(tr("MAC Address"), makeEdit(body, "txtDevMac", true, true), nullptr);
    // Ties each editable address field to its warning label; setDeviceInfo and the textEdited
    // slots look the labels up by these names.
    for (auto pair : {std::make_pair("txtDevIP", "label_9"), std::make_pair("txtDevSubnetMask", "label_10"),
                      std::make_pair("txtDevGateway", "label_11")}) {
        QLineEdit* e = makeEdit(body, pair.first, true, false);
        // Digits and dots only, checked when OK is pressed; selecting and deleting work as usual.
        e->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("\\d{0,3}(\\.\\d{0,3}){0,3}")), e));
        // Four segments of three digits and three dots make 15 characters.
        e->setMaxLength(15);
        const QString label = QLatin1String(pair.first) == QLatin1String("txtDevIP") ? tr("IP Address")
                              : QLatin1String(pair.first) == QLatin1String("txtDevSubnetMask") ? tr("Subnet Mask")
                                                                                            : tr("Default Gateway");
        addRow(label, e, pair.second);
    }
    QLineEdit* userId = makeEdit(body, "txtDeviceUserID", false, false);
    userId->setMaxLength(kUserIdMax);
    addRow(tr("User ID"), userId, nullptr);
    layout->addWidget(body, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(20, 6, 20, 14);
    buttons->addStretch(1);
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setProperty("highlight", true);
    // Keeps OK from becoming the dialog's default button, so pressing Enter in an edit field does
    // not send the settings.
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setProperty("highlight", false);
    cancel->setAutoDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    ok->setMinimumWidth(110);
    tavrin::keepSameSize({ok, cancel});
    layout->addLayout(buttons);
}

// Returns null for an unknown name, and most callers use the result directly, so the names passed
// here must match those given in buildForm.
QLineEdit* CSetIPDlg::field(const char* objectName) const { return findChild<QLineEdit*>(QLatin1String(objectName)); }
QLabel* CSetIPDlg::warning(const char* objectName) const { return findChild<QLabel*>(QLatin1String(objectName)); }
bool CSetIPDlg::hasWarning(const char* objectName) const
{
    QLabel* l = warning(objectName);
    // The label's picture is itself the warning state; there is no separate flag, and
    // setWarning(label, false) removes the picture again.
    return l && l->pixmap() && !l->pixmap()->isNull();
}

void CSetIPDlg::message(const QString& text)
{
    showMessageBox(QStringLiteral("<font size='8'>") + text + QStringLiteral("</font>"), this, tavrin::MsgOk,
                   tavrin::MsgCritical);
}

void CSetIPDlg::setWarning(QLabel* label, bool on)
{
    if (on)
        label->setPixmap(QPixmap(QLatin1String(kWarningPicture)));
    else
        label->clear();
}

// Fills the form for the device with this key. Returns false, after telling the user, when the
// device or its camera is not available. A null info only leaves the interface fields empty.
bool CSetIPDlg::setDeviceInfo(const Corvan::Memory::TSharedPtr<CInternalGigEInterfaceInfo>& info, const QString& key)
{
    m_key = key;
    const CRvDevicePtr device = CDeviceManager::instance()->getDevice(key);
    const CInternalCameraPtr camera = device ? device->getInternalCamera() : CInternalCameraPtr();
    if (!camera) {
        message(tr("Device not found."));
        return false;
    }
    CString text;
    // All getters write into the same text buffer. The getter runs first, as the argument, and
    // read then copies the result out before the next getter overwrites it; a failed getter gives
    // an empty string.
    auto read = [&text](bool ok) { return ok ? local(text) : QString(); };
    const QString ifIp = info ? read(info->getIpAddress(text)) : QString();
    const QString ifMask = info ? read(info->getSubnetMask(text)) : QString();
    const QString ifGateway = info ? read(info->getGateway(text)) : QString();
    const QString ifMac = info ? read(info->getMacAddress(text)) : QString();
    CInternalGigECameraInfo cameraInfo(camera);
    const QString ip = read(cameraInfo.getIpAddress(text));
    const QString mask = read(cameraInfo.getSubnetMask(text));
    const QString gateway = read(cameraInfo.getGateway(text));
    const QString mac = read(cameraInfo.getMacAddress(text));

    field("txtInterfaceMac")->setText(ifMac);
    field("txtInterfaceIP")->setText(ifIp);
    field("txtInterfaceSubnetMask")->setText(ifMask);
    field("txtInterfaceGateway")->setText(ifGateway);
    field("txtDeviceUserID")->setText(device->getUserID());
    field("txtDevMac")->setText(mac);

    // The camera's own settings are kept only if its mask and gateway equal those of the interface
    // and both addresses lie in the same network. Otherwise the form proposes values derived from
    // the interface.
    const bool inside = mask == ifMask && gateway == ifGateway
                        && (stdStringToIp(ip.toStdString()) & stdStringToIp(mask.toStdString()))
                               == (stdStringToIp(ifIp.toStdString()) & stdStringToIp(ifMask.toStdString()));
    if (inside) {
        field("txtDevIP")->setText(ip);
        field("txtDevSubnetMask")->setText(mask);
        field("txtDevGateway")->setText(gateway);
        return true;
    }
    field("txtDevSubnetMask")->setText(ifMask);
    field("txtDevGateway")->setText(ifGateway);
    QString proposed = ifIp;
    // Beyond the longest address of 15 characters; QLineEdit limits the position to the text
    // length, so the cursor lands at the end.
    int cursor = 16;
    if ((stdStringToIp(ifMask.toStdString()) & 0xFFu) == 0) {
        const QStringList parts = ifIp.split(QLatin1Char('.'));
        if (parts.size() == 4) {
            proposed = parts.mid(0, 3).join(QLatin1Char('.')) + QLatin1Char('.');
            cursor = 12;
        }
    }
    field("txtDevIP")->setText(proposed);
    // setText does not emit textEdited, so the slot that normally updates the icon has not run and
    // the warning is set by hand.
    setWarning(warning("label_9"), true);
    // Posted instead of done here, so focus and cursor are set from the event loop after this
    // method has returned.
    postCustomEvent(kCursorEvent, cursor, 0);
    return true;
}

void CSetIPDlg::postCustomEvent(int id, int64_t p1, int64_t p2)
{
    QCoreApplication::postEvent(this, new CustomEvent(id, p1, p2));
}

bool CSetIPDlg::event(QEvent* event)
{
    if (event->type() == CustomEvent::kType) {
        auto* custom = static_cast<CustomEvent*>(event);
        // The type check above makes the cast valid; the id then singles out the cursor request,
        // and other ids are reported as not handled.
        if (custom->id() != kCursorEvent)
            return false;
        QLineEdit* ip = field("txtDevIP");
        ip->setFocus();
        ip->setCursorPosition(int(custom->payload(0)));
        return true;
    }
    return QDialog::event(event);
}

bool CSetIPDlg::hasOutOfRange(const QString& text) const
{
    for (const QString& part : text.split(QLatin1Char('.'))) {
        bool ok = false;
        // An empty segment fails the conversion and is not counted as out of range;
        // hasEmptySegment is the check for that.
        if (part.toInt(&ok) > 255 && ok)
            return true;
    }
    return false;
}

QString CSetIPDlg::withoutLeadingZeros(const QString& address)
{
    QStringList parts = address.trimmed().split(QLatin1Char('.'));
    for (QString& part : parts) {
        int i = 0;
        // Stops while one digit is left: "001" becomes "1", "000" becomes "0", and an empty
        // segment stays empty.
        while (i + 1 < part.size() && part.at(i) == QLatin1Char('0') && part.at(i + 1).isDigit())
            ++i;
        part = part.mid(i);
    }
    return parts.join(QLatin1Char('.'));
}

void CSetIPDlg::showEvent(QShowEvent* event)
{
    // Centred on the window it belongs to once its size is known.
    if (!m_placed) {
        // Only the first show places the dialog, so later shows keep the position it was moved to.
        m_placed = true;
        adjustSize();
        QWidget* anchor = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
        if (anchor && anchor != this)
            move(anchor->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
}

void CSetIPDlg::on_txtDevIP_textEdited(const QString& text)
{
    // Only the warning icon while typing; the values are checked when OK is pressed.
    const QString ip = withoutLeadingZeros(text);
    const QString ifIp = field("txtInterfaceIP")->text();
    const QString ifMask = field("txtInterfaceSubnetMask")->text();
    // The warning stays on for an incomplete address, a segment above 255 or another network than
    // the interface's. Within the same network it goes off unless the last segment is 255.
    bool warn = true;
    if (!hasEmptySegment(ip) && !hasOutOfRange(ip)) {
        if (sameNetwork(ip, ifIp, ifMask))
            warn = ip.split(QLatin1Char('.')).value(3) == QLatin1String("255");
    }
    setWarning(warning("label_9"), warn);
}

void CSetIPDlg::on_txtDevSubnetMask_textEdited(const QString& text)
{
    const QString mask = withoutLeadingZeros(text);
    const QString ifMask = field("txtInterfaceSubnetMask")->text();
    bool covers = false;
    quint32 n[4], m[4];
    if (validMask(mask) && segmentNumbers(mask, n) && segmentNumbers(ifMask, m)) {
        covers = true;
        for (int i = 0; i < 4; ++i)
            covers = covers && (n[i] & m[i]) == m[i];
    }
    setWarning(warning("label_10"), !covers);
}

void CSetIPDlg::on_txtDevGateway_textEdited(const QString& text)
{
    const QString gateway = withoutLeadingZeros(text);
    // Compared with the interface's gateway, not with the device address typed above. The icon is
    // only a hint and does not stop OK.
    const bool warn = hasEmptySegment(gateway) || hasOutOfRange(gateway)
                      || !sameNetwork(gateway, field("txtInterfaceGateway")->text(),
                                      field("txtInterfaceSubnetMask")->text());
    setWarning(warning("label_11"), warn);
}

// Texts for the codes of checkIpSettings. Code 10 is worded as a question because on_btnOk_clicked
// lets the user override it; the other texts are shown as errors.
QString CSetIPDlg::codeText(int code)
{
    switch (code) {
    case 1: return tr("IP or Subnet Mask is empty.");
    case 2: return tr("IP or Subnet Mask or Gateway is out of range of 0-255.");
    case 3: return tr("IP or Gateway in the 224.*.*.* to 255.*.*.* range or 0.*.*.* cannot be assigned to a device.");
    case 4: return tr("IP addresses 127.*.*.* cannot be assigned to a device.");
    case 5: return tr("IP host number can not be all 0.");
    case 6: return tr("IP host number can not be all 1.");
    case 7: return tr("Gateway host number can not be all 0.");
    case 8: return tr("Gateway host number can not be all 1.");
    case 9: return tr("Device IP address should differ from Interface IP address.");
    case 10: return tr("The network segment of the device is different from NIC's. Are you sure you want to continue?");
    case 11: return tr("IP and Default Gateway can not be same.");
    default: return QString();
    }
}

void CSetIPDlg::on_btnOk_clicked()
{
    const std::string ifIp = field("txtInterfaceIP")->text().toLocal8Bit().toStdString();
    const std::string ifMask = field("txtInterfaceSubnetMask")->text().toLocal8Bit().toStdString();
    const std::string ifGateway = field("txtInterfaceGateway")->text().toLocal8Bit().toStdString();
    // Leading zeros are only a way of writing: "192.168.001.050" is 192.168.1.50.
    for (const char* name : {"txtDevIP", "txtDevSubnetMask", "txtDevGateway"}) {
        QLineEdit* edit = field(name);
        // The cleaned text is written back to the field, so the reads below, the checks and the
        // worker all get the same form of the address.
        edit->setText(withoutLeadingZeros(edit->text()));
        if (hasOutOfRange(edit->text())) {
            message(tr("Not a valid number. Please enter a number between 0 and 255!"));
            edit->setFocus();
            return;
        }
    }
    auto typed = [this](const char* name) { return field(name)->text(); };
    const QString ip = typed("txtDevIP");
    const QString mask = typed("txtDevSubnetMask");
    QString gateway = typed("txtDevGateway");
    const QString userId = field("txtDeviceUserID")->text();
    if (userId.size() > kUserIdMax) {
        message(tr("User ID Length Over 16 Limit"));
        return;
    }
    // Nothing typed in the gateway: no gateway.
    if (gateway.isEmpty())
        gateway = QStringLiteral("0.0.0.0");
    const int code = checkIpSettings(ifIp, ifMask, ifGateway, ip.toLocal8Bit().toStdString(),
                                     mask.toLocal8Bit().toStdString(), gateway.toLocal8Bit().toStdString());
    // A different network segment is the one result the user may accept. Any answer but OK leaves
    // the dialog open with the values as typed.
    if (code == 10) {
        const int answer = showMessageBox(QStringLiteral("<font size='8'>") + codeText(10) + QStringLiteral("</font>"),
                                          this, tavrin::MsgOk | tavrin::MsgCancel, tavrin::MsgQuestion);
        if (answer != tavrin::MsgOk)
            return;
    } else if (code != 0) {
        message(codeText(code));
        return;
    }
    // Looked up again because the device may have gone from the manager since setDeviceInfo ran.
    const CRvDevicePtr device = CDeviceManager::instance()->getDevice(m_key);
    if (!device) {
        message(tr("Device not found."));
        return;
    }
    const QString cameraKey = device->getCameraKey();
    for (const CRvDevicePtr& other : CDeviceManager::instance()->getDeviceMap()) {
        // Skips the camera being configured, so confirming its present address is not taken for a
        // conflict.
        if (!other || other->getCameraKey() == cameraKey)
            continue;
        if (other->getCameraIP().toLocal8Bit() == ip.toLocal8Bit()) {
            message(tr("IP address can not be same to other devices."));
            return;
        }
    }
    // The worker is given the camera key, not m_key, because handle looks the camera up in the
    // event center with it. The result comes back as a queued call to onSetIpEnd, which closes the
    // wait dialog.
    m_worker->setRequest(cameraKey, ip, mask, gateway, userId);
    waitDialog()->setTitle(tr("SetIP"));
    waitDialog()->showWithText(tr("Setting persistent IP, please wait..."));
}

void CSetIPDlg::on_btnCancel_clicked()
{
    setResult(0);
    reject();
}

void CSetIPDlg::onSetIpEnd(int code)
{
    waitDialog()->close();
    // Only a full success closes the dialog. After a failure it stays open with the entered
    // values, so the user can correct them and press OK again.
    if (code == 0) {
        accept();
        return;
    }
    // The address is set by Force IP; the SDK's reason follows the operation's name.
    QString text = code == 1 ? tr("Force IP failed.") : tr("Set UserID failed.");
    // Still the reason for this result: the worker clears it only when it starts another request.
    const QString reason = m_worker->error();
    if (!reason.isEmpty())
        text = tavrin::escapeMessageText(text + QStringLiteral("\n") + reason);
    showMessageBox(QStringLiteral("<font size='8'>") + text + QStringLiteral("</font>"), window(), tavrin::MsgOk,
                   tavrin::MsgCritical);
}
