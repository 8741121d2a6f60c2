/*
 * Answers feature reads from cached records and holds facts taken from the camera by initAtConnect
 * and readVersionCode. A record goes to the device only while its refresh flag is set; marking it
 * stale raises the flag, and the next getProperty does the read. One mutex guards the records and
 * stays held during that read, so other users of the cache wait for it. The connect-time facts are
 * set outside that mutex.
 */
#include "LogicProcessor/Device/CameraState.h"

#include "LogicProcessor/Device/CameraDevice.h"
#include "LogicProcessor/Device/DeviceResult.h"

#include "Pellor.h"

#include <cstring>

using namespace Corvan::GenICam;

CCameraState::CCameraState(CCameraDevice* device) : m_device(device) {}

// The caller holds m_mutex. A new record is zero apart from its name and starts stale. The
// reference stays good when further names are added, because std::map does not move its nodes.
CCameraState::Entry& CCameraState::entryFor(const std::string& name)
{
    auto it = m_features.find(name);
    if (it == m_features.end()) {
        Entry entry;
        std::memset(&entry.info, 0, sizeof(entry.info));
        std::strncpy(entry.info.name, name.c_str(), PARAM_TEXT_LEN - 1);
        entry.refresh = true;
        it = m_features.emplace(name, entry).first;
    }
    return it->second;
}

SParamInfo CCameraState::getProperty(const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Entry& entry = entryFor(name);
    if (entry.refresh) {
        if (m_device && m_device->getValue(QString::fromLocal8Bit(name.c_str()), entry.info) == 0) {
            entry.refresh = false;
        } else if (!entry.info.valid) {
            // With no valid value to fall back on, the flag is dropped as well, so the feature is
            // not asked for again until it is marked stale. If the record is still marked valid
            // after a failure, the flag stays up and the next call tries again.
            LOG_WARN("get %s property fail", name.c_str());
            entry.refresh = false;
        }
    }
    return entry.info;
}

bool CCameraState::initAtConnect()
{
    // Identification: 32 bytes of device memory, UTF-8 up to the first zero byte;
    // a failed read leaves zeros and so an empty text.
    char ident[32] = {};
    m_device->readMemoryNoOffset(DeviceReg::Identification, ident, sizeof(ident));
    m_identification = QString::fromUtf8(ident, static_cast<int>(strnlen(ident, sizeof(ident))));
    // Cleared first, so a camera with neither spelling ends with an empty name, not one from an
    // earlier connect.
    m_configEnableName.clear();
    if (m_device->isPropertyExist("ConfigEnable"))
        m_configEnableName = "ConfigEnable";
    else if (m_device->isPropertyExist("EnableConfig"))
        m_configEnableName = "EnableConfig";
    m_matrixConfigEnableName.clear();
    if (m_device->isPropertyExist("MatrixCodeConfigEnable"))
        m_matrixConfigEnableName = "MatrixCodeConfigEnable";
    else if (m_device->isPropertyExist("EnableMatrixCodeConfig"))
        m_matrixConfigEnableName = "EnableMatrixCodeConfig";
    auto usable = [this](const char* name) {
        CInternalParameterNodePtr node = m_device->getParam(name);
        return node && node->isValid() && node->isReadable() && node->isAvailable();
    };
    m_ocrAvailable = usable("OcrEnable");
    m_codeRegionMatchAvailable = usable("CodeRegionMatchEnable");
    return true;
}

int CCameraState::versionCodeFromText(const std::string& version)
{
    if (version.size() < 6)
        return 0;
    // In "V1.0.3" the character at index 5 is '3', which gives 2.
    const char c = version[5];
    if (c == '2')
        return 1;
    if (c == '3')
        return 2;
    if (c == '4')
        return 3;
    if (c > '4' && c <= '9') // digits above 4; letters give 0
        return 99;
    return 0;
}

void CCameraState::readVersionCode()
{
    readVersionCode(m_device ? m_device->getInternalCamera() : CInternalCameraPtr());
}

void CCameraState::readVersionCode(const CInternalCameraPtr& camera)
{
    // Without a camera, or when the version cannot be read, the earlier code stays.
    if (!camera)
        return;
    CInternalGigECameraInfo info(camera);
    CString version;
    if (info.getVersion(version))
        m_versionCode = versionCodeFromText(version);
}

bool CCameraState::isCodeRegionMatchEnabled()
{
    if (!m_codeRegionMatchAvailable)
        return false;
    return getProperty("CodeRegionMatchEnable").boolValue;
}

void CCameraState::markStale(const std::vector<std::string>& names)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A name not cached yet gets its entry here, so isStale then answers true for it.
    for (const std::string& name : names)
        entryFor(name).refresh = true;
}

void CCameraState::markAllStale()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& item : m_features)
        item.second.refresh = true;
}

bool CCameraState::isStale(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_features.find(name);
    return it != m_features.end() && it->second.refresh;
}
