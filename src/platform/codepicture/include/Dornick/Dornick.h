// 2-D code picture generator.
#pragma once

#include "CodePicture/GenImage.h"

extern "C" {

// 2-D code kinds.
enum : int32_t { DCGEN_DATAMATRIX = 1, DCGEN_QRCODE = 2 };

struct SDcGenParam {
    int32_t codeType;       // DCGEN_DATAMATRIX or DCGEN_QRCODE
    int32_t moduleSize;     // module edge in pixels, 1..50
    int32_t rotation;       // 0, 90, 180 or 270 degrees clockwise
    int32_t quietZone;      // quiet zone on every side, in modules (0..50)
    int32_t symbolSize;     // -1 smallest that fits; Data Matrix 1..30, QR version 1..40
    int32_t eccLevel;       // QR error correction 1 (L) .. 4 (H); Data Matrix ignores it
    const char* text;       // zero-terminated bytes to encode
};

// 0 when the picture was generated into *image (8-bit grey), else a CODEGEN_ERR_
// code; *image is then left empty. Free a generated picture with dcGenReleaseImg.
CODEPICTURE_API int dcGenProcess(const SDcGenParam* param, SCodeGenImage* image);
CODEPICTURE_API void dcGenReleaseImg(SCodeGenImage* image);

} // extern "C"

static_assert(offsetof(SDcGenParam, eccLevel) == 20, "request layout");
static_assert(offsetof(SDcGenParam, text) == 24, "request layout");
