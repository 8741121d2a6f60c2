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

void CDeviceAttachments::tell(CRvDevice& device, Change change)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto running = m_waiting.find(&device);
        if (running != m_waiting.end()) {
            // A round for this device runs (here, in an attachment's call, or on
            // another thread): told after it.
            running->second.push_back(std::move(change));
            return;
        }
        m_waiting.emplace(&device, std::deque<Change>());
    }
    try {
        for (;;) {
            // Without the lock: an attachment may close or open the device, or add others.
            for (const auto& attachment : snapshot()) {
                if (change.connected)
                    attachment->attach(device);
                else
                    attachment->detach(device);
            }
            if (change.then)
                change.then();
            std::lock_guard<std::mutex> lock(m_mutex);
            const auto waiting = m_waiting.find(&device);
            if (waiting->second.empty()) {
                m_waiting.erase(waiting);
                return;
            }
            change = std::move(waiting->second.front());
            waiting->second.pop_front();
        }
    } catch (...) {
        // The changes not yet told are dropped with the round; the next change is told.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_waiting.erase(&device);
        throw;
    }
}

void CDeviceAttachments::connected(CRvDevice& device, std::function<void()> then)
{
    tell(device, Change{true, std::move(then)});
}

void CDeviceAttachments::disconnected(CRvDevice& device)
{
    tell(device, Change{false, {}});
}
