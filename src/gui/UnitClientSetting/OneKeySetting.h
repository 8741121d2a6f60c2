// One-key auto-tune: asks for the camera's "AutoTune", after writing the tuning
// settings of the unfolded "Advanced" tabs that differ from the camera's.
#pragma once

#include "LogicProcessor/Device/ParamInfo.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "UIComponent/Dialogs/CommonDlg.h"

class QButtonGroup;

class COneKeySetting : public CCommonDlg {
    Q_OBJECT
public:
    explicit COneKeySetting(QWidget* parent = nullptr);
    ~COneKeySetting() override;

    // Replaces the stored pointer and nothing else: neither the widgets nor the cached ranges are
    // refreshed here.
    void setDevice(CRvDevicePtr device) { m_device = std::move(device); }
    CRvDevicePtr device() const { return m_device; }
    bool LoadData();
    void retranslateUi();

    static const quint64 kAutoLightSupportRegister = 0x4E05D9D0;

signals:
    void sig_TrainingStart(CRvDevicePtr device, QString command, bool confirm);

public slots:
    void onOK();
    void settingEnableClicked(bool checked);
    void autoLightEnableClicked(bool checked);
    void radioStaticClicked(bool checked);
    void radioDynamicClicked(bool checked);
    void btnCodeTrainSettingClicked();
    void btnLightTrainSettingClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The null test comes first, so without a device this gives false instead of calling through
    // an empty pointer.
    bool connected() const { return m_device && m_device->isConnected(); }
    // The type of the spin box picks the overload; writing class in the parameter declares that
    // type on the spot, so this header needs no include for it.
    bool loadRange(const char* name, SParamInfo& cache, class QDoubleSpinBox* spin);
    bool loadRange(const char* name, SParamInfo& cache, class QSpinBox* spin);
    bool writeCodeTraining();
    bool writeLightTraining();
    bool writeGeneral();
    bool fail(const QString& text);
    bool writeBool(const char* name, bool value, const char* getText, const char* setText);
    bool writeEnum(const char* name, const QString& value, const char* getText, const char* setText);

    // Incomplete in this header, so ui has to be deleted where Form is defined.
    struct Form;
    Form* ui;
    bool m_advanced = false;
    CRvDevicePtr m_device;
    // ui and the three groups have no initialiser here, so the constructor has to set them before
    // anything reads them.
    QButtonGroup* m_tuneGroup;
    QButtonGroup* m_strategyGroup;
    QButtonGroup* m_modeGroup;
    SParamInfo m_lineSpeed{}, m_codeResolution{}, m_barCodeNumb{}, m_matrixCodeNumb{};
    int m_fullHeight = 0;
    int m_tabsHeight = 0;
};
