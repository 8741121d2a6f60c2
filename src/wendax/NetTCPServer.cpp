/*
 * Runs a TCP server on the Hessock library and hands the bytes of one accepted camera session to a
 * callback. open takes hold of the library, creates the server and registers this object as its
 * sink; the library then reports through the on... methods. m_listLock guards the session list and
 * the camera filter, while m_receiveLock covers the callback during delivery. Closing goes in a
 * fixed order: sessions, server, library.
 */
#include "NetTCPServer.h"

#include <QDebug>

#include <algorithm>
#include <climits>
#include <cstring>

NetTCPServer::NetTCPServer(QObject* parent) : QObject(parent) {}

NetTCPServer::~NetTCPServer()
{
    {
        std::lock_guard<std::mutex> lock(m_listLock);
        if (m_server)
            for (auto& c : m_connections)
                m_server->closeSession(c);
        m_connections.clear();
    }
    if (m_server)
        m_server->close();
    releaseLibrary();
}

int NetTCPServer::setCallback(ReceiveCallback callback, QObject* user)
{
    // onReceive holds this lock while the callback runs, so once setCallback returns the former
    // callback is no longer running. A callback must not call setCallback itself, as the mutex is
    // not recursive.
    std::lock_guard<std::mutex> lock(m_receiveLock);
    m_callback = callback;
    m_user = user;
    return 0;
}

void NetTCPServer::setCameraAddress(const QString& address)
{
    std::lock_guard<std::mutex> lock(m_listLock);
    // Blank text gives a null address, which acceptedPeer takes as no filter. A change affects
    // later connections; a session already held is not checked again.
    m_cameraAddress = address.trimmed().isEmpty() ? QHostAddress() : QHostAddress(address.trimmed());
}

quint16 NetTCPServer::serverPort() const
{
    return m_server ? m_server->getLocalAddress().getPort() : 0;
}

bool NetTCPServer::hasCamera() const
{
    std::lock_guard<std::mutex> lock(m_listLock);
    return !m_connections.empty();
}

void NetTCPServer::releaseLibrary()
{
    // The flag pairs each successful initialize with one finalize, so closing twice, or closing
    // and then destroying, releases the library once.
    if (m_holdsLibrary) {
        m_holdsLibrary = false;
        Hessock::finalize();
    }
}

int NetTCPServer::open(const QString& ip, const QString& port)
{
    if (m_server) // opening again: the old server stops first
        m_server->close();
    {
        std::lock_guard<std::mutex> lock(m_listLock);
        m_connections.clear();
    }
    // Reopening without a close keeps the library. It also stays held when a later step fails,
    // until close or the destructor releases it.
    if (!m_holdsLibrary) {
        if (Hessock::initialize() != Hessock::OK) {
            emit sendMsgSig(tr("The network initialization failed!"));
            return 1;
        }
        m_holdsLibrary = true;
    }
    Corvan::Memory::TSharedPtr<Hessock::ITcpServer> server;
    if (Hessock::CSessionFactory::instance().createTcpServer(false, server) != Hessock::OK || !server) {
        emit sendMsgSig(tr("Failed to create a server!"));
        return 1;
    }
    m_server = server;
    const QByteArray address = (ip + QLatin1Char(':') + port).toLatin1();
    if (m_server->open(address.constData(), this) != Hessock::OK) {
        emit sendMsgSig(tr("Failed to open the server!"));
        return 1;
    }
    emit sendMsgSig(tr("Opening the server successfully!"));
    return 0;
}

int NetTCPServer::close()
{
    {
        std::lock_guard<std::mutex> lock(m_listLock);
        if (m_server)
            for (auto& c : m_connections)
                m_server->closeSession(c);
        m_connections.clear();
    }
    if (m_server)
        m_server->close();
    releaseLibrary();
    emit sendMsgSig(tr("Shut down the server successfully!"));
    return 0;
}

// The caller must hold m_listLock, since the filter address is read here.
bool NetTCPServer::acceptedPeer(const QString& ip) const
{
    if (m_cameraAddress.isNull())
        return true;
    QHostAddress peer(ip);
    return peer.isEqual(m_cameraAddress, QHostAddress::TolerantConversion);
}

void NetTCPServer::onConnected(const Hessock::SessionPtr& session)
{
    if (!session)
        return;
    const Hessock::CInetAddress peer = session->getPeerAddress();
    const QString ip = QString::fromLatin1(peer.getIP());
    {
        std::lock_guard<std::mutex> lock(m_listLock);
        if (!m_connections.empty() || !acceptedPeer(ip)) {
            // One camera at a time, and only the configured one.
            m_server->closeSession(session);
            // The refusal is logged only when the address was wrong; a further connection while a
            // camera is held is turned away silently.
            if (m_connections.empty())
                qInfo().noquote() << QStringLiteral("Refused connection from %1:%2").arg(ip).arg(peer.getPort());
            return;
        }
    }
    m_server->accept(session);
    {
        std::lock_guard<std::mutex> lock(m_listLock);
        m_connections.push_back(session);
        // The address is kept so that onDisconnected can name the camera without asking the ended
        // session.
        m_ip = peer.getIP();
        m_port = peer.getPort();
    }
    if (!ip.isEmpty())
        emit sendMsgSig(tr("Camera %1:%2 connected to the server successfully!").arg(ip).arg(peer.getPort()));
}

void NetTCPServer::onDisconnected(const Hessock::SessionPtr& session, int)
{
    QString ip;
    quint16 port = 0;
    {
        std::lock_guard<std::mutex> lock(m_listLock);
        m_server->closeSession(session);
        const auto it = std::find_if(m_connections.begin(), m_connections.end(),
                                     [&](const Hessock::SessionPtr& c) { return c.get() == session.get(); });
        // Sessions that were refused, or already removed by close, are not in the list and give no
        // message.
        if (it == m_connections.end())
            return;
        m_connections.erase(it);
        ip = QString::fromLatin1(m_ip.c_str());
        port = m_port;
    }
    // Emitted after the lock is released, because a directly connected slot may call hasCamera,
    // which takes the same lock.
    if (!ip.isEmpty())
        emit sendMsgSig(tr("The camera %1:%2 is disconnected from the server!").arg(ip).arg(port));
}

void NetTCPServer::onReceive(const Hessock::SessionPtr&, const Hessock::CMemoryPacket& packet)
{
    std::lock_guard<std::mutex> lock(m_receiveLock);
    const size_t size = packet.getDataSize();
    if (size == 0 || !packet.getBufferPtr())
        return;
    // Capping at INT_MAX - 1 leaves room for the extra zero byte; a longer packet is cut. A packet
    // of 5 bytes gets a buffer of 6 and is reported as length 5.
    const int length = size > size_t(INT_MAX - 1) ? INT_MAX - 1 : int(size);
    qInfo().noquote() << QStringLiteral("onReceive data size: %1\n").arg(length);
    std::vector<char> copy(size_t(length) + 1, '\0');
    std::memcpy(copy.data(), packet.getBufferPtr(), size_t(length));
    if (ReceiveCallback callback = m_callback)
        callback(copy.data(), length, m_user);
}

void NetTCPServer::onError(const Hessock::SessionPtr&, int) {}
