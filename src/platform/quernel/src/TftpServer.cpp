/*
 * Answers TFTP read requests from one thread that polls a wake pipe, the request socket and one
 * socket per running transfer. open binds the request socket, through the helper program when the
 * system denies permission, and then starts the thread; close wakes and joins it before freeing
 * the descriptors. A request passes checks of client, packet form, free slot, file name and
 * resolved path before a transfer is made and its first block sent. Each matching acknowledgement
 * then draws the next block, and a passed deadline repeats the current one. Settings sit behind a
 * mutex and may change while the thread runs.
 */
#include "Quernel/TftpServer.h"
#include "Quernel/TftpConfig.h"
#include "Quernel/TftpPacket.h"

#include "ChildSpawn.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace tftp {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMaxPacket = kMaxRequestBytes; // acknowledgements are far smaller
// Milliseconds to wait for the helper's answer before it is killed. open blocks its caller for
// that time, and a signal that interrupts the wait starts it anew.
constexpr int kHelperWaitMs = 5000;

QString systemError(const QString& what, int error)
{
    return QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(error)));
}

OpenError openErrorOf(int error)
{
    // Errors sent back by the helper pass through here too, so a refused or occupied port gets the
    // same kind whichever program tried to bind it.
    switch (error) {
    case EACCES:
    case EPERM: return OpenError::PermissionDenied;
    case EADDRINUSE: return OpenError::AddressInUse;
    case EADDRNOTAVAIL: return OpenError::AddressNotAvailable;
    default: return OpenError::Other;
    }
}

// Moves `fd` to a number of at least 10, close-on-exec, closing the old one.
int highDescriptor(int fd)
{
    // Keeps both socket ends clear of number 3, which the helper is told to use for its end.
    const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    ::close(fd);
    return high;
}

// Runs the bind helper, which binds a UDP socket to `address` with its own
// privilege and sends it back over a Unix socket as descriptor 3. Returns the
// socket, or -1 with `error` set to the helper's errno (or the spawn's).
int bindThroughHelper(const QString& helper, const sockaddr_in& address, int& error, QString& detail)
{
    const QByteArray program = QFile::encodeName(helper);
    // EACCES makes open report PermissionDenied: without a helper, the port still needs a
    // privilege that the process lacks.
    if (helper.isEmpty() || ::access(program.constData(), X_OK) != 0) {
        error = EACCES;
        detail = QStringLiteral("the bind helper %1 is missing").arg(helper);
        return -1;
    }
    int pair[2];
    // SOCK_SEQPACKET keeps message borders, so the 4-byte result and the descriptor attached to it
    // arrive together in one recvmsg.
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
        error = errno;
        detail = systemError(QStringLiteral("socketpair"), error);
        return -1;
    }
    const int ours = highDescriptor(pair[0]);
    const int theirs = highDescriptor(pair[1]);
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    tavrin::SSpawnRequest request;
    request.program = program.toStdString();
    request.arguments = {std::string("--address=") + text,
                         "--port=" + std::to_string(ntohs(address.sin_port)), "--fd=3"};
    request.passFds = {theirs};
    request.emptyEnvironment = true;
    const tavrin::SSpawned child = tavrin::spawnChild(request);
    const pid_t pid = child.pid;
    const int spawned = pid > 0 ? 0 : child.error;
    ::close(theirs);
    if (spawned != 0) {
        ::close(ours);
        error = spawned;
        detail = systemError(QStringLiteral("cannot start the bind helper %1").arg(helper), error);
        return -1;
    }
    int received = -1;
    // Stays EIO unless a whole result arrives. Our copy of the helper's end is closed by now, so a
    // helper that exits without answering ends the poll early, and recvmsg then returns 0 instead
    // of 4.
    int code = EIO;
    pollfd p{ours, POLLIN, 0};
    int ready;
    do
        ready = ::poll(&p, 1, kHelperWaitMs);
    while (ready < 0 && errno == EINTR);
    if (ready > 0) {
        qint32 value = 0;
        iovec iov{&value, sizeof value};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        // The received descriptor is close-on-exec from the moment it arrives, so a program
        // started by another thread meanwhile does not inherit it.
        const ssize_t n = ::recvmsg(ours, &msg, MSG_CMSG_CLOEXEC);
        if (n == ssize_t(sizeof value)) {
            code = value;
            for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
                if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS && c->cmsg_len == CMSG_LEN(sizeof(int)))
                    std::memcpy(&received, CMSG_DATA(c), sizeof(int));
        }
    } else {
        ::kill(pid, SIGKILL);
    }
    ::close(ours);
    // The child is reaped whether it answered or was killed; otherwise it would remain as a zombie
    // for as long as this process runs.
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Success needs both a zero result and a descriptor. A zero without a descriptor becomes EIO
    // below, and a descriptor that came with an error is closed, not leaked.
    if (code == 0 && received >= 0)
        return received;
    if (received >= 0)
        ::close(received);
    error = code == 0 ? EIO : code;
    detail = ready > 0 ? systemError(QStringLiteral("the bind helper %1").arg(helper), error)
                       : QStringLiteral("the bind helper %1 did not answer").arg(helper);
    return -1;
}

bool sameEndpoint(const sockaddr_in& a, const sockaddr_in& b)
{
    // Both sides are in network byte order, which is enough for a test of equality.
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

// A file converted to netascii as it is read: LF -> CR LF, CR -> CR NUL.
class Source {
public:
    ~Source()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Sets size to the number of bytes that will be sent, which for netascii can exceed the file's
    // own size. After a failure m_fd may still be open; the destructor closes it.
    bool open(const QByteArray& path, bool netascii, qint64& size)
    {
        m_netascii = netascii;
        // The caller passes a path with its links already resolved, so a link found as the last
        // part means that the entry changed since then, and the open fails.
        m_fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (m_fd < 0)
            return false;
        // Asks about the open descriptor, not the path, so the file tested is the very one that
        // will be read. Folders and devices are refused.
        struct stat st {};
        if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode))
            return false;
        size = st.st_size;
        if (netascii) {
            // The converted size decides the block count.
            char buf[65536];
            ssize_t n;
            // Each LF or CR grows by one byte: "a", LF, "b", LF is 4 bytes on disk and 6 when
            // sent.
            while ((n = ::read(m_fd, buf, sizeof buf)) > 0)
                for (ssize_t i = 0; i < n; ++i)
                    if (buf[i] == '\n' || buf[i] == '\r')
                        ++size;
            // Counting has moved the file offset to the end; without the rewind next would find
            // nothing to send.
            if (n < 0 || ::lseek(m_fd, 0, SEEK_SET) != 0)
                return false;
        }
        return true;
    }
    // Next block of at most 512 bytes; false on a read error.
    bool next(QByteArray& out)
    {
        out.clear();
        if (!m_netascii) {
            out.resize(Server::kBlockSize);
            qint64 got = 0;
            // read may return less than asked for. A block cut short by that would pass for the
            // last one in sendBlock, so the loop goes on until 512 bytes or the end of the file.
            while (got < Server::kBlockSize) {
                const ssize_t n = ::read(m_fd, out.data() + got, size_t(Server::kBlockSize - got));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    return false;
                if (n == 0)
                    break;
                got += n;
            }
            out.resize(int(got));
            return true;
        }
        // Converted bytes collect in m_pending, and blocks are cut from its front. One read of
        // 4096 bytes can yield up to 8192, enough for several calls. A CR LF pair may be split
        // between two blocks, since the client joins them again.
        while (m_pending.size() < Server::kBlockSize && !m_eof) {
            char buf[4096];
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return false;
            if (n == 0)
                m_eof = true;
            for (ssize_t i = 0; i < n; ++i) {
                if (buf[i] == '\n')
                    m_pending.append('\r').append('\n');
                else if (buf[i] == '\r')
                    m_pending.append('\r').append(char(0));
                else
                    m_pending.append(buf[i]);
            }
        }
        out = m_pending.left(Server::kBlockSize);
        m_pending.remove(0, out.size());
        return true;
    }

private:
    int m_fd = -1;
    bool m_netascii = false;
    bool m_eof = false;
    QByteArray m_pending;
};

// One file on its way to one client port. It owns its socket and its source, so erasing it from
// the list closes both. It can be neither copied nor moved, which is why it is built in place
// inside a std::list.
struct Transfer {
    int fd = -1;
    sockaddr_in peer{};
    std::unique_ptr<Source> source;
    quint16 block = 0;      // block last sent
    QByteArray packet;      // last data packet, resent on time-out
    bool last = false;      // the last block was sent
    int retries = 0;
    Clock::time_point deadline;
    ~Transfer()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

// fd and wake are set before the thread starts and reset after it is joined, so the thread reads
// them without the lock. running is atomic because both sides use it while the thread runs.
struct Server::Impl {
    QHostAddress address;
    quint16 port = 0;
    quint16 bound = 0;
    int fd = -1;
    int wake[2] = {-1, -1};
    std::thread thread;
    std::atomic<bool> running{false};
    QString error;
    OpenError openError = OpenError::None;

    mutable std::mutex lock; // settings below
    QList<QHostAddress> allowed;
    bool filesRestricted = false;
    QSet<QByteArray> files;
    int timeoutMs = 1000;
    int maxRetries = 5;
    int maxTransfers = 16;
    int maxPerClient = 4;

    std::list<Transfer> transfers; // serving thread only

    void run();
    void onRequest();
    void onTransfer(Transfer& t, bool& done);
    bool sendBlock(Transfer& t);
    bool allowedClient(const sockaddr_in& from) const;
    // 0 when the plain name may be served, else the error code to answer.
    quint16 fileRefusal(const QByteArray& plain) const;
    // A failed send is treated like a packet lost on the way: data packets are repeated at their
    // deadline, and a client left without an error packet can ask again.
    void reply(int sock, const sockaddr_in& to, const QByteArray& packet) const
    {
        ::sendto(sock, packet.constData(), size_t(packet.size()), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
    int settingTimeout() const
    {
        std::lock_guard<std::mutex> l(lock);
        return timeoutMs;
    }
};

Server::Server(const QHostAddress& address, quint16 port) : d(std::make_unique<Impl>())
{
    d->address = address;
    d->port = port;
}

Server::~Server()
{
    // Destroying a std::thread that is still joinable would end the process, and the thread uses
    // Impl until it is joined.
    close();
}

bool Server::open()
{
    if (isOpen())
        return true;
    d->error.clear();
    d->openError = OpenError::None;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(d->port);
    if (d->address.isNull() || d->address == QHostAddress::Any || d->address == QHostAddress::AnyIPv4
        || d->address == QHostAddress::AnyIPv6) {
        // TavrinTftpBind refuses this address with EADDRNOTAVAIL, so serving on every address at
        // port 69 works only when the process may bind that port itself.
        sa.sin_addr.s_addr = htonl(INADDR_ANY);
    } else {
        bool ok = false;
        const quint32 v4 = d->address.toIPv4Address(&ok);
        if (!ok) {
            d->error = QStringLiteral("not an IPv4 address: %1").arg(d->address.toString());
            d->openError = OpenError::AddressNotAvailable;
            return false;
        }
        sa.sin_addr.s_addr = htonl(v4);
    }
    const QString where = QStringLiteral("bind %1:%2").arg(d->address.toString()).arg(d->port);
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        d->error = systemError(QStringLiteral("socket"), errno);
        d->openError = OpenError::Other;
        return false;
    }
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        // Saved at once, since close may overwrite errno. Only a lack of permission leads to the
        // helper; it has no remedy for an address that is in use or not local.
        int error = errno;
        ::close(fd);
        fd = -1;
        QString detail;
        if (error == EACCES || error == EPERM)
            fd = bindThroughHelper(TftpConfig::instance().bindHelper(), sa, error, detail);
        if (fd < 0) {
            d->error = systemError(where, error);
            if (!detail.isEmpty())
                d->error += QStringLiteral(" (%1)").arg(detail);
            d->openError = openErrorOf(error);
            return false;
        }
    }
    // Makes the system attach the destination address to each request, from which onRequest picks
    // the transfer's own address. Set here, it covers a socket from the helper as well.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &one, sizeof one);
    // With port 0 the system has chosen the port, and reading it back is the only way to know
    // which.
    socklen_t len = sizeof sa;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    // Non-blocking, so that the write in close cannot hang.
    if (::pipe2(d->wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        d->error = systemError(QStringLiteral("pipe"), errno);
        d->openError = OpenError::Other;
        ::close(fd);
        return false;
    }
    // The descriptor, the port and the flag must be set before the thread starts: run reads fd
    // without a lock and would leave its loop at once if running were still false.
    d->fd = fd;
    d->bound = ntohs(sa.sin_port);
    d->running = true;
    d->thread = std::thread([this] { d->run(); });
    return true;
}

bool Server::isOpen() const
{
    return d->running;
}

void Server::close()
{
    // Tests the thread and not the flag, because a thread whose loop has ended must still be
    // joined. A second close does nothing.
    if (!d->thread.joinable())
        return;
    // The flag alone would go unnoticed until poll returns, up to a second later; the byte in the
    // pipe ends the wait at once.
    d->running = false;
    const char c = 'x';
    (void)!::write(d->wake[1], &c, 1);
    d->thread.join();
    // The thread is gone, so the list may be touched from here. Closing the descriptors before the
    // join could let their numbers be reused while the thread still polls them.
    d->transfers.clear();
    ::close(d->fd);
    ::close(d->wake[0]);
    ::close(d->wake[1]);
    d->fd = d->wake[0] = d->wake[1] = -1;
    d->bound = 0;
}

QString Server::errorString() const
{
    return d->error;
}

OpenError Server::openError() const
{
    return d->openError;
}

void Server::setAddress(const QHostAddress& address)
{
    d->address = address;
}

void Server::setAllowedClients(const QList<QHostAddress>& clients)
{
    std::lock_guard<std::mutex> l(d->lock);
    d->allowed = clients;
}

QList<QHostAddress> Server::allowedClients() const
{
    std::lock_guard<std::mutex> l(d->lock);
    return d->allowed;
}

void Server::setAllowedFiles(const QStringList& names)
{
    std::lock_guard<std::mutex> l(d->lock);
    // Tells an empty list, which serves nothing, from no list at all. No method sets it back to
    // false.
    d->filesRestricted = true;
    d->files.clear();
    // Names are kept as UTF-8 and compared byte by byte with the name in the request, so upper and
    // lower case differ.
    for (const QString& n : names)
        d->files.insert(n.toUtf8());
}

void Server::addAllowedFile(const QString& name)
{
    std::lock_guard<std::mutex> l(d->lock);
    // Without an earlier list this ends the serving of the whole folder: from now on only the
    // added names are served.
    d->filesRestricted = true;
    d->files.insert(name.toUtf8());
}

QStringList Server::allowedFiles() const
{
    std::lock_guard<std::mutex> l(d->lock);
    QStringList out;
    for (const QByteArray& n : d->files)
        out << QString::fromUtf8(n);
    // QSet has no fixed order; sorting gives callers the same list each time.
    out.sort();
    return out;
}

void Server::setRetransmitTimeout(int ms)
{
    std::lock_guard<std::mutex> l(d->lock);
    // Out-of-range values are moved to the nearest limit: 0 becomes 1 and 300000 becomes 255000.
    // Deadlines already set keep their old time.
    d->timeoutMs = qBound(1, ms, 255000);
}

void Server::setMaxRetries(int retries)
{
    std::lock_guard<std::mutex> l(d->lock);
    // With 0 retries a transfer is dropped at its first missed deadline.
    d->maxRetries = qBound(0, retries, 100);
}

void Server::setMaxTransfers(int transfers)
{
    std::lock_guard<std::mutex> l(d->lock);
    // Checked when a request comes in, so lowering it ends no running transfer.
    d->maxTransfers = qBound(1, transfers, 1000);
}

void Server::setMaxTransfersPerClient(int transfers)
{
    std::lock_guard<std::mutex> l(d->lock);
    d->maxPerClient = qBound(1, transfers, 1000);
}

QHostAddress Server::address() const
{
    return d->address;
}

quint16 Server::boundPort() const
{
    return d->running ? d->bound : 0;
}

void Server::Impl::run()
{
    std::vector<pollfd> fds;
    std::vector<int> readable;
    while (running) {
        fds.clear();
        fds.push_back({wake[0], POLLIN, 0});
        fds.push_back({fd, POLLIN, 0});
        // poll sleeps until the earliest deadline, but for no more than a second.
        auto nearest = Clock::now() + std::chrono::seconds(1);
        for (auto& t : transfers) {
            fds.push_back({t.fd, POLLIN, 0});
            nearest = std::min(nearest, t.deadline);
        }
        // The cast drops fractions: a deadline 0.4 ms away gives 0, and the loop polls again until
        // it has passed. A deadline already missed gives a negative value, raised to 0 because
        // poll takes negative values as no limit.
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nearest - Clock::now()).count();
        const int n = ::poll(fds.data(), nfds_t(fds.size()), int(std::max<long long>(0, wait)));
        // After a signal the revents fields are still zero, so the round reads nothing and just
        // looks at the deadlines.
        if (n < 0 && errno != EINTR)
            break;
        if (!running || (fds[0].revents & POLLIN))
            break;
        readable.clear();
        // Entries 0 and 1 are the pipe and the request socket. Ready transfers are noted by
        // descriptor, which stays valid as a key because new sockets are opened only in onRequest,
        // after this list has been used.
        for (std::size_t i = 2; i < fds.size(); ++i)
            if (fds[i].revents & POLLIN)
                readable.push_back(fds[i].fd);
        int retriesAllowed;
        {
            std::lock_guard<std::mutex> l(lock);
            retriesAllowed = maxRetries;
        }
        // Transfers first, so that one that ends now frees its slot for a request
        // that came in the same round.
        const auto now = Clock::now();
        for (auto it = transfers.begin(); it != transfers.end();) {
            bool done = false;
            if (std::find(readable.begin(), readable.end(), it->fd) != readable.end())
                onTransfer(*it, done);
            else if (now >= it->deadline) {
                // With the defaults, 5 retries and 1000 ms, a block goes out at 0 s and again at
                // about 1, 2, 3, 4 and 5 s; at about 6 s the transfer is dropped. sendBlock resets
                // the count, so it applies to each block.
                if (it->retries >= retriesAllowed) {
                    done = true; // the client is gone
                } else {
                    ++it->retries;
                    reply(it->fd, it->peer, it->packet);
                    it->deadline = Clock::now() + std::chrono::milliseconds(settingTimeout());
                }
            }
            it = done ? transfers.erase(it) : std::next(it);
        }
        if (fds[1].revents & POLLIN)
            onRequest();
    }
}

bool Server::Impl::allowedClient(const sockaddr_in& from) const
{
    std::lock_guard<std::mutex> l(lock);
    if (allowed.isEmpty())
        return true;
    const QHostAddress peer(ntohl(from.sin_addr.s_addr));
    // The tolerant comparison lets an IPv4 address that was listed in its IPv6-mapped form match.
    for (const QHostAddress& a : allowed)
        if (a.isEqual(peer, QHostAddress::TolerantConversion))
            return true;
    return false;
}

quint16 Server::Impl::fileRefusal(const QByteArray& plain) const
{
    std::lock_guard<std::mutex> l(lock);
    // A list replaces the rule on hidden names, so a name starting with a dot is served when it is
    // listed.
    if (filesRestricted)
        return files.contains(plain) ? 0 : quint16(ErrNotFound);
    return plain.startsWith('.') ? quint16(ErrNotFound) : 0;
}

void Server::Impl::onRequest()
{
    // The extra byte exposes oversized requests: 1025 bytes fit and are ignored by parseRequest
    // for their size, while anything longer sets MSG_TRUNC and is dropped below.
    char buf[kMaxPacket + 1];
    sockaddr_in from{};
    iovec iov{buf, sizeof buf};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
    msghdr msg{};
    msg.msg_name = &from;
    msg.msg_namelen = sizeof from;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    // The request socket is a blocking one, and poll can announce a datagram that is then
    // discarded. Without MSG_DONTWAIT that would stall every transfer. One request is read per
    // round; others waiting make the next poll return at once.
    const ssize_t n = ::recvmsg(fd, &msg, MSG_DONTWAIT);
    if (n < 4 || from.sin_family != AF_INET || (msg.msg_flags & MSG_TRUNC))
        return;
    // A client not on the list gets no packet at all, not even an error.
    if (!allowedClient(from))
        return;
    // The transfer answers from the address the request was sent to.
    in_addr local{};
    // Stays in place if no destination address came with the request; the system then picks the
    // source address.
    local.s_addr = htonl(INADDR_ANY);
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
        if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO)
            local = reinterpret_cast<in_pktinfo*>(CMSG_DATA(c))->ipi_addr;

    Request request;
    switch (parseRequest(buf, std::size_t(n), request)) {
    case ParseResult::Ignore: return;
    case ParseResult::Write: return reply(fd, from, errorPacket(ErrIllegal, "Write requests are not served"));
    case ParseResult::Illegal: return reply(fd, from, errorPacket(ErrIllegal, "Illegal TFTP operation"));
    case ParseResult::Malformed: return reply(fd, from, errorPacket(ErrIllegal, "Malformed request"));
    case ParseResult::BadMode: return reply(fd, from, errorPacket(ErrIllegal, "Unsupported transfer mode"));
    case ParseResult::Read: break;
    }

    // The same client port asking again (its first answer was lost) starts over
    // in the slot it holds; other ports of the client count against its share.
    for (auto it = transfers.begin(); it != transfers.end(); ++it)
        if (sameEndpoint(it->peer, from)) {
            transfers.erase(it);
            break;
        }
    {
        std::lock_guard<std::mutex> l(lock);
        int ofClient = 0;
        for (const Transfer& t : transfers)
            if (t.peer.sin_addr.s_addr == from.sin_addr.s_addr)
                ++ofClient;
        // With the defaults, a client holding 4 transfers is refused a fifth port even while 12 of
        // the 16 slots are free.
        if (int(transfers.size()) >= maxTransfers || ofClient >= maxPerClient) {
            reply(fd, from, errorPacket(ErrUndefined, "Server busy"));
            return;
        }
    }

    // A plain file name inside the served folder.
    const QByteArray plain = plainFileName(request.name);
    if (plain.isEmpty()) {
        reply(fd, from, errorPacket(ErrAccess, "Access violation"));
        return;
    }
    if (fileRefusal(plain) != 0) {
        reply(fd, from, errorPacket(ErrNotFound, "File not found"));
        return;
    }
    const QString dir = TftpConfig::instance().serverDir();
    if (dir.isEmpty()) {
        reply(fd, from, errorPacket(ErrNotFound, "File not found"));
        return;
    }
    const QString root = QDir(dir).canonicalPath();
    const QFileInfo entry(QDir(dir).filePath(QString::fromUtf8(plain)));
    // exists follows links, so a broken link is let through here and refused below, where its
    // canonical path is empty.
    if (root.isEmpty() || (!entry.exists() && !entry.isSymLink())) {
        reply(fd, from, errorPacket(ErrNotFound, "File not found"));
        return;
    }
    const QString target = entry.canonicalFilePath();
    if (target.isEmpty()) {
        reply(fd, from, errorPacket(ErrNotFound, "File not found"));
        return;
    }
    // The path is compared after links are resolved: a link to a file inside the folder is served,
    // one leading out is refused. The added slash keeps a root of /srv/tftp from matching
    // /srv/tftp-old/file.
    if (!target.startsWith(root + QLatin1Char('/')) || !QFileInfo(target).isFile()) {
        reply(fd, from, errorPacket(ErrAccess, "Access violation"));
        return;
    }

    auto source = std::make_unique<Source>();
    qint64 size = 0;
    if (!source->open(QFile::encodeName(target), request.netascii, size)) {
        reply(fd, from, errorPacket(errno == EACCES ? ErrAccess : ErrNotFound, errno == EACCES ? "Access violation" : "File not found"));
        return;
    }
    // Block numbers have 16 bits and must not wrap. A size that is a multiple of 512 needs an
    // empty block at the end: 1024 bytes take 1024 / 512 + 1 = 3 blocks. The largest file sent is
    // therefore 65535 * 512 - 1 = 33553919 bytes.
    if (size / Server::kBlockSize + 1 > Server::kMaxBlocks) {
        reply(fd, from, errorPacket(ErrFull, "File too large"));
        return;
    }

    const int tfd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (tfd < 0) {
        reply(fd, from, errorPacket(ErrUndefined, "No socket"));
        return;
    }
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr = local;
    // Port 0 lets the system choose a free port; the client sends its acknowledgements there,
    // which keeps transfers apart.
    sa.sin_port = 0;
    if (::bind(tfd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        ::close(tfd);
        reply(fd, from, errorPacket(ErrUndefined, "No socket"));
        return;
    }
    // From here on the list entry owns tfd, so pop_back closes it. The error packet must go out
    // before that.
    transfers.emplace_back();
    Transfer& t = transfers.back();
    t.fd = tfd;
    t.peer = from;
    t.source = std::move(source);
    if (!sendBlock(t)) {
        reply(tfd, from, errorPacket(ErrUndefined, "Read error"));
        transfers.pop_back();
    }
}

bool Server::Impl::sendBlock(Transfer& t)
{
    QByteArray data;
    if (!t.source->next(data))
        return false;
    // Starts at 0, so the first data packet carries number 1.
    ++t.block;
    // Kept whole for a resend, since the source has already moved past these bytes.
    t.packet = dataPacket(t.block, data);
    // A block shorter than 512 bytes, even an empty one, tells the client that the file is
    // complete.
    t.last = data.size() < Server::kBlockSize;
    t.retries = 0;
    reply(t.fd, t.peer, t.packet);
    t.deadline = Clock::now() + std::chrono::milliseconds(settingTimeout());
    return true;
}

void Server::Impl::onTransfer(Transfer& t, bool& done)
{
    char buf[kMaxPacket];
    // Reads until the socket is empty. Setting done asks run to erase the transfer, as run holds
    // the list position.
    for (;;) {
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n = ::recvfrom(t.fd, buf, sizeof buf, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len);
        if (n < 0)
            return;
        // A packet from another address or port gets an error, but the transfer goes on, so a
        // stranger's packet cannot end it.
        if (!sameEndpoint(from, t.peer)) {
            reply(t.fd, from, errorPacket(ErrUnknownTid, "Unknown transfer ID"));
            continue;
        }
        if (n < 4)
            continue;
        const quint16 op = quint16((quint8(buf[0]) << 8) | quint8(buf[1]));
        const quint16 block = quint16((quint8(buf[2]) << 8) | quint8(buf[3]));
        // An error from the client ends the transfer without an answer.
        if (op == OpError) {
            done = true;
            return;
        }
        if (op != OpAck) {
            reply(t.fd, t.peer, errorPacket(ErrIllegal, "Illegal TFTP operation"));
            done = true;
            return;
        }
        // A duplicate of an earlier acknowledgement resends nothing.
        if (block != t.block)
            continue;
        // The last block stays open to resending until it is acknowledged. For 700 bytes, block 1
        // carries 512 and block 2 carries 188: acknowledgement 1 draws block 2, and
        // acknowledgement 2 ends the transfer here.
        if (t.last) {
            done = true;
            return;
        }
        if (!sendBlock(t)) {
            reply(t.fd, t.peer, errorPacket(ErrUndefined, "Read error"));
            done = true;
            return;
        }
    }
}

} // namespace tftp
