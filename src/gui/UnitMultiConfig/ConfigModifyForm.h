// Management panel of the configuration management page: one row per configured
// configuration (rename, save, delete, enable) and the button that adds one.
#pragma once

#include "LogicProcessor/MultiConfig/ConfigSignalTransmit.h"
#include "LogicProcessor/MultiConfig/MultiCfgJsonData.h"
#include "UnitMultiConfig/PanelFold.h"

#include <QFrame>
#include <QList>
#include <QMutex>
#include <QWidget>

#include <memory>

// Forward declarations are enough here because the members are raw pointers or a shared_ptr, which
// may name an incomplete type. Code that calls into these classes has to include their headers.
class CMultiCfgManager;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

class CConfigModifyLabel : public QFrame {
    Q_OBJECT
public:
    // The constructor takes no device, so a new row gets its device separately through
    // setDevice().
    CConfigModifyLabel(int serial, QWidget* parent);
    ~CConfigModifyLabel() override;

    void setDevice(CRvDevicePtr device);
    void setConfigName(const QString& name);
    // The name the reader holds, unless the user is renaming the row.
    void showStoredName(const QString& name);
    void setConfigEnabled(bool enabled);
    void setSerial(int n);
    int serialNumber() const { return serial; }
    void retranslateUi();

public slots:
    // The slot names follow Qt's automatic pattern of on, object name and signal. Wherever
    // connectSlotsByName() makes the link, renaming a slot or its widget breaks it without a
    // compile error.
    void on_btn_nameModify_clicked();
    void on_lineEdit_cfgName_editingFinished();

private:
    void onDeleteClicked();
    void onSaveClicked();
    void onEnableClicked();

    // The widget pointers have no initialisers, so the constructor must set them before any method
    // reads them.
    QLabel* serialIcon;
    QStackedWidget* stackedWidget;
    QLineEdit* lineEdit;
    QLabel* labelName;
    QToolButton* btnNameModify;
    QToolButton* btnSave;
    QToolButton* btnDelete;
    QToolButton* btnEnable;
    CRvDevicePtr device;
    std::shared_ptr<CMultiCfgManager> multiCfgManager;
    int serial = 0;
    QString configName;
    bool enabledMark = false;
};

class CConfigModifyForm : public QWidget {
    Q_OBJECT
public:
    explicit CConfigModifyForm(QWidget* parent = nullptr);
    ~CConfigModifyForm() override;

    void initUI(CRvDevicePtr device);
    void addConfigLabel(const SMultiCfgInfo& record);
    void removeConfigLabel(int index);
    void refreshConfigLabels();
    void restoreConfig();
    void setExpandState(bool expanded);
    bool isExpanded() const;
    void retranslateUi();
    // The list is returned by value, so a caller can walk it while rows are added or removed, but
    // its pointers still refer to the form's own widgets and dangle once a row is deleted.
    QList<CConfigModifyLabel*> rows() const { return labels; }

signals:
    void sigFormStateChanged(EN_FORM_STATE state);

public slots:
    void onAddConfig(CRvDevicePtr device);
    void onRemovcConfig(CRvDevicePtr device, int index);
    void onSwitchOneConfig(CRvDevicePtr device, int index);
    void onMultiCfgStateChanged(CRvDevicePtr device, bool on);
    void onConfigsChanged(CRvDevicePtr device);
    void on_btn_addNew_clicked();
    void on_btn_collpase_clicked();
    void on_btn_expand_clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setTexts();
    // Rows, names and the enabled mark as the model's records have them.
    void syncWithModel();
    tavrin::PanelFold fold() const;

    QLabel* labelTitle;
    QLabel* label38;
    QToolButton* btnCollapse;
    QToolButton* btnExpand;
    QLabel* labelIcon;
    QFrame* frameMultiMgr;
    QVBoxLayout* rowLayout;
    QToolButton* btnAddNew;
    CRvDevicePtr device;
    QList<CConfigModifyLabel*> labels;
    std::shared_ptr<CMultiCfgManager> multiCfgManager;
    // A default QMutex is not recursive: a method that holds it must not call another one that
    // locks it, or the thread waits for itself.
    QMutex labelMutex;
};
