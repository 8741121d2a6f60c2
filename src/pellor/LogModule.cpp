// The log module: record queue, writer thread and dated log files.
#include "Pellor.h"
#include "PellorInternal.h"
#include "PellorTesting.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <thread>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pellor {
namespace {

std::atomic<PellorClock> gClock{nullptr};
std::atomic<PellorDebugOutputHook> gDebugHook{nullptr};
std::atomic<LogFilterCallback> gFilter{nullptr};
std::atomic<int> gLevel{4};
std::atomic<int> gKeepDays{30};
std::atomic<int> gStarted{0};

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

} // namespace

class CLogModule {
public:
    CLogModule() = default;
    ~CLogModule() { closeFile(); }

    int start();
    void stop();
    void append(SLogRecord&& record);

private:
    void msgWorkLoop();
    void writeRecord(const SLogRecord& record);
    void fileCheck();
    void dateCheck();
    void openNewFile();
    void deleteOldFiles();
    void closeFile();

    std::deque<SLogRecord> m_queue;
    // The writer's current batch; `m_batchNext` is the next record to write. A stop
    // called on the writer itself writes the rest of it before the queue.
    std::deque<SLogRecord> m_batch;
    size_t m_batchNext = 0;
    bool m_stoppedByWriter = false;
    PellorEventHandle m_wake = nullptr;
    std::atomic<int> m_stop {0};
    std::thread m_writer;
    FILE* m_file = nullptr;
    const int m_checkInterval = 600;
    const std::string m_folder = "./Log/";
    std::string m_dateKey;
    // Used only by the writer thread, or by the stopping thread after it.
    int m_fileCheckCounter = 0;
    int m_dateCheckCounter = 0;
    bool m_openFailureReported = false;

    friend void queueRecord(SLogRecord&& record);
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

void queueRecord(SLogRecord&& record)
{
    std::lock_guard<std::mutex> lock(gQueueLock);
    if (gModule && gStarted.load(std::memory_order_relaxed)) {
        // The writer takes the whole queue at each wake, so one signal per non-empty queue suffices.
        const bool wasEmpty = gModule->m_queue.empty();
        gModule->m_queue.push_back(std::move(record));
        if (wasEmpty)
            set_event(&gModule->m_wake);
    }
}

int CLogModule::start()
{
    if (gStarted.load())
        return 0;
    openNewFile();
    m_stop = 0;
    create_event(&m_wake);
    {
        // Started before the writer runs, so its own first record is kept.
        std::lock_guard<std::mutex> lock(gQueueLock);
        gStarted = 1;
    }
    m_stoppedByWriter = false;
    m_writer = std::thread([this] {
        msgWorkLoop();
        if (m_stoppedByWriter)
            delete this; // stopped from its own thread: nobody else deletes the module
    });
    gWriterId = m_writer.get_id();
    return 0;
}

void CLogModule::stop()
{
    m_stop = 1;
    set_event(&m_wake);
    const bool onWriter = m_writer.joinable() && m_writer.get_id() == std::this_thread::get_id();
    if (onWriter)
        m_writer.detach(); // called from the writer itself: it ends when this call returns
    else if (m_writer.joinable())
        m_writer.join();
    gWriterId = std::thread::id();
    if (onWriter) {
        m_stoppedByWriter = true;
        // The records the writer took off the queue but has not written come first.
        while (m_batchNext < m_batch.size()) {
            const SLogRecord r = std::move(m_batch[m_batchNext++]);
            writeRecord(r);
        }
        m_batch.clear();
        m_batchNext = 0;
    }
    std::deque<SLogRecord> rest;
    {
        std::lock_guard<std::mutex> lock(gQueueLock);
        gStarted = 0;
        rest.swap(m_queue);
    }
    for (const SLogRecord& r : rest)
        writeRecord(r);
    closeFile();
    close_event(&m_wake);
}

void CLogModule::msgWorkLoop()
{
    set_thread_name("msgWorkLoop");
    LogPrint(4, "./LogModule", 466, "CLogModule::msgWorkLoop",
             "[INFO] create msgWorkLoop source thread id [%d] success\n", static_cast<int>(thread_id()));
    for (;;) {
        if (wait_event_object(&m_wake, PELLOR_INFINITE) != PELLOR_WAIT_OBJECT_0)
            return;
        if (m_stop.load())
            return;
        {
            std::lock_guard<std::mutex> lock(gQueueLock);
            m_batch.swap(m_queue);
        }
        m_batchNext = 0;
        while (m_batchNext < m_batch.size()) {
            const SLogRecord r = std::move(m_batch[m_batchNext++]);
            writeRecord(r);
            if (m_stoppedByWriter)
                return; // a filter stopped the module: the stop wrote the rest and closed the file
        }
        m_batch.clear();
    }
}

void CLogModule::writeRecord(const SLogRecord& record)
{
    std::string line;
    line.reserve(record.time.size() + record.text.size() + 24);
    line += '[';
    line += record.time;
    line += " TID:";
    line += std::to_string(record.threadId);
    line += "] ";
    line += record.text;
    if (!line.empty() && line.back() == '\n')
        line.back() = ' ';

    const int S = gLevel.load(std::memory_order_relaxed);
    const int L = record.level;
    if (L > S)
        return;
    if (L <= 2) {
        fileCheck();
        if (m_file) {
            line += '\n';
            std::fwrite(line.data(), 1, line.size(), m_file);
            std::fflush(m_file);
            line.pop_back();
        }
    }
    if (L >= 3)
        dateCheck();
    LogFilterCallback filter = gFilter.load(std::memory_order_acquire);
    if (S != 5) {
        line += '\n';
        debugOutput(line.c_str());
    }
    if (filter)
        filter(L, line.c_str(), static_cast<int>(line.size()));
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

void CLogModule::openNewFile()
{
    deleteOldFiles();
    const time_t now = static_cast<time_t>(nowMs() / 1000);
    std::tm t {};
    localtime_r(&now, &t);
    closeFile();
    char key[64];
    std::snprintf(key, sizeof key, "%04d-%02d-%02d-%d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  static_cast<int>(getpid()));
    m_dateKey = key;
    const std::string path = m_folder + "/sdk" + m_dateKey + ".log";
    m_file = std::fopen(path.c_str(), "a");
    if (!m_file && errno == ENOENT) {
        ::mkdir(m_folder.c_str(), 0777); // a missing "Log" folder is made
        m_file = std::fopen(path.c_str(), "a");
    }
    if (m_file) {
        m_openFailureReported = false;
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
        if (ageHours(name.substr(3, 10)) > limit)
            ::unlink(path.c_str());
    }
    closedir(dir);
}

void CLogModule::closeFile()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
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
    const bool onWriter = pellor::gWriterId == std::this_thread::get_id();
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
    char message[PELLOR_MESSAGE_MAX];
    message[0] = '\0';
    if (format) {
        va_list ap;
        va_start(ap, format);
        std::vsnprintf(message, sizeof message, format, ap);
        va_end(ap);
    }
    pellor::SLogRecord r;
    r.level = level;
    r.threadId = thread_id();
    r.time = GetTimeString();
    const std::string lineText = std::to_string(line);
    const size_t fileLen = file ? std::strlen(file) : 0;
    const size_t funcLen = function ? std::strlen(function) : 0;
    const size_t msgLen = std::strlen(message);
    r.text.reserve(fileLen + funcLen + msgLen + lineText.size() + 5);
    r.text += '[';
    r.text.append(file ? file : "", fileLen);
    r.text += ' ';
    r.text += lineText;
    r.text += ' ';
    r.text.append(function ? function : "", funcLen);
    r.text += "] ";
    r.text.append(message, msgLen);
    if (pellor::gLevel.load(std::memory_order_relaxed) == 5) {
        const std::string out = "[" + r.time + " TID:" + std::to_string(r.threadId) + "] " + r.text;
        pellor::debugOutput(out.c_str());
    }
    pellor::queueRecord(std::move(r));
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

} // extern "C"

void setLogSaveDate(int days)
{
    pellor::gKeepDays.store(days);
}
