// Per-device model of the camera's multi-configuration data.
#pragma once

#include "LogicProcessor/Observer.h"
#include "LogicProcessor/RvMessageFwd.h"

#include <QMutex>
#include <QObject>

#include <atomic>
#include <functional>

class CMultiCfgManager : public QObject, public CObserver {
    Q_OBJECT
public:
    // Reads the camera's multi-configuration data at once.
    explicit CMultiCfgManager(CRvDevicePtr device);
    ~CMultiCfgManager() override;

    bool isDataLoaded() const { return m_loaded; }
    void update(CRvMessagePtr message) override;

    // Reads block 0x70001 of a device into `bytes`; true on success. Empty until
    // the device layer's block transfer is bound in.
    using BlockReader = std::function<bool(CRvDevice&, QByteArray& bytes)>;
    static void setBlockReader(BlockReader reader);

private:
    bool loadData();

    std::weak_ptr<CRvDevice> m_device;
    QMutex m_dataMutex;
    QMutex m_messageMutex;
    QByteArray m_data;
    std::atomic<bool> m_loaded{false};
};
