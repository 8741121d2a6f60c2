// Per-device feature cache and the facts learned when the camera connects.
#pragma once

#include "LogicProcessor/Device/ParamInfo.h"

#include "Ostrakam/Camera.h"

#include <QString>

#include <map>
#include <mutex>
#include <string>
#include <vector>

class CCameraDevice;

class CCameraState {
public:
    explicit CCameraState(CCameraDevice* device);

    SParamInfo getProperty(const std::string& name);
    bool initAtConnect();
    void readVersionCode();
    // The same from a given camera, for callers that hold the device's camera lock.
    void readVersionCode(const Corvan::GenICam::CInternalCameraPtr& camera);
    int getVersionCode() const { return m_versionCode; }
    QString getDeviceIdentification() const { return m_identification; }
    std::string getConfigEnableName() const { return m_configEnableName; }
    std::string getMatrixCodeConfigEnableName() const { return m_matrixConfigEnableName; }
    bool isOcrAvailable() const { return m_ocrAvailable; }
    bool isCodeRegionMatchAvailable() const { return m_codeRegionMatchAvailable; }
    bool isCodeRegionMatchEnabled();
    void markStale(const std::vector<std::string>& names);
    void markAllStale();
    // Whether the entry of `name` exists and waits for a new read (tests, polling).
    bool isStale(const std::string& name) const;

    // Version code from a device version text: sixth character '2' -> 1, '3' -> 2,
    // '4' -> 3, a digit above '4' -> 99, anything else (or a shorter text) 0.
    static int versionCodeFromText(const std::string& version);

private:
    struct Entry {
        SParamInfo info;
        bool refresh = true;
    };
    Entry& entryFor(const std::string& name);

    CCameraDevice* m_device;
    mutable std::mutex m_mutex;
    std::map<std::string, Entry> m_features;
    int m_versionCode = 0;
    QString m_identification;
    std::string m_configEnableName;
    std::string m_matrixConfigEnableName;
    bool m_ocrAvailable = false;
    bool m_codeRegionMatchAvailable = false;
};
