#include "LogFileSet.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrin {

namespace {

// Splits off the number of a later file of a set: "x.log.3" and "x.3.txt" give
// ("x.log", 3) and ("x.txt", 3); a name without one gives (name, 0).
std::pair<std::string, long long> splitSetNumber(const std::string& name)
{
    const size_t lastDot = name.rfind('.');
    for (size_t end : {name.size(), lastDot}) {
        if (end == std::string::npos || end == 0)
            continue;
        size_t i = end;
        while (i > 0 && name[i - 1] >= '0' && name[i - 1] <= '9')
            --i;
        if (i < end && end - i <= 9 && i > 0 && name[i - 1] == '.')
            return {name.substr(0, i - 1) + name.substr(end), std::atoll(name.c_str() + i)};
    }
    return {name, 0};
}

bool olderThan(const LogFileEntry& a, const LogFileEntry& b)
{
    if (a.modifiedNs != b.modifiedNs)
        return a.modifiedNs < b.modifiedNs;
    const auto sa = splitSetNumber(a.name);
    const auto sb = splitSetNumber(b.name);
    if (sa.first != sb.first)
        return sa.first < sb.first;
    return sa.second < sb.second;
}

std::string joinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

std::vector<LogFileEntry> listLogFiles(const std::string& folder, const LogFileNamePredicate& ours)
{
    std::vector<LogFileEntry> out;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return out;
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == ".." || !ours(name))
            continue;
        struct stat st;
        if (::lstat(joinPath(folder, name).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        LogFileEntry entry;
        entry.name = name;
        entry.bytes = uint64_t(st.st_size);
        entry.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
        out.push_back(std::move(entry));
    }
    ::closedir(dir);
    std::sort(out.begin(), out.end(), olderThan);
    return out;
}

namespace {

// A remover holds a file's lock only around its removal: a writer waits that out,
// and takes a lock still held after this many tries, 1 ms apart, for a writer's.
const int kLockTries = 40;

void pauseBeforeRetry()
{
    const timespec pause {0, 1000000};
    ::nanosleep(&pause, nullptr);
}

// True while `path` names the file open as `fd` (not removed, not replaced).
bool namesOpenFile(const std::string& path, int fd, bool follow)
{
    struct stat byPath;
    struct stat byFd;
    if (::fstat(fd, &byFd) != 0 || byFd.st_nlink == 0)
        return false;
    if ((follow ? ::stat(path.c_str(), &byPath) : ::lstat(path.c_str(), &byPath)) != 0)
        return false;
    return byPath.st_dev == byFd.st_dev && byPath.st_ino == byFd.st_ino;
}

}  // namespace

bool markLogFileWritten(int fd)
{
    if (fd < 0)
        return false;
    for (int i = 0; i < kLockTries; ++i) {
        if (::flock(fd, LOCK_SH | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        pauseBeforeRetry();
    }
    return false;
}

int openLogFileLocked(const std::string& path, bool* heldElsewhere)
{
    if (heldElsewhere)
        *heldElsewhere = false;
    // The file found locked: once let go without being removed, its holder was a writer
    // (that went on in its next file, or ended): another writer's file is not taken.
    struct stat refused {};
    bool wasRefused = false;
    for (int i = 0; i < kLockTries; ++i) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0)
            return -1;
        struct stat st;
        if (::fstat(fd, &st) != 0) {
            const int e = errno;
            ::close(fd);
            errno = e;
            return -1;
        }
        const bool sameAsRefused = wasRefused && st.st_dev == refused.st_dev && st.st_ino == refused.st_ino;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // A remover may have taken the file away before the lock was ours.
            if (namesOpenFile(path, fd, false) && !sameAsRefused)
                return fd;
            ::close(fd);
            if (sameAsRefused)
                break;
            continue;
        }
        const int e = errno;
        refused = st;
        wasRefused = true;
        ::close(fd);
        if (e != EWOULDBLOCK && e != EINTR) {
            errno = e;
            return -1;
        }
        pauseBeforeRetry();
    }
    if (heldElsewhere)
        *heldElsewhere = true;
    errno = EWOULDBLOCK;
    return -1;
}

bool removeLogFileIfUnused(const std::string& path, const LogFileRemovedHook& removed)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    bool done = false;
    // Held across the removal: a writer's lock refuses it, and no writer takes the file
    // until it is gone.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && namesOpenFile(path, fd, false) && ::unlink(path.c_str()) == 0) {
        done = true;
        if (removed)
            removed(path, fd);
    }
    ::close(fd);
    return done;
}

bool logFileInUse(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    // A writer's shared lock refuses this one; unheld, it is let go at once.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

LogPruneResult pruneLogFolder(const std::string& folder, const LogFileNamePredicate& ours, uint64_t total,
                              uint64_t reserve, const LogFileRemovedHook& removed)
{
    LogPruneResult result;
    const std::vector<LogFileEntry> files = listLogFiles(folder, ours);
    for (const LogFileEntry& f : files)
        result.keptBytes += f.bytes;
    if (total == 0)
        return result;
    const uint64_t room = total > reserve ? total - reserve : 0;
    for (const LogFileEntry& f : files) {
        if (result.keptBytes <= room)
            break;
        if (!removeLogFileIfUnused(joinPath(folder, f.name), removed))
            continue;
        result.keptBytes -= f.bytes;
        result.removed.push_back(f);
    }
    return result;
}

std::string describeLogPrune(const LogPruneResult& result, uint64_t total, uint64_t reserve)
{
    const uint64_t room = total > reserve ? total - reserve : 0;
    std::string line;
    if (!result.removed.empty()) {
        uint64_t bytes = 0;
        for (const LogFileEntry& f : result.removed)
            bytes += f.bytes;
        line = "Removed " + std::to_string(result.removed.size()) + " log file" +
               (result.removed.size() == 1 ? "" : "s") + " (" + std::to_string(bytes) +
               " bytes), oldest first, to keep the log files of this folder within " + std::to_string(total) +
               " bytes: ";
        const size_t named = std::min<size_t>(result.removed.size(), 8);
        for (size_t i = 0; i < named; ++i)
            line += (i ? ", " : "") + result.removed[i].name;
        if (result.removed.size() > named)
            line += " and " + std::to_string(result.removed.size() - named) + " more";
        line += ".";
    }
    if (total && result.keptBytes > room) {
        line += line.empty() ? "" : " ";
        line += "The log files of this folder hold " + std::to_string(result.keptBytes) +
                " bytes, more than their bound of " + std::to_string(total) +
                " bytes leaves for a new file: the rest are written by running processes.";
    }
    return line;
}

}  // namespace tavrin
