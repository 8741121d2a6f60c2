/*
 * Decides whether the configuration differs from the save point by comparing values, not by
 * counting writes. noteBeforeWrite() records a feature's value before its first write, isSaved()
 * reads those features again and compares, and setSaved() starts over. A change that cannot be
 * compared sets m_unsavedChange, which holds until setSaved(true).
 */
#include "LogicProcessor/Acquisition/ConfigSaveTracker.h"

#include "Pellor.h"

#include <utility>

CConfigSaveTracker::CConfigSaveTracker(ReadFn read) : m_read(std::move(read)) {}

// Exact match; a command not listed counts as a change.
bool CConfigSaveTracker::keepsConfiguration(const std::string& command)
{
    // Triggers, time and statistics services, the link refresh, and the saves themselves.
    static const char* const kinds[] = {"TriggerSoftware", "SimulatedTrigger", "NTPShowSysTime",
                                        "NTPSynTriggerOnce", "ResultStatisticsReset", "RefleshLinkMsg",
                                        "UserSetSave", "ConfigSave"};
    for (const char* k : kinds)
        if (command == k)
            return true;
    return false;
}

bool CConfigSaveTracker::outsideConfiguration(const std::string& feature)
{
    // Selectors pick the entry that the next access addresses; the program fills in the
    // PC image input's address by itself.
    static const std::string selector = "Selector";
    // Matches a longer name with this ending: "GainSelector" has 12 characters against 8, so the
    // comparison starts at 4. "Selector" alone does not match.
    if (feature.size() > selector.size()
        && feature.compare(feature.size() - selector.size(), selector.size(), selector) == 0)
        return true;
    return feature == "ConfigIndex" || feature == "SwitchCfgIndex" || feature == "ImageUrl"
           || feature == "RefleshLinkMsg" || feature == "DeviceRunningMode";
}

bool CConfigSaveTracker::isSaved()
{
    std::map<std::string, std::string> written;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_unsavedChange)
            return false;
        // Copied so that the reads below run without the lock.
        written = m_savedValues;
    }
    for (const auto& kv : written) {
        std::string now;
        // A feature written from 5 to 7 and back to 5 counts as saved; one that can no longer be
        // read does not.
        if (!m_read || !m_read(kv.first, now) || now != kv.second) {
            LOG_AT(PELLOR_LEVEL_INFO, "[INFO] configuration not saved: %s was %s, now %s", kv.first.c_str(),
                   kv.second.c_str(), now.c_str());
            return false;
        }
    }
    return true;
}

void CConfigSaveTracker::setSaved(bool saved)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_savedValues.clear();
    m_unsavedChange = !saved;
}

void CConfigSaveTracker::noteBeforeWrite(const std::string& feature, bool command)
{
    if (outsideConfiguration(feature))
        return;
    if (command) {
        if (!keepsConfiguration(feature)) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_unsavedChange = true;
        }
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only the first write since the save point matters: later ones would record a value
        // already changed.
        if (m_unsavedChange || m_savedValues.count(feature))
            return;
    }
    // Read outside the lock: the camera may be slow, and a save may come meanwhile.
    std::string text;
    const bool known = m_read && m_read(feature, text);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!known)
        m_unsavedChange = true;
    else
        m_savedValues.emplace(feature, text);
}
