// The simulated camera's control surface (tests, tool).
#include "SimCameraCommon.h"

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

using namespace simcam;

// Steers the simulated reader from outside its feature calls: it switches faults, drops the link,
// overrides availability, ranges, blocks and log files, and plays a second client or a
// communication peer. The overrides are stored under the camera's lock and take effect when the
// other methods next consult them, while fault flags and the two delays are atomics written
// without it. Message-channel reports go out only while reportsOpen() holds, and the sink is held
// weakly, so a client that is gone gets nothing.
void CSimulatedCamera::setFault(EFault f, bool on) { d->faults[static_cast<std::size_t>(f)] = on; }
bool CSimulatedCamera::fault(EFault f) const { return d->fault(f); }

// Going offline also drops the connection and clears the message channel register. Going online
// restores neither, so the client has to connect again. A call that changes nothing returns early
// and notifies nobody.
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
    // The sink is called after the locked scope has ended, so its handler does not run under the
    // lock taken here. A camera that was not connected sends no notice.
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
    // Removing the symbol first keeps it in the list at most once, however often it is refused,
    // and is all that lifting the refusal takes.
    list.erase(std::remove(list.begin(), list.end(), symbol), list.end());
    if (refused)
        list.push_back(symbol);
}

// A negative delay becomes 0, with which getNodeValue skips its sleep.
void CSimulatedCamera::setReadDelayMs(int ms) { d->readDelayMs = std::max(0, ms); }
void CSimulatedCamera::setPeerAnnounceDelayMs(int ms) { d->peerAnnounceDelayMs = std::max(0, ms); }
// A name without a count gives 0, and looking it up adds no entry.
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

// The override changes the limits nodeInfo reports; setNodeValue compares with the model's own.
void CSimulatedCamera::setFeatureRange(const CString& name, double minimum, double maximum)
{
    Lock l(d->lock);
    d->ranges[name] = {minimum, maximum};
}

// Skips the connection, access and refusal checks of setNodeValue: a text that can be converted
// for the feature is stored, kept if persistent, and raised as a change.
bool CSimulatedCamera::setValueFromOtherClient(const CString& name, const CString& text)
{
    Lock l(d->lock);
    const SimFeature* f = d->model->find(name);
    SimValue v = f ? d->get(*f) : SimValue();
    // An unknown name and an unusable text share this refusal. The null test comes first because
    // the conversion dereferences f.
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
    // Bytes and removed mark are kept in step: setting a block clears the mark, and removeBlock
    // drops the bytes and sets it.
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
    // Taken at each call, so replacing a file under the same name renews its creation time.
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
// Sends one peer's report as compact JSON: actionID "0" goes with ConnectionEstablished, "1" with
// ConnectionClosed. The time is a constant, so the bytes depend on the peer and the direction
// alone.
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

// A peer with the same event id, address and port is ignored, so repeated calls neither list nor
// announce it twice.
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
            // The erase invalidates the iterator, so the loop has to be left here. One match is
            // enough, as connectPeer adds no duplicates.
            d->peers.erase(it);
            d->announcePeer(peer, false);
            return;
        }
}

bool CSimulatedCamera::genicamFile(CString& name, TVector<uint8_t>& bytes) const
{
    return makeGenICamFile(*d->model, name, bytes);
}
// An absent register counts as closed, as does a value other than 1.
bool CSimulatedCamera::messageChannelOpen() const
{
    Lock l(d->lock);
    auto it = d->regs.find(kRegMessageChannel);
    return it != d->regs.end() && it->second == 1;
}

} // namespace Sim
} // namespace GenICam
} // namespace Corvan
