// Wendax's own log: one line per message, with time stamp and level, to a file
// and to the standard output. The file is bounded: at its bound the log goes on in
// the next file ("log.txt", then "log.1.txt", ...), the oldest files of the folder go
// when a new one would pass the folder's bound, and data lines are counted past a rate.
#pragma once

#include "LogFileSet.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class FileLogger {
public:
    enum Level { Fatal = 0, Error = 1, Warn = 2, Info = 3, Debug = 4 };
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    static constexpr size_t EntryBufferSize = 512;
    static constexpr size_t TimeBufferSize = 21;
    static constexpr uint64_t DefaultFileLimit = 64ull << 20;
    static constexpr uint64_t DefaultFolderLimit = 256ull << 20;
    static constexpr int DefaultDataLinesPerSecond = 10;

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
    // Bytes a file may hold (0: no bound); takes effect at once.
    void setFileLimit(uint64_t bytes);
    // Bytes the files of the log's folder that `ours` names may hold together (0 or no
    // predicate: no bound); applied when a file is opened.
    void setFolderLimit(uint64_t bytes, tavrin::LogFileNamePredicate ours);
    // Data lines of each kind written per second (at least 1).
    void setDataLinesPerSecond(int lines);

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
    // A line of received or typed data, `label` followed by `text`. Past the rate of its
    // label in a second the lines are only counted; once the second is over, one line
    // gives their count and `bytes` (at the next line of the log, or flushCounts).
    bool writeData(int level, const std::string& label, const std::string& text, size_t bytes);
    // Writes the counts whose second is over, or every count with `all`; true while
    // counts wait for their second's end.
    bool flushCounts(bool all = false);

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
    struct DataRate {
        int level = 0;
        int64_t secondStartMs = 0;
        int lines = 0;
        uint64_t leftMessages = 0;
        uint64_t leftBytes = 0;
    };

    void writeEntry(const std::string& entry);
    std::string timeStamp() const;
    int64_t nowMs() const;
    std::string formatEntry(int level, const std::string& message) const;
    // Writes the counts of the seconds that ended by `now`, or all with `all`.
    bool flushCountsLocked(int64_t now, bool all);
    void openFileLocked(int index, const std::string& previous);
    std::string indexedPath(int index) const;


    mutable std::mutex m_mutex;
    int m_level = Info;
    bool m_open = false;
    bool m_finalised = false;
    bool m_console = true;
    std::string m_path;
    std::vector<std::string> m_stack;
    std::FILE* m_file = nullptr;
    Clock m_clock;
    int m_fileIndex = 0;
    uint64_t m_fileBytes = 0;
    uint64_t m_fileLimit = DefaultFileLimit;
    uint64_t m_folderLimit = 0;
    tavrin::LogFileNamePredicate m_ours;
    int m_dataLinesPerSecond = DefaultDataLinesPerSecond;
    std::map<std::string, DataRate> m_rates;  // by label: the program's few constant texts
};
