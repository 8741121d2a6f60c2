// Stream source and frames on top of a device's IStream.
#include "Ostrakam/Stream.h"

#include <QFile>

namespace Corvan {
namespace GenICam {

using Infra::setLastError;

namespace {
// Records the error and returns false, so a caller can report and leave in one statement.
bool fail(int code, const CString& text)
{
    setLastError(code, text);
    return false;
}
// 268435456 bytes; feedImageFile accepts a file of exactly this size.
constexpr qint64 kMaxImageFileBytes = 256ll * 1024 * 1024;
} // namespace

CFrame::CFrame() = default;
CFrame::~CFrame() = default;
void CFrame::reset() { m_data.reset(); }
bool CFrame::valid() const { return m_data && m_data->valid; }
uint64_t CFrame::getBlockId() const { return m_data ? m_data->blockId : 0; }
// The pointer belongs to the shared buffer, so it must not be used after this frame is reset or
// refilled unless another owner keeps the buffer. Null for an empty frame and for one without
// image bytes.
const void* CFrame::getImage() const { return m_data && !m_data->bytes().empty() ? m_data->bytes().data() : nullptr; }
uint32_t CFrame::getImageSize() const { return m_data ? static_cast<uint32_t>(m_data->bytes().size()) : 0; }
uint32_t CFrame::getImageWidth() const { return m_data ? m_data->width : 0; }
uint32_t CFrame::getImageHeight() const { return m_data ? m_data->height : 0; }
uint32_t CFrame::getImagePixelFormat() const { return m_data ? m_data->pixelFormat : 0; }
uint32_t CFrame::getImagePadddingX() const { return m_data ? m_data->paddingX : 0; }
uint32_t CFrame::getImagePadddingY() const { return m_data ? m_data->paddingY : 0; }
uint64_t CFrame::getImageTimeStamp() const { return m_data ? m_data->timeStamp : 0; }
TVector<uint32_t> CFrame::getPayLoadTypes() const { return m_data ? m_data->payloadTypes : TVector<uint32_t>(); }
uint32_t CFrame::getChunkCount() const { return m_data ? static_cast<uint32_t>(m_data->chunks.size()) : 0; }

// The id is filled in even when the chunk cannot be read, so a caller can still tell which chunk
// was refused; params then keep their old content.
bool CFrame::getChunkDataByIndex(uint32_t index, uint32_t& id, TVector<CString>& params) const
{
    if (!m_data || index >= m_data->chunks.size())
        return fail(eErrOutOfRange, "no chunk " + std::to_string(index) + " in this frame");
    const auto& chunk = m_data->chunks[index];
    id = chunk.id;
    if (!chunk.readable)
        return fail(eErrRefused, "chunk " + std::to_string(index) + " cannot be read");
    params = chunk.texts;
    return true;
}

CInternalStreamSource::CInternalStreamSource(const CInternalCameraPtr& camera, uint16_t channel) : m_camera(camera)
{
    // Without a camera or device the stream stays null, and the methods below report that instead
    // of the constructor failing.
    if (camera && camera->device())
        m_stream = camera->device()->openStream(channel);
}

CInternalStreamSource::~CInternalStreamSource()
{
    if (m_stream)
        m_stream->stop();
}

// Returns false from the enclosing function, so it fits only functions that return bool. The
// caller supplies the closing semicolon.
#define NEED_STREAM()                                                                                   \
    if (!m_stream)                                                                                      \
    return fail(eErrNotAvailable, "this camera has no image stream")

bool CInternalStreamSource::setBufferCount(uint32_t count)
{
    NEED_STREAM();
    return m_stream->setBufferCount(count);
}

bool CInternalStreamSource::setInterPacketTimeout(uint32_t timeout)
{
    NEED_STREAM();
    return m_stream->setInterPacketTimeout(timeout);
}

bool CInternalStreamSource::startGrabbing(uint64_t, int32_t)
{
    NEED_STREAM();
    return m_stream->start();
}

bool CInternalStreamSource::stopGrabbing()
{
    NEED_STREAM();
    return m_stream->stop();
}

// A missing stream simply counts as not grabbing and leaves the last error alone.
bool CInternalStreamSource::isGrabbing() const { return m_stream && m_stream->isRunning(); }

bool CInternalStreamSource::getFrame(CFrame& frame, uint32_t timeoutMs)
{
    // Cleared before anything can fail, so after a false return the frame is empty and never shows
    // the previous image.
    frame.reset();
    NEED_STREAM();
    std::shared_ptr<const Backend::SFrameBuffer> buffer;
    if (!m_stream->grab(buffer, timeoutMs))
        return false;
    // The frame shares ownership of the buffer; no image bytes are copied.
    frame.m_data = std::move(buffer);
    return true;
}

bool CInternalStreamSource::getStatisticsInfo(SStreamStatisticsInfo& info) const
{
    NEED_STREAM();
    info = m_stream->statistics();
    return true;
}

bool CInternalStreamSource::feedImageFile(const char* path)
{
    NEED_STREAM();
    if (!path || !*path)
        return fail(eErrInvalidArg, "no image file given");
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return fail(eErrNotFound, CString("cannot open image file ") + path);
    // Checked before readAll, so an oversized file is never loaded into memory.
    if (file.size() <= 0 || file.size() > kMaxImageFileBytes)
        return fail(eErrOutOfRange, CString("image file ") + path + " is empty or too large");
    const QByteArray bytes = file.readAll();
    return m_stream->feedImage(TVector<uint8_t>(bytes.begin(), bytes.end()));
}

} // namespace GenICam
} // namespace Corvan
