// CLumoEventCenter: the process-wide instance and its property-update notice (its
// discovery is in Acquisition/LumoEventDiscovery.cpp, above the device layer).
#include "LogicProcessor/Device/LumoEventCenter.h"

#include "LogicProcessor/Device/CameraDevice.h"

CLumoEventCenter::CLumoEventCenter() = default;

CLumoEventCenter* CLumoEventCenter::instance()
{
    // Never deleted before exit: devices may disconnect from it during shutdown.
    static CLumoEventCenter* center = new CLumoEventCenter();
    return center;
}
