#include "LogicProcessor/Core/ApplicationState.h"

#include <algorithm>
#include <iterator>
#include <utility>

CApplicationState* CApplicationState::instance()
{
    static CApplicationState state;
    return &state;
}

void CApplicationState::addDevice(CRvDevicePtr device)
{
    QMutexLocker locker(&m_devicesLock);
    for (const CRvDevicePtr& d : qAsConst(m_devices))
        if (d.get() == device.get())
            return;
    // A new array, never a change in place: a snapshot from devices() may still be
    // read on another thread, and an in-place change would race with that read.
    QVector<CRvDevicePtr> next;
    next.reserve(m_devices.size() + 1);
    std::copy(m_devices.cbegin(), m_devices.cend(), std::back_inserter(next));
    next.append(std::move(device));
    m_devices.swap(next);
}

void CApplicationState::removeDevice(CRvDevicePtr device)
{
    QMutexLocker locker(&m_devicesLock);
    QVector<CRvDevicePtr> next; // a new array, as in addDevice
    next.reserve(m_devices.size());
    std::copy_if(m_devices.cbegin(), m_devices.cend(), std::back_inserter(next),
                 [&](const CRvDevicePtr& d) { return d.get() != device.get(); });
    m_devices.swap(next);
}

QVector<CRvDevicePtr> CApplicationState::devices() const
{
    QMutexLocker locker(&m_devicesLock);
    return m_devices;
}

void CApplicationState::releaseDevices()
{
    QVector<CRvDevicePtr> released;
    {
        QMutexLocker locker(&m_devicesLock);
        released.swap(m_devices);
    }
    released += std::exchange(m_chosenDevices, QVector<CRvDevicePtr>());
    // The last references may go here, outside the lock.
}
