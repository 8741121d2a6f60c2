#include "LogicProcessor/Core/ApplicationState.h"

#include <algorithm>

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
    m_devices.append(device);
}

void CApplicationState::removeDevice(CRvDevicePtr device)
{
    QMutexLocker locker(&m_devicesLock);
    m_devices.erase(std::remove_if(m_devices.begin(), m_devices.end(),
                                   [&](const CRvDevicePtr& d) { return d.get() == device.get(); }),
                    m_devices.end());
}

QVector<CRvDevicePtr> CApplicationState::devices() const
{
    QMutexLocker locker(&m_devicesLock);
    return m_devices;
}
