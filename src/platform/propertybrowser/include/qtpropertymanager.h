// Property managers: groups, doubles, enumerations and strings.
// Every value setter has a three-argument form whose last argument says whether
// valueChanged is emitted; the tree that shows camera values passes false.
#pragma once

#include "qtpropertybrowser.h"

#include <QLineEdit>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>

#include <limits>

// Properties without value: categories.
class QtGroupPropertyManager : public QtAbstractPropertyManager {
    Q_OBJECT
public:
    explicit QtGroupPropertyManager(QObject* parent = nullptr);
    // The base destructor clears the properties too, but virtual calls made from it no longer
    // reach this class. Properties that need this class's uninitializeProperty have to go before
    // this destructor ends.
    ~QtGroupPropertyManager() override;

protected:
    // The base class answers true for each property, so a manager without values needs its own
    // answer.
    bool hasValue(const QtProperty* property) const override;
    // Called by addProperty once the property has its name and is already in properties().
    void initializeProperty(QtProperty* property) override;
    void uninitializeProperty(QtProperty* property) override;
};

class QtDoublePropertyManager : public QtAbstractPropertyManager {
    Q_OBJECT
public:
    explicit QtDoublePropertyManager(QObject* parent = nullptr);
    ~QtDoublePropertyManager() override;

    double value(const QtProperty* property) const;
    double minimum(const QtProperty* property) const;
    double maximum(const QtProperty* property) const;
    double singleStep(const QtProperty* property) const;
    int decimals(const QtProperty* property) const;
    bool isReadOnly(const QtProperty* property) const;

public slots:
    // With false, an open spin box is not refreshed, because the editor factory relies on
    // valueChanged to copy a new value into it.
    void setValue(QtProperty* property, double value, bool emitValueChanged);
    void setValue(QtProperty* property, double value);
    void setSingleStep(QtProperty* property, double step);
    void setDecimals(QtProperty* property, int decimals);
    void setMinimum(QtProperty* property, double minimum);
    void setMaximum(QtProperty* property, double maximum);
    // Stores the borders only; the value may lie outside them.
    void setRange(QtProperty* property, double minimum, double maximum);
    void setReadOnly(QtProperty* property, bool readOnly);

signals:
    void valueChanged(QtProperty* property, double value);
    // Open spin boxes take the new limits from this signal and bound the number they show, without
    // telling the manager.
    void rangeChanged(QtProperty* property, double minimum, double maximum);
    void singleStepChanged(QtProperty* property, double step);
    void decimalsChanged(QtProperty* property, int decimals);
    void readOnlyChanged(QtProperty* property, bool readOnly);

protected:
    QString valueText(const QtProperty* property) const override;
    void initializeProperty(QtProperty* property) override;
    void uninitializeProperty(QtProperty* property) override;

private:
    struct Data {
        double value = 0.0;
        // numeric_limits<double>::min() is the smallest positive normal number, so the lowest
        // finite value is written as -max(). With these defaults no finite value is out of range.
        double minimum = -std::numeric_limits<double>::max();
        double maximum = std::numeric_limits<double>::max();
        double singleStep = 1.0;
        int decimals = 2;
        bool readOnly = false;
    };
    void moveValueIntoRange(QtProperty* property, Data& data);
    // Keyed by address: an entry must go when its property is destroyed, as a later property may
    // be given the same address.
    QHash<const QtProperty*, Data> m_values;
};

// Index into a list of names (and icons); -1 selects no name.
class QtEnumPropertyManager : public QtAbstractPropertyManager {
    Q_OBJECT
public:
    explicit QtEnumPropertyManager(QObject* parent = nullptr);
    ~QtEnumPropertyManager() override;

    int value(const QtProperty* property) const;
    QStringList enumNames(const QtProperty* property) const;
    // Keyed by index into the names. The editor gives an index without an entry an empty icon, so
    // the map may have gaps: with three names, keys 0 and 2 leave the second item without an icon.
    QMap<int, QIcon> enumIcons(const QtProperty* property) const;

public slots:
    void setValue(QtProperty* property, int value, bool emitValueChanged);
    void setValue(QtProperty* property, int value);
    // Keeps the index when it is still valid for the new names, else selects the
    // first name (-1 without names); emits no valueChanged. setValue(-1) then
    // selects no name.
    void setEnumNames(QtProperty* property, const QStringList& names);
    void setEnumIcons(QtProperty* property, const QMap<int, QIcon>& icons);

signals:
    void valueChanged(QtProperty* property, int value);
    // The combo box factory reacts by reading names, icons and index back from the manager, so the
    // new state has to be stored before this is emitted.
    void enumNamesChanged(QtProperty* property, const QStringList& names);
    void enumIconsChanged(QtProperty* property, const QMap<int, QIcon>& icons);

protected:
    QString valueText(const QtProperty* property) const override;
    QIcon valueIcon(const QtProperty* property) const override;
    void initializeProperty(QtProperty* property) override;
    void uninitializeProperty(QtProperty* property) override;

private:
    struct Data {
        // The same number a combo box uses for no selection, so the editor passes it to
        // setCurrentIndex unchanged.
        int value = -1;
        QStringList names;
        QMap<int, QIcon> icons;
    };
    QHash<const QtProperty*, Data> m_values;
};

class QtStringPropertyManager : public QtAbstractPropertyManager {
    Q_OBJECT
public:
    explicit QtStringPropertyManager(QObject* parent = nullptr);
    ~QtStringPropertyManager() override;

    // A line edit shows this as its text, a push button as its caption.
    QString value(const QtProperty* property) const;
    // An empty or invalid expression puts no validator on a line edit.
    QRegularExpression regExp(const QtProperty* property) const;
    QLineEdit::EchoMode echoMode(const QtProperty* property) const;
    bool isReadOnly(const QtProperty* property) const;

public slots:
    void setValue(QtProperty* property, const QString& value, bool emitValueChanged);
    void setValue(QtProperty* property, const QString& value);
    // Values are accepted only when the whole text matches a valid expression.
    void setRegExp(QtProperty* property, const QRegularExpression& regExp);
    void setEchoMode(QtProperty* property, QLineEdit::EchoMode mode);
    void setReadOnly(QtProperty* property, bool readOnly);
    // Raised by command buttons: emits onClick with its arguments.
    void click(QtProperty* property, bool state);

signals:
    void valueChanged(QtProperty* property, const QString& value);
    void regExpChanged(QtProperty* property, const QRegularExpression& regExp);
    // The mode travels as an int; the line edit factory casts it back to EchoMode.
    void echoModeChanged(QtProperty* property, int mode);
    void readOnlyChanged(QtProperty* property, bool readOnly);
    void onClick(QtProperty* property, bool state);

protected:
    QString valueText(const QtProperty* property) const override;
    QString displayText(const QtProperty* property) const override;
    void initializeProperty(QtProperty* property) override;
    // Reached from the end of ~QtProperty through forgetProperty, when propertyDestroyed has been
    // emitted and parents and children no longer list the property.
    void uninitializeProperty(QtProperty* property) override;

private:
    struct Data {
        QString value;
        QRegularExpression regExp;
        QLineEdit::EchoMode echoMode = QLineEdit::Normal;
        bool readOnly = false;
    };
    QHash<const QtProperty*, Data> m_values;
};
