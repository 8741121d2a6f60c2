/*
 * Decides which frames are due for display and turns frame arrivals into rate texts and health
 * figures. Producers append timestamped samples to short lists under a mutex; getStatistics()
 * rebuilds the texts from these lists when samples came in or went stale, then copies them out.
 * Both classes take time from now(), where an injected clock replaces the built-in timer, and they
 * call it with the lock held.
 */
#include "LogicProcessor/Acquisition/StreamStatistic.h"

#include "LogicProcessor/Core/Preferences.h"
#include "Utils/Constants.h"

#include <algorithm>
#include <cmath>

int displayRateFromText(const QString& text)
{
    // The match is exact and case-sensitive: "60 fps" falls through to 30.
    if (text == QLatin1String("Disabled"))
        return 0;
    if (text == QLatin1String("60 FPS"))
        return 60;
    return 30;
}

int configuredDisplayRate()
{
    CConfiguration* config = CConfiguration::instance();
    return config ? config->displayRate() : 30;
}

// --- CDisplayCounter

CDisplayCounter::CDisplayCounter() : QObject(nullptr)
{
    m_timer.start();
}

int64_t CDisplayCounter::now() const
{
    return m_clock ? m_clock() : m_timer.nsecsElapsed();
}

void CDisplayCounter::setClock(NanoClock clock)
{
    QMutexLocker lock(&m_lock);
    m_clock = std::move(clock);
}

void CDisplayCounter::setDisplayRateSource(DisplayRateSource source)
{
    QMutexLocker lock(&m_lock);
    m_rateSource = std::move(source);
}

void CDisplayCounter::setInterval(int fps)
{
    QMutexLocker lock(&m_lock);
    // At 30 fps the interval is 33333333 ns. An interval of 0 makes isTimeToDisplay() pass every
    // frame while display is enabled.
    if (fps <= 0)
        m_interval = 0;
    else
        m_interval = static_cast<uint64_t>((1000.0 / fps) * 1000000.0);
}

uint64_t CDisplayCounter::interval()
{
    QMutexLocker lock(&m_lock);
    return m_interval;
}

bool CDisplayCounter::isTimeToDisplay()
{
    QMutexLocker lock(&m_lock);
    // The source runs with m_lock held and must not call back into this counter, as the mutex is
    // not recursive. Here the rate decides on or off; the spacing comes from m_interval.
    const int rate = m_rateSource ? m_rateSource() : configuredDisplayRate();
    if (rate == 0)
        return false;
    const uint64_t t = static_cast<uint64_t>(now());
    // 0 stands for "nothing shown yet", so the first frame passes at once and becomes the origin
    // of the time grid used below.
    if (m_firstShown == 0 || m_lastShown == 0) {
        m_firstShown = t;
        m_lastShown = t;
        return true;
    }
    if (m_interval == 0) {
        m_lastShown = t;
        return true;
    }
    const uint64_t d = t - m_lastShown;
    // A frame is due after a full interval, or when it crosses the next slot of the grid counted
    // from the first shown frame. With a 30 ms interval and the last frame shown 40 ms after the
    // first, the phase is 10 ms; a frame 25 ms later gives 35 > 30 and is shown. Without the
    // phase, each late frame would push all later ones back and lower the average rate.
    if (d > m_interval || ((m_lastShown - m_firstShown) % m_interval) + d > m_interval) {
        m_lastShown = t;
        return true;
    }
    return false;
}

// --- StreamStatistic

StreamStatistic::StreamStatistic() : QObject(nullptr)
{
    m_timer.start();
}

int64_t StreamStatistic::now() const
{
    return m_clock ? m_clock() : m_timer.nsecsElapsed();
}

void StreamStatistic::setClock(NanoClock clock)
{
    QMutexLocker lock(&m_lock);
    m_clock = std::move(clock);
    // health() compares this with now(), so both must come from the same clock.
    m_resetAt = now();
}

int StreamStatistic::rateSourceValue() const
{
    return m_rateSource ? m_rateSource() : configuredDisplayRate();
}

void StreamStatistic::setDisplayRateSource(DisplayRateSource source)
{
    QMutexLocker lock(&m_lock);
    m_rateSource = std::move(source);
}

void StreamStatistic::reset()
{
    QMutexLocker lock(&m_lock);
    m_frameCount = 0;
    m_statusValue = 0;
    m_statusText = QStringLiteral("N/A");
    m_acquisitionRate = QStringLiteral("N/A");
    m_displayRate = QStringLiteral("N/A");
    m_bandwidth = QStringLiteral("N/A");
    m_displayList.clear();
    m_acquisitionList.clear();
    m_incompleteList.clear();
    m_incomplete = 0;
    m_totals.clear();
    m_lastLossAt = 0;
    m_stale = false;
    m_dirty = true;
    // Restarting the timer puts older timestamps in the future, which is why the sample lists are
    // emptied in the same locked step. The reset time is read after the restart for the same
    // reason.
    m_timer.restart();
    m_resetAt = now();
}

void StreamStatistic::addFrameBytes(uint32_t bytes)
{
    QMutexLocker lock(&m_lock);
    // The cap can shorten the window: at 100 fps, 50 samples span about half a second, not five.
    if (m_acquisitionList.size() >= kMaxEntries)
        m_acquisitionList.removeFirst();
    m_acquisitionList.append(qMakePair(bytes, now()));
    ++m_frameCount;
    if (m_acquisitionList.size() > 2) {
        // Two samples stay however old they are, because a rate needs a span between two times.
        while (m_acquisitionList.size() > 2 &&
               m_acquisitionList.last().second - m_acquisitionList.first().second > kWindowNs)
            m_acquisitionList.removeFirst();
    }
    m_dirty = true;
}

void StreamStatistic::addIncompleteFrame()
{
    QMutexLocker lock(&m_lock);
    if (m_incompleteList.size() >= kMaxEntries)
        m_incompleteList.removeFirst();
    m_incompleteList.append(now());
    while (m_incompleteList.size() > 2 && m_incompleteList.last() - m_incompleteList.first() > kWindowNs)
        m_incompleteList.removeFirst();
    // m_dirty stays as it is: incomplete frames feed health(), not the rate texts.
    ++m_incomplete;
}

void StreamStatistic::setStreamTotals(uint64_t receivedBytes, uint64_t lostFrames)
{
    QMutexLocker lock(&m_lock);
    const int64_t t = now();
    // A restarted stream counts from 0 again: the samples start afresh.
    if (!m_totals.isEmpty() && (receivedBytes < m_totals.last().bytes || lostFrames < m_totals.last().lost))
        m_totals.clear();
    // A loss is dated by a rise between two samples. The first sample is a baseline, so losses it
    // already contains add to the total but not to the recent rate.
    if (!m_totals.isEmpty() && lostFrames > m_totals.last().lost)
        m_lastLossAt = t;
    if (m_totals.size() >= kMaxEntries)
        m_totals.removeFirst();
    m_totals.append({receivedBytes, lostFrames, t});
    while (m_totals.size() > 2 && m_totals.last().at - m_totals.first().at > kWindowNs)
        m_totals.removeFirst();
    m_dirty = true;
}

StreamStatistic::SHealth StreamStatistic::health()
{
    SHealth h;
    QMutexLocker lock(&m_lock);
    const int64_t t = now();
    h.incomplete = m_incomplete;
    const int n = m_incompleteList.size();
    if (n > 0 && t - m_incompleteList.last() <= kStaleNs) {
        const int64_t span = t - m_incompleteList.first();
        // The span counts as at least one second, so a short burst is not blown up: 3 incomplete
        // frames within 0.2 s read as 3 per second, not 15.
        h.incompletePerSecond = span > 0 ? n * 1e9 / double(std::max<int64_t>(span, kStaleNs)) : double(n);
    }
    // Before the first good frame, silence is measured from the reset, which gives a new stream
    // one second to deliver.
    const int64_t lastGood = m_acquisitionList.isEmpty() ? m_resetAt : m_acquisitionList.last().second;
    h.silent = t - lastGood > kStaleNs;
    if (!m_totals.isEmpty()) {
        h.lost = int64_t(m_totals.last().lost);
        // 0 means no loss seen. If the count rose from 10 to 16 since a first sample 3 s ago, the
        // result is 2 per second.
        if (m_lastLossAt > 0 && t - m_lastLossAt <= kStaleNs) {
            const int64_t span = t - m_totals.first().at;
            const double n = double(m_totals.last().lost - m_totals.first().lost);
            h.lostPerSecond = n * 1e9 / double(std::max<int64_t>(span, kStaleNs));
        }
    }
    return h;
}

void StreamStatistic::increaseVistrel()
{
    QMutexLocker lock(&m_lock);
    if (m_displayList.size() >= kMaxEntries)
        m_displayList.removeFirst();
    m_displayList.append(now());
    if (m_displayList.size() > 2) {
        while (m_displayList.size() > 2 && m_displayList.last() - m_displayList.first() > kWindowNs)
            m_displayList.removeFirst();
    }
    m_dirty = true;
}

void StreamStatistic::setStatusText(const QString& text)
{
    QMutexLocker lock(&m_lock);
    m_statusText = text;
}

void StreamStatistic::setStatusValue(uint64_t value)
{
    QMutexLocker lock(&m_lock);
    m_statusValue = value;
}

QString StreamStatistic::statusText()
{
    QMutexLocker lock(&m_lock);
    return m_statusText;
}

void StreamStatistic::recompute()
{
    // Runs with m_lock held by getStatistics(). The texts start as "N/A", so a branch with too few
    // samples leaves them that way.
    m_acquisitionRate = QStringLiteral("N/A");
    m_displayRate = QStringLiteral("N/A");
    m_bandwidth = QStringLiteral("N/A");
    const int n = m_acquisitionList.size();
    // A stream that stopped sending: its rates are 0, not the last ones seen.
    m_stale = n > 0 && now() - m_acquisitionList.last().second > kStaleNs;
    if (m_stale) {
        m_acquisitionRate = QStringLiteral("0.00");
        m_bandwidth = QStringLiteral("0.00");
    } else if (n > 1) {
        const int64_t span = m_acquisitionList.last().second - m_acquisitionList.first().second;
        if (span > 0) {
            // n frames bound n - 1 intervals: 11 frames across 0.5 s give 20.00.
            m_acquisitionRate = QString::number((n - 1) * 1e9 / double(span), 'f', 2);
            double bytes = 0;
            // The first frame's bytes arrived before the span began and are left out. 10,000,000
            // bytes over 0.5 s give 160.00 megabits per second.
            for (int i = 1; i < n; ++i)
                bytes += m_acquisitionList.at(i).first;
            m_bandwidth = QString::number(bytes * 1e9 / double(span) / 1000 / 1000 * 8, 'f', 2);
        }
    }
    // Bytes received, whole frames or not, over the last two seconds of samples; 0 once none
    // came for a second.
    if (m_totals.size() > 1) {
        const int64_t t = now();
        const STotals& last = m_totals.last();
        int first = 0;
        // Skips samples more than two seconds older than the newest, but stops where two are left.
        while (first < m_totals.size() - 2 && last.at - m_totals.at(first).at > 2 * kStaleNs)
            ++first;
        const STotals& from = m_totals.at(first);
        int recent = m_totals.size() - 1; // the earliest sample with the newest count
        // Samples may keep coming with an unchanged count, so this walks back to when the bytes
        // last rose. With 5 MB at 0 s and 9 MB at 1, 2 and 2.5 s, it stops at the 1 s sample; at
        // 2.5 s that is 1.5 s old and the rate is 0.
        while (recent > 0 && m_totals.at(recent - 1).bytes == last.bytes)
            --recent;
        if (last.at > from.at) {
            const bool quiet = t - m_totals.at(recent).at > kStaleNs;
            const double rate = quiet ? 0 : double(last.bytes - from.bytes) * 1e9 / double(last.at - from.at);
            m_bandwidth = QString::number(rate / 1000 / 1000 * 8, 'f', 2);
        }
    }
    const int m = m_displayList.size();
    if (m > 0 && now() - m_displayList.last() > kStaleNs) {
        // A display that is switched off keeps "N/A"; "0" is for one that is enabled but has
        // stalled.
        if (rateSourceValue() != 0)
            m_displayRate = QStringLiteral("0");
    } else if (m > 1) {
        const int64_t span = m_displayList.last() - m_displayList.first();
        if (span > 0) {
            // Rounds to the nearest whole rate, then caps it at the configured one: a measured 31
            // with 30 configured reads "30".
            const int64_t x = static_cast<int64_t>(std::floor((m - 1) * 1e9 / double(span) + 0.5));
            const int rate = m_rateSource ? m_rateSource() : configuredDisplayRate();
            if (rate != 0)
                m_displayRate = QString::number(std::min<int64_t>(x, rate));
        }
    }
    m_dirty = false;
}

bool StreamStatistic::getStatistics(QString& acquisitionRate, QString& displayRate, int64_t& frameCount,
                                    QString& bandwidth)
{
    // The lock is taken by hand, so a return added below must unlock first.
    if (!m_lock.tryLock(30))
        return false;
    // Rates go stale by time passing, without a new sample to set m_dirty, so staleness is tested
    // on each call. With totals present the texts are rebuilt every time, since their bandwidth
    // depends on the current time too.
    const bool staleNow = !m_acquisitionList.isEmpty() && now() - m_acquisitionList.last().second > kStaleNs;
    const bool displayStale = !m_displayList.isEmpty() && now() - m_displayList.last() > kStaleNs;
    if (m_dirty || staleNow != m_stale || displayStale || !m_totals.isEmpty())
        recompute();
    // With a status value of 0 the text falls back to "N/A", except for these two, which stay
    // until replaced or reset.
    if (m_statusValue == 0 && m_statusText != QLatin1String("NOT SUPPORTED IMAGE FORMAT") &&
        m_statusText != QLatin1String("ERROR_STREAM_CHANNEL_ERROR"))
        m_statusText = QStringLiteral("N/A");
    acquisitionRate = m_acquisitionRate;
    displayRate = m_displayRate;
    frameCount = m_frameCount;
    bandwidth = m_bandwidth;
    m_lock.unlock();
    return true;
}
