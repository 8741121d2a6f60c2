// Command cancellation, the automatic commands' search settings and outcome, and
// preset registers of the simulated reader.
#include "SimCameraImpl.h"

#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Corvan {
namespace GenICam {
namespace Sim {

namespace {
constexpr uint64_t kRegAutoLightSupport = 0x4E05D9D0; // 0: light is always part of "AutoTune"
constexpr uint64_t kRegTrainResult = 0x4E05DA0C;      // 0 success, 1 light out of reach, 3 failed

// Compares whole names, so a command with an empty tunes list tunes nothing.
bool tunes(const SimFeature& command, const char* what)
{
    return std::find(command.tunes.begin(), command.tunes.end(), CString(what)) != command.tunes.end();
}
} // namespace

void CSimulatedCamera::Impl::putRunning(const SimFeature& f, const SimValue& v)
{
    put(f, v);
    if (!mc.enabled || f.type == eFeatureString)
        return;
    for (const auto& g : mc.groups)
        for (const auto& p : g.params)
            if (p == f.name)
                mc.values[mc.current][f.name] = f.type == eFeatureFloat ? v.f : double(v.i);
}

TuneRequest CSimulatedCamera::Impl::tuneRequest(const SimFeature& command) const
{
    // Everything runTuning needs is copied into this struct, so the search itself reads no camera
    // state.
    TuneRequest r;
    r.focus = tunes(command, "focus");
    r.light = tunes(command, "light");
    r.codes = tunes(command, "codes");
    // A command that tunes several things follows the reader's one-key switches.
    if (command.tunes.size() > 1) {
        if (const SimFeature* af = model->find("AutoFocusEnable"))
            r.focus = r.focus && get(*af).i != 0;
        // Without this register, or with 0 in it, AutoLightEnable is not consulted and light stays
        // part of the command.
        auto support = regs.find(kRegAutoLightSupport);
        const SimFeature* al = model->find("AutoLightEnable");
        if (support != regs.end() && support->second != 0 && al)
            r.light = r.light && get(*al).i != 0;
    }
    frameSize(r.width, r.height);
    r.serial = id.serialNumber;
    auto range = [&](const char* name, TuneRange& out) {
        const SimFeature* f = model->find(name);
        // present stays false for a feature that is missing, unimplemented or unavailable now; the
        // search and applyTuning then leave that setting alone.
        if (!f || !f->implemented || !availableNow(*f))
            return;
        const bool real = f->type == eFeatureFloat;
        out.present = true;
        out.value = real ? get(*f).f : double(get(*f).i);
        out.min = real ? f->fmin : double(f->imin);
        out.max = real ? f->fmax : double(f->imax);
        // An entry in ranges takes precedence over the limits in the model.
        auto over = ranges.find(f->name);
        if (over != ranges.end()) {
            out.min = over->second.first;
            out.max = over->second.second;
        }
        // With no range known, both limits collapse onto the value: an exposure of 5000 gets 5000
        // to 5000, and runTuning skips its light search because max is not above min.
        if (!f->hasRange && over == ranges.end())
            out.min = out.max = out.value;
    };
    range("ExposureTime", r.exposure);
    range("GainRaw", r.gain);
    range("FocusPosition", r.focusPosition);
    if (const SimFeature* g = model->find("Gamma"))
        r.gamma = std::max(0.1, get(*g).f);
    if (const SimFeature* t = model->find("TarLuma"))
        r.target = int(get(*t).i);
    if (const SimFeature* s = model->find("AutoLightStrategy"))
        r.gainFirst = valueToText(*s, get(*s)) == "GainFirst";
    readerSettings(r.reader);
    // Code training alone counts the codes it reads in view; the one-key tuning takes
    // the counts its dialog sets.
    r.countInView = r.codes && command.tunes.size() == 1;
    // With countInView both counts stay 0, which runTuning and applyTuning take as no count
    // requested.
    if (!r.countInView) {
        if (const SimFeature* n = model->find("BarCodeNumb"))
            r.barCount = int(get(*n).i);
        if (const SimFeature* n = model->find("MatrixCodeNumb"))
            r.matrixCount = int(get(*n).i);
    }
    return r;
}

void CSimulatedCamera::Impl::applyTuning(const TuneRequest& request, const TuneOutcome* out, TVector<CString>& set)
{
    // A result fixed through setTrainResult must survive the run, so the lookup then gives end()
    // and the writes below are skipped. A register absent from regs is not created either.
    auto result = trainResult < 0 ? regs.find(kRegTrainResult) : regs.end();
    if (!out) {
        if (result != regs.end())
            result->second = 3;
        return;
    }
    // Writes one setting and adds its name to set only if the value differs from the stored one.
    // Types other than float are rounded and held to the model's range: 12.6 with a range of 0 to
    // 10 is stored as 10.
    auto change = [&](const char* name, double value) {
        const SimFeature* f = model->find(name);
        if (!f)
            return;
        SimValue v = get(*f);
        if (f->type == eFeatureFloat) {
            if (v.f == value)
                return;
            v.f = value;
        } else {
            int64_t n = std::llround(value);
            if (f->hasRange)
                n = std::min(f->imax, std::max(f->imin, n));
            if (v.i == n)
                return;
            v.i = n;
        }
        putRunning(*f, v);
        set.push_back(name);
    };
    if (request.focus && request.focusPosition.present)
        change("FocusPosition", double(out->focus));
    if (request.light && request.exposure.present) {
        change("ExposureTime", out->exposure);
        if (request.gain.present)
            change("GainRaw", out->gain);
    }
    if (request.codes) {
        for (const CString& s : out->switchesOn)
            change(s.c_str(), 1);
        // Requested counts and counts seen in view do not meet: runTuning fills the latter only
        // with countInView, and tuneRequest then leaves the former at 0.
        if (request.barCount > 0)
            change("BarCodeDeCodeNum", request.barCount);
        if (request.matrixCount > 0)
            change("DecodeNum", request.matrixCount);
        if (out->barInView > 0)
            change("BarCodeDeCodeNum", out->barInView);
        if (out->matrixInView > 0)
            change("DecodeNum", out->matrixInView);
    }
    // A focus-only command leaves the register as it was. A successful read comes first: it gives
    // 0 even when the aimed grey was out of reach, so 1 also means that nothing was read.
    if (result != regs.end() && (request.light || request.codes))
        result->second = out->read ? 0 : out->lightOutOfReach ? 1 : 3;
}

void CSimulatedCamera::Impl::cancelCommands(TVector<CString>& changed)
{
    // Callbacks queued by tuningStarted compare the epoch they captured with this one, so raising
    // it silences them even if a new run sets the completion register again.
    ++cancelEpoch;
    for (const CString& n : model->order()) {
        const SimFeature* f = model->find(n);
        if (!f || !f->longRunning || !f->completionRegister)
            continue;
        auto it = regs.find(f->completionRegister);
        // A completion register of 0 marks a command that is not running; it is not listed as
        // changed.
        if (it == regs.end() || it->second == 0)
            continue;
        it->second = 0;
        changed.push_back(n);
    }
}

void CSimulatedCamera::setTrainResult(int result)
{
    std::lock_guard<std::recursive_mutex> l(d->lock);
    // A negative result lets applyTuning write the register again; its present content stays until
    // then.
    d->trainResult = result;
    if (result >= 0)
        d->regs[kRegTrainResult] = uint32_t(result);
}

void presetRegisters(const SimModel& model, std::map<uint64_t, uint32_t>& regs)
{
    constexpr int kMaxPresets = 256;
    int count = 0;
    const QJsonObject& blocks = model.blocks();
    for (auto b = blocks.begin(); b != blocks.end(); ++b) {
        if (!b.key().startsWith(QLatin1String("registers")))
            continue;
        const QJsonObject presets = b.value().toObject();
        // The limit spans all blocks, and skipped entries count towards it too.
        for (auto r = presets.begin(); r != presets.end() && count < kMaxPresets; ++r, ++count) {
            const QByteArray address = r.key().toLatin1();
            char* end = nullptr;
            // Base 0 lets the key choose its notation: 0x10 and 16 name the same address.
            const uint64_t a = std::strtoull(address.constData(), &end, 0);
            int64_t value = 0; // checked when the description was loaded
            // Text after the number or an address off a 4-byte boundary drops the entry: 0x104 is
            // taken, 0x106 (262, remainder 2) is not. An accepted entry overwrites what regs held
            // there.
            if (end && *end == '\0' && a % 4 == 0 && wholeNumberIn(r.value(), 0, 0xFFFFFFFFLL, value))
                regs[a] = static_cast<uint32_t>(value);
        }
    }
}

} // namespace Sim
} // namespace GenICam
} // namespace Corvan
