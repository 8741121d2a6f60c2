// The log files of one program in a folder, bounded in total: the oldest go first,
// never one that a running process writes (it holds a lock on it while open), never
// a file whose name the program does not give its logs (no Qt).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tavrin {

struct LogFileEntry {
    std::string name;
    uint64_t bytes = 0;
    int64_t modifiedNs = 0;
};

using LogFileNamePredicate = std::function<bool(const std::string& name)>;

// The files of `folder` whose names `ours` accepts (sub-folders and links passed over),
// oldest first: by modification time, then by name with a number at its end read as a
// number (name.log before name.log.2 before name.log.10).
std::vector<LogFileEntry> listLogFiles(const std::string& folder, const LogFileNamePredicate& ours);

// Says to other processes that this process writes the open file `fd` (a shared lock,
// let go when the file is closed or the process ends, crashed or not). A remover holds
// the lock only for an instant: the taking is retried for a while; false when it failed.
bool markLogFileWritten(int fd);
// True while some process, this one included, holds the lock of markLogFileWritten or
// openLogFileLocked on the file.
bool logFileInUse(const std::string& path);

// Opens `path` for appending (made when missing) under an exclusive lock that this
// process holds until the descriptor is closed, and only while `path` still names the
// locked file. -1 with errno when it cannot be opened; -1 with `*heldElsewhere` set
// when another writer holds the file (a remover's brief hold is waited out).
int openLogFileLocked(const std::string& path, bool* heldElsewhere);

// Removes `path` when no process holds a lock on it, holding the lock itself while it
// does, so no writer takes the file meanwhile. `removed`, when given, reads the removed
// file through the descriptor before it is closed. True when the file was removed.
using LogFileRemovedHook = std::function<void(const std::string& path, int fd)>;
bool removeLogFileIfUnused(const std::string& path, const LogFileRemovedHook& removed = {});

struct LogPruneResult {
    std::vector<LogFileEntry> removed;
    uint64_t keptBytes = 0;  // what the program's files hold afterwards
};

// Removes the oldest files of `folder` that `ours` accepts and no process writes, until
// they hold at most `total` - `reserve` bytes (room for a file about to be written).
// `total` 0: no bound.
// `removed` as for removeLogFileIfUnused.
LogPruneResult pruneLogFolder(const std::string& folder, const LogFileNamePredicate& ours, uint64_t total,
                              uint64_t reserve, const LogFileRemovedHook& removed = {});

// One line about a pruning: "Removed 3 log files (1234 bytes), oldest first, to keep the
// log files of this folder within 5000 bytes: a, b, c" (at most 8 names, then "and N
// more"); when files in use keep the folder past its bound, says that too. Empty when
// nothing was removed and the folder is within its bound.
std::string describeLogPrune(const LogPruneResult& result, uint64_t total, uint64_t reserve);

}  // namespace tavrin
