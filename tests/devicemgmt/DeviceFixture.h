// A device object bound to a simulated reader, and a thread-safe recorder of
// its status messages.
#pragma once

#include "../devicelayer/SimFixture.h"

#include "LogicProcessor/Acquisition/RvDevice.h"

#include <QMutex>
#include <QObject>
#include <QVector>

namespace devtest {

using namespace Corvan::GenICam;

// Records codes from any thread (direct connections, own lock).
class StatusRecorder {
public:
    // Subscribes at construction, so signals emitted earlier are not recorded. Direct connections
    // run the handlers in the emitting thread before the emit returns, so no event loop is needed.
    explicit StatusRecorder(CRvDevice* device)
    {
        // One handler serves both signals, so their codes share a single list in the order they
        // arrive.
        auto status = [this](EN_MESSAGE_TYPE code, CRvDevicePtr d) { onStatus(code, d); };
        QObject::connect(device, &CRvDevice::deviceConnect, &m_context, status, Qt::DirectConnection);
        QObject::connect(device, &CRvDevice::device_status_changed, &m_context, status, Qt::DirectConnection);
        QObject::connect(device, &CRvDevice::device_param_wrerr_event, &m_context,
                         [this](SParamWRErrArg arg, CRvDevicePtr d) { onWriteError(arg, d); }, Qt::DirectConnection);
    }
    QVector<int> codes()
    {
        // The result is copied before the lock is released, so the caller can read it while other
        // threads go on recording.
        QMutexLocker lock(&m_lock);
        return m_codes;
    }
    QVector<bool> withDevice()
    {
        QMutexLocker lock(&m_lock);
        return m_withDevice;
    }
    QList<SParamWRErrArg> writeErrors()
    {
        QMutexLocker lock(&m_lock);
        return m_errors;
    }
    void clear()
    {
        QMutexLocker lock(&m_lock);
        m_codes.clear();
        m_withDevice.clear();
        m_errors.clear();
    }

    void onStatus(EN_MESSAGE_TYPE code, CRvDevicePtr device)
    {
        QMutexLocker lock(&m_lock);
        m_codes.append(int(code));
        // Appended under the same lock as the code, so equal indexes in the two lists describe one
        // message. A flag is kept instead of the pointer.
        m_withDevice.append(bool(device));
    }
    void onWriteError(SParamWRErrArg arg, CRvDevicePtr)
    {
        QMutexLocker lock(&m_lock);
        m_errors.append(arg);
    }

private:
    QObject m_context;
    QMutex m_lock;
    QVector<int> m_codes;
    QVector<bool> m_withDevice;
    QList<SParamWRErrArg> m_errors;
};

struct Rig {
    Sim::CSimulatedCameraPtr sim;
    CString key;
    std::shared_ptr<CRvDevice> device;

    // Adds a simulated camera, looks it up by the key obtained from addCamera, and binds a new
    // device to it; calling openDevice() is left to the test. On false the device member is
    // unchanged, so it is still null in a fresh rig.
    bool make(const char* serial = "SN0001", const char* ip = "127.0.0.20")
    {
        sim = simtest::addCamera(simtest::gigeSpec(serial, ip), &key);
        if (!sim)
            return false;
        ICameraPtr camera = simtest::findCamera(key);
        if (!camera)
            return false;
        device = std::make_shared<CRvDevice>();
        device->setDevice(camera);
        return true;
    }
};

}  // namespace devtest
