/*
 * Turns queued bytes into key events. Senders append to a bounded FIFO under m_fifoMutex; the
 * engine thread, or typeQueued in the caller's thread, takes small pieces from it, holds back an
 * unfinished key group or character, and passes the rest to the log and the injector. m_stop ends
 * the loop between pieces, and together with m_abort it also ends the piece being typed. A stop
 * waits for the thread before it empties the queue, and a start clears what was queued in between.
 */
#include "DataThread.h"

#include "FileLogger.h"
#include "Utf8.h"

#include <algorithm>
#include <cstring>

using wendax::KeyEvent;

int DataBuffer::append(const char* data, int count)
{
    if (!data || count <= 0)
        return 0;
    m_bytes.append(data, count);
    return count;
}

int DataBuffer::take(char* destination, int maximum)
{
    const int n = std::min(std::max(maximum, 0), m_bytes.size());
    if (n <= 0)
        return 0;
    std::memcpy(destination, m_bytes.constData(), size_t(n));
    if (n == m_bytes.size())
        m_bytes.clear();
    else
        m_bytes.remove(0, n);
    return n;
}

const QMap<QString, int>& specialKeyMap()
{
    static const QMap<QString, int> map = {
        {QStringLiteral("VK_ALT"), wendax::VK_MENU},    {QStringLiteral("VK_SHIFT"), wendax::VK_SHIFT},
        {QStringLiteral("VK_CTRL"), wendax::VK_CONTROL}, {QStringLiteral("VK_LEFT"), wendax::VK_LEFT},
        {QStringLiteral("VK_RIGHT"), wendax::VK_RIGHT},  {QStringLiteral("VK_DOWN"), wendax::VK_DOWN},
        {QStringLiteral("VK_UP"), wendax::VK_UP},        {QStringLiteral("VK_TAB"), wendax::VK_TAB},
    };
    return map;
}

namespace {
// Filled before main runs, like the rest of the process-wide constants.
const bool specialKeyMapReady = !specialKeyMap().isEmpty();

// Length of an unfinished UTF-8 sequence at the end of data (0 when none).
int incompleteUtf8Tail(const char* data, int length)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    // Three bytes back are enough, as a UTF-8 character has at most four. With E2 82 at the end
    // (the euro sign without its AC), the first step sees a continuation byte, the second finds
    // the lead byte and the result is 2.
    for (int back = 1; back <= 3 && back <= length; ++back) {
        const unsigned char b = p[length - back];
        if ((b & 0xC0) == 0x80)
            continue; // continuation byte, look further back
        char32_t cp;
        return tavrin::decodeUtf8(p + length - back, size_t(back), cp) == tavrin::Utf8Incomplete ? back : 0;
    }
    return 0;
}
} // namespace

DataThread::DataThread(QObject* parent)
    : DataThread(wendax::createSystemKeyInjector(), std::make_shared<wendax::SystemEngineClock>(), parent)
{
}

DataThread::DataThread(std::shared_ptr<wendax::KeyInjector> injector, std::shared_ptr<wendax::EngineClock> clock,
                       QObject* parent)
    : QThread(parent), m_injector(std::move(injector)), m_clock(std::move(clock))
{
    (void)specialKeyMapReady;
    // The engine calls the clock without a check, so a null one is replaced here. A null injector
    // is allowed: inject then drops the events.
    if (!m_clock)
        m_clock = std::make_shared<wendax::SystemEngineClock>();
}

DataThread::~DataThread()
{
    stopOutput();
}

// A higher index types faster: 0 pauses 5 ms after a key, 4 pauses 1 ms. Any other index gets the
// slowest pace.
void DataThread::setSpeed(int index)
{
    static const int delays[] = {5, 4, 3, 2, 1};
    m_delay = (index >= 0 && index < 5) ? delays[index] : 5;
}

// With 4000 bytes waiting, a push of 200 queues 96 and returns 104.
int DataThread::pushData(const char* data, int length)
{
    if (!data || length <= 0)
        return 0;
    std::lock_guard<std::mutex> lock(m_fifoMutex);
    const int room = FifoCapacity - m_fifo.size();
    const int taken = room > 0 ? m_fifo.append(data, std::min(length, room)) : 0;
    return length - taken;
}

// 5000 bytes sent to an empty FIFO put in 4096 at once; the rest follows as the engine takes
// pieces of up to 128. If the engine is not running, the call returns 904 instead of waiting.
int DataThread::pushDataWaiting(const char* data, int length)
{
    if (!data || length <= 0)
        return 0;
    std::unique_lock<std::mutex> lock(m_fifoMutex);
    int done = 0;
    for (;;) {
        const int room = FifoCapacity - m_fifo.size();
        if (room > 0)
            done += m_fifo.append(data + done, std::min(length - done, room));
        if (done >= length || m_stop || !isRunning())
            break;
        m_room.wait(lock, [&] { return m_fifo.size() < FifoCapacity || m_stop; });
    }
    return length - done;
}

int DataThread::bufferedSize() const
{
    std::lock_guard<std::mutex> lock(m_fifoMutex);
    return m_fifo.size();
}

void DataThread::startOutput()
{
    // A running engine keeps what it has not typed yet; bytes queued while it was
    // stopped are stale.
    if (isRunning() && !m_stop)
        return;
    // After a stop request the old thread may still be finishing its piece, and start() does
    // nothing on a running thread.
    wait();
    {
        std::lock_guard<std::mutex> lock(m_fifoMutex);
        m_fifo.clear();
        // Must be cleared before start(), or run() would see the old stop and end at once.
        m_stop = false;
    }
    start(QThread::InheritPriority);
}

void DataThread::abortOutput()
{
    // Set before the stop, because sendKeys breaks off when it sees both flags. It is reset after
    // stopOutput has waited for the thread, so the next run types normally.
    m_abort = true;
    stopOutput();
    m_abort = false;
}

void DataThread::stopOutput()
{
    {
        // Set under the FIFO mutex, so a waiting push cannot miss it.
        std::lock_guard<std::mutex> lock(m_fifoMutex);
        m_stop = true;
        m_room.notify_all();
    }
    if (!isRunning())
        return;
    requestInterruption();
    wait();
    // Emptied after the thread has ended, so bytes pushed during the wait are discarded too.
    std::lock_guard<std::mutex> lock(m_fifoMutex);
    m_fifo.clear();
}

void DataThread::run()
{
    // The held tail lives in this call, so a stop discards it and the next run begins without it.
    TurnState state;
    m_reportedRefusal = false;
    m_afterReturn = false;
    while (!m_stop)
        turn(state);
    // The last step under the FIFO mutex: whoever takes it after the stop (stopOutput
    // does) is ordered after everything the engine did, its last key and pause included.
    std::lock_guard<std::mutex> lock(m_fifoMutex);
}

void DataThread::typeQueued()
{
    if (isRunning())
        return;
    TurnState state;
    m_reportedRefusal = false;
    m_afterReturn = false;
    m_stop = false; // refused input is repeated as in the engine thread
    // The first turn runs even with an empty queue. A held tail keeps the loop going through its
    // idle polls until turn types it.
    do {
        turn(state);
    } while (!state.tail.isEmpty() || bufferedSize() > 0);
    m_stop = true;
}

void DataThread::turn(TurnState& state)
{
    char piece[PieceSize];
    int got = 0;
    {
        // The lock covers the taking alone, so senders can fill the queue while the piece is
        // typed.
        std::lock_guard<std::mutex> lock(m_fifoMutex);
        if (m_fifo.size() > 0)
            got = m_fifo.take(piece, PieceSize);
    }
    if (got > 0) {
        m_room.notify_all();
        state.idle = 0;
        processChunk(state.tail, QByteArray(piece, got));
        m_clock->sleepMs(PieceSleepMs);
        return;
    }
    m_clock->sleepMs(IdlePollMs);
    // The count stops one past the limit, so the test below is met once per quiet spell. A tail is
    // therefore typed as it stands after five polls of 20 ms, about 100 ms without new bytes.
    if (state.idle <= IdlePollsBeforeTail)
        ++state.idle;
    if (state.idle == IdlePollsBeforeTail && !state.tail.isEmpty()) {
        outputData(state.tail.constData(), state.tail.size());
        state.tail.clear();
        state.idle = 0;
    }
}

// For "ab<VK_CT" this types "ab" and holds "<VK_CT"; the next piece "RL+VK_TAB>" completes the
// group.
void DataThread::processChunk(QByteArray& tail, const QByteArray& piece)
{
    QByteArray text = tail + piece;
    tail.clear();
    int typed = text.size();
    const int open = text.lastIndexOf('<');
    const int close = text.lastIndexOf('>');
    // An open '<' is held while fewer than 32 bytes follow from it, itself included. Beyond that
    // it is treated as plain text, which keeps the tail short.
    if (open >= 0 && close < open && text.size() - open < MaxTailLength) {
        typed = open;
    } else {
        // A character whose bytes continue in the next piece.
        typed -= incompleteUtf8Tail(text.constData(), text.size());
    }
    tail = text.mid(typed);
    if (typed > 0)
        outputData(text.constData(), typed);
}

void DataThread::outputData(const char* data, int length)
{
    FileLogger::instance().writeData(FileLogger::Info, "[INFO] The virtual keyboard outputs data:",
                                     std::string(data, size_t(length)), size_t(length));
    sendKeys(data, length);
}

void DataThread::sendKeys(const char* data, int length)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    // A plain stop lets the piece finish; both flags are needed to leave it early.
    for (int i = 0; i < length && !(m_abort && m_stop);) {
        // A reader ends its lines with CR LF: one line end, one Enter.
        const bool lineFeedOfReturn = p[i] == 10 && m_afterReturn;
        // Kept in a member because CR may end one piece and LF begin the next. The LF clears it,
        // so a second LF is typed as a character of its own.
        m_afterReturn = p[i] == 13;
        if (lineFeedOfReturn) {
            ++i;
            continue;
        }
        if (p[i] == 13) {
            sendEnterKey(char(13));
            ++i;
        } else {
            // A positive result is the distance from '<' to '>', 15 for "<VK_CTRL+VK_TAB>", so one
            // more is added to pass the '>'. On -1 the '<' is typed as a character.
            const int group = p[i] == '<' ? sendSpecialKeys(data, length, i) : -1;
            if (group > 0) {
                i += group + 1;
            } else {
                char32_t cp = p[i];
                int len = tavrin::decodeUtf8(p + i, size_t(length - i), cp);
                if (len <= 0) {
                    cp = p[i]; // not UTF-8: the Latin-1 character of the byte
                    len = 1;
                }
                sendCharacter(cp);
                i += len;
            }
        }
        m_clock->sleepMs(m_delay);
    }
}

int DataThread::sendSpecialKeys(const char* data, int length, int position)
{
    if (position < 0 || position >= length || data[position] != '<')
        return -1;
    const char* end = static_cast<const char*>(std::memchr(data + position + 1, '>', size_t(length - position - 1)));
    if (!end)
        return -1;
    const int distance = int(end - (data + position));
    if (distance < 2)
        return -1;
    const QStringList parts = QString::fromLatin1(data + position + 1, distance - 1).split(QLatin1Char('+'));
    QVector<int> keys;
    for (const QString& part : parts) {
        const auto it = specialKeyMap().constFind(part.trimmed());
        // One unknown name rejects the whole group before any key is sent, so its text is typed
        // literally.
        if (it == specialKeyMap().constEnd())
            return -1;
        keys.append(it.value());
    }
    // Keys past the fifth are left out, but the caller still skips the whole group.
    const int m = std::min(int(keys.size()), int(MaxGroupKeys));
    KeyEvent events[2 * MaxGroupKeys];
    // Presses fill the first half and releases the second: Ctrl down, Tab down, Ctrl up, Tab up.
    // The keys are thus held together, and one call passes them on.
    for (int k = 0; k < m; ++k) {
        events[k] = {KeyEvent::Key, uint32_t(keys[k]), false};
        events[m + k] = {KeyEvent::Key, uint32_t(keys[k]), true};
    }
    inject(events, 2 * m);
    return distance;
}

void DataThread::sendEnterKey(char)
{
    const KeyEvent down{KeyEvent::Key, wendax::VK_RETURN, false};
    const KeyEvent up{KeyEvent::Key, wendax::VK_RETURN, true};
    inject(&down, 1);
    inject(&up, 1);
}

void DataThread::sendCharacter(char32_t codePoint)
{
    const KeyEvent down{KeyEvent::Unicode, uint32_t(codePoint), false};
    const KeyEvent up{KeyEvent::Unicode, uint32_t(codePoint), true};
    inject(&down, 1);
    inject(&up, 1);
}

// Zero from the injector means refused for now and is tried again, up to 51 calls in all; a
// negative result ends the attempts. The first ten refusals yield the processor, later ones wait 1
// ms.
bool DataThread::inject(const KeyEvent* events, int count)
{
    if (!m_injector)
        return false;
    for (int attempt = 0; attempt <= MaxInputRetries; ++attempt) {
        const int taken = m_injector->sendInput(events, count);
        if (taken > 0) {
            m_reportedRefusal = false;
            return true;
        }
        if (taken < 0 || m_stop)
            break;
        if (attempt < 10)
            m_clock->yield();
        else
            m_clock->sleepMs(1);
    }
    // One line covers a run of refusals; the next accepted input allows a new one.
    if (!m_reportedRefusal) {
        m_reportedRefusal = true;
        FileLogger::instance().error("[ERROR] The virtual keyboard input was refused.");
    }
    return false;
}
