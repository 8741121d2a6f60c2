// Frames a device has delivered so far (its stream statistics' count).
#pragma once

#include "LogicProcessor/Acquisition/RvDevice.h"

#include <cstdint>

namespace testsupport {

inline int64_t framesOf(const CRvDevicePtr& device)
{
    QString acquisition, display, bandwidth;
    int64_t frames = 0;
    device->getStreamStatistic(acquisition, display, frames, bandwidth);
    return frames;
}

} // namespace testsupport
