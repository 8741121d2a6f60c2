// Stream classes: declared for the device layer; acquisition is not provided by
// this build, so every call refuses with a clear error.
#include "Ostrakam/Stream.h"

namespace Corvan {
namespace GenICam {

using Infra::setLastError;

namespace {
bool noStream()
{
    setLastError(eErrNotSupported, "image stream is not available in this SDK build");
    return false;
}
} // namespace

struct CFrame::Data {};
struct CInternalStreamSource::Impl {};

CFrame::CFrame() = default;
CFrame::~CFrame() = default;
bool CFrame::valid() const { return false; }
uint64_t CFrame::getBlockId() const { return 0; }
const void* CFrame::getImage() const { return nullptr; }
uint32_t CFrame::getImageSize() const { return 0; }
uint32_t CFrame::getImageWidth() const { return 0; }
uint32_t CFrame::getImageHeight() const { return 0; }
uint32_t CFrame::getImagePixelFormat() const { return 0; }
uint32_t CFrame::getImagePadddingX() const { return 0; }
uint32_t CFrame::getImagePadddingY() const { return 0; }
uint64_t CFrame::getImageTimeStamp() const { return 0; }
TVector<uint32_t> CFrame::getPayLoadTypes() const { return {}; }
uint32_t CFrame::getChunkCount() const { return 0; }
bool CFrame::getChunkDataByIndex(uint32_t, uint32_t&, TVector<CString>&) const { return noStream(); }

CInternalStreamSource::CInternalStreamSource(const CInternalCameraPtr& camera, uint16_t) : m_camera(camera) {}
CInternalStreamSource::~CInternalStreamSource() = default;
bool CInternalStreamSource::setBufferCount(uint32_t) { return noStream(); }
bool CInternalStreamSource::setInterPacketTimeout(uint32_t) { return noStream(); }
bool CInternalStreamSource::startGrabbing(uint64_t, int32_t) { return noStream(); }
bool CInternalStreamSource::stopGrabbing() { return noStream(); }
bool CInternalStreamSource::isGrabbing() const { return false; }
bool CInternalStreamSource::getFrame(CFrame&, uint32_t) { return noStream(); }
bool CInternalStreamSource::getStatisticsInfo(SStreamStatisticsInfo&) const { return noStream(); }

} // namespace GenICam
} // namespace Corvan
