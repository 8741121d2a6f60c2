// What layers above the device object attach to each device while it is connected.
// An attachment is told when a device's connect completes and when the device
// disconnects (closed, or closed after going offline); a failed connect tells nothing.
// No lock of the device is held while an attachment runs.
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
    // Neither call holds a lock of the device: an attachment may close or open it.
    // A slow one still holds up the thread it runs on.
    // On the device's thread (the GUI thread), after the device is set up and before
    // it reports connected; when an attachment closes it here, only the close reports.
    virtual void attach(CRvDevice& device) = 0;
    // On the thread that ends the connection (the device's thread; the SDK's event
    // thread when the reader goes offline), after the device reports the end.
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
