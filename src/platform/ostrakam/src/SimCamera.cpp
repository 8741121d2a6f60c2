#include "SimCameraImpl.h"
#include "JsonReader.h"
#include "SimStream.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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

using Backend::SNodeInfo;
using Backend::SNodeValue;
using Infra::setLastError;

namespace {
using Lock = std::lock_guard<std::recursive_mutex>;

bool refuse(int code, const CString& text)
{
    setLastError(code, text);
    return false;
}

CString hex(uint64_t v)
{
    std::ostringstream s;
    s << "0x" << std::hex << std::uppercase << v;
    return s.str();
}

bool isReadBlock(uint32_t t)
{
    return t == kBlockLanguage || t == kBlockReadCodeLogs || t == kBlockLogPictures || t == kBlockParamTable
        || t == kBlockLedInfo || t == kBlockMultiConfig || t == kBlockRunLogTable;
}
bool isWriteBlock(uint32_t t) { return t == kBlockMultiConfigChange; }
bool isLogBlock(uint32_t t) { return t == kBlockReadCodeLogs || t == kBlockLogPictures; }

struct MemRegion {
    uint64_t base;
    uint32_t size;
    bool writable;
};
} // namespace

// ---------------------------------------------------------------------------
// Values

CString CSimulatedCamera::Impl::keyFor(const SimFeature& f) const
{
    CString key;
    for (const CString& s : f.selectedBy) {
        const SimFeature* sel = model->find(s);
        if (!sel)
            continue;
        if (!key.empty())
            key += ';';
        key += s + '=' + valueToText(*sel, get(*sel));
    }
    return key;
}

SimValue CSimulatedCamera::Impl::get(const SimFeature& f) const
{
    auto it = values.find(f.name);
    const CString key = keyFor(f);
    if (it != values.end()) {
        auto v = it->second.find(key);
        if (v != it->second.end())
            return v->second;
    }
    if (!f.perEntry.empty() && !f.selectedBy.empty()) {
        const SimFeature* sel = model->find(f.selectedBy.front());
        if (sel) {
            auto p = f.perEntry.find(valueToText(*sel, get(*sel)));
            if (p != f.perEntry.end())
                return p->second;
        }
    }
    return f.initial;
}

SimValue CSimulatedCamera::Impl::get(const CString& name) const
{
    const SimFeature* f = model->find(name);
    return f ? get(*f) : SimValue();
}

void CSimulatedCamera::Impl::put(const SimFeature& f, const SimValue& v) { values[f.name][keyFor(f)] = v; }

bool CSimulatedCamera::Impl::availableNow(const SimFeature& f) const
{
    auto it = availability.find(f.name);
    if (it != availability.end())
        return f.implemented && it->second;
    return f.available;
}

bool CSimulatedCamera::Impl::writableNow(const SimFeature& f) const
{
    if (!f.writable || !availableNow(f))
        return false;
    if (!f.requiresFeature.empty()) {
        const SimFeature* r = model->find(f.requiresFeature);
        if (!r || valueToText(*r, get(*r)) != f.requiresValue)
            return false;
    }
    return true;
}

Snapshot CSimulatedCamera::Impl::snapshot() const
{
    Snapshot s;
    for (const auto& kv : values) {
        const SimFeature* f = model->find(kv.first);
        if (f && !f->volatileValue && !f->persistent)
            s[kv.first] = kv.second;
    }
    return s;
}

TVector<CString> CSimulatedCamera::Impl::restore(const Snapshot& s)
{
    TVector<CString> changed;
    for (const CString& name : model->order()) {
        const SimFeature* f = model->find(name);
        if (!f || f->volatileValue || f->persistent || f->type == eFeatureCategory || f->type == eFeatureCommand)
            continue;
        const SimValue before = get(*f);
        auto it = s.find(name);
        if (it == s.end())
            values.erase(name);
        else
            values[name] = it->second;
        if (get(*f) != before)
            changed.push_back(name);
    }
    return changed;
}

void CSimulatedCamera::Impl::raise(const TVector<CString>& names)
{
    if (names.empty() || !reportsOpen())
        return;
    if (auto s = sink.lock())
        s->onParamsChanged(names);
}

void CSimulatedCamera::Impl::log(const CString& line)
{
    if (writeLog.size() >= 10000)
        writeLog.erase(writeLog.begin());
    writeLog.push_back(line);
}

void CSimulatedCamera::Impl::schedule(int delayMs, std::function<void()> fn)
{
    std::lock_guard<std::mutex> l(workLock);
    if (!worker.joinable())
        worker = std::thread([this] { runWorker(); });
    work.emplace_back(std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, delayMs)), std::move(fn));
    std::stable_sort(work.begin(), work.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    workCond.notify_all();
}

void CSimulatedCamera::Impl::runWorker()
{
    std::unique_lock<std::mutex> l(workLock);
    while (!stopWorker) {
        if (work.empty()) {
            workCond.wait(l, [&] { return stopWorker || !work.empty(); });
            continue;
        }
        const auto due = work.front().first;
        if (std::chrono::steady_clock::now() < due) {
            workCond.wait_until(l, due, [&] { return stopWorker.load() || work.empty() || work.front().first < due; });
            continue;
        }
        auto fn = std::move(work.front().second);
        work.pop_front();
        l.unlock();
        // The thread's edge: a scheduled step that throws is given up, the reader goes on.
        try {
            fn();
        } catch (const std::exception& e) {
            logReaderFault("reader command step (the step is dropped)", &e);
        } catch (...) {
            logReaderFault("reader command step (the step is dropped)", nullptr);
        }
        if (orphaned) {
            // The camera's last reference went away inside fn(): its destructor
            // handed this state to us instead of joining its own thread.
            delete this;
            return;
        }
        l.lock();
    }
}

// ---------------------------------------------------------------------------

CSimulatedCamera::CSimulatedCamera(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

CSimulatedCamera::~CSimulatedCamera()
{
    {
        std::lock_guard<std::mutex> l(d->workLock);
        d->stopWorker = true;
        d->work.clear();
    }
    d->workCond.notify_all();
    if (d->worker.joinable()) {
        if (d->worker.get_id() == std::this_thread::get_id()) {
            // Released by a task on the worker itself: it cannot join itself, so
            // the worker frees the state once the task has returned.
            d->worker.detach();
            d->orphaned = true;
            d.release();
            return;
        }
        d->worker.join();
    }
}

Backend::SDeviceIdentity CSimulatedCamera::identity() const
{
    Backend::SDeviceIdentity id;
    readIdentity([&id](const Backend::SDeviceIdentity& current) { id = current; });
    return id;
}

void CSimulatedCamera::readIdentity(const std::function<void(const Backend::SDeviceIdentity&)>& read) const
{
    Lock l(d->lock);
    if (!d->userIdLooked) {
        d->userIdFeature = d->model->find("DeviceUserID");
        d->userIdLooked = true;
    }
    // The user ID lives in its feature; the identity carries its current value.
    if (d->userIdFeature)
        d->id.userId = d->get(*d->userIdFeature).s;
    read(d->id);
}

CString CSimulatedCamera::descriptionName() const { return d->model->name(); }

bool CSimulatedCamera::isOnline() const
{
    Lock l(d->lock);
    return d->online;
}

bool CSimulatedCamera::connect(int32_t access)
{
    Lock l(d->lock);
    if (!d->online)
        return refuse(eErrOffline, "camera " + d->id.key + " does not answer");
    if (d->fault(EFault::RefuseConnect))
        return refuse(eErrAccessDenied, "camera " + d->id.key + " refused the connection");
    if (d->foreign != 0 && access >= eAccessControl)
        return refuse(eErrAccessDenied, "camera " + d->id.key + " is opened by another client");
    d->connected = true;
    return true;
}

bool CSimulatedCamera::disconnect()
{
    Lock l(d->lock);
    if (!d->connected)
        return refuse(eErrNotConnected, "camera " + d->id.key + " is not connected");
    d->connected = false;
    d->regs[kRegMessageChannel] = 0;
    return true;
}

bool CSimulatedCamera::isConnected() const
{
    Lock l(d->lock);
    return d->connected && d->online;
}

int32_t CSimulatedCamera::accessPermission() const
{
    Lock l(d->lock);
    if (d->foreign != 0)
        return d->foreign;
    return d->connected ? 2 : 0;
}

bool CSimulatedCamera::forceIp(const CString& ip, const CString& mask, const CString& gateway)
{
    Lock l(d->lock);
    if (d->id.interfaceType != eInterfaceGigE)
        return refuse(eErrNotSupported, "force IP applies to GigE cameras only");
    if (!d->online)
        return refuse(eErrOffline, "camera " + d->id.key + " does not answer");
    if (d->fault(EFault::RefuseForceIp))
        return refuse(eErrRefused, "camera " + d->id.key + " refused the new address");
    uint32_t a = 0;
    CString why;
    if (!checkAddress(ip, mask, gateway, a, why))
        return refuse(eErrInvalidArg, why);
    if (d->connected)
        return refuse(eErrAccessDenied, "camera " + d->id.key + " is open; close it before forcing an address");
    d->setAddress(ip, mask, gateway, a);
    d->log("forceIp " + ip + " " + mask + " " + gateway);
    d->keepAddress();
    return true;
}

bool CSimulatedCamera::isDriverInstalled() const { return !fault(EFault::DriverNotInstalled); }
void CSimulatedCamera::setAnswerTimeout(uint32_t ms) { Lock l(d->lock); d->answerTimeout = ms; }
void CSimulatedCamera::setHeartbeatInterval(uint32_t ms) { Lock l(d->lock); d->heartbeat = ms; }

// ---------------------------------------------------------------------------
// Nodes

#define NEED_CONNECTION()                                                                               \
    if (!d->online || !d->connected)                                                                    \
    return refuse(eErrNotConnected, "camera " + d->id.key + " is not connected")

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
    out.description = f->description.empty() ? f->display : f->description;
    out.toolTip = f->toolTip.empty() ? out.description : f->toolTip;
    out.unit = f->unit;
    out.children = f->children;
    out.selectors = f->selectedBy;
    const auto range = d->ranges.find(name);
    if (f->type == eFeatureInt) {
        out.hasIntRange = f->hasRange;
        out.intMin = f->imin;
        out.intMax = f->imax;
        out.intInc = f->inc;
        if (range != d->ranges.end()) {
            out.hasIntRange = true;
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
    for (const auto& e : f->entries)
        out.entries.push_back({e.value, e.symbol, e.display, true});
    return true;
}

bool CSimulatedCamera::getNodeValue(const CString& name, SNodeValue& out)
{
    if (const int delay = d->readDelayMs.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    Lock l(d->lock);
    NEED_CONNECTION();
    const SimFeature* f = d->model->find(name);
    if (!f)
        return refuse(eErrNotFound, "no feature " + name);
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
    out.s = f->type == eFeatureEnum ? valueToText(*f, v) : v.s;
    return true;
}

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
            d->regs[kRegWriteErrorReason] = rf->second;
            return refuse(eErrRefused, "camera refused the write of " + name);
        }
        SimValue v = d->get(*f);
        switch (f->type) {
        case eFeatureInt:
            if (f->hasRange && (in.i < f->imin || in.i > f->imax))
                return refuse(eErrOutOfRange, name + ": " + std::to_string(in.i) + " outside " + std::to_string(f->imin) + ".." + std::to_string(f->imax));
            if (f->hasRange && f->inc > 1 && (in.i - f->imin) % f->inc != 0)
                return refuse(eErrOutOfRange, name + ": " + std::to_string(in.i) + " is not a step of " + std::to_string(f->inc));
            if (const SimFeature* bound = f->atMost.empty() ? nullptr : d->model->find(f->atMost))
                if (in.i > d->get(*bound).i)
                    return refuse(eErrOutOfRange, name + ": " + std::to_string(in.i) + " above " + f->atMost);
            if (const SimFeature* bound = f->atLeast.empty() ? nullptr : d->model->find(f->atLeast))
                if (in.i < d->get(*bound).i)
                    return refuse(eErrOutOfRange, name + ": " + std::to_string(in.i) + " below " + f->atLeast);
            v.i = in.i;
            break;
        case eFeatureFloat:
            if (!std::isfinite(in.f) || (f->hasRange && (in.f < f->fmin || in.f > f->fmax)))
                return refuse(eErrOutOfRange, name + ": value outside its range");
            v.f = in.f;
            break;
        case eFeatureBool:
            v.i = in.i ? 1 : 0;
            break;
        case eFeatureString:
            if (in.s.size() > f->maxLen)
                return refuse(eErrOutOfRange, name + ": text longer than " + std::to_string(f->maxLen) + " bytes");
            v.s = in.s;
            break;
        case eFeatureEnum: {
            const SimEntry* hit = nullptr;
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
        d->log(name + "=" + valueToText(*f, v));
        // Trigger-style booleans of the multi-configuration store.
        if (f->type == eFeatureBool && v.i && (name == "ConfigLoad" || name == "ConfigSave" || name == "ConfigDelete")) {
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
            if (before != v || f->type == eFeatureBool)
                changed.push_back(name);
            if (f->persistent)
                d->keepSetting(*f);
            if (d->mc.enabled && f->type != eFeatureString) {
                // running values follow into the current configuration
                for (const auto& g : d->mc.groups)
                    for (const auto& p : g.params)
                        if (p == name)
                            d->mc.values[d->mc.current][name] = f->type == eFeatureFloat ? v.f : double(v.i);
            }
            if (name == "ConfigSwitchEnable" && d->mc.enabled)
                for (int k = 0; k < 8; ++k)
                    d->mc.switchEnable[k] = int((v.i >> k) & 1);
            if (name == "TimeSyncSetTimeStamp") {
                char* end = nullptr;
                const long long us = std::strtoll(v.s.c_str(), &end, 10);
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
                if (std::sscanf(v.s.c_str(), "visionROI:roiNum=%d,(%d,%d,%d,%d)", &num, &roi[0], &roi[1], &roi[2], &roi[3]) == 5) {
                    const char* edges[4] = {"VisionROILeft", "VisionROITop", "VisionROIRight", "VisionROIBottom"};
                    for (int k = 0; k < 4; ++k) {
                        const SimFeature* edge = d->model->find(edges[k]);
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
                const int index = static_cast<int>(d->get("ConfigIndex").i);
                if (index >= 0 && index < 8)
                    d->mc.names[index] = v.s;
            }
        }
        d->raise(changed);
    }
    return true;
}

bool CSimulatedCamera::executeNode(const CString& name)
{
    // A triggered stream is released after the lock: its end joins a thread that takes it.
    std::shared_ptr<SimStream> triggered;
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
    const CString selected = selector ? valueToText(*selector, d->get(*selector)) : CString();
    if (name == "UserSetSave") {
        CString target = selected;
        if (d->generation >= 3 && target == "Default" && d->model->find("UserSetDefault"))
            target = valueToText(*d->model->find("UserSetDefault"), d->get("UserSetDefault"));
        if (target.empty() || target == "Default")
            return refuse(eErrRefused, "the Default user set is read-only");
        const auto oldSet = d->userSets.find(target);
        const auto oldStore = d->userSetStores.find(target);
        const bool hadSet = oldSet != d->userSets.end(), hadStore = oldStore != d->userSetStores.end();
        const auto keptSet = hadSet ? oldSet->second : decltype(oldSet->second)();
        const auto keptStore = hadStore ? oldStore->second : decltype(oldStore->second)();
        const auto keptMc = d->mc;
        d->userSets[target] = d->snapshot();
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
        const Snapshot s = selected == "Default" || it == d->userSets.end() ? d->factory : it->second;
        changed = d->restore(s);
        changed.push_back(name);
    } else if (name == "UserSetRecovery") {
        d->syncFlash(nullptr);
        const CString def = d->model->find("UserSetDefault") ? valueToText(*d->model->find("UserSetDefault"), d->get("UserSetDefault")) : CString("Default");
        auto it = d->userSets.find(def);
        changed = d->restore(it == d->userSets.end() ? d->factory : it->second);
        auto store = d->userSetStores.find(def);
        d->mc = store == d->userSetStores.end() ? d->mcFactory : store->second;
        changed.push_back(name);
    } else if (name == "UserSetRecoveryFactory") {
        changed = d->restore(d->factory);
        d->userSets.clear();
        d->userSetStores.clear();
        d->forgetUserSets();
        d->mc = d->mcFactory;
        changed.push_back(name);
    } else if (name == "SwitchCfgStore") {
        // The running settings into the configuration chosen for training results.
        // The entry's place in the list names the configuration, whatever its value.
        const SimFeature* target = d->model->find("SwitchCfgIndex");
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
        for (const auto& u : f->updates)
            changed.push_back(u);
        changed.push_back(name);
    } else if (name == "DeviceReset") {
        // A restart: the running values and configurations of the start-up user set.
        d->syncFlash(nullptr);
        changed = d->startUp();
        d->connected = false;
        d->online = false;
        d->regs[kRegMessageChannel] = 0;
        if (auto s = d->sink.lock())
            s->onConnectionState(eOffLine);
        std::weak_ptr<CSimulatedCamera> weak = shared_from_this();
        d->schedule(d->durationMs, [weak] {
            if (auto self = weak.lock()) {
                Lock l2(self->d->lock);
                self->d->online = true;
            }
        });
        return true;
    } else if (f->longRunning) {
        if (f->completionRegister && d->regs[f->completionRegister] != 0)
            return refuse(eErrRefused, name + " is already running");
        if (f->completionRegister)
            d->regs[f->completionRegister] = 1;
        std::weak_ptr<CSimulatedCamera> weak = shared_from_this();
        const SimFeature cmd = *f;
        const uint64_t epoch = d->cancelEpoch;
        const int tookMs = d->durationMs;
        d->tuningStarted(cmd, weak);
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
            const bool found = search && runTuning(request, outcome, stop);
            self = weak.lock();
            if (!self)
                return;
            Lock l2(self->d->lock);
            if (self->d->cancelEpoch != epoch)
                return;
            TVector<CString> names;
            for (const auto& e : cmd.effects) {
                const SimFeature* t = self->d->model->find(e.first);
                SimValue v = t ? self->d->get(*t) : SimValue();
                if (t && valueFromText(*t, e.second, v)) {
                    self->d->put(*t, v);
                    names.push_back(e.first);
                }
            }
            if (search)
                self->d->applyTuning(request, found ? &outcome : nullptr, names);
            const TVector<CString> set = names;
            for (const auto& u : cmd.updates)
                names.push_back(u);
            names.push_back(cmd.name);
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
            if (name == "TriggerSoftware")
                d->triggerReported(accepted);
        }
        if (name == "LoadModel")
            d->startOcrLoad();
        if (name == "Cancel")
            d->cancelCommands(changed);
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

// ---------------------------------------------------------------------------
// Registers and memory

bool CSimulatedCamera::hasRegisterAccess() const { return !d->fault(EFault::NoRegisterAccess); }

namespace {
bool isCompletionRegister(const SimModel& m, uint64_t address)
{
    for (const CString& n : m.order()) {
        const SimFeature* f = m.find(n);
        if (f && f->completionRegister == address)
            return true;
    }
    return false;
}
} // namespace

bool CSimulatedCamera::readRegister(uint64_t address, uint32_t& value)
{
    Lock l(d->lock);
    NEED_CONNECTION();
    if (d->fault(EFault::RefuseRegisterRead))
        return refuse(eErrRefused, "register read refused at " + hex(address));
    // The transfer-guard register sits at an unaligned address; it alone is served there.
    if (address % 4 != 0 && address != kRegTransferGuard)
        return refuse(eErrInvalidArg, "register address " + hex(address) + " is not aligned");
    switch (address) {
    case kRegBlockType: value = d->blockType; return true;
    case kRegBlockLength:
        if (d->writing) { value = d->writeLength; return true; }
        if (d->stagedUnreadable)
            return refuse(eErrRefused, "the camera cannot read that log");
        if (d->fault(EFault::LengthZero)) { value = 0; return true; }
        if (d->fault(EFault::HugeLength)) { value = 0xFFFFFFF0u; return true; }
        value = static_cast<uint32_t>(d->staged.size());
        return true;
    case kRegBlockCrc:
        if (d->writing) { value = d->writeCrc; return true; }
        value = d->fault(EFault::CrcMismatch) ? (d->stagedCrc ^ 0x5A5A5A5Au) : d->stagedCrc;
        return true;
    case kRegBlockStatus:
        if (d->writing && d->received.size() >= d->writeLength)
            d->finishWrite();
        value = d->status;
        return true;
    default:
        break;
    }
    auto it = d->regs.find(address);
    if (it != d->regs.end() || isCompletionRegister(*d->model, address)) {
        value = it != d->regs.end() ? it->second : 0;
        return true;
    }
    return refuse(eErrNotFound, "no register at " + hex(address));
}

bool CSimulatedCamera::writeRegister(uint64_t address, uint32_t value)
{
    Lock l(d->lock);
    NEED_CONNECTION();
    if (d->fault(EFault::RefuseRegisterWrite))
        return refuse(eErrRefused, "register write refused at " + hex(address));
    // The transfer-guard register sits at an unaligned address; it alone is served there.
    if (address % 4 != 0 && address != kRegTransferGuard)
        return refuse(eErrInvalidArg, "register address " + hex(address) + " is not aligned");
    d->log("reg " + hex(address) + "=" + hex(value));
    switch (address) {
    case kRegBlockType:
        if (d->fault(EFault::RefuseTypeWrite))
            return refuse(eErrRefused, "block type write refused");
        if (!isReadBlock(value) && !isWriteBlock(value))
            return refuse(eErrInvalidArg, "unknown block type " + hex(value));
        d->blockType = value;
        d->writing = false;
        d->status = 0;
        if (isReadBlock(value))
            d->stageBlock(value);
        else {
            d->staged.clear();
            d->stagedCrc = 0;
        }
        return true;
    case kRegBlockLength:
        if (value > kMaxBlockLength)
            return refuse(eErrOutOfRange, "block length " + std::to_string(value) + " too large");
        d->writing = true;
        d->writeLength = value;
        d->received.clear();
        d->status = 1;
        return true;
    case kRegBlockCrc:
        d->writeCrc = value;
        return true;
    case kRegBlockStatus:
        d->status = value;
        return true;
    case kRegFileList:
        if (!isLogBlock(d->blockType))
            return refuse(eErrRefused, "no log block selected");
        d->writing = false;
        d->stageBlock(d->blockType);
        return true;
    case kRegMessageChannel: {
        if (value > 1)
            return refuse(eErrOutOfRange, "message channel takes 0 or 1");
        const bool opened = value == 1 && d->regs[address] != 1;
        d->regs[address] = value;
        if (opened && !d->peers.empty()) {
            std::weak_ptr<CSimulatedCamera> weak = shared_from_this();
            d->schedule(d->peerAnnounceDelayMs.load(), [weak] {
                if (auto self = weak.lock()) {
                    Lock l2(self->d->lock);
                    for (const SPeer& peer : self->d->peers)
                        self->d->announcePeer(peer, true);
                }
            });
        }
        return true;
    }
    case kRegParamInvalid:
    case kRegTransferGuard:
        d->regs[address] = value;
        return true;
    case kRegWriteErrorReason:
        return refuse(eErrAccessDenied, "register " + hex(address) + " is read-only");
    default:
        break;
    }
    if (isCompletionRegister(*d->model, address))
        return refuse(eErrAccessDenied, "register " + hex(address) + " is read-only");
    auto it = d->regs.find(address);
    if (it == d->regs.end())
        return refuse(eErrNotFound, "no register at " + hex(address));
    it->second = value;
    return true;
}

bool CSimulatedCamera::readMemory(uint64_t address, uint8_t* buffer, uint32_t& length)
{
    if (const int delay = d->readDelayMs.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    Lock l(d->lock);
    NEED_CONNECTION();
    if (d->fault(EFault::RefuseMemoryRead))
        return refuse(eErrRefused, "memory read refused at " + hex(address));
    const uint32_t maxChunk = d->id.interfaceType == eInterfaceUsb ? 1024u : 536u;
    if (!buffer || length == 0 || length > maxChunk)
        return refuse(eErrInvalidArg, "memory read length " + std::to_string(length) + " outside 1.." + std::to_string(maxChunk));
    const uint32_t wanted = length;
    if (address == kMemBlockWindow) {
        std::memset(buffer, 0, wanted);
        if (d->fault(EFault::ShortChunk)) {
            length = 0;
            return true;
        }
        const std::size_t left = d->readOffset < d->staged.size() ? d->staged.size() - d->readOffset : 0;
        const std::size_t n = std::min<std::size_t>(left, wanted);
        if (n)
            std::memcpy(buffer, d->staged.data() + d->readOffset, n);
        d->readOffset += n;
        length = d->fault(EFault::LongChunk) ? wanted + 64 : wanted;
        return true;
    }
    if (address == kRegOcrLoadProgress && wanted == 4) {
        const uint32_t v = d->ocrProgress;
        const uint8_t be[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
        std::memcpy(buffer, be, 4);
        return true;
    }
    if (address >= kMemOcrInfoPath && address + wanted <= kMemOcrInfoPath + 128) {
        std::memcpy(buffer, d->ocrInfoPath.data() + (address - kMemOcrInfoPath), wanted);
        return true;
    }
    const MemRegion regions[] = {{kMemConfigStatus, 32, true}, {kMemIdentification, 32, false}, {kMemFileName, 128, true}};
    for (const MemRegion& r : regions) {
        if (address >= r.base && address + wanted <= r.base + r.size) {
            const uint8_t* src = r.base == kMemConfigStatus ? d->configStatus.data()
                : r.base == kMemIdentification ? d->identification.data()
                                                : d->fileName.data();
            std::memcpy(buffer, src + (address - r.base), wanted);
            return true;
        }
    }
    return refuse(eErrNotFound, "no readable memory at " + hex(address) + " for " + std::to_string(wanted) + " bytes");
}

bool CSimulatedCamera::writeMemory(uint64_t address, const uint8_t* buffer, uint32_t length)
{
    Lock l(d->lock);
    NEED_CONNECTION();
    if (d->fault(EFault::RefuseMemoryWrite))
        return refuse(eErrRefused, "memory write refused at " + hex(address));
    const uint32_t maxChunk = d->id.interfaceType == eInterfaceUsb ? 1024u : 536u;
    if (!buffer || length == 0 || length > maxChunk)
        return refuse(eErrInvalidArg, "memory write length " + std::to_string(length) + " outside 1.." + std::to_string(maxChunk));
    if (address == kMemBlockWindow) {
        if (!d->writing)
            return refuse(eErrRefused, "no block write in progress");
        const std::size_t room = d->writeLength > d->received.size() ? d->writeLength - d->received.size() : 0;
        const std::size_t n = std::min<std::size_t>(room, length); // zero padding past the block is dropped
        d->received.insert(d->received.end(), buffer, buffer + n);
        if (d->received.size() >= d->writeLength)
            d->finishWrite();
        return true;
    }
    if (address >= kMemConfigStatus && address + length <= kMemConfigStatus + 32) {
        std::memcpy(d->configStatus.data() + (address - kMemConfigStatus), buffer, length);
        d->log("mem " + hex(address) + " config status");
        return true;
    }
    if (address >= kMemFileName && address + length <= kMemFileName + 128) {
        std::memcpy(d->fileName.data() + (address - kMemFileName), buffer, length);
        if (isLogBlock(d->blockType) && address == kMemFileName) {
            d->writing = false;
            d->stageBlock(d->blockType);
        }
        return true;
    }
    if (address >= kMemOcrInfoPath && address + length <= kMemOcrInfoPath + 128) {
        std::memcpy(d->ocrInfoPath.data() + (address - kMemOcrInfoPath), buffer, length);
        d->log("mem " + hex(address) + " ocr info path");
        return true;
    }
    if (address >= kMemIdentification && address < kMemIdentification + 32)
        return refuse(eErrAccessDenied, "identification memory is read-only");
    return refuse(eErrNotFound, "no writable memory at " + hex(address) + " for " + std::to_string(length) + " bytes");
}

bool CSimulatedCamera::setEventQueueLength(uint32_t)
{
    if (d->fault(EFault::RefuseEventQueueLength))
        return refuse(eErrRefused, "event queue length refused");
    return true;
}

void CSimulatedCamera::setEventSink(const std::weak_ptr<Backend::IDeviceEventSink>& sink)
{
    Lock l(d->lock);
    d->sink = sink;
}

// ---------------------------------------------------------------------------
// Block engine

bool CSimulatedCamera::Impl::stageBlock(uint32_t type)
{
    staged.clear();
    readOffset = 0;
    stagedUnreadable = false;
    if (isLogBlock(type)) {
        // A name in the file-name field selects a file; otherwise the list.
        const CString name(reinterpret_cast<const char*>(fileName.data()), strnlen(reinterpret_cast<const char*>(fileName.data()), fileName.size()));
        stagedUnreadable = unreadableLogs[type].count(name) != 0;
        auto& files = logFiles[type];
        if (!name.empty()) {
            auto it = files.find(name);
            if (it != files.end())
                staged = it->second;
        } else if (blockOverrides.count(type)) {
            staged = blockOverrides[type]; // a list text set by the test
        } else if (type == kBlockReadCodeLogs) {
            // A count line, then one record per file: creation time, length, name.
            CString list = "FileNum=" + std::to_string(files.size()) + "\r\n";
            for (const auto& kv : files) {
                const auto created = logCreated[type].find(kv.first);
                list += "CreateTime=" + std::to_string(created == logCreated[type].end() ? 0 : created->second) +
                        "&FileLength=" + std::to_string(kv.second.size()) + "&FileName=" + kv.first + "\r\n";
            }
            staged.assign(list.begin(), list.end());
        } else {
            CString list;
            for (const auto& kv : files)
                list += kv.first + "\r\n";
            staged.assign(list.begin(), list.end());
        }
        fileName.fill(0);
    } else if (!buildBlock(type, staged)) {
        staged.clear();
    }
    stagedCrc = crc32(staged.data(), staged.size());
    return true;
}

bool CSimulatedCamera::Impl::buildBlock(uint32_t type, TVector<uint8_t>& out)
{
    if (blockRemoved[type])
        return false;
    auto ov = blockOverrides.find(type);
    if (ov != blockOverrides.end()) {
        out = ov->second;
        return true;
    }
    switch (type) {
    case kBlockLanguage: out = makeLanguagePackage(*model); return true;
    case kBlockParamTable: out = makeParamTable(*model); return true;
    case kBlockRunLogTable: out = makeRunLogTable(*model); return true;
    case kBlockLedInfo: out = makeLedPackage(*model); return true;
    case kBlockMultiConfig:
        if (!mc.enabled)
            return false;
        out = makeMultiConfigDocument(mc);
        return true;
    default: return false;
    }
}

void CSimulatedCamera::Impl::finishWrite()
{
    if (!writing)
        return;
    if (fault(EFault::StatusStuckBusy)) {
        status = 1;
        return;
    }
    writing = false;
    if (fault(EFault::StatusFailed) || crc32(received.data(), received.size()) != writeCrc || !isWriteBlock(blockType)) {
        status = 3;
        return;
    }
    lastWritten[blockType] = received;
    if (blockType == kBlockMultiConfigChange)
        status = applyMultiConfigChange(received) ? 0 : 3;
    else
        status = 0;
}

// ---------------------------------------------------------------------------
// Multi-configuration store

void CSimulatedCamera::Impl::initMultiConfig()
{
    const QJsonObject o = model->blocks().value("multiConfig").toObject();
    mc = MultiConfigState();
    if (o.isEmpty() || !o.value("enabled").toBool(true))
        return;
    mc.enabled = true;
    const QJsonObject groups = o.value("groups").toObject();
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        MultiConfigState::Group g;
        g.name = it.key().toStdString();
        int64_t id = 0;
        wholeNumberIn(it.value().toObject().value("GroupId"), 0, 0xFFFF, id);
        g.id = int(id);
        for (const QJsonValue& p : it.value().toObject().value("params").toArray()) {
            const SimFeature* f = model->find(p.toString().toStdString());
            if (!f)
                continue;
            g.params.push_back(f->name);
            g.types.push_back(f->type == eFeatureFloat ? "Float" : f->type == eFeatureEnum ? "Enumeration" : f->type == eFeatureBool ? "Boolean" : "Integer");
        }
        mc.groups.push_back(g);
    }
    for (const QJsonValue& p : o.value("public").toArray())
        mc.publicParams.push_back(p.toString().toStdString());
    mc.names[0] = "Config1";
    mc.configured[0] = 1;
    mc.switchEnable[0] = 1;
    for (const auto& g : mc.groups)
        for (const auto& p : g.params) {
            const SimFeature* f = model->find(p);
            const SimValue v = get(*f);
            mc.values[0][p] = f->type == eFeatureFloat ? v.f : double(v.i);
        }
    mcFactory = mc;
}

bool CSimulatedCamera::Impl::storeConfig(int index)
{
    if (!mc.enabled || index < 0 || index >= 8)
        return false;
    int slot = index;
    int count = 0;
    while (count < 8 && mc.configured[count]) ++count;
    if (!mc.configured[slot]) {
        if (count >= 8) return false;
        slot = count; // new configurations append
    }
    for (const auto& g : mc.groups)
        for (const auto& p : g.params) {
            const SimFeature* f = model->find(p);
            if (!f) continue;
            const SimValue v = get(*f);
            mc.values[slot][p] = f->type == eFeatureFloat ? v.f : double(v.i);
        }
    mc.configured[slot] = 1;
    if (mc.names[slot].empty()) mc.names[slot] = "Config" + std::to_string(slot + 1);
    return true;
}

bool CSimulatedCamera::Impl::multiConfigCommand(const CString& name)
{
    if (!mc.enabled)
        return false;
    const int index = static_cast<int>(get("ConfigIndex").i);
    if (index < 0 || index >= 8)
        return false;
    if (name == "ConfigSave")
        return storeConfig(index);
    if (!mc.configured[index])
        return false;
    if (name == "ConfigLoad") {
        for (const auto& kv : mc.values[index]) {
            const SimFeature* f = model->find(kv.first);
            if (!f) continue;
            SimValue v = get(*f);
            if (f->type == eFeatureFloat) v.f = kv.second; else v.i = static_cast<int64_t>(kv.second);
            put(*f, v);
        }
        mc.current = index;
        return true;
    }
    if (name == "ConfigDelete") {
        int count = 0;
        while (count < 8 && mc.configured[count]) ++count;
        if (count <= 1) return false; // the last configuration stays
        for (int k = index; k < 7; ++k) {
            mc.names[k] = mc.names[k + 1];
            mc.configured[k] = mc.configured[k + 1];
            mc.switchEnable[k] = mc.switchEnable[k + 1];
            mc.values[k] = mc.values[k + 1];
        }
        mc.names[7].clear();
        mc.configured[7] = 0;
        mc.switchEnable[7] = 0;
        mc.values[7].clear();
        if (mc.current >= count - 1) mc.current = count - 2;
        return true;
    }
    return false;
}

bool CSimulatedCamera::Impl::applyMultiConfigChange(const TVector<uint8_t>& data)
{
    QJsonParseError pe;
    const QJsonDocument doc = tavrin::parseJson(QByteArray(reinterpret_cast<const char*>(data.data()), int(data.size())), &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject() || !mc.enabled)
        return false;
    const QJsonObject o = doc.object();
    bool okSlot = false, okValue = false;
    const int slot = o.value("GroupID").toString().toInt(&okSlot);
    const CString param = o.value("ParamName").toString().toStdString();
    const double value = o.value("value").toString().toDouble(&okValue);
    if (!okSlot || !okValue || slot < 0 || slot >= 8 || !mc.configured[slot] || !std::isfinite(value))
        return false;
    const SimFeature* f = model->find(param);
    bool known = false;
    for (const auto& g : mc.groups)
        for (const auto& p : g.params)
            known = known || p == param;
    if (!f || !known)
        return false;
    if (f->hasRange && (f->type == eFeatureFloat ? (value < f->fmin || value > f->fmax) : (value < double(f->imin) || value > double(f->imax))))
        return false;
    mc.values[slot][param] = value;
    if (slot == mc.current) {
        SimValue v = get(*f);
        if (f->type == eFeatureFloat) v.f = value; else v.i = static_cast<int64_t>(value);
        put(*f, v);
        raise({param});
    }
    log("multiconfig " + std::to_string(slot) + " " + param + "=" + o.value("value").toString().toStdString());
    return true;
}

// ---------------------------------------------------------------------------
// Control surface

void CSimulatedCamera::setFault(EFault f, bool on) { d->faults[static_cast<std::size_t>(f)] = on; }
bool CSimulatedCamera::fault(EFault f) const { return d->fault(f); }

void CSimulatedCamera::setOnline(bool online)
{
    bool notify = false;
    {
        Lock l(d->lock);
        if (d->online == online)
            return;
        d->online = online;
        if (!online) {
            notify = d->connected;
            d->connected = false;
            d->regs[kRegMessageChannel] = 0;
        }
    }
    if (notify)
        if (auto s = d->sink.lock())
            s->onConnectionState(eOffLine);
}

void CSimulatedCamera::setForeignAccess(int32_t permission) { Lock l(d->lock); d->foreign = permission; }

void CSimulatedCamera::setFeatureWriteRefused(const CString& name, bool refused, uint32_t reason)
{
    Lock l(d->lock);
    if (refused)
        d->refused[name] = reason;
    else
        d->refused.erase(name);
}

void CSimulatedCamera::setEnumEntryRefused(const CString& name, const CString& symbol, bool refused)
{
    Lock l(d->lock);
    TVector<CString>& list = d->refusedEntries[name];
    list.erase(std::remove(list.begin(), list.end(), symbol), list.end());
    if (refused)
        list.push_back(symbol);
}

void CSimulatedCamera::setReadDelayMs(int ms) { d->readDelayMs = std::max(0, ms); }
void CSimulatedCamera::setPeerAnnounceDelayMs(int ms) { d->peerAnnounceDelayMs = std::max(0, ms); }
int CSimulatedCamera::valueReads(const CString& name) const
{
    Lock l(d->lock);
    const auto it = d->valueReads.find(name);
    return it == d->valueReads.end() ? 0 : it->second;
}

void CSimulatedCamera::setFeatureAvailable(const CString& name, bool available)
{
    Lock l(d->lock);
    d->availability[name] = available;
}

void CSimulatedCamera::setFeatureRange(const CString& name, double minimum, double maximum)
{
    Lock l(d->lock);
    d->ranges[name] = {minimum, maximum};
}

bool CSimulatedCamera::setValueFromOtherClient(const CString& name, const CString& text)
{
    Lock l(d->lock);
    const SimFeature* f = d->model->find(name);
    SimValue v = f ? d->get(*f) : SimValue();
    if (!f || !valueFromText(*f, text, v))
        return refuse(eErrInvalidArg, "cannot set " + name + " to " + text);
    d->put(*f, v);
    if (f->persistent)
        d->keepSetting(*f);
    d->raise({name});
    return true;
}

bool CSimulatedCamera::valueText(const CString& name, CString& out)
{
    Lock l(d->lock);
    const SimFeature* f = d->model->find(name);
    if (!f)
        return refuse(eErrNotFound, "no feature " + name);
    out = valueToText(*f, d->get(*f));
    return true;
}

void CSimulatedCamera::pushMessageChannelEvent(uint16_t eventId, const CString& text)
{
    Lock l(d->lock);
    if (!d->reportsOpen())
        return;
    if (auto s = d->sink.lock())
        s->onMessageChannel(eventId, TVector<uint8_t>(text.begin(), text.end()));
}

void CSimulatedCamera::setRegister(uint64_t address, uint32_t value) { Lock l(d->lock); d->regs[address] = value; }

void CSimulatedCamera::setBlock(uint32_t type, const TVector<uint8_t>& bytes)
{
    Lock l(d->lock);
    d->blockOverrides[type] = bytes;
    d->blockRemoved[type] = false;
}

void CSimulatedCamera::removeBlock(uint32_t type)
{
    Lock l(d->lock);
    d->blockOverrides.erase(type);
    d->blockRemoved[type] = true;
}

void CSimulatedCamera::setLogFile(uint32_t type, const CString& name, const TVector<uint8_t>& bytes)
{
    Lock l(d->lock);
    d->logFiles[type][name] = bytes;
    d->logCreated[type][name] = int64_t(std::time(nullptr));
}

void CSimulatedCamera::setLogFileUnreadable(uint32_t type, const CString& name, bool unreadable)
{
    Lock l(d->lock);
    if (unreadable)
        d->unreadableLogs[type].insert(name);
    else
        d->unreadableLogs[type].erase(name);
}

TVector<uint8_t> CSimulatedCamera::lastWrittenBlock(uint32_t type) const
{
    Lock l(d->lock);
    auto it = d->lastWritten.find(type);
    return it == d->lastWritten.end() ? TVector<uint8_t>() : it->second;
}

void CSimulatedCamera::setCommandDurationMs(int ms) { Lock l(d->lock); d->durationMs = std::max(0, ms); }
TVector<CString> CSimulatedCamera::writeLog() const { Lock l(d->lock); return d->writeLog; }
void CSimulatedCamera::clearWriteLog() { Lock l(d->lock); d->writeLog.clear(); }
int CSimulatedCamera::generation() const { return d->generation; }
TVector<CString> CSimulatedCamera::featureNames() const { return d->model->order(); }
void CSimulatedCamera::Impl::announcePeer(const SPeer& peer, bool connect)
{
    if (!reportsOpen())
        return;
    const QJsonObject content{{"actionID", connect ? "0" : "1"},
                              {"IP", QString::fromStdString(peer.ip)},
                              {"Port", QString::number(peer.port)}};
    const QJsonObject event{{"evtID", peer.eventId},
                            {"evtTime", "2026-12-14 09:00:00"},
                            {"evtName", connect ? "ConnectionEstablished" : "ConnectionClosed"},
                            {"evtContent", content}};
    const QByteArray text = QJsonDocument(event).toJson(QJsonDocument::Compact);
    if (auto s = sink.lock())
        s->onMessageChannel(peer.eventId, TVector<uint8_t>(text.begin(), text.end()));
}

namespace {
bool samePeer(const SPeer& a, const SPeer& b) { return a.eventId == b.eventId && a.ip == b.ip && a.port == b.port; }
} // namespace

void CSimulatedCamera::connectPeer(const SPeer& peer)
{
    Lock l(d->lock);
    for (const SPeer& p : d->peers)
        if (samePeer(p, peer))
            return;
    d->peers.push_back(peer);
    d->announcePeer(peer, true);
}

void CSimulatedCamera::disconnectPeer(const SPeer& peer)
{
    Lock l(d->lock);
    for (auto it = d->peers.begin(); it != d->peers.end(); ++it)
        if (samePeer(*it, peer)) {
            d->peers.erase(it);
            d->announcePeer(peer, false);
            return;
        }
}


bool CSimulatedCamera::genicamFile(CString& name, TVector<uint8_t>& bytes) const
{
    return makeGenICamFile(*d->model, name, bytes);
}
bool CSimulatedCamera::messageChannelOpen() const
{
    Lock l(d->lock);
    auto it = d->regs.find(kRegMessageChannel);
    return it != d->regs.end() && it->second == 1;
}

// ---------------------------------------------------------------------------

uint32_t crc32(const uint8_t* data, std::size_t length, uint32_t crc)
{
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    for (std::size_t i = 0; i < length; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

int64_t CSimulatedCamera::Impl::clockNowUs() const
{
    if (!clockSet)
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::system_clock::now().time_since_epoch()).count();
    return clockBaseUs + std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::steady_clock::now() - clockSetAt).count();
}

void CSimulatedCamera::setOcrLoadProgress(uint32_t percent)
{
    d->ocrProgress = percent;
}

TVector<uint8_t> CSimulatedCamera::ocrModelReceived() const
{
    Lock l(d->lock);
    return d->ocrModel;
}

} // namespace Sim
} // namespace GenICam
} // namespace Corvan
