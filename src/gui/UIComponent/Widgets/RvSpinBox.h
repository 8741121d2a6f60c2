// Spin boxes that show their value in a label until the label is clicked.
#pragma once

#include <QDoubleSpinBox>
#include <QLabel>
#include <QSpinBox>

// Label that turns a press of any mouse button into a signal, which QLabel itself does not offer.
class CRvSpinLabel : public QLabel {
    Q_OBJECT
public:
    explicit CRvSpinLabel(QWidget* parent = nullptr) : QLabel(parent) {}

signals:
    void mousePressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// Has two states, told apart by isEditing(): covered by its label and read-only without arrows, or
// label hidden and open for input.
class CRvSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit CRvSpinBox(QWidget* parent = nullptr);

    bool isEditing() const { return m_editing; }
    CRvSpinLabel* valueLabel() const { return m_label; }

public slots:
    // Copies the text to the label even while the label is hidden; prefix and suffix come along,
    // as they are part of the spin box's text.
    void onValueChanged(const QString& text);
    void onLabelPressed();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Does nothing unless onLabelPressed() began an edit before it.
    void endEditing();

    CRvSpinLabel* m_label;
    bool m_editing = false;
};

class CRvDoubleSpinBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit CRvDoubleSpinBox(QWidget* parent = nullptr);

    bool isEditing() const { return m_editing; }
    CRvSpinLabel* valueLabel() const { return m_label; }

public slots:
    void onValueChanged(const QString& text);
    void onLabelPressed();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void endEditing();

    CRvSpinLabel* m_label;
    bool m_editing = false;
};
