// Turns a camera payload into 8-bit grey or 24-bit blue-green-red.
#pragma once

#include "FrameInfo.h"
#include "VistrelExport.h"

#include <QObject>

#include <cstdint>

class RGBConverter;
typedef bool (*ConvertFunction)(RGBConverter* self, const unsigned char* src, uint32_t size, int32_t width,
                                int32_t height);

class VISTREL_API RGBConverter : public QObject {
public:
    explicit RGBConverter(uint32_t pixelType = 0);
    ~RGBConverter() override;

    bool setConverter(uint32_t pixelType, uint32_t payloadType);
    bool setSource(const unsigned char* data, uint32_t size, int32_t width, int32_t height, uint32_t widthReg,
                   uint32_t heightReg, uint32_t paddingX, uint32_t paddingY);
    void setDemosaic(int32_t demosaic) { m_nDemosaic = demosaic; }
    bool convert();
    // Converts `data` where it lies, without a copy of the payload: the picture
    // is written once, straight from the caller's buffer, which is read during
    // the call only (sourceData() stays null).
    enum SourceResult { Converted, SourceRefused, ConvertFailed };
    SourceResult convertFrom(const unsigned char* data, uint32_t size, int32_t width, int32_t height,
                             uint32_t widthReg, uint32_t heightReg, uint32_t paddingX, uint32_t paddingY);
    void release();

    // True when the table has a conversion for the code.
    static bool hasConversion(uint32_t pixelType);
    // Bytes all converters of the process have copied as they are (payload
    // copies, and pictures that are the payload's rows unchanged); a relaxed count.
    static uint64_t copiedBytes();

    uint32_t pixelType() const { return m_nPixelType; }
    const unsigned char* sourceData() const { return m_pSrc; }
    uint32_t sourceSize() const { return m_nSrcSize; }
    unsigned char* rgbData() const { return m_pRgb; }
    int32_t rgbSize() const { return m_nRgbSize; }
    unsigned char* monoData() const { return m_pMono; }
    int32_t monoSize() const { return m_nMonoSize; }
    int32_t width() const { return m_nWidth; }
    int32_t height() const { return m_nHeight; }

    // Largest converted buffer the converter will allocate.
    static constexpr int64_t kMaxBuffer = 0x7FFFFFFF;

    ConvertFunction m_fnConverter = nullptr;
    uint32_t m_nPixelType = 0;
    unsigned char* m_pSrc = nullptr;
    uint32_t m_nSrcSize = 0;
    unsigned char* m_pRgb = nullptr;
    int32_t m_nRgbSize = 0;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    int32_t m_nWidthReg = 0;
    int32_t m_nHeightReg = 0;
    unsigned char* m_pMono = nullptr;
    int32_t m_nMonoSize = 0;
    int32_t m_nPaddingX = 0;
    int32_t m_nPaddingY = 0;
    int32_t m_nDemosaic = EBayerBilinear;

private:
    bool convertAt(const unsigned char* src, uint32_t size);
    bool takeSource(const unsigned char* data, uint32_t size, int32_t width, int32_t height, uint32_t widthReg,
                    uint32_t heightReg, uint32_t paddingX, uint32_t paddingY, bool keepCopy);
    Q_DISABLE_COPY(RGBConverter)
};
