// Selector-bound controls: a parameter control for one fixed entry of a selector
// feature. The selector is put at the entry before every read and write, and
// update messages are followed only while the selector stands there.
#pragma once

#include "UnitCentralWidget/Controls/Control.h"

struct SDependInfo {
    QString selectorName;
    QString entryName;
    bool appendEntryName = false; // display name followed by "(entry)"
};

// Before a read: puts the selector at the control's entry. False (and the
// control hidden when the selector is unreadable) when it is not there.
template <class T>
bool SetProperParamUpdateValue(const CRvDevicePtr& device, const SDependInfo& info, T* control);
// Before an update: whether the selector stands at the control's entry. Never writes.
template <class T>
bool SetProperParamUpdateParam(const CRvDevicePtr& device, const SDependInfo& info, T* control);

// Writes the selector entry before a control's own write; false (logged) when refused.
bool writeDependSelector(const CRvDevicePtr& device, const SDependInfo& info, const char* function);
// "<name>(<entry display name>)" when the binding asks for it.
QString dependDisplayName(const CRvDevicePtr& device, const SDependInfo& info, const QString& name);

class CCheckBoxControlWithDepend : public CCheckBoxControl {
    Q_OBJECT
public:
    using CCheckBoxControl::CCheckBoxControl;
    bool init(const CRvDevicePtr& device, const SDependInfo& info, const QString& name, QLabel* nameLabel,
              QCheckBox* checkBox);

public slots:
    bool readCameraValue() override;
    void updateParam(CRvMessagePtr message) override;
    QString getDisplayName() override;
    void refreshCameraValue(int state) override;

private:
    CRvDevicePtr m_dependDevice;
    SDependInfo m_depend;
};

class CComboBoxControlWithDepend : public CComboBoxControl {
    Q_OBJECT
public:
    using CComboBoxControl::CComboBoxControl;
    bool init(const CRvDevicePtr& device, const SDependInfo& info, const QString& name, QLabel* nameLabel,
              QComboBox* comboBox);

public slots:
    bool readCameraValue() override;
    void updateParam(CRvMessagePtr message) override;
    void refreshCameraValue() override;
    QString getDisplayName() override;

private:
    CRvDevicePtr m_dependDevice;
    SDependInfo m_depend;
};

class CLabelControlWithDepend : public CLabelControl {
    Q_OBJECT
public:
    explicit CLabelControlWithDepend(QObject* parent = nullptr) : CLabelControl(parent) {}
    bool init(const CRvDevicePtr& device, const SDependInfo& info, const QString& name, QLabel* nameLabel,
              QLabel* valueLabel);

public slots:
    bool readCameraValue() override;
    void updateParam(CRvMessagePtr message) override;
    QString getDisplayName() override;
    void refreshCameraValue() override;

private:
    CRvDevicePtr m_dependDevice;
    SDependInfo m_depend;
};

class CLineEditControlWithDepend : public CLineEditControl {
    Q_OBJECT
public:
    using CLineEditControl::CLineEditControl;
    bool init(const CRvDevicePtr& device, const SDependInfo& info, const QString& name, QLabel* nameLabel,
              QLineEdit* lineEdit, QToolButton* keyboardButton, bool isInt, int representation);

public slots:
    bool readCameraValue() override;
    void updateParam(CRvMessagePtr message) override;
    void refreshCameraValue() override;
    QString getDisplayName() override;

private:
    CRvDevicePtr m_dependDevice;
    SDependInfo m_depend;
};

class CPushButtonControlWithDepend : public CPushButtonControl {
    Q_OBJECT
public:
    using CPushButtonControl::CPushButtonControl;
    bool init(const CRvDevicePtr& device, const SDependInfo& info, const QString& name, QLabel* nameLabel,
              QPushButton* button);

public slots:
    bool readCameraValue() override;
    void updateParam(CRvMessagePtr message) override;
    QString getDisplayName() override;
    void refreshCameraValue() override;

private:
    CRvDevicePtr m_dependDevice;
    SDependInfo m_depend;
};

class CRadioButtonControlWithDepend : public CRadioButtonControl {
    Q_OBJECT
public:
    using CRadioButtonControl::CRadioButtonControl;
    bool init(const CRvDevicePtr& device, const SDependInfo& info, const QString& name, QLabel* nameLabel,
              QButtonGroup* group);

public slots:
    bool readCameraValue() override;
    void updateParam(CRvMessagePtr message) override;
    QString getDisplayName() override;
    void refreshCameraValue(int id) override;

private:
    CRvDevicePtr m_dependDevice;
    SDependInfo m_depend;
};

class CSliderDoubleControlWithDepend : public CSliderDoubleControl {
    Q_OBJECT
public:
    using CSliderDoubleControl::CSliderDoubleControl;
    bool init(const CRvDevicePtr& device, const SDependInfo& info, const QString& name, QLabel* nameLabel,
              QSlider* slider, QDoubleSpinBox* spinBox);

public slots:
    bool readCameraValue() override;
    void updateParam(CRvMessagePtr message) override;
    QString getDisplayName() override;
    void setValue(double value) override;

private:
    CRvDevicePtr m_dependDevice;
    SDependInfo m_depend;
};

class CSliderIntControlWithDepend : public CSliderIntControl {
    Q_OBJECT
public:
    using CSliderIntControl::CSliderIntControl;
    bool init(const CRvDevicePtr& device, const SDependInfo& info, const QString& name, QLabel* nameLabel,
              QSlider* slider, QSpinBox* spinBox);

public slots:
    bool readCameraValue() override;
    void updateParam(CRvMessagePtr message) override;
    QString getDisplayName() override;
    void setValue(qint64 value) override;

private:
    CRvDevicePtr m_dependDevice;
    SDependInfo m_depend;
};
