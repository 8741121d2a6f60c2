// Fuzz target: the simulated reader's read of a whole picture (a picture the PC feeds
// it), for every code type the reader switches, through the system's decoder. Its
// assertions abort, as they would abort the program. Input: WholePictureInput.h.
#include "WholePictureInput.h"
#include "WholePictureRead.h"

#include <cstddef>
#include <cstdint>

namespace {

// The code types of the reader's switches (codeTypeSwitches()).
constexpr int kReaderFormats = int(ZXing::BarcodeFormat::Code128) | int(ZXing::BarcodeFormat::EAN13)
    | int(ZXing::BarcodeFormat::EAN8) | int(ZXing::BarcodeFormat::UPCA) | int(ZXing::BarcodeFormat::UPCE)
    | int(ZXing::BarcodeFormat::Code39) | int(ZXing::BarcodeFormat::Code93) | int(ZXing::BarcodeFormat::ITF)
    | int(ZXing::BarcodeFormat::Codabar) | int(ZXing::BarcodeFormat::QRCode) | int(ZXing::BarcodeFormat::MicroQRCode)
    | int(ZXing::BarcodeFormat::DataMatrix);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::GreyPicture picture;
    if (!fuzzsupport::pictureOf(data, size, picture))
        return 0;
    try {
        const ZXing::Results read = Corvan::GenICam::Sim::readWholePicture(picture.px.data(), picture.width, picture.height,
                                                                           picture.width, kReaderFormats);
        if (read.size() > std::size_t(Corvan::GenICam::Sim::kWholePictureMaxCodes))
            __builtin_trap();
    } catch (const std::exception&) {
        // The reader catches the decoder's exceptions.
    }
    return 0;
}
