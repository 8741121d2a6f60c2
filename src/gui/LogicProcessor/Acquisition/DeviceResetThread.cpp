/*
 * Restores one reader on a thread of its own: after the delay, run() restores the reader last
 * given to setDevice and emits device_reset once, with the restore's return value, or 1 when no
 * reader was set.
 */
#include "LogicProcessor/Acquisition/DeviceResetThread.h"

#include "LogicProcessor/Acquisition/RvDevice.h"

#include "Pellor.h"

#include <QMutexLocker>

using namespace Corvan::GenICam;

void CDeviceResetThread::setDevice(const CRvDevicePtr& device)
{
    QMutexLocker lock(&m_mutex);
    m_device = device;
}

void CDeviceResetThread::run()
{
    LOG_AT(PELLOR_LEVEL_INFO, "[THREAD] CDeviceResetThread run begin id = %d", static_cast<int>(thread_id()));
    QThread::msleep(static_cast<unsigned long>(m_delayMs.load()));
    // Held until run() returns, so a setDevice call made during the restore waits for its end.
    QMutexLocker lock(&m_mutex);
    LOG_AT(PELLOR_LEVEL_INFO, "CDeviceResetThread run begin");
    if (m_device) {
        emit device_reset(m_device->restoreDefaultConfig());
    } else {
        LOG_AT(PELLOR_LEVEL_ERROR, "m_spCamera.get() is NULL!");
        emit device_reset(1); // the waiting side always hears an end
    }
    LOG_AT(PELLOR_LEVEL_INFO, "CDeviceResetThread run end");
}
