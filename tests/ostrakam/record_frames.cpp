// Records frames of a simulated SimReader-G3's live read and feeds each back as the
// PC's image, as a user does with the reader's saved pictures: prints what the live
// read and the image input read in each frame. The reader's picture fixtures are cut
// from frames it writes.
// Usage: ostrakam_record_frames <folder> [frames] [codes] [width] [height] [serial]
//   writes <folder>/frame-NN.png and prints one line per frame.
#include "StreamFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <map>

using namespace simtest;

namespace {

// A code as "type:text" with its centre in picture pixels.
struct Code {
    std::string name;
    int x, y;
};

// Linear codes come first, then matrix codes. Each corner is divided by 4 before adding, so four
// corners are assumed and the centre may fall up to 3 pixels short: x of 10, 50, 50, 10 gives
// 2+12+12+2 = 28, not 30.
std::vector<Code> codesOf(const Sim::SReadResult& r)
{
    std::vector<Code> out;
    for (const auto* list : {&r.bar, &r.matrix})
        for (const auto& c : *list) {
            int cx = 0, cy = 0;
            for (const auto& p : c.corners) {
                cx += p.first / 4;
                cy += p.second / 4;
            }
            out.push_back({c.type + ":" + c.text, cx, cy});
        }
    return out;
}

std::string text(const std::vector<Code>& codes)
{
    std::string s = std::to_string(codes.size()) + ":";
    for (const auto& c : codes)
        s += " " + c.name + "@" + std::to_string(c.x) + "," + std::to_string(c.y);
    return s;
}

// The codes of `a` that `b` has not at their place.
int missing(const std::vector<Code>& a, const std::vector<Code>& b)
{
    int n = 0;
    // One-way: extra codes in `b` don't count, so main asks in both directions. A code in `b`
    // isn't used up by a match, so two equal codes close together can both match it.
    for (const auto& c : a)
        n += std::none_of(b.begin(), b.end(), [&](const Code& d) {
            return d.name == c.name && std::abs(d.x - c.x) <= 40 && std::abs(d.y - c.y) <= 40;
        });
    return n;
}

// Trigger first, then wait for the frame, then fetch the read by that frame's block id, which ties
// the codes to the picture. Stops at the first step that fails.
bool shoot(StreamRig& rig, CFrame& frame, Sim::SReadResult& read)
{
    return CCmdNode(rig.camera, "TriggerSoftware").execute() && rig.stream->getFrame(frame, kFrameWaitMs)
        && rig.sim->readResult(frame.getBlockId(), read);
}

} // namespace

// Works in two passes: shoot and save all frames, then switch the image source and feed the files
// back. Returns 2 for bad arguments or a folder it can't make, 1 when a step with the camera or a
// file fails.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: ostrakam_record_frames <folder> [frames] [codes] [width] [height] [serial]\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const int frames = argc > 2 ? std::atoi(argv[2]) : 20;
    const CString codes = argc > 3 ? argv[3] : "4";
    const int width = argc > 4 ? std::atoi(argv[4]) : 2448, height = argc > 5 ? std::atoi(argv[5]) : 2048;
    // The serial sets the conveyor's codes: the program's first simulated reader's by default.
    const CString serial = argc > 6 ? argv[6] : "SIMG300021";
    if (!QDir().mkpath(dir) || frames < 1 || frames > 500)
        return 2;
    resetSimulator();
    Sim::SCameraSpec spec;
    spec.key = "rec";
    spec.description = "SimReader-G3.json";
    spec.ipAddress = "127.0.20.10";
    spec.serialNumber = serial;
    spec.macAddress = "02:00:00:00:00:10";
    // Its destructor stops the stream and disconnects, so the early returns below need no cleanup.
    StreamRig rig;
    rig.sim = Sim::CSimulator::instance().addCamera(spec);
    rig.camera = rig.sim ? discoverByKey("rec") : nullptr;
    if (!rig.camera || !rig.camera->connect(eAccessControl) || !rig.sim->setImageSize(width, height))
        return 1;
    rig.stream.reset(new CInternalStreamSource(rig.camera->getInternalCamera(), 0));
    rig.sim->setResultForm("chunk");
    if (!rig.set("TriggerType", "SoftTrigger") || !rig.set("BarCodeDeCodeNum", codes) || !rig.set("DecodeNum", codes)
        || !rig.stream->startGrabbing())
        return 1;
    // Indexed by frame number, for the second pass to compare against.
    std::vector<std::vector<Code>> live;
    for (int k = 0; k < frames; ++k) {
        CFrame frame;
        Sim::SReadResult read;
        // The picture must be exactly one byte per pixel, as the QImage below reads width * height
        // bytes from it.
        if (!shoot(rig, frame, read) || frame.getImageSize() != std::size_t(width) * height)
            return 1;
        // QImage wraps the frame's memory without copying, so the save has to happen while `frame`
        // lives.
        QImage picture(static_cast<const uchar*>(frame.getImage()), width, height, width, QImage::Format_Grayscale8);
        if (!picture.save(dir + QStringLiteral("/frame-%1.png").arg(k, 2, 10, QChar('0'))))
            return 1;
        live.push_back(codesOf(read));
    }
    // Only after the last live shot: from here on the frames come from the fed files.
    if (!rig.set("ImageSource", "PCClient"))
        return 1;
    std::size_t liveTotal = 0, inputTotal = 0;
    int lost = 0, alike = 0, microQr = 0;
    for (int k = 0; k < frames; ++k) {
        // Must build the same name as the first pass: k = 7 gives frame-07.png.
        const QString path = dir + QStringLiteral("/frame-%1.png").arg(k, 2, 10, QChar('0'));
        CFrame frame;
        Sim::SReadResult read;
        if (!rig.stream->feedImageFile(path.toLocal8Bit().constData()) || !rig.stream->getFrame(frame, kFrameWaitMs)
            || !rig.sim->readResult(frame.getBlockId(), read))
            return 1;
        const std::vector<Code> input = codesOf(read);
        const std::vector<Code>& seen = live[std::size_t(k)];
        const int miss = missing(seen, input);
        // Counted in the live read only; rfind from position 0 tests for the prefix.
        microQr += int(std::count_if(seen.begin(), seen.end(), [](const Code& c) { return c.name.rfind("MicroQR:", 0) == 0; }));
        std::printf("frame-%02d live  %s\n         input %s%s\n", k, text(seen).c_str(), text(input).c_str(),
                    miss ? "  <- lost" : "");
        liveTotal += seen.size();
        inputTotal += input.size();
        lost += miss;
        // Alike needs nothing missing either way: 3 live codes all found among 4 from the input
        // lose none, yet the frame isn't alike.
        alike += miss == 0 && missing(input, seen) == 0;
    }
    std::printf("frames %d: live %zu codes (%d Micro QR), image input %zu codes, %d live codes lost, %d frames read alike\n",
                frames, liveTotal, microQr, inputTotal, lost, alike);
    // Lost codes show only in the printed lines; the exit code is 0 once each frame has gone
    // through both passes.
    return 0;
}
