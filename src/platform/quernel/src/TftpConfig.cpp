/*
 * Holds the served folder and the bind helper's path behind one mutex, so that a thread may change
 * them while a serving thread reads them.
 */
#include "Quernel/TftpConfig.h"

#include <QCoreApplication>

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

void TftpConfig::setBindHelper(const QString& path)
{
    std::lock_guard<std::mutex> l(m_lock);
    m_helper = path;
}

QString TftpConfig::bindHelper() const
{
    {
        std::lock_guard<std::mutex> l(m_lock);
        if (!m_helper.isEmpty())
            return m_helper;
    }
    // applicationDirPath needs an application object; without one the path is empty, which
    // bindThroughHelper reports as a missing helper.
    if (!QCoreApplication::instance())
        return QString();
    return QCoreApplication::applicationDirPath() + QStringLiteral("/TavrinTftpBind");
}

} // namespace tftp
