/*
 * Builds the rows that show and edit one parameter each: a name label beside a stack with the
 * editor on page 0 and a plain value label on page 1. init() creates the editor and buildRow() the
 * row; refresh(), setConfigParam() and onParamUpdate() bring in values through _setValue(), which
 * changes the display and not the device. In live mode an edit goes to the device through
 * setValue(), otherwise into m_paramNode and out as sigValueChanged. The editor's signal is cut
 * with connectEdit(false) while code changes the editor, so that the handlers react to the user's
 * edits.
 */
#include "UnitMultiConfig/MultiControl.h"

#include <cmath>

#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Acquisition/RvMessage.h"

#include "Ostrakam/ParameterNode.h"
#include "Pellor.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHash>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QtMath>
#include <QLabel>
#include <QSpinBox>
#include <QStackedWidget>

#include <cmath>
#include <limits>

using namespace Corvan::GenICam;

namespace {
constexpr int64_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int64_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int kEditWidth = 80;
constexpr int kMinWidth = 80;
constexpr int kMinHeight = 26;

// Saturates instead of wrapping, since the spin box takes int: 5000000000 becomes 2147483647,
// where a plain cast would give an unrelated number.
int clampToInt(int64_t v)
{
    return int(std::max(kIntMin, std::min(kIntMax, v)));
}

// Text widths by font: every column shows the same entries, each measured once.
int textWidth(const QFontMetrics& metrics, const QFont& font, const QString& text)
{
    // One cache serves all controls and has no lock, so this may be called from the GUI thread
    // only.
    static QHash<QFont, QHash<QString, int>> widths;
    QHash<QString, int>& byText = widths[font];
    const auto found = byText.constFind(text);
    if (found != byText.cend())
        return found.value();
    // Bounds the cache for each font. Only the inner hash is emptied; the outer one is untouched,
    // so the byText reference stays valid for the insert below.
    if (byText.size() >= 4096)
        byText.clear();
    const int width = metrics.boundingRect(text).width();
    byText.insert(text, width);
    return width;
}
}  // namespace

// Word wrap can break a text at its spaces but not inside a word, so the widest single word is the
// least width at which nothing is cut. An empty text gives 0.
int multicfg::widestWord(const QFontMetrics& metrics, const QString& text)
{
    int widest = 0;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    return widest;
}

void multicfg::setWrappedText(QLabel* label, const QString& text)
{
    label->setWordWrap(true);
    label->ensurePolished(); // measured in the style sheet's font
    // A widest word of 60 pixels with a margin of 0 gives a minimum width of 62.
    label->setMinimumWidth(widestWord(label->fontMetrics(), text) + 2 * label->margin() + 2);
    label->setText(text);
}

// --------------------------------------------------------------- CChoiceBox

QSize CChoiceBox::contentsHint() const
{
    const QFontMetrics metrics = fontMetrics();
    // The height is at least 16: a font 12.4 pixels high gives 13, raised to 14, plus 2. One of
    // 17.2 gives 18 plus 2, so 20.
    QSize contents(0, std::max(qCeil(QFontMetricsF(metrics).height()), 14) + 2);
    if (count() == 0) {
        // An empty box is sized for seven letters x, so that it does not collapse before its
        // entries arrive.
        contents.setWidth(7 * metrics.horizontalAdvance(QLatin1Char('x')));
    } else {
        const QFont& key = font();
        bool icons = false;
        for (int i = 0; i < count(); ++i) {
            int width = textWidth(metrics, key, itemText(i));
            if (!itemIcon(i).isNull()) {
                icons = true;
                // The icon's own width plus a gap of 4 pixels between icon and text.
                width += iconSize().width() + 4;
            }
            contents.setWidth(std::max(contents.width(), width));
        }
        if (icons)
            contents.setHeight(std::max(contents.height(), iconSize().height() + 2));
    }
    // The style is asked again only when the contents changed size or changeEvent() dropped the
    // hint. The entries are still measured at each call, which is how added or removed entries are
    // noticed.
    if (m_hint.isValid() && contents == m_contents)
        return m_hint;
    QStyleOptionComboBox option;
    initStyleOption(&option);
    m_contents = contents;
    m_hint = style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, this);
    return m_hint;
}

void CChoiceBox::changeEvent(QEvent* event)
{
    // These changes can alter the style's answer for contents of the same size, which the
    // comparison in contentsHint() would miss, so the cached hint is made invalid.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange ||
        event->type() == QEvent::EnabledChange)
        m_hint = QSize();
    QComboBox::changeEvent(event);
}

// --------------------------------------------------------------- CMultiBaseControl

CMultiBaseControl::CMultiBaseControl(QWidget* owner) : QWidget(owner) {}

// Each init() calls this once with the editor it has just created. Until then the labels and the
// stack do not exist, so no value can be shown before it.
void CMultiBaseControl::buildRow(const CRvDevicePtr& device, const QString& name, const SMultiCfgParamNode& node,
                                 int mode, QWidget* edit)
{
    m_device = device;
    m_featureName = name;
    m_mode = mode;
    m_paramNode = node;
    m_edit = edit;
    m_stack = new QStackedWidget(this);
    m_stack->setMinimumSize(kMinWidth, kMinHeight);
    // The editor keeps its own width; the name takes the rest of the row.
    m_stack->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_nameLabel = new QLabel(this);
    m_nameLabel->setObjectName(QStringLiteral("multiControlName"));
    m_nameLabel->setMinimumHeight(kMinHeight);
    // A name wider than its room goes on to a second line: it is never cut.
    m_nameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_valueLabel = new QLabel(m_stack);
    m_valueLabel->setObjectName(QStringLiteral("multiControlValue"));
    m_valueLabel->setMinimumSize(kMinWidth, kMinHeight);
    edit->setFixedWidth(kEditWidth);
    // setMode() relies on these positions: page 0 is the editor and page 1 the value label.
    // Inserting into the stack also makes it the editor's parent.
    m_stack->insertWidget(0, edit);
    m_stack->insertWidget(1, m_valueLabel);
    m_stack->setCurrentIndex(mode == MULTI_CONTROL_DISPLAY ? 1 : 0);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_nameLabel, 1);
    layout->addWidget(m_stack, 0);
    // The filters are in place before showName(), because polishing the label there can change its
    // font, and the filter has to see that.
    m_nameLabel->installEventFilter(this);
    edit->installEventFilter(this);
    showName(name);
}

void CMultiBaseControl::fitEditWidth()
{
    // Null for the spin boxes, which keep the fixed width that buildRow() gave them.
    auto* combo = qobject_cast<CChoiceBox*>(m_edit);
    if (!combo)
        return;
    combo->ensurePolished();
    // The box grows with its entries but never shrinks below the common width: a hint of 65 gives
    // 80, a hint of 130 gives 130.
    const int width = std::max(kEditWidth, combo->contentsWidthHint());
    if (combo->width() != width || combo->minimumWidth() != width)
        combo->setFixedWidth(width);
}

bool CMultiBaseControl::connected() const
{
    return m_device && m_device->isConnected();
}

void CMultiBaseControl::setMode(int mode)
{
    m_mode = mode;
    // The mode may be set before buildRow() has run; buildRow() then selects the page from its own
    // mode argument.
    if (m_stack)
        m_stack->setCurrentIndex(mode == MULTI_CONTROL_DISPLAY ? 1 : 0);
}

void CMultiBaseControl::setControlsEnabled(bool enabled)
{
    m_stack->setEnabled(enabled);
    m_valueLabel->setEnabled(enabled);
    m_edit->setEnabled(enabled);
    m_nameLabel->setEnabled(enabled);
}

// Black means that the live value equals the stored one, red that it differs. In the other modes
// the editor shows the stored value itself, so there is nothing to compare.
void CMultiBaseControl::setNameColour(bool matches)
{
    if (m_mode != MULTI_CONTROL_LIVE)
        return;
    // A label's own sheet is polished again at every set: set only a change.
    const QString sheet = matches ? QStringLiteral("color:#000000;") : QStringLiteral("color:#FF0000;");
    if (m_nameLabel->styleSheet() != sheet)
        m_nameLabel->setStyleSheet(sheet);
}

void CMultiBaseControl::showName(const QString& text)
{
    // Rows are laid out several times as a column fills: set only what changed.
    const QFont& font = m_nameLabel->font();
    if (text == m_fullName && font == m_nameFont)
        return;
    if (text != m_fullName || m_nameLabel->toolTip() != text)
        m_nameLabel->setToolTip(text);
    // Text and font are recorded before the label is measured. Measuring polishes the label, which
    // can change its font and re-enter this method through eventFilter(); the inner call then
    // already works with the new text.
    m_fullName = text;
    m_nameFont = font;
    multicfg::setWrappedText(m_nameLabel, text);
}

// Returns the item only in live mode and only when it names this row's parameter, so a null result
// tells onParamUpdate() to leave the row as it is. This lets the same message be offered to every
// row.
updateParamItemPtr CMultiBaseControl::itemOf(const CRvMessagePtr& message) const
{
    if (!message || m_mode != MULTI_CONTROL_LIVE)
        return nullptr;
    const updateParamItemPtr item = message->getParamItem();
    return item && item->name == m_featureName ? item : nullptr;
}

bool CMultiBaseControl::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched || !event) {
        LOG_AT(PELLOR_LEVEL_ERROR, "[ERROR] %s target= %p event=%p", m_filterName, static_cast<void*>(watched),
               static_cast<void*>(event));
        return false;
    }
    // Swallows the wheel, so that scrolling with the pointer over an editor does not change its
    // value.
    if (watched == m_edit && event->type() == QEvent::Wheel)
        return true;
    // The queued call is bound to this object, so Qt drops it if the control is destroyed before
    // the event loop gets to it.
    if (watched == m_edit && (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)) {
        // The combo box drops its size hint only after this filter: measure once it has.
        QMetaObject::invokeMethod(this, [this] { fitEditWidth(); }, Qt::QueuedConnection);
    }
    if (watched == m_nameLabel && event->type() == QEvent::FontChange && !m_fullName.isEmpty())
        showName(m_fullName); // the style sheet's font: measured again
    return QWidget::eventFilter(watched, event);
}

// --------------------------------------------------------------- CBoolControl

CBoolControl::CBoolControl(QWidget* owner) : CMultiBaseControl(owner)
{
    m_filterName = "CBoolControl::eventFilter";
}

bool CBoolControl::init(CRvDevicePtr device, const QString& name, const SMultiCfgParamNode& node, int mode)
{
    m_comboBox = new CChoiceBox(this);
    // The position of an entry is its value, 0 for False and 1 for True, and onComboBoxChanged()
    // stores it as such. The box is filled before it is connected, so filling it does not count as
    // an edit.
    m_comboBox->addItems({tr("False"), tr("True")});
    buildRow(device, name, node, mode, m_comboBox);
    m_paramInfo.boolValue = node.value.intValue != 0;
    connectEdit(true);
    return true;
}

// Disconnects first in either case, so repeated calls with true leave a single connection and an
// edit is handled once.
void CBoolControl::connectEdit(bool on)
{
    disconnect(m_editConnection);
    m_editConnection = QMetaObject::Connection();
    if (on)
        m_editConnection = connect(m_comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                                   &CBoolControl::onComboBoxChanged);
}

// In live mode this is the last value taken into m_paramInfo, otherwise the value stored in the
// configuration. updateDisplayName() uses it to select the entry again after refilling the box.
bool CBoolControl::shownValue() const
{
    return m_mode == MULTI_CONTROL_LIVE ? m_paramInfo.boolValue : m_paramNode.value.intValue != 0;
}

bool CBoolControl::_setValue(bool value)
{
    // Restores the state found rather than always connecting: a caller that has cut the signal for
    // a longer sequence must find it still cut.
    const bool wasConnected = bool(m_editConnection);
    connectEdit(false);
    m_comboBox->setCurrentIndex(value ? 1 : 0);
    if (wasConnected)
        connectEdit(true);
    m_valueLabel->setText(value ? tr("True") : tr("False"));
    const int64_t stored = m_paramNode.value.intValue;
    // The stored number has to be exactly 1 or 0 to match. A stored 2 matches neither entry and
    // gives a red name in live mode.
    setNameColour((value && stored == 1) || (!value && stored == 0));
    m_comboBox->clearFocus();
    return true;
}

bool CBoolControl::setValue(bool value)
{
    if (!m_device)
        return false;
    // On success the row is not touched; onParamUpdate() shows the value when a message for it
    // arrives. On failure the device's own value is read back, so the editor does not keep a value
    // that was refused.
    if (m_device->setParamBoolValue(m_featureName.toLocal8Bit().constData(), value))
        return true;
    bool read = false;
    if (m_device->getParamBoolValue(m_featureName, read)) {
        m_paramInfo.boolValue = read;
        _setValue(read);
        LOG_AT(PELLOR_LEVEL_ERROR, "[ERROR] set %s %d fail", qPrintable(m_featureName), int(value));
    } else {
        LOG_AT(PELLOR_LEVEL_ERROR, "[ERROR] CDoubleControl get %s fail", qPrintable(m_featureName));
    }
    return false;
}

void CBoolControl::onComboBoxChanged(int index)
{
    // _setValue() and a failed setValue() select an entry themselves; with the signal cut that
    // does not call this slot again.
    connectEdit(false);
    if (m_mode != MULTI_CONTROL_LIVE) {
        // Outside live mode nothing is written to the device: the edit changes the row's copy of
        // the node, and the signal tells the owner.
        m_paramNode.value.intValue = index;
        _setValue(index != 0);
        emit sigValueChanged(m_featureName, double(m_paramNode.value.intValue));
    } else {
        setValue(index != 0);
    }
    connectEdit(true);
    m_comboBox->clearFocus();
}

bool CBoolControl::setConfigParam(const SMultiCfgParamNode& node)
{
    // A node of another parameter is refused with false and changes nothing, so a caller can offer
    // nodes without matching names first.
    if (QString::fromStdString(node.name) != m_featureName)
        return false;
    connectEdit(false);
    m_paramNode = node;
    m_paramInfo.boolValue = node.value.intValue != 0;
    updateDisplayName();
    connectEdit(true);
    return true;
}

bool CBoolControl::refresh()
{
    SParamInfo info{};
    // getValue() reports success as 0. A missing device, a failed read or a parameter that is not
    // boolean disables the row and leaves its value as it was.
    if (!m_device || m_device->getValue(m_featureName, info) != 0 || info.type != PARAM_TYPE_BOOL) {
        setControlsEnabled(false);
        return false;
    }
    connectEdit(false);
    updateDisplayName();
    m_paramInfo = info;
    if (m_mode == MULTI_CONTROL_LIVE) {
        _setValue(info.boolValue);
        // A live row can be edited only if the device lets the parameter be written now. A stored
        // value has no such limit, so the other branch enables the row.
        setControlsEnabled(info.available && info.writable);
    } else {
        _setValue(m_paramNode.value.intValue != 0);
        setControlsEnabled(true);
    }
    connectEdit(true);
    return true;
}

void CBoolControl::onParamUpdate(CRvMessagePtr message)
{
    const updateParamItemPtr item = itemOf(message);
    if (!item)
        return;
    SParamInfo info{};
    // The message says that the parameter changed and whether it is valid; the value itself is
    // read from the device.
    if (m_device && m_device->getValue(m_featureName, info) == 0 && item->type == PARAM_TYPE_BOOL) {
        connectEdit(false);
        m_paramInfo = info;
        setControlsEnabled(item->valid);
        _setValue(info.boolValue);
        connectEdit(true);
    } else {
        setControlsEnabled(false);
    }
}

void CBoolControl::updateDisplayName()
{
    if (!m_device)
        return;
    // The displayed name is translated, while m_featureName stays the key for the device and for
    // matching messages.
    showName(m_device->translateName(m_featureName, false));
    const bool wasConnected = bool(m_editConnection);
    connectEdit(false);
    // The same two entries again (every refresh): nothing to refill, lay out or repaint.
    const QString no = tr("False"), yes = tr("True");
    if (m_comboBox->count() != 2 || m_comboBox->itemText(0) != no || m_comboBox->itemText(1) != yes) {
        m_comboBox->clear();
        m_comboBox->addItems({no, yes});
    }
    // Refilling the box loses its selection, so the current value is selected again, and the value
    // label takes the text of the current language.
    _setValue(shownValue());
    if (wasConnected)
        connectEdit(true);
}

// --------------------------------------------------------------- CDoubleControl

CDoubleControl::CDoubleControl(QWidget* owner) : CMultiBaseControl(owner)
{
    m_filterName = "CDoubleControl::eventFilter";
}

// The editor is left unconnected here. refresh(), setConfigParam() and onParamUpdate() connect it,
// so edits are handled only after one of them has run.
bool CDoubleControl::init(CRvDevicePtr device, const QString& name, const SMultiCfgParamNode& node, int mode,
                          int step)
{
    m_spinBox = new QDoubleSpinBox(this);
    // Two decimals by default. Setting an unchanged step formats the text again.
    if (m_spinBox->singleStep() != step)
        m_spinBox->setSingleStep(step);
    // A wide range for the start, so that the stored value is not cut to the spin box's default of
    // 0 to 99.99; refresh() sets the device's own limits.
    m_spinBox->setRange(-double(kIntMax), double(kIntMax));
    // _setValue() writes to the value label and compares with m_paramNode, both of which
    // buildRow() sets up, so the row has to be built first.
    buildRow(device, name, node, mode, m_spinBox);
    _setValue(node.value.floatValue);
    return true;
}

void CDoubleControl::connectEdit(bool on)
{
    disconnect(m_editConnection);
    m_editConnection = QMetaObject::Connection();
    if (on)
        m_editConnection =
            connect(m_spinBox, &QDoubleSpinBox::editingFinished, this, &CDoubleControl::onSpinBoxEditFinished);
}

void CDoubleControl::setRange(double min, double max)
{
    // Kept within 32 bits and never inverted.
    max = std::min(max, double(kIntMax));
    min = std::max(min, double(kIntMin));
    // An upper limit below the lower one is raised to it: a minimum of 10 with a maximum of 5
    // leaves the range 10 to 10.
    m_spinBox->setRange(min, std::max(min, max));
}

bool CDoubleControl::_setValue(double value)
{
    // A spin box repaints at every set, even of its own value; one being edited
    // takes the value whatever it shows.
    const double bounded = qBound(m_spinBox->minimum(), value, m_spinBox->maximum());
    // With two decimals the threshold is 0.005: a box showing 1.23 is left alone for 1.234 but set
    // for 1.24. The value is bounded first, so with a maximum of 100 a box already at 100 is not
    // set again for 500.
    if (m_spinBox->hasFocus() || std::abs(m_spinBox->value() - bounded) >= 0.5 * std::pow(10.0, -m_spinBox->decimals()))
        m_spinBox->setValue(value);
    m_valueLabel->setText(QString::number(value, 'f', 2));
    // Compares the full value and not the rounded text, so 1.234 against a stored 1.23 counts as
    // different although both labels read 1.23.
    setNameColour(value == m_paramNode.value.floatValue);
    return true;
}

bool CDoubleControl::setValue(double value)
{
    if (!m_device)
        return false;
    if (m_device->setParamDoubleValue(m_featureName.toLocal8Bit().constData(), value))
        return true;
    double read = 0;
    // The device refused the value, so the editor goes back to the one it still holds.
    if (m_device->getParamDoubleValue(m_featureName, read))
        _setValue(read);
    else
        LOG_AT(PELLOR_LEVEL_ERROR, "[ERROR] CDoubleControl get %s fail", qPrintable(m_featureName));
    return false;
}

void CDoubleControl::onSpinBoxEditFinished()
{
    connectEdit(false);
    const double x = m_spinBox->value();
    if (m_mode != MULTI_CONTROL_LIVE) {
        m_paramNode.value.floatValue = x;
        _setValue(x);
        emit sigValueChanged(m_featureName, x);
    } else {
        setValue(x);
    }
    connectEdit(true);
    // refresh() and onParamUpdate() skip an editor that has the focus, so giving it up lets later
    // values be shown again.
    m_spinBox->clearFocus();
}

bool CDoubleControl::setConfigParam(const SMultiCfgParamNode& node)
{
    if (QString::fromStdString(node.name) != m_featureName)
        return false;
    connectEdit(false);
    m_paramNode = node;
    _setValue(node.value.floatValue);
    connectEdit(true);
    return true;
}

bool CDoubleControl::refresh()
{
    // The user is typing: a refresh would replace the unfinished text. The row counts as refreshed
    // and is left as it is.
    if (m_spinBox->hasFocus())
        return true;
    connectEdit(false);
    double max = 0, min = 0;
    const CInternalParameterNode node(m_device ? m_device->getInternalCamera() : CInternalCameraPtr(),
                                      m_featureName.toLocal8Bit().constData());
    bool ok = node.getFloatMaxMin(max, min);
    // Without limits from the device the range shrinks to 0 to 0, and ok stays false, so the row
    // ends up disabled.
    if (!ok)
        max = min = 0;
    updateDisplayName();
    // The range comes before the value, because the spin box cuts a value to the range it has at
    // that moment.
    setRange(min, max);
    if (m_mode == MULTI_CONTROL_LIVE) {
        double value = 0;
        const bool read = node.getFloatValue(value);
        _setValue(read ? value : 0.0);
        // A live row is enabled only if limits and value were read and the parameter is available;
        // a stored row needs just the limits.
        ok = ok && read && node.isAvailable();
    } else {
        _setValue(m_paramNode.value.floatValue);
    }
    setControlsEnabled(ok);
    connectEdit(true);
    return true;
}

void CDoubleControl::onParamUpdate(CRvMessagePtr message)
{
    const updateParamItemPtr item = itemOf(message);
    // Unlike a failed read further down, a focused editor or a message of another type leaves the
    // row unchanged.
    if (!item || m_spinBox->hasFocus() || item->type != PARAM_TYPE_FLOAT)
        return;
    const QByteArray name = m_featureName.toLocal8Bit();
    double max = 0, min = 0, value = 0;
    if (!m_device || !m_device->getParamDoubleMaxMin(name.constData(), max, min) ||
        !m_device->getParamDoubleValue(m_featureName, value)) {
        setControlsEnabled(false);
        return;
    }
    connectEdit(false);
    setControlsEnabled(item->valid);
    // Narrows what the line above did: a valid but read-only parameter keeps its name and value
    // enabled while the editor is locked.
    m_spinBox->setEnabled(item->valid && item->writable);
    setRange(min, max);
    _setValue(value);
    connectEdit(true);
}

void CDoubleControl::updateDisplayName()
{
    if (m_device)
        showName(m_device->translateName(m_featureName, false));
}

// --------------------------------------------------------------- CIntControl

CIntControl::CIntControl(QWidget* owner) : CMultiBaseControl(owner)
{
    m_filterName = "CIntControl::eventFilter";
}

bool CIntControl::init(CRvDevicePtr device, const QString& name, const SMultiCfgParamNode& node, int mode, int step)
{
    m_spinBox = new QSpinBox(this);
    if (m_spinBox->singleStep() != step)
        m_spinBox->setSingleStep(step);
    m_spinBox->setRange(int(kIntMin), int(kIntMax));
    buildRow(device, name, node, mode, m_spinBox);
    // Integers travel through _setValue() as double, the type that sigValueChanged carries too.
    _setValue(double(node.value.intValue));
    return true;
}

void CIntControl::connectEdit(bool on)
{
    disconnect(m_editConnection);
    m_editConnection = QMetaObject::Connection();
    if (on)
        m_editConnection = connect(m_spinBox, &QSpinBox::editingFinished, this, &CIntControl::onSpinBoxEditFinished);
}

void CIntControl::setRange(int64_t min, int64_t max)
{
    const int lo = clampToInt(min);
    // Both limits are cut to 32 bits and the upper one is kept at or above the lower: 0 to
    // 4294967296 becomes 0 to 2147483647, and 10 to 5 becomes 10 to 10.
    m_spinBox->setRange(lo, std::max(lo, clampToInt(max)));
}

bool CIntControl::_setValue(double value)
{
    const double whole = std::trunc(value);
    // Converting a double beyond the int64_t range is undefined, so it is held within 9.2e18, just
    // under the limit of about 9.22e18, before the cast; clampToInt() then cuts it to 32 bits. NaN
    // and infinity show as 0.
    const int shown = std::isfinite(whole) ? clampToInt(int64_t(std::max(-9.2e18, std::min(9.2e18, whole)))) : 0;
    // A spin box repaints at every set, even of its own value; one being edited
    // takes the value whatever it shows.
    if (m_spinBox->hasFocus() || m_spinBox->value() != qBound(m_spinBox->minimum(), shown, m_spinBox->maximum()))
        m_spinBox->setValue(shown);
    m_valueLabel->setText(QString::number(value, 'g', 6));
    setNameColour(value == double(m_paramNode.value.intValue));
    // Kept for setValue(), which compares a new edit with the last value shown to tell whether an
    // update is to be expected.
    m_shown = value;
    return true;
}

bool CIntControl::setValue(int value)
{
    if (!m_device)
        return false;
    // After a changed value is accepted the row stays disabled until onParamUpdate() or refresh()
    // enables it, so no second edit is made while the first is on its way.
    if (m_device->setParamIntValue(m_featureName.toLocal8Bit().constData(), value)) {
        // An unchanged value raises no update that would enable the editor again.
        if (double(value) != m_shown)
            setControlsEnabled(false);
        return true;
    }
    int64_t read = 0;
    if (m_device->getParamIntValue(m_featureName, read))
        _setValue(double(read));
    else
        LOG_AT(PELLOR_LEVEL_ERROR, "[ERROR] CDoubleControl get %s fail", qPrintable(m_featureName));
    return false;
}

void CIntControl::onSpinBoxEditFinished()
{
    connectEdit(false);
    const int v = m_spinBox->value();
    if (m_mode != MULTI_CONTROL_LIVE) {
        m_paramNode.value.intValue = v;
        _setValue(v);
        emit sigValueChanged(m_featureName, double(v));
    } else {
        setValue(v);
    }
    connectEdit(true);
    // Without the focus the row takes part in refresh() and onParamUpdate() again; both skip a
    // focused editor.
    m_spinBox->clearFocus();
}

bool CIntControl::setConfigParam(const SMultiCfgParamNode& node)
{
    if (QString::fromStdString(node.name) != m_featureName)
        return false;
    connectEdit(false);
    m_paramNode = node;
    _setValue(double(node.value.intValue));
    connectEdit(true);
    return true;
}

bool CIntControl::refresh()
{
    if (m_spinBox->hasFocus())
        return true;
    connectEdit(false);
    int64_t max = 0, min = 0, inc = 1;
    const CInternalParameterNode node(m_device ? m_device->getInternalCamera() : CInternalCameraPtr(),
                                      m_featureName.toLocal8Bit().constData());
    bool ok = node.getIntMaxMin(max, min);
    if (!ok)
        max = min = 0;
    // An unknown increment falls back to 1 so that the spin box can still step, but the row is
    // disabled.
    if (!node.getIntIncrement(inc)) {
        inc = 1;
        ok = false;
    }
    updateDisplayName();
    setRange(min, max);
    // Keeps the step at 1 or more: an increment of 0 would leave the arrows without effect. Large
    // increments are cut to what int can hold.
    const int step = clampToInt(std::max<int64_t>(1, inc));
    if (m_spinBox->singleStep() != step)
        m_spinBox->setSingleStep(step);
    if (m_mode == MULTI_CONTROL_LIVE) {
        int64_t value = 0;
        if (node.getIntValue(value))
            _setValue(double(value));
        ok = ok && node.isAvailable();
    } else {
        _setValue(double(m_paramNode.value.intValue));
    }
    setControlsEnabled(ok);
    connectEdit(true);
    return true;
}

void CIntControl::onParamUpdate(CRvMessagePtr message)
{
    const updateParamItemPtr item = itemOf(message);
    // Leaves a number that is being typed alone; the update is skipped, not kept for later.
    if (!item || m_spinBox->hasFocus())
        return;
    const QByteArray name = m_featureName.toLocal8Bit();
    int64_t max = 0, min = 0, value = 0;
    if (!m_device || !m_device->getParamIntMaxMin(name.constData(), max, min) || item->type != PARAM_TYPE_INT ||
        !m_device->getParamIntValue(m_featureName, value)) {
        setControlsEnabled(false);
        return;
    }
    connectEdit(false);
    setRange(min, max);
    _setValue(double(value));
    // Writes the label again with all digits: _setValue() formats with six significant digits,
    // which turns 1234567 into 1.23457e+06.
    m_valueLabel->setText(QString::number(value));
    // Also gives the row back to the user after setValue() disabled it for an accepted edit.
    setControlsEnabled(item->valid);
    connectEdit(true);
}

void CIntControl::updateDisplayName()
{
    if (m_device)
        showName(m_device->translateName(m_featureName, false));
}

// --------------------------------------------------------------- CEnumControl

CEnumControl::CEnumControl(QWidget* owner) : CMultiBaseControl(owner)
{
    m_filterName = "CEnumControl::eventFilter";
}

bool CEnumControl::init(CRvDevicePtr device, const QString& name, const SMultiCfgParamNode& node, int mode)
{
    m_comboBox = new CChoiceBox(this);
    // The box is still empty here. The entries come from the device in refresh(), and until then
    // _setValue() rejects every position.
    buildRow(device, name, node, mode, m_comboBox);
    connectEdit(true);
    return true;
}

void CEnumControl::connectEdit(bool on)
{
    disconnect(m_editConnection);
    m_editConnection = QMetaObject::Connection();
    if (on)
        m_editConnection = connect(m_comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                                   &CEnumControl::onComboBoxChanged);
}

int CEnumControl::indexOfEntry(const QString& symbol) const
{
    // indexOf() gives -1 for a symbol not in the list, which becomes 0, so an unknown symbol
    // selects the first entry.
    return std::max(0, m_entries.indexOf(symbol));
}

bool CEnumControl::_setValue(int position)
{
    // The text of the value label is translated through the device, so without a connected one
    // nothing is shown or changed.
    if (!connected())
        return false;
    if (position < 0 || position >= m_entries.size()) {
        LOG_AT(PELLOR_LEVEL_ERROR, "[ERROR] CEnumControl mEnumList happen error %s", qPrintable(m_featureName));
        return false;
    }
    m_comboBox->setCurrentIndex(position);
    m_valueLabel->setText(m_device->translateChildName(m_featureName, m_entries[position], false));
    setNameColour(position == m_referenceIndex);
    return true;
}

bool CEnumControl::setValue(int position)
{
    // Position -1 means that the box has no selection. It is no error, so it returns before the
    // range test that logs one.
    if (!connected() || position == -1)
        return false;
    if (position < 0 || position >= m_entries.size()) {
        LOG_AT(PELLOR_LEVEL_ERROR, "[ERROR] CEnumControl mEnumList happen error %s", qPrintable(m_featureName));
        return false;
    }
    const QByteArray name = m_featureName.toLocal8Bit();
    // The device is written by symbol but read back as a number, so after a failure the number is
    // turned into its symbol and then into a position in m_entries before it can be shown.
    if (m_device->setParamEnumValue(name.constData(), m_entries[position]))
        return true;
    uint64_t read = 0;
    if (m_device->getParamEnumValue(name.constData(), read)) {
        CString symbol;
        CEnumNode(m_device->getCamera(), name.constData()).getSymbolByValue(read, symbol);
        _setValue(indexOfEntry(QString::fromStdString(symbol)));
        LOG_AT(PELLOR_LEVEL_ERROR, "[ERROR] set %s %s fail", name.constData(), qPrintable(m_entries[position]));
    } else {
        LOG_AT(PELLOR_LEVEL_ERROR, "[ERROR] CDoubleControl get %s fail", name.constData());
    }
    return false;
}

void CEnumControl::onComboBoxChanged(int position)
{
    if (!m_device || position < 0 || position >= m_entries.size())
        return;
    const QByteArray name = m_featureName.toLocal8Bit();
    uint64_t value = 0;
    // The position in the box is not the enum's number, so the symbol is looked up on the device.
    // If that fails, the edit is neither stored nor written.
    if (!CEnumNode(m_device->getCamera(), name.constData())
             .getValueBySymbol(m_entries[position].toStdString(), value))
        return;
    connectEdit(false);
    if (m_mode != MULTI_CONTROL_LIVE) {
        // If position 2 stands for a symbol with the number 8, the node stores 8 while
        // m_referenceIndex keeps 2.
        m_paramNode.value.intValue = int64_t(value);
        m_referenceIndex = position;
        _setValue(position);
        emit sigValueChanged(m_featureName, double(value));
    } else {
        setValue(position);
    }
    connectEdit(true);
}

// Finds the entry that the row should show, from the stored number outside live mode and from the
// device's current symbol in live mode. It searches m_entries, so that list has to be filled
// first.
void CEnumControl::takeReference()
{
    if (!m_device)
        return;
    const QByteArray name = m_featureName.toLocal8Bit();
    const CEnumNode node(m_device->getCamera(), name.constData());
    CString symbol;
    if (m_mode != MULTI_CONTROL_LIVE) {
        node.getSymbolByValue(uint64_t(m_paramNode.value.intValue), symbol);
        // Remembers which stored number m_referenceIndex was looked up for, so that
        // setConfigParam() can skip the lookup when the same number comes again.
        m_referenceValue = m_paramNode.value.intValue;
        m_referenceMode = m_mode;
    } else {
        node.getValueSymbol(symbol);
        setControlsEnabled(node.isAvailable() && node.isWriteable());
        // Matches no stored mode, which keeps setConfigParam() from taking its short way with a
        // reference that came from the device.
        m_referenceMode = -1;
    }
    m_referenceIndex = indexOfEntry(QString::fromStdString(symbol));
}

bool CEnumControl::setConfigParam(const SMultiCfgParamNode& node)
{
    if (QString::fromStdString(node.name) != m_featureName)
        return false;
    // A stored value this control shows already (a refresh after another configuration
    // was saved): nothing to look up on the reader, refill or repaint.
    if (m_mode != MULTI_CONTROL_LIVE && m_referenceMode == m_mode && m_referenceValue == node.value.intValue &&
        m_paramNode.value.intValue == node.value.intValue && m_comboBox->count() == m_entries.size()) {
        // Both numbers have to match because an edit changes only m_paramNode. After an edit from
        // 3 to 5 the reference is still 3, so setting 3 again takes the long way and puts the
        // shown entry back.
        m_paramNode = node;
        return true;
    }
    connectEdit(false);
    m_paramNode = node;
    // Needs the new m_paramNode, from which it looks up the symbol, so the node is copied first.
    takeReference();
    // Entries and names change only with a refresh or a language, which fill them
    // themselves: once filled, only the shown entry follows the value.
    if (!m_entries.isEmpty() && m_comboBox->count() == m_entries.size())
        _setValue(int(m_referenceIndex));
    else
        updateDisplayName();
    connectEdit(true);
    return true;
}

// Needs a device and a disconnected editor: clearing and filling change the current index, which
// would otherwise arrive as an edit. The caller has to select the entry again afterwards, as
// updateDisplayName() does.
void CEnumControl::fillComboBox()
{
    QStringList texts;
    for (const QString& symbol : qAsConst(m_entries))
        texts << m_device->translateChildName(m_featureName, symbol, false);
    // The same entries again (every refresh): nothing to refill or measure.
    bool same = m_comboBox->count() == texts.size();
    for (int i = 0; same && i < texts.size(); ++i)
        same = m_comboBox->itemText(i) == texts.at(i);
    if (same)
        return;
    m_comboBox->clear();
    m_comboBox->addItems(texts);
    // The editor has a fixed width, so longer texts, after a change of language for example, need
    // it measured again.
    fitEditWidth();
}

bool CEnumControl::refresh()
{
    // If the list cannot be read, the entries stay empty while the box keeps its texts.
    // _setValue() then rejects every position, and the row is disabled.
    m_entries.clear();
    if (!m_device || !m_device->getParamEnumList(m_featureName.toLocal8Bit().constData(), m_entries)) {
        setControlsEnabled(false);
        return false;
    }
    connectEdit(false);
    if (m_mode != MULTI_CONTROL_LIVE)
        setControlsEnabled(true);
    // Runs after the entries are loaded, because it turns the symbol into a position in them. In
    // live mode it also decides whether the row is enabled.
    takeReference();
    // Refills the combo box with the translated entries and shows the reference entry.
    updateDisplayName();
    connectEdit(true);
    return true;
}

void CEnumControl::onParamUpdate(CRvMessagePtr message)
{
    const updateParamItemPtr item = itemOf(message);
    if (!item)
        return;
    SParamInfo info{};
    if (!m_device || m_device->getValue(m_featureName, info) != 0 || item->type != PARAM_TYPE_ENUM) {
        setControlsEnabled(false);
        return;
    }
    connectEdit(false);
    // The device's current symbol becomes the reference, and updateDisplayName() then selects it.
    // Setting the mode to -1 marks it as not taken from a stored number.
    m_referenceIndex = indexOfEntry(QString::fromLocal8Bit(info.enumSymbol));
    m_referenceMode = -1;
    setControlsEnabled(item->valid);
    updateDisplayName();
    connectEdit(true);
}

void CEnumControl::updateDisplayName()
{
    if (!m_device)
        return;
    showName(m_device->translateName(m_featureName, false));
    // The callers here have already cut the signal and connect it again themselves. Called on its
    // own, for a new language, the method has to cut and restore it.
    const bool wasConnected = bool(m_editConnection);
    connectEdit(false);
    fillComboBox();
    _setValue(int(m_referenceIndex));
    if (wasConnected)
        connectEdit(true);
}
