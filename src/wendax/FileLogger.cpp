/*
 * Writes time-stamped, single-line entries to the console and to a set of numbered files. An entry
 * passes the level test, is escaped and cut to the buffer size, and goes to writeEntry, which
 * moves to the next file at the size bound. Repeated data messages are limited per label and
 * second, and the surplus is reported later as a count. m_mutex guards the shared state; the
 * helpers ending in Locked, and writeEntry, expect it to be held. Limits should be set before
 * init, because pruning happens when a file is opened.
 */
#include "FileLogger.h"

#include "Utf8.h"

#include <algorithm>
#include <clocale>
#include <cstdarg>
#include <cstdlib>
#include <ctime>
#include <locale.h>
#include <sys/stat.h>

namespace {

// Time stamps use the C library's default ("C") locale whatever the process locale is.
locale_t cLocale()
{
    static locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return loc;
}

std::string vformat(const char* format, va_list args)
{
    char buf[FileLogger::EntryBufferSize];
    // vsnprintf returns the length the full text would need, so the result is limited to what the
    // buffer holds; a longer message is cut.
    const int n = vsnprintf(buf, sizeof buf, format ? format : "", args);
    if (n < 0)
        return std::string();
    return std::string(buf, std::min(size_t(n), sizeof buf - 1));
}

// Cuts s to at most max bytes without splitting a UTF-8 sequence.
void cutTo(std::string& s, size_t max)
{
    if (s.size() <= max)
        return;
    // s[end] is the first byte to be dropped. While it continues a character, the cut moves back
    // to that character's lead byte: "a" plus a euro sign, cut to 3 bytes, leaves "a".
    size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80)
        --end;
    s.resize(end);
}

// Room kept in a file for the line that says where the log goes on.
const uint64_t kNoticeRoom = FileLogger::EntryBufferSize + 1;

std::string fileNameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

} // namespace

FileLogger& FileLogger::instance()
{
    static FileLogger logger;
    return logger;
}

FileLogger::FileLogger() = default;

FileLogger::~FileLogger()
{
    finalise();
}

// Succeeds once per logger; m_open stays set after finalise, so a later call returns false.
bool FileLogger::init(const std::string& path)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_open)
            return false;
        m_path = path;
        // A start on the same day goes on in the newest file of the day's set.
        int index = 0;
        // With log.txt, log.1.txt and log.2.txt present the search ends at index 2. The first
        // missing number ends it.
        while (index < 100000) {
            struct stat st;
            if (::stat(indexedPath(index + 1).c_str(), &st) != 0)
                break;
            ++index;
        }
        openFileLocked(index, std::string());
        m_open = true;
    }
    // write takes m_mutex itself, so the lock above must have been released.
    write(Info, "LOG INITIALISED");
    return true;
}

// Runs its work once; the destructor calls it again without effect. Later entries can still reach
// the console.
bool FileLogger::finalise()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_open || m_finalised)
            return false;
        m_finalised = true;
        // Writes the waiting counts whatever their age, while the file is still open.
        flushCountsLocked(nowMs(), true);
    }
    write(Info, "LOG FINALISED");
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    return true;
}

void FileLogger::setLevel(int level)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_level = level;
}

int FileLogger::level() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_level;
}

void FileLogger::setClock(Clock clock)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_clock = std::move(clock);
}

void FileLogger::setConsoleOutput(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_console = on;
}

// Zero switches the bound off; writeEntry then stays in the same file.
void FileLogger::setFileLimit(uint64_t bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fileLimit = bytes;
}

void FileLogger::setFolderLimit(uint64_t bytes, tavrin::LogFileNamePredicate ours)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Without a predicate there is no telling which files belong to the log, so pruning is
    // switched off.
    m_folderLimit = ours ? bytes : 0;
    m_ours = std::move(ours);
}

void FileLogger::setDataLinesPerSecond(int lines)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // At least one line, as with zero the messages would appear as counts alone.
    m_dataLinesPerSecond = std::max(1, lines);
}

std::string FileLogger::indexedPath(int index) const
{
    if (index <= 0)
        return m_path;
    // "log.txt" -> "log.<index>.txt"; a name without extension gets ".<index>".
    const size_t slash = m_path.rfind('/');
    const size_t dot = m_path.rfind('.');
    // The dot must belong to the file name and not be its first character: "logs.d/run" becomes
    // "logs.d/run.1" and "logs/.run" becomes "logs/.run.1".
    const bool ext = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    const std::string n = "." + std::to_string(index);
    return ext ? m_path.substr(0, dot) + n + m_path.substr(dot) : m_path + n;
}

// Call with m_mutex held and the previous file closed, because m_file is overwritten. On failure
// m_file stays null.
void FileLogger::openFileLocked(int index, const std::string& previous)
{
    // Room for a full new file within the folder's bound; files in use stay.
    std::string pruned;
    if (m_folderLimit && m_ours) {
        const tavrin::LogPruneResult r = tavrin::pruneLogFolder(folderOf(m_path), m_ours, m_folderLimit, m_fileLimit);
        pruned = tavrin::describeLogPrune(r, m_folderLimit, m_fileLimit);
    }
    m_fileIndex = index;
    m_file = std::fopen(indexedPath(index).c_str(), "abe");
    m_fileBytes = 0;
    if (!m_file)
        return;
    // Another process's pruning leaves this file alone while it is open.
    tavrin::markLogFileWritten(fileno(m_file));
    // The file may already hold entries from an earlier start, and these count towards the bound.
    struct stat st;
    if (::fstat(fileno(m_file), &st) == 0)
        m_fileBytes = uint64_t(st.st_size);
    // Writes straight to the file: writeEntry could decide to change files again in the middle of
    // this opening.
    auto notice = [this](int level, const std::string& text) {
        const std::string entry = formatEntry(level, text) + "\n";
        std::fwrite(entry.data(), 1, entry.size(), m_file);
        m_fileBytes += entry.size();
    };
    if (!previous.empty())
        notice(Info, "[INFO] The log goes on from " + previous + ".");
    if (!pruned.empty())
        notice(Warn, "[WARN] " + pruned);
    std::fflush(m_file);
}

// The message is formatted before write tests the level, so arguments are evaluated and formatted
// for a suppressed level too.
#define FILELOGGER_FORMATTED(fn, lvl)                                                                              \
    void FileLogger::fn(const char* format, ...)                                                                   \
    {                                                                                                              \
        va_list args;                                                                                              \
        va_start(args, format);                                                                                    \
        const std::string message = vformat(format, args);                                                         \
        va_end(args);                                                                                              \
        write(lvl, message);                                                                                       \
    }
FILELOGGER_FORMATTED(fatalf, Fatal)
FILELOGGER_FORMATTED(errorf, Error)
FILELOGGER_FORMATTED(warnf, Warn)
FILELOGGER_FORMATTED(infof, Info)
FILELOGGER_FORMATTED(debugf, Debug)
#undef FILELOGGER_FORMATTED

const char* FileLogger::levelName(int level)
{
    // The names are all five characters wide, so the text after them lines up.
    switch (level) {
    case Fatal:
        return "FATAL";
    case Error:
        return "ERROR";
    case Warn:
        return "WARN ";
    case Info:
        return "INFO ";
    case Debug:
        return "DEBUG";
    default:
        return "UNKWN";
    }
}

// Keeps an entry on one line and valid as UTF-8. A line feed becomes \n, an invalid byte FF
// becomes \xFF, and ordinary characters pass unchanged.
std::string FileLogger::escaped(const char* data, size_t length)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    if (!data)
        return out;
    out.reserve(length);
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    size_t i = 0;
    auto escapeByte = [&](unsigned char b) {
        switch (b) {
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += "\\x";
            out += hex[b >> 4];
            out += hex[b & 0xF];
        }
    };
    while (i < length) {
        char32_t cp = 0;
        const int len = tavrin::decodeUtf8(p + i, length - i, cp);
        if (len <= 0) {
            escapeByte(p[i]);
            ++i;
            continue;
        }
        // Covers the C0 and C1 controls, DEL and the Unicode line and paragraph separators. A
        // control of several bytes is escaped byte by byte: U+0085 gives \xC2\x85.
        const bool control = cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029;
        if (control) {
            for (int k = 0; k < len; ++k)
                escapeByte(p[i + k]);
        } else {
            out.append(data + i, size_t(len));
        }
        i += size_t(len);
    }
    return out;
}

// This is wall-clock time and can jump back, which the rate checks allow for.
int64_t FileLogger::nowMs() const
{
    const auto now = m_clock ? m_clock() : std::chrono::system_clock::now();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
}

std::string FileLogger::timeStamp() const
{
    const auto now = m_clock ? m_clock() : std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[TimeBufferSize] = {};
    // On a zero return the buffer's content is unspecified, so it is made an empty string.
    if (strftime_l(buf, sizeof buf, "%X %x", &tm, cLocale()) == 0)
        buf[0] = '\0';
    return buf;
}

std::string FileLogger::formatEntry(int level, const std::string& message) const
{
    std::string entry = "[" + timeStamp() + "] " + levelName(level) + " - " + escaped(message);
    // Cut after escaping, because one byte can grow to four. The byte left over, with the line
    // end, fits in kNoticeRoom.
    cutTo(entry, EntryBufferSize - 1);
    return entry;
}

bool FileLogger::write(int level, const std::string& message)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (level > m_level)
        return false;
    // Finished counts go out first, so they stand before the entry that follows them in time.
    flushCountsLocked(nowMs(), false);
    writeEntry(formatEntry(level, message));
    return true;
}

// With a limit of 20, the first 20 messages of a second are written and 5 more are counted. A
// later write, writeData or flushCounts reports those 5 once the second is over. Labels should be
// fixed texts, since each distinct one gets its own record in m_rates.
bool FileLogger::writeData(int level, const std::string& label, const std::string& text, size_t bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (level > m_level)
        return false;
    const int64_t now = nowMs();
    // Must come before the rate is reset below, and with the same time, so the old second's count
    // is reported before the new one begins.
    flushCountsLocked(now, false);
    DataRate& rate = m_rates[label];
    rate.level = level;
    // A clock set back starts a new second too.
    if (rate.lines == 0 || now - rate.secondStartMs >= 1000 || now < rate.secondStartMs) {
        rate.secondStartMs = now;
        rate.lines = 0;
    }
    if (rate.lines < m_dataLinesPerSecond) {
        ++rate.lines;
        writeEntry(formatEntry(level, label + text));
    } else {
        ++rate.leftMessages;
        rate.leftBytes += bytes;
    }
    return true;
}

// True means some counts still wait for their second to end, so a caller can come back for them.
bool FileLogger::flushCounts(bool all)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return flushCountsLocked(nowMs(), all);
}

bool FileLogger::flushCountsLocked(int64_t now, bool all)
{
    bool waiting = false;
    for (auto& item : m_rates) {
        DataRate& rate = item.second;
        if (!rate.leftMessages)
            continue;
        // Skips a second still in progress; a clock set back counts as its end.
        if (!all && now - rate.secondStartMs < 1000 && now >= rate.secondStartMs) {
            waiting = true;
            continue;
        }
        std::string label = item.first;
        // Drops the label's own colon and spaces, as ": " is added again: "outputs data:" gives
        // "outputs data: 5 more messages (640 bytes)" for five pieces of 128.
        while (!label.empty() && (label.back() == ' ' || label.back() == ':'))
            label.pop_back();
        writeEntry(formatEntry(rate.level, label + ": " + std::to_string(rate.leftMessages) + " more messages (" +
                                               std::to_string(rate.leftBytes) + " bytes) not logged one by one: at most " +
                                               std::to_string(m_dataLinesPerSecond) + " lines a second."));
        rate.leftMessages = 0;
        rate.leftBytes = 0;
    }
    return waiting;
}

void FileLogger::writeEntry(const std::string& entry)
{
    if (m_console) {
        std::fwrite(entry.data(), 1, entry.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    if (!m_file)
        return;
    // At the bound the log goes on in the next file; an entry longer than a whole file
    // still goes into one.
    if (m_fileLimit && m_fileBytes > 0 && m_fileBytes + entry.size() + 1 + kNoticeRoom > m_fileLimit) {
        // Taken before openFileLocked changes m_fileIndex, so the new file can name the one it
        // continues.
        const std::string previous = fileNameOf(indexedPath(m_fileIndex));
        const std::string notice = formatEntry(Info, "[INFO] This log file has reached its bound of " +
                                                         std::to_string(m_fileLimit) + " bytes: the log goes on in " +
                                                         fileNameOf(indexedPath(m_fileIndex + 1)) + ".") +
                                   "\n";
        std::fwrite(notice.data(), 1, notice.size(), m_file);
        std::fclose(m_file);
        m_file = nullptr;
        openFileLocked(m_fileIndex + 1, previous);
        if (!m_file)
            return;
    }
    std::fwrite(entry.data(), 1, entry.size(), m_file);
    std::fputc('\n', m_file);
    // Flushed per entry, so lines already written outlive a crash of the process.
    std::fflush(m_file);
    m_fileBytes += entry.size() + 1;
}

// An empty name is ignored, which lets an empty result of leaveFunction mean that the stack was
// empty. The name is pushed even when the level hides the BEGIN line.
void FileLogger::enterFunction(const std::string& name)
{
    if (name.empty())
        return;
    write(Debug, name + " BEGIN");
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stack.push_back(name);
}

std::string FileLogger::leaveFunction()
{
    std::string name;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stack.empty())
            return name;
        // Copied out under the lock, because the END line is written after the lock is released.
        name = m_stack.back();
        m_stack.pop_back();
    }
    write(Debug, name + " END");
    return name;
}

std::string FileLogger::currentFunction() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stack.empty() ? std::string() : m_stack.back();
}

void FileLogger::printStackTrace()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string entry = "---Stack Trace---\n";
    // Lists the innermost function first. The names are escaped one by one and the entry skips
    // formatEntry, which would escape the line breaks between them. No level test applies.
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it)
        entry += "| " + escaped(*it) + "\n";
    entry += "-----------------";
    writeEntry(entry);
}
