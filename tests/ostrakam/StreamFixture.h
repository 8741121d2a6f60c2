// Helpers of the stream tests: a connected simulated reader with a stream source.
#pragma once

#include "SimFixture.h"

#include "Ostrakam/Stream.h"

namespace simtest {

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
            if (!stream->getFrame(frame, 2000))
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
