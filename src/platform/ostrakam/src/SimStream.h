// Image stream of a simulated reader: the conveyor scene, the code reader, the
// result encodings and the generator thread.
#pragma once

#include "Ostrakam/Backend.h"
#include "Ostrakam/Simulator.h"

#include <QByteArray>

#include <atomic>
#include <exception>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace Corvan {
namespace GenICam {
namespace Sim {

// ---------------------------------------------------------------------------
// Scene

struct SceneCodeDef {
    CString input;   // what the symbol encodes
    CString text;    // what a reader returns
    CString type;
    bool matrix = false;
    int symbology = 0; // zint
};

struct PlacedCode {
    int def = 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // label box on the belt (x1, y1 exclusive)
    double module = 1;
    // A linear code's rows that may cross all of its bars, with room for the
    // modules' soft edges and the blur (rows1 exclusive); 0, 0: any row of the box.
    int rows0 = 0, rows1 = 0;
};

// A conveyor belt with labels, rendered once per size and focus and moved under
// the camera. The belt repeats every `beltWidth` columns.
class Scene {
public:
    static TVector<SceneCodeDef> defaultCodes(const CString& serial);
    // Seed of the label layout of a reader's conveyor.
    static uint32_t seedFor(const CString& serial);
    bool build(int width, int height, int blurRadius, uint32_t seed, const TVector<SceneCodeDef>& defs);
    bool matches(int width, int height, int blurRadius) const
    {
        return m_width == width && m_height == height && m_blur == blurRadius && !m_belt.empty();
    }
    // Frame at belt column `offset`: dst = lut[belt] + noise, clamped.
    void render(uint64_t offset, uint8_t* dst, int stride, const uint8_t* lut, const int8_t* noise, std::size_t noiseLength,
                uint32_t& rng) const;

    // Sensor noise of a frame: row y adds noise[rowStart[y] + x].
    struct NoiseField {
        const int8_t* noise = nullptr;
        TVector<uint32_t> rowStart;
    };
    // Rows drawn from `rng` (noise.size() must exceed the frame width).
    static void makeNoiseField(const TVector<int8_t>& noise, int width, int height, uint32_t& rng, NoiseField& out);
    // The frame at `offset`: the plain belt with `still` noise (the same in every
    // frame), the labels' areas with `moving` noise (new in every frame).
    void renderFixed(uint64_t offset, uint8_t* dst, int stride, const uint8_t* lut, const NoiseField& still,
                     const NoiseField& moving) const;
    // `dst` holds the frame at `from` drawn with the same lut and `still` noise:
    // redraws only the labels' areas at `from` and at `to`; the result equals
    // renderFixed(to).
    void renderMoved(uint64_t from, uint64_t to, uint8_t* dst, int stride, const uint8_t* lut, const NoiseField& still,
                     const NoiseField& moving) const;
    // Label boxes wholly inside the frame at `offset`, in frame pixels.
    struct Visible {
        int def;
        int x0, y0, x1, y1;
        double module;
        int rows0, rows1; // see PlacedCode
    };
    TVector<Visible> visible(uint64_t offset) const;
    const TVector<SceneCodeDef>& defs() const { return m_defs; }
    int beltWidth() const { return m_beltWidth; }

private:
    // Belt row y from belt column o + x0 to frame columns [x0, x1) through `lut`
    // (nullptr: as it is) with the noise of `nf`.
    void renderSpan(int y, int o, int x0, int x1, uint8_t* out, const uint8_t* lut, const NoiseField& nf) const;
    static bool identity(const uint8_t* lut);
    // The labels' areas of row y at belt offset o, in frame columns, merged.
    void labelSpans(int y, int o, TVector<std::pair<int, int>>& out) const;
    void markLabels();

    int m_width = 0, m_height = 0, m_blur = -1, m_beltWidth = 0;
    TVector<uint8_t> m_belt;
    // Belt columns [first, second) of row y that differ from the row's plain
    // background: m_spans[m_rowSpans[y] .. m_rowSpans[y + 1]).
    TVector<std::pair<int, int>> m_spans;
    TVector<uint32_t> m_rowSpans;
    TVector<PlacedCode> m_placed;
    TVector<SceneCodeDef> m_defs;
};

// ---------------------------------------------------------------------------
// Picture model: how the reader's settings shape what it sees. The stream draws
// its frames with it and the automatic commands search with it.

// Factor on the scene's grey values of an exposure (microseconds) and a gain.
double brightnessOf(double exposureUs, double gain);
// Noise (standard deviation, grey levels) of a gain.
double noiseOf(double gain);
// Blur radius of a focus position; 0 where the picture is sharp.
int blurOf(int64_t focusPosition);
// Scene grey to picture grey for a brightness and a gamma.
void brightnessTable(double brightness, double gamma, uint8_t lut[256]);
// The noise values of a standard deviation (the same sequence every time).
void noiseTable(double sigma, TVector<int8_t>& out);
constexpr std::size_t kNoiseLength = 65536 + 16384;

// ---------------------------------------------------------------------------
// Reader

struct ReaderSettings {
    bool barEnabled = true, matrixEnabled = true;
    int formats1D = 0, formats2D = 0; // zxing format flags of the enabled code types
    int barNum = 1, matrixNum = 1;
    bool iso15416 = false, iso15415 = false, iso29158 = false;
    char okGrade = 'C';
    int barRoi[4] = {0, 0, 1 << 30, 1 << 30};    // left, top, right, bottom (inclusive)
    int matrixRoi[4] = {0, 0, 1 << 30, 1 << 30};
    bool regionMatch = false;
    struct Region {
        bool enable = false;
        int left = 0, top = 0, right = 0, bottom = 0, expected = 1;
        CString name;
    };
    TVector<Region> regions;
    uint64_t triggerTsUs = 0;
    bool decoderThrows = false; // fault injection: the decoder fails as a damaged one would
    bool rowSearch = true; // a linear box read outwards from its middle rows, not on every row
    // A whole picture's read ends early once this is true (the reader stopping), and
    // after kWholePictureBudget of CPU time, with what it read.
    std::function<bool()> stopRead;
};

struct Candidate {
    int x0, y0, x1, y1;
    bool matrix;
    int formats = 0; // zxing formats the box's symbol can be read as; 0: any
    int rows0 = 0, rows1 = 0; // a linear code's rows that may read it (rows1 exclusive); 0, 0: any
};

// A code-type switch of the reader ("CODE128Enable", ...) and the zxing format it stands for.
struct CodeTypeSwitch {
    const char* feature;
    int format;
    bool matrix;
    const char* type; // the type text of what it reads ("Code128", ...)
};
const TVector<CodeTypeSwitch>& codeTypeSwitches();
// The zxing formats a symbol of a type text can be read as: the type and its
// kin (EAN/UPC among themselves, QR and Micro QR); 0 for an unknown type.
int symbolFormats(const CString& type);

// Reads the codes of a grey image into `out` (codes, set statuses, regions,
// image scale). Candidates limit the search to label boxes; without them the
// whole image is searched. An exception of the decoder is caught here: it is
// logged once per kind and the region it searched reads nothing. A whole-picture read
// cut by its budget is logged at most once a second.
void readImage(const uint8_t* gray, int width, int height, int stride, const ReaderSettings& settings,
               const TVector<Candidate>* candidates, SReadResult& out);
// Logs an exception that reached the edge of a reader thread, once per place and
// kind of exception for the process.
void logReaderFault(const char* where, const std::exception* e);
// Names the calling thread kFrameThreadName and lowers its priority by `niceStep`
// levels (at most to 19); a refusal is logged once and the thread goes on as it is.
void enterFrameThread(int niceStep);

// Pipeline status of a frame from its code counts.
CString pipelineStatus(const SReadResult& r, int barNum, int matrixNum, const char* prefix);

// ---------------------------------------------------------------------------
// Encodings

struct ChunkSelection {
    bool pipeline = true, barCode = true, matrixCode = true, codeRegion = true;
};
enum : uint32_t {
    kChunkBarCode = 0x80000000u,
    kChunkQRCode = 0x80000001u,
    kChunkPipeline = 0x80000003u,
    kChunkImageScale = 0x80000006u,
    kChunkCodeRegion = 0x80000010u,
};
TVector<Backend::SFrameBuffer::SChunk> encodeChunks(const SReadResult& r, const ChunkSelection& sel);
QByteArray encodeJson(const SReadResult& r);
// Multi-part buffer: header, image part (0) at kSmatImageAt, JSON part (2).
constexpr std::size_t kSmatImageAt = 24 + 64 * 2;
TVector<uint8_t> buildSmat(const uint8_t* image, std::size_t imageLength, uint32_t width, uint32_t height, bool jpeg,
                           uint32_t pixelFormat, const QByteArray& json, bool jsonOffsetBeyond);
void buildSmat(const uint8_t* image, std::size_t imageLength, uint32_t width, uint32_t height, bool jpeg,
               uint32_t pixelFormat, const QByteArray& json, bool jsonOffsetBeyond, TVector<uint8_t>& out);
// The same around an image of imageLength bytes already at kSmatImageAt of `out`.
void wrapSmat(std::size_t imageLength, uint32_t width, uint32_t height, bool jpeg, uint32_t pixelFormat,
              const QByteArray& json, bool jsonOffsetBeyond, TVector<uint8_t>& out);
// Grey image to the payload of a pixel format, written from byte `at` of `out`
// (the bytes before it are the caller's to write; `tail` more bytes are reserved
// after it, so what follows the image is added without moving it); false for an
// unknown format.
bool packPixels(const uint8_t* gray, int width, int height, uint32_t format, uint32_t paddingX, uint32_t paddingY,
                TVector<uint8_t>& out, std::size_t at = 0, std::size_t tail = 0);
// Adds to the count of picture bytes copied as they are (frameBytesCopied).
void countCopiedBytes(std::size_t bytes);
bool encodeJpeg(const uint8_t* gray, int width, int height, int quality, TVector<uint8_t>& out);
// Image file bytes to grey pixels; false when not an image or too large.
bool decodeImageFile(const TVector<uint8_t>& bytes, TVector<uint8_t>& gray, int& width, int& height, CString& error);

} // namespace Sim
} // namespace GenICam
} // namespace Corvan
