// Settings area beside the video area (interim: the device list only, until the
// full area with its settings pages lands).
#pragma once

#include "LogicProcessor/RvMessageFwd.h"
#include "Utils/Constants.h"

#include <QWidget>

class CDiscoveryDevicesForm;

class CCentralWidget : public QWidget {
    Q_OBJECT
public:
    explicit CCentralWidget(QWidget* parent = nullptr);
    ~CCentralWidget() override;

    void changeModel(EN_WORK_MODEL model);
    void setCurrentDevice(CRvDevicePtr device);
    void retranslateUi();

signals:
    void sigChangeModel(EN_WORK_MODEL model);
    void select_device(CRvDevicePtr device);
    void signalAutoTrainning(CRvDevicePtr device, QString command, bool confirm);
    void sigOneKeySetting(CRvDevicePtr device);

public slots:
    void slotShowChunkData(bool show);
    void slotPushButtonClicked(EN_BUTTON_TYPE type);
    void onCompleteTraining(QString command);

private:
    CDiscoveryDevicesForm* m_deviceForm = nullptr;
    CRvDevicePtr m_current;
};
