/*
 * Adds a prefix and a suffix to Qt's double property manager and spin box factory. The manager
 * keeps both texts per property, puts them around the value text and signals a change. The factory
 * lets an inner QtDoubleSpinBoxFactory build and drive the spin box, then sets the two texts on it
 * and remembers it by property. Later changes reach the open spin boxes through the manager's
 * signals, so a manager has to be added to the factory before its properties are edited.
 */
#include "UnitDeviceProperty/DecoratedDoubleProperty.h"

#include <QDoubleSpinBox>

DecoratedDoublePropertyManager::DecoratedDoublePropertyManager(QObject* parent) : QtDoublePropertyManager(parent) {}

// clear() has to run here, while uninitializeProperty still resolves to this class and
// m_decorations still exists. From the base destructor the virtual call would reach the base
// version only.
DecoratedDoublePropertyManager::~DecoratedDoublePropertyManager() { clear(); }

QString DecoratedDoublePropertyManager::prefix(const QtProperty* property) const
{
    return m_decorations.value(property).prefix;
}

QString DecoratedDoublePropertyManager::suffix(const QtProperty* property) const
{
    return m_decorations.value(property).suffix;
}

void DecoratedDoublePropertyManager::setPrefix(QtProperty* property, const QString& prefix)
{
    auto it = m_decorations.find(property);
    // A property of another manager has no entry and is ignored; an unchanged text emits nothing.
    if (it == m_decorations.end() || it->prefix == prefix)
        return;
    it->prefix = prefix;
    // propertyChanged refreshes the value cell, while prefixChanged carries the text to the open
    // spin boxes.
    emit propertyChanged(property);
    emit prefixChanged(property, prefix);
}

void DecoratedDoublePropertyManager::setSuffix(QtProperty* property, const QString& suffix)
{
    auto it = m_decorations.find(property);
    if (it == m_decorations.end() || it->suffix == suffix)
        return;
    it->suffix = suffix;
    emit propertyChanged(property);
    emit suffixChanged(property, suffix);
}

// With the base text 12.50, an empty prefix and the suffix " ms", the cell shows "12.50 ms".
QString DecoratedDoublePropertyManager::valueText(const QtProperty* property) const
{
    const QString text = QtDoublePropertyManager::valueText(property);
    const auto it = m_decorations.constFind(property);
    if (it == m_decorations.constEnd())
        return text;
    return it->prefix + text + it->suffix;
}

void DecoratedDoublePropertyManager::initializeProperty(QtProperty* property)
{
    // The empty entry is what later lets setPrefix and setSuffix accept this property.
    m_decorations.insert(property, Decoration());
    QtDoublePropertyManager::initializeProperty(property);
}

void DecoratedDoublePropertyManager::uninitializeProperty(QtProperty* property)
{
    m_decorations.remove(property);
    QtDoublePropertyManager::uninitializeProperty(property);
}

DecoratedDoubleSpinBoxFactory::DecoratedDoubleSpinBoxFactory(QObject* parent)
    : QtAbstractEditorFactory<DecoratedDoublePropertyManager>(parent), m_inner(new QtDoubleSpinBoxFactory(this))
{
}

// m_editors is destroyed before the QObject base deletes m_inner, so no slot may use it from then
// on.
DecoratedDoubleSpinBoxFactory::~DecoratedDoubleSpinBoxFactory()
{
    // The inner factory (a child) deletes the spin boxes; stop following them first.
    for (QDoubleSpinBox* spinBox : m_editors.allEditors())
        disconnect(spinBox, nullptr, this, nullptr);
}

void DecoratedDoubleSpinBoxFactory::connectPropertyManager(DecoratedDoublePropertyManager* manager)
{
    m_inner->addPropertyManager(manager);
    connect(manager, &DecoratedDoublePropertyManager::prefixChanged, this, &DecoratedDoubleSpinBoxFactory::slotPrefixChanged);
    connect(manager, &DecoratedDoublePropertyManager::suffixChanged, this, &DecoratedDoubleSpinBoxFactory::slotSuffixChanged);
}

void DecoratedDoubleSpinBoxFactory::disconnectPropertyManager(DecoratedDoublePropertyManager* manager)
{
    m_inner->removePropertyManager(manager);
    disconnect(manager, &DecoratedDoublePropertyManager::prefixChanged, this, &DecoratedDoubleSpinBoxFactory::slotPrefixChanged);
    disconnect(manager, &DecoratedDoublePropertyManager::suffixChanged, this, &DecoratedDoubleSpinBoxFactory::slotSuffixChanged);
}

QWidget* DecoratedDoubleSpinBoxFactory::createEditor(DecoratedDoublePropertyManager* manager, QtProperty* property,
                                                     QWidget* parent)
{
    // The cast reaches the public two-argument createEditor, which the inner factory's protected
    // three-argument overload hides. That call yields null unless the property's manager was added
    // to m_inner.
    auto* spinBox = qobject_cast<QDoubleSpinBox*>(static_cast<QtAbstractEditorFactoryBase*>(m_inner)->createEditor(property, parent));
    if (!spinBox)
        return nullptr;
    spinBox->setPrefix(manager->prefix(property));
    spinBox->setSuffix(manager->suffix(property));
    m_editors.add(property, spinBox);
    connect(spinBox, &QObject::destroyed, this, &DecoratedDoubleSpinBoxFactory::slotEditorDestroyed);
    return spinBox;
}

void DecoratedDoubleSpinBoxFactory::slotPrefixChanged(QtProperty* property, const QString& prefix)
{
    // Ignores properties whose manager is not registered with this factory.
    if (!propertyManager(property))
        return;
    for (QDoubleSpinBox* spinBox : m_editors.editors(property))
        spinBox->setPrefix(prefix);
}

void DecoratedDoubleSpinBoxFactory::slotSuffixChanged(QtProperty* property, const QString& suffix)
{
    if (!propertyManager(property))
        return;
    for (QDoubleSpinBox* spinBox : m_editors.editors(property))
        spinBox->setSuffix(suffix);
}

// destroyed comes from the QObject destructor, so the object is no longer a QDoubleSpinBox here
// and must not be cast back to one.
void DecoratedDoubleSpinBoxFactory::slotEditorDestroyed(QObject* object) { m_editors.forget(object); }
