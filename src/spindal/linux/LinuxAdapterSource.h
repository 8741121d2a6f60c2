// Adapters of the current network namespace, read over rtnetlink, with the
// descriptions of USB adapters taken from their USB strings in sysfs.
#pragma once

#include "core/NetCardInfo.h"

#include <string>

namespace spindal {

class LinuxAdapterSource : public AdapterSource
{
public:
    // `sysfsNetRoot` is the folder holding one entry per interface ("/sys/class/net").
    explicit LinuxAdapterSource(std::string sysfsNetRoot = "/sys/class/net");

    bool adapters(std::vector<AdapterInfo>& out) override;

    // The description of an interface: for a USB adapter its USB interface and
    // product strings, else its alias, else its driver's name, else its name.
    static std::string describe(const std::string& sysfsNetRoot, const std::string& name, const std::string& alias);

private:
    std::string m_sysfsNetRoot;
};

} // namespace spindal
