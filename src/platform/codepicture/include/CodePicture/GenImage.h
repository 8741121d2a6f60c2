// Image record filled by the code-picture generators and freed by their release calls.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(CODEPICTURE_BUILD)
#define CODEPICTURE_API __attribute__((visibility("default")))
#else
#define CODEPICTURE_API
#endif

extern "C" {

// Generator results.
enum : int {
    CODEGEN_OK = 0,
    CODEGEN_ERR_ARGUMENT = 1,   // null request, image record or text
    CODEGEN_ERR_OPTION = 2,     // a request value out of range
    CODEGEN_ERR_ENCODE = 3,     // the text does not fit the code (too long, bad characters)
    CODEGEN_ERR_MEMORY = 4,
};

// Pixels are rows from top to bottom without padding: one byte per pixel when
// colorFlag is 0 (grey), otherwise three bytes per pixel in the order blue, green, red.
struct SCodeGenImage {
    int32_t reserved0;
    int32_t colorFlag;
    int32_t width;
    int32_t height;
    int32_t dataSize;      // bytes at data
    int32_t reserved1[3];
    uint8_t* data;
};

} // extern "C"

static_assert(offsetof(SCodeGenImage, colorFlag) == 4, "image record layout");
static_assert(offsetof(SCodeGenImage, width) == 8, "image record layout");
static_assert(offsetof(SCodeGenImage, height) == 12, "image record layout");
static_assert(offsetof(SCodeGenImage, data) == 32, "image record layout");
