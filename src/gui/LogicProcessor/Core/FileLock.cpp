/*
 * Opens the file, tries flock() without blocking until it succeeds or the time runs out, then
 * checks that the path still names the locked inode and starts again from the open if it does not.
 * The open descriptor in m_fd is the lock itself, so closing it in the destructor releases the
 * lock.
 */
#include "LogicProcessor/Core/FileLock.h"

#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

CFileLock::CFileLock(const QString& path, int timeoutMs)
{
    const QByteArray name = QFile::encodeName(path);
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // Writable where possible: a lock over NFS needs a file open for writing.
        int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            m_error = errno;
            return;
        }
        int pauseMs = 1;
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            m_error = errno;
            // Only a lock held elsewhere or an interrupted call is retried; with timeoutMs 0 the
            // first refusal ends the attempt.
            if ((m_error != EWOULDBLOCK && m_error != EINTR) || waited.elapsed() >= timeoutMs) {
                ::close(fd);
                return;
            }
            ::usleep(static_cast<useconds_t>(pauseMs) * 1000);
            // Pauses run 1, 2, 4, 8, 16 ms and then stay at 16.
            pauseMs = pauseMs < 16 ? pauseMs * 2 : pauseMs;
        }
        // Still the file at the path? A holder may have replaced it while we waited.
        struct stat held, current;
        if (::fstat(fd, &held) == 0 && ::stat(name.constData(), &current) == 0 && held.st_dev == current.st_dev
            && held.st_ino == current.st_ino) {
            m_fd = fd;
            m_error = 0;
            return;
        }
        ::close(fd);
        if (waited.elapsed() >= timeoutMs) {
            m_error = EWOULDBLOCK;
            return;
        }
    }
}

CFileLock::~CFileLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}
