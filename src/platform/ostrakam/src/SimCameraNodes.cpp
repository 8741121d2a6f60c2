// The simulated camera's feature nodes.
#include "SimCameraCommon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <sstream>

namespace Corvan {
namespace GenICam {
namespace Sim {

using namespace simcam;

// Answers the client's feature calls: describing a node, reading it, writing it and executing it.
// Each call needs a connected camera and a name the model knows, and a refusal records an error
// and returns false. Accepted values go through put, and the names touched by a write or an
// ordinary command are gathered and raised together at the end, still under the lock. Long
// commands and restarts finish later on the worker thread; a long command's completion compares
// the cancel epoch to learn whether it is still wanted.
bool CSimulatedCamera::nodeInfo(const CString& name, SNodeInfo& out) const
{
    Lock l(d->lock);
    NEED_CONNECTION();
    const SimFeature* f = d->model->find(name);
    if (!f)
        return refuse(eErrNotFound, "no feature " + name);
    out = SNodeInfo();
    out.name = f->name;
    out.type = f->type;
    out.implemented = f->implemented;
    out.available = d->availableNow(*f);
    out.readable = out.available && f->readable;
    out.writable = d->writableNow(*f); // a feature set to refuse writes still claims to be writable
    out.streamable = f->streamable;
    out.visibility = f->visibility;
    out.representation = f->representation;
    out.nameSpace = f->nameSpace;
    out.displayName = f->display;
    // Missing texts fall back in steps, the tool tip to the description and the description to the
    // display name, so this order of assignments matters.
    out.description = f->description.empty() ? f->display : f->description;
    out.toolTip = f->toolTip.empty() ? out.description : f->toolTip;
    out.unit = f->unit;
    out.children = f->children;
    out.selectors = f->selectedBy;
    // An override replaces the model's limits and marks a range as present even where the model
    // has none. The integer step stays the model's.
    const auto range = d->ranges.find(name);
    if (f->type == eFeatureInt) {
        out.hasIntRange = f->hasRange;
        out.intMin = f->imin;
        out.intMax = f->imax;
        out.intInc = f->inc;
        if (range != d->ranges.end()) {
            out.hasIntRange = true;
            // Overrides are held as doubles, so a fraction is cut toward zero here: 10.7 becomes
            // 10.
            out.intMin = static_cast<int64_t>(range->second.first);
            out.intMax = static_cast<int64_t>(range->second.second);
        }
    } else if (f->type == eFeatureFloat) {
        out.hasFloatRange = f->hasRange;
        out.floatMin = f->fmin;
        out.floatMax = f->fmax;
        if (range != d->ranges.end()) {
            out.hasFloatRange = true;
            out.floatMin = range->second.first;
            out.floatMax = range->second.second;
        }
    } else if (f->type == eFeatureRegister) {
        out.registerLength = f->regLength;
    }
    out.maxStringLen = f->maxLen;
    // Entries refused through setEnumEntryRefused are listed like the others; the refusal shows
    // when one is written.
    for (const auto& e : f->entries)
        out.entries.push_back({e.value, e.symbol, e.display, true});
    return true;
}

bool CSimulatedCamera::getNodeValue(const CString& name, SNodeValue& out)
{
    // The delay is slept out before the lock is taken, so a slow read does not hold up other
    // calls.
    if (const int delay = d->readDelayMs.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    Lock l(d->lock);
    NEED_CONNECTION();
    const SimFeature* f = d->model->find(name);
    if (!f)
        return refuse(eErrNotFound, "no feature " + name);
    // Counted ahead of the refusals below, so a read turned down for its type, availability or
    // access still adds one. Unknown names and reads without a connection do not.
    ++d->valueReads[name];
    if (f->type == eFeatureCategory || f->type == eFeatureCommand)
        return refuse(eErrWrongType, name + " has no value");
    if (!f->implemented)
        return refuse(eErrNotAvailable, name + " is not implemented");
    if (!d->availableNow(*f))
        return refuse(eErrNotAvailable, name + " is not available");
    if (!f->readable)
        return refuse(eErrAccessDenied, name + " is not readable");
    const SimValue v = d->get(*f);
    out = SNodeValue();
    out.type = f->type;
    out.i = v.i;
    out.f = v.f;
    // An enumeration's text is derived from its value, so the caller gets the symbol here and the
    // number in i.
    out.s = f->type == eFeatureEnum ? valueToText(*f, v) : v.s;
    return true;
}

// The new value is built in a copy of the stored one and put only after the checks, so a refused
// write leaves the feature unchanged. The first failing check decides the error code.
bool CSimulatedCamera::setNodeValue(const CString& name, const SNodeValue& in)
{
    TVector<CString> changed;
    {
        Lock l(d->lock);
        NEED_CONNECTION();
        const SimFeature* f = d->model->find(name);
        if (!f)
            return refuse(eErrNotFound, "no feature " + name);
        if (f->type == eFeatureCategory || f->type == eFeatureCommand)
            return refuse(eErrWrongType, name + " has no value");
        if (in.type != f->type)
            return refuse(eErrWrongType, name + ": wrong value type for this feature");
        if (!f->implemented)
            return refuse(eErrNotAvailable, name + " is not implemented");
        if (!d->availableNow(*f))
            return refuse(eErrNotAvailable, name + " is not available");
        if (!d->writableNow(*f))
            return refuse(eErrAccessDenied, name + " is not writable now");
        auto rf = d->refused.find(name);
        if (rf != d->refused.end()) {
            // The reason word is left in a register, where it stays for the client to read after
            // the failed write.
            d->regs[kRegWriteErrorReason] = rf->second;
            return refuse(eErrRefused, "camera refused the write of " + name);
        }
        SimValue v = d->get(*f);
        switch (f->type) {
        case eFeatureInt:
            if (f->hasRange && (in.i < f->imin || in.i > f->imax))
                return refuse(eErrOutOfRange, name + ": " + std::to_string(in.i) + " outside " + std::to_string(f->imin) + ".." + std::to_string(f->imax));
            // Steps count from the minimum, not from 0: with a minimum of 4 and a step of 8, 12 is
            // accepted and 16 is refused.
            if (f->hasRange && f->inc > 1 && (in.i - f->imin) % f->inc != 0)
                return refuse(eErrOutOfRange, name + ": " + std::to_string(in.i) + " is not a step of " + std::to_string(f->inc));
            // The bounds named by atMost and atLeast are other features' present values, so the
            // order of writes matters: to move a lower limit above the present upper one, the
            // upper one has to be raised first.
            if (const SimFeature* bound = f->atMost.empty() ? nullptr : d->model->find(f->atMost))
                if (in.i > d->get(*bound).i)
                    return refuse(eErrOutOfRange, name + ": " + std::to_string(in.i) + " above " + f->atMost);
            if (const SimFeature* bound = f->atLeast.empty() ? nullptr : d->model->find(f->atLeast))
                if (in.i < d->get(*bound).i)
                    return refuse(eErrOutOfRange, name + ": " + std::to_string(in.i) + " below " + f->atLeast);
            v.i = in.i;
            break;
        case eFeatureFloat:
            // NaN would pass both range comparisons, hence the separate finite test, which also
            // covers features without a range.
            if (!std::isfinite(in.f) || (f->hasRange && (in.f < f->fmin || in.f > f->fmax)))
                return refuse(eErrOutOfRange, name + ": value outside its range");
            v.f = in.f;
            break;
        case eFeatureBool:
            v.i = in.i ? 1 : 0;
            break;
        case eFeatureString:
            // The limit is in bytes, so a UTF-8 character outside ASCII uses up more than one.
            if (in.s.size() > f->maxLen)
                return refuse(eErrOutOfRange, name + ": text longer than " + std::to_string(f->maxLen) + " bytes");
            v.s = in.s;
            break;
        case eFeatureEnum: {
            const SimEntry* hit = nullptr;
            // The client may name the entry by symbol or by number. The loop runs to the end, so
            // among equal matches the last one counts.
            for (const auto& e : f->entries)
                if (in.bySymbol ? e.symbol == in.s : e.value == in.i)
                    hit = &e;
            if (!hit)
                return refuse(eErrOutOfRange, name + ": no such entry " + (in.bySymbol ? in.s : std::to_string(in.i)));
            auto re = d->refusedEntries.find(name);
            if (re != d->refusedEntries.end()
                && std::find(re->second.begin(), re->second.end(), hit->symbol) != re->second.end())
                return refuse(eErrRefused, "camera refused " + name + "=" + hit->symbol);
            v.i = hit->value;
            break;
        }
        default:
            break;
        }
        // Logged before the store commands below run, so one that is then refused still appears in
        // the log.
        d->log(name + "=" + valueToText(*f, v));
        // Trigger-style booleans of the multi-configuration store.
        if (f->type == eFeatureBool && v.i && (name == "ConfigLoad" || name == "ConfigSave" || name == "ConfigDelete")) {
            // These booleans work like commands: the written value itself is not put. A load may
            // touch many features, so snapshots from before and after it are compared to find the
            // ones to raise; saving and deleting need no comparison.
            const Snapshot before = name == "ConfigLoad" ? d->snapshot() : Snapshot();
            if (!d->multiConfigCommand(name))
                return refuse(eErrRefused, "camera refused " + name);
            if (name == "ConfigLoad")
                for (const auto& kv : d->snapshot()) {
                    auto it = before.find(kv.first);
                    if (it == before.end() || it->second != kv.second)
                        changed.push_back(kv.first);
                }
            changed.push_back(name);
        } else {
            const SimValue before = d->get(*f);
            d->put(*f, v);
            // A Boolean is reported even when it keeps its value, other types only on a
            // difference.
            if (before != v || f->type == eFeatureBool)
                changed.push_back(name);
            if (f->persistent)
                d->keepSetting(*f);
            // Keeps the current slot a mirror of the running values; otherwise a later ConfigLoad
            // of that slot would bring back older ones. Strings are left out because slots hold
            // doubles.
            if (d->mc.enabled && f->type != eFeatureString) {
                // running values follow into the current configuration
                for (const auto& g : d->mc.groups)
                    for (const auto& p : g.params)
                        if (p == name)
                            d->mc.values[d->mc.current][name] = f->type == eFeatureFloat ? v.f : double(v.i);
            }
            // Bit k belongs to slot k: writing 5 switches slots 0 and 2 on and the other six off.
            if (name == "ConfigSwitchEnable" && d->mc.enabled)
                for (int k = 0; k < 8; ++k)
                    d->mc.switchEnable[k] = int((v.i >> k) & 1);
            if (name == "TimeSyncSetTimeStamp") {
                char* end = nullptr;
                const long long us = std::strtoll(v.s.c_str(), &end, 10);
                // The whole text has to be a decimal number; an empty text or "12x" leaves the
                // clock as it was. The base is paired with a steady clock reading, which does not
                // jump when the PC's time is changed.
                if (end && *end == '\0' && !v.s.empty()) {
                    d->clockSet = true;
                    d->clockBaseUs = us;
                    d->clockSetAt = std::chrono::steady_clock::now();
                }
            }
            if (name == "ImageName")
                d->requestPcImage(v.s);
            if (name == "RefleshLinkMsg" && v.i)
                d->linksRefreshed();
            if (name == "camSetCmdStr") {
                // "visionROI:roiNum=1,(left,top,right,bottom)" sets the vision region.
                int roi[4] = {0, 0, 0, 0};
                int num = 0;
                // A result of 5 means the region number and all four edges were read; with fewer,
                // nothing is set. "visionROI:roiNum=1,(0,0,640,480)" gives left 0, top 0, right
                // 640 and bottom 480.
                if (std::sscanf(v.s.c_str(), "visionROI:roiNum=%d,(%d,%d,%d,%d)", &num, &roi[0], &roi[1], &roi[2], &roi[3]) == 5) {
                    const char* edges[4] = {"VisionROILeft", "VisionROITop", "VisionROIRight", "VisionROIBottom"};
                    for (int k = 0; k < 4; ++k) {
                        const SimFeature* edge = d->model->find(edges[k]);
                        // Each edge is judged by itself: one that is unknown or outside its range
                        // is passed over while the others are still set.
                        if (!edge || (edge->hasRange && (roi[k] < edge->imin || roi[k] > edge->imax)))
                            continue;
                        SimValue ev = d->get(*edge);
                        ev.i = roi[k];
                        d->put(*edge, ev);
                        changed.push_back(edges[k]);
                    }
                }
            }
            if (name == "ConfigName" && d->mc.enabled) {
                // The name goes to the slot ConfigIndex points at, which need not be the current
                // one.
                const int index = static_cast<int>(d->get("ConfigIndex").i);
                if (index >= 0 && index < 8)
                    d->mc.names[index] = v.s;
            }
        }
        // Raised once, after all follow-up work, so a client that reacts by reading finds the
        // slots and dependent features already updated.
        d->raise(changed);
    }
    return true;
}

// Past the common checks, each branch handles one command or kind of command: user sets are saved
// and restored as whole snapshots, long-running commands hand their completion to the worker, and
// the rest apply their effects at once. The restart and long-running branches return early, the
// others meet at the final raise.
bool CSimulatedCamera::executeNode(const CString& name)
{
    // A triggered stream is released after the lock: its end joins a thread that takes it.
    std::shared_ptr<SimStream> triggered;
    // Declared after `triggered` on purpose: locals are destroyed in reverse order, so the lock
    // goes first and the stream reference second.
    Lock l(d->lock);
    NEED_CONNECTION();
    const SimFeature* f = d->model->find(name);
    if (!f)
        return refuse(eErrNotFound, "no feature " + name);
    if (f->type != eFeatureCommand)
        return refuse(eErrWrongType, name + " is not a command");
    if (!f->implemented || !d->availableNow(*f))
        return refuse(eErrNotAvailable, name + " is not available");
    if (!d->writableNow(*f))
        return refuse(eErrAccessDenied, name + " is not executable now");
    auto rf = d->refused.find(name);
    if (rf != d->refused.end()) {
        d->regs[kRegWriteErrorReason] = rf->second;
        return refuse(eErrRefused, "camera refused " + name);
    }
    d->log(name + "()");
    TVector<CString> changed;
    const SimFeature* selector = d->model->find("UserSetSelector");
    // A model without the selector gives an empty name, which UserSetSave refuses as a target.
    const CString selected = selector ? valueToText(*selector, d->get(*selector)) : CString();
    if (name == "UserSetSave") {
        CString target = selected;
        // From generation 3 on, saving while the selector shows Default goes to the set
        // UserSetDefault names. If that is Default as well, the next test refuses it.
        if (d->generation >= 3 && target == "Default" && d->model->find("UserSetDefault"))
            target = valueToText(*d->model->find("UserSetDefault"), d->get("UserSetDefault"));
        if (target.empty() || target == "Default")
            return refuse(eErrRefused, "the Default user set is read-only");
        const auto oldSet = d->userSets.find(target);
        const auto oldStore = d->userSetStores.find(target);
        // The old set, the old store and the live store are copied before anything changes, so a
        // failed flash write can be undone. The flags tell an entry to be put back from one to be
        // erased, and keep the end iterators from being dereferenced.
        const bool hadSet = oldSet != d->userSets.end(), hadStore = oldStore != d->userSetStores.end();
        const auto keptSet = hadSet ? oldSet->second : decltype(oldSet->second)();
        const auto keptStore = hadStore ? oldStore->second : decltype(oldStore->second)();
        const auto keptMc = d->mc;
        d->userSets[target] = d->snapshot();
        // Marks the current slot as used before the store is copied, so the saved copy carries it
        // as a used slot too.
        if (d->mc.enabled)
            for (int k = 0; k < 8; ++k)
                if (d->mc.configured[k] == 0 && k == d->mc.current)
                    d->mc.configured[k] = 1;
        d->userSetStores[target] = d->mc;
        if (!d->keepUserSet(target)) {
            // Not in the flash: the set stays as it was, and the save is an error.
            if (hadSet)
                d->userSets[target] = keptSet;
            else
                d->userSets.erase(target);
            if (hadStore)
                d->userSetStores[target] = keptStore;
            else
                d->userSetStores.erase(target);
            d->mc = keptMc;
            return refuse(eErrRefused, "user set " + target + " could not be kept in the flash");
        }
        changed.push_back(name);
    } else if (name == "UserSetLoad") {
        d->syncFlash(nullptr); // sets saved by other clients too
        auto it = d->userSets.find(selected);
        // Default and a set without a saved snapshot both give the factory values.
        const Snapshot s = selected == "Default" || it == d->userSets.end() ? d->factory : it->second;
        changed = d->restore(s);
        changed.push_back(name);
    } else if (name == "UserSetRecovery") {
        d->syncFlash(nullptr);
        // Recovery goes by the set UserSetDefault names, not by the selected one; a model without
        // that feature recovers Default.
        const CString def = d->model->find("UserSetDefault") ? valueToText(*d->model->find("UserSetDefault"), d->get("UserSetDefault")) : CString("Default");
        auto it = d->userSets.find(def);
        changed = d->restore(it == d->userSets.end() ? d->factory : it->second);
        auto store = d->userSetStores.find(def);
        // Values and store are looked up separately, and each falls back to its own factory
        // counterpart.
        d->mc = store == d->userSetStores.end() ? d->mcFactory : store->second;
        changed.push_back(name);
    } else if (name == "UserSetRecoveryFactory") {
        changed = d->restore(d->factory);
        // With the saved sets gone from memory, a later load of a named set falls back to the
        // factory values.
        d->userSets.clear();
        d->userSetStores.clear();
        d->forgetUserSets();
        d->mc = d->mcFactory;
        changed.push_back(name);
    } else if (name == "SwitchCfgStore") {
        // The running settings into the configuration chosen for training results.
        // The entry's place in the list names the configuration, whatever its value.
        const SimFeature* target = d->model->find("SwitchCfgIndex");
        // Turns the feature's value into its place in the list: with entries valued 10, 20 and 30,
        // a value of 20 gives 1. Without a match it stays -1, which storeConfig refuses.
        int index = -1;
        if (target) {
            const int64_t value = d->get(*target).i;
            for (std::size_t k = 0; k < target->entries.size(); ++k)
                if (target->entries[k].value == value)
                    index = static_cast<int>(k);
        }
        if (!d->storeConfig(index))
            return refuse(eErrRefused, "camera refused " + name);
        changed.push_back(name);
    } else if (name == "ResultStatisticsReset") {
        for (const char* c : {"StatisPipelineTotal", "StatisPipelineComplete", "StatisPipelinePartial", "StatisPipelineNoRead"})
            if (const SimFeature* s = d->model->find(c)) {
                d->put(*s, SimValue());
                changed.push_back(c);
            }
        changed.push_back(name);
    } else if (name == "NTPShowSysTime") {
        // Publishes the clock in the camera's time zone ("UTC+5:30" style symbols).
        const SimFeature* zone = d->model->find("NTPSynTimeZone");
        const SimFeature* shown = d->model->find("NTPNowSysTime");
        int offsetMin = 0;
        if (zone) {
            const CString z = valueToText(*zone, d->get(*zone));
            // The sign is expected after three letters. "UTC+5:30" gives 5 and 30, so 330 minutes;
            // the sign covers the whole sum, so "UTC-3:30" gives -210. Symbols of another form
            // leave the offset at 0.
            if (z.size() > 4 && (z[3] == '+' || z[3] == '-')) {
                const int sign = z[3] == '-' ? -1 : 1;
                const int hours = std::atoi(z.c_str() + 4);
                const std::size_t colon = z.find(':');
                const int minutes = colon == CString::npos ? 0 : std::atoi(z.c_str() + colon + 1);
                offsetMin = sign * (hours * 60 + minutes);
            }
        }
        const CString text = d->clockText(offsetMin);
        if (shown && !text.empty()) {
            SimValue v = d->get(*shown);
            v.s = text;
            d->put(*shown, v);
        }
        // These names are raised as changed without a value being written for them here.
        for (const auto& u : f->updates)
            changed.push_back(u);
        changed.push_back(name);
    } else if (name == "DeviceReset") {
        // A restart: the running values and configurations of the start-up user set.
        d->syncFlash(nullptr);
        changed = d->startUp();
        // The camera is gone at once, so the client hears of the restart through the connection
        // state instead of a raise of changed names.
        d->connected = false;
        d->online = false;
        d->regs[kRegMessageChannel] = 0;
        if (auto s = d->sink.lock())
            s->onConnectionState(eOffLine);
        std::weak_ptr<CSimulatedCamera> weak = shared_from_this();
        // Only online comes back after the delay; connected stays false, so the client has to
        // connect again. The weak reference keeps a pending restart from holding a released camera
        // alive.
        d->schedule(d->durationMs, [weak] {
            if (auto self = weak.lock()) {
                Lock l2(self->d->lock);
                self->d->online = true;
            }
        });
        return true;
    } else if (f->longRunning) {
        // A completion register other than 0 marks the command as running and blocks a second
        // start. Commands without such a register are not held back here.
        if (f->completionRegister && d->regs[f->completionRegister] != 0)
            return refuse(eErrRefused, name + " is already running");
        if (f->completionRegister)
            d->regs[f->completionRegister] = 1;
        std::weak_ptr<CSimulatedCamera> weak = shared_from_this();
        // The task outlives this call, so it takes the command, the epoch and the duration by
        // value. Later changes to the duration or the epoch do not alter what this run was started
        // with.
        const SimFeature cmd = *f;
        const uint64_t epoch = d->cancelEpoch;
        const int tookMs = d->durationMs;
        d->tuningStarted(cmd, weak);
        // Runs on the worker in up to three stages: take the search request under the lock, search
        // without it, apply the outcome under it again. The epoch is compared in both locked
        // stages, so a cancel before or during the search drops the results.
        d->schedule(d->durationMs, [weak, cmd, epoch, tookMs] {
            auto self = weak.lock();
            if (!self)
                return;
            // A searching command looks at its picture without holding the camera.
            const bool search = !cmd.tunes.empty();
            TuneRequest request;
            if (search) {
                Lock l2(self->d->lock);
                if (self->d->cancelEpoch != epoch)
                    return;
                request = self->d->tuneRequest(cmd);
            }
            // The search holds no reference: a camera released meanwhile stops
            // it and joins this thread instead of leaving it running.
            const std::atomic<bool>& stop = self->d->stopWorker;
            self.reset();
            TuneOutcome outcome;
            // For a command without a search the && skips runTuning and found stays false.
            const bool found = search && runTuning(request, outcome, stop);
            // The camera may have been released during the search, so the reference has to be
            // gained anew.
            self = weak.lock();
            if (!self)
                return;
            Lock l2(self->d->lock);
            if (self->d->cancelEpoch != epoch)
                return;
            TVector<CString> names;
            // An effect whose feature is unknown or whose text does not convert is skipped and not
            // reported.
            for (const auto& e : cmd.effects) {
                const SimFeature* t = self->d->model->find(e.first);
                SimValue v = t ? self->d->get(*t) : SimValue();
                if (t && valueFromText(*t, e.second, v)) {
                    self->d->put(*t, v);
                    names.push_back(e.first);
                }
            }
            // Follows the fixed effects, so a tuned value for the same feature replaces theirs.
            // Null tells applyTuning that the search had no outcome.
            if (search)
                self->d->applyTuning(request, found ? &outcome : nullptr, names);
            // Copied before the names of merely updated features and the command are added: the
            // final report gets what was set, the raise gets everything.
            const TVector<CString> set = names;
            for (const auto& u : cmd.updates)
                names.push_back(u);
            names.push_back(cmd.name);
            // Cleared before the raise, so a client that answers it by reading the register finds
            // the command finished.
            if (cmd.completionRegister)
                self->d->regs[cmd.completionRegister] = 0;
            self->d->raise(names);
            self->d->tuningFinished(cmd.name, set, tookMs, search && found ? &outcome.codes : nullptr);
        });
        return true;
    } else {
        if (name == "TriggerSoftware" || name == "SimulatedTrigger") {
            bool accepted = false;
            triggered = d->softwareTrigger(&accepted);
            // SimulatedTrigger fires the stream in the same way but sends no trigger report from
            // here.
            if (name == "TriggerSoftware")
                d->triggerReported(accepted);
        }
        if (name == "LoadModel")
            d->startOcrLoad();
        if (name == "Cancel")
            d->cancelCommands(changed);
        // Effects come after the special cases, so for Cancel they have the last word over what
        // cancelCommands set.
        for (const auto& e : f->effects) {
            const SimFeature* t = d->model->find(e.first);
            SimValue v = t ? d->get(*t) : SimValue();
            if (t && valueFromText(*t, e.second, v)) {
                d->put(*t, v);
                changed.push_back(e.first);
            }
        }
        for (const auto& u : f->updates)
            changed.push_back(u);
        changed.push_back(name);
    }
    d->raise(changed);
    return true;
}

} // namespace Sim
} // namespace GenICam
} // namespace Corvan
