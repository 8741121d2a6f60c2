#include "Quernel/TftpConfig.h"

namespace tftp {

TftpConfig& TftpConfig::instance()
{
    static TftpConfig config;
    return config;
}

void TftpConfig::setServerDir(const QString& dir)
{
    std::lock_guard<std::mutex> l(m_lock);
    m_dir = dir;
}

QString TftpConfig::serverDir() const
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_dir;
}

} // namespace tftp
