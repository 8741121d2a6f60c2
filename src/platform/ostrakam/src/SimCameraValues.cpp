// The simulated camera's feature values, snapshots, update events and worker.
#include "SimCameraCommon.h"
#include "SimStream.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <system_error>

namespace Corvan {
namespace GenICam {
namespace Sim {

using namespace simcam;

// Builds the key under which a value is stored, from the current values of the feature's
// selectors: selectors A at 1 and B at 2 give "A=1;B=2", and no selectors give an empty key. It
// calls get, which calls back here, so selectors must not depend on each other in a loop.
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

// Looks for a stored value under the current selector key, then for a per-entry default, then
// falls back to the initial value.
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
        // Per-entry defaults are looked up by the first selector alone, while stored values depend
        // on all of them.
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

// Writes only the entry for the current selector values; those under other keys keep theirs.
void CSimulatedCamera::Impl::put(const SimFeature& f, const SimValue& v) { values[f.name][keyFor(f)] = v; }

// An override can hide an implemented feature or make it available, but cannot bring in one that
// is not implemented.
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
        // The needed value is compared as text, and a required feature absent from the model makes
        // this one unwritable.
        const SimFeature* r = model->find(f.requiresFeature);
        if (!r || valueToText(*r, get(*r)) != f.requiresValue)
            return false;
    }
    return true;
}

Snapshot CSimulatedCamera::Impl::snapshot() const
{
    Snapshot s;
    // Copies the entries for all selector keys, not just the current one. Features still at their
    // defaults have no entry and are absent from the snapshot.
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
        // Absence from the snapshot means the feature was at its default, so its stored values are
        // erased and get falls back again.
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
    // A sink that has since been destroyed is passed over silently.
    if (names.empty() || !reportsOpen())
        return;
    if (auto s = sink.lock())
        s->onParamsChanged(names);
}

void CSimulatedCamera::Impl::log(const CString& line)
{
    // Keeps at most 10000 lines by dropping the oldest.
    if (writeLog.size() >= 10000)
        writeLog.erase(writeLog.begin());
    writeLog.push_back(line);
}

// Queues a step for the worker thread, which is started on first use. If it cannot start, the step
// runs on the caller's thread with workLock released, so that it may itself schedule another.
void CSimulatedCamera::Impl::schedule(int delayMs, std::function<void()> fn)
{
    std::unique_lock<std::mutex> l(workLock);
    if (!worker.joinable()) {
        try {
            worker = std::thread([this] { runWorker(); });
        } catch (const std::system_error& e) {
            // No thread for the reader's timed steps: this one is done now, without its delay.
            l.unlock();
            logReaderFault("reader command step (done at once: no thread)", &e);
            fn();
            return;
        }
    }
    work.emplace_back(std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, delayMs)), std::move(fn));
    // The worker takes from the front, so the queue stays ordered by due time. A stable sort lets
    // steps due at the same moment run in the order they were queued.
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
            // Wakes early on stop, or when a step with an earlier due time is queued; the loop
            // then looks at the front again.
            workCond.wait_until(l, due, [&] { return stopWorker.load() || work.empty() || work.front().first < due; });
            continue;
        }
        auto fn = std::move(work.front().second);
        work.pop_front();
        // Released while the step runs, so that it can call schedule, which takes this same lock.
        l.unlock();
        // The thread's edge: a scheduled step that throws is given up, the reader goes on.
        try {
            fn();
        } catch (const std::exception& e) {
            logReaderFault("reader command step (the step is dropped)", &e);
        } catch (...) {
            logReaderFault("reader command step (the step is dropped)", nullptr);
        }
        // Checked before relocking: after the delete no member may be touched, and l must not own
        // the destroyed mutex when it goes out of scope.
        if (orphaned) {
            // The camera's last reference went away inside fn(): its destructor
            // handed this state to us instead of joining its own thread.
            delete this;
            return;
        }
        l.lock();
    }
}

} // namespace Sim
} // namespace GenICam
} // namespace Corvan
