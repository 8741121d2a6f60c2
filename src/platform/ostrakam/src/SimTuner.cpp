/*
 * Searches for focus, exposure, gain and code settings whose rendered conveyor pictures can be
 * read. runTuning settles focus first, because its blur goes into the scene, then brightness, then
 * code types and counts, and ends with a look at the result. Looker holds the sampled belt
 * positions and one frame buffer that its looks share; it meters grey from a histogram and reads
 * codes from freshly rendered frames. The stop flag is checked between pictures and between tries,
 * and a stopped search returns false.
 */
#include "SimTuner.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Corvan {
namespace GenICam {
namespace Sim {

namespace {

// Shared by the searches of all cameras in the process, hence atomic; both rendering loops of
// Looker add to it.
std::atomic<uint64_t> g_pictures{0};

constexpr int kMinSamples = 4;
constexpr int kMaxSamples = 12;
constexpr int kLadderSteps = 12;    // brightness steps tried each way when the aimed one does not read
// Twelve steps of 1.25 reach about 14.6 times brighter or darker than the aimed brightness.
constexpr double kLadderFactor = 1.25;
constexpr int kMaxReportedCodes = 8;
constexpr int kMaxCodesInView = 16; // codes per frame a code training reads at most

// One position of the conveyor the search looks at, with the labels wholly in view.
struct Sample {
    uint64_t offset = 0;
    TVector<Candidate> labels;
    // Runs parallel to labels: defs[k] belongs to labels[k], so both must be filled together.
    TVector<int> defs; // scene code of each label
};

struct LookResult {
    int expected = 0;  // samples showing a label of a switched-on code type
    int readFrames = 0;
    int score = 0;     // codes read in all samples
    TVector<SReadCode> codes; // of the sample that read most
    // False when no sample showed a wanted label, so an empty look cannot end the brightness
    // search as a success.
    bool allRead() const { return expected > 0 && readFrames == expected; }
};

// The code types a reader setting reads.
bool typeOn(const ReaderSettings& st, const SceneCodeDef& def)
{
    // A type is on only if its kind is enabled and its format bit is set; a type missing from the
    // switch table counts as off.
    for (const CodeTypeSwitch& t : codeTypeSwitches())
        if (def.type == t.type)
            return t.matrix ? st.matrixEnabled && (st.formats2D & t.format) != 0
                            : st.barEnabled && (st.formats1D & t.format) != 0;
    return false;
}

// Keeps references to the scene and the stop flag, so both must outlive it. Looks overwrite the
// shared frame and noise table, so one object must not be used from two threads at once.
class Looker {
public:
    Looker(const Scene& scene, int width, int height, const std::atomic<bool>& stop)
        : m_scene(scene), m_width(width), m_height(height), m_stop(stop)
    {
        const int belt = scene.beltWidth();
        // Aims at one sample per half frame width, within 4 to 12: a belt of 3000 and a width of
        // 1000 give 6 samples at offsets 0, 500, 1000 and so on; a belt of 10000 would need 20 and
        // gets 12.
        const int n = std::max(kMinSamples, std::min(kMaxSamples, int(std::ceil(2.0 * belt / std::max(1, width)))));
        for (int k = 0; k < n; ++k) {
            Sample s;
            s.offset = uint64_t(belt) * uint64_t(k) / uint64_t(n);
            for (const auto& v : scene.visible(s.offset)) {
                s.labels.push_back({v.x0, v.y0, v.x1, v.y1, scene.defs()[v.def].matrix});
                s.defs.push_back(v.def);
            }
            m_samples.push_back(std::move(s));
        }
        m_frame.resize(std::size_t(width) * height);
        // An all-zero noise table, so that metering sees the scene without noise.
        m_quiet.assign(kNoiseLength, 0);
    }

    // Mean grey of the labels in view at a brightness (the whole frame when none is).
    double metered(double brightness, double gamma)
    {
        // The scene is rendered once with unchanged greys; each brightness then only maps the 256
        // counted greys through its table. With 100 pixels of grey 50 mapped to 25 and 300 of grey
        // 200 mapped to 100, the mean is 32500 / 400 = 81.25. The many calls of the light search
        // thus cost no further pictures.
        if (m_histogram.empty())
            buildHistogram();
        uint8_t lut[256];
        brightnessTable(brightness, gamma, lut);
        double sum = 0, count = 0;
        for (int v = 0; v < 256; ++v) {
            sum += m_histogram[v] * lut[v];
            count += m_histogram[v];
        }
        return count > 0 ? sum / count : 0;
    }

    LookResult look(double brightness, double gamma, double sigma, const ReaderSettings& st,
                    const std::atomic<bool>& stop)
    {
        LookResult out;
        TVector<Candidate> wanted;
        const auto pick = [&](const Sample& s) {
            wanted.clear();
            for (std::size_t k = 0; k < s.labels.size(); ++k)
                if (typeOn(st, m_scene.defs()[s.defs[k]]))
                    wanted.push_back(s.labels[k]);
            // The list is reused for each sample, so the pointer is good only until the next pick;
            // readSamples is done with it by then.
            return &wanted;
        };
        // Samples without a wanted label never get here and do not count as expected. Three
        // samples reading 2, 0 and 3 codes give expected 3, readFrames 2, score 5 and the codes of
        // the third.
        readSamples(brightness, gamma, sigma, st, stop, pick, [&](const SReadResult& r) {
            ++out.expected;
            const int n = int(r.bar.size() + r.matrix.size());
            out.score += n;
            if (n > 0)
                ++out.readFrames;
            // Strictly more, so the earlier sample stays on a tie.
            if (n > int(out.codes.size())) {
                out.codes.clear();
                for (const auto* list : {&r.bar, &r.matrix})
                    for (const SReadCode& c : *list)
                        if (int(out.codes.size()) < kMaxReportedCodes)
                            out.codes.push_back(c);
            }
        });
        return out;
    }

    // Code types read in view with every type of the switched-on kinds on.
    TVector<CString> typesSeen(double brightness, double gamma, double sigma, const ReaderSettings& st,
                               const std::atomic<bool>& stop)
    {
        // Only the format masks and counts are widened; barEnabled and matrixEnabled stay as set,
        // so a kind that is switched off is not discovered.
        ReaderSettings all = st;
        all.formats1D = all.formats2D = 0;
        for (const CodeTypeSwitch& t : codeTypeSwitches())
            (t.matrix ? all.formats2D : all.formats1D) |= t.format;
        all.barNum = all.matrixNum = 32;
        TVector<CString> seen;
        // Offers all labels, since filtering with typeOn would hide the very types that are still
        // switched off.
        readSamples(brightness, gamma, sigma, all, stop, [](const Sample& s) { return &s.labels; },
                    [&](const SReadResult& r) {
                        for (const auto* list : {&r.bar, &r.matrix})
                            for (const SReadCode& c : *list)
                                if (std::find(seen.begin(), seen.end(), c.type) == seen.end())
                                    seen.push_back(c.type);
                    });
        return seen;
    }

private:
    // Renders the samples in view at these settings, in order, and reads each with `st`
    // looking for the labels `pick` gives it (none: the sample is skipped); `read` gets
    // each result.
    template <typename Pick, typename Read>
    void readSamples(double brightness, double gamma, double sigma, const ReaderSettings& st,
                     const std::atomic<bool>& stop, Pick pick, Read read)
    {
        uint8_t lut[256];
        brightnessTable(brightness, gamma, lut);
        // The noise table depends on sigma alone and is kept between looks; the starting value of
        // -1 makes the first look at a non-negative sigma build it.
        if (m_noiseSigma != sigma) {
            noiseTable(sigma, m_noise);
            m_noiseSigma = sigma;
        }
        // Each call starts from the same seed, so tries at different settings are compared on
        // equal terms and a run can be repeated.
        uint32_t rng = 0x5EED;
        for (const Sample& s : m_samples) {
            if (stop)
                break;
            const TVector<Candidate>* wanted = pick(s);
            if (wanted->empty())
                continue;
            m_scene.render(s.offset, m_frame.data(), m_width, lut, m_noise.data(), m_noise.size(), rng);
            ++g_pictures;
            // A fresh result per sample keeps codes of the previous one from being counted again.
            SReadResult r;
            readImage(m_frame.data(), m_width, m_height, m_width, st, wanted, r);
            read(r);
        }
    }

    void buildHistogram()
    {
        uint8_t identity[256];
        for (int v = 0; v < 256; ++v)
            identity[v] = uint8_t(v);
        m_histogram.assign(256, 0);
        bool labels = false;
        // Decided over all samples before counting: if any shows a label, only label areas are
        // metered and samples without one add nothing; otherwise whole frames are.
        for (const Sample& s : m_samples)
            labels = labels || !s.labels.empty();
        uint32_t rng = 0;
        for (const Sample& s : m_samples) {
            // A stopped search (its camera released) leaves the histogram part-built: the
            // search ends before it is used.
            if (m_stop)
                return;
            m_scene.render(s.offset, m_frame.data(), m_width, identity, m_quiet.data(), m_quiet.size(), rng);
            ++g_pictures;
            auto count = [&](int x0, int y0, int x1, int y1) {
                // Clips the box to the frame, as a label may reach past the buffer's edge; x1 and
                // y1 are exclusive.
                for (int y = std::max(0, y0); y < std::min(m_height, y1); ++y) {
                    const uint8_t* row = m_frame.data() + std::size_t(y) * m_width;
                    for (int x = std::max(0, x0); x < std::min(m_width, x1); ++x)
                        ++m_histogram[row[x]];
                }
            };
            if (!labels)
                count(0, 0, m_width, m_height);
            for (const Candidate& c : s.labels)
                count(c.x0, c.y0, c.x1, c.y1);
        }
    }

    const Scene& m_scene;
    int m_width, m_height;
    const std::atomic<bool>& m_stop;
    TVector<Sample> m_samples;
    TVector<uint8_t> m_frame;
    TVector<int8_t> m_quiet, m_noise;
    double m_noiseSigma = -1;
    TVector<double> m_histogram;
};

double clampTo(double v, const TuneRange& r) { return std::min(r.max, std::max(r.min, v)); }

// Exposure and gain that give a brightness: the strategy's first setting moves,
// the other only where the first would leave its range.
void settingsFor(double brightness, const TuneRequest& r, double& exposure, double& gain)
{
    // Both helpers solve brightness = exposure * (0.25 + 0.75 * gain) / 1000. For brightness 5,
    // gain 3 gives 5000 / 2.5 = 2000, and exposure 2000 gives gain (2.5 - 0.25) / 0.75 = 3.
    // Exposure is rounded to whole units, gain to tenths.
    auto exposureFor = [&](double g) { return std::round(brightness * 1000.0 / (0.25 + 0.75 * g)); };
    auto gainFor = [&](double e) { return std::round((brightness * 1000.0 / e - 0.25) / 0.75 * 10.0) / 10.0; };
    auto inside = [](double v, const TuneRange& range) { return v >= range.min && v <= range.max; };
    if (!r.gain.present) {
        gain = 1;
        exposure = clampTo(exposureFor(gain), r.exposure);
        return;
    }
    if (r.gainFirst) {
        exposure = clampTo(r.exposure.value, r.exposure);
        const double g = gainFor(exposure);
        gain = clampTo(g, r.gain);
        // The clamped gain no longer gives the brightness, so exposure makes up the rest:
        // brightness 5 at exposure 1000 wants gain 6.3; with a maximum of 4, exposure becomes 5000
        // / 3.25, rounded to 1538.
        if (!inside(g, r.gain))
            exposure = clampTo(exposureFor(gain), r.exposure);
        return;
    }
    gain = clampTo(r.gain.value, r.gain);
    const double e = exposureFor(gain);
    exposure = clampTo(e, r.exposure);
    // Exposure is solved again after gain because gain moves in tenths. Brightness 20.2 at gain 1
    // wants 20200; with a maximum of 10000, gain becomes 2.4 and exposure settles at 20200 / 2.05,
    // rounded to 9854.
    if (!inside(e, r.exposure)) {
        gain = clampTo(gainFor(exposure), r.gain);
        exposure = clampTo(exposureFor(gain), r.exposure);
    }
}

int64_t sharpestFocus(const TuneRange& r)
{
    const int64_t current = int64_t(std::llround(r.value));
    const int64_t lo = int64_t(std::ceil(r.min)), hi = int64_t(std::floor(r.max));
    // No whole position lies within the range, so the focus stays where it is.
    if (hi < lo)
        return current;
    int best = INT_MAX;
    int64_t first = current, last = current;
    // Bounds the scan to roughly 400 to 800 positions on wide ranges: 0 to 1000 is walked in steps
    // of 2, anything narrower than 800 in steps of 1.
    const int64_t step = std::max<int64_t>(1, (hi - lo) / 400);
    for (int64_t p = lo; p <= hi; p += step) {
        const int blur = blurOf(p);
        if (blur < best) {
            best = blur;
            first = last = p;
        } else if (blur == best && last == p - step) {
            // Extends the run of equally sharp positions only while it is unbroken; a later
            // separate run is ignored. If 300 to 340 are equally sharp, the result is 320.
            last = p;
        }
    }
    if (blurOf(current) == best)
        return current; // already as sharp as it gets
    return first + (last - first) / 2;
}

} // namespace

uint64_t tuningPictures() { return g_pictures.load(); }

bool runTuning(const TuneRequest& req, TuneOutcome& out, const std::atomic<bool>& stop)
{
    // The outcome starts from the present settings, so whatever the request does not search keeps
    // its value.
    out = TuneOutcome();
    out.exposure = req.exposure.value;
    out.gain = req.gain.present ? req.gain.value : 1;
    out.focus = int64_t(std::llround(req.focusPosition.value));
    if (req.focus && req.focusPosition.present)
        out.focus = sharpestFocus(req.focusPosition);
    if (!req.light && !req.codes)
        return true;
    Scene scene;
    // Uses the focus just chosen, so light and codes are judged on the picture as it will be after
    // focusing.
    const int blur = req.focusPosition.present ? blurOf(out.focus) : 0;
    if (!scene.build(req.width, req.height, blur, Scene::seedFor(req.serial), Scene::defaultCodes(req.serial)))
        return false;
    Looker looker(scene, req.width, req.height, stop);
    const double gamma = std::max(0.1, req.gamma);

    if (req.light && req.exposure.present && req.exposure.max > req.exposure.min) {
        const double gainLo = req.gain.present ? req.gain.min : 1, gainHi = req.gain.present ? req.gain.max : 1;
        // The floor keeps the logarithm below finite when the lowest brightness is 0.
        const double lo = std::max(1e-6, brightnessOf(req.exposure.min, gainLo));
        const double hi = std::max(lo, brightnessOf(req.exposure.max, gainHi));
        const double target = std::min(224, std::max(32, req.target));
        // The metered grey grows with the brightness: halve the interval on a log scale.
        double aim;
        // Even the brightest setting does not pass the target, so it becomes the aim. A shortfall
        // of up to 8 greys is tolerated: for target 128 a mean of 122 is within reach, 115 is not.
        if (looker.metered(hi, gamma) <= target) {
            aim = hi;
            out.lightOutOfReach = looker.metered(hi, gamma) < target - 8;
        } else if (looker.metered(lo, gamma) >= target) {
            aim = lo;
            out.lightOutOfReach = looker.metered(lo, gamma) > target + 8;
        } else {
            double a = std::log(lo), b = std::log(hi);
            for (int k = 0; k < 48; ++k) {
                const double m = (a + b) / 2;
                (looker.metered(std::exp(m), gamma) < target ? a : b) = m;
            }
            aim = std::exp((a + b) / 2);
        }
        // The aimed brightness first; where its picture does not read, steps away from it.
        TVector<double> tries{aim};
        // Tries move outwards from the aim, darker first: factors 0.8, 1.25, 0.64, 1.5625 and so
        // on.
        for (int k = 1; k <= kLadderSteps; ++k)
            for (double f : {std::pow(kLadderFactor, -k), std::pow(kLadderFactor, k)}) {
                const double b = aim * f;
                // The small tolerance keeps a try that misses a limit only through rounding.
                if (b >= lo * 0.999 && b <= hi * 1.001)
                    tries.push_back(b);
            }
        int bestScore = -1;
        for (double b : tries) {
            if (stop)
                return false;
            double e = 0, g = 0;
            settingsFor(b, req, e, g);
            // Looks at the brightness the settings really give, which differs from b after
            // rounding and clamping; noise follows the gain.
            const LookResult r = looker.look(brightnessOf(e, g), gamma, noiseOf(g), req.reader, stop);
            // Starting from -1 records the aim even if it reads nothing, and on equal scores the
            // earlier try, nearer the aim, stays.
            if (r.score > bestScore) {
                bestScore = r.score;
                out.exposure = e;
                out.gain = g;
            }
            // Reading in each expected sample ends the search, even if an earlier try had a higher
            // total score.
            if (r.allRead()) {
                out.exposure = e;
                out.gain = g;
                break;
            }
        }
    }

    const double brightness = brightnessOf(out.exposure, out.gain);
    ReaderSettings trained = req.reader;
    if (req.codes) {
        const TVector<CString> seen = looker.typesSeen(brightness, gamma, noiseOf(out.gain), req.reader, stop);
        for (const CodeTypeSwitch& t : codeTypeSwitches()) {
            if (std::find(seen.begin(), seen.end(), CString(t.type)) == seen.end())
                continue;
            int& formats = t.matrix ? trained.formats2D : trained.formats1D;
            // Only types that were off are listed as switches to turn on; formats already on stay
            // on, whether seen or not.
            if ((formats & t.format) == 0) {
                formats |= t.format;
                out.switchesOn.push_back(t.feature);
            }
        }
        if (req.barCount > 0)
            trained.barNum = req.barCount;
        if (req.matrixCount > 0)
            trained.matrixNum = req.matrixCount;
        if (req.countInView) {
            // Read everything in view, then keep as many codes per frame as it read.
            ReaderSettings all = trained;
            all.barNum = all.matrixNum = kMaxCodesInView;
            const LookResult seenAll = looker.look(brightness, gamma, noiseOf(out.gain), all, stop);
            for (const SReadCode& c : seenAll.codes)
                ++(c.matrix ? out.matrixInView : out.barInView);
            // A kind of which nothing was read keeps its count instead of dropping to 0.
            if (out.barInView > 0)
                trained.barNum = out.barInView;
            if (out.matrixInView > 0)
                trained.matrixNum = out.matrixInView;
        }
    }
    if (stop)
        return false;
    // Checks the final settings together, since the trained types and counts have not been tried
    // in this combination; read and the reported codes come from this look.
    const LookResult last = looker.look(brightness, gamma, noiseOf(out.gain), trained, stop);
    out.read = last.score > 0;
    out.codes = last.codes;
    // A stop during the last look leaves it incomplete, so its outcome must not be used.
    return !stop;
}

} // namespace Sim
} // namespace GenICam
} // namespace Corvan
