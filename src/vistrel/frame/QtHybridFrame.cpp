/*
 * Converts one image buffer to Mono8 or BGR8 while the frame is being constructed; afterwards the
 * getters only hand out the result. The constructor picks a converter by pixel and payload type,
 * runs it on the caller's buffer and records a status, which callers read through
 * isHybridFrameValid. If the Impl could not be allocated, the getters log an error and return a
 * fallback value. The demosaic mode is shared by the whole process and copied into each frame as
 * it is built, so a change affects later frames only.
 */
#include "QtHybridFrame.h"

#include "FrameFaults.h"
#include "Pellor.h"
#include "RGBConverter.h"

#include <mutex>
#include <new>
#include <string>

namespace {
// Guards g_demosaic, which may be set on one thread while another builds a frame.
std::mutex g_demosaicMutex;
EBayerDemosaic g_demosaic = EBayerBilinear;
}  // namespace

class CQtHybridFrame::Impl {
public:
    explicit Impl(const SFrameInfo& info);
    virtual ~Impl();

    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    uint32_t m_nWidthReg = 0;
    uint32_t m_nHeightReg = 0;
    uint32_t m_nPixelType = 0;
    uint64_t m_nBlockId = 0;
    uint64_t m_nResultTime = 0;
    std::string m_chunk;
    void* m_pUserData = nullptr;
    UserDataRelease m_fnRelease = nullptr;
    bool m_bJpeg = false;
    RGBConverter m_converter{0};
    int m_nStatus = FrameStatus::Ok;
};

CQtHybridFrame::Impl::Impl(const SFrameInfo& info)
{
    m_nPixelType = info.nPixelType;
    m_nWidth = int32_t(info.nWidth);
    m_nHeight = int32_t(info.nHeight);
    m_nWidthReg = info.nWidthReg;
    m_nHeightReg = info.nHeightReg;
    m_nBlockId = info.nBlockId;
    m_nResultTime = info.nResultTime;
    m_bJpeg = info.nPayloadType == PayloadType::Jpeg;

    // Without a converter nothing is converted, but the sizes and ids copied above stay readable
    // through the getters.
    if (!m_converter.setConverter(info.nPixelType, info.nPayloadType)) {
        m_nStatus = FrameStatus::NoConverter;
        vistrel::reportFrameFaultf("no converter", "Converter not found! PixelType:[%0x] PayloadType:[%0x]", info.nPixelType,
                                   info.nPayloadType);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(g_demosaicMutex);
        m_converter.setDemosaic(g_demosaic);
    }
    // A JPEG frame may come without a size, since its getters report the converter's width and
    // height instead.
    if (!m_bJpeg && (m_nWidth <= 0 || m_nHeight <= 0)) {
        vistrel::reportFrameFaultf("bad size", "m_nWidth:[%d] m_nHeight:[%d]", m_nWidth, m_nHeight);
        m_nStatus = FrameStatus::ConvertFailed;
    }
    // The picture is written straight from the caller's buffer, valid for this call.
    switch (m_converter.convertFrom(info.pData, info.nDataSize, m_nWidth, m_nHeight, m_nWidthReg, m_nHeightReg,
                                    info.nPaddingX, info.nPaddingY)) {
    // The status is left alone here, so a ConvertFailed set by the size check above survives a
    // successful conversion.
    case RGBConverter::Converted:
        break;
    case RGBConverter::SourceRefused:
        m_nStatus = FrameStatus::ConvertFailed;
        vistrel::reportFrameFault("setSource fail", "setSource fail");
        break;
    case RGBConverter::ConvertFailed:
        vistrel::reportFrameFault("convert fail", "convert fail");
        m_nStatus = FrameStatus::ConvertFailed;
        break;
    }
}

CQtHybridFrame::Impl::~Impl()
{
    m_converter.release();
    m_nBlockId = 0;
    m_nResultTime = 0;
    // The callback runs only when both the data and the release function were set; data without a
    // function stays the caller's to free.
    if (m_pUserData && m_fnRelease) {
        UserDataRelease fn = m_fnRelease;
        void* data = m_pUserData;
        // Both fields are cleared before the call, so the frame no longer holds the pointer while
        // the callback runs.
        m_pUserData = nullptr;
        m_fnRelease = nullptr;
        fn(data);
    }
}

// A failed allocation of the Impl leaves m_pImpl null instead of throwing, which is why the
// accessors start with REQUIRE_IMPL.
CQtHybridFrame::CQtHybridFrame(SFrameInfo info) : m_pImpl(new (std::nothrow) Impl(info)) {}

CQtHybridFrame::~CQtHybridFrame()
{
    delete m_pImpl;
}

// Setters pass an empty argument, which turns the last statement into a plain return.
#define REQUIRE_IMPL(result)                \
    if (!m_pImpl) {                         \
        LOG_AT(PELLOR_LEVEL_ERROR, "m_pImpl is NULL!");      \
        return result;                      \
    }

int CQtHybridFrame::isHybridFrameValid() const
{
    REQUIRE_IMPL(FrameStatus::NoImplementation);
    return m_pImpl->m_nStatus;
}

unsigned char* CQtHybridFrame::getRawData() const
{
    REQUIRE_IMPL(nullptr);
    return const_cast<unsigned char*>(m_pImpl->m_converter.sourceData());
}

uint32_t CQtHybridFrame::getRawDataSize() const
{
    REQUIRE_IMPL(0);
    return m_pImpl->m_converter.sourceData() ? m_pImpl->m_converter.sourceSize() : 0;
}

int CQtHybridFrame::getRawPixelType() const
{
    REQUIRE_IMPL(-1);
    return int(m_pImpl->m_nPixelType);
}

unsigned char* CQtHybridFrame::getConvertedData() const
{
    REQUIRE_IMPL(nullptr);
    const RGBConverter& c = m_pImpl->m_converter;
    // Mono data wins over colour data; getConvertedDataSize and getConvertedPixelType must make
    // the same choice, or the size and format would not match the pointer.
    return c.monoData() ? c.monoData() : c.rgbData();
}

uint32_t CQtHybridFrame::getConvertedDataSize() const
{
    REQUIRE_IMPL(0);
    const RGBConverter& c = m_pImpl->m_converter;
    if (c.monoData())
        return uint32_t(c.monoSize());
    return c.rgbData() ? uint32_t(c.rgbSize()) : 0;
}

int CQtHybridFrame::getConvertedPixelType() const
{
    REQUIRE_IMPL(-1);
    // BGR8Packed is also the answer when there is no picture at all, so check the status or the
    // data pointer first.
    return int(m_pImpl->m_converter.monoData() ? PixelFormat::Mono8 : PixelFormat::BGR8Packed);
}

// Pixel types whose picture takes its size from nWidthReg and nHeightReg. With nWidth 640 and
// nWidthReg 1280, a Mono1p frame reports a width of 1280 and a non-JPEG Mono8 frame 640.
static bool usesConfiguredSize(uint32_t pixelType)
{
    return pixelType == PixelFormat::Mono1p || pixelType == PixelFormat::PointList ||
           pixelType == PixelFormat::RectangleList;
}

uint32_t CQtHybridFrame::getConvertedWidth() const
{
    REQUIRE_IMPL(0);
    if (usesConfiguredSize(m_pImpl->m_nPixelType))
        return m_pImpl->m_nWidthReg;
    if (m_pImpl->m_bJpeg)
        return uint32_t(m_pImpl->m_converter.width());
    return uint32_t(m_pImpl->m_nWidth);
}

uint32_t CQtHybridFrame::getConvertedHeight() const
{
    REQUIRE_IMPL(0);
    if (usesConfiguredSize(m_pImpl->m_nPixelType))
        return m_pImpl->m_nHeightReg;
    if (m_pImpl->m_bJpeg)
        return uint32_t(m_pImpl->m_converter.height());
    return uint32_t(m_pImpl->m_nHeight);
}

uint64_t CQtHybridFrame::getBlockId() const
{
    REQUIRE_IMPL(0);
    return m_pImpl->m_nBlockId;
}

void* CQtHybridFrame::getUserData() const
{
    REQUIRE_IMPL(nullptr);
    return m_pImpl->m_pUserData;
}

void CQtHybridFrame::setUserData(void* data, UserDataRelease release)
{
    REQUIRE_IMPL();
    m_pImpl->m_pUserData = data;
    m_pImpl->m_fnRelease = release;
}

const char* CQtHybridFrame::getChunkData() const
{
    REQUIRE_IMPL("");
    // The pointer belongs to the frame and holds only until the next setChunkData or the frame's
    // destruction.
    return m_pImpl->m_chunk.c_str();
}

void CQtHybridFrame::setChunkData(const char* text)
{
    REQUIRE_IMPL();
    m_pImpl->m_chunk = text ? text : "";
}

void CQtHybridFrame::setBayerDemosaic(EBayerDemosaic demosaic)
{
    std::lock_guard<std::mutex> lock(g_demosaicMutex);
    g_demosaic = demosaic;
}

EBayerDemosaic CQtHybridFrame::bayerDemosaic()
{
    std::lock_guard<std::mutex> lock(g_demosaicMutex);
    return g_demosaic;
}
