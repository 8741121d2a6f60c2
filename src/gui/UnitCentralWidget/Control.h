// Parameter controls: each ties one camera feature to the widgets of one settings
// row. A control reads and shows the feature, follows its update messages, hides
// the row when the feature is missing or of another type, and writes user changes.
// Widgets are filled with the control's own connections dropped, so showing a
// value never writes it back.
#pragma once

#include "LogicProcessor/ParamInfo.h"
#include "LogicProcessor/RvMessageFwd.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>

class CCodeAngleFilterDlg;
class CUndisplayCharKeyDlg;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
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
    // Puts `text` into the label elided at its right end; the tool tip holds it whole.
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

class CCheckBoxControl : public CBaseControl {
    Q_OBJECT
public:
    explicit CCheckBoxControl(bool lock);
    ~CCheckBoxControl() override;
    bool init(const CRvDevicePtr& device, const QString& name, QLabel* nameLabel, QCheckBox* checkBox);
    void setVisible(bool visible);
    bool isLock() const { return m_lock; }

public slots:
    bool readCameraValue() override;
    void updateParam(CRvMessagePtr message) override;
    void retranslateUi() override;
    bool isShown() override { return m_shown; }
    virtual QString getDisplayName();
    virtual void refreshCameraValue(int state);
    void onCheckboxChanged(int state);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void connectBox();
    void disconnectBox();

    bool m_lock;
    bool m_shown = false;
    CRvDevicePtr m_device;
    QString m_name;
    QPointer<QLabel> m_nameLabel;
    QPointer<QCheckBox> m_checkBox;
};

class CComboBoxControl : public CBaseControl {
    Q_OBJECT
public:
    explicit CComboBoxControl(bool lock);
    ~CComboBoxControl() override;
    bool init(const CRvDevicePtr& device, const QString& name, QLabel* nameLabel, QComboBox* comboBox);
    bool init(const CRvDevicePtr& device, const QString& name, QLabel* nameLabel, QComboBox* comboBox,
              QToolButton* toolButton);
    void setVisible(bool visible);
    bool isLock() const { return m_lock; }
    CCodeAngleFilterDlg* angleFilterDialog() const { return m_angleDlg; }

public slots:
    bool readCameraValue() override;
    void updateParam(CRvMessagePtr message) override;
    void retranslateUi() override;
    bool isShown() override { return m_shown; }
    virtual void refreshCameraValue();
    virtual QString getDisplayName();
    void onComboBoxChanged(int index);
    void onToolButtonClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void connectWidgets();
    void disconnectWidgets();
    void unbind();

    bool m_lock;
    bool m_shown = false;
    CRvDevicePtr m_device;
    QString m_name;
    QPointer<QLabel> m_nameLabel;
    QPointer<QComboBox> m_comboBox;
    QPointer<QToolButton> m_toolButton;
    CCodeAngleFilterDlg* m_angleDlg = nullptr;
    SParamInfo mModeList{};
    int m_currentIndex = -1;
};

class CRadioButtonControl : public CBaseControl {
    Q_OBJECT
public:
    explicit CRadioButtonControl(bool lock);
    ~CRadioButtonControl() override;
    bool init(const CRvDevicePtr& device, const QString& name, QLabel* nameLabel, QButtonGroup* group);
    void setVisible(bool visible);
    bool isLock() const { return m_lock; }

public slots:
    bool readCameraValue() override;
    void updateParam(CRvMessagePtr message) override;
    void retranslateUi() override;
    bool isShown() override { return m_shown; }
    virtual QString getDisplayName();
    virtual void refreshCameraValue(int id);
    void onComboBoxChanged(int id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void connectGroup();
    void disconnectGroup();
    void unbind();

    bool m_lock;
    bool m_shown = false;
    CRvDevicePtr m_device;
    QString m_name;
    QPointer<QLabel> m_nameLabel;
    QPointer<QButtonGroup> m_group;
    SParamInfo m_record{};
    int m_currentId = -1;
};

class CPushButtonControl : public CBaseControl {
    Q_OBJECT
public:
    explicit CPushButtonControl(bool lock);
    ~CPushButtonControl() override;
    bool init(const CRvDevicePtr& device, const QString& name, QLabel* nameLabel, QPushButton* button);
    void setVisible(bool visible);
    bool isLock() const { return m_lock; }

public slots:
    bool readCameraValue() override;
    void updateParam(CRvMessagePtr message) override;
    void retranslateUi() override;
    bool isShown() override { return m_shown; }
    virtual QString getDisplayName();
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

    bool m_lock;
    bool m_shown = false;
    CRvDevicePtr m_device;
    QString m_name;
    QPointer<QLabel> m_nameLabel;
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
class CLineEditControl : public CBaseControl {
    Q_OBJECT
public:
    CLineEditControl(int keyboardKind, bool lock, QWidget* parent);
    ~CLineEditControl() override;
    bool init(const CRvDevicePtr& device, const QString& name, QLabel* nameLabel, QLineEdit* lineEdit,
              QToolButton* keyboardButton, bool isInt, int representation);
    void setVisible(bool visible);
    bool isLock() const { return m_lock; }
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
    bool isShown() override { return m_shown; }
    virtual void refreshCameraValue();
    virtual QString getDisplayName();
    void onEditingFinished();
    void onKeyboardShow();
    void onRecKeyboardData(QString text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool integerMode() const { return m_isInt && m_representation >= 4 && m_representation <= 6; }
    void connectKeyboardButton();
    void disconnectKeyboardButton();
    void showIntFailure(const QString& message);

    bool m_lock;
    bool m_shown = false;
    QPointer<QWidget> m_parent;
    CRvDevicePtr m_device;
    QString m_name;
    QPointer<QLabel> m_nameLabel;
    QPointer<QLineEdit> m_lineEdit;
    QPointer<QToolButton> m_keyboardButton;
    QString m_lastValue;
    bool m_isInt = false;
    int m_representation = 7;
    CUndisplayCharKeyDlg* m_keyboard = nullptr;
};

// Integer slider and spin box; the slider works in steps of the feature's increment.
class CSliderIntControl : public CBaseControl {
    Q_OBJECT
public:
    explicit CSliderIntControl(bool lock);
    ~CSliderIntControl() override;
    bool init(const CRvDevicePtr& device, const QString& name, QLabel* nameLabel, QSlider* slider, QSpinBox* spinBox);
    void setVisible(bool visible);
    bool isLock() const { return m_lock; }
    int64_t increment() const { return m_increment; }

public slots:
    bool readCameraValue() override;
    void updateParam(CRvMessagePtr message) override;
    void retranslateUi() override;
    bool isShown() override { return m_shown; }
    virtual QString getDisplayName();
    virtual void setValue(qint64 value);
    void onSliderPressed();
    void onSliderReleased();
    void onSliderChanged(int position);
    void onSpinBoxChanged(int value);
    void onSpinBoxEditFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void connectSignals();
    void disconnectSignals();
    void unbind();
    void applyRange(int64_t min, int64_t max, int64_t value, bool setSpinValue);

    bool m_lock;
    bool m_pressed = false;
    bool m_shown = false;
    CRvDevicePtr m_device;
    QString m_name;
    QPointer<QLabel> m_nameLabel;
    QPointer<QSlider> m_slider;
    QPointer<QSpinBox> m_spinBox;
    int64_t m_increment = 1;
};

// Float slider (in tenths) and double spin box.
class CSliderDoubleControl : public CBaseControl {
    Q_OBJECT
public:
    explicit CSliderDoubleControl(bool lock);
    ~CSliderDoubleControl() override;
    bool init(const CRvDevicePtr& device, const QString& name, QLabel* nameLabel, QSlider* slider,
              QDoubleSpinBox* spinBox);
    void setVisible(bool visible);
    bool isLock() const { return m_lock; }

public slots:
    bool readCameraValue() override;
    void updateParam(CRvMessagePtr message) override;
    void retranslateUi() override;
    bool isShown() override { return m_shown; }
    virtual QString getDisplayName();
    virtual void setValue(double value);
    void onSliderPressed();
    void onSliderReleased();
    void onSliderChanged(double position);
    void onSpinBoxChanged(double value);
    void onSpinBoxEditFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void connectSignals();
    void disconnectSignals();
    void unbind();
    void applyRange(double min, double max, double value, bool setValues);

    bool m_lock;
    bool m_pressed = false;
    bool m_shown = false;
    CRvDevicePtr m_device;
    QString m_name;
    QPointer<QLabel> m_nameLabel;
    QPointer<QSlider> m_slider;
    QPointer<QDoubleSpinBox> m_spinBox;
};

namespace tavrin {
// Slider scaling of the integer kind: increment 0 or less counts as 1; results clamped to int.
int64_t sliderStep(int64_t increment);
int clampToInt(int64_t value);
// Slider tenths of a float value, truncated toward zero and clamped to int.
int tenthsToInt(double value);
} // namespace tavrin
