// The typing engine: types received bytes into the window that has the keyboard focus.
#pragma once

#include "KeyInjector.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

// A byte queue (first in, first out) without a bound of its own.
class DataBuffer {
public:
    int append(const char* data, int count);
    int size() const { return m_bytes.size(); }
    int take(char* destination, int maximum);
    void clear() { m_bytes.clear(); }

private:
    QByteArray m_bytes;
};

// Key names of the "<VK_CTRL+VK_TAB>" syntax and their virtual-key codes.
const QMap<QString, int>& specialKeyMap();

class DataThread : public QThread {
    Q_OBJECT
public:
    static constexpr int FifoCapacity = 4096;
    static constexpr int PieceSize = 128;
    static constexpr int PieceSleepMs = 10;
    static constexpr int IdlePollMs = 20;
    static constexpr int IdlePollsBeforeTail = 5;
    static constexpr int MaxTailLength = 32; // a held tail is shorter than this
    static constexpr int MaxGroupKeys = 5;
    // Repeats of an input call the system refuses, before the event is given up.
    static constexpr int MaxInputRetries = 50;

    explicit DataThread(QObject* parent = nullptr);
    DataThread(std::shared_ptr<wendax::KeyInjector> injector, std::shared_ptr<wendax::EngineClock> clock,
               QObject* parent = nullptr);
    ~DataThread() override;

    void setSpeed(int index);
    int delay() const { return m_delay.load(); }
    // Queues what fits in the FIFO; returns how many bytes did not fit (dropped).
    int pushData(const char* data, int length);
    // Queues all bytes, waiting for room while the engine types (a sender over TCP
    // then waits too). Returns early, with the count not queued, when the engine is
    // not running or stops. Never on the GUI thread.
    int pushDataWaiting(const char* data, int length);
    // Starts the engine; a stopped engine's FIFO is emptied first, a running one keeps it.
    void startOutput();
    // Stops the engine once the piece being typed is finished; the rest is discarded.
    void stopOutput();
    // Stops the engine after the character being typed (for a quit: the piece's rest
    // and the queue are discarded).
    void abortOutput();
    int bufferedSize() const;
    // Types what is queued in the calling thread, turn by turn as the engine
    // thread does, until the queue is empty and a held tail has been typed after
    // its idle polls. For an owner without the engine thread: does nothing while
    // the thread runs, and must not overlap startOutput().
    void typeQueued();

protected:
    void run() override;

private:
    // What the engine keeps between turns.
    struct TurnState {
        QByteArray tail; // an unfinished key group (or UTF-8 sequence) held back from the last piece
        int idle = 0;    // idle polls since the last piece
    };
    // One turn: a piece taken from the queue and typed, or one idle poll.
    void turn(TurnState& state);
    void processChunk(QByteArray& tail, const QByteArray& piece);
    void outputData(const char* data, int length);
    void sendKeys(const char* data, int length);
    int sendSpecialKeys(const char* data, int length, int position);
    void sendEnterKey(char c);
    void sendCharacter(char32_t codePoint);
    bool inject(const wendax::KeyEvent* events, int count);

    std::shared_ptr<wendax::KeyInjector> m_injector;
    std::shared_ptr<wendax::EngineClock> m_clock;
    std::atomic<int> m_delay{0};
    std::atomic<bool> m_stop{true};
    std::atomic<bool> m_abort{false}; // with m_stop: the piece being typed is given up
    mutable std::mutex m_fifoMutex;
    std::condition_variable m_room; // the FIFO has room, or the engine stops
    DataBuffer m_fifo;
    bool m_reportedRefusal = false; // engine thread only
    bool m_afterReturn = false;     // engine thread only: the last byte typed was a carriage return
};
