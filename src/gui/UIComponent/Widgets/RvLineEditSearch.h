// Search field with a clear button.
#pragma once

#include <QLineEdit>

class QPushButton;

class CRvLineEditSearch : public QLineEdit {
    Q_OBJECT
public:
    explicit CRvLineEditSearch(QWidget* parent = nullptr);

    QPushButton* clearButton() const { return m_btnClear; }

public slots:
    void onValueChanged(const QString& text);
    void on_btnClear_clicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Created in the constructor as a child of the field, so it is there from then on and Qt
    // deletes it along with the field.
    QPushButton* m_btnClear;
};
