// Image stream of a camera and the frames it delivers.
#pragma once

#include "Ostrakam/Backend.h"
#include "Ostrakam/Camera.h"

namespace Corvan {
namespace GenICam {

// One delivered frame. The camera buffer behind it lives as long as the frame
// (copies share it). An empty frame is not valid and has no data.
class OSTRAKAM_API CFrame {
public:
    CFrame();
    ~CFrame();
    CFrame(const CFrame&) = default;
    CFrame& operator=(const CFrame&) = default;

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
    // False when the index is out of range or the chunk cannot be read.
    bool getChunkDataByIndex(uint32_t index, uint32_t& id, TVector<CString>& params) const;

    void reset();
    struct Data;
    std::shared_ptr<const Backend::SFrameBuffer> m_data;
};

class OSTRAKAM_API CInternalStreamSource {
public:
    CInternalStreamSource(const CInternalCameraPtr& camera, uint16_t channel = 0);
    ~CInternalStreamSource(); // stops grabbing
    CInternalStreamSource(const CInternalStreamSource&) = delete;
    CInternalStreamSource& operator=(const CInternalStreamSource&) = delete;

    bool setBufferCount(uint32_t count);               // 1..64
    bool setInterPacketTimeout(uint32_t timeout);
    bool startGrabbing(uint64_t maxImages = 0, int32_t strategy = 0);
    bool stopGrabbing();
    bool isGrabbing() const;
    // Waits up to `timeoutMs` for the next frame; false (last error set) without one.
    bool getFrame(CFrame& frame, uint32_t timeoutMs);
    bool getStatisticsInfo(SStreamStatisticsInfo& info) const;

    // Hands the camera an image file (PNG, BMP, JPEG, PGM); with the image source
    // "PCClient" the camera reads it and sends it as its next frame with its result.
    bool feedImageFile(const char* path);

private:
    CInternalCameraPtr m_camera;
    std::shared_ptr<Backend::IStream> m_stream;
};
using CInternalStreamSourcePtr = Memory::TSharedPtr<CInternalStreamSource>;

} // namespace GenICam
} // namespace Corvan
