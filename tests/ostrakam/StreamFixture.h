// Helpers of the stream tests: a connected simulated reader with a stream source.
#pragma once

#include "SimFixture.h"

#include "Ostrakam/Stream.h"

#include <cstring>

namespace simtest {

// How long a test waits for a frame that is due: only a guard against a hang. On a
// busy machine a frame takes what it takes; a wait that passes returns on the frame.
constexpr int kFrameWaitMs = 120000;

// Part 0 (the image) of a multi-part "SMAT" buffer: its offset, length and size;
// false when the buffer is not one or the part lies outside it.
struct SmatImage {
    std::size_t at = 0, length = 0;
    uint32_t width = 0, height = 0;
};
inline bool smatImage(const uint8_t* p, std::size_t size, SmatImage& out)
{
    auto le32 = [](const uint8_t* q) {
        return uint32_t(q[0]) | (uint32_t(q[1]) << 8) | (uint32_t(q[2]) << 16) | (uint32_t(q[3]) << 24);
    };
    if (!p || size < 24 + 64 || std::memcmp(p, "SMAT", 4) != 0)
        return false;
    const uint8_t* d0 = p + 24;
    out.at = le32(d0 + 4);
    out.length = le32(d0 + 8);
    out.width = le32(d0 + 12);
    out.height = le32(d0 + 16);
    return out.at <= size && out.length <= size - out.at;
}

struct StreamRig {
    Sim::CSimulatedCameraPtr sim;
    ICameraPtr camera;
    CInternalCameraPtr internal;
    std::unique_ptr<CInternalStreamSource> stream;

    bool open(const CString& key, const CString& description, int width = 320, int height = 240)
    {
        sim = addCamera(key, description);
        if (!sim)
            return false;
        camera = discoverByKey(key);
        if (!camera || !camera->connect(eAccessControl))
            return false;
        internal = camera->getInternalCamera();
        if (!sim->setImageSize(width, height))
            return false;
        set("AcquisitionFrameRate", "60");
        stream.reset(new CInternalStreamSource(internal, 0));
        return true;
    }
    bool set(const CString& feature, const CString& value) { return sim->setValueFromOtherClient(feature, value); }
    // The next frame for which `pred` holds, within `tries` frames.
    template <typename Pred> bool next(CFrame& frame, Pred pred, int tries = 60)
    {
        for (int i = 0; i < tries; ++i) {
            if (!stream->getFrame(frame, kFrameWaitMs))
                return false;
            if (pred(frame))
                return true;
        }
        return false;
    }
    bool next(CFrame& frame)
    {
        return next(frame, [](const CFrame&) { return true; });
    }
    ~StreamRig()
    {
        if (stream)
            stream->stopGrabbing();
        stream.reset();
        if (camera && camera->isConnected())
            camera->disConnect();
    }
};

} // namespace simtest
