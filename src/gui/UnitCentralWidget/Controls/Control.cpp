/*
 * Drives settings rows in both directions between a camera feature and its widgets. init binds the
 * device, the feature name and the widgets; readCameraValue then fills the row, and updateParam
 * refreshes it when a message concerns that feature. Both put up translated text through
 * retranslateUi, which can run again at a language change because it works from stored state. User
 * input runs the other way: a widget signal reaches a slot, which checks the connection and calls
 * refreshCameraValue. CFeatureControl holds what the check box, combo box, radio and push button
 * kinds share, while the value label and the caption do without its name label handling.
 */
#include "UnitCentralWidget/Controls/Control.h"

#include "UnitCentralWidget/Dialogs/CodeAngleFilterDlg.h"
#include "UnitCentralWidget/Controls/ControlLog.h"

#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Acquisition/RvMessage.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <cstring>

using namespace controlsupport;

// ---------------------------------------------------------------- shared mechanics

void CBaseControl::setRowVisible(QWidget* widget, bool visible)
{
    if (!widget)
        return;
    // Only a parent whose name ends in "_wg" counts as a row container. A widget placed straight
    // on a page or group box leaves its parent alone, so hiding one feature cannot hide its
    // neighbours.
    QWidget* row = widget->parentWidget();
    if (row && row->objectName().endsWith(QLatin1String("_wg")))
        row->setVisible(visible);
}

void CBaseControl::showElided(QLabel* label, const QString& text)
{
    if (!label)
        return;
    const QFontMetrics metrics = label->fontMetrics();
    // The wrapped text is measured in the label's inner width with practically unlimited height,
    // so the result tells how many lines it would need. For a room 100 wide and 30 high, lines of
    // 90 by 28 fit and the text stays whole; at 90 by 42 it is cut to one elided line. A single
    // word wider than the room also fails, through the width test.
    const QRect room = label->contentsRect();
    // A wrapping label shows the whole text when its lines fit the label.
    const QRect lines = metrics.boundingRect(QRect(0, 0, room.width(), 1 << 20), Qt::TextWordWrap, text);
    const bool fits = label->wordWrap() && lines.width() <= room.width() && lines.height() <= room.height();
    label->setText(fits ? text : metrics.elidedText(text, Qt::ElideRight, label->width()));
    label->setToolTip(text);
}

int CBaseControl::findEntryIndex(const SParamInfo& record, const QString& symbol)
{
    // The count comes from the device, so it is limited to the array before indexing: -3 becomes 0
    // and anything above PARAM_MAX_ENUM_ENTRIES becomes that maximum. strnlen bounds each entry in
    // the same way, because an entry that fills its whole buffer has no terminating zero.
    const int count = std::min<int>(std::max<int>(record.enumCount, 0), PARAM_MAX_ENUM_ENTRIES);
    for (int i = 0; i < count; ++i)
        if (QString::fromLocal8Bit(record.enumEntries[i], static_cast<int>(strnlen(record.enumEntries[i], PARAM_SYMBOL_LEN)))
            == symbol)
            return i;
    // The result alone does not tell "first entry" from "not found". With an empty list it is 0 as
    // well, which entryOf later turns into an empty string.
    return 0;
}

bool CBaseControl::readRecord(const CRvDevicePtr& device, const QString& name, SParamInfo& record)
{
    // Clearing comes first so that fields the device does not fill read as zero instead of stack
    // leftovers. A getValue result of 0 means success, and a null device counts as a failed read.
    std::memset(&record, 0, sizeof(record));
    return device && device->getValue(name, record) == 0;
}

namespace {
QString symbolOf(const SParamInfo& record)
{
    return QString::fromLocal8Bit(record.enumSymbol, static_cast<int>(strnlen(record.enumSymbol, PARAM_SYMBOL_LEN)));
}
// Gives the camera's own symbol at a position, or an empty string when the index is negative or
// past the list. A negative enumCount also ends there, since every index is then at or above the
// limit.
QString entryOf(const SParamInfo& record, int index)
{
    if (index < 0 || index >= std::min<int>(record.enumCount, PARAM_MAX_ENUM_ENTRIES))
        return QString();
    return QString::fromLocal8Bit(record.enumEntries[index], static_cast<int>(strnlen(record.enumEntries[index], PARAM_SYMBOL_LEN)));
}
int entryCount(const SParamInfo& record) { return std::min<int>(std::max<int>(record.enumCount, 0), PARAM_MAX_ENUM_ENTRIES); }

} // namespace

CFeatureControl::~CFeatureControl() { unwatchNameLabel(); }

void CFeatureControl::bindFeature(const CRvDevicePtr& device, const QString& name, QLabel* nameLabel)
{
    // The filter must come off while m_nameLabel still points at the old label. After the
    // assignment below the old label could no longer be reached, and its resizes would keep
    // refreshing this control.
    unwatchNameLabel();
    m_device = device;
    m_name = name;
    m_nameLabel = nameLabel;
}

void CFeatureControl::watchNameLabel()
{
    if (!m_nameLabel)
        return;
    // The bare feature name stands in until retranslateUi puts the translated one there.
    showElided(m_nameLabel, m_name);
    m_nameLabel->installEventFilter(this);
}

void CFeatureControl::unwatchNameLabel()
{
    if (m_nameLabel)
        m_nameLabel->removeEventFilter(this);
}

void CFeatureControl::showNameRow(bool visible)
{
    // The label's container is switched with it, so a row in a "_wg" widget disappears as a whole.
    // m_shown is recorded even when there is no label, which keeps isShown meaningful for rows
    // without a caption.
    if (m_nameLabel) {
        m_nameLabel->setVisible(visible);
        setRowVisible(m_nameLabel, visible);
    }
    m_shown = visible;
}

void CFeatureControl::retranslateUi()
{
    if (m_device)
        showElided(m_nameLabel, getDisplayName());
}

QString CFeatureControl::getDisplayName() { return m_device ? m_device->translateName(m_name) : m_name; }

bool CFeatureControl::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched || !event) {
        // metaObject is virtual, so the logged name is that of the concrete control and not of
        // this shared base.
        const QByteArray function = QByteArray(metaObject()->className()) + "::eventFilter";
        nullEvent(function.constData(), "[ERROR] %s obj= %p event=%p", watched, event);
        return false;
    }
    // Elided text depends on the label's width, so a resize has to cut it anew from the full name.
    // The call is virtual: for a combo box it also rebuilds the entries, so an override of
    // retranslateUi must be repeatable and must not write to the camera. Returning true ends the
    // event here.
    if (watched == m_nameLabel && event->type() == QEvent::Resize) {
        retranslateUi();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------- check box

CCheckBoxControl::CCheckBoxControl(bool lock) : CFeatureControl(lock) {}

CCheckBoxControl::~CCheckBoxControl() { disconnectBox(); }

void CCheckBoxControl::connectBox()
{
    // The unique connection keeps one user change to one write, however often this is called
    // without a disconnect in between.
    if (m_checkBox)
        connect(m_checkBox, &QCheckBox::stateChanged, this, &CCheckBoxControl::onCheckboxChanged, Qt::UniqueConnection);
}

void CCheckBoxControl::disconnectBox()
{
    if (m_checkBox)
        disconnect(m_checkBox, &QCheckBox::stateChanged, this, &CCheckBoxControl::onCheckboxChanged);
}

bool CCheckBoxControl::init(const CRvDevicePtr& device, const QString& name, QLabel* nameLabel, QCheckBox* checkBox)
{
    // Disconnecting works on m_checkBox, so it has to happen before the member is replaced. init
    // reads nothing from the camera; the row holds no value until readCameraValue runs.
    disconnectBox();
    bindFeature(device, name, nameLabel);
    m_checkBox = checkBox;
    watchNameLabel();
    connectBox();
    return true;
}

void CCheckBoxControl::setVisible(bool visible)
{
    showNameRow(visible);
    if (m_checkBox)
        m_checkBox->setVisible(visible);
}

bool CCheckBoxControl::readCameraValue()
{
    // setChecked emits stateChanged, which would send the value just read back to the camera. On a
    // failed read the box stays disconnected as well as hidden, until a later read or update
    // succeeds and connects it again.
    disconnectBox();
    SParamInfo record;
    if (!readRecord(m_device, m_name, record) || record.type != PARAM_TYPE_BOOL) {
        setVisible(false);
        return false;
    }
    retranslateUi();
    setVisible(record.available);
    if (m_checkBox) {
        m_checkBox->setEnabled(record.writable);
        m_checkBox->setChecked(record.boolValue);
    }
    connectBox();
    return true;
}

void CCheckBoxControl::updateParam(CRvMessagePtr message)
{
    const updateParamItemPtr item = itemFor(message, m_name);
    if (!item)
        return;
    // The message only announces the change: its item supplies type, writable and valid, while the
    // value itself is fetched from the device. A failed fetch or another type hides the row.
    bool value = false;
    if (m_device && m_device->getParamBoolValue(m_name, value) && item->type == PARAM_TYPE_BOOL) {
        disconnectBox();
        if (m_checkBox)
            m_checkBox->setEnabled(item->writable);
        setVisible(item->valid);
        if (m_checkBox)
            m_checkBox->setChecked(value);
        connectBox();
    } else {
        setVisible(false);
    }
}

// The state is a Qt check state, so 0 writes false and 2 (checked) writes true. A failed write is
// logged and the box keeps what the user chose. The slot tests the connection first; any other
// caller must make sure m_device is set.
void CCheckBoxControl::refreshCameraValue(int state)
{
    if (!m_device->setParamBoolValue(latin(m_name).constData(), state != 0))
        CONTROL_LOG("CCheckBoxControl::refreshCameraValue", "[ERROR] set %s %d fail", latin(m_name).constData(), state);
}

void CCheckBoxControl::onCheckboxChanged(int state)
{
    if (!connected(m_device) || state == -1)
        return;
    refreshCameraValue(state);
}

// ---------------------------------------------------------------- combo box

CComboBoxControl::CComboBoxControl(bool lock) : CFeatureControl(lock) {}

// The angle dialog is created without a parent, so no widget deletes it and the control has to.
CComboBoxControl::~CComboBoxControl()
{
    unbind();
    delete m_angleDlg;
}

void CComboBoxControl::connectWidgets()
{
    if (m_comboBox)
        connect(m_comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &CComboBoxControl::onComboBoxChanged, Qt::UniqueConnection);
    if (m_toolButton)
        connect(m_toolButton, &QToolButton::clicked, this, &CComboBoxControl::onToolButtonClicked, Qt::UniqueConnection);
}

void CComboBoxControl::disconnectWidgets()
{
    if (m_comboBox)
        disconnect(m_comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                   &CComboBoxControl::onComboBoxChanged);
    if (m_toolButton)
        disconnect(m_toolButton, &QToolButton::clicked, this, &CComboBoxControl::onToolButtonClicked);
}

// Undoes everything init attached to the current widgets. It must run before a widget member is
// reassigned, because each step finds its target through those members.
void CComboBoxControl::unbind()
{
    disconnectWidgets();
    if (m_comboBox)
        m_comboBox->removeEventFilter(this);
    unwatchNameLabel();
}

bool CComboBoxControl::init(const CRvDevicePtr& device, const QString& name, QLabel* nameLabel, QComboBox* comboBox,
                            QToolButton* toolButton)
{
    // The old tool button has to be disconnected before m_toolButton changes. The overload called
    // below unbinds again, which does nothing further, and leaves m_toolButton as set here, so the
    // new button gets connected there.
    unbind();
    m_toolButton = toolButton;
    return init(device, name, nameLabel, comboBox);
}

bool CComboBoxControl::init(const CRvDevicePtr& device, const QString& name, QLabel* nameLabel, QComboBox* comboBox)
{
    unbind();
    bindFeature(device, name, nameLabel);
    m_comboBox = comboBox;
    if (m_comboBox)
        m_comboBox->installEventFilter(this);
    // When the device does not offer the property, the widgets are hidden one by one and left
    // unconnected, and false tells the caller. The row container and m_shown are not touched on
    // this path.
    if (!m_device || !m_device->isPropertyVisibility(latin(name).constData())) {
        disconnectWidgets();
        if (m_comboBox)
            m_comboBox->hide();
        if (m_toolButton)
            m_toolButton->hide();
        if (m_nameLabel)
            m_nameLabel->hide();
        return false;
    }
    watchNameLabel();
    connectWidgets();
    return true;
}

void CComboBoxControl::setVisible(bool visible)
{
    showNameRow(visible);
    // A tool button takes the place of the combo box: with one bound, a visible row shows the
    // button and the box stays hidden.
    if (m_comboBox)
        m_comboBox->setVisible(visible && !m_toolButton);
    if (m_toolButton)
        m_toolButton->setVisible(visible);
}

bool CComboBoxControl::readCameraValue()
{
    SParamInfo record;
    if (!readRecord(m_device, m_name, record) || record.type != PARAM_TYPE_ENUM) {
        setVisible(false);
        return false;
    }
    // The index and the record must both be stored before retranslateUi, which builds the list
    // from them. Signals need no handling here, since retranslateUi drops the index connection
    // itself while it fills the box.
    m_currentIndex = findEntryIndex(record, symbolOf(record));
    mModeList = record;
    retranslateUi();
    if (m_comboBox)
        m_comboBox->setEnabled(record.writable);
    setVisible(record.available);
    return true;
}

void CComboBoxControl::updateParam(CRvMessagePtr message)
{
    const updateParamItemPtr item = itemFor(message, m_name);
    if (!item)
        return;
    SParamInfo record;
    if (!readRecord(m_device, m_name, record) || item->type != PARAM_TYPE_ENUM) {
        setVisible(false);
        return;
    }
    // From here the list and the selection change by program, so the slots are detached first. The
    // failure path above returns earlier and leaves the connections as they were.
    disconnectWidgets();
    mModeList = record;
    const int index = findEntryIndex(record, symbolOf(record));
    if (m_comboBox)
        m_comboBox->setEnabled(item->writable);
    setVisible(item->valid);
    // m_currentIndex also follows the user's own choice, so the message that echoes a write finds
    // the same index and skips this step.
    if (index != m_currentIndex) {
        m_currentIndex = index;
        if (m_comboBox)
            m_comboBox->setCurrentIndex(index);
    }
    retranslateUi();
    // retranslateUi has already reconnected the combo box; this call restores the tool button, and
    // the unique connection prevents a second link to the box.
    connectWidgets();
}

void CComboBoxControl::retranslateUi()
{
    // m_currentIndex is -1 until a read has succeeded, so an earlier language change or resize has
    // nothing to build and returns.
    if (!m_device || mModeList.type != PARAM_TYPE_ENUM || m_currentIndex == -1)
        return;
    const QString display = getDisplayName();
    QStringList entries;
    // The order of the camera's entries is kept, because the box position is the only link back to
    // the symbol. The translated text is for display and is never written.
    for (int i = 0; i < entryCount(mModeList); ++i)
        entries << m_device->translateChildName(m_name, entryOf(mModeList, i));
    if (m_comboBox) {
        // Refilling moves the current index. With three entries and index 2 selected, clear gives
        // -1 and addItems gives 0; a connected slot would take that 0 as a user choice, write
        // entry 0 to the camera and set m_currentIndex to 0, and the selection of 2 would be lost.
        disconnect(m_comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                   &CComboBoxControl::onComboBoxChanged);
        m_comboBox->clear();
        m_comboBox->addItems(entries);
        if (m_comboBox->currentIndex() != m_currentIndex)
            m_comboBox->setCurrentIndex(m_currentIndex);
    }
    showElided(m_nameLabel, display);
    if (m_comboBox)
        connect(m_comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &CComboBoxControl::onComboBoxChanged, Qt::UniqueConnection);
}

void CComboBoxControl::refreshCameraValue()
{
    // The camera receives its own symbol from the stored record, not the translated text in the
    // box.
    const QString symbol = entryOf(mModeList, m_currentIndex);
    if (!m_device->setParamEnumValue(latin(m_name).constData(), symbol))
        CONTROL_LOG("CComboBoxControl::refreshCameraValue", "[ERROR] set %s %s fail", latin(m_name).constData(),
                    latin(symbol).constData());
}

void CComboBoxControl::onComboBoxChanged(int index)
{
    if (!connected(m_device) || index == -1)
        return;
    if (index < entryCount(mModeList)) {
        // The index has to be stored before the call, since refreshCameraValue takes the symbol
        // from m_currentIndex.
        m_currentIndex = index;
        refreshCameraValue();
    } else {
        CONTROL_LOG("CComboBoxControl::onComboBoxChanged", "[ERROR] CComboBoxControl mModeList happen error");
    }
}

void CComboBoxControl::onToolButtonClicked()
{
    // The dialog is built on the first click and given the device then; later clicks show the same
    // dialog again, with what it still holds.
    if (!m_angleDlg) {
        m_angleDlg = new CCodeAngleFilterDlg(nullptr);
        m_angleDlg->setDevice(m_device);
    }
    m_angleDlg->show();
}

bool CComboBoxControl::eventFilter(QObject* watched, QEvent* event)
{
    // Swallowing the wheel keeps a scroll over the box from changing the selection, which would
    // write a new parameter value.
    if (watched && event && watched == m_comboBox && event->type() == QEvent::Wheel)
        return true;
    return CFeatureControl::eventFilter(watched, event);
}

// ---------------------------------------------------------------- radio buttons

CRadioButtonControl::CRadioButtonControl(bool lock) : CFeatureControl(lock) {}

CRadioButtonControl::~CRadioButtonControl() { unbind(); }

void CRadioButtonControl::connectGroup()
{
    // buttonClicked follows clicks and not setChecked, so selecting a button by program does not
    // reach the slot.
    if (m_group)
        connect(m_group, QOverload<int>::of(&QButtonGroup::buttonClicked), this, &CRadioButtonControl::onComboBoxChanged,
                Qt::UniqueConnection);
}

void CRadioButtonControl::disconnectGroup()
{
    if (m_group)
        disconnect(m_group, QOverload<int>::of(&QButtonGroup::buttonClicked), this,
                   &CRadioButtonControl::onComboBoxChanged);
}

void CRadioButtonControl::unbind()
{
    disconnectGroup();
    if (m_group)
        m_group->removeEventFilter(this);
    unwatchNameLabel();
}

bool CRadioButtonControl::init(const CRvDevicePtr& device, const QString& name, QLabel* nameLabel, QButtonGroup* group)
{
    unbind();
    bindFeature(device, name, nameLabel);
    m_group = group;
    if (m_group)
        m_group->installEventFilter(this);
    if (!m_device || !m_device->isPropertyVisibility(latin(name).constData())) {
        disconnectGroup();
        if (m_group)
            for (QAbstractButton* b : m_group->buttons())
                b->hide();
        if (m_nameLabel)
            m_nameLabel->hide();
        return false;
    }
    watchNameLabel();
    connectGroup();
    return true;
}

void CRadioButtonControl::setVisible(bool visible)
{
    showNameRow(visible);
    if (m_group)
        for (QAbstractButton* b : m_group->buttons())
            b->setVisible(visible);
}

bool CRadioButtonControl::readCameraValue()
{
    SParamInfo record;
    if (!readRecord(m_device, m_name, record) || record.type != PARAM_TYPE_ENUM) {
        setVisible(false);
        return false;
    }
    // Both members feed retranslateUi, which sets the button texts and checks the button of the
    // current entry, so they are stored first.
    m_currentId = findEntryIndex(record, symbolOf(record));
    m_record = record;
    retranslateUi();
    if (m_group)
        for (QAbstractButton* b : m_group->buttons())
            b->setEnabled(record.writable);
    // The radio kind takes its visibility from the writable flag: read-only entries are hidden.
    setVisible(record.writable);
    return true;
}

void CRadioButtonControl::updateParam(CRvMessagePtr message)
{
    const updateParamItemPtr item = itemFor(message, m_name);
    if (!item)
        return;
    QString symbol;
    if (!m_device || !m_device->getParamEnumValue(m_name, symbol) || item->type != PARAM_TYPE_ENUM) {
        setVisible(false);
        return;
    }
    // The entries are read afresh before the symbol is looked up, because the position found below
    // must belong to the list that the texts and later writes use.
    readRecord(m_device, m_name, m_record);
    if (m_group)
        for (QAbstractButton* b : m_group->buttons())
            b->setEnabled(item->writable);
    setVisible(item->writable);
    m_currentId = findEntryIndex(m_record, symbol);
    retranslateUi();
}

void CRadioButtonControl::retranslateUi()
{
    if (!m_device || m_record.type != PARAM_TYPE_ENUM || m_currentId == -1)
        return;
    const QString display = getDisplayName();
    disconnectGroup();
    if (m_group) {
        // Only ids 0 and 1 get a text. With one entry only button 0 is labelled; with three, the
        // third gets no text here, though its button is still checked below if the group has one
        // with id 2.
        for (int id = 0; id < 2 && id < entryCount(m_record); ++id)
            if (QAbstractButton* b = m_group->button(id))
                b->setText(m_device->translateChildName(m_name, entryOf(m_record, id)));
        if (m_group->checkedId() != m_currentId)
            if (QAbstractButton* b = m_group->button(m_currentId))
                b->setChecked(true);
    }
    connectGroup();
    showElided(m_nameLabel, display);
}

void CRadioButtonControl::refreshCameraValue(int id)
{
    const QString symbol = entryOf(m_record, id);
    if (!m_device->setParamEnumValue(latin(m_name).constData(), symbol))
        CONTROL_LOG("CRadioButtonControl::refreshCameraValue", "[ERROR] set %s %s fail", latin(m_name).constData(),
                    latin(symbol).constData());
}

void CRadioButtonControl::onComboBoxChanged(int id)
{
    if (!connected(m_device) || id == -1)
        return;
    // A button's id doubles as the position of its entry, so whoever fills the group must number
    // the buttons from 0 in the camera's order. An id without a button or beyond the list is
    // logged and not written.
    if (m_group && m_group->button(id) && id < entryCount(m_record)) {
        refreshCameraValue(id);
        m_currentId = id;
    } else {
        CONTROL_LOG("CRadioButtonControl::onComboBoxChanged", "[ERROR] RadioButtonGroup happen error");
    }
}

// ---------------------------------------------------------------- push button

CPushButtonControl::CPushButtonControl(bool lock)
    : CFeatureControl(lock),
      m_commands({QStringLiteral("AutoLight"), QStringLiteral("CodeTrain"), QStringLiteral("AutoTune"),
                  QStringLiteral("AutoFocus"), QStringLiteral("FocusDepthClick")})
{
}

CPushButtonControl::~CPushButtonControl()
{
    disconnectButton();
    if (m_button)
        m_button->removeEventFilter(this);
}

void CPushButtonControl::connectButton()
{
    if (m_button)
        connect(m_button, &QPushButton::clicked, this, &CPushButtonControl::onPushButtonClicked, Qt::UniqueConnection);
}

void CPushButtonControl::disconnectButton()
{
    if (m_button)
        disconnect(m_button, &QPushButton::clicked, this, &CPushButtonControl::onPushButtonClicked);
}

bool CPushButtonControl::init(const CRvDevicePtr& device, const QString& name, QLabel* nameLabel, QPushButton* button)
{
    // The old button is released before m_button is replaced; otherwise its clicks would still run
    // the command now bound to this control.
    disconnectButton();
    if (m_button)
        m_button->removeEventFilter(this);
    bindFeature(device, name, nameLabel);
    m_button = button;
    watchNameLabel();
    if (m_button) {
        m_button->setText(name);
        m_button->installEventFilter(this);
        fitButton();
    }
    connectButton();
    return true;
}

void CPushButtonControl::setVisible(bool visible)
{
    showNameRow(visible);
    if (m_button)
        m_button->setVisible(visible);
}

bool CPushButtonControl::readCameraValue()
{
    disconnectButton();
    const QByteArray name = latin(m_name);
    // A command has no value to show, so the property flags are asked instead of reading a record.
    // A command that exists but is unavailable is hidden, while one that is available but not
    // writable is shown disabled.
    if (!m_device || !m_device->isPropertyExist(name.constData()) || !m_device->isPropertyAvailable(name.constData())) {
        setVisible(false);
        return false;
    }
    retranslateUi();
    if (m_button)
        m_button->setEnabled(m_device->isPropertyWriteable(name.constData()));
    setVisible(true);
    connectButton();
    return true;
}

void CPushButtonControl::updateParam(CRvMessagePtr message)
{
    const updateParamItemPtr item = itemFor(message, m_name);
    if (!item)
        return;
    if (m_device && m_device->isParamReadable(m_name) && item->type == PARAM_TYPE_COMMAND) {
        disconnectButton();
        if (m_button)
            m_button->setEnabled(item->writable);
        setVisible(item->valid);
        retranslateUi();
        connectButton();
    } else {
        setVisible(false);
    }
}

void CPushButtonControl::retranslateUi()
{
    if (!m_device)
        return;
    const QString display = getDisplayName();
    showElided(m_nameLabel, display);
    if (m_button) {
        m_button->setText(display);
        fitButton();
    }
}

// Needs m_button set; the callers test it. The minimum is replaced and not merely raised, so a
// shorter caption after a language change lowers it again.
void CPushButtonControl::fitButton()
{
    m_button->setMinimumWidth(0);
    m_button->setMinimumWidth(m_button->sizeHint().width());
}

bool CPushButtonControl::eventFilter(QObject* watched, QEvent* event)
{
    // Both events can change how wide the caption is drawn, so the width is measured again. The
    // event is not consumed and still reaches the button.
    if (watched && event && watched == m_button
        && (event->type() == QEvent::Polish || event->type() == QEvent::FontChange))
        fitButton();
    return CFeatureControl::eventFilter(watched, event);
}

void CPushButtonControl::refreshCameraValue()
{
    // Commands in this list are not run here. They are handed on by signal with confirm set to
    // true, and the receiver has to carry them out; every other command goes straight to the
    // device.
    if (m_commands.contains(m_name)) {
        emit signPushButtonClicked(m_device, m_name, true);
        return;
    }
    if (!m_device->setParamCmdValue(latin(m_name).constData()))
        CONTROL_LOG("CPushButtonControl::refreshCameraValue", "[ERROR] set %s fail", latin(m_name).constData());
}

void CPushButtonControl::onPushButtonClicked()
{
    if (connected(m_device))
        refreshCameraValue();
}

// ---------------------------------------------------------------- label

CLabelControl::CLabelControl(QObject* parent) : CBaseControl(parent) {}

bool CLabelControl::init(const CRvDevicePtr& device, const QString& name, QLabel* nameLabel, QLabel* valueLabel)
{
    m_device = device;
    m_name = name;
    m_nameLabel = nameLabel;
    m_valueLabel = valueLabel;
    // Unlike the feature controls, this one sets no event filter and does not elide, so a resize
    // needs no new text.
    if (!nameLabel || !valueLabel)
        return false;
    m_nameLabel->setText(name);
    retranslateUi();
    return true;
}

void CLabelControl::setVisible(bool visible)
{
    showRow(visible);
    m_shown = visible;
}

// Switches the widgets only. m_shown changes in setVisible alone, so a feature that is merely
// unavailable or invalid for now disappears without altering what isShown reports.
void CLabelControl::showRow(bool visible)
{
    if (m_nameLabel) {
        m_nameLabel->setVisible(visible);
        setRowVisible(m_nameLabel, visible);
    }
    if (m_valueLabel)
        m_valueLabel->setVisible(visible);
}

void CLabelControl::showValue(const QString& raw)
{
    // The raw text is kept because retranslateUi looks up the translation by it. Callers run
    // retranslateUi afterwards, which replaces the raw text on screen.
    m_rawValue = raw;
    if (m_valueLabel)
        m_valueLabel->setText(raw);
}

namespace {
QString boolText(bool value)
{
    return value ? QCoreApplication::translate("CLabelControl", "True")
                 : QCoreApplication::translate("CLabelControl", "False");
}
} // namespace

bool CLabelControl::readCameraValue()
{
    SParamInfo record;
    if (!readRecord(m_device, m_name, record)) {
        setVisible(false);
        return false;
    }
    // Each type becomes text in its own way; floats get two decimals, so 2 shows as "2.00" and
    // 3.14159 as "3.14". A type without a case, such as a command, leaves the previous value in
    // place.
    switch (record.type) {
    case PARAM_TYPE_INT: showValue(QString::number(record.intValue)); break;
    case PARAM_TYPE_FLOAT: showValue(QString::number(record.floatValue, 'f', 2)); break;
    case PARAM_TYPE_ENUM: showValue(symbolOf(record)); break;
    case PARAM_TYPE_BOOL: showValue(boolText(record.boolValue)); break;
    case PARAM_TYPE_STRING:
        showValue(QString::fromLocal8Bit(record.stringValue, static_cast<int>(strnlen(record.stringValue, PARAM_TEXT_LEN))));
        break;
    default: break;
    }
    showRow(record.available);
    retranslateUi();
    return true;
}

void CLabelControl::updateParam(CRvMessagePtr message)
{
    const updateParamItemPtr item = itemFor(message, m_name);
    // Several devices can have a feature of the same name, so the message must also come from the
    // device bound here.
    if (!item || !m_device || message->getDevice() != m_device)
        return;
    switch (item->type) {
    case PARAM_TYPE_INT: {
        int64_t v = 0;
        m_device->getParamIntValue(m_name, v);
        showValue(QString::number(v));
        break;
    }
    case PARAM_TYPE_FLOAT: {
        double v = 0;
        m_device->getParamDoubleValue(m_name, v);
        showValue(QString::number(v, 'f', 2));
        break;
    }
    case PARAM_TYPE_ENUM: {
        QString v;
        m_device->getParamEnumValue(m_name, v);
        showValue(v);
        break;
    }
    case PARAM_TYPE_BOOL: {
        bool v = false;
        m_device->getParamBoolValue(m_name, v);
        showValue(boolText(v));
        break;
    }
    case PARAM_TYPE_STRING: {
        QString v;
        m_device->getParamStringValue(m_name, v);
        showValue(v);
        break;
    }
    default: break;
    }
    showRow(item->valid);
    retranslateUi();
}

void CLabelControl::retranslateUi()
{
    if (!m_device)
        return;
    if (m_nameLabel) {
        // Plain feature name: the selector-bound variant's entry never shows here.
        const QString display = m_device->translateName(m_name);
        m_nameLabel->setText(display);
        m_nameLabel->setToolTip(display);
    }
    if (m_valueLabel) {
        // Starting from the raw value and not from the label's text lets this run any number of
        // times without translating a translation.
        const QString value = m_device->translateChildName(m_name, m_rawValue);
        m_valueLabel->setText(value);
        m_valueLabel->setToolTip(value);
    }
}

QString CLabelControl::getDisplayName() { return m_device ? m_device->translateName(m_name) : m_name; }

void CLabelControl::refreshCameraValue()
{
    if (m_device && !m_device->setParamCmdValue(latin(m_name).constData()))
        CONTROL_LOG("CLabelControl::refreshCameraValue", "[ERROR] set %s fail", latin(m_name).constData());
}

// ---------------------------------------------------------------- caption

CLabelShowControl::CLabelShowControl() = default;

void CLabelShowControl::init(const CRvDevicePtr& device, QLabel* caption, const QString& key, const QString& subKey)
{
    m_device = device;
    m_caption = caption;
    m_key = key;
    m_subKey = subKey;
    retranslateUi();
}

void CLabelShowControl::retranslateUi()
{
    if (!m_caption || !m_device)
        return;
    QString text = m_device->translateName(m_key);
    // Without a sub key the caption is the translated key itself. With one it becomes the
    // translated entry followed by the suffix, and the key's own translation is dropped.
    if (!m_subKey.isEmpty()) {
        const QString entry = m_device->translateChildName(m_key, m_subKey);
        // The empty checks come first because back and front need at least one character. In
        // "Line1" the last character is a digit, which is not Han script, so a space is added; an
        // entry that already ends in a space gets no second one, and an empty entry leaves the
        // suffix alone.
        const QString suffix = QCoreApplication::translate("CControl", "Config");
        // Words of an alphabet are spaced ("Line1 Config"); Chinese ones are not.
        const bool spaced = !entry.isEmpty() && !suffix.isEmpty() && entry.back().script() != QChar::Script_Han &&
                            suffix.front().script() != QChar::Script_Han && !entry.back().isSpace();
        text = entry + (spaced ? QStringLiteral(" ") : QString()) + suffix;
    }
    m_caption->setText(text);
    m_caption->setToolTip(text);
    // A caption without text leaves no empty row behind.
    setRowVisible(m_caption, !text.isEmpty());
}
