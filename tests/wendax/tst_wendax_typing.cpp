// The typing engine through a recording injector on virtual time.
#include "DataThread.h"
#include "FileLogger.h"
#include "TypingFakes.h"

#include <QFile>
#include <QtTest>

using Piece = QPair<qint64, QByteArray>; // virtual time of the push, bytes
// QTest data columns and QFETCH carry their values in a QVariant, so a list of pieces has to be a
// registered metatype before addColumn can take it.
Q_DECLARE_METATYPE(QList<Piece>)

namespace {

// A DataThread joined to a scripted clock and a recording injector. The member order matters:
// injector and thread are built from the members above them, and destruction runs in reverse, so
// the clock behind the injector's raw pointer is still there when the injector goes.
struct Engine {
    std::shared_ptr<ScriptedClock> clock = std::make_shared<ScriptedClock>();
    std::shared_ptr<RecordingInjector> injector = std::make_shared<RecordingInjector>(clock.get());
    DataThread thread{injector, clock};

    // Turns each piece into a clock action that pushes its bytes from outside, as a received
    // packet would. The actions capture this, so an Engine must stay where it is while any are
    // pending.
    void schedule(const QList<Piece>& pieces)
    {
        for (const Piece& p : pieces) {
            // The bytes are copied into the action because callers pass temporary lists that are
            // gone when the action runs.
            const QByteArray bytes = p.second;
            clock->at(p.first, [this, bytes] { thread.pushData(bytes.constData(), bytes.size()); });
        }
    }
    // Runs the engine until virtual time `until`, then stops it (the guard only ends a hang).
    bool runUntil(qint64 until)
    {
        // The hold is set before the thread starts; otherwise the engine could run past the
        // requested time before the clock knew where to stop.
        clock->holdAt(until);
        thread.startOutput();
        // Parking alone is not enough: the clock must also have reached the requested time. The
        // result is kept until after stopOutput, so the thread is stopped on failure too.
        const bool reached = clock->waitParked(120000) && clock->now() >= until;
        thread.stopOutput();
        return reached;
    }
};

// Virtual times of the key-down calls of typed characters and Enter.
QList<qint64> pressTimes(const RecordingInjector& injector)
{
    QList<qint64> times;
    // A call counts when it was accepted and its first event is a key-down. Refused tries and
    // key-up calls are left out, and a chord sent in one call counts once, so "ab<VK_TAB>\r" gives
    // four times.
    for (const auto& c : injector.calls())
        if (c.taken && !c.events.empty() && !c.events[0].up)
            times << c.time;
    return times;
}

// The same, counted from the first.
QList<qint64> pressOffsets(const RecordingInjector& injector)
{
    QList<qint64> times = pressTimes(injector);
    // An empty list keeps 0 here and the loop has nothing to shift. Offsets let two engines be
    // compared although their first key falls at different virtual times.
    const qint64 first = times.isEmpty() ? 0 : times.first();
    for (qint64& t : times)
        t -= first;
    return times;
}

} // namespace

// The tests build their own Engine, so they share no typing state. What they do share is the
// FileLogger singleton and typing.log, both prepared once in initTestCase.
class TestTyping : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        FileLogger::instance().setConsoleOutput(false);
        // A log left by an earlier run is removed first, since typedDataIsLoggedOnOneLine searches
        // the whole file.
        QFile::remove("typing.log");
        QVERIFY(FileLogger::instance().init("typing.log"));
        // Every typed piece on its line: these tests type far more than a second's lines.
        FileLogger::instance().setDataLinesPerSecond(1 << 30);
    }

    void syntax_data()
    {
        QTest::addColumn<QList<Piece>>("pieces");
        QTest::addColumn<QString>("expected");
        // Wraps the bytes as a single piece pushed at time 0. Rows that test a split list their
        // pieces by hand, with the second at 40, early enough to join a held tail.
        auto one = [](const QByteArray& b) { return QList<Piece>{{0, b}}; };

        QTest::newRow("characters and Enter") << one("abc\r") << "abc[ENTER]";
        QTest::newRow("chord") << one("<VK_CTRL+VK_TAB>") << "[CTRL+TAB]";
        QTest::newRow("chord in text") << one("a<VK_ALT+VK_LEFT>b") << "a[ALT+LEFT]b";
        QTest::newRow("names with spaces") << one("< VK_SHIFT + VK_TAB >") << "[SHIFT+TAB]";
        QTest::newRow("every name") << one("<VK_UP><VK_DOWN><VK_RIGHT>") << "[UP][DOWN][RIGHT]";
        // Names are matched with their case. A group that names no known key is typed as plain
        // text, brackets included.
        QTest::newRow("lower-case name") << one("<vk_tab>") << "<vk_tab>";
        QTest::newRow("empty group") << one("<>") << "<>";
        QTest::newRow("only plus") << one("<+>") << "<+>";
        QTest::newRow("trailing plus") << one("<VK_CTRL+>") << "<VK_CTRL+>";
        QTest::newRow("unknown name") << one("<VK_F1>") << "<VK_F1>";
        // A second "<" starts a new group, so "<x" goes out as text and "<VK_TAB>" is still
        // recognised.
        QTest::newRow("text before a group") << one("<x<VK_TAB>") << "<x[TAB]";
        QTest::newRow("lone closing") << one("a>b") << "a>b";
        // A chord holds at most five keys; the sixth name, VK_UP, is dropped and the rest is still
        // pressed.
        QTest::newRow("six names press five")
            << one("<VK_ALT+VK_SHIFT+VK_CTRL+VK_LEFT+VK_RIGHT+VK_UP>") << "[ALT+SHIFT+CTRL+LEFT+RIGHT]";
        QTest::newRow("group split across pieces") << QList<Piece>{{0, "x<VK_TA"}, {40, "B>y"}} << "x[TAB]y";
        QTest::newRow("split group never finished") << QList<Piece>{{0, "x<VK_TAB"}} << "x<VK_TAB";
        // "<" and 31 letters make 32 characters with no closing bracket. They come out unchanged,
        // with nothing lost or typed twice.
        QTest::newRow("long unfinished group is text")
            << one("a<" + QByteArray(31, 'z')) << QString("a<") + QString(31, 'z');
        QTest::newRow("long group split across pieces")
            << QList<Piece>{{0, "<VK_SHIFT +          VK_TA"}, {40, "B>"}} << "[SHIFT+TAB]";
        QTest::newRow("line feed is a character") << one("a\nb") << "a\nb";
        QTest::newRow("CR LF is one line end") << one("a\r\nb\r\n") << "a[ENTER]b[ENTER]";
        // The CR is typed as Enter with the first piece, so the engine has to remember it and
        // swallow an LF that opens the next one.
        QTest::newRow("CR LF split across pieces") << QList<Piece>{{0, "a\r"}, {40, "\nb"}} << "a[ENTER]b";
        QTest::newRow("blank line in CR LF") << one("a\r\n\r\nb") << "a[ENTER][ENTER]b";
        // Just the order CR, LF is merged. Here the LF is typed as a character and the CR is an
        // Enter of its own.
        QTest::newRow("LF CR stays two") << one("a\n\rb") << "a\n[ENTER]b";
        QTest::newRow("UTF-8") << one("caf\xC3\xA9 \xE2\x82\xAC") << QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC");
        // 0xC3 announces a two-byte sequence, but "(" is no continuation byte. The bytes are then
        // typed one by one as Latin-1, giving three characters.
        QTest::newRow("not UTF-8: Latin-1 per byte") << one("\xC3(\xE9") << QString::fromLatin1("\xC3(\xE9");
        QTest::newRow("UTF-8 split across pieces")
            << QList<Piece>{{0, "a\xE2\x82"}, {40, "\xAC"}} << QString::fromUtf8("a\xE2\x82\xAC");
        // 0xE2 needs two more bytes and one arrives. The unfinished start is held like an open
        // group, then typed as two Latin-1 characters.
        QTest::newRow("UTF-8 start never finished")
            << QList<Piece>{{0, "a\xE2\x82"}} << QString::fromLatin1("a\xE2\x82");
        // With 126 letters in front, the eight bytes of the group take positions 126 to 133, so
        // that the end of a piece cuts through it.
        QTest::newRow("piece boundary inside a group")
            << one(QByteArray(126, 'a') + "<VK_TAB>b") << QString(126, 'a') + "[TAB]b";
    }

    // Each row goes through the engine thread. Rows with one piece are then typed again through
    // typeQueued, which must give the same keys at the same spacing.
    void syntax()
    {
        QFETCH(QList<Piece>, pieces);
        QFETCH(QString, expected);
        Engine e;
        e.thread.setSpeed(0);
        e.schedule(pieces);
        QVERIFY(e.runUntil(2000));
        QCOMPARE(e.injector->rendered(), expected);

        // Typed in the calling thread: the same keys with the same pauses.
        if (pieces.size() == 1) {
            Engine here;
            here.thread.setSpeed(0);
            here.thread.pushData(pieces.first().second.constData(), pieces.first().second.size());
            // typeQueued works on what is already in the queue, so the push comes first. Split
            // rows are left out here because their result depends on when the second piece
            // arrives.
            here.thread.typeQueued();
            QCOMPARE(here.injector->rendered(), expected);
            QCOMPARE(pressOffsets(*here.injector), pressOffsets(*e.injector));
            QCOMPARE(here.thread.bufferedSize(), 0);
        }
    }

    void delayAfterEveryKey_data()
    {
        // The index maps to a delay of 5 minus the index, so 2 gives 3 and 4 gives 1. An index
        // outside the table, such as 7 or -1, falls back to the 5 of index 0.
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("delay");
        QTest::newRow("speed 1") << 0 << 5;
        QTest::newRow("speed 3") << 2 << 3;
        QTest::newRow("speed 5") << 4 << 1;
        QTest::newRow("out of range") << 7 << 5;
        QTest::newRow("negative") << -1 << 5;
    }

    void delayAfterEveryKey()
    {
        QFETCH(int, index);
        QFETCH(int, delay);
        Engine e;
        e.thread.setSpeed(index);
        QCOMPARE(e.thread.delay(), delay);
        e.schedule({{0, "ab<VK_TAB>\r"}});
        QVERIFY(e.runUntil(1000));
        // a, b, the group and Enter, each followed by one delay
        const QList<qint64> t = pressTimes(*e.injector);
        // The count is checked before the gaps: with fewer presses the loop would compare less
        // than intended and could still pass.
        QCOMPARE(t.size(), 4);
        for (int i = 1; i < t.size(); ++i)
            QCOMPARE(t[i] - t[i - 1], qint64(delay));
    }

    void heldTailTypedAfterFiveIdlePolls()
    {
        Engine e;
        e.thread.setSpeed(4);
        e.schedule({{0, "x<VK_TAB"}});
        QVERIFY(e.runUntil(1000));
        const QList<qint64> t = pressTimes(*e.injector);
        // The first 1 in the sum below is the delay after x at speed index 4. The held text starts
        // at t.at(1) with its "<".
        QCOMPARE(e.injector->rendered(), QString("x<VK_TAB"));
        // x at once; the held text after the piece pause and five idle polls
        QCOMPARE(t.at(1) - t.at(0), qint64(1 + DataThread::PieceSleepMs + 5 * DataThread::IdlePollMs));
    }

    void bytesArrivingDuringWaitJoinTheTail()
    {
        Engine e;
        e.thread.setSpeed(4);
        // each piece comes before five idle polls have passed
        e.schedule({{0, "<VK"}, {60, "_CT"}, {120, "RL+VK_TAB>z"}});
        // The three pieces join to "<VK_CTRL+VK_TAB>z". If the tail were given up between two of
        // them, its start would appear as text instead of a chord.
        QVERIFY(e.runUntil(1000));
        QCOMPARE(e.injector->rendered(), QString("[CTRL+TAB]z"));
    }

    void fifoKeepsAtMost4096Bytes()
    {
        Engine e;
        // 5000 bytes are 904 more than fit. The surplus is dropped at the push, and so is a later
        // single byte while the queue is full.
        const QByteArray big(5000, 'q');
        e.thread.pushData(big.constData(), big.size());
        QCOMPARE(e.thread.bufferedSize(), DataThread::FifoCapacity);
        e.thread.pushData("r", 1);
        QCOMPARE(e.thread.bufferedSize(), DataThread::FifoCapacity);
        // A null pointer or a negative length leaves the queue as it was.
        e.thread.pushData(nullptr, 5);
        e.thread.pushData("r", -3);
        QCOMPARE(e.thread.bufferedSize(), DataThread::FifoCapacity);

        e.thread.setSpeed(4);
        e.schedule({{0, big}});
        // At one unit per key 4096 characters need at least 4096 units; the rest of the 10192
        // leaves room for the pauses between pieces.
        QVERIFY(e.runUntil(4096 * 2 + 2000)); // start empties the FIFO first
        QCOMPARE(e.injector->rendered(), QString(4096, 'q'));
    }

    void refusedInputIsRepeatedThenGivenUp()
    {
        Engine e;
        e.thread.setSpeed(4);
        // Three refusals, then the key-down and the key-up of "a" are accepted: five calls for one
        // character.
        e.injector->refuse(3);
        e.schedule({{0, "a"}});
        QVERIFY(e.runUntil(500));
        QCOMPARE(e.injector->rendered(), QString("a"));
        QCOMPARE(e.injector->callCount(), 3 + 2);

        Engine never;
        never.thread.setSpeed(4);
        // -1 refuses without end. "a", "b" and "c" have a down and an up event each, which makes
        // the six events counted below, each with one first try and MaxInputRetries repeats.
        never.injector->refuse(-1);
        never.schedule({{0, "ab"}, {300, "c"}});
        QVERIFY(never.runUntil(3000));
        // each of the six events is tried a bounded number of times, and typing goes on
        QCOMPARE(never.injector->callCount(), 6 * (DataThread::MaxInputRetries + 1));

        // The same repeats when the queue is typed in the calling thread.
        Engine here;
        here.injector->refuse(3);
        here.thread.pushData("a", 1);
        here.thread.typeQueued();
        QCOMPARE(here.injector->rendered(), QString("a"));
        QCOMPARE(here.injector->callCount(), 3 + 2);
    }

    void stopReturnsWhileInputIsRefused()
    {
        // This test runs on the real clock, so the stop has to end repeats that are pausing in
        // real time.
        auto clock = std::make_shared<wendax::SystemEngineClock>();
        auto injector = std::make_shared<RecordingInjector>();
        injector->refuse(-1);
        DataThread thread(injector, clock);
        // The start comes before the push because starting empties the queue.
        thread.startOutput();
        const QByteArray text(1000, 'x');
        thread.pushData(text.constData(), text.size());
        // Waiting for a first call makes sure the stop arrives while input is being refused, not
        // before typing began.
        QTRY_VERIFY(injector->callCount() > 0);
        thread.stopOutput();
        QVERIFY(!thread.isRunning());
        QCOMPARE(thread.bufferedSize(), 0);
    }

    void stopFinishesThePieceAndDiscardsTheRest()
    {
        Engine e;
        e.thread.setSpeed(0);
        // Atomic because the clock action sets it while the test thread polls it.
        std::atomic<bool> reached{false};
        // Halfway through the first piece the test asks the engine to stop.
        e.clock->at(200, [&] {
            reached = true;
            // The action holds the engine inside the piece until the stop request is really there.
            // Without this the piece could end first and the count below would vary. At a delay of
            // 5, time 200 is about 40 characters in.
            while (!e.thread.isInterruptionRequested())
                std::this_thread::yield();
        });
        e.schedule({{0, QByteArray(1000, 'k')}});
        e.thread.startOutput();
        QTRY_VERIFY(reached.load());
        e.thread.stopOutput();
        // The piece in progress is typed to its end, so the count is exactly PieceSize although
        // 1000 bytes were queued.
        QCOMPARE(e.injector->rendered(), QString(DataThread::PieceSize, 'k'));
        QCOMPARE(e.thread.bufferedSize(), 0);
    }

    // A quit does not wait for the piece: typing ends after the character being typed.
    void abortEndsWithinThePiece()
    {
        Engine e;
        e.thread.setSpeed(0);
        std::atomic<bool> reached{false};
        e.clock->at(200, [&] {
            reached = true;
            while (!e.thread.isInterruptionRequested())
                std::this_thread::yield();
        });
        e.schedule({{0, QByteArray(1000, 'k')}});
        e.thread.startOutput();
        QTRY_VERIFY(reached.load());
        e.thread.abortOutput();
        const QString typed = e.injector->rendered();
        // The exact count is left open; what matters is that some characters were typed and the
        // piece was not finished.
        QVERIFY2(typed.size() > 0 && typed.size() < DataThread::PieceSize, qPrintable(QString::number(typed.size())));
        QCOMPARE(typed, QString(typed.size(), 'k'));
        QCOMPARE(e.thread.bufferedSize(), 0);
        // A start after it types again, whole pieces.
        e.schedule({{e.clock->now() + 10, "new"}});
        // Times are taken from the clock's present value because virtual time runs on across the
        // restart. The injector still holds the earlier text, so the new text is looked for at the
        // end.
        QVERIFY(e.runUntil(e.clock->now() + 500));
        QVERIFY(e.injector->rendered().endsWith("new"));
    }

    // A push that waits for room ends when the engine stops, and takes what fits meanwhile.
    void waitingPushEndsAtStop()
    {
        Engine e;
        e.clock->holdAt(0); // the engine parks at its first pause
        e.thread.startOutput();
        // Three times the capacity cannot fit while the engine is parked, so the push has to wait
        // with the queue full.
        const QByteArray big(3 * DataThread::FifoCapacity, 'w');
        // -1 is no possible remainder, so it shows that the push has not returned yet.
        std::atomic<int> left{-1};
        std::thread pusher([&] { left = e.thread.pushDataWaiting(big.constData(), big.size()); });
        QTRY_COMPARE(e.thread.bufferedSize(), DataThread::FifoCapacity);
        QCOMPARE(left.load(), -1); // still waiting
        e.thread.stopOutput();
        // The join comes before left is read and before big and the engine go out of scope, since
        // the pusher uses all three.
        pusher.join();
        QVERIFY(left.load() > 0 && left.load() < big.size());
        // Without a running engine nothing waits.
        QVERIFY(e.thread.pushDataWaiting(big.constData(), big.size()) >= big.size() - DataThread::FifoCapacity);
    }

    void startEmptiesTheFifo()
    {
        Engine e;
        // Pushed before the start, these bytes must not reach the injector: startOutput drops what
        // was queued for an earlier run.
        e.thread.pushData("old", 3);
        e.schedule({{0, "new"}});
        QVERIFY(e.runUntil(500));
        QCOMPARE(e.injector->rendered(), QString("new"));
    }

    void typedDataIsLoggedOnOneLine()
    {
        Engine e;
        e.schedule({{0, "L1\rforged\n[INFO] x\x01"}});
        QVERIFY(e.runUntil(500));
        QFile f("typing.log");
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray log = f.readAll();
        // CR, LF and the byte 0x01 are written as visible escapes, so one typed piece stays one
        // log line and its "[INFO] x" cannot pass for a record of its own.
        QVERIFY(log.contains(" - [INFO] The virtual keyboard outputs data:L1\\rforged\\n[INFO] x\\x01\n"));
        QVERIFY(!log.contains("\rforged"));
    }
};

// No widget is used, so a QCoreApplication without a display is enough.
QTEST_GUILESS_MAIN(TestTyping)
#include "tst_wendax_typing.moc"
