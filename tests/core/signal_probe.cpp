// The signal hub as another library of the program sees it.
#include "LogicProcessor/Core/SignalCenter.h"

CSignalCenter* signalCenterSeenByProbe()
{
    return CSignalCenter::instance();
}
