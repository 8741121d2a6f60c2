// Dialog editing the favourite device lists: rename, delete, add, and pick the
// list the selected cameras go to.
#pragma once

#include <QDialog>
#include <QFrame>

#include <map>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// One editable row of the dialog, a name field with delete and rename buttons. The accessors hand
// out the row's own child widgets, so a caller may use them but not delete them.
class CCollectDeviceWidget : public QFrame {
    Q_OBJECT
public:
    CCollectDeviceWidget(int index, const QString& name, QWidget* parent = nullptr);

    QString getListName() const;
    int getIndex() const { return m_index; }
    void disableNameEdit();
    QLineEdit* nameEdit() const { return m_lineEdit; }
    QPushButton* deleteButton() const { return m_btnDel; }
    QPushButton* renameButton() const { return m_btnUpdate; }
    void retranslateUi();

signals:
    // Both signals carry the row's index, so one receiver can serve many rows and still tell them
    // apart.
    void btn_Del_Clicked(int index);
    void btn_Update_Clicked(int index);

private:
    // Has no default value, unlike the pointers below, so the constructor has to set it.
    int m_index;
    QLabel* m_serial = nullptr;
    QLineEdit* m_lineEdit = nullptr;
    QPushButton* m_btnDel = nullptr;
    QPushButton* m_btnUpdate = nullptr;
};

class CCollectDeviceDialog : public QDialog {
    Q_OBJECT
public:
    explicit CCollectDeviceDialog(QWidget* parent = nullptr);

    void setCollectLists(const std::vector<QString>& names);
    // The map is ordered by its integer key, so walking the result visits the entries in ascending
    // key order.
    void getCollectLists(std::map<int, QString>& out) const;
    bool getCurrentListIndex(int& out) const;
    void addListRow(int index);

    QListWidget* listWidget() const { return m_list; }
    CCollectDeviceWidget* rowWidget(int row) const;

public slots:
    // With the capital C these names do not match a button's clicked() signal for Qt's connection
    // by name, so they need explicit connects.
    void on_btnAdd_Clicked();
    void on_btnDel_Clicked();
    void on_btnUpdate_Clicked();
    // Refuses an empty or repeated list name; otherwise accepts.
    void accept() override;

private:
    void appendRow(int index, const QString& name);

    QLabel* m_hint = nullptr;
    QListWidget* m_list = nullptr;
    QPushButton* m_btnAdd = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_ok = nullptr;
    int m_lastIndex = 0;
};
