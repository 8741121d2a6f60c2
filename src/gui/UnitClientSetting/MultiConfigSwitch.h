// Switch panel of the multi-configuration dialog: main switch, code switches,
// start and stop strategies, current configuration, and the configuration table.
#pragma once

#include "LogicProcessor/Device/ParamInfo.h"
#include "LogicProcessor/Core/RvMessageFwd.h"

#include <QMap>
#include <QStringList>
#include <QWidget>

#include <atomic>

class MyTableWidget;
class QCheckBox;
class QComboBox;
class QLabel;

class CMultiConfigSwitch : public QWidget {
    Q_OBJECT
public:
    explicit CMultiConfigSwitch(QWidget* parent = nullptr);
    ~CMultiConfigSwitch() override;

    void setDevice(CRvDevicePtr device);
    // Worker thread: reads the six features and loads (or, after a user-set load, refreshes) the table.
    bool getCameraData();
    // GUI thread: fills the widgets and builds or refreshes the table.
    void initUI();
    bool reloadUserSetData();
    bool refreshUserSetUI();
    int getProgress() const;
    void retranslateUi();
    // Any thread: hands a device message to the panel.
    void OnUpdateReceive(CRvMessagePtr message);
    void connectSignals(bool on);
    // GUI thread, around a user-set reload: the table drops parameter updates meanwhile.
    void setUserSetReloading(bool on);

    MyTableWidget* table() const;
    QStringList configNameList() const { return configNames; }

signals:
    void update_receive(CRvMessagePtr message);

public slots:
    void setStopUpdata(bool stop);
    void onUpdateParam(CRvMessagePtr message);
    void onStartStrategyChange(int index);
    void onStopStrategyChange(int index);
    void onMainSwitchClicked();
    void onBarCodeSwitchClicked();
    void onMatrixCodeSwitchClicked();
    void onCurrentConfigChanged(int index);

private:
    struct Form;
    void buildForm();
    void fillCombo(QComboBox* box, const QString& feature);
    void applyRecordToCheck(QCheckBox* box, QLabel* label, const QString& feature);
    QString nameText(const QString& key) const;
    QString childText(const QString& parent, const QString& child) const;
    void writeEnum(const QString& feature, const QString& symbol);

    Form* ui;
    CRvDevicePtr device;
    std::atomic<bool> userSetSwitching{false};
    QMap<QString, SParamInfo> paramInfos;
    std::atomic<bool> initialised{false};
    QStringList configNames;
    const QString mainSwitchName = QStringLiteral("MainSwitchEnable");
    const QString barCodeSwitchName = QStringLiteral("BarCodeMainEnable");
    const QString matrixSwitchName = QStringLiteral("MatrixCodeMainEnable");
    const QString startStrategyName = QStringLiteral("StartSwitchStrategy");
    const QString stopStrategyName = QStringLiteral("StopSwitchStrategy");
    const QString configSelectorName = QStringLiteral("ConfigSelector");
};
