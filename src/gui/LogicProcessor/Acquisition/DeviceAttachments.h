// What layers above the device object attach to each device while it is connected.
// An attachment is told when a device's connect completes and when the device
// disconnects (closed, or closed after going offline); a failed connect tells nothing.
// No lock of the device is held while an attachment runs.
// Registered: the multi-configuration model (MultiConfig/MultiCfgManager.cpp, as the
// library loads), which the device then hands out through getMultiCfgManager.
#pragma once

#include <deque>
#include <functional>
#include <map>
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

    // Every attachment is told of one change of a device before any is told of the
    // next: a change made while the attachments are being told (an attachment closing
    // or opening the device in its call, or another thread) waits for the end of that
    // round and is then told, in order, on the thread telling them. So each
    // attachment's calls alternate per device and its last call is the device's state.
    // `then` runs once every attachment is told of this change (on the same thread).
    void connected(CRvDevice& device, std::function<void()> then = {});
    void disconnected(CRvDevice& device);

private:
    struct Change {
        bool connected;
        std::function<void()> then;
    };
    std::vector<std::shared_ptr<IDeviceAttachment>> snapshot();
    void tell(CRvDevice& device, Change change);

    std::mutex m_mutex;
    int m_nextId = 1;
    std::vector<std::pair<int, std::shared_ptr<IDeviceAttachment>>> m_entries;
    // Changes of a device waiting while its attachments are being told (the device
    // has an entry while a round runs).
    std::map<const CRvDevice*, std::deque<Change>> m_waiting;
};
