// Whether a device's running configuration still matches its last saved state: keeps,
// for each feature written since the save point, the value it had then, and notes a
// change that cannot be compared (a command that may change the configuration, a
// feature that could not be read).
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>

class CConfigSaveTracker {
public:
    // Reads a feature's current value as text; false when it cannot be read.
    using ReadFn = std::function<bool(const std::string& feature, std::string& text)>;

    explicit CConfigSaveTracker(ReadFn read);

    // Before a write of `feature` (command: a command about to run).
    void noteBeforeWrite(const std::string& feature, bool command);
    // True when every feature written since the save point holds its value of then and
    // no uncomparable change came; reads the written features. Nothing unsaved before
    // the first write.
    bool isSaved();
    // true: the running configuration is the saved one from now on; false: it is not.
    void setSaved(bool saved);

    // Features no part of the configuration (selectors, indexes, the image input's
    // address), and commands that leave it as it is.
    static bool outsideConfiguration(const std::string& feature);
    static bool keepsConfiguration(const std::string& command);

private:
    ReadFn m_read;
    std::mutex m_mutex;
    std::map<std::string, std::string> m_savedValues;
    bool m_unsavedChange = false;
};
