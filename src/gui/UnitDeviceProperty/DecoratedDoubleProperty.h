// Double properties shown with a prefix and a suffix around the value (a unit
// after the number), in the value cell and in the spin box.
#pragma once

#include <EditorBookkeeping.h>
#include <qteditorfactory.h>
#include <qtpropertymanager.h>

#include <QHash>

class QDoubleSpinBox;

// Every property the manager initializes owns one Decoration until it is uninitialized. The texts
// are display only: the numeric value, range and decimals stay with the base class.
class DecoratedDoublePropertyManager : public QtDoublePropertyManager {
    Q_OBJECT
public:
    explicit DecoratedDoublePropertyManager(QObject* parent = nullptr);
    ~DecoratedDoublePropertyManager() override;

    QString prefix(const QtProperty* property) const;
    QString suffix(const QtProperty* property) const;

public slots:
    // Does nothing for a property this manager did not initialize, or when the text is already
    // set; otherwise it updates the stored text before emitting, so slots read the new one.
    void setPrefix(QtProperty* property, const QString& prefix);
    void setSuffix(QtProperty* property, const QString& suffix);

signals:
    void prefixChanged(QtProperty* property, const QString& prefix);
    void suffixChanged(QtProperty* property, const QString& suffix);

protected:
    QString valueText(const QtProperty* property) const override;
    void initializeProperty(QtProperty* property) override;
    void uninitializeProperty(QtProperty* property) override;

private:
    struct Decoration {
        QString prefix;
        QString suffix;
    };
    // Keyed by pointer, so an entry has to go when its property does; a later property could get
    // the same address.
    QHash<const QtProperty*, Decoration> m_decorations;
};

// Wraps the stock spin box factory instead of deriving from it, because its managers are typed as
// DecoratedDoublePropertyManager, whose prefix and suffix it needs.
class DecoratedDoubleSpinBoxFactory : public QtAbstractEditorFactory<DecoratedDoublePropertyManager> {
    Q_OBJECT
public:
    explicit DecoratedDoubleSpinBoxFactory(QObject* parent = nullptr);
    ~DecoratedDoubleSpinBoxFactory() override;

protected:
    void connectPropertyManager(DecoratedDoublePropertyManager* manager) override;
    QWidget* createEditor(DecoratedDoublePropertyManager* manager, QtProperty* property, QWidget* parent) override;
    void disconnectPropertyManager(DecoratedDoublePropertyManager* manager) override;

private slots:
    void slotPrefixChanged(QtProperty* property, const QString& prefix);
    void slotSuffixChanged(QtProperty* property, const QString& suffix);
    void slotEditorDestroyed(QObject* object);

private:
    // A QObject child of this factory, so it needs no explicit delete.
    QtDoubleSpinBoxFactory* m_inner;
    // The spin boxes open now; the inner factory owns them.
    propertybrowser::EditorBookkeeping<QDoubleSpinBox> m_editors;
};
