/*
 * Receives camera datagrams on a bound UDP socket and sends a short keep-alive text at a fixed
 * interval. open checks its input, binds, starts the timer and sends the first text at once.
 * Incoming datagrams pass the camera filter and then the echo filter before they reach the
 * callback. There are no locks: socket, timer and callback are meant to be used on the thread that
 * runs this object's event loop.
 */
#include "NetUDPClient.h"

#include <QDebug>
#include <QTimer>
#include <QUdpSocket>

namespace {
// Declared as an array, not a pointer, because isKeepAliveEcho takes the text length from sizeof.
const char KeepAliveText[] = "keepAlive";
}

const char* const NetUDPClient::DefaultKeepAliveAddress = "192.168.1.109";

NetUDPClient::NetUDPClient(QObject* parent)
    : QObject(parent),
      m_socket(new QUdpSocket(this)),
      m_keepAliveTimer(new QTimer(this)),
      m_peerAddress(QString::fromLatin1(DefaultKeepAliveAddress)),
      m_peerPort(DefaultKeepAlivePort)
{
    m_keepAliveTimer->setInterval(DefaultKeepAliveIntervalMs);
    QObject::connect(m_keepAliveTimer, &QTimer::timeout, this, &NetUDPClient::sendKeepAlive);
    QObject::connect(m_socket, &QUdpSocket::readyRead, this, &NetUDPClient::readPendingData);
}

int NetUDPClient::setCallback(ReceiveCallback callback, QObject* user)
{
    m_callback = callback;
    m_user = user;
    return 0;
}

void NetUDPClient::setKeepAlivePeer(const QString& address, quint16 port)
{
    m_peerAddress = QHostAddress(address.trimmed());
    m_peerPort = port;
}

void NetUDPClient::setKeepAliveInterval(int ms)
{
    m_keepAliveTimer->setInterval(ms);
}

void NetUDPClient::setCameraAddress(const QString& address)
{
    m_cameraAddress = address.trimmed().isEmpty() ? QHostAddress() : QHostAddress(address.trimmed());
}

quint16 NetUDPClient::localPort() const
{
    // After a bind to port 0 this gives the port the system chose.
    return m_socket->state() == QAbstractSocket::BoundState ? m_socket->localPort() : 0;
}

int NetUDPClient::open(const QString& ip, const QString& port, const QString&, const QString&)
{
    // bind needs an unconnected socket, so an earlier binding is given up first, even if the new
    // values then turn out to be invalid.
    if (m_socket->state() != QAbstractSocket::UnconnectedState || m_socket->isOpen())
        m_socket->close();
    m_keepAliveTimer->stop();
    m_localAddress = ip;
    bool portOk = false;
    const uint portValue = port.trimmed().toUInt(&portOk, 10);
    // "65535" is accepted, whereas "70000" parses but is stored as 0 and refused below.
    m_localPort = portOk && portValue <= 65535 ? quint16(portValue) : 0;
    const QHostAddress local(ip.trimmed());

    QString error;
    if (!portOk || portValue > 65535)
        error = tr("Invalid port number");
    else if (local.isNull())
        error = tr("Invalid IP address");
    else if (!m_socket->bind(local, m_localPort, QAbstractSocket::ShareAddress))
        error = m_socket->errorString();

    if (!error.isEmpty()) {
        emit sigSendMsg(tr("Bind failed.[IP]:") + ip + QStringLiteral("   [PORT]:") + port + QStringLiteral("    ERROR INFO") + error);
        return 1;
    }
    m_keepAliveTimer->start();
    // The timer first fires after a full interval, 8 seconds by default, so the peer would
    // otherwise hear nothing until then.
    sendKeepAlive();
    emit sigSendMsg(tr("Bind success.[IP]:") + ip + QStringLiteral("   [PORT]:") + port);
    return 0;
}

int NetUDPClient::close()
{
    m_keepAliveTimer->stop();
    m_socket->close();
    emit sigSendMsg(tr("Shut down the server successfully!"));
    return 0;
}

void NetUDPClient::sendKeepAlive()
{
    const QByteArray text = QByteArray(KeepAliveText);
    sendData(text.constData(), unsigned(text.size()));
}

void NetUDPClient::sendData(const char* data, unsigned int length)
{
    if (!data || length == 0)
        return;
    // 65507 is the largest UDP payload over IPv4: 65535 less 20 bytes of IP header and 8 of UDP
    // header. The tests run in order, so nothing is written before open has bound the socket.
    if (length > 65507u || m_socket->state() != QAbstractSocket::BoundState
        || m_socket->writeDatagram(data, qint64(length), m_peerAddress, m_peerPort) < 1)
        emit sigSendMsg(tr("Send data fail."));
}

bool NetUDPClient::isKeepAliveEcho(const QHostAddress& sender, const QByteArray& datagram) const
{
    // sizeof counts the closing zero: 10 - 1 = 9 characters.
    const int n = int(sizeof KeepAliveText) - 1;
    if (!sender.isEqual(m_peerAddress, QHostAddress::TolerantConversion) || datagram.size() < n
        || !datagram.startsWith(KeepAliveText))
        return false;
    // Zero padding after the text still counts as an echo, but any other byte makes it data:
    // "keepAlive" plus two zeros is dropped, "keepAlive1" is delivered.
    for (int i = n; i < datagram.size(); ++i)
        if (datagram.at(i) != '\0')
            return false;
    return true;
}

void NetUDPClient::readPendingData()
{
    // Filtered datagrams count towards the limit too.
    for (int n = 0; n < MaxDatagramsPerRead && m_socket->hasPendingDatagrams(); ++n) {
        const qint64 pending = m_socket->pendingDatagramSize();
        // A pending size of -1 becomes 0, so the array never gets a negative length.
        QByteArray datagram(int(qBound<qint64>(0, pending, 65536)), '\0');
        QHostAddress sender;
        quint16 senderPort = 0;
        const qint64 read = m_socket->readDatagram(datagram.data(), datagram.size(), &sender, &senderPort);
        if (read < 0)
            break;
        datagram.resize(int(read));
        qDebug() << sender;
        if (!m_cameraAddress.isNull() && !sender.isEqual(m_cameraAddress, QHostAddress::TolerantConversion))
            continue; // not from the configured camera
        if (isKeepAliveEcho(sender, datagram))
            continue;
        // An empty datagram is consumed but not delivered. QByteArray keeps a zero after its data,
        // as ReceiveCallback requires.
        if (m_callback && read > 0)
            m_callback(datagram.constData(), datagram.size(), m_user);
    }
}
