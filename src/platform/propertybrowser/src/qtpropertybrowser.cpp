/*
 * Holds the property tree, the managers that own its nodes, and the browser base that mirrors the
 * tree as items. A property keeps its links to parents and children and asks its manager for value
 * and texts. Changes go out as signals of a manager, and a browser listens to each manager that
 * has at least one item on show. One property may appear in several places, so m_items maps it to
 * a list of items, and each signal is applied to all of them. Removal is announced before links
 * are cut, insertion after they are made, because the browser reads the tree while handling the
 * signal.
 */
#include "qtpropertybrowser.h"

#include <QCoreApplication>
#include <QThread>

namespace propertybrowser {
// Checks in debug builds only, and passes while no application object exists, since there is no
// GUI thread to compare with yet.
void assertGuiThread(const char* where)
{
#ifndef QT_NO_DEBUG
    const QCoreApplication* app = QCoreApplication::instance();
    Q_ASSERT_X(!app || QThread::currentThread() == app->thread(), where, "property browser used off the GUI thread");
#else
    Q_UNUSED(where);
#endif
}
} // namespace propertybrowser

using propertybrowser::assertGuiThread;

// ---- QtProperty ---------------------------------------------------------------

QtProperty::QtProperty(QtAbstractPropertyManager* manager) : m_manager(manager) {}

// The order matters. Removal from each parent and then the destruction are announced while the
// links and the manager's data are still intact, so browsers can find and delete their items. Only
// then is the property taken out of its relatives' lists and the manager's records. Children are
// not deleted; they just lose this parent.
QtProperty::~QtProperty()
{
    assertGuiThread("QtProperty::~QtProperty");
    for (QtProperty* parent : qAsConst(m_parents))
        emit m_manager->propertyRemoved(this, parent);
    emit m_manager->propertyDestroyed(this);
    for (QtProperty* child : qAsConst(m_subProperties))
        child->m_parents.removeAll(this);
    for (QtProperty* parent : qAsConst(m_parents))
        parent->m_subProperties.removeAll(this);
    m_manager->forgetProperty(this);
}

// A property stores no value of its own, so these calls are answered by the manager that created
// it.
bool QtProperty::hasValue() const { return m_manager->hasValue(this); }
QIcon QtProperty::valueIcon() const { return m_manager->valueIcon(this); }
QString QtProperty::valueText() const { return m_manager->valueText(this); }
QString QtProperty::displayText() const { return m_manager->displayText(this); }
QString QtProperty::valueToolTip() const { return m_manager->valueToolTip(this); }

// The setters below end up here after a real change, and browsers answer by refreshing each item
// of the property.
void QtProperty::propertyChanged()
{
    assertGuiThread("QtProperty::propertyChanged");
    emit m_manager->propertyChanged(this);
}

QString QtProperty::toolTip() const
{
    if (m_toolTipFromSource)
        resolveTips();
    return m_toolTip;
}

QString QtProperty::statusTip() const
{
    if (m_statusTipFromSource)
        resolveTips();
    return m_statusTip;
}

// Calls the source once, on the first read of a pending tip, and then drops it along with whatever
// it captured. A tip set explicitly in the meantime is kept: after setTipSource and
// setToolTip("A"), reading statusTip() fills in only the status tip. The flags are cleared after
// the call, so the source must not read this property's tips, or it would be entered again.
void QtProperty::resolveTips() const
{
    const QString text = m_tipSource ? m_tipSource() : QString();
    m_tipSource = nullptr;
    if (m_toolTipFromSource)
        m_toolTip = text;
    if (m_statusTipFromSource)
        m_statusTip = text;
    m_toolTipFromSource = m_statusTipFromSource = false;
}

void QtProperty::setTipSource(std::function<QString()> source)
{
    m_tipSource = std::move(source);
    m_toolTipFromSource = m_statusTipFromSource = true;
    m_toolTip.clear();
    m_statusTip.clear();
    // Announces the change without running the source; that waits until someone reads a tip.
    propertyChanged();
}

void QtProperty::setToolTip(const QString& text)
{
    // A pending tip is stored as empty text, so equality alone is not enough: setToolTip("") must
    // still cancel the source.
    if (!m_toolTipFromSource && m_toolTip == text)
        return;
    m_toolTipFromSource = false;
    // The source stays as long as the status tip has yet to be taken from it.
    if (!m_statusTipFromSource)
        m_tipSource = nullptr;
    m_toolTip = text;
    propertyChanged();
}

void QtProperty::setStatusTip(const QString& text)
{
    if (!m_statusTipFromSource && m_statusTip == text)
        return;
    m_statusTipFromSource = false;
    if (!m_toolTipFromSource)
        m_tipSource = nullptr;
    m_statusTip = text;
    propertyChanged();
}

void QtProperty::setWhatsThis(const QString& text)
{
    if (m_whatsThis == text)
        return;
    m_whatsThis = text;
    propertyChanged();
}

void QtProperty::setPropertyName(const QString& text)
{
    if (m_name == text)
        return;
    m_name = text;
    propertyChanged();
}

void QtProperty::setEnabled(bool enable)
{
    if (m_enabled == enable)
        return;
    m_enabled = enable;
    propertyChanged();
}

void QtProperty::setModified(bool modified)
{
    if (m_modified == modified)
        return;
    m_modified = modified;
    propertyChanged();
}

void QtProperty::setAvailable(bool available)
{
    if (m_available == available)
        return;
    m_available = available;
    propertyChanged();
}

// Zero means in range. The direct children are enabled only in that state, and deeper levels are
// not touched. Going from 0 to 2 disables the children; going on to 1 announces this property
// again, but the children's setEnabled returns early.
void QtProperty::setOutOfRange(int state)
{
    if (m_outOfRange == state)
        return;
    m_outOfRange = state;
    propertyChanged();
    for (QtProperty* child : qAsConst(m_subProperties))
        child->setEnabled(state == 0);
}

// Searches the whole subtree, and a property counts as containing itself. insertSubProperty relies
// on this to refuse a property as its own child.
bool QtProperty::contains(const QtProperty* property) const
{
    if (property == this)
        return true;
    for (const QtProperty* child : m_subProperties)
        if (child->contains(property))
            return true;
    return false;
}

void QtProperty::addSubProperty(QtProperty* property)
{
    insertSubProperty(property, m_subProperties.isEmpty() ? nullptr : m_subProperties.last());
}

// Adds the property behind afterProperty, or in front when that is null. With children A and C,
// inserting B after A gives index 0 + 1 = 1 and the order A, B, C. An afterProperty that is not a
// child here makes the call do nothing.
void QtProperty::insertSubProperty(QtProperty* property, QtProperty* afterProperty)
{
    assertGuiThread("QtProperty::insertSubProperty");
    // No cycles, and one place per parent.
    if (!property || property->contains(this) || m_subProperties.contains(property))
        return;
    int index = 0;
    if (afterProperty) {
        index = m_subProperties.indexOf(afterProperty);
        if (index < 0)
            return;
        ++index;
    }
    m_subProperties.insert(index, property);
    property->m_parents.append(this);
    // Sent by the parent's manager: a browser showing the parent already listens to it, but may
    // not yet listen to the new child's manager. The links are in place by now, as the browser
    // walks the child's own children at once.
    emit m_manager->propertyInserted(property, this, afterProperty);
}

// Cuts the link only; the property lives on under its manager and may still have other parents.
void QtProperty::removeSubProperty(QtProperty* property)
{
    assertGuiThread("QtProperty::removeSubProperty");
    if (!property || !m_subProperties.contains(property))
        return;
    emit m_manager->propertyRemoved(property, this);
    m_subProperties.removeAll(property);
    property->m_parents.removeAll(this);
}

// ---- QtAbstractPropertyManager ------------------------------------------------------

QtAbstractPropertyManager::QtAbstractPropertyManager(QObject* parent) : QObject(parent)
{
    // Property signals may be queued (command clicks reach their handler queued).
    static const int registered = (qRegisterMetaType<QtProperty*>("QtProperty*"),
                                   qRegisterMetaType<QtBrowserItem*>("QtBrowserItem*"), 0);
    Q_UNUSED(registered);
}

// Properties do not outlive their manager, as their destructor still calls into it.
QtAbstractPropertyManager::~QtAbstractPropertyManager() { clear(); }

QSet<QtProperty*> QtAbstractPropertyManager::properties() const { return m_propertySet; }

void QtAbstractPropertyManager::clear() const
{
    auto* self = const_cast<QtAbstractPropertyManager*>(this);
    // All go: the set is emptied at once, not shrunk (and rehashed) one removal at a time.
    self->m_propertySet.clear();
    // Each delete runs ~QtProperty, which removes the property from this list through
    // forgetProperty. The list is looked at afresh in each round because other properties may go
    // along with the deleted one.
    while (!self->m_properties.isEmpty())
        delete self->m_properties.last();
}

QtProperty* QtAbstractPropertyManager::addProperty(const QString& name)
{
    assertGuiThread("QtAbstractPropertyManager::addProperty");
    QtProperty* property = createProperty();
    if (!property)
        return nullptr;
    // Written directly, because setPropertyName would emit propertyChanged before the property is
    // set up.
    property->m_name = name;
    m_properties.append(property);
    m_propertySet.insert(property);
    // Comes last, so a manager's own set-up finds the property already named and registered.
    initializeProperty(property);
    return property;
}

// Final step of ~QtProperty. The manager's own data goes first, while the property is still on
// record.
void QtAbstractPropertyManager::forgetProperty(QtProperty* property)
{
    uninitializeProperty(property);
    m_propertySet.remove(property);
    // Cleared from the back: the last one is found first.
    const int index = m_properties.lastIndexOf(property);
    if (index >= 0)
        m_properties.removeAt(index);
}

QtProperty* QtAbstractPropertyManager::createProperty() { return new QtProperty(this); }

// Defaults for managers that override nothing: the property counts as having a value but shows no
// icon or text.
bool QtAbstractPropertyManager::hasValue(const QtProperty*) const { return true; }
QIcon QtAbstractPropertyManager::valueIcon(const QtProperty*) const { return QIcon(); }
QString QtAbstractPropertyManager::valueText(const QtProperty*) const { return QString(); }
QString QtAbstractPropertyManager::displayText(const QtProperty*) const { return QString(); }
QString QtAbstractPropertyManager::valueToolTip(const QtProperty*) const { return QString(); }
void QtAbstractPropertyManager::uninitializeProperty(QtProperty*) {}

// ---- QtAbstractPropertyBrowser ------------------------------------------------------

QtAbstractPropertyBrowser::QtAbstractPropertyBrowser(QWidget* parent) : QWidget(parent) {}

QtAbstractPropertyBrowser::~QtAbstractPropertyBrowser()
{
    // Managers may be children of this widget and outlive this destructor: stop
    // listening first. Items go without notifying the view, which is already gone.
    for (auto it = m_managerUses.begin(); it != m_managerUses.end(); ++it)
        disconnect(it.key(), nullptr, this, nullptr);
    for (auto it = m_items.begin(); it != m_items.end(); ++it)
        for (QtBrowserItem* item : qAsConst(it.value()))
            delete item;
    m_items.clear();
    // Factories are not deleted here, only no longer listened to.
    for (auto it = m_factoryForManager.begin(); it != m_factoryForManager.end(); ++it)
        disconnect(it.value(), nullptr, this, nullptr);
}

// The view is told once, before the first item goes, and not at all when there is nothing to
// remove. The loop runs over a copy because removeProperty shrinks the member list.
void QtAbstractPropertyBrowser::clear()
{
    const QList<QtProperty*> tops = m_topLevelProperties;
    if (!tops.isEmpty())
        itemsAboutToBeCleared();
    for (int i = tops.size() - 1; i >= 0; --i)
        removeProperty(tops.at(i));
}

// Returns true only when the pair is new, and false for a null argument or a factory already bound
// to this manager. A manager has one factory at a time, so an earlier one is unbound first.
bool QtAbstractPropertyBrowser::bindFactory(QtAbstractPropertyManager* manager, QtAbstractEditorFactoryBase* factory)
{
    assertGuiThread("QtAbstractPropertyBrowser::setFactoryForManager");
    if (!manager || !factory)
        return false;
    QtAbstractEditorFactoryBase* old = m_factoryForManager.value(manager);
    if (old == factory)
        return false;
    if (old)
        unsetFactoryForManager(manager);
    m_factoryForManager.insert(manager, factory);
    // One factory may serve several managers; the unique connection keeps slotFactoryDestroyed
    // from being called once for each.
    connect(factory, &QObject::destroyed, this, &QtAbstractPropertyBrowser::slotFactoryDestroyed, Qt::UniqueConnection);
    return true;
}

void QtAbstractPropertyBrowser::unsetFactoryForManager(QtAbstractPropertyManager* manager)
{
    QtAbstractEditorFactoryBase* factory = m_factoryForManager.take(manager);
    if (!factory)
        return;
    factory->breakConnection(manager);
    // The destroyed connection is shared by all managers bound to this factory, so it goes only
    // with the last of them.
    if (!m_factoryForManager.values().contains(factory))
        disconnect(factory, &QObject::destroyed, this, &QtAbstractPropertyBrowser::slotFactoryDestroyed);
}

// Compares addresses only, since the factory is already being destroyed and must not be called.
// The whole map is searched because several managers may point to it.
void QtAbstractPropertyBrowser::slotFactoryDestroyed(QObject* factory)
{
    for (auto it = m_factoryForManager.begin(); it != m_factoryForManager.end();) {
        if (static_cast<QObject*>(it.value()) == factory)
            it = m_factoryForManager.erase(it);
        else
            ++it;
    }
}

// Gives null when the property's manager has no factory, which leaves the property without an
// editor.
QWidget* QtAbstractPropertyBrowser::createEditor(QtProperty* property, QWidget* parent)
{
    if (!property)
        return nullptr;
    QtAbstractEditorFactoryBase* factory = m_factoryForManager.value(property->propertyManager());
    return factory ? factory->createEditor(property, parent) : nullptr;
}

void QtAbstractPropertyBrowser::setCurrentItem(QtBrowserItem* item)
{
    noteCurrentItem(item);
}

// Records the current item and signals only a real change, so setting the same item again cannot
// start a loop between view and listeners.
void QtAbstractPropertyBrowser::noteCurrentItem(QtBrowserItem* item)
{
    if (m_currentItem == item)
        return;
    m_currentItem = item;
    emit currentItemChanged(item);
}

// Counts the items shown per manager and connects on the first. Three items take the count from 0
// to 3 with one set of connections; connecting per item would deliver each signal three times.
void QtAbstractPropertyBrowser::watchManager(QtAbstractPropertyManager* manager)
{
    if (m_managerUses[manager]++ > 0)
        return;
    connect(manager, &QtAbstractPropertyManager::propertyInserted, this, &QtAbstractPropertyBrowser::slotPropertyInserted);
    connect(manager, &QtAbstractPropertyManager::propertyRemoved, this, &QtAbstractPropertyBrowser::slotPropertyRemoved);
    connect(manager, &QtAbstractPropertyManager::propertyChanged, this, &QtAbstractPropertyBrowser::slotPropertyChanged);
    connect(manager, &QtAbstractPropertyManager::propertyDestroyed, this, &QtAbstractPropertyBrowser::slotPropertyDestroyed);
}

// Counterpart of watchManager, called once per removed item: three items count down 2, 1, 0, and
// only the last one disconnects.
void QtAbstractPropertyBrowser::forgetManagerIfUnused(QtAbstractPropertyManager* manager)
{
    auto it = m_managerUses.find(manager);
    if (it == m_managerUses.end() || --it.value() > 0)
        return;
    m_managerUses.erase(it);
    disconnect(manager, nullptr, this, nullptr);
}

QtBrowserItem* QtAbstractPropertyBrowser::addProperty(QtProperty* property)
{
    return insertProperty(property, m_topLevelProperties.isEmpty() ? nullptr : m_topLevelProperties.last());
}

// A property already at top level keeps its place, and its present item is returned. An
// afterProperty that is not at top level gives null, and a null one inserts in front.
QtBrowserItem* QtAbstractPropertyBrowser::insertProperty(QtProperty* property, QtProperty* afterProperty)
{
    assertGuiThread("QtAbstractPropertyBrowser::insertProperty");
    if (!property)
        return nullptr;
    if (QtBrowserItem* present = m_topLevelItems.value(property))
        return present;
    int index = 0;
    QtBrowserItem* afterItem = nullptr;
    if (afterProperty) {
        index = m_topLevelProperties.indexOf(afterProperty);
        if (index < 0)
            return nullptr;
        // The index comes from the property list but is used on the item list, so both must keep
        // the same order.
        afterItem = m_topLevelItemList.at(index);
        ++index;
    }
    m_topLevelProperties.insert(index, property);
    QtBrowserItem* item = createItem(property, nullptr, afterItem);
    return item;
}

void QtAbstractPropertyBrowser::addProperties(const QList<QtProperty*>& properties)
{
    // Brackets the run so a view can put off costly layout work until the last property is in.
    insertionsBegin();
    for (QtProperty* property : properties)
        addProperty(property);
    insertionsEnd();
}

void QtAbstractPropertyBrowser::removeProperty(QtProperty* property)
{
    assertGuiThread("QtAbstractPropertyBrowser::removeProperty");
    QtBrowserItem* item = m_topLevelItems.value(property);
    if (!item)
        return;
    m_topLevelProperties.removeAll(property);
    removeItem(item);
}

// Creates the item and, recursively, items for all sub-properties. The item is fully linked before
// the view hears of it, and parents are announced before children. For P with children A and B the
// calls are: inserted P, inserted A, subtree A, inserted B, subtree B, subtree P.
QtBrowserItem* QtAbstractPropertyBrowser::createItem(QtProperty* property, QtBrowserItem* parent, QtBrowserItem* after)
{
    auto* item = new QtBrowserItem(this, property, parent);
    if (parent) {
        // Without a predecessor, or with one not in the list (indexOf gives -1, plus 1 is 0), the
        // item goes to the front.
        const int index = after ? parent->m_children.indexOf(after) + 1 : 0;
        parent->m_children.insert(index, item);
    } else {
        const int index = after ? m_topLevelItemList.indexOf(after) + 1 : 0;
        m_topLevelItemList.insert(index, item);
        m_topLevelItems.insert(property, item);
    }
    m_items[property].append(item);
    watchManager(property->propertyManager());
    itemInserted(item, after);
    QtBrowserItem* previous = nullptr;
    // Handing each child the previous one as predecessor keeps the order of the sub-properties.
    for (QtProperty* child : property->subProperties())
        previous = createItem(child, item, previous);
    subtreeInserted(item);
    return item;
}

// Removes the subtree from the deepest level up, last child first, over a copy because each call
// shortens the parent's list.
void QtAbstractPropertyBrowser::removeItem(QtBrowserItem* item)
{
    const QList<QtBrowserItem*> children = item->m_children;
    for (int i = children.size() - 1; i >= 0; --i)
        removeItem(children.at(i));
    // Done before the item goes, so that listeners of currentItemChanged are not left with a
    // pointer to a deleted item.
    if (m_currentItem == item)
        noteCurrentItem(nullptr);
    // The view is told while the item still has its parent and property.
    itemRemoved(item);
    if (item->m_parent) {
        item->m_parent->m_children.removeOne(item);
    } else {
        m_topLevelItemList.removeOne(item);
        m_topLevelItems.remove(item->m_property);
    }
    auto it = m_items.find(item->m_property);
    if (it != m_items.end()) {
        it.value().removeOne(item);
        if (it.value().isEmpty())
            m_items.erase(it);
    }
    // Still reads the property, so the property must be alive here; ~QtProperty emits its signals
    // first for that reason.
    forgetManagerIfUnused(item->m_property->propertyManager());
    delete item;
}

// The parent may be shown in several places, and each gets its own new item. The list is copied
// because createItem changes m_items. A parent not on show gives an empty list, and nothing
// happens.
void QtAbstractPropertyBrowser::slotPropertyInserted(QtProperty* property, QtProperty* parent, QtProperty* after)
{
    const QList<QtBrowserItem*> parentItems = m_items.value(parent);
    for (QtBrowserItem* parentItem : parentItems) {
        QtBrowserItem* afterItem = nullptr;
        if (after) {
            for (QtBrowserItem* child : parentItem->m_children)
                if (child->m_property == after)
                    afterItem = child;
        }
        createItem(property, parentItem, afterItem);
    }
}

void QtAbstractPropertyBrowser::slotPropertyRemoved(QtProperty* property, QtProperty* parent)
{
    const QList<QtBrowserItem*> parentItems = m_items.value(parent);
    for (QtBrowserItem* parentItem : parentItems) {
        for (QtBrowserItem* child : parentItem->m_children) {
            if (child->m_property == property) {
                removeItem(child);
                // removeItem has just changed the list this loop runs over, so going on would use
                // invalid iterators. One match is enough, as a parent holds a property only once.
                break;
            }
        }
    }
}

void QtAbstractPropertyBrowser::slotPropertyChanged(QtProperty* property)
{
    const QList<QtBrowserItem*> list = m_items.value(property);
    for (QtBrowserItem* item : list)
        itemChanged(item);
}

// Only a top-level item can be left by now: ~QtProperty has already announced the removal from
// each parent, which took the nested items away.
void QtAbstractPropertyBrowser::slotPropertyDestroyed(QtProperty* property)
{
    if (m_topLevelItems.contains(property))
        removeProperty(property);
}
