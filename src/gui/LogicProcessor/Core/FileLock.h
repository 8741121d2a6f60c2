// An exclusive lock between processes on a file that is replaced whole by rename.
#pragma once

#include <QString>

// Takes flock() on the file itself (created empty when missing), so the kernel
// releases it when the holder ends, crashed or not, and no lock file is left.
// When the file was replaced while waiting, the lock moves to the new file.
// Whatever the holder does under the lock must end with its replacing write: a
// process opening the new file may take it from then on.
class CFileLock {
public:
    // Waits up to `timeoutMs` for the lock (0: one try).
    CFileLock(const QString& path, int timeoutMs);
    ~CFileLock();
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;

    bool isLocked() const { return m_fd >= 0; }
    // errno of the failure when not locked (EWOULDBLOCK: another holder at the timeout).
    int error() const { return m_error; }

private:
    int m_fd = -1;
    int m_error = 0;
};
