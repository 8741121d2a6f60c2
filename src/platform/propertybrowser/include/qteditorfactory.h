// Editor factories. Every edit here becomes a camera write, so the editors write
// once, when an edit is finished, not on every keystroke or arrow step.
#pragma once

#include "qtpropertymanager.h"

#include <QLabel>
#include <QPushButton>
#include <functional>
#include <memory>

class QDoubleSpinBox;
class QLineEdit;
class QComboBox;

namespace propertybrowser {
template <class Editor> class EditorBookkeeping;
}

// Double spin boxes; the value is written when the spin box loses the focus and
// differs from what it showed right after it was set up.
class QtDoubleSpinBoxFactory : public QtAbstractEditorFactory<QtDoublePropertyManager> {
    Q_OBJECT
public:
    explicit QtDoubleSpinBoxFactory(QObject* parent = nullptr);
    ~QtDoubleSpinBoxFactory() override;

protected:
    void connectPropertyManager(QtDoublePropertyManager* manager) override;
    QWidget* createEditor(QtDoublePropertyManager* manager, QtProperty* property, QWidget* parent) override;
    void disconnectPropertyManager(QtDoublePropertyManager* manager) override;

public slots:
    void onEditFinished();

private slots:
    void slotPropertyChanged(QtProperty* property, double value);
    void slotRangeChanged(QtProperty* property, double minimum, double maximum);
    void slotSingleStepChanged(QtProperty* property, double step);
    void slotDecimalsChanged(QtProperty* property, int decimals);
    void slotReadOnlyChanged(QtProperty* property, bool readOnly);
    // Writes every value change; kept for callers that want it, not connected.
    void slotSetValue(double value);
    void slotEditorDestroyed(QObject* object);

private:
    std::unique_ptr<propertybrowser::EditorBookkeeping<QDoubleSpinBox>> m_editors;
    // What the most recent editor showed right after its set-up.
    double m_lastValue = 0.0;
};

// Combo boxes of enumeration names; the wheel does nothing until the combo box has
// the focus; each change is written at once.
class QtEnumEditorFactory : public QtAbstractEditorFactory<QtEnumPropertyManager> {
    Q_OBJECT
public:
    explicit QtEnumEditorFactory(QObject* parent = nullptr);
    ~QtEnumEditorFactory() override;

    // Makes the combo box of each new editor, with the given parent; a plain QComboBox
    // when none is set (or it returns none). The program sets its own combo class here.
    using ComboMaker = std::function<QComboBox*(QWidget* parent)>;
    void setComboMaker(ComboMaker maker);

    bool eventFilter(QObject* object, QEvent* event) override;

protected:
    void connectPropertyManager(QtEnumPropertyManager* manager) override;
    QWidget* createEditor(QtEnumPropertyManager* manager, QtProperty* property, QWidget* parent) override;
    void disconnectPropertyManager(QtEnumPropertyManager* manager) override;

private slots:
    void slotPropertyChanged(QtProperty* property, int value);
    void slotEnumNamesChanged(QtProperty* property, const QStringList& names);
    void slotEnumIconsChanged(QtProperty* property, const QMap<int, QIcon>& icons);
    void slotSetValue(int value);
    void slotEditorDestroyed(QObject* object);

private:
    void fill(QComboBox* editor, QtEnumPropertyManager* manager, QtProperty* property);
    std::unique_ptr<propertybrowser::EditorBookkeeping<QComboBox>> m_editors;
    ComboMaker m_makeCombo;
    int m_lastIndex = -1;
};

// Line edits; the text is written on Enter or focus loss.
class QtLineEditFactory : public QtAbstractEditorFactory<QtStringPropertyManager> {
    Q_OBJECT
public:
    explicit QtLineEditFactory(QObject* parent = nullptr);
    ~QtLineEditFactory() override;

protected:
    void connectPropertyManager(QtStringPropertyManager* manager) override;
    QWidget* createEditor(QtStringPropertyManager* manager, QtProperty* property, QWidget* parent) override;
    void disconnectPropertyManager(QtStringPropertyManager* manager) override;

private slots:
    void slotPropertyChanged(QtProperty* property, const QString& value);
    void slotRegExpChanged(QtProperty* property, const QRegularExpression& regExp);
    void slotEchoModeChanged(QtProperty* property, int mode);
    void slotReadOnlyChanged(QtProperty* property, bool readOnly);
    void slotSetValue(const QString& value);
    void slotEditingFinished();
    void slotEditorDestroyed(QObject* object);

private:
    std::unique_ptr<propertybrowser::EditorBookkeeping<QLineEdit>> m_editors;
};

// Editor of a command: its button, or "{Executing}" while the command runs.
class myPushButton : public QWidget {
    Q_OBJECT
public:
    explicit myPushButton(QWidget* parent = nullptr);
    QPushButton* button() const { return m_button; }
    QLabel* label() const { return m_label; }
    void showDone(bool done);

private:
    QPushButton* m_button;
    QLabel* m_label;
};

class QtPushButtonFactory : public QtAbstractEditorFactory<QtStringPropertyManager> {
    Q_OBJECT
public:
    explicit QtPushButtonFactory(QObject* parent = nullptr);
    ~QtPushButtonFactory() override;

    // Marks the command done or running and updates its row and open editors.
    void setCommandDone(QtProperty* property, bool done);

protected:
    void connectPropertyManager(QtStringPropertyManager* manager) override;
    QWidget* createEditor(QtStringPropertyManager* manager, QtProperty* property, QWidget* parent) override;
    void disconnectPropertyManager(QtStringPropertyManager* manager) override;

private slots:
    void slotPropertyChanged(QtProperty* property, const QString& value);
    void slotClick(bool state);
    void slotEditorDestroyed(QObject* object);

private:
    std::unique_ptr<propertybrowser::EditorBookkeeping<myPushButton>> m_editors;
};
