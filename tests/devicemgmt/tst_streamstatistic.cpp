// Display throttle and stream statistics with an injected clock.
#include "LogicProcessor/Acquisition/StreamStatistic.h"

#include <QtTest>

#include <memory>

namespace {
// The time sits behind a shared pointer, so a copy of this struct and each function handed out by
// fn() read the same value. A counter that was given the function sees every later set() or
// advance() without being given a new one.
struct FakeClock {
    std::shared_ptr<int64_t> ns = std::make_shared<int64_t>(1000);
    // Captures a copy of the pointer, not of this object, so the returned function stays valid
    // even if it outlives the FakeClock.
    NanoClock fn() const
    {
        auto p = ns;
        return [p] { return *p; };
    }
    void set(int64_t v) { *ns = v; }
    void advance(int64_t v) { *ns += v; }
};
}  // namespace

// Each test builds its own clock and its own counter or statistic, so no state passes from one
// slot to the next. Time moves only through set() and advance(), which is why rates can be
// compared as exact texts such as "30.00" instead of with tolerances for a real timer.
class TestStreamStatistic : public QObject {
    Q_OBJECT

private slots:
    // The interval is one second in nanoseconds divided by the rate, with the fraction dropped:
    // 1000000000 / 60 gives 16666666. A rate of zero or below gives 0 instead of a division by
    // zero.
    void intervalFromRate_data()
    {
        QTest::addColumn<int>("fps");
        QTest::addColumn<qulonglong>("interval");
        QTest::newRow("30") << 30 << 33333333ull;
        QTest::newRow("60") << 60 << 16666666ull;
        QTest::newRow("25") << 25 << 40000000ull;
        QTest::newRow("0") << 0 << 0ull;
        QTest::newRow("negative") << -5 << 0ull;
    }
    void intervalFromRate()
    {
        QFETCH(int, fps);
        QFETCH(qulonglong, interval);
        CDisplayCounter counter;
        // A new counter already has the 30 fps interval. This has to be read before setInterval()
        // replaces it, and throttleMarksOnePerSlot relies on that default.
        QCOMPARE(counter.interval(), 33333333ull);
        counter.setInterval(fps);
        QCOMPARE(counter.interval(), interval);
    }

    // Only "Disabled" turns the display off. A text that is not understood, or an empty one, falls
    // back to 30 rather than 0, so a damaged setting still shows pictures.
    void displayRateText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rate");
        QTest::newRow("disabled") << "Disabled" << 0;
        QTest::newRow("60") << "60 FPS" << 60;
        QTest::newRow("30") << "30 FPS" << 30;
        QTest::newRow("other") << "junk" << 30;
        QTest::newRow("missing") << "" << 30;
    }
    void displayRateText()
    {
        QFETCH(QString, text);
        QFETCH(int, rate);
        QCOMPARE(displayRateFromText(text), rate);
    }

    // 50 frames per second against a 30 fps throttle: at most one marked frame
    // per slot, and a frame is marked exactly when it lies in a later slot.
    void throttleMarksOnePerSlot()
    {
        FakeClock clock;
        CDisplayCounter counter;
        counter.setClock(clock.fn());
        counter.setDisplayRateSource([] { return 30; });
        const int64_t interval = 33333333;
        // The first frame is shown at once and its time becomes the origin of the slots, so the
        // expected slot below is worked out from the offset to this start and not from the
        // absolute clock.
        const int64_t start = 5000000;
        clock.set(start);
        QVERIFY(counter.isTimeToDisplay());
        int64_t lastMarkedSlot = 0;
        // The frame at the start counts as the first marked one. Frames come every 20 ms and slots
        // last about 33 ms, so no slot is skipped: slots 0 to 60 each get one mark and the count
        // ends at 61.
        int marked = 1;
        for (int i = 1; i <= 100; ++i) {
            clock.set(start + i * 20000000LL);
            // A slot excludes its lower edge and includes its upper one, hence the minus 1 on an
            // exact multiple. Frame 1 at 20 ms is in slot 0 and is dropped, frame 2 at 40 ms is in
            // slot 1 and is shown, frame 3 at 60 ms is still in slot 1 and is dropped. Frame 5 at
            // 100000000 ns lies 1 ns past three intervals, so it is in slot 3.
            const int64_t slot = (i * 20000000LL) / interval - (((i * 20000000LL) % interval) == 0 ? 1 : 0);
            // The call moves the counter on when it returns true, so it is made once per frame and
            // its result kept for both the comparison and the count.
            const bool shown = counter.isTimeToDisplay();
            QCOMPARE(shown, slot > lastMarkedSlot);
            if (shown) {
                lastMarkedSlot = slot;
                ++marked;
            }
        }
        // 2 s of frames: 60 slots.
        QVERIFY(marked >= 59 && marked <= 61);
    }

    void throttleBoundaryBelongsToEarlierSlot()
    {
        FakeClock clock;
        CDisplayCounter counter;
        counter.setClock(clock.fn());
        counter.setDisplayRateSource([] { return 30; });
        // The interval set here decides the pacing, not the 30 from the rate source: at 30 fps the
        // frame 100 ms later would already be due.
        counter.setInterval(10);  // 100 ms
        clock.set(1000);
        QVERIFY(counter.isTimeToDisplay());
        clock.advance(100000000);  // exactly one interval: still the first slot
        QVERIFY(!counter.isTimeToDisplay());
        // One nanosecond past the edge is enough to enter the next slot.
        clock.advance(1);
        QVERIFY(counter.isTimeToDisplay());
    }

    // Two different zeros: a display rate of 0 shows no frame at all, while an interval of 0 with
    // a nonzero rate shows every frame.
    void throttleDisabledAndZeroInterval()
    {
        FakeClock clock;
        CDisplayCounter counter;
        counter.setClock(clock.fn());
        int rate = 0;
        // The rate is captured by reference, so the later change to 30 reaches the counter without
        // a new source being set. This holds only because the counter asks the source again after
        // the change.
        counter.setDisplayRateSource([&rate] { return rate; });
        for (int i = 0; i < 5; ++i) {
            // Each step is three default intervals long, so a refusal here can only come from the
            // rate of 0 and not from the throttle.
            clock.advance(100000000);
            QVERIFY(!counter.isTimeToDisplay());
        }
        rate = 30;
        counter.setInterval(0);
        for (int i = 0; i < 5; ++i) {
            clock.advance(1);
            QVERIFY(counter.isTimeToDisplay());
        }
    }

    void acquisitionAndBandwidthTexts()
    {
        FakeClock clock;
        StreamStatistic stats;
        stats.setClock(clock.fn());
        stats.setDisplayRateSource([] { return 30; });
        // 31 frames of 1,000,000 bytes evenly over exactly one second.
        for (int i = 0; i <= 30; ++i) {
            // Multiplying before dividing keeps the rounding of one step out of the next. Frame 30
            // lands exactly 1000000000 ns after frame 0.
            clock.set(1000 + int64_t(i) * 1000000000LL / 30);
            stats.addFrameBytes(1000000);
        }
        QString acq, disp, bw;
        int64_t count = 0;
        stats.getStatistics(acq, disp, count, bw);
        // The rate is gaps over time, not frames over time: 31 frames have 30 gaps in one second,
        // so 30.00 and not 31.00.
        QCOMPARE(acq, QStringLiteral("30.00"));
        // Megabits per second, counted over the same 30 gaps: 30 * 1000000 bytes * 8 bits in one
        // second is 240.00. Counting all 31 frames would give 248.00.
        QCOMPARE(bw, QStringLiteral("240.00"));
        QCOMPARE(count, int64_t(31));
        // No frame was reported as displayed, so there is no display rate, although frames were
        // received.
        QCOMPARE(disp, QStringLiteral("N/A"));
    }

    // The shown rate is the smaller of the measured 45 and the configured rate, written without
    // decimals. A configured 0 means the display is off and gives "N/A" rather than "0".
    void displayRateCappedByConfiguration_data()
    {
        QTest::addColumn<int>("configured");
        QTest::addColumn<QString>("text");
        QTest::newRow("30") << 30 << "30";
        QTest::newRow("60") << 60 << "45";
        QTest::newRow("disabled") << 0 << "N/A";
    }
    void displayRateCappedByConfiguration()
    {
        QFETCH(int, configured);
        QFETCH(QString, text);
        FakeClock clock;
        StreamStatistic stats;
        stats.setClock(clock.fn());
        stats.setDisplayRateSource([configured] { return configured; });
        // 46 calls make 45 gaps over one second, so the measured rate is 45 before the cap.
        for (int i = 0; i <= 45; ++i) {
            clock.set(1000 + int64_t(i) * 1000000000LL / 45);
            stats.increaseVistrel();
        }
        QString acq, disp, bw;
        int64_t count = 0;
        stats.getStatistics(acq, disp, count, bw);
        QCOMPARE(disp, text);
        // Displayed frames do not add to the count of received ones.
        QCOMPARE(count, int64_t(0));
    }

    void windowAndBounds()
    {
        FakeClock clock;
        StreamStatistic stats;
        stats.setClock(clock.fn());
        stats.setDisplayRateSource([] { return 30; });
        QString acq, disp, bw;
        int64_t count = -1;
        stats.addFrameBytes(10);
        stats.getStatistics(acq, disp, count, bw);
        QCOMPARE(acq, QStringLiteral("N/A"));  // a single entry
        QCOMPARE(count, int64_t(1));
        // Old entries fall out of the 5 s window: 1 frame at t=0, then 10 fps from t=100 s.
        for (int i = 0; i < 20; ++i) {
            // Twenty frames 100 ms apart give 19 gaps in 1.9 s, which is 10.00. If the frame from
            // the start of the test were still kept, the span would be about 100 s and the rate
            // near 0.2.
            clock.set(100000000000LL + i * 100000000LL);
            stats.addFrameBytes(10);
        }
        stats.getStatistics(acq, disp, count, bw);
        QCOMPARE(acq, QStringLiteral("10.00"));
        // The count is a running total and is not cut down with the window: 1 + 20 frames.
        QCOMPARE(count, int64_t(21));
        // More than 50 frames keep at most 50 entries: 100 fps over the last 49 gaps.
        for (int i = 0; i < 200; ++i) {
            // These 200 frames take 2 s, so the 20 slower ones before them are still within 5 s.
            // Only the limit of 50 entries pushes them out. Without it the rate would be 219 gaps
            // over 3.9 s, about 56.
            clock.advance(10000000);
            stats.addFrameBytes(10);
        }
        stats.getStatistics(acq, disp, count, bw);
        QCOMPARE(acq, QStringLiteral("100.00"));
        QCOMPARE(count, int64_t(221));
    }

    // A stream that stops sending reads 0 within about a second, not its last rates.
    void ratesFallToZeroWhenFramesStop()
    {
        FakeClock clock;
        StreamStatistic stats;
        stats.setClock(clock.fn());
        stats.setDisplayRateSource([] { return 30; });
        for (int i = 0; i <= 30; ++i) {
            clock.set(1000 + int64_t(i) * 1000000000LL / 30);
            stats.addFrameBytes(1000000);
            stats.increaseVistrel();
        }
        QString acq, disp, bw;
        int64_t count = 0;
        // At 0.9 s without a frame the last rates still stand, because they are taken between
        // stored frames and not up to the present moment.
        clock.advance(900000000);
        stats.getStatistics(acq, disp, count, bw);
        QCOMPARE(acq, QStringLiteral("30.00"));
        QCOMPARE(disp, QStringLiteral("30"));
        clock.advance(200000000); // 1.1 s after the last frame
        stats.getStatistics(acq, disp, count, bw);
        QCOMPARE(acq, QStringLiteral("0.00"));
        QCOMPARE(bw, QStringLiteral("0.00"));
        QCOMPARE(disp, QStringLiteral("0"));
        // Silence sets the rates to 0 but leaves the total alone. Only reset() clears it.
        QCOMPARE(count, int64_t(31));
        QVERIFY(stats.health().silent);
        // Frames again: a rate again.
        for (int i = 0; i < 50; ++i) {
            // Fifty frames fill the whole entry limit, so neither the old frames nor the pause of
            // 1.1 s can enter the rate: 49 gaps of 40 ms give 25.00.
            clock.advance(40000000);
            stats.addFrameBytes(1000000);
        }
        stats.getStatistics(acq, disp, count, bw);
        QCOMPARE(acq, QStringLiteral("25.00"));
        QVERIFY(!stats.health().silent);
    }

    // Incomplete frames are not received images; their rate is told apart, and silence too.
    void incompleteFramesAndSilence()
    {
        FakeClock clock;
        StreamStatistic stats;
        stats.setClock(clock.fn());
        stats.setDisplayRateSource([] { return 30; });
        // The silence is timed from here when no frame has come yet, so a stream that never
        // delivers is reported as well.
        stats.reset();
        QVERIFY(!stats.health().silent); // just started
        clock.advance(1100000000);
        QVERIFY(stats.health().silent); // started, and nothing for over a second
        // 5 % loss on big frames: 1 good frame a second, 24 incomplete.
        for (int i = 0; i < 100; ++i) {
            clock.advance(40000000);
            // Frames 0, 25, 50 and 75 are good, which gives 4 good and 96 incomplete ones over 4
            // s.
            if (i % 25 == 0)
                stats.addFrameBytes(1000);
            else
                stats.addIncompleteFrame();
        }
        const StreamStatistic::SHealth h = stats.health();
        QCOMPARE(h.incomplete, int64_t(96));
        // The rate is 24 incomplete frames in each second of 25. The tolerance allows for where
        // the edges of the measured span fall within that pattern.
        QVERIFY2(qAbs(h.incompletePerSecond - 24) < 2, qPrintable(QString::number(h.incompletePerSecond)));
        QVERIFY(!h.silent);
        QString acq, disp, bw;
        int64_t count = 0;
        stats.getStatistics(acq, disp, count, bw);
        QCOMPARE(count, int64_t(4));
        // The good frames are 25 * 40 ms = 1 s apart, so three gaps over 3 s. The last of them is
        // 0.96 s old at this point, just short of the second after which the rate would read 0.
        QCOMPARE(acq, QStringLiteral("1.00"));
        clock.advance(1100000000);
        QCOMPARE(stats.health().incompletePerSecond, 0.0);
        QVERIFY(stats.health().silent);
        stats.reset();
        QCOMPARE(stats.health().incomplete, int64_t(0));
    }

    // The bandwidth is that of every byte received, good frames or not; lost frames have
    // their own rate; both read 0 a second after the stream's counts stop rising.
    void wireBandwidthAndLostFrames()
    {
        FakeClock clock;
        StreamStatistic stats;
        stats.setClock(clock.fn());
        stats.setDisplayRateSource([] { return 30; });
        stats.reset();
        // 5 MB/s on the wire, 8 frames lost a second, not one good frame.
        uint64_t bytes = 0, lost = 0;
        for (int i = 0; i < 12; ++i) {
            clock.advance(250000000);
            // The totals are running counts since the stream began, not amounts per call. The
            // statistic takes the differences itself.
            bytes += 1250000;
            lost += 2;
            stats.setStreamTotals(bytes, lost);
            stats.addIncompleteFrame();
        }
        QString acq, disp, bw;
        int64_t count = 0;
        stats.getStatistics(acq, disp, count, bw);
        // 1250000 bytes every 250 ms are 5000000 bytes per second, times 8 is 40.00 megabits. No
        // frame bytes were added at all, so this figure can come only from the stream totals.
        QCOMPARE(bw, QStringLiteral("40.00"));
        QCOMPARE(count, int64_t(0));
        StreamStatistic::SHealth h = stats.health();
        QCOMPARE(h.lost, int64_t(24));
        QVERIFY2(qAbs(h.lostPerSecond - 8) < 1, qPrintable(QString::number(h.lostPerSecond)));
        // Counts stand still: 0 after a second.
        for (int i = 0; i < 5; ++i) {
            clock.advance(250000000);
            // The calls go on with unchanged numbers for 1.25 s. The rates must fall because the
            // totals stand still, not because updates stop.
            stats.setStreamTotals(bytes, lost);
        }
        stats.getStatistics(acq, disp, count, bw);
        QCOMPARE(bw, QStringLiteral("0.00"));
        QCOMPARE(stats.health().lostPerSecond, 0.0);
        // A restarted stream counts from 0: no negative rate, the new one only.
        for (int i = 0; i < 8; ++i) {
            clock.advance(250000000);
            // The first total is 0, below the 15000000 reached before, and the lost count drops
            // from 24 to 0. Taken as plain differences these would be negative or wrap around.
            // Afterwards 250000 bytes every 250 ms give 8.00 megabits per second.
            stats.setStreamTotals(uint64_t(i) * 250000, 0);
        }
        stats.getStatistics(acq, disp, count, bw);
        QCOMPARE(bw, QStringLiteral("8.00"));
        QCOMPARE(stats.health().lostPerSecond, 0.0);
    }

    void resetClearsEverything()
    {
        FakeClock clock;
        StreamStatistic stats;
        stats.setClock(clock.fn());
        stats.setDisplayRateSource([] { return 30; });
        for (int i = 0; i < 10; ++i) {
            clock.advance(10000000);
            stats.addFrameBytes(100);
            stats.increaseVistrel();
        }
        stats.setStatusText(QStringLiteral("ERROR_STREAM_CHANNEL_ERROR"));
        QString acq, disp, bw;
        int64_t count = 0;
        stats.getStatistics(acq, disp, count, bw);
        // Shows that the values exist before the reset, so that "N/A" afterwards is the work of
        // reset() and not merely the starting state.
        QVERIFY(acq != QLatin1String("N/A"));
        QCOMPARE(stats.statusText(), QStringLiteral("ERROR_STREAM_CHANNEL_ERROR"));
        // A text that is not a known status reads back as "N/A" and does not leave the earlier
        // error standing.
        stats.setStatusText(QStringLiteral("something"));
        stats.getStatistics(acq, disp, count, bw);
        QCOMPARE(stats.statusText(), QStringLiteral("N/A"));
        stats.reset();
        stats.getStatistics(acq, disp, count, bw);
        QCOMPARE(acq, QStringLiteral("N/A"));
        QCOMPARE(disp, QStringLiteral("N/A"));
        QCOMPARE(bw, QStringLiteral("N/A"));
        QCOMPARE(count, int64_t(0));
    }
};

QTEST_MAIN(TestStreamStatistic)
#include "tst_streamstatistic.moc"
