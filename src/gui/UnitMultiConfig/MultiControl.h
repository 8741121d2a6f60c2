// Value editors of the multi-configuration page: one row per camera feature,
// a name label and a two-page stack (edit widget, value label). Mode 0 writes
// edits to the camera at once, mode 1 raises them for the configuration store,
// mode 2 shows the value as text.
#pragma once

#include "LogicProcessor/Device/ParamInfo.h"
#include "LogicProcessor/Core/RvMessageFwd.h"
#include "LogicProcessor/Device/UpdateParamItem.h"
#include "LogicProcessor/MultiConfig/MultiCfgJsonData.h"

#include <QComboBox>
#include <QFont>
#include <QMetaObject>
#include <QStringList>
#include <QWidget>

class QDoubleSpinBox;
class QLabel;
class QSpinBox;
class QStackedWidget;

class QFontMetrics;

namespace multicfg {
// The widest word of `text`: the least width of a label that wraps it between words.
int widestWord(const QFontMetrics& metrics, const QString& text);
// Makes `label` wrap `text` between words, never narrower than its widest word.
void setWrappedText(QLabel* label, const QString& text);
} // namespace multicfg

enum EN_MULTI_CONTROL_MODE : int {
    MULTI_CONTROL_LIVE = 0,
    MULTI_CONTROL_EDIT = 1,
    MULTI_CONTROL_DISPLAY = 2,
};

// A choice editor that measures the width its entries need without switching to
// AdjustToContents (which makes the pop-up of every choice up front).
class CChoiceBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    // QComboBox's own hints for the entries held now, from widths measured once.
    QSize sizeHint() const override { return contentsHint(); }
    QSize minimumSizeHint() const override { return contentsHint(); }
    int contentsWidthHint() const { return contentsHint().width(); }

protected:
    void changeEvent(QEvent* event) override;

private:
    QSize contentsHint() const;
    // The style's hint for the entries' size last asked for (layouts ask many times).
    mutable QSize m_contents;
    mutable QSize m_hint;
};

class CMultiBaseControl : public QWidget {
    Q_OBJECT
public:
    explicit CMultiBaseControl(QWidget* owner = nullptr);

    // Takes a configuration's stored value; false for a node of another feature.
    virtual bool setConfigParam(const SMultiCfgParamNode& node) = 0;
    // Reads range, entries and value again.
    virtual bool refresh() = 0;
    // Live-mode update from a parameter-update message.
    virtual void onParamUpdate(CRvMessagePtr message) = 0;
    // Translated, elided name (and combo box texts).
    virtual void updateDisplayName() = 0;
    virtual void setMode(int mode);

    void setControlsEnabled(bool enabled);
    QString featureName() const { return m_featureName; }
    int mode() const { return m_mode; }
    const SMultiCfgParamNode& paramNode() const { return m_paramNode; }
    QLabel* nameLabel() const { return m_nameLabel; }
    QLabel* valueLabel() const { return m_valueLabel; }
    QStackedWidget* stack() const { return m_stack; }
    QWidget* editWidget() const { return m_edit; }

signals:
    // Feature name and the new value (a double carries integers, entry values and floats).
    void sigValueChanged(QString name, double value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Common part of init: members, row layout, page, filters, first name.
    void buildRow(const CRvDevicePtr& device, const QString& name, const SMultiCfgParamNode& node, int mode,
                  QWidget* edit);
    bool connected() const;
    void setNameColour(bool matches);
    void showName(const QString& text);
    updateParamItemPtr itemOf(const CRvMessagePtr& message) const;
    virtual void connectEdit(bool on) = 0;
    // A choice editor gets the width its longest entry needs (at least the common width).
    void fitEditWidth();

    CRvDevicePtr m_device;
    QString m_featureName;
    QString m_fullName; // the name as last shown, and the font it was measured in
    QFont m_nameFont;
    SMultiCfgParamNode m_paramNode;
    int m_mode = MULTI_CONTROL_DISPLAY;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_valueLabel = nullptr;
    QWidget* m_edit = nullptr;
    QMetaObject::Connection m_editConnection;
    const char* m_filterName = "CMultiBaseControl::eventFilter";
};

class CBoolControl : public CMultiBaseControl {
    Q_OBJECT
public:
    explicit CBoolControl(QWidget* owner = nullptr);
    bool init(CRvDevicePtr device, const QString& name, const SMultiCfgParamNode& node, int mode);
    bool _setValue(bool value);
    bool setValue(bool value);

    bool setConfigParam(const SMultiCfgParamNode& node) override;
    bool refresh() override;
    void onParamUpdate(CRvMessagePtr message) override;
    void updateDisplayName() override;
    QComboBox* comboBox() const { return m_comboBox; }

public slots:
    void onComboBoxChanged(int index);

protected:
    void connectEdit(bool on) override;

private:
    bool shownValue() const;
    SParamInfo m_paramInfo{};
    QComboBox* m_comboBox = nullptr;
};

class CDoubleControl : public CMultiBaseControl {
    Q_OBJECT
public:
    explicit CDoubleControl(QWidget* owner = nullptr);
    bool init(CRvDevicePtr device, const QString& name, const SMultiCfgParamNode& node, int mode, int step);
    bool _setValue(double value);
    bool setValue(double value);

    bool setConfigParam(const SMultiCfgParamNode& node) override;
    bool refresh() override;
    void onParamUpdate(CRvMessagePtr message) override;
    void updateDisplayName() override;
    QDoubleSpinBox* spinBox() const { return m_spinBox; }

public slots:
    void onSpinBoxEditFinished();

protected:
    void connectEdit(bool on) override;

private:
    void setRange(double min, double max);
    QDoubleSpinBox* m_spinBox = nullptr;
};

class CIntControl : public CMultiBaseControl {
    Q_OBJECT
public:
    explicit CIntControl(QWidget* owner = nullptr);
    bool init(CRvDevicePtr device, const QString& name, const SMultiCfgParamNode& node, int mode, int step);
    bool _setValue(double value);
    bool setValue(int value);

    bool setConfigParam(const SMultiCfgParamNode& node) override;
    bool refresh() override;
    void onParamUpdate(CRvMessagePtr message) override;
    void updateDisplayName() override;
    QSpinBox* spinBox() const { return m_spinBox; }

public slots:
    void onSpinBoxEditFinished();

protected:
    void connectEdit(bool on) override;

private:
    void setRange(int64_t min, int64_t max);
    QSpinBox* m_spinBox = nullptr;
    double m_shown = 0; // the value last shown
};

class CEnumControl : public CMultiBaseControl {
    Q_OBJECT
public:
    explicit CEnumControl(QWidget* owner = nullptr);
    bool init(CRvDevicePtr device, const QString& name, const SMultiCfgParamNode& node, int mode);
    bool _setValue(int position);
    bool setValue(int position);

    bool setConfigParam(const SMultiCfgParamNode& node) override;
    bool refresh() override;
    void onParamUpdate(CRvMessagePtr message) override;
    void updateDisplayName() override;
    QComboBox* comboBox() const { return m_comboBox; }
    QStringList entries() const { return m_entries; }
    int64_t referenceIndex() const { return m_referenceIndex; }
    // First position of the symbol in the entries; 0 when absent.
    int indexOfEntry(const QString& symbol) const;

public slots:
    void onComboBoxChanged(int position);

protected:
    void connectEdit(bool on) override;

private:
    // Reference position from the stored value (configuration modes) or the camera (live).
    void takeReference();
    void fillComboBox();
    QStringList m_entries;
    QComboBox* m_comboBox = nullptr;
    int64_t m_referenceIndex = 0;
    // The stored value and mode m_referenceIndex was last taken for (mode -1: none,
    // or a live value that may have changed since).
    int64_t m_referenceValue = 0;
    int m_referenceMode = -1;
};
