// How the stream retrieval and frame threads reach the device that owns them.
#pragma once

#include "FrameChunkData.h"
#include "FrameInfo.h"

#include <QString>

#include <cstdint>

class IStreamListener {
public:
    virtual ~IStreamListener() = default;

    virtual void resetStatistic() = 0;
    virtual void increaseReceivedBytes(uint32_t bytes) = 0;
    // A frame the stream delivered incomplete (packets missing).
    virtual void increaseIncompleteFrames() {}
    // The stream's own totals, now and then: bytes received (all of them) and frames lost.
    virtual void setStreamTotals(uint64_t receivedBytes, uint64_t lostFrames) { (void)receivedBytes; (void)lostFrames; }
    virtual void setStreamStatusText(const QString& text) = 0;
    virtual void setStreamStatusValue(uint64_t value) = 0;
    // On the frame thread; takes ownership of `record`.
    virtual void onFrameArrived(const SFrameInfo& info, CFrameChunkData* record) = 0;
    virtual bool isTimeToDisplay(int64_t frameTimeStamp) = 0;
    // On the retrieval thread, before the frame is queued.
    virtual void signalProjectRunResultProc(CFrameChunkData* record) = 0;
    virtual void onGrabComplete() = 0;
    virtual bool isUseCameraTime() = 0;
};
