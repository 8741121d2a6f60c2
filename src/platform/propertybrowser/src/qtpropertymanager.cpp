/*
 * Keeps the data behind four kinds of property: groups, doubles, enums and strings. Apart from
 * groups, which hold no value, each manager maps a QtProperty pointer to a Data record in
 * m_values; initializeProperty creates the record, uninitializeProperty drops it, and a setter
 * called for a property without a record does nothing. With the exception of setEnumIcons, a
 * setter whose result equals what is stored sends no signal. A change is stored before it is
 * announced, so a slot that reads back sees the new state. propertyChanged is the general notice,
 * while the other signals carry the new setting itself.
 */
#include "qtpropertymanager.h"

#include <QLocale>

#include <cmath>
#include <limits>

using propertybrowser::assertGuiThread;

namespace {
// A regular expression that holds a value: valid and matching the whole text.
bool acceptedBy(const QRegularExpression& re, const QString& text)
{
    // An empty or broken pattern imposes no constraint, so any text passes instead of the property
    // becoming impossible to set.
    if (re.pattern().isEmpty() || !re.isValid())
        return true;
    // match() alone is content with a hit anywhere in the text: with the pattern [0-9]+ it would
    // accept 12a because of its first two characters. The anchored form accepts 12 and rejects
    // 12a. The options are copied over because the rebuilt expression would otherwise lose
    // settings such as case-insensitive matching.
    const QRegularExpression whole(QRegularExpression::anchoredPattern(re.pattern()), re.patternOptions());
    return whole.match(text).hasMatch();
}
} // namespace

// ---- QtGroupPropertyManager ------------------------------------------------------

QtGroupPropertyManager::QtGroupPropertyManager(QObject* parent) : QtAbstractPropertyManager(parent) {}
// clear() is called in each manager's own destructor because virtual calls made later, from the
// base destructor, would no longer reach the overrides of the derived class, and its members would
// be gone by then.
QtGroupPropertyManager::~QtGroupPropertyManager() { clear(); }
// Groups are headings without data, which is why the two hooks below have nothing to create or
// drop.
bool QtGroupPropertyManager::hasValue(const QtProperty*) const { return false; }
void QtGroupPropertyManager::initializeProperty(QtProperty*) {}
void QtGroupPropertyManager::uninitializeProperty(QtProperty*) {}

// ---- QtDoublePropertyManager ------------------------------------------------------

QtDoublePropertyManager::QtDoublePropertyManager(QObject* parent) : QtAbstractPropertyManager(parent) {}
QtDoublePropertyManager::~QtDoublePropertyManager() { clear(); }

// The getters rely on the container's value(), which returns a default-constructed Data for a
// property it does not hold. They need no check and never add an entry, but a caller cannot tell
// such defaults from settings that were really stored.
double QtDoublePropertyManager::value(const QtProperty* p) const { return m_values.value(p).value; }
double QtDoublePropertyManager::minimum(const QtProperty* p) const { return m_values.value(p).minimum; }
double QtDoublePropertyManager::maximum(const QtProperty* p) const { return m_values.value(p).maximum; }
double QtDoublePropertyManager::singleStep(const QtProperty* p) const { return m_values.value(p).singleStep; }
int QtDoublePropertyManager::decimals(const QtProperty* p) const { return m_values.value(p).decimals; }
bool QtDoublePropertyManager::isReadOnly(const QtProperty* p) const { return m_values.value(p).readOnly; }

// Formats with the default locale and a fixed number of places: 3.14159 with two decimals reads
// 3.14, or 3,14 where the locale uses a comma. Only the text is rounded; the stored value keeps
// its full precision.
QString QtDoublePropertyManager::valueText(const QtProperty* property) const
{
    const auto it = m_values.constFind(property);
    if (it == m_values.constEnd())
        return QString();
    return QLocale().toString(it->value, 'f', it->decimals);
}

void QtDoublePropertyManager::setValue(QtProperty* property, double value) { setValue(property, value, true); }

// The third argument lets a caller hold back valueChanged; propertyChanged is sent either way, so
// views still refresh.
void QtDoublePropertyManager::setValue(QtProperty* property, double value, bool emitValueChanged)
{
    assertGuiThread("QtDoublePropertyManager::setValue");
    auto it = m_values.find(property);
    // The comparison is exact, without a tolerance: setting 0.1 + 0.2 over a stored 0.3 counts as
    // a change.
    if (it == m_values.end() || it->value == value)
        return;
    it->value = value;
    emit propertyChanged(property);
    if (emitValueChanged)
        emit valueChanged(property, value);
}

void QtDoublePropertyManager::setSingleStep(QtProperty* property, double step)
{
    auto it = m_values.find(property);
    if (it == m_values.end())
        return;
    // Negative steps become 0 before the comparison below, so passing -5 when the step is already
    // 0 sends no signal.
    if (step < 0)
        step = 0;
    if (it->singleStep == step)
        return;
    it->singleStep = step;
    // propertyChanged is left out because the step has no influence on the text that valueText
    // builds.
    emit singleStepChanged(property, step);
}

void QtDoublePropertyManager::setDecimals(QtProperty* property, int decimals)
{
    auto it = m_values.find(property);
    if (it == m_values.end())
        return;
    // Clamped before the comparison: a request for 20 becomes 13, and repeating it is then
    // recognised as no change.
    decimals = qBound(0, decimals, 13);
    if (it->decimals == decimals)
        return;
    it->decimals = decimals;
    emit decimalsChanged(property, decimals);
    // The number of places is part of valueText, so the shown text can change although the value
    // did not.
    emit propertyChanged(property);
}

void QtDoublePropertyManager::setReadOnly(QtProperty* property, bool readOnly)
{
    auto it = m_values.find(property);
    if (it == m_values.end() || it->readOnly == readOnly)
        return;
    it->readOnly = readOnly;
    emit propertyChanged(property);
    emit readOnlyChanged(property, readOnly);
}

// Shared last step of setMinimum and setMaximum. The caller must already have stored both bounds
// with minimum <= maximum, since qBound requires that order. data is a reference to the record in
// m_values, so the bounded value is written straight into it. With a range of 0 to 10 a value of
// 12 becomes 10, while 7 stays and only rangeChanged is sent.
void QtDoublePropertyManager::moveValueIntoRange(QtProperty* property, Data& data)
{
    const double bounded = qBound(data.minimum, data.value, data.maximum);
    // The range is announced ahead of the value, so a listener that limits its own input knows the
    // new bounds before the bounded value reaches it.
    emit rangeChanged(property, data.minimum, data.maximum);
    if (bounded == data.value)
        return;
    data.value = bounded;
    emit propertyChanged(property);
    emit valueChanged(property, bounded);
}

void QtDoublePropertyManager::setMinimum(QtProperty* property, double minimum)
{
    assertGuiThread("QtDoublePropertyManager::setMinimum");
    auto it = m_values.find(property);
    if (it == m_values.end() || it->minimum == minimum)
        return;
    it->minimum = minimum;
    // A minimum above the maximum pushes the maximum up: with a range of 0 to 10, setMinimum(15)
    // gives 15 to 15. This keeps the bounds in order for the qBound call in moveValueIntoRange.
    if (it->maximum < minimum)
        it->maximum = minimum;
    moveValueIntoRange(property, *it);
}

void QtDoublePropertyManager::setMaximum(QtProperty* property, double maximum)
{
    assertGuiThread("QtDoublePropertyManager::setMaximum");
    auto it = m_values.find(property);
    if (it == m_values.end() || it->maximum == maximum)
        return;
    it->maximum = maximum;
    // Mirror case of setMinimum: with a range of 5 to 10, setMaximum(3) gives 3 to 3.
    if (it->minimum > maximum)
        it->minimum = maximum;
    moveValueIntoRange(property, *it);
}

void QtDoublePropertyManager::setRange(QtProperty* property, double minimum, double maximum)
{
    assertGuiThread("QtDoublePropertyManager::setRange");
    auto it = m_values.find(property);
    if (it == m_values.end())
        return;
    // Bounds passed the wrong way round are swapped before they are compared, so (10, 2) is stored
    // as 2 to 10 and is no change if that range is already set.
    if (maximum < minimum)
        std::swap(minimum, maximum);
    if (it->minimum == minimum && it->maximum == maximum)
        return;
    it->minimum = minimum;
    it->maximum = maximum;
    emit rangeChanged(property, minimum, maximum);
}

// insert() replaces an existing record, so initialising a property a second time puts all its
// settings back to the defaults.
void QtDoublePropertyManager::initializeProperty(QtProperty* property) { m_values.insert(property, Data()); }
void QtDoublePropertyManager::uninitializeProperty(QtProperty* property) { m_values.remove(property); }

// ---- QtEnumPropertyManager --------------------------------------------------------

QtEnumPropertyManager::QtEnumPropertyManager(QObject* parent) : QtAbstractPropertyManager(parent) {}
QtEnumPropertyManager::~QtEnumPropertyManager() { clear(); }

int QtEnumPropertyManager::value(const QtProperty* p) const { return m_values.value(p).value; }
QStringList QtEnumPropertyManager::enumNames(const QtProperty* p) const { return m_values.value(p).names; }
QMap<int, QIcon> QtEnumPropertyManager::enumIcons(const QtProperty* p) const { return m_values.value(p).icons; }

// The value is an index into names. Without a selection (-1) or with an index past the end the
// text is empty, which also protects at() from an invalid index.
QString QtEnumPropertyManager::valueText(const QtProperty* property) const
{
    const auto it = m_values.constFind(property);
    if (it == m_values.constEnd() || it->value < 0 || it->value >= it->names.size())
        return QString();
    return it->names.at(it->value);
}

QIcon QtEnumPropertyManager::valueIcon(const QtProperty* property) const
{
    const auto it = m_values.constFind(property);
    if (it == m_values.constEnd())
        return QIcon();
    // Icons are keyed by the enum value and are independent of the names; a value without an entry
    // gives a null icon.
    return it->icons.value(it->value);
}

void QtEnumPropertyManager::setValue(QtProperty* property, int value) { setValue(property, value, true); }

void QtEnumPropertyManager::setValue(QtProperty* property, int value, bool emitValueChanged)
{
    assertGuiThread("QtEnumPropertyManager::setValue");
    auto it = m_values.find(property);
    if (it == m_values.end())
        return;
    // -1: no entry selected.
    const bool valid = value >= -1 && value < it->names.size();
    // With three names the accepted values are -1 to 2; with no names only -1 is left. Anything
    // else is ignored without a signal, not clamped.
    if (!valid || it->value == value)
        return;
    it->value = value;
    emit propertyChanged(property);
    if (emitValueChanged)
        emit valueChanged(property, value);
}

void QtEnumPropertyManager::setEnumNames(QtProperty* property, const QStringList& names)
{
    assertGuiThread("QtEnumPropertyManager::setEnumNames");
    auto it = m_values.find(property);
    if (it == m_values.end() || it->names == names)
        return;
    it->names = names;
    // The stored index must fit the new list. An empty list forces -1; otherwise an index that
    // does not fit, including -1, moves to the first entry: index 4 becomes 0 when three names
    // remain. An index that still fits is kept even if a different name now stands there.
    if (names.isEmpty())
        it->value = -1;
    else if (it->value < 0 || it->value >= names.size())
        it->value = 0;
    emit enumNamesChanged(property, names);
    emit propertyChanged(property);
}

void QtEnumPropertyManager::setEnumIcons(QtProperty* property, const QMap<int, QIcon>& icons)
{
    auto it = m_values.find(property);
    if (it == m_values.end())
        return;
    // There is no check for equal input as in the other setters, because QIcon has no equality
    // operator. Each call on a known property therefore signals.
    it->icons = icons;
    emit enumIconsChanged(property, icons);
    emit propertyChanged(property);
}

void QtEnumPropertyManager::initializeProperty(QtProperty* property) { m_values.insert(property, Data()); }
void QtEnumPropertyManager::uninitializeProperty(QtProperty* property) { m_values.remove(property); }

// ---- QtStringPropertyManager ------------------------------------------------------

QtStringPropertyManager::QtStringPropertyManager(QObject* parent) : QtAbstractPropertyManager(parent) {}
QtStringPropertyManager::~QtStringPropertyManager() { clear(); }

QString QtStringPropertyManager::value(const QtProperty* p) const { return m_values.value(p).value; }
QRegularExpression QtStringPropertyManager::regExp(const QtProperty* p) const { return m_values.value(p).regExp; }
QLineEdit::EchoMode QtStringPropertyManager::echoMode(const QtProperty* p) const { return m_values.value(p).echoMode; }
bool QtStringPropertyManager::isReadOnly(const QtProperty* p) const { return m_values.value(p).readOnly; }

QString QtStringPropertyManager::valueText(const QtProperty* property) const { return value(property); }

// The text meant for the screen, as opposed to value(), which returns the stored string whatever
// the echo mode.
QString QtStringPropertyManager::displayText(const QtProperty* property) const
{
    const auto it = m_values.constFind(property);
    if (it == m_values.constEnd())
        return QString();
    switch (it->echoMode) {
    case QLineEdit::NoEcho:
        return QString();
    case QLineEdit::Password:
    case QLineEdit::PasswordEchoOnEdit:
        // One bullet per QChar, so abc shows three bullets. The length of the text stays visible,
        // its content does not.
        return QString(it->value.size(), QChar(0x2022));
    default:
        return it->value;
    }
}

void QtStringPropertyManager::setValue(QtProperty* property, const QString& value) { setValue(property, value, true); }

void QtStringPropertyManager::setValue(QtProperty* property, const QString& value, bool emitValueChanged)
{
    assertGuiThread("QtStringPropertyManager::setValue");
    auto it = m_values.find(property);
    // The pattern is tested last, so the expression is only built and run for text that really
    // differs. Rejected text leaves the old value in place and sends no signal.
    if (it == m_values.end() || it->value == value || !acceptedBy(it->regExp, value))
        return;
    it->value = value;
    emit propertyChanged(property);
    if (emitValueChanged)
        emit valueChanged(property, value);
}

void QtStringPropertyManager::setRegExp(QtProperty* property, const QRegularExpression& regExp)
{
    auto it = m_values.find(property);
    if (it == m_values.end() || it->regExp == regExp)
        return;
    it->regExp = regExp;
    emit regExpChanged(property, regExp);
}

void QtStringPropertyManager::setEchoMode(QtProperty* property, QLineEdit::EchoMode mode)
{
    auto it = m_values.find(property);
    if (it == m_values.end() || it->echoMode == mode)
        return;
    it->echoMode = mode;
    emit echoModeChanged(property, mode);
    // The echo mode decides what displayText returns, so the row has to be read again although the
    // value is the same.
    emit propertyChanged(property);
}

void QtStringPropertyManager::setReadOnly(QtProperty* property, bool readOnly)
{
    auto it = m_values.find(property);
    if (it == m_values.end() || it->readOnly == readOnly)
        return;
    it->readOnly = readOnly;
    emit readOnlyChanged(property, readOnly);
    emit propertyChanged(property);
}

// Stores nothing and does not look the property up; it only passes the click on to whoever listens
// to onClick.
void QtStringPropertyManager::click(QtProperty* property, bool state) { emit onClick(property, state); }

void QtStringPropertyManager::initializeProperty(QtProperty* property) { m_values.insert(property, Data()); }
void QtStringPropertyManager::uninitializeProperty(QtProperty* property) { m_values.remove(property); }
