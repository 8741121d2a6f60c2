// Trace channels, event objects, thread utilities, time text and the timing probe.
#include "Pellor.h"
#include "PellorInternal.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>
#include <sstream>
#include <vector>

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Filters trace messages by channel, signals between threads through opaque event handles, and
// turns times, thread ids and function signatures into text. A trace message passes the module
// check and the channel check, is formatted on the caller's stack, and is then copied into the log
// ring. The channel list is shared by the whole process under one mutex, while each event carries
// its own mutex and the time and thread id caches are per thread. An event handle must be created
// before it is set or waited on. The timing probe takes a steady-clock start and logs the elapsed
// milliseconds from its destructor.
std::mutex gTraceLock;
std::vector<int> gTraceChannels;

// Auto-reset event: a flag under a mutex, one waiter released per signal.
struct PellorEvent {
    std::mutex m;
    std::condition_variable cv;
    bool signalled = false;
};

// Steady, so a change of the wall clock can't distort a measured span. The division truncates:
// 1,234,567 ns gives 12,345 units.
int64_t steady100ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
               .count()
        / 100;
}

} // namespace

extern "C" {

void OpenTrace(int channel)
{
    std::lock_guard<std::mutex> lock(gTraceLock);
    // A channel is stored at most once, so one CloseTrace undoes any number of OpenTrace calls.
    if (std::find(gTraceChannels.begin(), gTraceChannels.end(), channel) == gTraceChannels.end())
        gTraceChannels.push_back(channel);
}

void CloseTrace(int channel)
{
    std::lock_guard<std::mutex> lock(gTraceLock);
    auto it = std::find(gTraceChannels.begin(), gTraceChannels.end(), channel);
    if (it != gTraceChannels.end())
        gTraceChannels.erase(it);
}

int IsTraceOpen(int channel)
{
    std::lock_guard<std::mutex> lock(gTraceLock);
    // The result is inverted: 0 means the channel is open, 1 means it is not.
    return std::find(gTraceChannels.begin(), gTraceChannels.end(), channel) != gTraceChannels.end() ? 0 : 1;
}

void TracePrint(int channel, const char* format, ...)
{
    if (!pellor::moduleStarted())
        return;
    // The list's lock is released again when this call returns, so it isn't held while queueRecord
    // waits on a full ring.
    if (IsTraceOpen(channel) != 0)
        return;
    char message[PELLOR_MESSAGE_MAX];
    message[0] = '\0';
    if (format) {
        va_list ap;
        va_start(ap, format);
        // Text beyond PELLOR_MESSAGE_MAX - 1 bytes is cut off; a null format leaves the message
        // empty but still queues a record.
        std::vsnprintf(message, sizeof message, format, ap);
        va_end(ap);
    }
    pellor::queueRecord(PELLOR_LEVEL_TRACE, thread_id(), pellor::nowMs(), message, std::strlen(message));
}

int create_event(PellorEventHandle* slot)
{
    if (slot)
        *slot = new (std::nothrow) PellorEvent;
    return 0;
}

// Returns 1 when signalled, 0 for a null slot or handle. Signals don't add up: two calls before a
// wait release one waiter.
int set_event(PellorEventHandle* slot)
{
    if (!slot || !*slot)
        return 0;
    auto* e = static_cast<PellorEvent*>(*slot);
    {
        std::lock_guard<std::mutex> lock(e->m);
        e->signalled = true;
    }
    e->cv.notify_one();
    return 1;
}

unsigned wait_event_object(PellorEventHandle* slot, unsigned timeoutMs)
{
    if (!slot || !*slot)
        return PELLOR_WAIT_FAILED;
    auto* e = static_cast<PellorEvent*>(*slot);
    std::unique_lock<std::mutex> lock(e->m);
    // Waits without a deadline; taken as milliseconds, this value would end after about 49.7 days.
    if (timeoutMs == PELLOR_INFINITE) {
        e->cv.wait(lock, [e] { return e->signalled; });
    } else if (!e->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [e] { return e->signalled; })) {
        return PELLOR_WAIT_TIMEOUT;
    }
    // Cleared while the lock is still held, so no second waiter can consume the same signal.
    e->signalled = false;
    return PELLOR_WAIT_OBJECT_0;
}

// No thread may still be using the event here. The slot is nulled, so closing it again does
// nothing.
int close_event(PellorEventHandle* slot)
{
    if (slot && *slot) {
        delete static_cast<PellorEvent*>(*slot);
        *slot = nullptr;
    }
    return 0;
}

uint32_t thread_id()
{
    // The system call runs once per thread; later calls read the stored id.
    static thread_local const uint32_t id = static_cast<uint32_t>(::syscall(SYS_gettid));
    return id;
}

int set_thread_name(const char* name)
{
    if (!name)
        return 1;
    // Linux allows 15 characters plus the terminator and rejects longer names, so the name is cut
    // first.
    char shortName[16];
    std::strncpy(shortName, name, sizeof shortName - 1);
    // strncpy writes no terminator when the name fills the space.
    shortName[sizeof shortName - 1] = '\0';
    pthread_setname_np(pthread_self(), shortName);
    return 0;
}

static int doNothing()
{
    return 0;
}

int bindToCpu()
{
    return doNothing();
}

int setThreadHightPriority()
{
    return doNothing();
}

} // extern "C"

size_t pellor::formatTime(char* buf, int64_t ms)
{
    const time_t secs = static_cast<time_t>(ms / 1000);
    // The local time of the current second is computed and written once per thread and second.
    static thread_local time_t cachedSecs = -1;
    static thread_local std::tm cached {};
    static thread_local char secondText[32];
    static thread_local size_t secondLen = 0;
    if (secs != cachedSecs) {
        localtime_r(&secs, &cached);
        cachedSecs = secs;
        const int n = std::snprintf(secondText, sizeof secondText, "%02d-%02d %02d:%02d:%02d.", cached.tm_mon + 1,
                                    cached.tm_mday, cached.tm_hour, cached.tm_min, cached.tm_sec);
        // Below 28 characters, three digits and the terminator still fit the caller's 32 bytes; 0
        // selects the slower path below.
        secondLen = n < 0 ? 0 : (n < 28 ? size_t(n) : 0);
    }
    if (ms >= 0 && secondLen) {
        const int frac = static_cast<int>(ms % 1000);
        std::memcpy(buf, secondText, secondLen);
        // Milliseconds are written digit by digit, zero-padded: 7 gives "007", 45 gives "045".
        buf[secondLen] = char('0' + frac / 100);
        buf[secondLen + 1] = char('0' + frac / 10 % 10);
        buf[secondLen + 2] = char('0' + frac % 10);
        buf[secondLen + 3] = '\0';
        return secondLen + 3;
    }
    const int n = std::snprintf(buf, 32, "%02d-%02d %02d:%02d:%02d.%03d", cached.tm_mon + 1, cached.tm_mday,
                                cached.tm_hour, cached.tm_min, cached.tm_sec, static_cast<int>(ms % 1000));
    return n < 0 ? 0 : (n < 32 ? size_t(n) : 31);
}

std::string GetTimeString()
{
    char buf[32];
    pellor::formatTime(buf, pellor::nowMs());
    return buf;
}

std::string getThreadID(std::thread::id id)
{
    std::ostringstream os;
    os << id;
    return os.str();
}

// Cuts the return type and parameters off a signature: "void ns::A::f(int)" gives "ns::A::f". Text
// without a parameter list comes back unchanged, null as an empty string.
std::string pellorQualifiedName(const char* pf)
{
    if (!pf)
        return std::string();
    const std::string s = pf;
    static const char kAnon[] = "(anonymous namespace)";
    // Start of the parameter list: the first "(" outside template arguments that is
    // neither an anonymous namespace nor the parentheses of "operator()".
    size_t open = std::string::npos;
    int angle = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '<')
            ++angle;
        else if (c == '>' && angle > 0)
            --angle;
        else if (c == '(' && angle == 0) {
            if (s.compare(i, sizeof kAnon - 1, kAnon) == 0) {
                // Stops on the closing parenthesis; the loop's own increment then steps past it.
                i += sizeof kAnon - 2;
                continue;
            }
            if (i >= 8 && s.compare(i - 8, 8, "operator") == 0 && s.compare(i, 2, "()") == 0) {
                // Skips the ")" of "operator()", so the next "(" is taken as the parameter list.
                ++i;
                continue;
            }
            open = i;
            break;
        }
    }
    if (open == std::string::npos)
        return s;
    // Walk back to the space that ends the return type.
    size_t begin = 0;
    // Scanning backwards, closers raise the depth and openers lower it, so spaces inside "A<int,
    // long>" or "(anonymous namespace)" don't end the name. A constructor has no such space and
    // keeps begin at 0.
    int depth = 0;
    for (size_t i = open; i-- > 0;) {
        const char c = s[i];
        if (c == '>' || c == ')')
            ++depth;
        else if ((c == '<' || c == '(') && depth > 0)
            --depth;
        else if (c == ' ' && depth == 0) {
            begin = i + 1;
            break;
        }
    }
    return s.substr(begin, open - begin);
}

int CCoseTime::sTimeLogFlag = 0;

CCoseTime::CCoseTime(const char* name)
    : m_start(steady100ns())
    , m_name(name ? name : "")
{
}

// A copy shares the start time and counter pointer, and logs its own line when destroyed.
CCoseTime::CCoseTime(const CCoseTime& other) = default;
CCoseTime& CCoseTime::operator=(const CCoseTime& other) = default;

CCoseTime::~CCoseTime()
{
    // 10,000 units of 100 ns make one millisecond; 25,000 units give 2.
    const int64_t elapsed = (steady100ns() - m_start) / 10000;
    if (m_counter)
        *m_counter = static_cast<int32_t>(elapsed);
    LogPrint(PELLOR_LEVEL_INFO, "./LogModule", 519, "CCoseTime::~CCoseTime", "[INFO] %s : %d\n", m_name.c_str(),
             static_cast<int>(elapsed));
}

void CCoseTime::setTimeCount(int32_t* counter)
{
    // The pointer is kept, not owned: the target must outlive the probe and its copies, whose
    // destructors write to it. Null turns the write off.
    m_counter = counter;
}
