// TFTP server (read requests only) on a UDP socket, served by a thread of its own.
// Each transfer runs on an ephemeral port of its own, in 512-byte blocks, octet or
// netascii. Files are taken from TftpConfig's folder, by plain file name only.
//
// A port the process may not bind (below 1024 for a normal user) is bound by the
// bind helper program (TftpConfig::bindHelper), which holds the capability to
// bind such ports and hands the bound socket back; the server itself needs none.
#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace tftp {

// Why open failed.
enum class OpenError {
    None,
    PermissionDenied,    // the port needs a privilege neither the process nor the bind helper has
    AddressInUse,        // another socket holds the address and port
    AddressNotAvailable, // the address is not one of this machine's
    Other
};

class Server {
public:
    Server(const QHostAddress& address, quint16 port);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds the socket and starts serving; true when it now serves. May start the
    // bind helper and wait for it (at most a few seconds): call it off the GUI thread.
    bool open();
    bool isOpen() const;
    // Stops serving: every transfer ends, the thread is joined.
    void close();
    // Why the last open failed: the kind and the system's reason.
    QString errorString() const;
    OpenError openError() const;

    // The address to bind at the next open.
    void setAddress(const QHostAddress& address);

    // Clients answered; an empty list answers any client. Applies at once.
    void setAllowedClients(const QList<QHostAddress>& clients);
    QList<QHostAddress> allowedClients() const;

    // Files served, by plain name. Once set, only the listed files are served (an
    // empty list serves none). Until then every plain file of the folder is served
    // except hidden ones (names starting with "."). Applies to later requests.
    void setAllowedFiles(const QStringList& names);
    void addAllowedFile(const QString& name);
    QStringList allowedFiles() const;

    // Retransmission: a block not acknowledged within the time-out is sent again,
    // at most `retries` times, then the transfer is dropped.
    void setRetransmitTimeout(int ms);
    void setMaxRetries(int retries);
    // Transfers served at once; further requests get an error.
    void setMaxTransfers(int transfers);
    // Transfers one client address may hold at once, so that no client holds
    // every slot. A request repeated from the same client port replaces its
    // transfer instead of taking a new slot.
    void setMaxTransfersPerClient(int transfers);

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
