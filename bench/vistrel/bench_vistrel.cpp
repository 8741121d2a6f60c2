// Throughput of the pixel format conversions, the demosaic modes and JPEG
// decoding at camera sizes, against memcpy of the same bytes (the ceiling) and,
// when present, OpenCV's Bayer and RGB conversions and TurboJPEG's plain decoder.
// Every pair runs the same input bytes into a preallocated output of the same
// layout with the same thread count (one thread, then all cores), warmed up first.
#include "BayerDemosaic.h"
#include "FrameInfo.h"
#include "MemoryPool.h"
#include "QtHybridFrame.h"
#include "RGBConverter.h"

#include <QThreadPool>

#include "UsableCpus.h"

#include <benchmark/benchmark.h>
#include <jpeglib.h>

#ifdef VISTREL_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif
#ifdef VISTREL_BENCH_TURBOJPEG
#include <turbojpeg.h>
#endif

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>

#include "../Args.h"
#include "../Interleaved.h"
#include "../Work.h"

namespace {

struct Size {
    int w, h;
};
// Both widths divide by 8, so the rows of the one-bit, half-byte and 12-bit packed formats are
// whole bytes and the integer divisions below lose nothing.
const Size kSizes[] = {{2448, 2048}, {1280, 1024}};

struct Format {
    const char* name;
    uint32_t code;
    // Payload bytes of one row of w pixels.
    uint64_t (*rowBytes)(uint64_t w);
};

uint64_t bytes1(uint64_t w) { return w; }
uint64_t bytes2(uint64_t w) { return 2 * w; }
uint64_t bytes3(uint64_t w) { return 3 * w; }
// Two pixels share three bytes: a row of 2448 pixels takes 3672 bytes. An odd width would be
// rounded down.
uint64_t bytesPacked(uint64_t w) { return 3 * w / 2; }
uint64_t bytesYuv411(uint64_t w) { return 3 * w / 2; }
uint64_t bytesBit(uint64_t w) { return w / 8; }
uint64_t bytesNibble(uint64_t w) { return w / 2; }

// The names are more than labels. main gives the three demosaic modes to names that begin with
// "Bayer", and it spells out "Mono8", "BGR8Packed" and "RGB8Packed" again when it pairs results,
// so renaming an entry can silently drop its ratio.
const Format kFormats[] = {
    {"Mono1p", PixelFormat::Mono1p, bytesBit},
    {"Mono4p", PixelFormat::Mono4p, bytesNibble},
    {"Mono8", PixelFormat::Mono8, bytes1},
    {"Mono10", PixelFormat::Mono10, bytes2},
    {"Mono10Packed", PixelFormat::Mono10Packed, bytesPacked},
    {"Mono12", PixelFormat::Mono12, bytes2},
    {"Mono12Packed", PixelFormat::Mono12Packed, bytesPacked},
    {"Mono16", PixelFormat::Mono16, bytes2},
    {"RGB8Packed", PixelFormat::RGB8Packed, bytes3},
    {"BGR8Packed", PixelFormat::BGR8Packed, bytes3},
    {"BayerRG8", PixelFormat::BayerRG8, bytes1},
    {"BayerRG10", PixelFormat::BayerRG10, bytes2},
    {"BayerRG10Packed", PixelFormat::BayerRG10Packed, bytesPacked},
    {"BayerRG12", PixelFormat::BayerRG12, bytes2},
    {"BayerRG12Packed", PixelFormat::BayerRG12Packed, bytesPacked},
    {"BayerBG8", PixelFormat::BayerBG8, bytes1},
    {"BayerBG10", PixelFormat::BayerBG10, bytes2},
    {"BayerBG10Packed", PixelFormat::BayerBG10Packed, bytesPacked},
    {"BayerBG12", PixelFormat::BayerBG12, bytes2},
    {"BayerBG12Packed", PixelFormat::BayerBG12Packed, bytesPacked},
    {"BayerGB8", PixelFormat::BayerGB8, bytes1},
    {"BayerGB10", PixelFormat::BayerGB10, bytes2},
    {"BayerGB10Packed", PixelFormat::BayerGB10Packed, bytesPacked},
    {"BayerGB12", PixelFormat::BayerGB12, bytes2},
    {"BayerGB12Packed", PixelFormat::BayerGB12Packed, bytesPacked},
    {"YUV411Packed", PixelFormat::YUV411Packed, bytesYuv411},
    {"YUV422Packed", PixelFormat::YUV422Packed, bytes2},
    {"YUV422_YUYV_Packed", PixelFormat::YUV422_YUYV_Packed, bytes2},
    {"YUV444Packed", PixelFormat::YUV444Packed, bytes3},
};

std::vector<uint8_t> makePayload(uint64_t bytes, unsigned seed)
{
    std::vector<uint8_t> v(bytes);
    // A fixed seed makes the bytes the same from run to run, and the same for two benchmarks that
    // use the same seed and size. The ramp rises by 7 every 64 bytes and wraps at 256; byte 640 is
    // 70 plus noise of 0 to 15.
    std::mt19937 rng(seed);
    // Smooth content with noise, closer to a camera picture than white noise.
    for (uint64_t i = 0; i < bytes; ++i)
        v[i] = uint8_t(((i * 7) >> 6) + (rng() & 15));
    return v;
}

// The result points into p and does not own the bytes, so the vector must outlive the SFrameInfo
// and must not be resized while it is in use.
SFrameInfo frameInfo(const Format& f, const Size& s, const std::vector<uint8_t>& p, uint32_t payloadType = 1)
{
    SFrameInfo info;
    info.pData = p.data();
    info.nDataSize = uint32_t(p.size());
    info.nWidth = uint32_t(s.w);
    info.nHeight = uint32_t(s.h);
    info.nWidthReg = uint32_t(s.w);
    info.nHeightReg = uint32_t(s.h);
    info.nPixelType = f.code;
    info.nPayloadType = payloadType;
    return info;
}

// Untimed passes before measuring, so that first-touch page faults and cold caches do not fall
// into the timed part.
const int kWarmUp = 3;

// Cores this process may run on (taskset narrows them).
int allCores()
{
    return tavrin::usableCpuCountNow();
}

// Threads our banded kernels use, the caller included.
// CPU time of this process, every thread, in ms.
double processCpuMs()
{
    // This clock adds up the threads: four threads busy for 2 ms each read as 8 ms, even if only 2
    // ms passed on the wall.
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
}

// Sets the size of Qt's global thread pool for one scope and puts the old one back in the
// destructor, also on an early return. The setting is shared by the whole process, so two of these
// must be nested, never overlapped.
class OurThreads {
public:
    explicit OurThreads(int threads) : m_before(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
    }
    ~OurThreads() { QThreadPool::globalInstance()->setMaxThreadCount(m_before); }

private:
    int m_before;
};

void dropOutput(RGBConverter& c)
{
    // A converter may use its source buffer as the output. Releasing that here would hand the pool
    // a buffer the converter still reads from, so only outputs that differ from m_pSrc go back.
    if (c.m_pRgb != c.m_pSrc)
        CMemoryPool::instance().release(c.m_pRgb);
    if (c.m_pMono != c.m_pSrc)
        CMemoryPool::instance().release(c.m_pMono);
    // Cleared so that the next convert starts without an output and a buffer already released is
    // not released a second time through these pointers.
    c.m_pRgb = c.m_pMono = nullptr;
}

// Times the converter without the frame object around it. The source is set once up front and
// convert is repeated on it, except where the copy made by setSource is itself the work; then each
// pass sets the source again.
void convertOnly(benchmark::State& state, Format f, Size s, int mode)
{
    const auto payload = makePayload(f.rowBytes(uint64_t(s.w)) * uint64_t(s.h), 1);
    RGBConverter c;
    c.setConverter(f.code, 1);
    c.setSource(payload.data(), uint32_t(payload.size()), s.w, s.h, uint32_t(s.w), uint32_t(s.h), 0, 0);
    c.setDemosaic(mode);
    // This first conversion is not timed. It shows where the outputs end up, which decides what
    // one timed pass has to include, so the test must come before dropOutput clears the pointers.
    c.convert();
    // Formats whose converter takes its own payload copy as the image (Mono8, BGR8
    // without padding) do their work in that copy: it is timed with them, else the
    // row would time nothing.
    const bool copyIsTheWork = c.m_pMono == c.m_pSrc || c.m_pRgb == c.m_pSrc;
    dropOutput(c);
    auto once = [&] {
        if (copyIsTheWork)
            c.setSource(payload.data(), uint32_t(payload.size()), s.w, s.h, uint32_t(s.w), uint32_t(s.h), 0, 0);
        return c.convert();
    };
    // The same convert and drop pair as in the timed loop, so the pool has already seen this
    // pattern of requests when timing begins.
    for (int i = 0; i < kWarmUp; ++i) {
        once();
        dropOutput(c);
    }
    for (auto _ : state) {
        if (!once())
            state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(c.m_pRgb);
        benchmark::DoNotOptimize(c.m_pMono);
        // Inside the timed loop on purpose: the output must be given back before the next convert,
        // so the cost of the release is part of the figure.
        dropOutput(c);
    }
    if (copyIsTheWork)
        state.SetLabel("payload copy + convert");
    // Counts the payload bytes read, not the pixels written. memcpyCeiling counts its bytes the
    // same way, which is what makes the ratio of the two rates meaningful.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(payload.size()));
}

// Times building and destroying a whole frame from a payload. The demosaic mode is a static
// setting of CQtHybridFrame and is not put back here, so each run sets its own before its first
// frame; formats that are not Bayer get mode 1.
void frameConstruction(benchmark::State& state, Format f, Size s, int mode)
{
    const auto payload = makePayload(f.rowBytes(uint64_t(s.w)) * uint64_t(s.h), 1);
    CQtHybridFrame::setBayerDemosaic(EBayerDemosaic(mode));
    const SFrameInfo info = frameInfo(f, s, payload);
    for (int i = 0; i < kWarmUp; ++i)
        CQtHybridFrame warm(info);
    for (auto _ : state) {
        CQtHybridFrame frame(info);
        // Zero means valid here, so a non-zero result is the failure.
        if (frame.isHybridFrameValid() != 0)
            state.SkipWithError("frame invalid");
        benchmark::DoNotOptimize(frame.getConvertedData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(payload.size()));
}

#ifdef VISTREL_BENCH_OPENCV
// The memory ceiling of a demosaic: the kernel's input read and its BGR output
// written (each row copied three times), by one thread or by all cores through
// OpenCV's parallel_for_ with the same threads. No colour work at all.
void writeBgrCeiling(benchmark::State& state, Size s, int threads)
{
    const auto src = makePayload(uint64_t(s.w) * uint64_t(s.h), 3);
    // Rounds a row of 3 * w bytes up to a multiple of 4. Both sizes in kSizes fit already (7344
    // and 3840 bytes); a width of 2449 would go from 7347 to 7348.
    const size_t w = size_t(s.w), stride = (3 * w + 3) & ~size_t(3);
    std::vector<uint8_t> dst(stride * size_t(s.h));
    const int before = cv::getNumThreads();
    cv::setNumThreads(threads);
    // A range touches only its own output rows and the source is only read, so the ranges can run
    // at the same time without a lock.
    auto rows = [&](const cv::Range& r) {
        for (int y = r.start; y < r.end; ++y) {
            const uint8_t* in = src.data() + size_t(y) * w;
            uint8_t* out = dst.data() + size_t(y) * stride;
            std::memcpy(out, in, w);
            std::memcpy(out + w, in, w);
            std::memcpy(out + 2 * w, in, w);
        }
    };
    // Asks for four stripes per thread, so a thread that finishes early can take over work from a
    // slower one.
    for (int i = 0; i < kWarmUp; ++i)
        cv::parallel_for_(cv::Range(0, s.h), rows, threads * 4);
    for (auto _ : state) {
        cv::parallel_for_(cv::Range(0, s.h), rows, threads * 4);
        benchmark::ClobberMemory();
    }
    cv::setNumThreads(before);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}
#endif

// The upper bound that conversions with the same number of input bytes are held against. One
// thread copies into a buffer that already exists, so no allocation is timed.
void memcpyCeiling(benchmark::State& state, uint64_t bytes)
{
    const auto src = makePayload(bytes, 2);
    std::vector<uint8_t> dst(bytes);
    for (int i = 0; i < kWarmUp; ++i)
        std::memcpy(dst.data(), src.data(), bytes);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), bytes);
        // Makes the compiler assume the destination is read afterwards; without it the copies
        // could be dropped as having no effect.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

// Demosaic kernel alone, into a preallocated buffer.
void kernelOnly(benchmark::State& state, BayerKernel k, int bytesPerSample, Size s, int mode, int threads,
                bool asleep)
{
    // The seed and size match those of opencvConvert, so for 8-bit Bayer both sides work on
    // identical bytes.
    const auto src = makePayload(uint64_t(s.w) * uint64_t(s.h) * uint64_t(bytesPerSample), 3);
    const int stride = (3 * s.w + 3) & ~3;
    // An odd height gets room for one more output row. The two heights in kSizes are even, so
    // nothing is added for them.
    std::vector<uint8_t> dst(size_t(stride) * size_t(s.h + (s.h & 1)));
    OurThreads use(threads);
    // Asleep: band threads sleep as soon as a frame is done, as between the
    // frames of a camera; otherwise frames follow each other at once.
    vistrelSetBandSpin(asleep ? 0 : 100);
    // The fourth argument is the row length in bytes, not pixels: a 10-bit row of 2448 pixels
    // passes 4896. The padding after an output row is the stride less 3 * w, which is 0 for both
    // sizes.
    for (int i = 0; i < kWarmUp; ++i)
        k(src.data(), dst.data(), s.h, s.w * bytesPerSample, 0, uint32_t(stride - 3 * s.w), mode);
    for (auto _ : state) {
        k(src.data(), dst.data(), s.h, s.w * bytesPerSample, 0, uint32_t(stride - 3 * s.w), mode);
        benchmark::ClobberMemory();
    }
    // The spin setting outlives this function, so it goes back to 100 here; otherwise the runs
    // after an asleep one would be measured with sleeping threads too.
    vistrelSetBandSpin(100);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}

#ifdef VISTREL_BENCH_OPENCV
void opencvConvert(benchmark::State& state, Size s, int code, int channels, int threads)
{
    const auto src = makePayload(uint64_t(s.w) * uint64_t(s.h) * uint64_t(channels), 3);
    // A header over the vector's bytes, with no copy. The cast is there only because cv::Mat takes
    // a non-const pointer; cvtColor just reads from its input.
    cv::Mat in(s.h, s.w, channels == 1 ? CV_8UC1 : CV_8UC3, const_cast<uint8_t*>(src.data()));
    // Starts as all zeros, so that a non-zero byte after the warm-up shows the conversion wrote
    // something. Size and type already match the result, so cvtColor reuses this buffer and does
    // not allocate.
    cv::Mat out(s.h, s.w, CV_8UC3, cv::Scalar::all(0));
    const int before = cv::getNumThreads();
    cv::setNumThreads(threads);
    for (int i = 0; i < kWarmUp; ++i)
        cv::cvtColor(in, out, code);
    // countNonZero accepts one channel only, hence reshape(1), which views the three-channel image
    // as a row of plain bytes.
    benchsupport::requireWork(out.rows == s.h && out.cols == s.w && cv::countNonZero(out.reshape(1)) > 0,
                              "OpenCV's conversion wrote nothing");
    for (auto _ : state) {
        cv::cvtColor(in, out, code);
        benchmark::ClobberMemory();
    }
    cv::setNumThreads(before);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}
#endif

// Makes the test picture for both JPEG decoders in memory, so they decode the same stream. It
// relies on libjpeg's standard error handler, which ends the process on a fatal error, so no call
// here returns a failure to check.
std::vector<uint8_t> encodeJpeg(Size s, int components)
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    // A null pointer and size 0 tell jpeg_mem_dest to allocate the buffer itself and grow it as
    // needed. It then belongs to this function, which copies it into the vector and releases it
    // with free.
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = JDIMENSION(s.w);
    c.image_height = JDIMENSION(s.h);
    c.input_components = components;
    c.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    const auto pixels = makePayload(uint64_t(s.w) * uint64_t(components), 4);
    std::vector<uint8_t> row(pixels);
    while (c.next_scanline < c.image_height) {
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = uint8_t(pixels[i] + c.next_scanline / 4);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    // Flushes the last data and settles mem and size, so both may be read only after this call.
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<uint8_t> out(mem, mem + size);
    free(mem);
    return out;
}

void jpegConvert(benchmark::State& state, Size s, int components)
{
    const auto data = encodeJpeg(s, components);
    RGBConverter c;
    c.setConverter(0, PayloadType::Jpeg);
    // Width, height and the other numbers are passed as 0: the caller knows only the compressed
    // bytes, and the picture size has to come from the stream.
    c.setSource(data.data(), uint32_t(data.size()), 0, 0, 0, 0, 0, 0);
    benchsupport::requireWork(c.convert(), "our JPEG decode failed");
    dropOutput(c);
    for (int i = 0; i < kWarmUp; ++i) {
        c.convert();
        dropOutput(c);
    }
    for (auto _ : state) {
        if (!c.convert())
            state.SkipWithError("decode failed");
        dropOutput(c);
    }
    // Counts decoded bytes, not compressed ones: a colour picture of 2448x2048 is 15,040,512
    // bytes. jpegTurbo counts the same way, so their ratio compares decoding speed.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.w) * s.h * components);
}

#ifdef VISTREL_BENCH_TURBOJPEG
void jpegTurbo(benchmark::State& state, Size s, int components)
{
    const auto data = encodeJpeg(s, components);
    tjhandle h = tjInitDecompress();
    // Filled with zeros, so the check below can tell a real decode from a call that succeeds
    // without writing. Pitch 0 in the calls means rows without padding, which is what this size
    // allows for.
    std::vector<uint8_t> out(size_t(s.w) * size_t(s.h) * size_t(components));
    benchsupport::requireWork(tjDecompress2(h, data.data(), (unsigned long)data.size(), out.data(), s.w, 0, s.h,
                                            components == 1 ? TJPF_GRAY : TJPF_BGR, 0) == 0 &&
                                  std::any_of(out.begin(), out.end(), [](uint8_t v) { return v != 0; }),
                              "TurboJPEG decoded nothing");
    for (int i = 0; i < kWarmUp; ++i)
        tjDecompress2(h, data.data(), (unsigned long)data.size(), out.data(), s.w, 0, s.h,
                      components == 1 ? TJPF_GRAY : TJPF_BGR, 0);
    for (auto _ : state) {
        if (tjDecompress2(h, data.data(), (unsigned long)data.size(), out.data(), s.w, 0, s.h,
                          components == 1 ? TJPF_GRAY : TJPF_BGR, 0) != 0)
            state.SkipWithError("tjDecompress2 failed");
        benchmark::ClobberMemory();
    }
    tjDestroy(h);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.w) * s.h * components);
}
#endif

// Keeps the throughput of every run to print ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keyed by the full benchmark name, including endings such as "/real_time" or "_median" that
    // the library appends. If a name is reported more than once, the last figure stays.
    std::map<std::string, double> rate;  // bytes per second
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            // Only runs that called SetBytesProcessed carry this counter; others are printed but
            // take no part in the ratios.
            auto it = r.counters.find("bytes_per_second");
            if (it != r.counters.end())
                rate[r.benchmark_name()] = it->second;
        }
    }
};

std::string sizeName(Size s)
{
    return std::to_string(s.w) + "x" + std::to_string(s.h);
}

// Indexed by the mode number passed to the kernels, so the order is fixed: 0 nearest, 1 bilinear,
// 2 edge.
const char* kModes[] = {"nearest", "bilinear", "edge"};

#ifdef VISTREL_BENCH_OPENCV
// Demosaic through the frame API (a frame built from a camera payload, as the
// display path does) against OpenCV's cvtColor of the same Bayer bytes into a
// reused BGR image, with the same thread count: 1 and 4 threads (and every core
// this process may use when that is another count). Interleaved rounds of a few
// frames each; ratios are ours / OpenCV in frames per second (higher is better
// for ours). A second interleaved comparison sets the frame beside the bare
// kernel writing into a reused buffer: what the frame object costs on top.
void interleavedDemosaic(int rounds)
{
    const int cores = allCores();
    std::printf("\nDemosaic through the frame API against OpenCV cvtColor, %d interleaved rounds of 8 frames,\n"
                "each frame from the next of 64 MB of payload copies\n"
                "cores this process may use: %d (%s)\n", rounds, cores, benchsupport::coreList().c_str());
    benchsupport::printLoad();
    std::printf("%-44s %9s %9s %7s %15s %12s %15s\n", "frames per second (median)", "ours", "opencv", "ratio", "ratio range",
                "frame/kernel", "CPU ms a frame");
    // BayerRG8: the cell layout of OpenCV's BayerBG codes.
    const Format* rg8 = nullptr;
    for (const Format& k : kFormats)
        if (k.code == PixelFormat::BayerRG8)
            rg8 = &k;
    if (!rg8)
        return;
    const Format& f = *rg8;
    const int perRound = 8;
    // Remembered because the loops below change this shared setting for each mode; it is put back
    // once they are done.
    const EBayerDemosaic before = CQtHybridFrame::bayerDemosaic();
    for (const Size& s : kSizes) {
        const auto payload = makePayload(f.rowBytes(uint64_t(s.w)) * uint64_t(s.h), 1);
        // A camera hands over new bytes each frame: both sides take the frames
        // in turn from copies of 64 MB in all, so no side reads a payload still
        // in the caches from its last frame.
        const size_t copies = std::max<size_t>(2, (size_t(64) << 20) / payload.size());
        // For 2448x2048, 64 MB divided by 5,013,504 bytes gives 13 copies; for 1280x1024 it gives
        // 51. The vectors are const, so the pointers that infos and ins keep into them stay valid.
        const std::vector<std::vector<uint8_t>> payloads(copies, payload);
        std::vector<SFrameInfo> infos;
        std::vector<cv::Mat> ins;
        for (const auto& p : payloads) {
            infos.push_back(frameInfo(f, s, p));
            ins.emplace_back(s.h, s.w, CV_8UC1, const_cast<uint8_t*>(p.data()));
        }
        // Each side has its own position, so the sides do not shift one another. With 13 copies
        // the first batch of eight frames reads copies 0 to 7, the next reads 8 to 12 and then 0
        // to 2.
        size_t nextOurs = 0, nextBase = 0, nextKernel = 0;
        cv::Mat out(s.h, s.w, CV_8UC3, cv::Scalar::all(0));
        const int stride = (3 * s.w + 3) & ~3;
        std::vector<uint8_t> kernelOut(size_t(stride) * size_t(s.h + (s.h & 1)));
        // With 8 cores the counts are 1, 4 and 8; with 4 cores just 1 and 4, so no count is
        // measured twice.
        std::vector<int> counts{1, 4};
        if (cores != 1 && cores != 4)
            counts.push_back(cores);
        for (int threads : counts) {
            // Nearest (0) is left out: only bilinear and edge have an OpenCV code to set beside
            // them here.
            for (int mode : {1, 2}) {
                CQtHybridFrame::setBayerDemosaic(EBayerDemosaic(mode));
                const int code = mode == 1 ? int(cv::COLOR_BayerBG2BGR) : int(cv::COLOR_BayerBG2BGR_EA);
                OurThreads use(threads);
                const int cvBefore = cv::getNumThreads();
                cv::setNumThreads(threads);
                std::vector<double> oursCpu, baseCpu; // process CPU ms a frame, every thread
                std::set<int> coresSeen;               // where a one-thread round ended: cores differ in speed
                // Wraps one side to record its process CPU time per frame and passes its wall time
                // through unchanged, since the comparison is made on wall time. Both readings
                // cover the whole process, so the sides must run one after the other, never at
                // once.
                auto cpuOf = [&](std::vector<double>& into, const std::function<double()>& side) {
                    const double c0 = processCpuMs();
                    const double wall = side();
                    into.push_back((processCpuMs() - c0) / perRound);
                    if (threads == 1)
                        coresSeen.insert(sched_getcpu());
                    return wall;
                };
                auto oursWall = [&] {
                    return benchsupport::timedMs([&] {
                        for (int i = 0; i < perRound; ++i) {
                            // Built and destroyed for each frame, so allocation and release count
                            // against our side, while OpenCV writes into one reused image.
                            CQtHybridFrame frame(infos[nextOurs++ % copies]);
                            // A frame still in Mono8 was never demosaiced and would look very
                            // fast, so the program stops instead of reporting it.
                            if (frame.isHybridFrameValid() != 0 || frame.getConvertedPixelType() == int(PixelFormat::Mono8))
                                std::abort();
                            benchmark::DoNotOptimize(frame.getConvertedData());
                        }
                    });
                };
                auto baseWall = [&] {
                    return benchsupport::timedMs([&] {
                        for (int i = 0; i < perRound; ++i) {
                            cv::cvtColor(ins[nextBase++ % copies], out, code);
                            benchmark::ClobberMemory();
                        }
                    });
                };
                auto kernel = [&] {
                    return benchsupport::timedMs([&] {
                        for (int i = 0; i < perRound; ++i) {
                            // The same Bayer bytes and mode as the frame side but with no frame
                            // object, so the difference between the two is the cost of the object.
                            demosaicBayerRG8(payloads[nextKernel++ % copies].data(), kernelOut.data(), s.h, s.w, 0,
                                             uint32_t(stride - 3 * s.w), mode);
                            benchmark::ClobberMemory();
                        }
                    });
                };
                auto ours = [&] { return cpuOf(oursCpu, oursWall); };
                auto base = [&] { return cpuOf(baseCpu, baseWall); };
                for (int i = 0; i < kWarmUp; ++i) {
                    ours();
                    base();
                    kernel();
                }
                benchsupport::requireWork(cv::countNonZero(out.reshape(1)) > 0, "OpenCV's demosaic wrote nothing");
                // Throws away the warm-up readings, so the printed medians cover only the rounds
                // that follow.
                oursCpu.clear();
                baseCpu.clear();
                // ms per round each side: the ratio of rates is baseline / ours.
                const benchsupport::SRatio r = benchsupport::interleaved(ours, base, rounds);
                // The frame side runs again here, so oursCpu also collects this comparison's
                // rounds, while baseCpu has only those against OpenCV. A ratio of 1.05 means the
                // frame takes 5 percent longer than the bare kernel.
                const benchsupport::SRatio k = benchsupport::interleaved(ours, kernel, rounds);
                const std::string what = std::string(mode == 1 ? "bilinear" : "edge/EA") + " " +
                                         (threads == 1 ? "1 thread" : std::to_string(threads) + " threads") + " " +
                                         sizeName(s);
                // A round of 8 frames in 40 ms prints as 200 frames per second. The ratios are of
                // times, so they are inverted for speed and the ends of the range swap: times of
                // 0.50 to 0.80 print as 1.25..2.00. The tests against 0 avoid dividing by it.
                std::printf("%-44s %9.1f %9.1f %7.2f %7.2f..%-6.2f %12.3f %7.2f %7.2f\n", what.c_str(),
                            1000.0 * perRound / r.ours, 1000.0 * perRound / r.base, r.ratio > 0 ? 1.0 / r.ratio : 0.0,
                            r.highest > 0 ? 1.0 / r.highest : 0.0, r.lowest > 0 ? 1.0 / r.lowest : 0.0, k.ratio,
                            benchsupport::median(oursCpu), benchsupport::median(baseCpu));
                if (threads == 1) {
                    std::string list;
                    for (int c : coresSeen)
                        list += " " + std::to_string(c);
                    std::printf("    one-thread rounds ended on core%s%s\n", coresSeen.size() == 1 ? "" : "s", list.c_str());
                }
                // OurThreads restores Qt's count by itself at the end of the scope, but OpenCV's
                // count has to be put back by hand.
                cv::setNumThreads(cvBefore);
            }
        }
    }
    CQtHybridFrame::setBayerDemosaic(before);
    benchsupport::printLoad();
}
#endif

}  // namespace

int main(int argc, char** argv)
{
    benchsupport::Args args(argc, argv,
                            "The frame API's Bayer demosaic against OpenCV's cvtColor in interleaved rounds, then\n"
                            "conversions, kernels and JPEG decoding.");
    const int demosaicRounds =
        args.integer("--demosaic-rounds", 21, "rounds of the interleaved demosaic comparison (0 skips it)", 0);
    const bool demosaicOnly = args.flag("--demosaic-only", "that comparison alone");
    args.finish(argc, argv);
#ifdef VISTREL_BENCH_OPENCV
    if (demosaicRounds > 0)
        interleavedDemosaic(demosaicRounds);
#endif
    if (demosaicOnly)
        return 0;
    // Pairs of names without the endings the library adds. They are matched as text after the run,
    // so a name here must be spelled exactly as it was registered.
    std::vector<std::pair<std::string, std::string>> ratios;  // (numerator, denominator)
    for (const Size& s : kSizes) {
        const std::string sz = sizeName(s);
        for (const Format& f : kFormats) {
            // rfind with position 0 can match only at the start, which makes it a prefix test.
            const bool bayer = std::string(f.name).rfind("Bayer", 0) == 0;
            const uint64_t bytes = f.rowBytes(uint64_t(s.w)) * uint64_t(s.h);
            const std::string copy = "memcpy/" + std::to_string(bytes);
            // Bayer formats run with modes 0, 1 and 2; for the others the loop runs once, with
            // mode 1, and their names carry no mode. BayerRG8 becomes
            // "convert/BayerRG8/edge/2448x2048", Mono8 just "convert/Mono8/2448x2048".
            for (int mode = bayer ? 0 : 1; mode <= (bayer ? 2 : 1); ++mode) {
                std::string base = std::string(f.name) + (bayer ? std::string("/") + kModes[mode] : "") + "/" + sz;
                benchmark::RegisterBenchmark(("convert/" + base).c_str(), convertOnly, f, s, mode)->UseRealTime();
                benchmark::RegisterBenchmark(("frame/" + base).c_str(), frameConstruction, f, s, mode)->UseRealTime();
                ratios.push_back({"convert/" + base, copy});
            }
        }
        std::vector<uint64_t> copies;
        for (const Format& f : kFormats)
            copies.push_back(f.rowBytes(uint64_t(s.w)) * uint64_t(s.h));
        // unique removes only neighbours, so the sizes must be sorted first. Many formats share a
        // size (Mono10, Mono12 and YUV422Packed are all 2 bytes a pixel), and the 29 formats come
        // down to six copies for each picture size.
        std::sort(copies.begin(), copies.end());
        copies.erase(std::unique(copies.begin(), copies.end()), copies.end());
        for (uint64_t b : copies)
            benchmark::RegisterBenchmark(("memcpy/" + std::to_string(b)).c_str(), memcpyCeiling, b)->UseRealTime();

        // Frame object against a copy of its payload.
        for (const char* name : {"Mono8", "BGR8Packed"}) {
            // Must equal a payload size from the table, as the name looked up is built from it:
            // for 2448x2048 that is 5,013,504 bytes for Mono8 and 15,040,512 for BGR8Packed.
            const uint64_t b = uint64_t(s.w) * uint64_t(s.h) * (std::string(name) == "Mono8" ? 1 : 3);
            ratios.push_back({std::string("frame/") + name + "/" + sz, "memcpy/" + std::to_string(b)});
        }
        // Demosaic kernels, one thread and all cores, against OpenCV with the same threads
        // (its "defaultthreads" is all cores too). OpenCV's BayerBG code reads the same
        // cell layout as our RG kernel.
        const int cores = allCores();
        for (int threads : {1, cores}) {
            const std::string t = threads == 1 ? "1thread" : "allcores";
            for (int mode = 0; mode < 3; ++mode) {
                const std::string k = std::string("kernel/BayerRG8/") + kModes[mode] + "/" + t + "/" + sz;
                benchmark::RegisterBenchmark(k.c_str(), kernelOnly, demosaicBayerRG8, 1, s, mode, threads, false)
                    ->UseRealTime();
                // Sleeping threads matter only when a frame is shared out, so the asleep runs
                // exist just for more than one thread.
                if (threads > 1)
                    benchmark::RegisterBenchmark((std::string("kernel/BayerRG8/") + kModes[mode] + "/allcores-asleep/" + sz).c_str(),
                                                 kernelOnly, demosaicBayerRG8, 1, s, mode, threads, true)->UseRealTime();
                // BayerRG10 has two bytes a sample, which is the 2 passed on to kernelOnly, and is
                // measured on one thread only.
                if (threads == 1)
                    benchmark::RegisterBenchmark((std::string("kernel/BayerRG10/") + kModes[mode] + "/" + t + "/" + sz).c_str(),
                                                 kernelOnly, demosaicBayerRG10, 2, s, mode, threads, false)->UseRealTime();
            }
#ifdef VISTREL_BENCH_OPENCV
            const std::string bl = "opencv/bilinear/" + t + "/" + sz;
            const std::string ea = "opencv/edgeaware/" + t + "/" + sz;
            benchmark::RegisterBenchmark(bl.c_str(), opencvConvert, s, int(cv::COLOR_BayerBG2BGR), 1, threads)->UseRealTime();
            benchmark::RegisterBenchmark(ea.c_str(), opencvConvert, s, int(cv::COLOR_BayerBG2BGR_EA), 1, threads)->UseRealTime();
            const std::string cw = "copy/writeBGR/" + t + "/" + sz;
            benchmark::RegisterBenchmark(cw.c_str(), writeBgrCeiling, s, threads)->UseRealTime();
            // No nearest-neighbour run of OpenCV is registered, so our nearest mode is set against
            // its bilinear one; that ratio compares different work.
            ratios.push_back({"kernel/BayerRG8/nearest/" + t + "/" + sz, bl});
            ratios.push_back({"kernel/BayerRG8/bilinear/" + t + "/" + sz, bl});
            ratios.push_back({"kernel/BayerRG8/edge/" + t + "/" + sz, ea});
            if (threads == 1) {
                const std::string rgb = "opencv/RGB2BGR/" + sz;
                benchmark::RegisterBenchmark(rgb.c_str(), opencvConvert, s, int(cv::COLOR_RGB2BGR), 3, 1)->UseRealTime();
                ratios.push_back({"convert/RGB8Packed/" + sz, rgb});
            }
#endif
        }
        // Scaling: all cores against one thread, ours and OpenCV's.
        for (int mode = 0; mode < 3; ++mode) {
            const std::string k = std::string("kernel/BayerRG8/") + kModes[mode] + "/";
            // A ratio of 6 here means all cores together are six times as fast as one thread.
            ratios.push_back({k + "allcores/" + sz, k + "1thread/" + sz});
            ratios.push_back({k + "allcores-asleep/" + sz, k + "1thread/" + sz});
        }
#ifdef VISTREL_BENCH_OPENCV
        ratios.push_back({"opencv/bilinear/allcores/" + sz, "opencv/bilinear/1thread/" + sz});
        ratios.push_back({"opencv/edgeaware/allcores/" + sz, "opencv/edgeaware/1thread/" + sz});
        // The same bytes only copied: how far all cores can scale a pass this size at all.
        ratios.push_back({"copy/writeBGR/allcores/" + sz, "copy/writeBGR/1thread/" + sz});
        // Shows how close a kernel comes to plain copying: near 1, memory is the limit and faster
        // colour arithmetic would gain little.
        for (int mode = 0; mode < 3; ++mode)
            ratios.push_back({std::string("kernel/BayerRG8/") + kModes[mode] + "/allcores/" + sz, "copy/writeBGR/allcores/" + sz});
#endif
        // One component is a grey picture, three a colour one; the number goes to the encoder and
        // to the byte count.
        for (int comp : {1, 3}) {
            const std::string j = std::string("jpeg/convert/") + (comp == 1 ? "grey/" : "colour/") + sz;
            benchmark::RegisterBenchmark(j.c_str(), jpegConvert, s, comp)->UseRealTime();
#ifdef VISTREL_BENCH_TURBOJPEG
            const std::string t = std::string("jpeg/tjDecompress2/") + (comp == 1 ? "grey/" : "colour/") + sz;
            benchmark::RegisterBenchmark(t.c_str(), jpegTurbo, s, comp)->UseRealTime();
            ratios.push_back({j, t});
#endif
        }
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nThroughput ratios (higher is better for the first name):\n");
    // With --benchmark_repetitions (and random interleaving) the medians are compared.
    auto find = [&](const std::string& name) {
        // The first ending that matches wins, so a median over repetitions is preferred to a
        // single run. The benchmarks here use real time and so end in "/real_time"; the bare name
        // is the last resort.
        for (const char* suffix : {"/real_time_median", "_median", "/real_time", ""}) {
            auto it = reporter.rate.find(name + suffix);
            if (it != reporter.rate.end())
                return it;
        }
        return reporter.rate.end();
    };
    for (const auto& r : ratios) {
        auto a = find(r.first);
        auto b = find(r.second);
        // A pair is passed over quietly when one side did not run, for example because a filter
        // left it out, and a rate of 0 is never divided by.
        if (a != reporter.rate.end() && b != reporter.rate.end() && b->second > 0)
            std::printf("  %-48s / %-40s = %6.3f\n", r.first.c_str(), r.second.c_str(), a->second / b->second);
    }
    benchmark::Shutdown();
    return 0;
}
