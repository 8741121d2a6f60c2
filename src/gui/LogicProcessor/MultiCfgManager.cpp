/*
 * Reads a camera's multi-configuration block in the constructor and hands out the raw bytes
 * through data(); notifications do not refresh them.
 */
#include "LogicProcessor/MultiCfgManager.h"

#include "LogicProcessor/RvDevice.h"

namespace {
constexpr uint32_t kBlockMultiConfig = 0x70001;
}

CMultiCfgManager::CMultiCfgManager(CRvDevicePtr device)
    : QObject(nullptr), CObserver(QStringLiteral("CMultiCfgManager")), m_device(device)
{
    m_loaded = loadData();
}

CMultiCfgManager::~CMultiCfgManager() = default;

bool CMultiCfgManager::loadData()
{
    const CRvDevicePtr device = m_device.lock();
    if (!device)
        return false;
    std::vector<uint8_t> bytes;
    // A failed or empty read leaves m_data as it was and makes m_loaded false.
    if (device->readGeneralData(kBlockMultiConfig, bytes) != 0 || bytes.empty())
        return false;
    // Locked only now, so data() does not wait for the device read.
    QMutexLocker lock(&m_dataMutex);
    m_data = QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
    return true;
}

void CMultiCfgManager::update(CRvMessagePtr)
{
}

QByteArray CMultiCfgManager::data()
{
    QMutexLocker lock(&m_dataMutex);
    return m_data;
}
