// Both generators draw with libzint and hand the raster over in our own buffer.
#include "Brisling/Brisling.h"
#include "Dornick/Dornick.h"

#include <zint.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Longest text handed to the encoder; every supported code holds far less.
constexpr size_t kMaxTextBytes = 8192;

// Turns text into a PDF417, QR or Data Matrix picture held in a plain pixel buffer. Both process
// functions clear the caller's image, check the parameters, configure a zint symbol and pass it to
// render, which encodes, rasterises and copies the pixels into a malloc block. The symbol is
// deleted when the function returns, while the block belongs to the caller until the matching
// release function frees it. The PDF417 path encodes twice, because the row height it needs is
// known only after a first pass.
struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};
using SymbolPtr = std::unique_ptr<zint_symbol, SymbolDeleter>;

// Overwrites the fields without freeing data, so an image that still owns a block has to be
// released before it is used for another picture.
void clearImage(SCodeGenImage* image)
{
    std::memset(image, 0, sizeof(*image));
}

// Fails on null, empty or overlong text. The scan stops at 8193 bytes, one past the limit, which
// is enough to tell 8192 (accepted) from anything longer without walking the whole string.
bool textLength(const char* text, int& length)
{
    if (!text)
        return false;
    const size_t n = strnlen(text, kMaxTextBytes + 1);
    if (n == 0 || n > kMaxTextBytes)
        return false;
    length = static_cast<int>(n);
    return true;
}

// Encodes and rasterises; fills image with grey or blue-green-red pixels.
int render(zint_symbol* symbol, const char* text, int length, int rotation, bool colour, SCodeGenImage* image)
{
    symbol->input_mode = DATA_MODE;
    symbol->show_hrt = 0;
    // Added with |= so flags already on the symbol survive; the margins then come from the
    // whitespace sizes the callers set.
    symbol->output_options |= BARCODE_NO_QUIET_ZONES;
    std::strcpy(symbol->fgcolour, "000000");
    std::strcpy(symbol->bgcolour, "ffffff");
    int rc = ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(text), length);
    // Codes below ZINT_ERROR are warnings, and the symbol is still usable.
    if (rc >= ZINT_ERROR)
        return CODEGEN_ERR_ENCODE;
    rc = ZBarcode_Buffer(symbol, rotation);
    if (rc >= ZINT_ERROR || !symbol->bitmap || symbol->bitmap_width <= 0 || symbol->bitmap_height <= 0)
        return CODEGEN_ERR_ENCODE;
    const size_t pixels = static_cast<size_t>(symbol->bitmap_width) * static_cast<size_t>(symbol->bitmap_height);
    // A 100 by 50 raster has 5000 pixels: 15000 bytes in colour, 5000 in grey.
    const size_t bytes = colour ? pixels * 3 : pixels;
    // dataSize is a signed 32-bit field, so a larger block could not be described.
    if (bytes > 0x7fffffffu)
        return CODEGEN_ERR_MEMORY;
    // Must come from malloc, since release hands it to free. The copy is needed because zint's
    // bitmap goes away with the symbol.
    auto* data = static_cast<uint8_t*>(std::malloc(bytes));
    if (!data)
        return CODEGEN_ERR_MEMORY;
    const unsigned char* rgb = symbol->bitmap;
    if (colour) {
        // Swaps red and blue: for pixel 2, bytes 6, 7, 8 are taken from 8, 7, 6.
        for (size_t i = 0; i < pixels; ++i) {
            data[3 * i] = rgb[3 * i + 2];
            data[3 * i + 1] = rgb[3 * i + 1];
            data[3 * i + 2] = rgb[3 * i];
        }
    } else {
        // Only black and white are drawn, so the red byte alone gives the grey value.
        for (size_t i = 0; i < pixels; ++i)
            data[i] = rgb[3 * i];
    }
    image->colorFlag = colour ? 1 : 0;
    image->width = symbol->bitmap_width;
    image->height = symbol->bitmap_height;
    image->dataSize = static_cast<int32_t>(bytes);
    image->data = data;
    return CODEGEN_OK;
}

void release(SCodeGenImage* image)
{
    if (!image)
        return;
    // free accepts null, and clearing afterwards makes a second release of the same image
    // harmless.
    std::free(image->data);
    clearImage(image);
}

} // namespace

extern "C" {

int bcGenProcess(const SBcGenParam* param, SCodeGenImage* image)
{
    if (!param || !image)
        return CODEGEN_ERR_ARGUMENT;
    clearImage(image);
    int length = 0;
    if (!param->text)
        return CODEGEN_ERR_ARGUMENT;
    if (!textLength(param->text, length))
        return CODEGEN_ERR_ENCODE;
    if (param->codeType != BCGEN_PDF417 || param->moduleWidth < 1 || param->moduleWidth > 20 ||
        param->barHeight < 1 || param->barHeight > 2000 || param->quietX < 0 || param->quietX > 50 ||
        param->quietY < 0 || param->quietY > 50)
        return CODEGEN_ERR_OPTION;
    SymbolPtr symbol(ZBarcode_Create());
    if (!symbol)
        return CODEGEN_ERR_MEMORY;
    const auto setUp = [&](float height) {
        symbol->symbology = BARCODE_PDF417;
        // One module is twice the scale in pixels.
        symbol->scale = static_cast<float>(param->moduleWidth) / 2.0f;
        symbol->height = height;
        symbol->whitespace_width = param->quietX;
        symbol->whitespace_height = param->quietY;
    };
    // Encode once at the standard row height; rows grow when the symbol would be
    // lower than asked.
    setUp(0.0f);
    // Target height in modules: 100 pixels at a module width of 2 is 50.
    const float wanted = static_cast<float>(param->barHeight) / static_cast<float>(param->moduleWidth);
    if (ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(param->text), length) >= ZINT_ERROR)
        return CODEGEN_ERR_ENCODE;
    float natural = 0.0f;
    for (int r = 0; r < symbol->rows && r < 200; ++r)
        natural += symbol->row_height[r];
    // Drops the first pass's output, because render encodes the same symbol again.
    ZBarcode_Clear(symbol.get());
    // Ten rows of 3 modules make 30, below a wanted 50, so 50 is set; otherwise 0 keeps the
    // standard height.
    setUp(natural < wanted ? wanted : 0.0f);
    return render(symbol.get(), param->text, length, 0, true, image);
}

void bcGenReleaseImg(SCodeGenImage* image)
{
    release(image);
}

int dcGenProcess(const SDcGenParam* param, SCodeGenImage* image)
{
    if (!param || !image)
        return CODEGEN_ERR_ARGUMENT;
    clearImage(image);
    int length = 0;
    if (!param->text)
        return CODEGEN_ERR_ARGUMENT;
    if (!textLength(param->text, length))
        return CODEGEN_ERR_ENCODE;
    const bool qr = param->codeType == DCGEN_QRCODE;
    // Highest size number: QR versions run to 40, Data Matrix sizes to 30.
    const int maxSize = qr ? 40 : 30;
    if ((param->codeType != DCGEN_DATAMATRIX && !qr) || param->moduleSize < 1 || param->moduleSize > 50 ||
        (param->rotation != 0 && param->rotation != 90 && param->rotation != 180 && param->rotation != 270) ||
        param->quietZone < 0 || param->quietZone > 50 ||
        (param->symbolSize != -1 && (param->symbolSize < 1 || param->symbolSize > maxSize)) ||
        (qr && (param->eccLevel < 1 || param->eccLevel > 4)))
        return CODEGEN_ERR_OPTION;
    SymbolPtr symbol(ZBarcode_Create());
    if (!symbol)
        return CODEGEN_ERR_MEMORY;
    symbol->symbology = qr ? BARCODE_QRCODE : BARCODE_DATAMATRIX;
    symbol->scale = static_cast<float>(param->moduleSize) / 2.0f;
    symbol->whitespace_width = param->quietZone;
    symbol->whitespace_height = param->quietZone;
    // The caller's -1 means automatic, which zint expects as 0.
    symbol->option_2 = param->symbolSize == -1 ? 0 : param->symbolSize;
    // option_1 carries the QR error correction level. For Data Matrix, automatic sizing is limited
    // to square symbols, while an explicit size is left alone.
    if (qr)
        symbol->option_1 = param->eccLevel;
    else if (param->symbolSize == -1)
        symbol->option_3 = DM_SQUARE;
    return render(symbol.get(), param->text, length, param->rotation, false, image);
}

void dcGenReleaseImg(SCodeGenImage* image)
{
    release(image);
}

} // extern "C"
