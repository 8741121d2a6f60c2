// Frames a device has delivered so far (its stream statistics' count).
#pragma once

#include "LogicProcessor/Acquisition/RvDevice.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <cstdint>

namespace testsupport {

inline int64_t framesOf(const CRvDevicePtr& device)
{
    QString acquisition, display, bandwidth;
    int64_t frames = 0;
    device->getStreamStatistic(acquisition, display, frames, bandwidth);
    return frames;
}

// Waits for `count` frames more than the device had delivered at the call. A picture the
// program captures (a region editor's) is the next frame: a test that needs one waits for
// the stream to deliver first, as a busy machine may take seconds for its first frame.
inline bool waitForFrames(const CRvDevicePtr& device, int64_t count = 1, int timeoutMs = 60000)
{
    const int64_t from = framesOf(device);
    const QDeadlineTimer deadline(timeoutMs);
    while (framesOf(device) < from + count) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

} // namespace testsupport
