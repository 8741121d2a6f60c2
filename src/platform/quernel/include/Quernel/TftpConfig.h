// Process-wide TFTP settings: the one folder every TFTP server of the process
// answers read requests from, and the bind helper program.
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

    // The program that binds ports the process may not bind itself; empty: the
    // program "TavrinTftpBind" in the application folder.
    void setBindHelper(const QString& path);
    QString bindHelper() const;

private:
    TftpConfig() = default;
    mutable std::mutex m_lock;
    QString m_dir;
    QString m_helper;
};

} // namespace tftp
