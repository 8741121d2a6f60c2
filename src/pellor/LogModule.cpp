// The log module: record queue, writer thread and dated log files.
#include "LogFileSet.h"
#include "Pellor.h"
#include "PellorInternal.h"
#include "PellorQueue.h"
#include "PellorTesting.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pellor {
namespace {

std::atomic<PellorClock> gClock{nullptr};
std::atomic<PellorDebugOutputHook> gDebugHook{nullptr};
std::atomic<PellorWriterStartHook> gWriterStartHook{nullptr};
std::atomic<LogFilterCallback> gFilter{nullptr};
std::atomic<int> gLevel{4};
std::atomic<int> gKeepDays{30};
std::atomic<uint64_t> gFileLimit{PELLOR_FILE_LIMIT_DEFAULT};
std::atomic<int> gFileCount{PELLOR_FILE_COUNT_DEFAULT};
std::atomic<uint64_t> gFolderLimit{PELLOR_FOLDER_LIMIT_DEFAULT};
std::atomic<uint64_t> gKeptLimit{PELLOR_KEPT_LINES_LIMIT_DEFAULT};
std::atomic<int> gPidForNames{0};
std::atomic<int> gStarted{0};

std::mutex& folderLock()
{
    static std::mutex m;
    return m;
}

std::string& folderSetting()
{
    static std::string folder = "./Log/";
    return folder;
}

std::string currentLogFolder()
{
    std::lock_guard<std::mutex> l(folderLock());
    return folderSetting();
}

const int kHoursUnknown = 65535;

bool debugToStderr()
{
    static const bool on = [] {
        const char* v = std::getenv("PELLOR_DEBUG_OUTPUT");
        return v && std::strcmp(v, "1") == 0;
    }();
    return on;
}

int parseDigits(const char* s, int n)
{
    int v = 0;
    for (int i = 0; i < n && s[i] >= '0' && s[i] <= '9'; ++i)
        v = v * 10 + (s[i] - '0');
    return v;
}

// Whole hours from local midnight of the "yyyy-mm-dd" date at the text's start until now.
int64_t ageHours(const std::string& text)
{
    if (text.size() < 10 || text[4] != '-' || text[7] != '-')
        return kHoursUnknown;
    std::tm t {};
    t.tm_year = parseDigits(text.c_str(), 4) - 1900;
    t.tm_mon = parseDigits(text.c_str() + 5, 2) - 1;
    t.tm_mday = parseDigits(text.c_str() + 8, 2);
    t.tm_isdst = 0;
    const time_t base = std::mktime(&t);
    if (base == static_cast<time_t>(-1))
        return kHoursUnknown;
    return (nowMs() - static_cast<int64_t>(base) * 1000) / 3600000;
}

bool allDigits(const std::string& s, size_t from, size_t to)
{
    if (from >= to || to > s.size())
        return false;
    for (size_t i = from; i < to; ++i)
        if (s[i] < '0' || s[i] > '9')
            return false;
    return true;
}

// "sdk<yyyy-mm-dd>-<pid>.log", "sdk<yyyy-mm-dd>-<pid>-<n>.log" (a second writer of the
// same name, such as a process of the same id in another pid namespace), or one of their
// later files ".log.<m>": the names the module gives its files, and the only ones the
// folder's bound and the cleanup by age remove.
bool isOwnLogName(const std::string& name)
{
    if (name.size() < 19 || name.compare(0, 3, "sdk") != 0 || !allDigits(name, 3, 7) || name[7] != '-' ||
        !allDigits(name, 8, 10) || name[10] != '-' || !allDigits(name, 11, 13) || name[13] != '-')
        return false;
    const int month = parseDigits(name.c_str() + 8, 2);
    const int day = parseDigits(name.c_str() + 11, 2);
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    const size_t log = name.find(".log", 14);
    if (log == std::string::npos || log - 14 > 20)
        return false;
    const size_t dash = name.find('-', 14);
    if (dash < log ? !allDigits(name, 14, dash) || !allDigits(name, dash + 1, log) : !allDigits(name, 14, log))
        return false;
    const size_t end = log + 4;
    return end == name.size() ||
           (name[end] == '.' && name.size() - end - 1 <= 9 && allDigits(name, end + 1, name.size()));
}

int processIdForNames()
{
    const int forced = gPidForNames.load();
    return forced > 0 ? forced : static_cast<int>(getpid());
}

// Other names a process takes for its files when another writer holds its own.
const int kKeySuffixes = 16;

// A line's kind by its message's tag; the module's own lines (notices) are none.
enum class LineKind { Other, Warn, Error };

LineKind lineKind(const std::string& line)
{
    const size_t head = line.find("] ");
    if (line.empty() || line[0] != '[' || head == std::string::npos)
        return LineKind::Other;
    const size_t text = head + 2;
    if (line.compare(text, 13, "[./LogModule ") == 0)
        return LineKind::Other;
    if (line.find("] [ERROR]", text) != std::string::npos)
        return LineKind::Error;
    if (line.find("] [WARN]", text) != std::string::npos)
        return LineKind::Warn;
    return LineKind::Other;
}

// The warning and error lines of a removed log file that go on in the newest file.
struct SKeptLines {
    struct SLine {
        uint64_t seq;  // place in the file
        int rank;      // lower ranks are kept first
        std::string text;
        bool again;    // kept before from an earlier removed file: not counted again
    };
    std::string from;    // the removed file's name
    uint64_t found = 0;  // warning and error lines it held
    std::vector<SLine> lines;

    uint64_t bytes(bool newOnly = false) const
    {
        uint64_t n = 0;
        for (const SLine& l : lines)
            n += newOnly && l.again ? 0 : l.text.size() + 1;
        return n;
    }

    // Keeps the lines of the lowest ranks within `room` bytes, of which lines not kept
    // before take at most `newRoom`; in their file's order.
    void trimTo(uint64_t room, uint64_t newRoom)
    {
        std::sort(lines.begin(), lines.end(), [](const SLine& a, const SLine& b) { return a.rank < b.rank; });
        uint64_t n = 0;
        uint64_t fresh = 0;
        std::vector<SLine> kept;
        for (SLine& l : lines) {
            const uint64_t size = l.text.size() + 1;
            if (n + size > room || (!l.again && fresh + size > newRoom))
                continue;
            n += size;
            fresh += l.again ? 0 : size;
            kept.push_back(std::move(l));
        }
        lines.swap(kept);
        std::sort(lines.begin(), lines.end(), [](const SLine& a, const SLine& b) { return a.seq < b.seq; });
    }
};

// Longest line read back from a log file; longer ones are none of the module's.
const size_t kKeptLineMax = 32 + 24 + kPrefixMax + PELLOR_MESSAGE_MAX + 2;

const char kKeptHeader[] = "] [WARN] The warning and error lines of the removed log file ";

// Reads the file open as `fd` and chooses its lines to keep within `room` bytes (`newRoom`
// for lines not kept before): its first error (the day's first, once kept), then its
// newest errors, then its newest warnings.
SKeptLines collectKeptLines(int fd, const std::string& name, uint64_t room, uint64_t newRoom)
{
    SKeptLines out;
    out.from = name;
    std::deque<SKeptLines::SLine> kinds[2];  // newest warnings, newest errors
    uint64_t kindBytes[2] = {0, 0};
    bool haveFirstError = false;
    std::string line;
    bool overlong = false;
    uint64_t seq = 0;
    uint64_t againLeft = 0;  // lines kept before, after a line that names their file
    auto take = [&] {
        const LineKind kind = overlong ? LineKind::Other : lineKind(line);
        const bool again = againLeft > 0 && kind != LineKind::Other;
        if (againLeft)
            --againLeft;
        if (kind == LineKind::Other && !overlong && line.find(kKeptHeader) != std::string::npos) {
            const size_t count = line.rfind(" follow (");
            if (count != std::string::npos)
                againLeft = std::strtoull(line.c_str() + count + 9, nullptr, 10);
        }
        if (kind != LineKind::Other) {
            ++out.found;
            if (kind == LineKind::Error && !haveFirstError) {
                haveFirstError = true;
                if (line.size() + 1 <= room)
                    out.lines.push_back({seq, 0, line, again});
            } else {
                const int k = kind == LineKind::Error ? 1 : 0;
                kinds[k].push_back({seq, 0, line, again});
                kindBytes[k] += line.size() + 1;
                while (kindBytes[k] > room && !kinds[k].empty()) {
                    kindBytes[k] -= kinds[k].front().text.size() + 1;
                    kinds[k].pop_front();
                }
            }
        }
        ++seq;
        line.clear();
        overlong = false;
    };
    if (::lseek(fd, 0, SEEK_SET) == 0) {
        std::unique_ptr<char[]> buf(new char[1 << 16]);
        for (;;) {
            const ssize_t n = ::read(fd, buf.get(), 1 << 16);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            const char* p = buf.get();
            const char* const end = p + n;
            while (p < end) {
                const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
                const size_t len = size_t((nl ? nl : end) - p);
                if (!overlong && line.size() + len <= kKeptLineMax)
                    line.append(p, len);
                else
                    overlong = true;
                if (!nl)
                    break;
                take();
                p = nl + 1;
            }
        }
        if (!line.empty())
            take();
    }
    int rank = 1;
    for (int k : {1, 0})
        for (auto it = kinds[k].rbegin(); it != kinds[k].rend(); ++it)
            out.lines.push_back({it->seq, rank++, std::move(it->text), it->again});
    out.trimTo(room, newRoom);
    return out;
}

// Shares `room` among the removed files: each gets an equal part, and what one does not
// need goes to the others.
void trimKeptLines(std::vector<SKeptLines>& kept, uint64_t room, uint64_t newRoom)
{
    std::vector<size_t> order(kept.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&kept](size_t a, size_t b) { return kept[a].bytes() < kept[b].bytes(); });
    uint64_t left = room;
    uint64_t newLeft = newRoom;
    for (size_t k = 0; k < order.size(); ++k) {
        SKeptLines& block = kept[order[k]];
        block.trimTo(left / (order.size() - k), newLeft / (order.size() - k));
        left -= std::min(left, block.bytes());
        newLeft -= std::min(newLeft, block.bytes(true));
    }
}

std::string logFileName(const std::string& dateKey, int index)
{
    return "sdk" + dateKey + ".log" + (index > 0 ? "." + std::to_string(index) : std::string());
}

// Room kept in a file for the line that says where the log goes on.
const uint64_t kNoticeRoom = 512;

} // namespace

// A record in the ring: this header, then the record text. Every
// record starts on a kAlign boundary; a record never wraps: the space left at
// the end of the ring is skipped (marked by a header of level kSkip when a
// header fits there).
struct SRecordHeader {
    uint32_t bytes;  // whole record, header and padding included
    int32_t level;
    uint32_t threadId;
    uint32_t textLen;
    int64_t ms;  // the time of the call, as nowMs
};
const size_t kAlign = 64;
const int32_t kSkip = -1;
// The ring holds this many bytes per record of the setting.
const size_t kBytesPerRecord = 256;
const size_t kLineMax = 32 + 24 + kPrefixMax + PELLOR_MESSAGE_MAX + 2;

// Writes "[file line function] " into out (kPrefixMax bytes; longer names are
// cut) and returns its length.
size_t writePrefix(char* out, const char* file, int line, const char* function)
{
    const size_t room = kPrefixMax - 16;  // the line number and the separators always fit
    size_t n = 0;
    out[n++] = '[';
    const size_t fileLen = file ? strnlen(file, room / 2) : 0;
    if (fileLen)
        std::memcpy(out + n, file, fileLen);
    n += fileLen;
    out[n++] = ' ';
    char digits[12];
    unsigned v = line < 0 ? 0u - unsigned(line) : unsigned(line);
    int d = 0;
    do {
        digits[d++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    if (line < 0)
        out[n++] = '-';
    while (d)
        out[n++] = digits[--d];
    out[n++] = ' ';
    const size_t funcLen = function ? strnlen(function, room / 2 - 1) : 0;
    if (funcLen)
        std::memcpy(out + n, function, funcLen);
    n += funcLen;
    out[n++] = ']';
    out[n++] = ' ';
    return n;
}

inline size_t alignUp(size_t n)
{
    return (n + kAlign - 1) & ~(kAlign - 1);
}

std::atomic<int> gQueueRecords{8192};

class CLogModule {
public:
    CLogModule() = default;
    ~CLogModule() { closeFile(); }

    int start();
    void stop();

private:
    struct SOverflow {
        int level;
        uint32_t threadId;
        int64_t ms;
        std::string text;
    };

    void msgWorkLoop();
    // A caller's batch, while the writer thread does not run yet; entered and left with gQueueLock held.
    void writeAsCaller(std::unique_lock<std::mutex>& lock);
    // Writes the records from m_cursor up to `end` (ring positions).
    void writeUpTo(uint64_t end);
    void writeRecord(int level, uint32_t threadId, int64_t ms, const char* text, size_t textLen);
    void flushFile();
    void fileCheck();
    void dateCheck();
    // Opens the file of today; `next`: the open file is full, the log goes on in the
    // next file of the process and day.
    void openNewFile(bool next = false);
    void deleteOldFiles();
    void closeFile();
    // A line of the module's own into the log file, past its bound too.
    void writeOwnLine(int sourceLine, const char* function, const std::string& text);
    // Takes sdk<key>.log[.<index>] for writing under its lock; -1 when it cannot,
    // `heldElsewhere` set when another writer holds it.
    int takeFile(const std::string& key, int index, bool& heldElsewhere);
    // The room left today, and at this opening, for lines kept from removed files.
    // `newRoom` for lines not kept before.
    uint64_t keptLinesRoom(const std::string& day, uint64_t& newRoom);
    // Writes the lines kept from removed files, each file's after a line naming it.
    void writeKeptLines(const std::vector<SKeptLines>& kept);

    // Preallocated record ring; positions grow without bound, offsets are modulo m_capacity.
    std::unique_ptr<unsigned char[]> m_ring;
    struct {
        void* at = nullptr;
        size_t bytes = 0;
    } m_prefault;  // whole pages of the ring the writer touches as it starts
    uint64_t m_capacity = 0;
    uint64_t m_head = 0;     // first byte still in use (gQueueLock)
    uint64_t m_tail = 0;     // end of the last record queued (gQueueLock)
    uint64_t m_cursor = 0;   // next record to write (writer, or the stopping thread after it)
    uint64_t m_publishedAt = 0;  // m_cursor when the writer last gave room back within a batch
    std::condition_variable m_dataReady;   // the writer waits for records
    std::condition_variable m_spaceFree;   // callers wait for room
    bool m_writerWaiting = false;          // gQueueLock
    // Until the writer thread runs, a caller writes the records itself (no filter
    // set): the first lines do not wait for the new thread to get a CPU.
    bool m_writerRunning = false;          // gQueueLock
    bool m_callerWriting = false;          // a caller writes a batch (gQueueLock)
    std::atomic<int> m_spaceWaiters {0};   // changed under gQueueLock
    // Records logged by the writer thread itself while the ring is full (it cannot wait for itself).
    std::deque<SOverflow> m_overflow;      // gQueueLock

    bool m_stoppedByWriter = false;
    std::atomic<int> m_stop {0};
    std::thread m_writer;
    FILE* m_file = nullptr;
    bool m_fileDirty = false;
    char m_line[kLineMax];
    const int m_checkInterval = 600;
    const std::string m_folder = currentLogFolder();
    std::string m_dateKey;
    int m_fileIndex = 0;  // of the open file in its process and day: 0 for sdk<key>.log, n for .log.n
    // Used only by the writer thread, or by the stopping thread after it.
    int m_fileCheckCounter = 0;
    int m_dateCheckCounter = 0;
    bool m_openFailureReported = false;
    bool m_writeFailureReported = false;
    // The size bound of the open file, and its bytes.
    uint64_t m_fileBytes = 0;
    uint64_t m_fileLimit = 0;
    // Bytes of lines kept from removed files on the day m_keptDay.
    std::string m_keptDay;
    uint64_t m_keptBytes = 0;

    friend void queueRecord(int, uint32_t, int64_t, const char*, size_t);
};

namespace {
// The queue lock lives for the whole process so that callers never touch a deleted module.
std::mutex gQueueLock;
std::mutex gLifecycleLock;
CLogModule* gModule = nullptr; // guarded by gQueueLock for readers, gLifecycleLock for changes
std::thread::id gWriterId;
std::once_flag gExitHookOnce;

void exitHook()
{
    // Records still queued at process exit reach the outputs.
    DestroyLogModule();
}
} // namespace

int64_t nowMs()
{
    if (PellorClock c = gClock.load(std::memory_order_acquire))
        return c();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void debugOutput(const char* text)
{
    if (PellorDebugOutputHook h = gDebugHook.load(std::memory_order_acquire))
        h(text);
    if (debugToStderr()) {
        std::fputs(text, stderr);
        std::fflush(stderr);
    }
}

bool moduleStarted()
{
    return gStarted.load(std::memory_order_acquire) != 0;
}

void queueRecord(int level, uint32_t threadId, int64_t ms, const char* text, size_t textLen)
{
    textLen = std::min<size_t>(textLen, kPrefixMax + PELLOR_MESSAGE_MAX);
    const size_t need = alignUp(sizeof(SRecordHeader) + textLen);
    std::unique_lock<std::mutex> lock(gQueueLock);
    CLogModule* m = gModule;
    if (!m || !gStarted.load(std::memory_order_relaxed))
        return;
    const bool onWriter = std::this_thread::get_id() == gWriterId;
    uint64_t skip = 0;
    for (;;) {
        const uint64_t offset = m->m_tail % m->m_capacity;
        const uint64_t room = m->m_capacity - offset;
        skip = room < need ? room : 0;
        if (m->m_capacity - (m->m_tail - m->m_head) >= skip + need)
            break;
        if (onWriter) {
            m->m_overflow.push_back({level, threadId, ms, std::string(text, textLen)});
            return;
        }
        // Full: wait for the writer, never drop. The stop waits for us too.
        ++m->m_spaceWaiters;
        m->m_spaceFree.wait(lock);
        --m->m_spaceWaiters;
    }
    if (skip) {
        if (skip >= sizeof(SRecordHeader)) {
            SRecordHeader h {};
            h.bytes = uint32_t(skip);
            h.level = kSkip;
            std::memcpy(m->m_ring.get() + m->m_tail % m->m_capacity, &h, sizeof h);
        }
        m->m_tail += skip;
    }
    unsigned char* at = m->m_ring.get() + m->m_tail % m->m_capacity;
    SRecordHeader h {};
    h.bytes = uint32_t(need);
    h.level = level;
    h.threadId = threadId;
    h.textLen = uint32_t(textLen);
    h.ms = ms;
    std::memcpy(at, &h, sizeof h);
    std::memcpy(at + sizeof h, text, textLen);
    m->m_tail += need;
    if (!m->m_writerRunning) {
        if (!m->m_callerWriting && !gFilter.load(std::memory_order_acquire))
            m->writeAsCaller(lock);
        return;
    }
    // An error record, or a ring half full, wakes a napping writer too.
    if (m->m_writerWaiting || level == PELLOR_LEVEL_ERROR || m->m_tail - m->m_head > m->m_capacity / 2) {
        m->m_writerWaiting = false;
        m->m_dataReady.notify_one();
    }
}

void CLogModule::writeAsCaller(std::unique_lock<std::mutex>& lock)
{
    m_callerWriting = true;
    // Records queued meanwhile by other callers go in the next round.
    while (!m_writerRunning && m_cursor != m_tail) {
        const uint64_t end = m_tail;
        lock.unlock();
        writeUpTo(end);
        flushFile();
        lock.lock();
        m_head = m_cursor;
        if (m_spaceWaiters.load())
            m_spaceFree.notify_all();
    }
    m_callerWriting = false;
    // The writer, or a stop, may wait for this batch to end.
    m_dataReady.notify_all();
}

int CLogModule::start()
{
    if (gStarted.load())
        return 0;
    if (!m_ring) {
        const size_t records = size_t(std::max(256, gQueueRecords.load()));
        m_capacity = records * kBytesPerRecord;
        m_ring.reset(new unsigned char[m_capacity]);
        // Every page is touched once, so the callers never fault a fresh page in:
        // the whole pages by the writer thread as it starts, where the kernel can
        // fill in pages without writing to them; else all of it now.
        const uintptr_t begin = reinterpret_cast<uintptr_t>(m_ring.get());
        const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
        const uintptr_t first = (begin + page - 1) & ~(page - 1);
        const uintptr_t last = (begin + m_capacity) & ~(page - 1);
        m_prefault = {};
        if (last > first && ::madvise(reinterpret_cast<void*>(first), page, MADV_POPULATE_WRITE) == 0) {
            std::memset(m_ring.get(), 0, first - begin);
            std::memset(reinterpret_cast<void*>(last), 0, begin + m_capacity - last);
            m_prefault = {reinterpret_cast<void*>(first), size_t(last - first)};
        } else {
            std::memset(m_ring.get(), 0, m_capacity);
        }
    }
    openNewFile();
    m_stop = 0;
    {
        // Started before the writer runs, so its own first record is kept.
        std::lock_guard<std::mutex> lock(gQueueLock);
        m_writerRunning = false;
        m_callerWriting = false;
        // Under the lock: once started, a caller writing for itself reads it.
        m_stoppedByWriter = false;
        gStarted = 1;
    }
    m_writer = std::thread([this] {
        msgWorkLoop();
        if (m_stoppedByWriter)
            delete this; // stopped from its own thread: nobody else deletes the module
    });
    std::lock_guard<std::mutex> lock(gQueueLock);
    gWriterId = m_writer.get_id();
    return 0;
}

void CLogModule::stop()
{
    {
        std::lock_guard<std::mutex> lock(gQueueLock);
        m_stop = 1;
        m_dataReady.notify_all();
    }
    const bool onWriter = m_writer.joinable() && m_writer.get_id() == std::this_thread::get_id();
    if (onWriter)
        m_writer.detach(); // called from the writer itself: it ends when this call returns
    else if (m_writer.joinable())
        m_writer.join();
    // Everything queued is written, including the records of callers that were
    // waiting for room; later callers are turned away.
    std::unique_lock<std::mutex> lock(gQueueLock);
    gStarted = 0;
    for (;;) {
        if (m_callerWriting) {
            m_dataReady.wait(lock);
            continue;
        }
        const uint64_t end = m_tail;
        std::deque<SOverflow> extra;
        extra.swap(m_overflow);
        if (m_cursor == end && extra.empty()) {
            if (m_spaceWaiters.load() == 0)
                break;
            m_head = m_cursor;
            m_spaceFree.notify_all();
            m_writerWaiting = true;
            m_dataReady.wait(lock);
            continue;
        }
        lock.unlock();
        writeUpTo(end);
        for (const SOverflow& r : extra)
            writeRecord(r.level, r.threadId, r.ms, r.text.data(), r.text.size());
        lock.lock();
        m_head = m_cursor;
        m_spaceFree.notify_all();
    }
    gWriterId = std::thread::id();
    lock.unlock();
    closeFile();
    // The writer, back from the record whose filter stopped it, ends without writing more.
    if (onWriter)
        m_stoppedByWriter = true;
}

void CLogModule::msgWorkLoop()
{
    set_thread_name("msgWorkLoop");
    if (PellorWriterStartHook h = gWriterStartHook.load(std::memory_order_acquire))
        h();
    // Callers still write for themselves meanwhile.
    if (m_prefault.bytes)
        ::madvise(m_prefault.at, m_prefault.bytes, MADV_POPULATE_WRITE);
    {
        // Known as the writer before its own first record: with the ring full, that
        // record goes to the overflow list instead of waiting for room only it can make.
        std::lock_guard<std::mutex> lock(gQueueLock);
        gWriterId = std::this_thread::get_id();
        m_writerRunning = true;
    }
    LogPrint(4, "./LogModule", 466, "CLogModule::msgWorkLoop",
             "[INFO] create msgWorkLoop source thread id [%d] success\n", static_cast<int>(thread_id()));
    std::unique_lock<std::mutex> lock(gQueueLock);
    bool napped = false;
    for (;;) {
        while (!m_stop.load() && (m_callerWriting || (m_cursor == m_tail && m_overflow.empty()))) {
            if (m_callerWriting) {
                m_dataReady.wait(lock);  // a caller still writes its batch
            } else if (!napped) {
                // After a batch the writer looks again shortly without asking the
                // callers to wake it, so a steady stream costs them no wake-up call.
                napped = true;
                m_dataReady.wait_for(lock, std::chrono::milliseconds(1));
            } else {
                m_writerWaiting = true;
                m_dataReady.wait(lock);
            }
        }
        napped = false;
        m_writerWaiting = false;
        if (m_stop.load())
            return;
        const uint64_t end = m_tail;
        std::deque<SOverflow> extra;
        extra.swap(m_overflow);
        lock.unlock();
        writeUpTo(end);
        if (m_stoppedByWriter)
            return; // a filter stopped the module: the stop wrote the rest and closed the file
        for (const SOverflow& r : extra) {
            writeRecord(r.level, r.threadId, r.ms, r.text.data(), r.text.size());
            if (m_stoppedByWriter)
                return;
        }
        // One flush per batch.
        flushFile();
        lock.lock();
        m_head = m_cursor;
        if (m_spaceWaiters.load())
            m_spaceFree.notify_all();
    }
}

void CLogModule::writeUpTo(uint64_t end)
{
    while (m_cursor < end) {
        const uint64_t offset = m_cursor % m_capacity;
        const uint64_t room = m_capacity - offset;
        if (room < sizeof(SRecordHeader)) {
            m_cursor += room;
            continue;
        }
        const unsigned char* at = m_ring.get() + offset;
        SRecordHeader h;
        std::memcpy(&h, at, sizeof h);
        // Past this record before it is written: a stop made inside it goes on from the next.
        m_cursor += h.bytes;
        if (h.level != kSkip)
            writeRecord(h.level, h.threadId, h.ms, reinterpret_cast<const char*>(at + sizeof h), h.textLen);
        if (m_stoppedByWriter)
            return;
        // Callers waiting for room get it in eighths of the ring, not only at the batch's end.
        if (m_spaceWaiters.load(std::memory_order_relaxed) && m_cursor - m_publishedAt >= m_capacity / 8) {
            m_publishedAt = m_cursor;
            std::lock_guard<std::mutex> lock(gQueueLock);
            m_head = m_cursor;
            m_spaceFree.notify_all();
        }
    }
}

void CLogModule::writeRecord(int level, uint32_t threadId, int64_t ms, const char* text, size_t textLen)
{
    const int S = gLevel.load(std::memory_order_relaxed);
    const int L = level;
    if (L > S)
        return;
    // "[time TID:n] text"; a last newline of the text becomes a space.
    char* line = m_line;
    size_t n = 0;
    line[n++] = '[';
    n += formatTime(line + n, ms);
    std::memcpy(line + n, " TID:", 5);
    n += 5;
    char digits[12];
    int d = 0;
    uint32_t v = threadId;
    do {
        digits[d++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    while (d)
        line[n++] = digits[--d];
    line[n++] = ']';
    line[n++] = ' ';
    std::memcpy(line + n, text, textLen);
    n += textLen;
    if (textLen && line[n - 1] == '\n')
        line[n - 1] = ' ';
    if (L <= 2) {
        fileCheck();
        // At the bound the log goes on in the next file; a line longer than a whole
        // file still goes into one.
        if (m_file && m_fileLimit && m_fileBytes > 0 && m_fileBytes + n + 1 + kNoticeRoom > m_fileLimit)
            openNewFile(true);
        if (m_file) {
            m_fileBytes += n + 1;
            line[n] = '\n';
            // Only this thread (or the stopping one after it) writes the file.
            if (fwrite_unlocked(line, 1, n + 1, m_file) != n + 1 && !m_writeFailureReported) {
                m_writeFailureReported = true;
                std::fprintf(stderr, "Pellor: cannot write the log file: %s\n", std::strerror(errno));
                std::fflush(stderr);
            }
            m_fileDirty = true;
            // An error record reaches the disk at once.
            if (L == PELLOR_LEVEL_ERROR)
                flushFile();
        }
    }
    if (L >= 3)
        dateCheck();
    LogFilterCallback filter = gFilter.load(std::memory_order_acquire);
    if (S != 5) {
        line[n++] = '\n';
        line[n] = '\0';
        debugOutput(line);
    } else {
        line[n] = '\0';
    }
    if (filter)
        filter(L, line, static_cast<int>(n));
}

void CLogModule::flushFile()
{
    if (m_file && m_fileDirty) {
        if (std::fflush(m_file) != 0) {
            std::clearerr(m_file);
        } else {
            m_writeFailureReported = false;
        }
        m_fileDirty = false;
    }
}

void CLogModule::fileCheck()
{
    const int before = m_fileCheckCounter++;
    if (before <= m_checkInterval && m_file)
        return;
    if (m_file) {
        m_fileCheckCounter = 0;
        if (ageHours(m_dateKey) >= 24)
            openNewFile();
    } else {
        std::lock_guard<std::mutex> lock(gQueueLock);
        openNewFile();
        m_fileCheckCounter = 0;
    }
}

void CLogModule::dateCheck()
{
    const int before = m_dateCheckCounter++;
    if (before > 600) {
        m_dateCheckCounter = 0;
        if (ageHours(m_dateKey) >= 24)
            openNewFile();
    }
}

int CLogModule::takeFile(const std::string& key, int index, bool& heldElsewhere)
{
    const std::string path = m_folder + "/" + logFileName(key, index);
    int fd = tavrin::openLogFileLocked(path, &heldElsewhere);
    if (fd < 0 && errno == ENOENT) {
        ::mkdir(m_folder.c_str(), 0777); // a missing "Log" folder is made
        fd = tavrin::openLogFileLocked(path, &heldElsewhere);
    }
    return fd;
}

uint64_t CLogModule::keptLinesRoom(const std::string& day, uint64_t& newRoom)
{
    const uint64_t limit = gKeptLimit.load();
    if (m_keptDay != day) {
        m_keptDay = day;
        m_keptBytes = 0;
    }
    newRoom = limit > m_keptBytes ? limit - m_keptBytes : 0;
    // A quarter of the day's bound at one opening, and of a file.
    uint64_t room = limit / 4;
    const uint64_t fileLimit = gFileLimit.load();
    if (fileLimit)
        room = std::min(room, fileLimit / 4);
    return room;
}

void CLogModule::writeKeptLines(const std::vector<SKeptLines>& kept)
{
    const uint64_t limit = gKeptLimit.load();
    for (const SKeptLines& block : kept) {
        if (!block.found)
            continue;
        const std::string count = std::to_string(block.lines.size()) + " of " + std::to_string(block.found);
        const std::string bounds = "the bounds of kept lines (" + std::to_string(limit) +
                                   " bytes a day, a quarter of that or of a file at one opening)";
        if (block.lines.empty())
            writeOwnLine(__LINE__, "CLogModule::openNewFile",
                         "[WARN] The removed log file " + block.from + " held " + std::to_string(block.found) +
                             " warning and error lines; none is kept: " +
                             (m_keptBytes >= limit ? "the bound of " + std::to_string(limit) +
                                                         " bytes a day of kept lines is reached."
                                                   : "none fits " + bounds + "."));
        else
            writeOwnLine(__LINE__, "CLogModule::openNewFile",
                         "[WARN] The warning and error lines of the removed log file " + block.from + " follow (" +
                             count + (block.lines.size() < block.found ? "; the others did not fit " + bounds + ")."
                                                                       : ")."));
        if (!m_file)
            return;
        for (const SKeptLines::SLine& l : block.lines) {
            if (fwrite_unlocked(l.text.data(), 1, l.text.size(), m_file) != l.text.size() ||
                fwrite_unlocked("\n", 1, 1, m_file) != 1)
                break;
            m_fileBytes += l.text.size() + 1;
            m_keptBytes += l.again ? 0 : l.text.size() + 1;
        }
        std::fflush(m_file);
    }
}

void CLogModule::openNewFile(bool next)
{
    deleteOldFiles();
    const time_t now = static_cast<time_t>(nowMs() / 1000);
    std::tm t {};
    localtime_r(&now, &t);
    char day[32];
    std::snprintf(day, sizeof day, "%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    const std::string base = std::string(day) + "-" + std::to_string(processIdForNames());
    const uint64_t fileLimit = gFileLimit.load();
    const int fileCount = gFileCount.load();
    std::vector<std::string> notices;
    // Warning and error lines of the files the bounds remove go on in the new file.
    std::vector<SKeptLines> kept;
    uint64_t keptNewRoom = 0;
    const uint64_t keptRoom = keptLinesRoom(day, keptNewRoom);
    const tavrin::LogFileRemovedHook keep = [&kept, keptRoom, keptNewRoom](const std::string& path, int fd) {
        kept.push_back(collectKeptLines(fd, path.substr(path.rfind('/') + 1), keptRoom, keptNewRoom));
        uint64_t bytes = 0;
        for (const SKeptLines& k : kept)
            bytes += k.bytes();
        if (bytes > 2 * keptRoom)
            trimKeptLines(kept, keptRoom, keptNewRoom);
    };
    std::string previous;
    std::string key = base;
    int index = 0;
    // The open file's set of today goes on in its next file.
    const bool sameSet = next && m_file && m_dateKey.compare(0, base.size(), base) == 0 &&
                         (m_dateKey.size() == base.size() || m_dateKey[base.size()] == '-');
    if (sameSet) {
        key = m_dateKey;
        previous = logFileName(m_dateKey, m_fileIndex);
        index = m_fileIndex + 1;
    }
    // Room for a full new file within the folder's bound; files in use stay. The open
    // file is counted with its buffered lines and the line that ends it.
    if (m_file)
        std::fflush(m_file);
    const uint64_t folderLimit = gFolderLimit.load();
    const uint64_t reserve = fileLimit + (m_file ? kNoticeRoom : 0);
    const tavrin::LogPruneResult pruned = tavrin::pruneLogFolder(m_folder, isOwnLogName, folderLimit, reserve, keep);
    const std::string prune = tavrin::describeLogPrune(pruned, folderLimit, reserve);
    if (!prune.empty())
        notices.push_back("[WARN] " + prune);

    // The file is taken only under its lock: a name another writer holds (a process of
    // the same id in another pid namespace) gives way to the next name of the day.
    int fd = -1;
    bool held = false;
    if (sameSet)
        fd = takeFile(key, index, held);
    if (fd < 0 && (!sameSet || held)) {
        for (int s = 1; s <= kKeySuffixes && fd < 0; ++s) {
            const std::string candidate = s == 1 ? base : base + "-" + std::to_string(s);
            if (m_file && candidate == m_dateKey)
                continue;
            // A process and day seen before (the same process id again) goes on in its newest file.
            const std::string first = logFileName(candidate, 0);
            int newest = 0;
            for (const tavrin::LogFileEntry& f : tavrin::listLogFiles(m_folder, [&first](const std::string& name) {
                     return name.compare(0, first.size(), first) == 0 && isOwnLogName(name);
                 }))
                if (f.name.size() > first.size())
                    newest = std::max(newest, std::atoi(f.name.c_str() + first.size() + 1));
            key = candidate;
            index = newest;
            fd = takeFile(key, index, held);
            if (fd < 0 && !held)
                break;
        }
    }
    const int openError = errno;
    const std::string name = logFileName(key, index);
    const std::string path = m_folder + "/" + name;
    if (!previous.empty() && fd >= 0)
        writeOwnLine(__LINE__, "CLogModule::openNewFile",
                     "[INFO] This log file has reached its bound of " + std::to_string(fileLimit) +
                         " bytes: the log goes on in " + name + ".");
    closeFile();
    // The set of the process and day keeps its newest files (the one just closed too,
    // with a bound of one file).
    if (sameSet && fd >= 0 && key == m_dateKey && fileCount > 0 && index >= fileCount) {
        const std::string oldest = logFileName(key, index - fileCount);
        struct stat st;
        if (::stat((m_folder + oldest).c_str(), &st) == 0 && tavrin::removeLogFileIfUnused(m_folder + oldest, keep))
            notices.insert(notices.begin(),
                           "[WARN] Removed " + oldest + " (" + std::to_string(st.st_size) +
                               " bytes), the oldest log file of this process and day: it keeps at most " +
                               std::to_string(fileCount) + " files.");
    }
    trimKeptLines(kept, keptRoom, keptNewRoom);
    m_dateKey = key;
    m_fileIndex = index;
    if (fd >= 0) {
        m_file = ::fdopen(fd, "a");
        if (!m_file)
            ::close(fd);
    }
    if (m_file) {
        std::setvbuf(m_file, nullptr, _IOFBF, 1 << 16);
        m_openFailureReported = false;
        // A file of this process and day opened again goes on from its size.
        struct stat st;
        m_fileBytes = ::fstat(fileno(m_file), &st) == 0 ? uint64_t(st.st_size) : 0;
        m_fileLimit = fileLimit;
        if (!previous.empty())
            writeOwnLine(__LINE__, "CLogModule::openNewFile", "[INFO] The log goes on from " + previous + ".");
        for (const std::string& notice : notices)
            writeOwnLine(__LINE__, "CLogModule::openNewFile", notice);
        writeKeptLines(kept);
    } else if (!m_openFailureReported) {
        // Said once until a file opens again; the opening is retried at every file record.
        m_openFailureReported = true;
        std::fprintf(stderr, "Pellor: cannot write the log file %s: %s\n", path.c_str(),
                     held ? "every name of this process and day is held by other writers" : std::strerror(openError));
        std::fflush(stderr);
    }
}

void CLogModule::deleteOldFiles()
{
    // Only the module's own names: a name without a date it can read is another's file.
    const int64_t limit = static_cast<int64_t>(gKeepDays.load()) * 24;
    for (const tavrin::LogFileEntry& f : tavrin::listLogFiles(m_folder, isOwnLogName))
        if (ageHours(f.name.substr(3, 10)) > limit)
            tavrin::removeLogFileIfUnused(m_folder + f.name);
}

void CLogModule::writeOwnLine(int sourceLine, const char* function, const std::string& text)
{
    if (!m_file)
        return;
    char prefix[kPrefixMax];
    const size_t prefixLen = writePrefix(prefix, "./LogModule", sourceLine, function);
    char time[32];
    const size_t timeLen = formatTime(time, nowMs());
    std::string out = "[" + std::string(time, timeLen) + " TID:" + std::to_string(thread_id()) + "] " +
                      std::string(prefix, prefixLen) + text + "\n";
    if (fwrite_unlocked(out.data(), 1, out.size(), m_file) == out.size())
        m_fileBytes += out.size();
    std::fflush(m_file);
}

void CLogModule::closeFile()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
        m_fileDirty = false;
    }
}

} // namespace pellor

using pellor::CLogModule;

extern "C" {

int InitLogModule()
{
    std::lock_guard<std::mutex> life(pellor::gLifecycleLock);
    std::call_once(pellor::gExitHookOnce, [] { std::atexit(pellor::exitHook); });
    if (!pellor::gModule) {
        CLogModule* m = new CLogModule;
        std::lock_guard<std::mutex> lock(pellor::gQueueLock);
        pellor::gModule = m;
    }
    return pellor::gModule->start();
}

int DestroyLogModule()
{
    std::lock_guard<std::mutex> life(pellor::gLifecycleLock);
    CLogModule* m = pellor::gModule;
    if (!m)
        return 1;
    bool onWriter = false;
    {
        std::lock_guard<std::mutex> lock(pellor::gQueueLock);
        onWriter = pellor::gWriterId == std::this_thread::get_id();
    }
    m->stop();
    {
        std::lock_guard<std::mutex> lock(pellor::gQueueLock);
        pellor::gModule = nullptr;
    }
    if (!onWriter)
        delete m; // stopped from the writer: its thread deletes the module when it ends
    return 0;
}

void LogPrint(int level, const char* file, int line, const char* function, const char* format, ...)
{
    if (!pellor::moduleStarted())
        return;
    // "[file line function] message", formatted once into this fixed buffer.
    char text[pellor::kPrefixMax + PELLOR_MESSAGE_MAX];
    const size_t prefix = pellor::writePrefix(text, file, line, function);
    char* message = text + prefix;
    message[0] = '\0';
    if (format) {
        va_list ap;
        va_start(ap, format);
        std::vsnprintf(message, PELLOR_MESSAGE_MAX, format, ap);
        va_end(ap);
    }
    const size_t textLen = prefix + std::strlen(message);
    const int64_t ms = pellor::nowMs();
    const uint32_t tid = thread_id();
    if (pellor::gLevel.load(std::memory_order_relaxed) == 5) {
        char time[32];
        const size_t timeLen = pellor::formatTime(time, ms);
        const std::string out = "[" + std::string(time, timeLen) + " TID:" + std::to_string(tid) + "] " +
                                std::string(text, textLen);
        pellor::debugOutput(out.c_str());
    }
    pellor::queueRecord(level, tid, ms, text, textLen);
}

int LogPrintToBuf(char* buffer, const char* format, ...)
{
    if (!buffer || !format)
        return 0;
    va_list ap;
    va_start(ap, format);
    const int n = std::vsnprintf(buffer, PELLOR_MESSAGE_MAX, format, ap);
    va_end(ap);
    if (n < 0)
        return n;
    return n < PELLOR_MESSAGE_MAX ? n : PELLOR_MESSAGE_MAX - 1;
}

void LogPrintf() {}

void setLogLevel(int level)
{
    pellor::gLevel.store(level);
}

void RegisterLogFilter(LogFilterCallback filter)
{
    pellor::gFilter.store(filter, std::memory_order_release);
}

void pellorSetClock(PellorClock clock)
{
    pellor::gClock.store(clock, std::memory_order_release);
}

void pellorSetDebugOutputHook(PellorDebugOutputHook hook)
{
    pellor::gDebugHook.store(hook, std::memory_order_release);
}

void pellorSetWriterStartHook(PellorWriterStartHook hook)
{
    pellor::gWriterStartHook.store(hook, std::memory_order_release);
}

void pellorSetProcessIdForNames(int pid)
{
    pellor::gPidForNames.store(pid);
}

} // extern "C"

void setLogQueueSize(int records)
{
    pellor::gQueueRecords.store(records);
}

void setLogSaveDate(int days)
{
    pellor::gKeepDays.store(days);
}

void setLogFileSizeLimit(uint64_t bytes)
{
    pellor::gFileLimit.store(bytes);
}

uint64_t logFileSizeLimit()
{
    return pellor::gFileLimit.load();
}

void setLogFileCount(int files)
{
    pellor::gFileCount.store(std::max(0, files));
}

void setLogFolderSizeLimit(uint64_t bytes)
{
    pellor::gFolderLimit.store(bytes);
}

void setLogKeptLinesLimit(uint64_t bytes)
{
    pellor::gKeptLimit.store(bytes);
}

void setLogFolder(const std::string& folder)
{
    std::string f = folder.empty() ? std::string("./Log/") : folder;
    if (f.back() != '/')
        f += '/';
    std::lock_guard<std::mutex> l(pellor::folderLock());
    pellor::folderSetting() = f;
}

std::string logFolder()
{
    return pellor::currentLogFolder();
}
