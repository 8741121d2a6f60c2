// Switching panel of the configuration management page: the camera's main switch of
// automatic configuration switching and the list of configurations that take part.
#pragma once

#include "LogicProcessor/MultiConfig/ConfigSignalTransmit.h"
#include "LogicProcessor/MultiConfig/MultiCfgJsonData.h"
#include "UnitMultiConfig/PanelFold.h"

#include <QFrame>
#include <QList>
#include <QWidget>

#include <memory>

// The members below hold these classes only by pointer, and std::shared_ptr accepts an incomplete
// type, so the full headers are needed only where an object is created or dereferenced.
class CMultiCfgManager;
class QCheckBox;
class QLabel;
class QToolButton;
class QVBoxLayout;

class CConfigChangeLabel : public QFrame {
    Q_OBJECT
public:
    // A row given a parent is deleted with it through Qt's object tree. There is no default, so a
    // caller that passes null does so openly and then has to delete the row itself.
    CConfigChangeLabel(int serial, bool selected, QWidget* parent);
    ~CConfigChangeLabel() override;

    void setDevice(CRvDevicePtr device);
    void setConfigName(const QString& name);
    QString configNameText() const;
    void setSerial(int n);
    int serialNumber() const { return serial; }
    void setSwitchState(bool selected);
    // The flag the reader holds, shown when it differs from the one last read or saved.
    void showStoredSelection(bool selected);
    void setEditable(bool editable);
    bool isSelected();
    void restoreSelection();
    void commitSelection();
    void retranslateUi();

signals:
    void sigSwitchMultiConfig(CRvDevicePtr device, int index, bool selected);

public slots:
    // The int carries a Qt::CheckState: 0 unchecked, 1 partially checked, 2 checked. Comparing
    // with Qt::Checked keeps 1 from counting as on.
    void onCheckSelectStateChanged(int state);

private:
    QLabel* serialIcon;
    QLabel* labelConfigName;
    QLabel* labelEnable;
    QCheckBox* checkSelect;
    QLabel* labelState;
    CRvDevicePtr device;
    // Shared ownership: while this pointer is set, the manager stays alive even if its other
    // holders let it go.
    std::shared_ptr<CMultiCfgManager> multiCfgManager;
    bool savedSelected = false;
    int serial = 0;
};

class CConfigChangeForm : public QWidget {
    Q_OBJECT
public:
    explicit CConfigChangeForm(QWidget* parent = nullptr);
    ~CConfigChangeForm() override;

    void initUI(CRvDevicePtr device);
    void addConfigLabel(const SMultiCfgInfo& record);
    void removeConfigLabel(int index);
    void setConfigLabelName(int index, const QString& name);
    void renumberConfigLabels();
    void restoreConfig();
    bool saveSwitchList();
    void setMainSwitchState(bool on);
    void setExpandState(bool expanded);
    bool isExpanded() const;
    void retranslateUi();
    // Returns a copy of the list: changing the copy leaves the form's own list as it was, yet its
    // pointers lead to the same live rows and dangle once a row is deleted.
    QList<CConfigChangeLabel*> rows() const { return labels; }

signals:
    void sigFormStateChanged(EN_FORM_STATE state);

public slots:
    // Slots named in this on_object_signal style can be connected by
    // QMetaObject::connectSlotsByName, which matches the text at run time; under such a connection
    // a rename breaks the link without a compile error.
    void on_btn_collpase_clicked();
    void on_btn_expand_clicked();
    void onCheckMultiCfgEnableStateChanged(int state);
    void onAddConfig(CRvDevicePtr device);
    void onRemoveConfig(CRvDevicePtr device, int index);
    void onRestoreDefault(CRvDevicePtr device);
    void onModifyConfigName(CRvDevicePtr device, int index, QString name);
    void onSwitchMultiConfig(CRvDevicePtr device, int index, bool selected);
    void onConfigsChanged(CRvDevicePtr device);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setTexts();
    tavrin::PanelFold fold() const;
    void setMainBox(bool checked);
    // Rows, names and the reader's switching flags as the model's records have them.
    void syncWithModel();

    QLabel* labelTitle;
    QLabel* label6;
    QLabel* label8;
    QToolButton* btnCollapse;
    QToolButton* btnExpand;
    QLabel* labelIcon;
    QFrame* frameMultiSwitch;
    QCheckBox* checkMultiCfgEnable;
    QVBoxLayout* rowLayout;
    CRvDevicePtr device;
    std::shared_ptr<CMultiCfgManager> multiCfgManager;
    // The list holds raw pointers, so removing an entry does not destroy the row widget.
    QList<CConfigChangeLabel*> labels;
};
