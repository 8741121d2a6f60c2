// Network receiver: TCP client that connects to the camera.
#pragma once

#include "ReceiveCallback.h"

#include "Hessock/Hessock.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <mutex>
#include <string>

class NetTcpClient : public QObject, public Hessock::ISessionClientSink {
    Q_OBJECT
public:
    explicit NetTcpClient(QObject* parent = nullptr);
    ~NetTcpClient() override;

    int setCallback(ReceiveCallback callback, QObject* user);
    // 0 connected, 1 failed.
    int connect(const QString& ip, const QString& port);
    // 0 closed, 1 there was no connection. The status text is given only for a
    // connection that was made, and only when `report` is true.
    int disconnect(bool report = true);
    bool isConnected() const { return m_connected; }
    // Time limit of a connection attempt.
    void setConnectTimeout(int ms) { m_connectTimeoutMs = ms; }

    void onConnected(const Hessock::SessionPtr& session) override;
    void onDisconnected(const Hessock::SessionPtr& session, int reason) override;
    void onReceive(const Hessock::SessionPtr& session, const Hessock::CMemoryPacket& packet) override;
    void onError(const Hessock::SessionPtr& session, int error) override;

signals:
    void sendMsgSig(QString text);
    // The camera closed the connection (emitted on the network thread).
    void connectionLost();

private:
    void storePeer(const Hessock::SessionPtr& session);
    void releaseLibrary();

    Corvan::Memory::TSharedPtr<Hessock::ITcpClient> m_connection;
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_linked{false}; // the last connect succeeded
    std::mutex m_connectionLock;
    std::mutex m_receiveLock;
    std::mutex m_peerLock;
    std::atomic<ReceiveCallback> m_callback{nullptr};
    std::atomic<QObject*> m_user{nullptr};
    std::string m_peerIp;
    quint16 m_peerPort = 0;
    bool m_holdsLibrary = false;
    int m_connectTimeoutMs = 5000;
};
