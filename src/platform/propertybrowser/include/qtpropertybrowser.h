// Property model of the property browser: properties, their managers, editor
// factories and the abstract browser that shows properties as items.
// Properties, managers, factories and browsers are GUI-thread objects.
#pragma once

#include <QIcon>
#include <QList>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>

class QtAbstractPropertyManager;
class QtBrowserItem;
class QtAbstractPropertyBrowser;

namespace propertybrowser {
// Debug builds assert that the property model is used on the GUI thread only.
void assertGuiThread(const char* where);
} // namespace propertybrowser

// One property: name, texts, enabled and modified flags, sub-properties, and the
// state of the camera feature behind it. Its value lives in its manager.
class QtProperty {
public:
    virtual ~QtProperty();

    QList<QtProperty*> subProperties() const { return m_subProperties; }
    QtAbstractPropertyManager* propertyManager() const { return m_manager; }

    QString toolTip() const;
    QString statusTip() const;
    QString whatsThis() const { return m_whatsThis; }
    QString propertyName() const { return m_name; }
    bool isEnabled() const { return m_enabled; }
    bool isModified() const { return m_modified; }

    bool hasValue() const;
    QIcon valueIcon() const;
    QString valueText() const;
    QString displayText() const;
    QString valueToolTip() const;

    void setToolTip(const QString& text);
    void setStatusTip(const QString& text);
    // Tool tip and status tip both become the text `source` makes when one of them is
    // first asked for (each until it is set otherwise): a tree of thousands of rows
    // formats only the tips someone reads.
    void setTipSource(std::function<QString()> source);
    void setWhatsThis(const QString& text);
    void setPropertyName(const QString& text);
    void setEnabled(bool enable);
    void setModified(bool modified);

    void addSubProperty(QtProperty* property);
    void insertSubProperty(QtProperty* property, QtProperty* afterProperty);
    void removeSubProperty(QtProperty* property);

    // Camera-feature state.
    bool isAvailable() const { return m_available; }
    void setAvailable(bool available);
    int visibilityLevel() const { return m_visibilityLevel; }
    void setVisibilityLevel(int level) { m_visibilityLevel = level; }
    int maxLength() const { return m_maxLength; }
    void setMaxLength(int length) { m_maxLength = length; }
    bool isCommand() const { return m_command; }
    void setCommand(bool command) { m_command = command; }
    bool isCommandDone() const { return m_commandDone; }
    void setCommandDone(bool done) { m_commandDone = done; }
    int outOfRange() const { return m_outOfRange; }
    void setOutOfRange(int state);
    QIcon stateIcon() const { return m_stateIcon; }
    void setStateIcon(const QIcon& icon) { m_stateIcon = icon; }
    QString notAvailableText() const { return QStringLiteral("{Not Available}"); }
    QString commandText() const { return QStringLiteral("{Command}"); }
    QString executingText() const { return QStringLiteral("{Executing}"); }

protected:
    explicit QtProperty(QtAbstractPropertyManager* manager);
    void propertyChanged();

private:
    friend class QtAbstractPropertyManager;
    bool contains(const QtProperty* property) const;
    void resolveTips() const;

    QtAbstractPropertyManager* m_manager;
    QList<QtProperty*> m_subProperties;
    QList<QtProperty*> m_parents;
    QString m_name;
    mutable QString m_toolTip;
    mutable QString m_statusTip;
    mutable std::function<QString()> m_tipSource;
    mutable bool m_toolTipFromSource = false;
    mutable bool m_statusTipFromSource = false;
    QString m_whatsThis;
    bool m_enabled = true;
    bool m_modified = false;

    bool m_available = true;
    int m_visibilityLevel = 0;
    int m_maxLength = 0;
    bool m_command = false;
    bool m_commandDone = true;
    int m_outOfRange = 0;
    QIcon m_stateIcon;
};

// Owner of a family of properties: creates them, holds their values and tells
// browsers about insertions, removals and changes.
class QtAbstractPropertyManager : public QObject {
    Q_OBJECT
public:
    explicit QtAbstractPropertyManager(QObject* parent = nullptr);
    ~QtAbstractPropertyManager() override;

    QSet<QtProperty*> properties() const;
    // Properties in the order they were made.
    QList<QtProperty*> orderedProperties() const { return m_properties; }
    void clear() const;

    QtProperty* addProperty(const QString& name = QString());

signals:
    void propertyInserted(QtProperty* property, QtProperty* parent, QtProperty* after);
    void propertyChanged(QtProperty* property);
    void propertyRemoved(QtProperty* property, QtProperty* parent);
    void propertyDestroyed(QtProperty* property);

protected:
    virtual bool hasValue(const QtProperty* property) const;
    virtual QIcon valueIcon(const QtProperty* property) const;
    virtual QString valueText(const QtProperty* property) const;
    virtual QString displayText(const QtProperty* property) const;
    virtual QString valueToolTip(const QtProperty* property) const;
    virtual void initializeProperty(QtProperty* property) = 0;
    virtual void uninitializeProperty(QtProperty* property);
    virtual QtProperty* createProperty();

private:
    friend class QtProperty;
    void forgetProperty(QtProperty* property);

    QList<QtProperty*> m_properties;
    QSet<QtProperty*> m_propertySet;
};

// Non-template base of the editor factories.
class QtAbstractEditorFactoryBase : public QObject {
    Q_OBJECT
public:
    virtual QWidget* createEditor(QtProperty* property, QWidget* parent) = 0;

protected:
    explicit QtAbstractEditorFactoryBase(QObject* parent = nullptr) : QObject(parent) {}
    virtual void breakConnection(QtAbstractPropertyManager* manager) = 0;

protected slots:
    virtual void managerDestroyed(QObject* manager) = 0;

    friend class QtAbstractPropertyBrowser;
};

// Editor factory for the properties of one manager class.
template <class PropertyManager>
class QtAbstractEditorFactory : public QtAbstractEditorFactoryBase {
public:
    explicit QtAbstractEditorFactory(QObject* parent = nullptr) : QtAbstractEditorFactoryBase(parent) {}

    QWidget* createEditor(QtProperty* property, QWidget* parent) override
    {
        if (PropertyManager* manager = propertyManager(property))
            return createEditor(manager, property, parent);
        return nullptr;
    }

    void addPropertyManager(PropertyManager* manager)
    {
        if (!manager || m_managers.contains(manager))
            return;
        m_managers.insert(manager);
        connectPropertyManager(manager);
        connect(manager, &QObject::destroyed, this, &QtAbstractEditorFactory::managerDestroyed);
    }

    void removePropertyManager(PropertyManager* manager)
    {
        if (!m_managers.contains(manager))
            return;
        disconnect(manager, &QObject::destroyed, this, &QtAbstractEditorFactory::managerDestroyed);
        disconnectPropertyManager(manager);
        m_managers.remove(manager);
    }

    QSet<PropertyManager*> propertyManagers() const { return m_managers; }

    PropertyManager* propertyManager(QtProperty* property) const
    {
        if (!property)
            return nullptr;
        QtAbstractPropertyManager* owner = property->propertyManager();
        for (PropertyManager* manager : m_managers)
            if (static_cast<QtAbstractPropertyManager*>(manager) == owner)
                return manager;
        return nullptr;
    }

protected:
    virtual void connectPropertyManager(PropertyManager* manager) = 0;
    virtual QWidget* createEditor(PropertyManager* manager, QtProperty* property, QWidget* parent) = 0;
    virtual void disconnectPropertyManager(PropertyManager* manager) = 0;

    void managerDestroyed(QObject* manager) override
    {
        for (PropertyManager* m : m_managers) {
            if (static_cast<QObject*>(m) == manager) {
                m_managers.remove(m);
                return;
            }
        }
    }

private:
    void breakConnection(QtAbstractPropertyManager* manager) override
    {
        for (PropertyManager* m : m_managers) {
            if (static_cast<QtAbstractPropertyManager*>(m) == manager) {
                removePropertyManager(m);
                return;
            }
        }
    }

    QSet<PropertyManager*> m_managers;
};

// One appearance of a property in a browser.
class QtBrowserItem {
public:
    QtProperty* property() const { return m_property; }
    QtBrowserItem* parent() const { return m_parent; }
    QList<QtBrowserItem*> children() const { return m_children; }
    QtAbstractPropertyBrowser* browser() const { return m_browser; }

private:
    friend class QtAbstractPropertyBrowser;
    QtBrowserItem(QtAbstractPropertyBrowser* browser, QtProperty* property, QtBrowserItem* parent)
        : m_browser(browser), m_property(property), m_parent(parent) {}
    ~QtBrowserItem() = default;

    QtAbstractPropertyBrowser* m_browser;
    QtProperty* m_property;
    QtBrowserItem* m_parent;
    QList<QtBrowserItem*> m_children;
};

// Shows top-level properties and their sub-properties as items, follows the
// managers' signals and makes editors through the factory bound to each manager.
class QtAbstractPropertyBrowser : public QWidget {
    Q_OBJECT
public:
    explicit QtAbstractPropertyBrowser(QWidget* parent = nullptr);
    ~QtAbstractPropertyBrowser() override;

    QList<QtProperty*> properties() const { return m_topLevelProperties; }
    QList<QtBrowserItem*> items(QtProperty* property) const { return m_items.value(property); }
    QtBrowserItem* topLevelItem(QtProperty* property) const { return m_topLevelItems.value(property); }
    QList<QtBrowserItem*> topLevelItems() const { return m_topLevelItemList; }
    void clear();

    template <class PropertyManager>
    void setFactoryForManager(PropertyManager* manager, QtAbstractEditorFactory<PropertyManager>* factory)
    {
        if (bindFactory(manager, factory))
            factory->addPropertyManager(manager);
    }
    void unsetFactoryForManager(QtAbstractPropertyManager* manager);

    QtBrowserItem* currentItem() const { return m_currentItem; }
    virtual void setCurrentItem(QtBrowserItem* item);

signals:
    void currentItemChanged(QtBrowserItem* item);

public slots:
    QtBrowserItem* addProperty(QtProperty* property);
    QtBrowserItem* insertProperty(QtProperty* property, QtProperty* afterProperty);
    void removeProperty(QtProperty* property);
    // Adds top-level properties in order, as one change of the view.
    void addProperties(const QList<QtProperty*>& properties);

protected:
    virtual void itemInserted(QtBrowserItem* item, QtBrowserItem* afterItem) = 0;
    // The items of `item`'s sub-properties have all been inserted after it.
    virtual void subtreeInserted(QtBrowserItem* item) { Q_UNUSED(item); }
    // Around a run of insertions (addProperties): a view may finish its rows at the end.
    virtual void insertionsBegin() {}
    virtual void insertionsEnd() {}
    virtual void itemRemoved(QtBrowserItem* item) = 0;
    virtual void itemChanged(QtBrowserItem* item) = 0;
    // Every item is about to go: a view may drop its rows at once (itemRemoved follows for each).
    virtual void itemsAboutToBeCleared() {}
    // The view reports its own current item here.
    void noteCurrentItem(QtBrowserItem* item);
    virtual QWidget* createEditor(QtProperty* property, QWidget* parent);

private:
    bool bindFactory(QtAbstractPropertyManager* manager, QtAbstractEditorFactoryBase* factory);
    void watchManager(QtAbstractPropertyManager* manager);
    void forgetManagerIfUnused(QtAbstractPropertyManager* manager);
    QtBrowserItem* createItem(QtProperty* property, QtBrowserItem* parent, QtBrowserItem* after);
    void removeItem(QtBrowserItem* item);
    int usesOfManager(QtAbstractPropertyManager* manager) const;

    void slotPropertyInserted(QtProperty* property, QtProperty* parent, QtProperty* after);
    void slotPropertyRemoved(QtProperty* property, QtProperty* parent);
    void slotPropertyChanged(QtProperty* property);
    void slotPropertyDestroyed(QtProperty* property);
    void slotFactoryDestroyed(QObject* factory);

    QList<QtProperty*> m_topLevelProperties;
    QList<QtBrowserItem*> m_topLevelItemList;
    QMap<QtProperty*, QtBrowserItem*> m_topLevelItems;
    QHash<QtProperty*, QList<QtBrowserItem*>> m_items;
    QMap<QtAbstractPropertyManager*, int> m_managerUses;
    QMap<QtAbstractPropertyManager*, QtAbstractEditorFactoryBase*> m_factoryForManager;
    QtBrowserItem* m_currentItem = nullptr;
};

Q_DECLARE_METATYPE(QtProperty*)
Q_DECLARE_METATYPE(QtBrowserItem*)
