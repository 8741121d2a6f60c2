// What layers above the device object attach to each device while it is connected.
// An attachment is told when a device's connect completes and when the device
// disconnects (closed, or closed after going offline); a failed connect tells nothing.
// Registered: the multi-configuration model (MultiConfig/MultiCfgManager.cpp, as the
// library loads), which the device then hands out through getMultiCfgManager.
#pragma once

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class CRvDevice;

class IDeviceAttachment {
public:
    virtual ~IDeviceAttachment() = default;
    // On the thread that completes the connect, before the device reports it connected.
    virtual void attach(CRvDevice& device) = 0;
    // On the thread that ends the connection, before the device reports it.
    virtual void detach(CRvDevice& device) = 0;
};

class CDeviceAttachments {
public:
    static CDeviceAttachments& instance();

    // Attachments are told in the order they were added; the id removes one.
    int add(std::shared_ptr<IDeviceAttachment> attachment);
    void remove(int id);

    void connected(CRvDevice& device);
    void disconnected(CRvDevice& device);

private:
    std::vector<std::shared_ptr<IDeviceAttachment>> snapshot();

    std::mutex m_mutex;
    int m_nextId = 1;
    std::vector<std::pair<int, std::shared_ptr<IDeviceAttachment>>> m_entries;
};
