#include "LogicProcessor/MultiCfgManager.h"

#include "LogicProcessor/RvDevice.h"

namespace {
CMultiCfgManager::BlockReader& blockReader()
{
    static CMultiCfgManager::BlockReader reader;
    return reader;
}
}  // namespace

void CMultiCfgManager::setBlockReader(BlockReader reader)
{
    blockReader() = std::move(reader);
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
    const BlockReader reader = blockReader();
    if (!device || !reader)
        return false;
    QByteArray bytes;
    if (!reader(*device, bytes) || bytes.isEmpty())
        return false;
    QMutexLocker lock(&m_dataMutex);
    m_data = bytes;
    return true;
}

void CMultiCfgManager::update(CRvMessagePtr)
{
}
