// Per-device model of the camera's multi-configurations: the decoded records of
// the camera's document and every change of them, written to the camera and
// read back at once.
#pragma once

#include "LogicProcessor/Acquisition/Observer.h"
#include "LogicProcessor/Core/RvMessageFwd.h"
#include "LogicProcessor/MultiConfig/MultiCfgJsonData.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class CMultiCfgManager : public QObject, public CObserver {
    Q_OBJECT
public:
    // Attaches to the device manager and reads the camera's document at once.
    explicit CMultiCfgManager(CRvDevicePtr device);
    ~CMultiCfgManager() override;

    // The last load succeeded.
    bool isDataLoaded() const { return m_loaded; }
    void update(CRvMessagePtr message) override;

    // The camera's document as last read.
    QByteArray data();

    // Queries: copies only.
    int getMultiConfigTotalNum();
    int getCurrentConfigIndex();
    void getAllMultiConfig(std::vector<SMultiCfgInfo>& out);
    void getAllMultiConfigParam(std::vector<SMultiCfgParamList>& out);
    bool getMultiConfigByIndex(SMultiCfgParamList& out, int index);
    std::vector<std::string> getPublicParams();

    // Changes: true when the camera took them.
    bool switchOneConfig(int index);
    bool saveOneMultiConfig(int index);
    bool addNewConfig();
    bool removeOneControlConfig(int index);
    bool renameConfigName(int index, const std::string& name);
    bool enableSwitchMultiConfig(bool on);
    bool startSwitchMultiConfig(std::vector<int> indices);
    bool writeParamValue(SMultiCfgParamValue value);
    bool saveMutilConfig();
    bool restoreMutilConfig();
    bool restoreMutilConfigFactory();

    // Reads and decodes the camera's document; the block read's status.
    int loadMultiCfgData();

    // "MultiData.txt" of the data folder, the trace of the last document read; off
    // unless switched on (Tavrin: TAVRIN_MULTIDATA_TRACE=1).
    static void setTraceFileEnabled(bool enabled);

signals:
    void sigUpdataReceive(CRvMessagePtr message);
    void sigAddConfig(CRvDevicePtr device);
    void sigRemoveConfig(CRvDevicePtr device, int index);
    void sigSaveMultiConfig(CRvDevicePtr device, int index);
    void sigSwitchOneConfig(CRvDevicePtr device, int index);
    void sigRestoreDefault(CRvDevicePtr device);
    void sigRestoreLastSave(CRvDevicePtr device);
    void sigModifyConfigName(CRvDevicePtr device, int index, QString name);
    void sigMultiCfgStateChanged(CRvDevicePtr device, bool on);
    // After every change and every reload the reader caused: the views show the records.
    void sigConfigsChanged(CRvDevicePtr device);

private slots:
    void handleParamUpdate(CRvMessagePtr message);

private:
    int configuredCount();
    // Reads the records again and tells the views.
    void reload();
    // The connected device, or null.
    CRvDevicePtr connectedDevice();
    bool checkIndex(int index, const char* function, const char* text);
    // Ends a change whose write failed: logs, reloads a connected camera's records.
    bool failed(const char* function, const char* text);

    std::vector<SMultiCfgInfo> m_records;
    QMutex m_recordsMutex;
    std::vector<SMultiCfgParamList> m_paramLists;
    QMutex m_paramMutex;
    std::vector<std::string> m_publicParams;
    QMutex m_publicMutex;
    QByteArray m_data;
    QMutex m_dataMutex;
    // Weak: the device holds the model.
    std::weak_ptr<CRvDevice> m_device;
    // Identity only, compared in update; never dereferenced.
    const CRvDevice* m_deviceId = nullptr;
    std::atomic<bool> m_loaded{false};
    std::vector<QMetaObject::Connection> m_forwards;
};
