// Reports of the simulated reader on its message channel: scores while "AutoTune"
// runs, one tuning report when "AutoTune", "CodeTrain" or "AutoLight" ends, one
// trigger-input report per software trigger, one output report per triggered read in
// the test mode, and the peers announced again when
// "RefleshLinkMsg" is written true.
#include "SimCameraImpl.h"
#include "SimStream.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <ctime>

namespace Corvan {
namespace GenICam {
namespace Sim {

namespace {
using Lock = std::lock_guard<std::recursive_mutex>;

constexpr uint16_t kScoreEventId = 16;
// Shared by the closing report of a tuning run and the output reports of the test mode.
constexpr uint16_t kTuningReportId = 20;
constexpr uint16_t kTriggerReportId = 21;
constexpr std::size_t kMaxReportedCodes = 8;
constexpr int kCodesInView = 2; // codes of the scene a tuning run reads without an earlier read
// Scores the reader reaches while it tunes; the last is the score it ends with.
constexpr int kTuneScores[] = {64, 81, 93};

// Decides which commands get a closing report; scores along the way are limited further to
// "AutoTune" in tuningStarted.
bool isTuningCommand(const CString& name) { return name == "AutoTune" || name == "CodeTrain" || name == "AutoLight"; }

QString text(const CString& s) { return QString::fromStdString(s); }

// Takes the first grade found, trying iso15416, then iso15415, then dpm. An ungraded code gets the
// fallback, which is the final tuning score in tuning reports and 0 in output reports.
int codeScore(const SReadCode& c, int fallback)
{
    if (!c.iso15416.empty())
        return c.iso15416.front().score;
    if (!c.iso15415.empty())
        return c.iso15415.front().score;
    if (!c.dpm.empty())
        return c.dpm.front().score;
    return fallback;
}

void send(const CSimulatedCamera::Impl& d, uint16_t eventId, const QJsonObject& o)
{
    const QByteArray bytes = QJsonDocument(o).toJson(QJsonDocument::Compact);
    // The sink is held weakly; if its owner has released it, the message is dropped.
    if (auto s = d.sink.lock())
        s->onMessageChannel(eventId, TVector<uint8_t>(bytes.begin(), bytes.end()));
}
} // namespace

bool CSimulatedCamera::Impl::reportsOpen() const
{
    // Only the exact value 1 opens the channel; a register that does not exist counts as closed.
    auto it = regs.find(kRegMessageChannel);
    return connected && it != regs.end() && it->second == 1;
}

CString CSimulatedCamera::Impl::clockText(int offsetMinutes) const
{
    const int64_t us = clockNowUs();
    // Rounds towards the earlier second for times before 1970 too: -1 microsecond gives second -1,
    // where plain division would give 0. The offset is added before the UTC conversion, so 90
    // minutes shifts the text by 5400 seconds.
    const time_t secs =
        static_cast<time_t>((us >= 0 ? us / 1000000 : (us - 999999) / 1000000) + int64_t(offsetMinutes) * 60);
    struct tm parts {};
    char out[40] = {0};
    // A time that cannot be converted or formatted yields an empty text.
    if (!gmtime_r(&secs, &parts) || std::strftime(out, sizeof(out), "%Y-%m-%d %H:%M:%S", &parts) == 0)
        return CString();
    return out;
}

void CSimulatedCamera::Impl::tuningStarted(const SimFeature& command, const std::weak_ptr<CSimulatedCamera>& weak)
{
    if (command.name != "AutoTune")
        return;
    // One interval in, the reader announces the run (an update of "AutoTune" while it
    // runs); then one score per interval while it still runs (completion register set).
    // A cancelled run sends nothing more.
    const uint64_t running = command.completionRegister;
    // Captured now, so that a later cancelCommands can be told apart from this run still going on.
    const uint64_t epoch = cancelEpoch;
    const int steps = int(sizeof(kTuneScores) / sizeof(kTuneScores[0]));
    for (int k = 0; k <= steps; ++k) {
        const int score = k == 0 ? -1 : kTuneScores[k - 1];
        // All messages are queued at once: with an interval of 500 ms the announcement comes at
        // 500 and the scores 64, 81 and 93 at 1000, 1500 and 2000. The weak pointer keeps queued
        // callbacks from holding a released camera alive.
        schedule(scoreIntervalMs * (k + 1), [weak, score, running, epoch] {
            auto self = weak.lock();
            if (!self)
                return;
            Lock l(self->d->lock);
            // Conditions are checked when the callback fires, as the channel may have closed or
            // the run ended since. The register alone is not enough: after a cancel, a new run
            // sets it again and the old callbacks would report into it. A command without a
            // completion register relies on the epoch only.
            if (!self->d->reportsOpen() || self->d->cancelEpoch != epoch
                || (running && self->d->regs[running] == 0))
                return;
            if (score < 0) {
                self->d->raise({"AutoTune"});
                return;
            }
            const QJsonObject content{{"score", QString::number(score)}};
            send(*self->d, kScoreEventId,
                 QJsonObject{{"evtID", kScoreEventId},
                             {"evtTime", text(self->d->clockText())},
                             {"evtName", "AutoTuneScore"},
                             {"evtContent", content}});
        });
    }
}

void CSimulatedCamera::Impl::tuningFinished(const CString& command, const TVector<CString>& set, int tookMs,
                                            const TVector<SReadCode>* looked)
{
    if (!isTuningCommand(command) || !reportsOpen())
        return;
    QJsonArray result;
    // Values are read back from the camera, so the report shows what was stored after rounding and
    // clamping.
    for (const CString& name : set) {
        const SimFeature* f = model->find(name);
        if (f)
            result.append(text(name + ":" + valueToText(*f, get(*f))));
    }
    // What the command's search read last; else the codes of the reader's last read;
    // without one, what it sees of the scene.
    const int finalScore = kTuneScores[sizeof(kTuneScores) / sizeof(kTuneScores[0]) - 1];
    QJsonArray codes;
    // A search that read nothing passes an empty list, not null; the fallbacks below are then
    // skipped and the report says NoRead.
    if (looked)
        for (const SReadCode& c : *looked)
            if (std::size_t(codes.size()) < kMaxReportedCodes)
                codes.append(QJsonArray{text("CRD:" + c.text), QString("CRS:%1").arg(codeScore(c, finalScore))});
    // Walks from the newest result back and stops at the first one that contributes codes, so
    // reads without codes are passed over.
    for (auto it = results.rbegin(); !looked && it != results.rend() && codes.isEmpty(); ++it)
        for (const TVector<SReadCode>* group : {&it->bar, &it->matrix})
            for (const SReadCode& c : *group)
                if (std::size_t(codes.size()) < kMaxReportedCodes)
                    codes.append(QJsonArray{text("CRD:" + c.text), QString("CRS:%1").arg(codeScore(c, finalScore))});
    if (!looked && codes.isEmpty())
        for (const SceneCodeDef& c : Scene::defaultCodes(id.serialNumber))
            if (codes.size() < kCodesInView)
                codes.append(QJsonArray{text("CRD:" + c.text), QString("CRS:%1").arg(finalScore)});
    QString method, target;
    outputChannel(method, target);
    // Entries follow the changed settings in a fixed order: time taken, read result, channel,
    // target.
    result.append(QStringLiteral("TTS:%1ms").arg(tookMs));
    result.append(codes.isEmpty() ? QStringLiteral("ROP:NoRead") : QStringLiteral("ROP:OK"));
    result.append(QStringLiteral("CM:") + method);
    result.append(QStringLiteral("CT:") + target);
    send(*this, kTuningReportId, QJsonObject{{"Time", text(clockText())}, {"Result", result}, {"Code", codes}});
}

void CSimulatedCamera::Impl::outputReported(const SReadResult& r)
{
    const SimFeature* mode = model->find("DeviceRunningMode");
    // Reports are sent only while DeviceRunningMode is 1 and the channel is open.
    if (!mode || get(*mode).i != 1 || !reportsOpen())
        return;
    QJsonArray codes;
    for (const TVector<SReadCode>* group : {&r.bar, &r.matrix})
        for (const SReadCode& c : *group)
            if (std::size_t(codes.size()) < kMaxReportedCodes)
                codes.append(QJsonArray{text("CRD:" + c.text), QString("CRS:%1").arg(codeScore(c, 0))});
    QString method, target;
    outputChannel(method, target);
    const QString status = text(r.status);
    QJsonArray result;
    // Adds both times in 64 bits and rounds up to whole milliseconds: 1200 and 300 microseconds
    // give 2499 / 1000 = 2 ms, exactly 1000 stays 1 ms.
    result.append(QStringLiteral("TTS:%1ms").arg((uint64_t(r.barTimeUs) + r.matrixTimeUs + 999) / 1000));
    // Missing codes decide first, whatever the status says; "Complete" becomes OK and any other
    // status is passed on as it stands.
    result.append(QStringLiteral("ROP:") + (codes.isEmpty() ? QStringLiteral("NoRead")
                                                             : status == QLatin1String("Complete") ? QStringLiteral("OK")
                                                                                                  : status));
    result.append(QStringLiteral("CM:") + method);
    result.append(QStringLiteral("CT:") + target);
    send(*this, kTuningReportId, QJsonObject{{"Time", text(clockText())}, {"Result", result}, {"Code", codes}});
}

void CSimulatedCamera::Impl::outputChannel(QString& method, QString& target) const
{
    struct Channel {
        const char* feature;
        const char* method;
        uint16_t firstEvent, lastEvent;
    };
    // Table order is priority: the first enabled channel is reported even if others are on as
    // well. A range of 0xFFFF to 0 contains no event, so those channels never get a target.
    const Channel channels[] = {{"TransferEnable", "TCP", 0, 1}, {"UartEnable", "Serial", 0xFFFF, 0},
                                {"PLCEnable", "PLC", 2, 14}, {"NBEnable", "NetBuilding", 0xFFFF, 0}};
    method = QStringLiteral("None");
    target.clear();
    for (const Channel& ch : channels) {
        const SimFeature* f = model->find(ch.feature);
        if (!f || !f->implemented || get(*f).i == 0)
            continue;
        method = QLatin1String(ch.method);
        // Takes the first peer whose event lies in the channel's range; event 9 is left out
        // although it falls within 2 to 14.
        for (const SPeer& p : peers)
            if (p.eventId >= ch.firstEvent && p.eventId <= ch.lastEvent && p.eventId != 9) {
                target = QStringLiteral("%1:%2").arg(text(p.ip)).arg(p.port);
                break;
            }
        // Ends the search even when no peer matched, leaving the method named and the target
        // empty.
        break;
    }
}

void CSimulatedCamera::Impl::triggerReported(bool accepted)
{
    if (!reportsOpen())
        return;
    const SimFeature* type = model->find("TriggerType");
    // TS is 0 for an accepted trigger and 1 for a refused one; a model without TriggerType sends
    // an empty TM.
    const QJsonObject input{{"TF", "Software"},
                            {"TM", type ? text(valueToText(*type, get(*type))) : QString()},
                            {"TS", accepted ? 0 : 1}};
    send(*this, kTriggerReportId, QJsonObject{{"Time", text(clockText())}, {"TriggerInput", input}});
}

void CSimulatedCamera::setTuneScoreIntervalMs(int ms)
{
    Lock l(d->lock);
    // Negative values become 0. The interval is read when a run starts, so messages already queued
    // keep their times.
    d->scoreIntervalMs = std::max(0, ms);
}

void CSimulatedCamera::Impl::linksRefreshed()
{
    for (const SPeer& peer : peers)
        announcePeer(peer, true);
}

} // namespace Sim
} // namespace GenICam
} // namespace Corvan
