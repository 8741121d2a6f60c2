// Network receiver: UDP, with a keep-alive datagram to the camera.
#pragma once

#include "ReceiveCallback.h"

#include <QHostAddress>
#include <QObject>
#include <QString>

class QTimer;
class QUdpSocket;

class NetUDPClient : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultKeepAliveIntervalMs = 8000;
    static constexpr quint16 DefaultKeepAlivePort = 61451;
    static const char* const DefaultKeepAliveAddress;
    // Datagrams handed on per turn of the event loop; a flood then cannot hold the loop
    // (the socket's read notification brings the rest at the next turn).
    static constexpr int MaxDatagramsPerRead = 64;

    explicit NetUDPClient(QObject* parent = nullptr);

    int setCallback(ReceiveCallback callback, QObject* user);
    // 0 bound, 1 failed; the last two texts are not used.
    int open(const QString& ip, const QString& port, const QString& = QString(), const QString& = QString());
    int close();
    // One datagram to the keep-alive peer.
    void sendData(const char* data, unsigned int length);
    void sendKeepAlive();

    void setKeepAlivePeer(const QString& address, quint16 port);
    QHostAddress keepAliveAddress() const { return m_peerAddress; }
    quint16 keepAlivePort() const { return m_peerPort; }
    void setKeepAliveInterval(int ms);
    // Only datagrams from this address are taken (empty: any address).
    void setCameraAddress(const QString& address);
    // The bound local port (0 when closed).
    quint16 localPort() const;

signals:
    void sigSendMsg(QString text);

public slots:
    void readPendingData();

private:
    bool isKeepAliveEcho(const QHostAddress& sender, const QByteArray& datagram) const;

    QUdpSocket* m_socket;
    QTimer* m_keepAliveTimer;
    ReceiveCallback m_callback = nullptr;
    QObject* m_user = nullptr;
    QString m_localAddress;
    quint16 m_localPort = 0;
    QHostAddress m_peerAddress;
    quint16 m_peerPort;
    QHostAddress m_cameraAddress;
};
