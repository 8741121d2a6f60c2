// Image stream. Declared here; the acquisition path is provided by the stream module.
#pragma once

#include "Ostrakam/Camera.h"

namespace Corvan {
namespace GenICam {

struct SStreamStatisticsInfo {
    uint64_t imageReceived = 0;
    uint64_t imageError = 0;
    uint64_t lostPacket = 0;   // pkL
    uint64_t errorPacket = 0;  // pkE
    uint64_t bandwidth = 0;
    double fps = 0;
};

class OSTRAKAM_API CFrame {
public:
    CFrame();
    ~CFrame();
    bool valid() const;
    uint64_t getBlockId() const;
    const void* getImage() const;
    uint32_t getImageSize() const;
    uint32_t getImageWidth() const;
    uint32_t getImageHeight() const;
    uint32_t getImagePixelFormat() const;
    uint32_t getImagePadddingX() const;
    uint32_t getImagePadddingY() const;
    uint64_t getImageTimeStamp() const;
    TVector<uint32_t> getPayLoadTypes() const;
    uint32_t getChunkCount() const;
    bool getChunkDataByIndex(uint32_t index, uint32_t& id, TVector<CString>& params) const;

    struct Data;
    std::shared_ptr<Data> m_data; // the buffer lives as long as the frame
};

class OSTRAKAM_API CInternalStreamSource {
public:
    CInternalStreamSource(const CInternalCameraPtr& camera, uint16_t channel = 0);
    ~CInternalStreamSource();
    bool setBufferCount(uint32_t count);
    bool setInterPacketTimeout(uint32_t timeout);
    bool startGrabbing(uint64_t maxImages = 0, int32_t strategy = 0);
    bool stopGrabbing();
    bool isGrabbing() const;
    bool getFrame(CFrame& frame, uint32_t timeoutMs);
    bool getStatisticsInfo(SStreamStatisticsInfo& info) const;

    struct Impl;

private:
    CInternalCameraPtr m_camera;
    std::shared_ptr<Impl> m_impl;
};
using CInternalStreamSourcePtr = Memory::TSharedPtr<CInternalStreamSource>;

} // namespace GenICam
} // namespace Corvan
