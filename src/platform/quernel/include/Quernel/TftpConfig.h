// The one folder every TFTP server of the process answers read requests from.
#pragma once

#include <QString>

#include <mutex>

namespace tftp {

class TftpConfig {
public:
    static TftpConfig& instance();

    // Read at each request: a change applies to the next request.
    void setServerDir(const QString& dir);
    QString serverDir() const;

private:
    TftpConfig() = default;
    mutable std::mutex m_lock;
    QString m_dir;
};

} // namespace tftp
