// Frame descriptor and codes shared by Tavrin and the display library Vistrel.
// The per-frame read-result record (CFrameChunkData) has its one shared
// declaration beside this header, in FrameChunkData.h.
#pragma once

#include <cstdint>

// One camera frame as handed to the CQtHybridFrame constructor (by value).
struct SFrameInfo {
    const unsigned char* pData = nullptr;  // payload in the caller's buffer
    uint32_t nDataSize = 0;                // payload length in bytes
    uint32_t nWidth = 0;                   // width as the stream reports it (read as signed)
    uint32_t nHeight = 0;                  // height as the stream reports it (read as signed)
    uint32_t nWidthReg = 0;                // the device's "Width"
    uint32_t nHeightReg = 0;               // the device's "Height"
    uint32_t nPixelType = 0;               // pixel format code (PixelFormat below)
    uint32_t nPaddingX = 0;                // bytes after every source row
    uint32_t nPaddingY = 0;                // stored, not used by the conversion
    uint64_t nResultTime = 0;              // time stamp of the read result, ms
    uint64_t nBlockId = 0;                 // block id of the stream
    uint32_t nPayloadType = 1;             // PayloadType below
    uint64_t nTimeStamp = 0;               // camera time stamp
    unsigned char reserved[64] = {};
};

// Bayer demosaic algorithm; every value other than 0 and 1 means edge sensing.
enum EBayerDemosaic : int32_t {
    EBayerNearestNeighbor = 0,
    EBayerBilinear = 1,
    EBayerEdgeSensing = 2,
};

namespace PayloadType {
constexpr uint32_t Image = 1;
constexpr uint32_t Jpeg = 6;
}  // namespace PayloadType

// Frame status as returned by CQtHybridFrame::isHybridFrameValid.
namespace FrameStatus {
constexpr int Ok = 0;
constexpr int NoImplementation = int(0x80000001u);
constexpr int NoConverter = int(0x80000010u);
constexpr int ConvertFailed = int(0x80000011u);
}  // namespace FrameStatus

// Pixel format codes of the camera payload (PFNC / GigE Vision).
namespace PixelFormat {
constexpr uint32_t Mono1p = 0x01010037;
constexpr uint32_t Mono4p = 0x01040039;
constexpr uint32_t Mono8 = 0x01080001;
constexpr uint32_t Mono10 = 0x01100003;
constexpr uint32_t Mono10Packed = 0x010C0004;
constexpr uint32_t Mono12 = 0x01100005;
constexpr uint32_t Mono12Packed = 0x010C0006;
constexpr uint32_t Mono16 = 0x01100007;
constexpr uint32_t RGB8Packed = 0x02180014;
constexpr uint32_t BGR8Packed = 0x02180015;
constexpr uint32_t BayerGR8 = 0x01080008;
constexpr uint32_t BayerRG8 = 0x01080009;
constexpr uint32_t BayerGB8 = 0x0108000A;
constexpr uint32_t BayerBG8 = 0x0108000B;
constexpr uint32_t BayerGR10 = 0x0110000C;
constexpr uint32_t BayerRG10 = 0x0110000D;
constexpr uint32_t BayerGB10 = 0x0110000E;
constexpr uint32_t BayerBG10 = 0x0110000F;
constexpr uint32_t BayerGR12 = 0x01100010;
constexpr uint32_t BayerRG12 = 0x01100011;
constexpr uint32_t BayerGB12 = 0x01100012;
constexpr uint32_t BayerBG12 = 0x01100013;
constexpr uint32_t BayerGR10Packed = 0x010C0026;
constexpr uint32_t BayerRG10Packed = 0x010C0027;
constexpr uint32_t BayerGB10Packed = 0x010C0028;
constexpr uint32_t BayerBG10Packed = 0x010C0029;
constexpr uint32_t BayerGR12Packed = 0x010C002A;
constexpr uint32_t BayerRG12Packed = 0x010C002B;
constexpr uint32_t BayerGB12Packed = 0x010C002C;
constexpr uint32_t BayerBG12Packed = 0x010C002D;
constexpr uint32_t YUV411Packed = 0x020C001E;
constexpr uint32_t YUV422Packed = 0x0210001F;
constexpr uint32_t YUV422_YUYV_Packed = 0x02100032;
constexpr uint32_t YUV444Packed = 0x02180020;
// Vendor formats of the reader: a list of grey points and a list of rectangles.
constexpr uint32_t PointList = 0x012000FF;
constexpr uint32_t RectangleList = 0x01080FFF;
}  // namespace PixelFormat
