#include "LogicProcessor/LumoEventCenter.h"

CLumoEventCenter* CLumoEventCenter::instance()
{
    // Never deleted before exit: devices may disconnect from it during shutdown.
    static CLumoEventCenter* center = new CLumoEventCenter();
    return center;
}
