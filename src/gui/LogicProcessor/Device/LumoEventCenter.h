// Process-wide carrier of the property-update notice (the name of a command that
// changed many features, such as "AutoTune"): camera devices and pages listen to
// eventUpdataProperty here, the one path of the notice. Also runs a synchronous
// discovery of its own for the set-IP worker (defined with the acquisition layer).
#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CCameraDevice;

class CLumoEventCenter : public QObject {
    Q_OBJECT
public:
    static CLumoEventCenter* instance();

    // Discovery kinds: 1 by vendor name `text`; 2 standard; 3 standard then vendor
    // "General"; any other: standard, and when that finds nothing and `text` is not
    // "standardGige", by vendor name `text`. Runs on the calling thread, rebuilds the
    // device list and returns the devices' camera keys in list order.
    std::vector<std::string> discoveryDevices(int kind, const std::string& text);
    // The first listed device whose camera key is exactly `key`; empty when none.
    std::shared_ptr<CCameraDevice> getCameraDevice(const std::string& key) const;
    // At exit, after the readers are closed: the center outlives the SDK and keeps no device.
    void releaseDevices();

signals:
    // Emitted on the sender's thread: receivers on other threads connect queued.
    void eventUpdataProperty(QString name);

private:
    CLumoEventCenter();

    mutable std::mutex m_lock;
    std::vector<std::shared_ptr<CCameraDevice>> m_devices;
};
