// Parameter controls: each ties one camera feature to the widgets of one settings
// row. A control reads and shows the feature, follows its update messages, hides
// the row when the feature is missing or of another type, and writes user changes.
// Widgets are filled with the control's own connections dropped, so showing a
// value never writes it back.
#pragma once

#include "LogicProcessor/Device/ParamInfo.h"
#include "LogicProcessor/Core/RvMessageFwd.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class CCodeAngleFilterDlg;
class CUndisplayCharKeyDlg;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QAbstractSpinBox;
class QPushButton;
class QSlider;
class QSpinBox;
class QToolButton;
class QWidget;

class CBaseControl : public QObject {
    Q_OBJECT
public:
    explicit CBaseControl(QObject* parent = nullptr) : QObject(parent) {}

    // Shows or hides the row container (a parent widget named "<feature>_wg").
    static void setRowVisible(QWidget* widget, bool visible);
    // Puts `text` into the label elided at its right end (whole when the label wraps and
    // its lines fit); the tool tip holds it whole.
    static void showElided(QLabel* label, const QString& text);
    // Position of `symbol` among the record's entries; 0 when none matches.
    static int findEntryIndex(const SParamInfo& record, const QString& symbol);
    // A zeroed record filled by the device; false when the read failed.
    static bool readRecord(const CRvDevicePtr& device, const QString& name, SParamInfo& record);

public slots:
    // Reads the feature and shows it; false when the control had to hide itself.
    virtual bool readCameraValue() { return false; }
    // Follows a parameter update message (type 10).
    virtual void updateParam(CRvMessagePtr message) { Q_UNUSED(message); }
    // Re-applies every display text from the camera's language package.
    virtual void retranslateUi() {}
    // Whether the control's row is meant to be visible.
    virtual bool isShown() { return false; }
};

// A control tied to one feature and its name label: the label shows the display name
// elided (again on every resize, the tool tip holding it whole) and hides with the row.
class CFeatureControl : public CBaseControl {
    Q_OBJECT
public:
    explicit CFeatureControl(bool lock) : m_lock(lock) {}
    ~CFeatureControl() override;
    bool isLock() const { return m_lock; }

public slots:
    void retranslateUi() override;
    bool isShown() override { return m_shown; }
    virtual QString getDisplayName();

protected:
    // Takes the device, the feature and its label (the previous label is no longer watched).
    void bindFeature(const CRvDevicePtr& device, const QString& name, QLabel* nameLabel);
    // Shows the feature name in the label and follows the label's resizes.
    void watchNameLabel();
    void unwatchNameLabel();
    // The name label and its row; records whether the row is meant to be shown.
    void showNameRow(bool visible);
    // Logs null arguments (false); re-elides the name on a resize of the label (true).
    bool eventFilter(QObject* watched, QEvent* event) override;

    bool m_lock;
    bool m_shown = false;
    CRvDevicePtr m_device;
    QString m_name;
    QPointer<QLabel> m_nameLabel;
};

class CCheckBoxControl : public CFeatureControl {
    Q_OBJECT
public:
    explicit CCheckBoxControl(bool lock);
    ~CCheckBoxControl() override;
    bool init(const CRvDevicePtr& device, const QString& name, QLabel* nameLabel, QCheckBox* checkBox);
    void setVisible(bool visible);

public slots:
    bool readCameraValue() override;
    void updateParam(CRvMessagePtr message) override;
    virtual void refreshCameraValue(int state);
    void onCheckboxChanged(int state);

protected:
    void connectBox();
    void disconnectBox();

    QPointer<QCheckBox> m_checkBox;
};

class CComboBoxControl : public CFeatureControl {
    Q_OBJECT
public:
    explicit CComboBoxControl(bool lock);
    ~CComboBoxControl() override;
    bool init(const CRvDevicePtr& device, const QString& name, QLabel* nameLabel, QComboBox* comboBox);
    bool init(const CRvDevicePtr& device, const QString& name, QLabel* nameLabel, QComboBox* comboBox,
              QToolButton* toolButton);
    void setVisible(bool visible);
    CCodeAngleFilterDlg* angleFilterDialog() const { return m_angleDlg; }

public slots:
    bool readCameraValue() override;
    void updateParam(CRvMessagePtr message) override;
    void retranslateUi() override;
    virtual void refreshCameraValue();
    void onComboBoxChanged(int index);
    void onToolButtonClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void connectWidgets();
    void disconnectWidgets();
    void unbind();

    QPointer<QComboBox> m_comboBox;
    QPointer<QToolButton> m_toolButton;
    CCodeAngleFilterDlg* m_angleDlg = nullptr;
    SParamInfo mModeList{};
    int m_currentIndex = -1;
};

class CRadioButtonControl : public CFeatureControl {
    Q_OBJECT
public:
    explicit CRadioButtonControl(bool lock);
    ~CRadioButtonControl() override;
    bool init(const CRvDevicePtr& device, const QString& name, QLabel* nameLabel, QButtonGroup* group);
    void setVisible(bool visible);

public slots:
    bool readCameraValue() override;
    void updateParam(CRvMessagePtr message) override;
    void retranslateUi() override;
    virtual void refreshCameraValue(int id);
    void onComboBoxChanged(int id);

protected:
    void connectGroup();
    void disconnectGroup();
    void unbind();

    QPointer<QButtonGroup> m_group;
    SParamInfo m_record{};
    int m_currentId = -1;
};

class CPushButtonControl : public CFeatureControl {
    Q_OBJECT
public:
    explicit CPushButtonControl(bool lock);
    ~CPushButtonControl() override;
    bool init(const CRvDevicePtr& device, const QString& name, QLabel* nameLabel, QPushButton* button);
    void setVisible(bool visible);

public slots:
    bool readCameraValue() override;
    void updateParam(CRvMessagePtr message) override;
    void retranslateUi() override;
    virtual void refreshCameraValue();
    void onPushButtonClicked();

signals:
    void signPushButtonClicked(CRvDevicePtr device, QString command, bool confirm);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void connectButton();
    void disconnectButton();
    // The skin's least button width must not cut the caption: the button is kept as
    // wide as its caption asks (again after every polish).
    void fitButton();

    QPointer<QPushButton> m_button;
    QStringList m_commands;
};

class CLabelControl : public CBaseControl {
    Q_OBJECT
public:
    explicit CLabelControl(QObject* parent = nullptr);
    bool init(const CRvDevicePtr& device, const QString& name, QLabel* nameLabel, QLabel* valueLabel);
    void setVisible(bool visible);

public slots:
    bool readCameraValue() override;
    void updateParam(CRvMessagePtr message) override;
    void retranslateUi() override;
    bool isShown() override { return m_shown; }
    virtual QString getDisplayName();
    virtual void refreshCameraValue();

protected:
    void showValue(const QString& raw);
    void showRow(bool visible);

    QPointer<QLabel> m_nameLabel;
    QPointer<QLabel> m_valueLabel;
    CRvDevicePtr m_device;
    QString m_name;
    bool m_shown = true;
    QString m_rawValue; // the value before translation, so that a language change re-translates it
};

class CLabelShowControl : public CBaseControl {
    Q_OBJECT
public:
    CLabelShowControl();
    void init(const CRvDevicePtr& device, QLabel* caption, const QString& key, const QString& subKey);

public slots:
    bool readCameraValue() override { return true; }
    void updateParam(CRvMessagePtr message) override { Q_UNUSED(message); }
    void retranslateUi() override;
    bool isShown() override { return true; }

private:
    QPointer<QLabel> m_caption;
    CRvDevicePtr m_device;
    QString m_key;
    QString m_subKey;
};

// Line edit for string features and for integers shown as hexadecimal, IPv4 or MAC
// text (representations 4, 5, 6). Keyboard kind 0..2 gives it a soft keyboard.
class CLineEditControl : public CFeatureControl {
    Q_OBJECT
public:
    CLineEditControl(int keyboardKind, bool lock, QWidget* parent);
    ~CLineEditControl() override;
    bool init(const CRvDevicePtr& device, const QString& name, QLabel* nameLabel, QLineEdit* lineEdit,
              QToolButton* keyboardButton, bool isInt, int representation);
    void setVisible(bool visible);
    CUndisplayCharKeyDlg* keyboardDialog() const { return m_keyboard; }
    QString lastValue() const { return m_lastValue; }

    QString formatIntValue(const QString& name, int representation);
    bool writeIntValue(const QString& name, int representation, const QString& text);
    // Text forms of the integer representations; parse failures give false.
    static QString formatInt(int64_t value, int representation);
    static bool parseInt(const QString& text, int representation, int64_t& value);

public slots:
    bool readCameraValue() override;
    void updateParam(CRvMessagePtr message) override;
    void retranslateUi() override;
    virtual void refreshCameraValue();
    void onEditingFinished();
    void onKeyboardShow();
    void onRecKeyboardData(QString text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool integerMode() const { return m_isInt && m_representation >= 4 && m_representation <= 6; }
    void connectKeyboardButton();
    void disconnectKeyboardButton();
    void showIntFailure(const QString& message);
    // Shows a value read from the camera from its start (unless the user is typing).
    void showValue(const QString& text);

    QPointer<QWidget> m_parent;
    QPointer<QLineEdit> m_lineEdit;
    QPointer<QToolButton> m_keyboardButton;
    QString m_lastValue;
    bool m_isInt = false;
    int m_representation = 7;
    CUndisplayCharKeyDlg* m_keyboard = nullptr;
};

// Slider and spin box of a numeric feature. With the lock on, a value is written when
// the slider is released or the spin box's editing ends, and reads leave widgets in use
// alone; without it every change is written. Wheel turns never change them.
class CSliderControl : public CFeatureControl {
    Q_OBJECT
public:
    using CFeatureControl::CFeatureControl;
    void setVisible(bool visible);

public slots:
    void onSliderPressed();
    void onSliderReleased();
    void onSliderChanged(int position);
    virtual void onSpinBoxEditFinished();

protected:
    // Writes the value a slider position stands for, and the spin box's value.
    virtual void writeSliderPosition(int position) = 0;
    virtual void writeSpinBoxValue() = 0;
    virtual void connectSignals() = 0;
    virtual void disconnectSignals() = 0;

    void bindWidgets(QSlider* slider, QAbstractSpinBox* spinBox);
    void unbind();
    // The user holds the slider or edits the spin box (lock on only).
    bool inUse() const;
    // Reads the feature; false (row hidden) when it is missing or not of `type`. Else
    // the name, enabled state, visibility and `apply` (the record's range and value).
    bool showRecord(int type, const std::function<void(const SParamInfo&)>& apply);
    // Follows an update: the enabled state (when `enable`), the visibility, then `apply`.
    void showUpdate(bool writable, bool valid, bool enable, const std::function<void()>& apply);
    bool eventFilter(QObject* watched, QEvent* event) override;

    bool m_pressed = false;
    QPointer<QSlider> m_slider;
    QPointer<QAbstractSpinBox> m_spinWidget;
};

// Integer slider and spin box; the slider works in steps of the feature's increment.
class CSliderIntControl : public CSliderControl {
    Q_OBJECT
public:
    explicit CSliderIntControl(bool lock);
    ~CSliderIntControl() override;
    bool init(const CRvDevicePtr& device, const QString& name, QLabel* nameLabel, QSlider* slider, QSpinBox* spinBox);
    int64_t increment() const { return m_increment; }

public slots:
    bool readCameraValue() override;
    void updateParam(CRvMessagePtr message) override;
    virtual void setValue(qint64 value);
    void onSpinBoxChanged(int value);

protected:
    void writeSliderPosition(int position) override;
    void writeSpinBoxValue() override;
    void connectSignals() override;
    void disconnectSignals() override;
    void applyRange(int64_t min, int64_t max, int64_t value, bool setSpinValue);

    QPointer<QSpinBox> m_spinBox;
    int64_t m_increment = 1;
};

// Float slider (in tenths) and double spin box.
class CSliderDoubleControl : public CSliderControl {
    Q_OBJECT
public:
    explicit CSliderDoubleControl(bool lock);
    ~CSliderDoubleControl() override;
    bool init(const CRvDevicePtr& device, const QString& name, QLabel* nameLabel, QSlider* slider,
              QDoubleSpinBox* spinBox);

public slots:
    bool readCameraValue() override;
    void updateParam(CRvMessagePtr message) override;
    virtual void setValue(double value);
    void onSpinBoxChanged(double value);
    void onSpinBoxEditFinished() override;

protected:
    void writeSliderPosition(int position) override;
    void writeSpinBoxValue() override;
    void connectSignals() override;
    void disconnectSignals() override;
    void applyRange(double min, double max, double value, bool setValues);

    QPointer<QDoubleSpinBox> m_spinBox;
};

namespace tavrin {
// Slider scaling of the integer kind: increment 0 or less counts as 1; results clamped to int.
int64_t sliderStep(int64_t increment);
int clampToInt(int64_t value);
// Slider tenths of a float value, truncated toward zero and clamped to int.
int tenthsToInt(double value);
} // namespace tavrin
