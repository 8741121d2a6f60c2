// Session library: TCP client and server connections on plain sockets.
//
// initialize() starts the library's network thread (reference counted; every
// successful initialize() is paired with one finalize()). Every sink
// notification runs on that thread. Notifications come only from what the peer
// or the network does: a connection closed locally reports nothing further,
// and once ITcpClient::close or ITcpServer::close has returned no sink call for
// that connection or server is running or will run.
#pragma once

#include "Corvan/Memory/SharedPtr.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Hessock {

enum Result {
    OK = 0,
    ErrNotInitialized = 1,
    ErrBadAddress = 2,
    ErrConnect = 3,
    ErrTimeout = 4,
    ErrBind = 5,
    ErrState = 6,
    ErrNotSupported = 7,
    ErrSystem = 8,
};

// Starts the library (0 on success). Calls nest.
int initialize();
// Releases one initialize(); the last one stops the network thread.
void finalize();
bool isInitialized();

class CInetAddress {
public:
    CInetAddress() = default;
    CInetAddress(std::string ip, uint16_t port) : m_ip(std::move(ip)), m_port(port) {}
    const char* getIP() const { return m_ip.c_str(); }
    uint16_t getPort() const { return m_port; }

private:
    std::string m_ip;
    uint16_t m_port = 0;
};

// One block of received bytes; valid for the duration of the notification.
class CMemoryPacket {
public:
    CMemoryPacket(const char* data, size_t size) : m_data(data), m_size(size) {}
    const char* getBufferPtr() const { return m_data; }
    size_t getDataSize() const { return m_size; }

private:
    const char* m_data;
    size_t m_size;
};

class ISession;
using SessionPtr = Corvan::Memory::TSharedPtr<ISession>;

// Notifications of a client connection.
class ISessionClientSink {
public:
    virtual ~ISessionClientSink() = default;
    virtual void onConnected(const SessionPtr& session) = 0;
    // reason: 0 the peer closed the connection, otherwise the system error number.
    virtual void onDisconnected(const SessionPtr& session, int reason) = 0;
    virtual void onReceive(const SessionPtr& session, const CMemoryPacket& packet) = 0;
    // A socket error that did not end the connection.
    virtual void onError(const SessionPtr& session, int error) = 0;
};

// Notifications of a server and of the connections it accepted.
class ISessionServerSink {
public:
    virtual ~ISessionServerSink() = default;
    // A new connection: take it on (ITcpServer::accept) or close it (ITcpServer::closeSession).
    virtual void onConnected(const SessionPtr& session) = 0;
    virtual void onDisconnected(const SessionPtr& session, int reason) = 0;
    virtual void onReceive(const SessionPtr& session, const CMemoryPacket& packet) = 0;
    virtual void onError(const SessionPtr& session, int error) = 0;
};

class ISession {
public:
    virtual ~ISession() = default;
    virtual CInetAddress getPeerAddress() const = 0;
    virtual bool isConnected() const = 0;
};

class ITcpClient : public ISession {
public:
    // address: "ip:port". With wait set the call returns once the connection is
    // established (0) or has failed; otherwise it returns at once and a failure
    // is reported as onDisconnected.
    virtual int connect(const char* address, bool wait, ISessionClientSink* sink) = 0;
    // Closes the connection (0; also when it was never connected).
    virtual int close() = 0;
    // Time limit of a waiting connect (default 5000 ms).
    virtual void setConnectTimeout(int ms) = 0;
};

class ITcpServer {
public:
    virtual ~ITcpServer() = default;
    // address: "ip:port" (port 0 picks a free one).
    virtual int open(const char* address, ISessionServerSink* sink) = 0;
    // Starts receiving on a connection handed to onConnected.
    virtual int accept(const SessionPtr& session) = 0;
    // Closes one connection; does not wait for a notification in progress.
    virtual int closeSession(const SessionPtr& session) = 0;
    // Closes the listening socket and every connection of this server.
    virtual int close() = 0;
    virtual CInetAddress getLocalAddress() const = 0;
};

class CSessionFactory {
public:
    static CSessionFactory& instance();
    // secure: encrypted sessions, not supported (ErrNotSupported).
    int createTcpClient(bool secure, Corvan::Memory::TSharedPtr<ITcpClient>& client);
    int createTcpServer(bool secure, Corvan::Memory::TSharedPtr<ITcpServer>& server);

private:
    CSessionFactory() = default;
};

} // namespace Hessock
