/*
 * Builds the widgets that edit property values in place (spin box, combo box, line edit and
 * command button) and keeps them in step with their managers. Each factory records which editor
 * belongs to which property. Manager signals look up the open editors there and update them with
 * their signals blocked, so an update does not come back as an edit. In the other direction a slot
 * finds the editor through sender(), maps it to its property and writes to the manager. An editor
 * leaves the record when its destroyed signal arrives.
 */
#include "qteditorfactory.h"

#include "EditorBookkeeping.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <cmath>
#include <utility>

using propertybrowser::EditorBookkeeping;

namespace {
// Works on a list fetched beforehand and cuts the editor's outgoing connections first, so that
// destroyed does not call back into the bookkeeping while the loop runs.
template <class Editor>
void deleteAll(EditorBookkeeping<Editor>& editors)
{
    const QList<Editor*> open = editors.allEditors();
    for (Editor* editor : open) {
        QObject::disconnect(editor, nullptr, nullptr, nullptr);
        delete editor;
    }
}
} // namespace

// ---- QtDoubleSpinBoxFactory -------------------------------------------------------

QtDoubleSpinBoxFactory::QtDoubleSpinBoxFactory(QObject* parent)
    : QtAbstractEditorFactory<QtDoublePropertyManager>(parent), m_editors(new EditorBookkeeping<QDoubleSpinBox>)
{
}

QtDoubleSpinBoxFactory::~QtDoubleSpinBoxFactory() { deleteAll(*m_editors); }

// These connections carry changes from the manager to editors that are already open; createEditor
// reads the same five settings once for a new editor.
void QtDoubleSpinBoxFactory::connectPropertyManager(QtDoublePropertyManager* manager)
{
    connect(manager, &QtDoublePropertyManager::valueChanged, this, &QtDoubleSpinBoxFactory::slotPropertyChanged);
    connect(manager, &QtDoublePropertyManager::rangeChanged, this, &QtDoubleSpinBoxFactory::slotRangeChanged);
    connect(manager, &QtDoublePropertyManager::singleStepChanged, this, &QtDoubleSpinBoxFactory::slotSingleStepChanged);
    connect(manager, &QtDoublePropertyManager::decimalsChanged, this, &QtDoubleSpinBoxFactory::slotDecimalsChanged);
    connect(manager, &QtDoublePropertyManager::readOnlyChanged, this, &QtDoubleSpinBoxFactory::slotReadOnlyChanged);
}

void QtDoubleSpinBoxFactory::disconnectPropertyManager(QtDoublePropertyManager* manager)
{
    // The null signal and slot match every connection from this manager to the factory, so a
    // signal added to connectPropertyManager needs no change here.
    disconnect(manager, nullptr, this, nullptr);
}

// The order of the setters matters. The spin box rounds limits and value to its decimals and
// bounds the value to its range, so decimals come first and the value last. With the stock range
// of 0 to 99.99, a value of 150 set before setRange would end up as 99.99.
QWidget* QtDoubleSpinBoxFactory::createEditor(QtDoublePropertyManager* manager, QtProperty* property, QWidget* parent)
{
    QDoubleSpinBox* editor = m_editors->create(property, parent);
    editor->setSingleStep(manager->singleStep(property));
    editor->setDecimals(manager->decimals(property));
    editor->setRange(manager->minimum(property), manager->maximum(property));
    editor->setValue(manager->value(property));
    // Without keyboard tracking the spin box does not announce each half-typed number as a new
    // value.
    editor->setKeyboardTracking(false);
    editor->setReadOnly(manager->isReadOnly(property));
    // Compared with what the spin box shows, so a camera value that the spin box
    // bounds or rounds is not written back by merely leaving the editor.
    m_lastValue = editor->value();
    // Leaves the context menu event to the parent widget instead of opening the spin box's own
    // menu.
    editor->setContextMenuPolicy(Qt::NoContextMenu);
    // Connected after the initial values are set, and only to the end of editing, so stepping
    // through values does not write each of them to the manager.
    connect(editor, &QDoubleSpinBox::editingFinished, this, &QtDoubleSpinBoxFactory::onEditFinished);
    connect(editor, &QObject::destroyed, this, &QtDoubleSpinBoxFactory::slotEditorDestroyed);
    return editor;
}

// Commits the edit when focus leaves. Return also raises editingFinished, but the editor still has
// focus then, so the slot returns early and the editor stays open with nothing written.
void QtDoubleSpinBoxFactory::onEditFinished()
{
    auto* editor = qobject_cast<QDoubleSpinBox*>(sender());
    if (!editor || editor->hasFocus())
        return;
    QtProperty* property = m_editors->property(editor);
    // The tolerance absorbs floating-point noise. With 2 decimals a stored 1.23456 is shown, and
    // remembered, as 1.23: leaving the editor untouched gives a difference of 0 and no write,
    // while typing 1.24 gives 0.01 and writes 1.24.
    if (property && std::fabs(m_lastValue - editor->value()) > 1e-6) {
        if (QtDoublePropertyManager* manager = propertyManager(property))
            manager->setValue(property, editor->value(), true);
    }
    // Once per editor: a second editingFinished must not write again.
    disconnect(editor, &QDoubleSpinBox::editingFinished, this, &QtDoubleSpinBoxFactory::onEditFinished);
    // Deletion waits for the event loop, because the editor is still in the middle of emitting the
    // signal that led here.
    editor->deleteLater();
}

void QtDoubleSpinBoxFactory::slotPropertyChanged(QtProperty* property, double value)
{
    for (QDoubleSpinBox* editor : m_editors->editors(property)) {
        if (editor->value() != value) {
            // Keeps the programmatic change from being announced as if the user had made it.
            const QSignalBlocker block(editor);
            editor->setValue(value);
        }
    }
}

void QtDoubleSpinBoxFactory::slotRangeChanged(QtProperty* property, double minimum, double maximum)
{
    for (QDoubleSpinBox* editor : m_editors->editors(property)) {
        const QSignalBlocker block(editor);
        // setRange also bounds the number on show. The blocker keeps that silent, and the
        // manager's value is not touched here.
        editor->setRange(minimum, maximum);
    }
}

void QtDoubleSpinBoxFactory::slotSingleStepChanged(QtProperty* property, double step)
{
    for (QDoubleSpinBox* editor : m_editors->editors(property)) {
        const QSignalBlocker block(editor);
        editor->setSingleStep(step);
    }
}

void QtDoubleSpinBoxFactory::slotDecimalsChanged(QtProperty* property, int decimals)
{
    for (QDoubleSpinBox* editor : m_editors->editors(property)) {
        const QSignalBlocker block(editor);
        // Fewer decimals round the number on show: 1.236 becomes 1.24 when going from 3 to 2.
        editor->setDecimals(decimals);
    }
}

void QtDoubleSpinBoxFactory::slotReadOnlyChanged(QtProperty* property, bool readOnly)
{
    for (QDoubleSpinBox* editor : m_editors->editors(property)) {
        const QSignalBlocker block(editor);
        editor->setReadOnly(readOnly);
    }
}

void QtDoubleSpinBoxFactory::slotSetValue(double value)
{
    auto* editor = qobject_cast<QDoubleSpinBox*>(sender());
    QtProperty* property = editor ? m_editors->property(editor) : nullptr;
    if (QtDoublePropertyManager* manager = propertyManager(property))
        manager->setValue(property, value);
}

// destroyed is emitted from ~QObject, when the object is no longer a QDoubleSpinBox and
// qobject_cast would give null. The bare pointer is therefore handed on as a key.
void QtDoubleSpinBoxFactory::slotEditorDestroyed(QObject* object) { m_editors->forget(object); }

// ---- QtEnumEditorFactory ---------------------------------------------------------

QtEnumEditorFactory::QtEnumEditorFactory(QObject* parent)
    : QtAbstractEditorFactory<QtEnumPropertyManager>(parent), m_editors(new EditorBookkeeping<QComboBox>)
{
}

QtEnumEditorFactory::~QtEnumEditorFactory() { deleteAll(*m_editors); }

// Affects editors created from now on; open ones stay as they are. An empty maker, or one that
// returns null, leads to a plain QComboBox.
void QtEnumEditorFactory::setComboMaker(ComboMaker maker) { m_makeCombo = std::move(maker); }

void QtEnumEditorFactory::connectPropertyManager(QtEnumPropertyManager* manager)
{
    connect(manager, &QtEnumPropertyManager::valueChanged, this, &QtEnumEditorFactory::slotPropertyChanged);
    connect(manager, &QtEnumPropertyManager::enumNamesChanged, this, &QtEnumEditorFactory::slotEnumNamesChanged);
    connect(manager, &QtEnumPropertyManager::enumIconsChanged, this, &QtEnumEditorFactory::slotEnumIconsChanged);
}

void QtEnumEditorFactory::disconnectPropertyManager(QtEnumPropertyManager* manager)
{
    disconnect(manager, nullptr, this, nullptr);
}

// Rebuilds the whole list from the manager's current state and then restores the index. The
// blocker is essential: clear() and the first addItem change the current index. For names A, B, C
// and value 2 it goes to -1, then 0, then 2, and without the blocker the first two would be
// written to the manager through slotSetValue.
void QtEnumEditorFactory::fill(QComboBox* editor, QtEnumPropertyManager* manager, QtProperty* property)
{
    const QSignalBlocker block(editor);
    editor->clear();
    const QStringList names = manager->enumNames(property);
    const QMap<int, QIcon> icons = manager->enumIcons(property);
    for (int i = 0; i < names.size(); ++i)
        editor->addItem(icons.value(i), names.at(i));
    editor->setCurrentIndex(manager->value(property));
}

QWidget* QtEnumEditorFactory::createEditor(QtEnumPropertyManager* manager, QtProperty* property, QWidget* parent)
{
    QComboBox* editor = m_makeCombo ? m_makeCombo(parent) : nullptr;
    if (!editor)
        editor = new QComboBox(parent);
    // The combo box may come from the maker, so it is registered by add() instead of being built
    // by the bookkeeping's create().
    m_editors->add(property, editor);
    m_lastIndex = manager->value(property);
    editor->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Together with the size policy this lets the combo box shrink to the width of the cell
    // instead of demanding room for its longest name.
    editor->setMinimumContentsLength(1);
    editor->view()->setTextElideMode(Qt::ElideRight);
    fill(editor, manager, property);
    // The filter has to be on the combo box itself, as eventFilter acts on its wheel and focus
    // events.
    editor->installEventFilter(this);
    connect(editor, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &QtEnumEditorFactory::slotSetValue);
    connect(editor, &QObject::destroyed, this, &QtEnumEditorFactory::slotEditorDestroyed);
    return editor;
}

// Handles two events of the combo boxes: a wheel turn without focus is swallowed, and loss of
// focus commits an index that has not been written yet. Other events go on to the base class.
bool QtEnumEditorFactory::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<QComboBox*>(object);
    if (!editor)
        return QtAbstractEditorFactory<QtEnumPropertyManager>::eventFilter(object, event);
    // Scrolling the view with the pointer over an unfocused combo box must not change its value.
    if (event->type() == QEvent::Wheel && !editor->hasFocus())
        return true;
    if (event->type() == QEvent::FocusOut) {
        const int index = editor->currentIndex();
        // slotSetValue has already stored a normal choice in m_lastIndex, so choosing 2 and then
        // leaving finds 2 == 2 and writes nothing a second time.
        if (index != m_lastIndex) {
            m_lastIndex = index;
            QtProperty* property = m_editors->property(editor);
            if (QtEnumPropertyManager* manager = propertyManager(property))
                manager->setValue(property, index, true);
        }
        // Returning false lets the combo box process its own focus loss.
        return false;
    }
    return QtAbstractEditorFactory<QtEnumPropertyManager>::eventFilter(object, event);
}

void QtEnumEditorFactory::slotPropertyChanged(QtProperty* property, int value)
{
    for (QComboBox* editor : m_editors->editors(property)) {
        // Unblocked, currentIndexChanged would run slotSetValue and send the manager's own value
        // back to it.
        const QSignalBlocker block(editor);
        editor->setCurrentIndex(value);
    }
}

// Ignores the names in the signal and refills from the manager. That also picks up an index that
// setEnumNames moved, for which no valueChanged is emitted.
void QtEnumEditorFactory::slotEnumNamesChanged(QtProperty* property, const QStringList&)
{
    QtEnumPropertyManager* manager = propertyManager(property);
    if (!manager)
        return;
    for (QComboBox* editor : m_editors->editors(property))
        fill(editor, manager, property);
}

void QtEnumEditorFactory::slotEnumIconsChanged(QtProperty* property, const QMap<int, QIcon>&)
{
    // The empty list is only a filler, since the called slot reads names and icons from the
    // manager.
    slotEnumNamesChanged(property, QStringList());
}

void QtEnumEditorFactory::slotSetValue(int value)
{
    auto* editor = qobject_cast<QComboBox*>(sender());
    QtProperty* property = editor ? m_editors->property(editor) : nullptr;
    if (QtEnumPropertyManager* manager = propertyManager(property)) {
        // Remembered here so that the focus-out check in eventFilter sees this index as already
        // written.
        m_lastIndex = value;
        manager->setValue(property, value, true);
    }
}

void QtEnumEditorFactory::slotEditorDestroyed(QObject* object) { m_editors->forget(object); }

// ---- QtLineEditFactory ----------------------------------------------------------

QtLineEditFactory::QtLineEditFactory(QObject* parent)
    : QtAbstractEditorFactory<QtStringPropertyManager>(parent), m_editors(new EditorBookkeeping<QLineEdit>)
{
}

QtLineEditFactory::~QtLineEditFactory() { deleteAll(*m_editors); }

void QtLineEditFactory::connectPropertyManager(QtStringPropertyManager* manager)
{
    connect(manager, &QtStringPropertyManager::valueChanged, this, &QtLineEditFactory::slotPropertyChanged);
    connect(manager, &QtStringPropertyManager::regExpChanged, this, &QtLineEditFactory::slotRegExpChanged);
    connect(manager, &QtStringPropertyManager::echoModeChanged, this, &QtLineEditFactory::slotEchoModeChanged);
    connect(manager, &QtStringPropertyManager::readOnlyChanged, this, &QtLineEditFactory::slotReadOnlyChanged);
}

void QtLineEditFactory::disconnectPropertyManager(QtStringPropertyManager* manager)
{
    disconnect(manager, nullptr, this, nullptr);
}

// The maximum length is set before the text, so an overlong value is cut when it is shown. setText
// does not consult the validator: a stored value that does not match still appears, but the line
// edit raises no editingFinished while its text is unacceptable, so it is not written back.
QWidget* QtLineEditFactory::createEditor(QtStringPropertyManager* manager, QtProperty* property, QWidget* parent)
{
    QLineEdit* editor = m_editors->create(property, parent);
    editor->setEchoMode(manager->echoMode(property));
    editor->setReadOnly(manager->isReadOnly(property));
    const QRegularExpression re = manager->regExp(property);
    // The validator is a child of the editor and is deleted with it.
    if (!re.pattern().isEmpty() && re.isValid())
        editor->setValidator(new QRegularExpressionValidator(re, editor));
    // Zero or less means no limit of its own, and the line edit keeps Qt's default maximum.
    if (property->maxLength() > 0)
        editor->setMaxLength(property->maxLength());
    editor->setText(manager->value(property));
    editor->setContextMenuPolicy(Qt::NoContextMenu);
    connect(editor, &QLineEdit::editingFinished, this, &QtLineEditFactory::slotEditingFinished);
    connect(editor, &QObject::destroyed, this, &QtLineEditFactory::slotEditorDestroyed);
    return editor;
}

void QtLineEditFactory::slotEditingFinished()
{
    if (auto* editor = qobject_cast<QLineEdit*>(sender())) {
        // The stock write slot reads its property from the sender.
        slotSetValue(editor->text());
    }
}

// Works only while a signal from a line edit is being handled, because sender() supplies the
// editor. The direct call from slotEditingFinished meets this, as it runs inside that slot.
void QtLineEditFactory::slotSetValue(const QString& value)
{
    auto* editor = qobject_cast<QLineEdit*>(sender());
    QtProperty* property = editor ? m_editors->property(editor) : nullptr;
    if (QtStringPropertyManager* manager = propertyManager(property))
        manager->setValue(property, value, true);
}

void QtLineEditFactory::slotPropertyChanged(QtProperty* property, const QString& value)
{
    for (QLineEdit* editor : m_editors->editors(property)) {
        // setText moves the cursor to the end and drops the undo history, so an editor that
        // already shows this text is left alone.
        if (editor->text() != value) {
            const QSignalBlocker block(editor);
            editor->setText(value);
        }
    }
}

void QtLineEditFactory::slotRegExpChanged(QtProperty* property, const QRegularExpression& regExp)
{
    for (QLineEdit* editor : m_editors->editors(property)) {
        const QSignalBlocker block(editor);
        // setValidator does not delete the validator it replaces. The old one is kept in hand and
        // deleted once the editor no longer uses it; otherwise each change would leave another
        // child on the editor until it closes.
        const QValidator* old = editor->validator();
        editor->setValidator(regExp.isValid() && !regExp.pattern().isEmpty()
                                 ? new QRegularExpressionValidator(regExp, editor)
                                 : nullptr);
        delete old;
    }
}

void QtLineEditFactory::slotEchoModeChanged(QtProperty* property, int mode)
{
    for (QLineEdit* editor : m_editors->editors(property)) {
        const QSignalBlocker block(editor);
        editor->setEchoMode(static_cast<QLineEdit::EchoMode>(mode));
    }
}

void QtLineEditFactory::slotReadOnlyChanged(QtProperty* property, bool readOnly)
{
    for (QLineEdit* editor : m_editors->editors(property)) {
        const QSignalBlocker block(editor);
        editor->setReadOnly(readOnly);
    }
}

void QtLineEditFactory::slotEditorDestroyed(QObject* object) { m_editors->forget(object); }

// ---- myPushButton / QtPushButtonFactory ------------------------------------------------

myPushButton::myPushButton(QWidget* parent) : QWidget(parent), m_button(new QPushButton(this)), m_label(new QLabel(this))
{
    setObjectName(QStringLiteral("myPushButton"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(3, 0, 3, 0);
    layout->setSpacing(0);
    // Button and label share one row, and showDone shows one of them at a time; a hidden widget
    // takes no room in the layout.
    layout->addWidget(m_button);
    layout->addWidget(m_label);
    m_label->setText(QStringLiteral("{Executing}"));
    m_label->setStyleSheet(QStringLiteral("background: #E9E7E3;"));
    m_label->hide();
    m_button->setDefault(true);
    // Focus given to the container goes to the button, so the keyboard can trigger it.
    setFocusProxy(m_button);
}

// Swaps the button for the label while a command runs, which also means it cannot be clicked again
// in that time.
void myPushButton::showDone(bool done)
{
    m_button->setVisible(done);
    m_label->setVisible(!done);
    if (done)
        m_button->setDefault(true);
}

QtPushButtonFactory::QtPushButtonFactory(QObject* parent)
    : QtAbstractEditorFactory<QtStringPropertyManager>(parent), m_editors(new EditorBookkeeping<myPushButton>)
{
}

QtPushButtonFactory::~QtPushButtonFactory() { deleteAll(*m_editors); }

// Only the caption is followed; expression, echo mode and read-only state are not applied to a
// button.
void QtPushButtonFactory::connectPropertyManager(QtStringPropertyManager* manager)
{
    connect(manager, &QtStringPropertyManager::valueChanged, this, &QtPushButtonFactory::slotPropertyChanged);
}

void QtPushButtonFactory::disconnectPropertyManager(QtStringPropertyManager* manager)
{
    // Names the one connection made above, so a signal added there has to be added here as well.
    disconnect(manager, &QtStringPropertyManager::valueChanged, this, &QtPushButtonFactory::slotPropertyChanged);
}

QWidget* QtPushButtonFactory::createEditor(QtStringPropertyManager* manager, QtProperty* property, QWidget* parent)
{
    myPushButton* editor = m_editors->create(property, parent);
    // A command may already be running when its editor is opened, so the state is taken from the
    // property and not assumed.
    editor->showDone(property->isCommandDone());
    editor->button()->setText(manager->value(property));
    connect(editor, &QObject::destroyed, this, &QtPushButtonFactory::slotEditorDestroyed);
    connect(editor->button(), &QPushButton::clicked, this, &QtPushButtonFactory::slotClick);
    return editor;
}

// The sender is the inner QPushButton, while the bookkeeping knows the surrounding myPushButton.
// The open editors are therefore searched for the one that holds this button, and the search ends
// at the first match.
void QtPushButtonFactory::slotClick(bool state)
{
    for (myPushButton* editor : m_editors->allEditors()) {
        if (editor->button() != sender())
            continue;
        QtProperty* property = m_editors->property(editor);
        if (QtStringPropertyManager* manager = propertyManager(property))
            manager->click(property, state);
        return;
    }
}

void QtPushButtonFactory::slotPropertyChanged(QtProperty* property, const QString& value)
{
    for (myPushButton* editor : m_editors->editors(property)) {
        if (editor->button()->text() == value)
            continue;
        const QSignalBlocker block(editor);
        editor->button()->setText(value);
    }
}

// Stores the state first, then announces it, so that views repainting on propertyChanged read the
// new one. Editors already open are switched last. Nothing happens for a property whose manager
// this factory does not find.
void QtPushButtonFactory::setCommandDone(QtProperty* property, bool done)
{
    if (!propertyManager(property))
        return;
    property->setCommandDone(done);
    emit property->propertyManager()->propertyChanged(property);
    for (myPushButton* editor : m_editors->editors(property))
        editor->showDone(done);
}

void QtPushButtonFactory::slotEditorDestroyed(QObject* object) { m_editors->forget(object); }
