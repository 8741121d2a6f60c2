/*
 * Implements the line edit control and the integer and float slider controls, which show one
 * device parameter and write the user's edits back. In each, init binds the widgets,
 * readCameraValue fills them from a full record, and updateParam refreshes them when a message
 * names the parameter. The slider controls disconnect their signals while filling the widgets,
 * because a value set by code would otherwise be written back to the device as if the user had
 * changed it. With the lock on, sliders write on release or at the end of editing; without it they
 * write on every change.
 */
#include "UnitCentralWidget/Controls/Control.h"

#include "UnitCentralWidget/Controls/ControlLog.h"
#include "UnitCentralWidget/Dialogs/UndisplayCharKeyDlg.h"
#include "UIComponent/Modal/ModalSeam.h"

#include "LogicProcessor/Core/Preferences.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Acquisition/RvMessage.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "Utils/Utils.h"

#include <QApplication>
#include <QRegularExpression>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include <climits>
#include <cmath>
#include <cstring>

using namespace controlsupport;

namespace {
constexpr int64_t kMaxShown = 2147483647; // widgets show at most this
} // namespace

namespace tavrin {
// The result is used as a divisor, so it must be at least 1. An increment of 0 or below becomes 1,
// while 16 stays 16.
int64_t sliderStep(int64_t increment) { return increment > 0 ? increment : 1; }

// Qt sliders and spin boxes hold int, so wider values saturate instead of wrapping: 3000000000
// becomes 2147483647.
int clampToInt(int64_t value)
{
    return static_cast<int>(std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, value)));
}

int tenthsToInt(double value)
{
    const double tenths = std::trunc(value * 10.0);
    if (!std::isfinite(tenths))
        return tenths < 0 ? INT_MIN : INT_MAX;
    if (tenths >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (tenths <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(tenths);
}
} // namespace tavrin

// ---------------------------------------------------------------- line edit

CLineEditControl::CLineEditControl(int keyboardKind, bool lock, QWidget* parent)
    : CFeatureControl(lock), m_parent(parent)
{
    // Kind 3 creates no keyboard dialog, so m_keyboard has to be tested before use, as
    // onKeyboardShow and retranslateUi do.
    if (keyboardKind != 3) {
        m_keyboard = new CUndisplayCharKeyDlg(parent, keyboardKind);
        connect(m_keyboard, &CUndisplayCharKeyDlg::sendContentSig, this, &CLineEditControl::onRecKeyboardData);
    }
}

// The line edit and the button are not deleted here; only the connection and the event filter are
// taken off them. The keyboard dialog was created by this class and is deleted with it.
CLineEditControl::~CLineEditControl()
{
    disconnectKeyboardButton();
    if (m_lineEdit)
        m_lineEdit->removeEventFilter(this);
    delete m_keyboard;
}

// Called after every successful read or update, so the unique connection matters: without it a
// second connect would make one click run onKeyboardShow twice.
void CLineEditControl::connectKeyboardButton()
{
    if (m_keyboardButton)
        connect(m_keyboardButton, &QToolButton::clicked, this, &CLineEditControl::onKeyboardShow, Qt::UniqueConnection);
}

void CLineEditControl::disconnectKeyboardButton()
{
    if (m_keyboardButton)
        disconnect(m_keyboardButton, &QToolButton::clicked, this, &CLineEditControl::onKeyboardShow);
}

// May be called again to bind other widgets. The old button and line edit are released before the
// members are overwritten, otherwise the old line edit would go on sending its events here. No
// value is read yet; that is left to readCameraValue.
bool CLineEditControl::init(const CRvDevicePtr& device, const QString& name, QLabel* nameLabel, QLineEdit* lineEdit,
                            QToolButton* keyboardButton, bool isInt, int representation)
{
    disconnectKeyboardButton();
    if (m_lineEdit)
        m_lineEdit->removeEventFilter(this);
    bindFeature(device, name, nameLabel);
    m_lineEdit = lineEdit;
    m_keyboardButton = keyboardButton;
    m_isInt = isInt;
    m_representation = representation;
    watchNameLabel();
    if (m_lineEdit)
        m_lineEdit->installEventFilter(this);
    connectKeyboardButton();
    return true;
}

void CLineEditControl::setVisible(bool visible)
{
    showNameRow(visible);
    if (m_lineEdit)
        m_lineEdit->setVisible(visible);
    if (m_keyboardButton)
        m_keyboardButton->setVisible(visible);
}

// Representation 4 gives hexadecimal, so 255 becomes "0xFF" and -1, taken as unsigned, becomes
// "0x" with sixteen F digits. Representation 5 shows the low 32 bits as an IP address.
// Representation 6 pads to 12 hex digits and groups them in pairs, so 0x1A2B3C becomes
// "00:00:00:1A:2B:3C". Others are plain decimal.
QString CLineEditControl::formatInt(int64_t value, int representation)
{
    switch (representation) {
    case 4:
        return value == 0 ? QStringLiteral("0") : QStringLiteral("0x") + QString::number(static_cast<qulonglong>(value), 16).toUpper();
    case 5:
        return QString::fromStdString(ipToStdString(static_cast<uint32_t>(value)));
    case 6: {
        QString digits = QString::number(static_cast<qulonglong>(value), 16).toUpper();
        if (digits.size() < 12)
            digits = digits.rightJustified(12, QLatin1Char('0'));
        // Longer values keep every digit and are grouped from the left.
        QString out;
        // An odd count leaves a single digit in the last group: the 13 digits 123456789ABCD become
        // "12:34:56:78:9A:BC:D".
        for (int i = 0; i < digits.size(); i += 2) {
            if (!out.isEmpty())
                out += QLatin1Char(':');
            out += digits.mid(i, 2);
        }
        return out;
    }
    default:
        return QString::number(value);
    }
}

// Counterpart of formatInt for typed text, ignoring spaces at both ends. A false result can still
// leave value overwritten, so callers must not use it in that case.
bool CLineEditControl::parseInt(const QString& text, int representation, int64_t& value)
{
    QString t = text.trimmed();
    bool ok = false;
    switch (representation) {
    case 4: {
        if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            t = t.mid(2);
        // Sixteen hex digits fill 64 bits. A bare "0x" is empty by now and is rejected, and
        // sixteen F digits are accepted and stored as -1, matching what formatInt prints.
        if (t.isEmpty() || t.size() > 16)
            return false;
        const qulonglong v = t.toULongLong(&ok, 16);
        value = static_cast<int64_t>(v);
        return ok;
    }
    case 5:
        if (!isValidIpAddress(t.toStdString()))
            return false;
        value = static_cast<int64_t>(stdStringToIp(t.toStdString()));
        return true;
    case 6: {
        // 12 hex digits, plain or in pairs separated by ":" or "-".
        static const QRegularExpression pattern(
            QStringLiteral("^([0-9A-Fa-f]{2})([:-]?)([0-9A-Fa-f]{2})\\2([0-9A-Fa-f]{2})\\2([0-9A-Fa-f]{2})\\2"
                           "([0-9A-Fa-f]{2})\\2([0-9A-Fa-f]{2})$"));
        // The \2 in the pattern repeats whatever the first separator matched, so
        // "00:1A:2B:3C:4D:5E" and "001A2B3C4D5E" pass but a mix of ":" and "-" does not.
        if (!pattern.match(t).hasMatch())
            return false;
        t.remove(QLatin1Char(':')).remove(QLatin1Char('-'));
        value = static_cast<int64_t>(t.toULongLong(&ok, 16));
        return ok;
    }
    default:
        value = t.toLongLong(&ok);
        return ok;
    }
}

// Asks the device for the current value instead of using a cached one. A missing device or node,
// an unreadable node or a failed read gives an empty string, so the field goes blank and shows no
// stale number.
QString CLineEditControl::formatIntValue(const QString& name, int representation)
{
    if (!m_device)
        return QString();
    Corvan::GenICam::CInternalParameterNodePtr node = m_device->getParam(latin(name).constData());
    int64_t value = 0;
    if (!node || !node->isReadable() || !node->getIntValue(value))
        return QString();
    return formatInt(value, representation);
}

void CLineEditControl::showIntFailure(const QString& message)
{
    QWidget* parent = nullptr;
    // Representation 6 takes the window of the control's own page, or no parent if there is no
    // page. The others use the active window, if there is one.
    if (m_representation == 6)
        parent = m_parent ? m_parent->window() : nullptr;
    else if (QApplication::activeWindow())
        parent = QApplication::activeWindow()->window();
    // The box is shown on the window but is the page's: a page that goes while it runs
    // closes it, and stays until it has returned.
    showMessageBox(message, parent, tavrin::MsgOk, tavrin::MsgCritical, QString(), m_parent.data());
}

// Text that does not parse never reaches the device. Both a parse failure and a refused write show
// a message and then put the device's current value back in the field; m_lastValue is left alone.
// If the device value has not changed, the restored text equals m_lastValue and the next loss of
// focus starts no new write.
bool CLineEditControl::writeIntValue(const QString& name, int representation, const QString& text)
{
    if (!m_device)
        return false;
    int64_t value = 0;
    // After the message: a page that is going, or a reader that went, is not read again.
    const tavrin::LiveCheck live(m_parent.data());
    // Evaluated at each call and not once in advance, because the device can disconnect while the
    // message box is open.
    auto stillThere = [&] { return (!m_parent || live.alive()) && m_device->isConnected(); };
    if (!parseInt(text, representation, value)) {
        showIntFailure(representation == 5 ? tr("please enter valid IP Address")
                                           : tr("Failed to set property value, please check!"));
        if (m_lineEdit && stillThere())
            showValue(formatIntValue(name, representation));
        return false;
    }
    Corvan::GenICam::CInternalParameterNodePtr node = m_device->getParam(latin(name).constData());
    if (node && node->setIntValue(value))
        return true;
    showIntFailure(tr("Failed to set property value, please check!"));
    if (m_lineEdit && stillThere())
        showValue(formatIntValue(name, representation));
    return false;
}

// Fills the field from a full record, whose type must match the mode chosen in init. A failed read
// or a wrong type hides the row and leaves the keyboard button disconnected until a later read or
// update succeeds. m_lastValue is set to the text shown, so onEditingFinished can tell a user's
// edit from a mere loss of focus.
bool CLineEditControl::readCameraValue()
{
    disconnectKeyboardButton();
    SParamInfo record;
    if (!readRecord(m_device, m_name, record)) {
        setVisible(false);
        return false;
    }
    if (integerMode()) {
        if (record.type != PARAM_TYPE_INT) {
            setVisible(false);
            return false;
        }
        m_lastValue = formatIntValue(m_name, m_representation);
    } else {
        if (record.type != PARAM_TYPE_STRING) {
            setVisible(false);
            return false;
        }
        // The text buffer may be full without a terminator, so its length is bounded by
        // PARAM_TEXT_LEN.
        m_lastValue = QString::fromLocal8Bit(record.stringValue, static_cast<int>(strnlen(record.stringValue, PARAM_TEXT_LEN)));
        // Set before the text is shown, since a line edit cuts text to its current limit and an
        // older, shorter one would shorten the new value. The unsigned length is capped first
        // because a larger one would turn negative as an int.
        if (m_lineEdit)
            m_lineEdit->setMaxLength(static_cast<int>(std::min<uint32_t>(record.stringMaxLen, INT_MAX)));
    }
    retranslateUi();
    showValue(m_lastValue);
    setVisible(record.available);
    if (m_lineEdit)
        m_lineEdit->setEnabled(record.writable);
    connectKeyboardButton();
    return true;
}

// The message serves as a notice that the parameter changed; the value itself is read from the
// device in both modes. Integer mode requests a fresh item with the same key and accepts it only
// if it holds an integer parameter. If the device cannot deliver the value or the type does not
// fit, the row is hidden.
void CLineEditControl::updateParam(CRvMessagePtr message)
{
    const updateParamItemPtr item = itemFor(message, m_name);
    if (!item || !m_device)
        return;
    if (integerMode()) {
        auto fresh = std::make_shared<updateParamItem>();
        fresh->key = item->key;
        fresh->name = m_name;
        if (m_device->getCameraParamValue(fresh) && fresh->type == PARAM_TYPE_INT && fresh->value
            && dynamic_cast<const Corvan::Logic::InterParam*>(fresh->value.get())) {
            disconnectKeyboardButton();
            setVisible(fresh->writable);
            m_lastValue = formatIntValue(m_name, m_representation);
            showValue(m_lastValue);
            connectKeyboardButton();
        } else {
            setVisible(false);
        }
        return;
    }
    QString text;
    int maxLength = 0;
    if (m_device->getParamStringValue(m_name, text, &maxLength) && item->type == PARAM_TYPE_STRING) {
        disconnectKeyboardButton();
        if (m_lineEdit) {
            m_lineEdit->setEnabled(item->writable);
        }
        setVisible(item->valid);
        // As in readCameraValue, the length limit goes in before the text so that the old limit
        // cannot cut it.
        if (m_lineEdit) {
            m_lineEdit->setMaxLength(maxLength);
            showValue(text);
        }
        m_lastValue = text;
        connectKeyboardButton();
    } else {
        setVisible(false);
    }
}

// Setting text leaves the cursor at the end, which would show the tail of a long value. It is
// moved to the start unless the user is in the field.
void CLineEditControl::showValue(const QString& text)
{
    if (!m_lineEdit)
        return;
    m_lineEdit->setText(text);
    if (!m_lineEdit->hasFocus())
        m_lineEdit->setCursorPosition(0);
}

void CLineEditControl::retranslateUi()
{
    if (m_keyboard && CConfiguration::instance())
        m_keyboard->retranslateKeys(CConfiguration::instance()->languageFolder);
    CFeatureControl::retranslateUi();
}

// m_lastValue moves on only after a successful write, so a refused text still counts as changed. A
// refused string is logged and stays in the field, whereas integer mode reports the failure in a
// message box and restores the device value.
void CLineEditControl::refreshCameraValue()
{
    if (!m_lineEdit || !m_device)
        return;
    const QString text = m_lineEdit->text();
    if (integerMode()) {
        if (writeIntValue(m_name, m_representation, text))
            m_lastValue = text;
        return;
    }
    if (m_device->setParamStringValue(latin(m_name).constData(), text))
        m_lastValue = text;
    else
        CONTROL_LOG("CLineEditControl::refreshCameraValue", "[ERROR] set %s %s fail", latin(m_name).constData(),
                    text.toLocal8Bit().constData());
}

// Leaving the field without changing it writes nothing. The same comparison stops a second write
// when Return has already committed the text and the focus is lost afterwards.
void CLineEditControl::onEditingFinished()
{
    if (connected(m_device) && m_lineEdit && m_lineEdit->text() != m_lastValue)
        refreshCameraValue();
}

void CLineEditControl::onKeyboardShow()
{
    if (!m_keyboard)
        return;
    m_keyboard->setContent(m_lineEdit ? m_lineEdit->text() : QString());
    m_keyboard->show();
}

// Setting the text from code raises neither the key press nor the focus loss that eventFilter
// waits for, so the commit is called directly.
void CLineEditControl::onRecKeyboardData(QString text)
{
    if (!m_lineEdit)
        return;
    m_lineEdit->setText(text);
    onEditingFinished();
}

// Losing the focus or pressing Return or keypad Enter commits the text. The event is passed on
// with false, so the line edit still handles it in its usual way.
bool CLineEditControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched && event && watched == m_lineEdit) {
        bool commit = event->type() == QEvent::FocusOut;
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            commit = key == Qt::Key_Return || key == Qt::Key_Enter;
        }
        if (commit) {
            // A message box shown by the write takes the focus without starting a second write.
            m_lineEdit->removeEventFilter(this);
            onEditingFinished();
            // Tested again because the write may have run a message box, and the widget can go
            // away while that box handles events.
            if (m_lineEdit)
                m_lineEdit->installEventFilter(this);
        }
        return false;
    }
    return CFeatureControl::eventFilter(watched, event);
}

// ---------------------------------------------------------------- sliders

namespace {
// The write signals of a slider and its spin box: on release and end of editing with
// the lock on, on every change without it.
template <class Control, class SpinBox, class Value>
void connectSliderSignals(Control* control, QSlider* slider, SpinBox* spinBox, bool lock)
{
    // Both widgets are needed; with one missing, nothing is connected.
    if (!slider || !spinBox)
        return;
    if (lock) {
        QObject::connect(slider, &QSlider::sliderReleased, control, &Control::onSliderReleased, Qt::UniqueConnection);
        QObject::connect(spinBox, &SpinBox::editingFinished, control, &Control::onSpinBoxEditFinished,
                         Qt::UniqueConnection);
    } else {
        QObject::connect(slider, &QSlider::valueChanged, control, &Control::onSliderChanged, Qt::UniqueConnection);
        QObject::connect(spinBox, QOverload<Value>::of(&SpinBox::valueChanged), control, &Control::onSpinBoxChanged,
                         Qt::UniqueConnection);
    }
    QObject::connect(slider, &QSlider::sliderPressed, control, &Control::onSliderPressed, Qt::UniqueConnection);
}

// Removes the signals of both lock modes, so it needs no lock argument; disconnecting a signal
// that was never connected does no harm. The widgets are tested separately, so one that is missing
// does not keep the other connected.
template <class Control, class SpinBox, class Value>
void disconnectSliderSignals(Control* control, QSlider* slider, SpinBox* spinBox)
{
    if (slider) {
        QObject::disconnect(slider, &QSlider::sliderReleased, control, &Control::onSliderReleased);
        QObject::disconnect(slider, &QSlider::valueChanged, control, &Control::onSliderChanged);
        QObject::disconnect(slider, &QSlider::sliderPressed, control, &Control::onSliderPressed);
    }
    if (spinBox) {
        QObject::disconnect(spinBox, &SpinBox::editingFinished, control, &Control::onSpinBoxEditFinished);
        QObject::disconnect(spinBox, QOverload<Value>::of(&SpinBox::valueChanged), control, &Control::onSpinBoxChanged);
    }
}
} // namespace

// Expects the previous widgets to have been released by unbind, as both init methods do. The
// filters installed here let eventFilter stop the mouse wheel.
void CSliderControl::bindWidgets(QSlider* slider, QAbstractSpinBox* spinBox)
{
    m_slider = slider;
    m_spinWidget = spinBox;
    watchNameLabel();
    if (m_slider)
        m_slider->installEventFilter(this);
    if (m_spinWidget)
        m_spinWidget->installEventFilter(this);
}

// Must run before the members are replaced, because disconnectSignals and the filter removal work
// on the widgets still stored in them.
void CSliderControl::unbind()
{
    disconnectSignals();
    if (m_slider)
        m_slider->removeEventFilter(this);
    if (m_spinWidget)
        m_spinWidget->removeEventFilter(this);
    unwatchNameLabel();
}

void CSliderControl::setVisible(bool visible)
{
    showNameRow(visible);
    if (m_slider)
        m_slider->setVisible(visible);
    if (m_spinWidget)
        m_spinWidget->setVisible(visible);
}

// With the lock on, the control counts as in use while the handle is held or the spin box has the
// focus. Without the lock it never does.
bool CSliderControl::inUse() const
{
    return m_lock && ((m_slider && m_slider->isSliderDown()) || m_pressed || (m_spinWidget && m_spinWidget->hasFocus()));
}

// A control in use is left untouched and reported as read, so a refresh does not pull the handle
// or the typed number away from the user. Otherwise the signals stay off until apply has set range
// and value, since setting a range can itself change the value and raise valueChanged. On failure
// the control is hidden and its signals stay disconnected.
bool CSliderControl::showRecord(int type, const std::function<void(const SParamInfo&)>& apply)
{
    if (inUse())
        return true;
    disconnectSignals();
    SParamInfo record;
    if (!readRecord(m_device, m_name, record) || record.type != type) {
        setVisible(false);
        return false;
    }
    retranslateUi();
    if (m_slider)
        m_slider->setEnabled(record.writable);
    if (m_spinWidget)
        m_spinWidget->setEnabled(record.writable);
    setVisible(record.available);
    apply(record);
    connectSignals();
    return true;
}

// Applies an update between disconnect and connect for the same reason as showRecord. With enable
// false, the widgets keep their present enabled state.
void CSliderControl::showUpdate(bool writable, bool valid, bool enable, const std::function<void()>& apply)
{
    disconnectSignals();
    if (enable) {
        if (m_slider)
            m_slider->setEnabled(writable);
        if (m_spinWidget)
            m_spinWidget->setEnabled(writable);
    }
    setVisible(valid);
    apply();
    connectSignals();
}

void CSliderControl::onSliderPressed()
{
    if (!connected(m_device))
        return;
    if (m_lock)
        m_pressed = true;
}

// m_pressed is cleared after the write, so a read started by the write still finds the control in
// use and does not move the handle. It is cleared without a connection too, or the control would
// stay marked as in use.
void CSliderControl::onSliderReleased()
{
    const int position = m_slider ? m_slider->value() : 0;
    if (connected(m_device))
        writeSliderPosition(position);
    m_pressed = false;
}

void CSliderControl::onSliderChanged(int position)
{
    if (connected(m_device))
        writeSliderPosition(position);
}

void CSliderControl::onSpinBoxEditFinished()
{
    if (connected(m_device) && m_spinWidget)
        writeSpinBoxValue();
}

// Wheel events over the slider or spin box are swallowed, so scrolling across them cannot change
// the value and write it to the device.
bool CSliderControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched && event && (watched == m_slider || watched == m_spinWidget) && event->type() == QEvent::Wheel)
        return true;
    return CFeatureControl::eventFilter(watched, event);
}

// ---------------------------------------------------------------- integer slider

CSliderIntControl::CSliderIntControl(bool lock) : CSliderControl(lock) {}

// Unbinding happens here and not in the base destructor, because by then the disconnectSignals of
// this class could no longer be reached.
CSliderIntControl::~CSliderIntControl() { unbind(); }

void CSliderIntControl::connectSignals()
{
    connectSliderSignals<CSliderIntControl, QSpinBox, int>(this, m_slider, m_spinBox, m_lock);
}

void CSliderIntControl::disconnectSignals()
{
    disconnectSliderSignals<CSliderIntControl, QSpinBox, int>(this, m_slider, m_spinBox);
}

bool CSliderIntControl::init(const CRvDevicePtr& device, const QString& name, QLabel* nameLabel, QSlider* slider,
                             QSpinBox* spinBox)
{
    unbind();
    bindFeature(device, name, nameLabel);
    m_spinBox = spinBox;
    int64_t inc = 0;
    if (m_device && m_device->getParamIntIncrement(latin(name).constData(), inc)) {
        m_increment = tavrin::sliderStep(inc);
        if (m_spinBox)
            m_spinBox->setSingleStep(tavrin::clampToInt(m_increment));
    }
    bindWidgets(slider, spinBox);
    return true;
}

// The slider counts in increments while the spin box holds the real value. With an increment of
// 16, a range of 16 to 4096 and a value of 640, the slider runs from 1 to 256 and stands at 40,
// and the spin box shows 640.
void CSliderIntControl::applyRange(int64_t min, int64_t max, int64_t value, bool setSpinValue)
{
    max = std::min(max, kMaxShown);
    const int64_t step = tavrin::sliderStep(m_increment);
    if (m_slider) {
        m_slider->setRange(tavrin::clampToInt(min / step), tavrin::clampToInt(max / step));
        m_slider->setValue(tavrin::clampToInt(value / step));
    }
    if (m_spinBox) {
        m_spinBox->setRange(tavrin::clampToInt(min), tavrin::clampToInt(max));
        if (setSpinValue)
            m_spinBox->setValue(tavrin::clampToInt(value));
    }
}

bool CSliderIntControl::readCameraValue()
{
    return showRecord(PARAM_TYPE_INT, [this](const SParamInfo& record) {
        applyRange(record.intMin, record.intMax, record.intValue, true);
    });
}

// Reads limits and value from the device and hides the control if either read fails or the
// message's type is not integer. While the spin box has the focus its value is not set, to keep
// what the user is typing; the slider still follows.
void CSliderIntControl::updateParam(CRvMessagePtr message)
{
    const updateParamItemPtr item = itemFor(message, m_name);
    if (!item || !m_device)
        return;
    // The range call fills the maximum first and then the minimum.
    int64_t max = 0, min = 0, value = 0;
    if (!m_device->getParamIntMaxMin(latin(m_name).constData(), max, min) || item->type != PARAM_TYPE_INT
        || !m_device->getParamIntValue(m_name, value)) {
        setVisible(false);
        return;
    }
    // The focus position stays as enabled as it is while a focus run moves it.
    showUpdate(item->writable, item->valid, m_name != QLatin1String("FocusPosition"),
               [&] { applyRange(min, max, value, !(m_spinBox && m_spinBox->hasFocus())); });
}

// Every write of the integer slider ends here. m_device is used without a test, so callers check
// the connection first, as the slots do. A refused write is logged and the widgets keep the
// refused value until the next refresh.
void CSliderIntControl::setValue(qint64 value)
{
    if (!m_device->setParamIntValue(latin(m_name).constData(), value))
        CONTROL_LOG("CSliderIntControl::setValue", "[ERROR] CSliderIntControl set %s fail", latin(m_name).constData());
}

// Reverses the division in applyRange: position 40 with an increment of 16 writes 640.
void CSliderIntControl::writeSliderPosition(int position)
{
    setValue(static_cast<qint64>(position) * tavrin::sliderStep(m_increment));
}

void CSliderIntControl::writeSpinBoxValue() { setValue(m_spinBox->value()); }

void CSliderIntControl::onSpinBoxChanged(int value)
{
    if (connected(m_device))
        setValue(value);
}

// ---------------------------------------------------------------- float slider

CSliderDoubleControl::CSliderDoubleControl(bool lock) : CSliderControl(lock) {}

CSliderDoubleControl::~CSliderDoubleControl() { unbind(); }

void CSliderDoubleControl::connectSignals()
{
    connectSliderSignals<CSliderDoubleControl, QDoubleSpinBox, double>(this, m_slider, m_spinBox, m_lock);
}

void CSliderDoubleControl::disconnectSignals()
{
    disconnectSliderSignals<CSliderDoubleControl, QDoubleSpinBox, double>(this, m_slider, m_spinBox);
}

// No increment is asked for here, as the float slider has a fixed step of one tenth.
bool CSliderDoubleControl::init(const CRvDevicePtr& device, const QString& name, QLabel* nameLabel, QSlider* slider,
                                QDoubleSpinBox* spinBox)
{
    unbind();
    bindFeature(device, name, nameLabel);
    m_spinBox = spinBox;
    bindWidgets(slider, spinBox);
    return true;
}

// The slider works in tenths and the spin box in full values: a range of 0.5 to 24 with the value
// 12.37 gives slider limits 5 and 240 and position 123. Unlike the integer version, setValues
// holds back both widgets, so neither follows while the user types in the spin box.
void CSliderDoubleControl::applyRange(double min, double max, double value, bool setValues)
{
    max = std::min(max, static_cast<double>(kMaxShown));
    if (m_spinBox) {
        m_spinBox->setRange(min, max);
        if (setValues)
            m_spinBox->setValue(value);
    }
    if (m_slider) {
        m_slider->setRange(tavrin::tenthsToInt(min), tavrin::tenthsToInt(max));
        if (setValues)
            m_slider->setValue(tavrin::tenthsToInt(value));
    }
}

bool CSliderDoubleControl::readCameraValue()
{
    return showRecord(PARAM_TYPE_FLOAT, [this](const SParamInfo& record) {
        applyRange(record.floatMin, record.floatMax, record.floatValue, true);
    });
}

void CSliderDoubleControl::updateParam(CRvMessagePtr message)
{
    const updateParamItemPtr item = itemFor(message, m_name);
    if (!item || !m_device)
        return;
    double max = 0, min = 0, value = 0;
    if (!m_device->getParamDoubleMaxMin(latin(m_name).constData(), max, min) || item->type != PARAM_TYPE_FLOAT
        || !m_device->getParamDoubleValue(m_name, value)) {
        setVisible(false);
        return;
    }
    showUpdate(item->writable, item->valid, true,
               [&] { applyRange(min, max, value, !(m_spinBox && m_spinBox->hasFocus())); });
}

// Raises a value below the minimum before writing, because cutting to tenths can put the slider
// under it: a minimum of 1.25 gives slider position 12, which stands for 1.2 and is written as
// 1.25. If the record cannot be read this is logged and the write is still tried with the value as
// given.
void CSliderDoubleControl::setValue(double value)
{
    const QByteArray name = latin(m_name);
    SParamInfo record;
    if (readRecord(m_device, m_name, record)) {
        if (value < record.floatMin)
            value = record.floatMin;
    } else {
        CONTROL_LOG("CSliderDoubleControl::setValue", "[ERROR] CSliderDoubleControl set %s fail", name.constData());
    }
    if (!m_device->setParamDoubleValue(name.constData(), value))
        CONTROL_LOG("CSliderDoubleControl::setValue", "[ERROR] CSliderDoubleControl set %s fail", name.constData());
}

void CSliderDoubleControl::writeSliderPosition(int position) { setValue(position / 10.0); }

void CSliderDoubleControl::writeSpinBoxValue() { setValue(m_spinBox->value()); }

// Pressing Enter ends editing but leaves the focus in the spin box, and inUse and updateParam
// would then go on holding back new values. Dropping the focus lets the display follow the device
// again.
void CSliderDoubleControl::onSpinBoxEditFinished()
{
    CSliderControl::onSpinBoxEditFinished();
    if (m_spinBox)
        m_spinBox->clearFocus();
}

// Connected only without the lock, so each change in the spin box is written at once.
void CSliderDoubleControl::onSpinBoxChanged(double value)
{
    if (connected(m_device))
        setValue(value);
}
