// Pellor: the one logging service of Tavrin and Vistrel.
#pragma once

#include <cstdint>
#include <string>
#include <thread>

#if defined(PELLOR_BUILD)
#define PELLOR_API __attribute__((visibility("default")))
#else
#define PELLOR_API
#endif

#define PELLOR_LEVEL_ERROR 0
#define PELLOR_LEVEL_WARN 1
#define PELLOR_LEVEL_INFO 2
#define PELLOR_LEVEL_TRACE 4

// Longest formatted message of a record, terminating zero included.
#define PELLOR_MESSAGE_MAX 10240

typedef void (*LogFilterCallback)(int level, const char* line, int length);

extern "C" {
PELLOR_API int InitLogModule();
PELLOR_API int DestroyLogModule();
PELLOR_API void LogPrint(int level, const char* file, int line, const char* function, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
// Writes at most PELLOR_MESSAGE_MAX bytes (terminating zero included): the
// caller's buffer must be that large.
PELLOR_API int LogPrintToBuf(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));
PELLOR_API void LogPrintf();
PELLOR_API void setLogLevel(int level);
PELLOR_API void RegisterLogFilter(LogFilterCallback filter);

PELLOR_API void OpenTrace(int channel);
PELLOR_API void CloseTrace(int channel);
PELLOR_API int IsTraceOpen(int channel);
PELLOR_API void TracePrint(int channel, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Event objects: auto-reset, unnamed, created not signalled.
typedef void* PellorEventHandle;
#define PELLOR_WAIT_OBJECT_0 0u
#define PELLOR_WAIT_TIMEOUT 0x102u
#define PELLOR_WAIT_FAILED 0xFFFFFFFFu
#define PELLOR_INFINITE 0xFFFFFFFFu
PELLOR_API int create_event(PellorEventHandle* slot);
PELLOR_API int set_event(PellorEventHandle* slot);
PELLOR_API unsigned wait_event_object(PellorEventHandle* slot, unsigned timeoutMs);
PELLOR_API int close_event(PellorEventHandle* slot);

PELLOR_API uint32_t thread_id();
PELLOR_API int set_thread_name(const char* name);
PELLOR_API int bindToCpu();
PELLOR_API int setThreadHightPriority();
}

PELLOR_API void setLogSaveDate(int days);
// Bytes a log file may hold; at the bound the log goes on in the next file of the
// process and day (sdk<date>-<pid>.log, then .log.1, .log.2, ...). 0: no bound.
// Takes effect for the file opened next.
#define PELLOR_FILE_LIMIT_DEFAULT (64ull * 1024 * 1024)
PELLOR_API void setLogFileSizeLimit(uint64_t bytes);
PELLOR_API uint64_t logFileSizeLimit();
// Files a process keeps of one day: opening one more removes the oldest. 0: no bound.
#define PELLOR_FILE_COUNT_DEFAULT 4
PELLOR_API void setLogFileCount(int files);
// Bytes the log files of the folder (of every process) may hold together: before a new
// file is opened, the oldest are removed until the rest and a full new file fit, except
// files that a running process writes. 0: no bound.
#define PELLOR_FOLDER_LIMIT_DEFAULT (512ull * 1024 * 1024)
PELLOR_API void setLogFolderSizeLimit(uint64_t bytes);
// Bytes a process writes a day of the warning and error lines ("[WARN]", "[ERROR]") of
// the files the two bounds above remove: they go on in the new file after a line naming
// the removed one (at most a quarter of it at one opening, and of a file). 0: none kept.
#define PELLOR_KEPT_LINES_LIMIT_DEFAULT (1ull * 1024 * 1024)
PELLOR_API void setLogKeptLinesLimit(uint64_t bytes);
// Folder of the log files ("./Log/" relative to the current directory unless set); takes
// effect for the module started next (InitLogModule).
PELLOR_API void setLogFolder(const std::string& folder);
PELLOR_API std::string logFolder();
PELLOR_API std::string GetTimeString();
PELLOR_API std::string getThreadID(std::thread::id id);

// Logs how long a scope took ("[INFO] %s : %d").
class PELLOR_API CCoseTime {
public:
    explicit CCoseTime(const char* name = nullptr);
    CCoseTime(const CCoseTime& other);
    CCoseTime& operator=(const CCoseTime& other);
    ~CCoseTime();
    void setTimeCount(int32_t* counter);

private:
    static int sTimeLogFlag;
    int64_t m_start;         // steady clock, 100 ns units
    std::string m_name;
    int32_t* m_counter = nullptr;
};

// Qualified function name ("Class::function") from __PRETTY_FUNCTION__.
PELLOR_API std::string pellorQualifiedName(const char* prettyFunction);

#define PELLOR_FUNCTION_NAME                                                         \
    ([](const char* pf) -> const char* {                                            \
        static const std::string n = pellorQualifiedName(pf);                        \
        return n.c_str();                                                            \
    }(__PRETTY_FUNCTION__))

// Call-site macros: source path below the source root, line, qualified function.
#define LOG_AT(level, fmt, ...) LogPrint((level), __FILE__, __LINE__, PELLOR_FUNCTION_NAME, fmt, ##__VA_ARGS__)
// Helpers shared by several operations log under the operation's name.
#define LOG_AT_FUNCTION(level, function, fmt, ...) LogPrint((level), __FILE__, __LINE__, (function), fmt, ##__VA_ARGS__)
#define LOG_ERROR(fmt, ...) LOG_AT(PELLOR_LEVEL_ERROR, "[ERROR] " fmt, ##__VA_ARGS__)
#define LOG_WARN(fmt, ...) LOG_AT(PELLOR_LEVEL_WARN, "[WARN] " fmt, ##__VA_ARGS__)
#define LOG_INFO(fmt, ...) LOG_AT(PELLOR_LEVEL_INFO, "[INFO] " fmt, ##__VA_ARGS__)
#define LOG_TRACE(fmt, ...) LOG_AT(PELLOR_LEVEL_TRACE, "[TRACE] " fmt, ##__VA_ARGS__)
