// CLumoEventCenter: its discovery of its own (for the set-IP worker).
#include "LogicProcessor/Device/LumoEventCenter.h"

#include "LogicProcessor/Device/CameraDevice.h"
#include "LogicProcessor/Acquisition/DiscoveryDevicesThread.h"

using namespace Corvan::GenICam;

// Runs the discovery steps chosen by kind, then rebuilds m_devices from the cameras found and
// returns their keys in the same order. Devices already known are reused, so holders of a device
// and the list keep sharing one object.
std::vector<std::string> CLumoEventCenter::discoveryDevices(int kind, const std::string& text)
{
    const QString vendor = QString::fromLocal8Bit(text.c_str());
    CDiscoveryDevicesThread::CameraList cameras;
    switch (kind) {
    case 1:
        CDiscoveryDevicesThread::discover(eDiscoveryVendor, vendor, QString(), cameras);
        break;
    case 2:
        CDiscoveryDevicesThread::discover(eDiscoveryStandard, QString(), QString(), cameras);
        break;
    case 3:
        CDiscoveryDevicesThread::discover(eDiscoveryStandard, QString(), QString(), cameras);
        CDiscoveryDevicesThread::discover(eDiscoveryVendor, QStringLiteral("General"), QString(), cameras);
        break;
    default:
        // The vendor step is only a fallback here: it runs when the standard step found nothing
        // and text is not itself the standard name.
        CDiscoveryDevicesThread::discover(eDiscoveryStandard, QString(), QString(), cameras);
        if (cameras.empty() && text != "standardGige")
            CDiscoveryDevicesThread::discover(eDiscoveryVendor, vendor, QString(), cameras);
        break;
    }

    // Taken only after the discovery calls, so key lookups are not blocked while the network is
    // searched.
    std::lock_guard<std::mutex> locker(m_lock);
    std::vector<std::shared_ptr<CCameraDevice>> devices;
    std::vector<std::string> keys;
    for (const ICameraPtr& camera : cameras) {
        if (!camera)
            continue;
        const CInternalCameraPtr internal = CInternalSystem::getInstance().getCameraPtr(camera->getKey());
        std::shared_ptr<CCameraDevice> device;
        for (const auto& old : m_devices) {
            // A camera without an internal counterpart matches no old device and gets a new one.
            if (internal && old->getInternalCamera() == internal) {
                device = old;
                break;
            }
        }
        if (!device) {
            device = std::shared_ptr<CCameraDevice>(new CCameraDevice(), [](CCameraDevice* d) { delete d; });
            device->attachCamera(camera);
        }
        devices.push_back(device);
        keys.push_back(device->getCameraKey().toLocal8Bit().toStdString());
    }
    // Devices not found this time leave the list here; one that a caller still holds lives on
    // through its shared pointer.
    m_devices.swap(devices);
    return keys;
}

std::shared_ptr<CCameraDevice> CLumoEventCenter::getCameraDevice(const std::string& key) const
{
    std::lock_guard<std::mutex> locker(m_lock);
    // Keys are compared in the local 8-bit form that discoveryDevices returned, so both
    // conversions must stay the same.
    for (const auto& device : m_devices)
        if (device->getCameraKey().toLocal8Bit().toStdString() == key)
            return device;
    return nullptr;
}

void CLumoEventCenter::releaseDevices()
{
    // Takes the list over so that the devices' last references are dropped after the lock is
    // released.
    std::vector<std::shared_ptr<CCameraDevice>> released;
    {
        std::lock_guard<std::mutex> locker(m_lock);
        released.swap(m_devices);
    }
}
