/*
 * Holds one outgoing TCP connection to the camera through the Hessock library and passes received
 * bytes to a callback. connect replaces an earlier client, applies the time limit and registers
 * this object as the sink for the library's reports. m_connected follows those reports as well as
 * the calls, while m_linked remembers a successful connect until disconnect consumes it. Separate
 * locks cover the client object, the callback and the peer address.
 */
#include "NetTcpClient.h"

#include <QDebug>

#include <climits>
#include <cstring>
#include <vector>

namespace {
// Hands a received packet to the callback as a zero-terminated copy.
void deliver(ReceiveCallback callback, QObject* user, const Hessock::CMemoryPacket& packet)
{
    const size_t size = packet.getDataSize();
    if (size == 0 || !packet.getBufferPtr())
        return;
    const int length = size > size_t(INT_MAX - 1) ? INT_MAX - 1 : int(size);
    qInfo().noquote() << QStringLiteral("onReceive data size: %1\n").arg(length);
    // The vector is filled with zeros and is one byte longer than the data, so the terminator is
    // already in place after the copy.
    std::vector<char> copy(size_t(length) + 1, '\0');
    std::memcpy(copy.data(), packet.getBufferPtr(), size_t(length));
    if (callback)
        callback(copy.data(), length, user);
}
} // namespace

NetTcpClient::NetTcpClient(QObject* parent) : QObject(parent) {}

NetTcpClient::~NetTcpClient()
{
    std::lock_guard<std::mutex> lock(m_connectionLock);
    if (m_connection) {
        m_connection->close();
        m_connection.reset();
    }
    // The library is released last, after the connection that depends on it has been closed and
    // dropped.
    releaseLibrary();
}

int NetTcpClient::setCallback(ReceiveCallback callback, QObject* user)
{
    // Waits for a delivery in progress, because onReceive keeps this lock during the callback.
    // Calling setCallback from within the callback would therefore deadlock.
    std::lock_guard<std::mutex> lock(m_receiveLock);
    m_callback = callback;
    m_user = user;
    return 0;
}

void NetTcpClient::releaseLibrary()
{
    if (m_holdsLibrary) {
        m_holdsLibrary = false;
        Hessock::finalize();
    }
}

// This name hides QObject::connect inside the class, so signal connections made here must be
// written with the QObject:: prefix.
int NetTcpClient::connect(const QString& ip, const QString& port)
{
    // disconnect gives the library back, so the next connect initializes it again; a reconnect
    // without disconnect reuses it.
    if (!m_holdsLibrary) {
        if (Hessock::initialize() != Hessock::OK) {
            emit sendMsgSig(tr("The network initialization failed. "));
            m_connected = false;
            return 1;
        }
        m_holdsLibrary = true;
    }
    {
        std::lock_guard<std::mutex> lock(m_connectionLock);
        if (m_connection) {
            m_connection->close();
            m_connection.reset();
        }
        if (Hessock::CSessionFactory::instance().createTcpClient(false, m_connection) != Hessock::OK || !m_connection) {
            m_connection.reset();
            emit sendMsgSig(tr("Description Failed to create a client."));
            m_connected = false;
            return 1;
        }
        // The limit is set on each new client before it connects, so setConnectTimeout affects the
        // next attempt and not a running one.
        m_connection->setConnectTimeout(m_connectTimeoutMs);
    }
    const QByteArray address = (ip + QLatin1Char(':') + port).toLatin1();
    if (m_connection->connect(address.constData(), true, this) != Hessock::OK) {
        emit sendMsgSig(tr("Failed to connect to the server."));
        m_connected = false;
        return 1;
    }
    emit sendMsgSig(tr("Link to server successfully!"));
    m_connected = true;
    m_linked = true;
    return 0;
}

int NetTcpClient::disconnect(bool report)
{
    // Reading and clearing in one step lets only one of several calls report the end of a link.
    // The flag survives a loss of connection, so a later disconnect can still give its message.
    const bool linked = m_linked.exchange(false);
    {
        std::lock_guard<std::mutex> lock(m_connectionLock);
        if (!m_connection) {
            releaseLibrary();
            return 1;
        }
        m_connected = false;
        if (m_connection->close() == Hessock::OK)
            m_connection.reset();
    }
    releaseLibrary();
    if (linked && report)
        emit sendMsgSig(tr("Disconnected server successfully!"));
    return 0;
}

void NetTcpClient::storePeer(const Hessock::SessionPtr& session)
{
    // A null session stores the values of a default address instead of being dereferenced.
    const Hessock::CInetAddress peer = session ? session->getPeerAddress() : Hessock::CInetAddress();
    std::lock_guard<std::mutex> lock(m_peerLock);
    m_peerIp = peer.getIP();
    m_peerPort = peer.getPort();
}

void NetTcpClient::onConnected(const Hessock::SessionPtr& session)
{
    m_connected = true;
    storePeer(session);
    QString ip;
    quint16 port;
    {
        // The peer is copied under the lock and the signal is emitted outside it, so a directly
        // connected slot runs without m_peerLock held.
        std::lock_guard<std::mutex> lock(m_peerLock);
        ip = QString::fromLatin1(m_peerIp.c_str());
        port = m_peerPort;
    }
    if (!ip.isEmpty())
        emit sendMsgSig(tr("This device is successfully connected to camera %1:%2 !").arg(ip).arg(port));
}

void NetTcpClient::onDisconnected(const Hessock::SessionPtr& session, int)
{
    m_connected = false;
    storePeer(session);
    QString ip;
    quint16 port;
    {
        std::lock_guard<std::mutex> lock(m_peerLock);
        ip = QString::fromLatin1(m_peerIp.c_str());
        port = m_peerPort;
    }
    // Unlike onConnected, this reports even with an empty address, and connectionLost follows the
    // text.
    emit sendMsgSig(tr("This device is disconnected from camera %1:%2 !").arg(ip).arg(port));
    emit connectionLost();
}

void NetTcpClient::onReceive(const Hessock::SessionPtr&, const Hessock::CMemoryPacket& packet)
{
    std::lock_guard<std::mutex> lock(m_receiveLock);
    deliver(m_callback, m_user, packet);
}

void NetTcpClient::onError(const Hessock::SessionPtr&, int) {}
