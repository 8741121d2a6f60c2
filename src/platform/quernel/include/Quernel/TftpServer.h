// TFTP server (read requests only) on a UDP socket, served by a thread of its own.
// Each transfer runs on an ephemeral port of its own, in 512-byte blocks, octet or
// netascii. Files are taken from TftpConfig's folder, by plain file name only.
#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

#include <memory>

namespace tftp {

class Server {
public:
    Server(const QHostAddress& address, quint16 port);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds the socket and starts serving; true when it now serves.
    bool open();
    bool isOpen() const;
    // Stops serving: every transfer ends, the thread is joined.
    void close();
    // Why the last open failed (the system's reason).
    QString errorString() const;

    // Clients answered; an empty list answers any client. Applies at once.
    void setAllowedClients(const QList<QHostAddress>& clients);
    QList<QHostAddress> allowedClients() const;

    // Retransmission: a block not acknowledged within the time-out is sent again,
    // at most `retries` times, then the transfer is dropped.
    void setRetransmitTimeout(int ms);
    void setMaxRetries(int retries);
    // Transfers served at once; further requests get an error.
    void setMaxTransfers(int transfers);

    QHostAddress address() const;
    // The bound port (the chosen one when made with port 0), 0 while closed.
    quint16 boundPort() const;

    static constexpr int kBlockSize = 512;
    static constexpr int kMaxBlocks = 65535;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tftp
