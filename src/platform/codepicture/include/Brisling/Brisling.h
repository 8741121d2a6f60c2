// Bar-code picture generator.
#pragma once

#include "CodePicture/GenImage.h"

extern "C" {

// Bar-code kinds. PDF417 is stacked, so a page of item text fits one picture.
enum : int32_t { BCGEN_PDF417 = 1 };

struct SBcGenParam {
    int32_t codeType;       // BCGEN_PDF417
    int32_t moduleWidth;    // narrowest bar in pixels, 1..20
    int32_t barHeight;      // least symbol height in pixels, 1..2000 (rows grow to reach it)
    int32_t quietX;         // quiet zone left and right, in modules (0..50)
    int32_t quietY;         // quiet zone above and below, in modules (0..50)
    const char* text;       // zero-terminated bytes to encode
};

// 0 when the picture was generated into *image (24-bit, blue-green-red), else a
// CODEGEN_ERR_ code; *image is then left empty. Free a generated picture with
// bcGenReleaseImg.
CODEPICTURE_API int bcGenProcess(const SBcGenParam* param, SCodeGenImage* image);
CODEPICTURE_API void bcGenReleaseImg(SCodeGenImage* image);

} // extern "C"

static_assert(offsetof(SBcGenParam, quietY) == 16, "request layout");
static_assert(offsetof(SBcGenParam, text) == 24, "request layout");
