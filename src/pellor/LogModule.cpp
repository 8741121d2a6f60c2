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

#include <dirent.h>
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

// "sdk<yyyy-mm-dd>-<pid>.log", or one of its later files ".log.<n>": the names the
// module gives its files, and the only ones the folder's bound removes.
bool isOwnLogName(const std::string& name)
{
    if (name.size() < 20 || name.compare(0, 3, "sdk") != 0 || !allDigits(name, 3, 7) || name[7] != '-' ||
        !allDigits(name, 8, 10) || name[10] != '-' || !allDigits(name, 11, 13) || name[13] != '-')
        return false;
    const size_t log = name.find(".log", 14);
    if (log == std::string::npos || !allDigits(name, 14, log))
        return false;
    const size_t end = log + 4;
    return end == name.size() || (name[end] == '.' && allDigits(name, end + 1, name.size()));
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

void CLogModule::openNewFile(bool next)
{
    deleteOldFiles();
    const time_t now = static_cast<time_t>(nowMs() / 1000);
    std::tm t {};
    localtime_r(&now, &t);
    char key[64];
    std::snprintf(key, sizeof key, "%04d-%02d-%02d-%d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  static_cast<int>(getpid()));
    const uint64_t fileLimit = gFileLimit.load();
    const int fileCount = gFileCount.load();
    std::vector<std::string> notices;
    std::string previous;
    int index = 0;
    if (next && m_file && m_dateKey == key) {
        previous = logFileName(m_dateKey, m_fileIndex);
        index = m_fileIndex + 1;
        // The set of the process and day keeps its newest files.
        if (fileCount > 0 && index >= fileCount) {
            const std::string oldest = logFileName(key, index - fileCount);
            struct stat st;
            if (::stat((m_folder + oldest).c_str(), &st) == 0 && ::unlink((m_folder + oldest).c_str()) == 0)
                notices.push_back("[WARN] Removed " + oldest + " (" + std::to_string(st.st_size) +
                                  " bytes), the oldest log file of this process and day: it keeps at most " +
                                  std::to_string(fileCount) + " files.");
        }
    } else {
        // A process and day seen before (the same process id again) goes on in its newest file.
        const std::string base = logFileName(key, 0);
        for (const tavrin::LogFileEntry& f : tavrin::listLogFiles(m_folder, [&base](const std::string& name) {
                 return name.compare(0, base.size(), base) == 0 && isOwnLogName(name);
             }))
            if (f.name.size() > base.size())
                index = std::max(index, std::atoi(f.name.c_str() + base.size() + 1));
    }
    // Room for a full new file within the folder's bound; files in use stay.
    const uint64_t folderLimit = gFolderLimit.load();
    const tavrin::LogPruneResult pruned = tavrin::pruneLogFolder(m_folder, isOwnLogName, folderLimit, fileLimit);
    const std::string prune = tavrin::describeLogPrune(pruned, folderLimit, fileLimit);
    if (!prune.empty())
        notices.push_back("[WARN] " + prune);
    const std::string name = logFileName(key, index);
    if (!previous.empty())
        writeOwnLine(__LINE__, "CLogModule::openNewFile",
                     "[INFO] This log file has reached its bound of " + std::to_string(fileLimit) +
                         " bytes: the log goes on in " + name + ".");
    closeFile();
    m_dateKey = key;
    m_fileIndex = index;
    const std::string path = m_folder + "/" + name;
    m_file = std::fopen(path.c_str(), "ae");
    if (!m_file && errno == ENOENT) {
        ::mkdir(m_folder.c_str(), 0777); // a missing "Log" folder is made
        m_file = std::fopen(path.c_str(), "ae");
    }
    if (m_file) {
        std::setvbuf(m_file, nullptr, _IOFBF, 1 << 16);
        m_openFailureReported = false;
        // Other processes leave this file alone while it is open.
        tavrin::markLogFileWritten(fileno(m_file));
        // A file of this process and day opened again goes on from its size.
        struct stat st;
        m_fileBytes = ::fstat(fileno(m_file), &st) == 0 ? uint64_t(st.st_size) : 0;
        m_fileLimit = fileLimit;
        if (!previous.empty())
            writeOwnLine(__LINE__, "CLogModule::openNewFile", "[INFO] The log goes on from " + previous + ".");
        for (const std::string& notice : notices)
            writeOwnLine(__LINE__, "CLogModule::openNewFile", notice);
    } else if (!m_openFailureReported) {
        // Said once until a file opens again; the opening is retried at every file record.
        m_openFailureReported = true;
        std::fprintf(stderr, "Pellor: cannot write the log file %s: %s\n", path.c_str(), std::strerror(errno));
        std::fflush(stderr);
    }
}

void CLogModule::deleteOldFiles()
{
    DIR* dir = opendir(m_folder.c_str());
    if (!dir)
        return;
    const int64_t limit = static_cast<int64_t>(gKeepDays.load()) * 24;
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        if (name.compare(0, 3, "sdk") != 0 || name.find(".log") == std::string::npos)
            continue;
        const std::string path = m_folder + name;
        struct stat st;
        if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
            continue;
        if (ageHours(name.substr(3, 10)) > limit && !tavrin::logFileInUse(path))
            ::unlink(path.c_str());
    }
    closedir(dir);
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
