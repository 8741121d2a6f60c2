#include "LogicProcessor/Acquisition/DeviceAttachments.h"

#include <algorithm>

CDeviceAttachments& CDeviceAttachments::instance()
{
    static CDeviceAttachments registry;
    return registry;
}

int CDeviceAttachments::add(std::shared_ptr<IDeviceAttachment> attachment)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const int id = m_nextId++;
    m_entries.emplace_back(id, std::move(attachment));
    return id;
}

void CDeviceAttachments::remove(int id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [id](const auto& entry) { return entry.first == id; }),
                    m_entries.end());
}

std::vector<std::shared_ptr<IDeviceAttachment>> CDeviceAttachments::snapshot()
{
    // Called without the lock: an attachment may add or remove others.
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::shared_ptr<IDeviceAttachment>> out;
    out.reserve(m_entries.size());
    for (const auto& entry : m_entries)
        out.push_back(entry.second);
    return out;
}

void CDeviceAttachments::connected(CRvDevice& device)
{
    for (const auto& attachment : snapshot())
        attachment->attach(device);
}

void CDeviceAttachments::disconnected(CRvDevice& device)
{
    for (const auto& attachment : snapshot())
        attachment->detach(device);
}
