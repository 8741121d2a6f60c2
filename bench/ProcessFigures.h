// Figures of this process the whole-program benchmarks report: CPU time, memory.
#pragma once

#include <QFile>

#include <cstdint>
#include <cstring>
#include <sys/resource.h>

namespace benchsupport {

// User and system CPU time of this process so far, in nanoseconds.
inline int64_t processCpuNs()
{
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return (int64_t(u.ru_utime.tv_sec) + u.ru_stime.tv_sec) * 1000000000 +
           (int64_t(u.ru_utime.tv_usec) + u.ru_stime.tv_usec) * 1000;
}

// "VmHWM:" or "VmRSS:" of /proc/self/status, in MiB; -1 when not found.
inline double statusMiB(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(std::strlen(key)) + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

}  // namespace benchsupport
