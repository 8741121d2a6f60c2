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

    // The camera's multi-configuration data as last read.
    QByteArray data();

private:
    bool loadData();

    std::weak_ptr<CRvDevice> m_device;
    QMutex m_dataMutex;
    QMutex m_messageMutex;
    QByteArray m_data;
    std::atomic<bool> m_loaded{false};
};
