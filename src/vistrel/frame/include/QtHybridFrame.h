// The frame object: one camera frame's displayable image, converted at
// construction straight from the caller's buffer (which it does not keep: the
// raw getters return null), with the frame's block id and user data.
#pragma once

#include "FrameInfo.h"
#include "VistrelExport.h"

#include <QSharedPointer>

#include <cstdint>

typedef void (*UserDataRelease)(void* data);

class VISTREL_API CQtHybridFrame {
public:
    explicit CQtHybridFrame(SFrameInfo info);
    virtual ~CQtHybridFrame();
    // A shallow copy would release the same buffers twice.
    CQtHybridFrame(const CQtHybridFrame&) = delete;
    CQtHybridFrame& operator=(const CQtHybridFrame&) = delete;

    int isHybridFrameValid() const;
    unsigned char* getRawData() const;
    uint32_t getRawDataSize() const;
    int getRawPixelType() const;
    unsigned char* getConvertedData() const;
    uint32_t getConvertedDataSize() const;
    int getConvertedPixelType() const;
    uint32_t getConvertedWidth() const;
    uint32_t getConvertedHeight() const;
    uint64_t getBlockId() const;
    void* getUserData() const;
    void setUserData(void* data, UserDataRelease release);
    const char* getChunkData() const;
    void setChunkData(const char* text);

    static void setBayerDemosaic(EBayerDemosaic demosaic);
    static EBayerDemosaic bayerDemosaic();

    class Impl;

private:
    Impl* m_pImpl;
};

typedef QSharedPointer<CQtHybridFrame> CQtHybridFramePtr;
