// Display throttle and stream statistics of one device's frame path.
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QString>

#include <cstdint>
#include <functional>

// Nanoseconds on a monotonic clock; injectable for tests.
using NanoClock = std::function<int64_t()>;
// The configured display rate in frames per second (0: display disabled).
using DisplayRateSource = std::function<int()>;

// Display rate of the user configuration text: "Disabled" 0, "60 FPS" 60, else 30.
int displayRateFromText(const QString& text);
// The configured display rate of the program's configuration.
int configuredDisplayRate();

class CDisplayCounter : public QObject {
    Q_OBJECT
public:
    CDisplayCounter();

    bool isTimeToDisplay();
    void setInterval(int fps);
    uint64_t interval();

    void setClock(NanoClock clock);
    void setDisplayRateSource(DisplayRateSource source);

private:
    int64_t now() const;

    QMutex m_lock;
    uint64_t m_interval = 33333333;
    uint64_t m_firstShown = 0;
    uint64_t m_lastShown = 0;
    QElapsedTimer m_timer;
    NanoClock m_clock;
    DisplayRateSource m_rateSource;
};

class StreamStatistic : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxEntries = 50;
    static constexpr int64_t kWindowNs = 5000000000LL;
    // Rates read 0 once the newest frame is older than this.
    static constexpr int64_t kStaleNs = 1000000000LL;

    StreamStatistic();

    void reset();
    void addFrameBytes(uint32_t bytes);
    // A frame that arrived incomplete (not shown, not counted as received).
    void addIncompleteFrame();
    // The stream's totals since its start: bytes received (whole frames or not) and frames
    // lost on the way. Once given, the bandwidth is that of the bytes received.
    void setStreamTotals(uint64_t receivedBytes, uint64_t lostFrames);
    // What the rates alone do not say: incomplete frames, and no frame for a while.
    struct SHealth {
        int64_t incomplete = 0;          // since the last reset
        double incompletePerSecond = 0;  // lately; 0 a second after the last one
        bool silent = false;             // no good frame for more than a second
        int64_t lost = 0;                // frames lost since the stream's start
        double lostPerSecond = 0;        // lately; 0 a second after the last one
    };
    SHealth health();
    void setStatusText(const QString& text);
    void setStatusValue(uint64_t value);
    QString statusText();
    // Leaves the outputs as they were, and returns false, when the lock is not free within 30 ms.
    bool getStatistics(QString& acquisitionRate, QString& displayRate, int64_t& frameCount, QString& bandwidth);

    void setClock(NanoClock clock);
    void setDisplayRateSource(DisplayRateSource source);

public slots:
    void increaseVistrel();

private:
    int64_t now() const;
    int rateSourceValue() const;
    void recompute();

    QMutex m_lock;
    QList<int64_t> m_displayList;
    QList<QPair<uint32_t, int64_t>> m_acquisitionList;
    QList<int64_t> m_incompleteList;
    struct STotals {
        uint64_t bytes, lost;
        int64_t at;
    };
    QList<STotals> m_totals; // samples of the stream's totals
    int64_t m_lastLossAt = 0; // when the lost count last rose
    int64_t m_incomplete = 0;
    bool m_stale = false; // the rates were last computed for a stream that had stopped sending
    int64_t m_frameCount = 0;
    uint64_t m_statusValue = 0;
    QString m_statusText = QStringLiteral("N/A");
    bool m_dirty = true;
    QString m_acquisitionRate = QStringLiteral("N/A");
    QString m_displayRate = QStringLiteral("N/A");
    QString m_bandwidth = QStringLiteral("N/A");
    QElapsedTimer m_timer;
    int64_t m_timerBase = 0;
    int64_t m_resetAt = 0; // clock time of the last reset
    NanoClock m_clock;
    DisplayRateSource m_rateSource;
};
