#include "FileLogger.h"

#include "Utf8.h"

#include <clocale>
#include <cstdarg>
#include <ctime>
#include <locale.h>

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
    size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80)
        --end;
    s.resize(end);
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

bool FileLogger::init(const std::string& path)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_open)
            return false;
        m_path = path;
        m_file = std::fopen(path.c_str(), "ab");
        m_open = true;
    }
    write(Info, "LOG INITIALISED");
    return true;
}

bool FileLogger::finalise()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_open || m_finalised)
            return false;
        m_finalised = true;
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

std::string FileLogger::timeStamp() const
{
    const auto now = m_clock ? m_clock() : std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[TimeBufferSize] = {};
    if (strftime_l(buf, sizeof buf, "%X %x", &tm, cLocale()) == 0)
        buf[0] = '\0';
    return buf;
}

bool FileLogger::write(int level, const std::string& message)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (level > m_level)
        return false;
    std::string entry = "[" + timeStamp() + "] " + levelName(level) + " - " + escaped(message);
    cutTo(entry, EntryBufferSize - 1);
    writeEntry(entry);
    return true;
}

void FileLogger::writeEntry(const std::string& entry)
{
    if (m_console) {
        std::fwrite(entry.data(), 1, entry.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    if (m_file) {
        std::fwrite(entry.data(), 1, entry.size(), m_file);
        std::fputc('\n', m_file);
        std::fflush(m_file);
    }
}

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
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it)
        entry += "| " + escaped(*it) + "\n";
    entry += "-----------------";
    writeEntry(entry);
}
