// Network receiver: TCP server to which the camera connects; one camera at a time.
#pragma once

#include "ReceiveCallback.h"

#include "Hessock/Hessock.h"

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

class NetTCPServer : public QObject, public Hessock::ISessionServerSink {
    Q_OBJECT
public:
    explicit NetTCPServer(QObject* parent = nullptr);
    ~NetTCPServer() override;

    int setCallback(ReceiveCallback callback, QObject* user);
    // 0 listening, 1 failed.
    int open(const QString& ip, const QString& port);
    int close();
    // Only connections from this address are taken (empty: any address).
    void setCameraAddress(const QString& address);
    // The port the server listens on (0 when closed).
    quint16 serverPort() const;
    // Whether a camera connection is held.
    bool hasCamera() const;

    void onConnected(const Hessock::SessionPtr& session) override;
    void onDisconnected(const Hessock::SessionPtr& session, int reason) override;
    void onReceive(const Hessock::SessionPtr& session, const Hessock::CMemoryPacket& packet) override;
    void onError(const Hessock::SessionPtr& session, int error) override;

signals:
    void sendMsgSig(QString text);

private:
    void releaseLibrary();
    bool acceptedPeer(const QString& ip) const;

    Corvan::Memory::TSharedPtr<Hessock::ITcpServer> m_server;
    std::vector<Hessock::SessionPtr> m_connections; // at most one
    mutable std::mutex m_listLock;
    std::mutex m_receiveLock;
    std::atomic<ReceiveCallback> m_callback{nullptr};
    std::atomic<QObject*> m_user{nullptr};
    std::string m_ip;
    quint16 m_port = 0;
    QHostAddress m_cameraAddress; // guarded by m_listLock
    bool m_holdsLibrary = false;
};
