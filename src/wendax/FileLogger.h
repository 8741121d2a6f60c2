// Wendax's own log: one line per message, with time stamp and level, to a file
// and to the standard output.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class FileLogger {
public:
    enum Level { Fatal = 0, Error = 1, Warn = 2, Info = 3, Debug = 4 };
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    static constexpr size_t EntryBufferSize = 512;
    static constexpr size_t TimeBufferSize = 21;

    // The process-wide logger, created at the first call.
    static FileLogger& instance();

    FileLogger();
    ~FileLogger();
    FileLogger(const FileLogger&) = delete;
    FileLogger& operator=(const FileLogger&) = delete;

    bool init(const std::string& path);
    bool finalise();
    void setLevel(int level);
    int level() const;
    // Source of the time stamps (default: the system clock).
    void setClock(Clock clock);
    // Whether lines are also written to the standard output (default true).
    void setConsoleOutput(bool on);

    void fatal(const std::string& message) { write(Fatal, message); }
    void error(const std::string& message) { write(Error, message); }
    void warn(const std::string& message) { write(Warn, message); }
    void info(const std::string& message) { write(Info, message); }
    void debug(const std::string& message) { write(Debug, message); }
    void fatalf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void errorf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void warnf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void infof(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void debugf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Writes one line unless the level is above the threshold. Control
    // characters and bytes that are not UTF-8 are escaped, so a message never
    // starts a line of its own.
    bool write(int level, const std::string& message);

    void enterFunction(const std::string& name);
    std::string leaveFunction();
    // Top of the function stack; empty when the stack is empty.
    std::string currentFunction() const;
    void printStackTrace();

    static const char* levelName(int level);
    // The message as it goes into a line: printable UTF-8 kept, everything else as \r, \n, \t or \xNN.
    static std::string escaped(const char* data, size_t length);
    static std::string escaped(const std::string& s) { return escaped(s.data(), s.size()); }

private:
    void writeEntry(const std::string& entry);
    std::string timeStamp() const;

    mutable std::mutex m_mutex;
    int m_level = Info;
    bool m_open = false;
    bool m_finalised = false;
    bool m_console = true;
    std::string m_path;
    std::vector<std::string> m_stack;
    std::FILE* m_file = nullptr;
    Clock m_clock;
};
