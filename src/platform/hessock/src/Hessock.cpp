// Session library on POSIX sockets with one poll() network thread.
#include "Hessock/Hessock.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace Hessock {
namespace {

using Corvan::Memory::TSharedPtr;
using Corvan::Memory::TWeakPtr;

// Runs TCP clients and servers from one network thread that sleeps in poll() and calls the sinks
// from there. Public calls change session and server state under the loop mutex, then write to an
// eventfd so that the thread rebuilds its poll list. Sinks are called with the mutex released, and
// the loop records which session and server it is dispatching. A close from another thread waits
// on that record, and a descriptor in use is closed only after the notification ends. The loop's
// lists hold shared references, so listed objects outlive the caller's own pointers.
class TcpServerImpl;

// Accepts numeric addresses only; host names fail. "[::1]:8080" splits at the last colon into
// "[::1]" and "8080", then loses its brackets. out and len are meaningful only when the result is
// true.
bool parseAddress(const char* text, sockaddr_storage& out, socklen_t& len, bool allowPortZero)
{
    if (!text)
        return false;
    std::string s(text);
    // The last colon is the separator, because an IPv6 host contains colons itself.
    const size_t colon = s.rfind(':');
    if (colon == std::string::npos || colon + 1 >= s.size() || s.size() > 300)
        return false;
    std::string host = s.substr(0, colon);
    const std::string portText = s.substr(colon + 1);
    // At most five digits, so stoul below can neither throw nor overflow; "99999" gets through
    // here and fails the 65535 check.
    if (portText.size() > 5 || !std::all_of(portText.begin(), portText.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const unsigned long port = std::stoul(portText);
    // Port 0 makes sense only for a listening socket, where the system picks a free one.
    if (port > 65535 || (port == 0 && !allowPortZero))
        return false;
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    std::memset(&out, 0, sizeof out);
    auto* v4 = reinterpret_cast<sockaddr_in*>(&out);
    if (inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<uint16_t>(port));
        len = sizeof(sockaddr_in);
        return true;
    }
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&out);
    if (inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<uint16_t>(port));
        len = sizeof(sockaddr_in6);
        return true;
    }
    return false;
}

// Converts the port back to host byte order. A family other than IPv4 or IPv6 gives an empty
// address with port 0.
CInetAddress toInetAddress(const sockaddr_storage& sa)
{
    char buf[INET6_ADDRSTRLEN] = {};
    if (sa.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&sa);
        inet_ntop(AF_INET, &v4->sin_addr, buf, sizeof buf);
        return CInetAddress(buf, ntohs(v4->sin_port));
    }
    if (sa.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&sa);
        inet_ntop(AF_INET6, &v6->sin6_addr, buf, sizeof buf);
        return CInetAddress(buf, ntohs(v6->sin6_port));
    }
    return CInetAddress();
}

class TcpSession : public ITcpClient, public Corvan::Memory::TEnableSharedFromThis<TcpSession> {
public:
    // Connecting waits for the handshake, and Pending is an accepted connection the server's user
    // has not taken on yet. Only Connecting and Active sessions are polled. Disconnected means the
    // peer or network ended it, Closed that it was closed locally.
    enum State { Idle, Connecting, Pending, Active, Disconnected, Closed };

    ~TcpSession() override
    {
        if (fd >= 0)
            ::close(fd);
    }

    CInetAddress getPeerAddress() const override;
    bool isConnected() const override;
    int connect(const char* address, bool wait, ISessionClientSink* sink) override;
    int close() override;
    // Zero and negative values become 1 ms, since poll() would take a negative limit as no limit
    // at all.
    void setConnectTimeout(int ms) override { connectTimeoutMs = std::max(1, ms); }

    // All below guarded by the loop mutex.
    int fd = -1;
    State state = Idle;
    // Set when connect finished at once or was waited for; the network thread then delivers
    // onConnected, so that call does not run on the connecting thread.
    bool notifyConnected = false;
    bool releaseFd = false; // close fd once the notification in progress ends
    // The sinks are borrowed pointers, so they must stay alive until close has returned.
    ISessionClientSink* clientSink = nullptr;
    ISessionServerSink* serverSink = nullptr;
    // Not owning; used to match a session with its server by comparing addresses.
    TcpServerImpl* server = nullptr;
    CInetAddress peer;
    int connectTimeoutMs = 5000;
};

class TcpServerImpl : public ITcpServer, public Corvan::Memory::TEnableSharedFromThis<TcpServerImpl> {
public:
    ~TcpServerImpl() override
    {
        if (fd >= 0)
            ::close(fd);
    }
    int open(const char* address, ISessionServerSink* sink) override;
    int accept(const SessionPtr& session) override;
    int closeSession(const SessionPtr& session) override;
    int close() override;
    CInetAddress getLocalAddress() const override;

    int fd = -1;
    bool listening = false;
    ISessionServerSink* sink = nullptr;
    CInetAddress local;
};

class Loop {
public:
    // The single loop is created on first use and joins its thread when static objects are
    // destroyed.
    static Loop& get()
    {
        static Loop loop;
        return loop;
    }

    ~Loop()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopFlag = true;
        }
        wake();
        if (thread.joinable())
            thread.join();
        if (wakeFd >= 0)
            ::close(wakeFd);
    }

    // Only the call that raises refs from 0 starts the thread. On failure refs returns to 0, so a
    // failed start needs no matching stop.
    int start()
    {
        std::lock_guard<std::mutex> life(lifeMutex);
        if (refs++ > 0)
            return OK;
        if (thread.joinable())
            thread.join(); // a loop stopped from its own thread
        // The eventfd is kept across restarts and closed only by the destructor.
        if (wakeFd < 0)
            wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (wakeFd < 0) {
            refs = 0;
            return ErrSystem;
        }
        stopFlag = false;
        try {
            thread = std::thread([this] { run(); });
        } catch (...) {
            refs = 0;
            return ErrSystem;
        }
        return OK;
    }

    // After two starts, the first stop leaves refs at 1 and the thread running; the second ends
    // it. A stop without a start does nothing.
    void stop()
    {
        std::unique_lock<std::mutex> life(lifeMutex);
        if (refs == 0)
            return;
        if (--refs > 0)
            return;
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopFlag = true;
        }
        // poll() has no timeout, so without this write the thread might not notice stopFlag and
        // the join would hang.
        wake();
        // A thread cannot join itself, which happens when a sink makes the last stop call.
        if (onLoopThread())
            return; // joined by the next start or at exit
        if (thread.joinable())
            thread.join();
    }

    bool running()
    {
        std::lock_guard<std::mutex> life(lifeMutex);
        return refs > 0;
    }

    void wake()
    {
        if (wakeFd >= 0) {
            const uint64_t one = 1;
            // Adds one to the eventfd counter. Several wakes before the next pass merge into one,
            // which is enough because a pass rereads the whole state.
            ssize_t r = ::write(wakeFd, &one, sizeof one);
            (void)r;
        }
    }

    // The stored id is the default one while no loop runs, and that matches no running thread.
    bool onLoopThread() const { return std::this_thread::get_id() == loopThreadId.load(); }

    // Waits (mutex held by `lock`) until no notification runs for which `busy` holds.
    template <typename Pred> void waitIdle(std::unique_lock<std::mutex>& lock, Pred busy)
    {
        // A sink that closes its own connection would otherwise wait for itself to return.
        if (onLoopThread())
            return;
        cv.wait(lock, [&] { return !busy(); });
    }

    // The mutex must be held. Clearing notifyConnected cancels an onConnected that has not started
    // yet.
    void closeSessionLocked(TcpSession* s)
    {
        s->state = TcpSession::Closed;
        s->notifyConnected = false;
        if (s->fd >= 0) {
            // The network thread may be using this descriptor without the mutex. Closing it now
            // would let the system reuse the number for another connection, so endDispatch closes
            // it instead.
            if (dispatching == s)
                s->releaseFd = true;
            else {
                ::close(s->fd);
                s->fd = -1;
            }
        }
        // Kept last, because dropping the list's reference may destroy the session.
        sessions.erase(std::remove_if(sessions.begin(), sessions.end(),
                                      [s](const TSharedPtr<TcpSession>& p) { return p.get() == s; }),
                       sessions.end());
    }

    std::mutex lifeMutex; // start/stop
    int refs = 0;
    std::thread thread;
    std::atomic<std::thread::id> loopThreadId{};

    std::mutex mutex; // everything below and the mutable fields of sessions and servers
    std::condition_variable cv;
    bool stopFlag = false;
    int wakeFd = -1;
    std::vector<TSharedPtr<TcpSession>> sessions;
    std::vector<TSharedPtr<TcpServerImpl>> servers;
    // Set under the mutex before a sink is called and cleared by endDispatch; null while nothing
    // is being delivered.
    const TcpSession* dispatching = nullptr;
    const TcpServerImpl* dispatchingServer = nullptr;

private:
    void run();
    void dispatch(const TSharedPtr<TcpSession>& s, short revents, std::vector<char>& buf);
    void acceptOn(const TSharedPtr<TcpServerImpl>& srv);
    // Has to follow each setting of dispatching, or a thread in waitIdle would never be released.
    // It closes a descriptor whose release was postponed and then wakes the waiters.
    void endDispatch(TcpSession* s)
    {
        std::lock_guard<std::mutex> lock(mutex);
        dispatching = nullptr;
        dispatchingServer = nullptr;
        if (s->releaseFd && s->fd >= 0) {
            ::close(s->fd);
            s->fd = -1;
        }
        s->releaseFd = false;
        cv.notify_all();
    }
};

// Client sessions have a clientSink and accepted ones a serverSink; with neither set, the event is
// dropped.
void notifyConnected(TcpSession* s, const SessionPtr& p)
{
    if (s->clientSink)
        s->clientSink->onConnected(p);
    else if (s->serverSink)
        s->serverSink->onConnected(p);
}
void notifyDisconnected(TcpSession* s, const SessionPtr& p, int reason)
{
    if (s->clientSink)
        s->clientSink->onDisconnected(p, reason);
    else if (s->serverSink)
        s->serverSink->onDisconnected(p, reason);
}
void notifyReceive(TcpSession* s, const SessionPtr& p, const CMemoryPacket& packet)
{
    if (s->clientSink)
        s->clientSink->onReceive(p, packet);
    else if (s->serverSink)
        s->serverSink->onReceive(p, packet);
}

void Loop::run()
{
    loopThreadId = std::this_thread::get_id();
    // Shared by all sessions, which works because one thread does the receiving and a packet is
    // valid only during its notification.
    std::vector<char> buf(64 * 1024);
    std::vector<pollfd> pfds;
    std::vector<TSharedPtr<TcpSession>> polledSessions;
    std::vector<TSharedPtr<TcpServerImpl>> polledServers;
    for (;;) {
        std::vector<TSharedPtr<TcpSession>> toAnnounce;
        pfds.clear();
        polledSessions.clear();
        polledServers.clear();
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stopFlag)
                break;
            // The order here is relied on below: wake descriptor, then servers, then sessions.
            // With one server and two sessions, the server is entry 1 and the sessions are entries
            // 2 and 3.
            pfds.push_back({wakeFd, POLLIN, 0});
            for (auto& srv : servers) {
                if (srv->listening && srv->fd >= 0) {
                    pfds.push_back({srv->fd, POLLIN, 0});
                    polledServers.push_back(srv);
                }
            }
            for (auto& s : sessions) {
                // A session still to be announced is left out of the poll list, so its onReceive
                // cannot come before its onConnected.
                if (s->notifyConnected)
                    toAnnounce.push_back(s);
                else if (s->fd >= 0 && (s->state == TcpSession::Active || s->state == TcpSession::Connecting)) {
                    pfds.push_back({s->fd, short(s->state == TcpSession::Connecting ? POLLOUT : POLLIN), 0});
                    polledSessions.push_back(s);
                }
            }
        }
        for (auto& s : toAnnounce) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                // Checked again because the mutex was released in between and the session may have
                // been closed.
                if (!s->notifyConnected || s->state != TcpSession::Active)
                    continue;
                s->notifyConnected = false;
                dispatching = s.get();
                dispatchingServer = s->server;
            }
            notifyConnected(s.get(), s);
            endDispatch(s.get());
        }
        if (!toAnnounce.empty())
            continue; // sessions announced now are polled from the next pass on

        // Blocks without limit, so a change to the lists or states takes effect only once wake()
        // is called.
        const int n = ::poll(pfds.data(), pfds.size(), -1);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Keeps a persistent poll failure from turning into a busy loop.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if (pfds[0].revents) {
            uint64_t v;
            // One read resets the counter; the next fails because the descriptor is non-blocking,
            // and that ends the loop.
            while (::read(wakeFd, &v, sizeof v) > 0) {
            }
        }
        size_t i = 1;
        for (auto& srv : polledServers) {
            // The index advances even without an event, to stay in step with polledServers.
            if (pfds[i++].revents)
                acceptOn(srv);
        }
        for (auto& s : polledSessions) {
            const short re = pfds[i++].revents;
            if (re)
                dispatch(s, re, buf);
        }
    }
    loopThreadId = std::thread::id();
}

void Loop::acceptOn(const TSharedPtr<TcpServerImpl>& srv)
{
    // Takes at most 16 connections per pass so a burst cannot hold up the other sessions. With 20
    // waiting, 4 are left and poll() reports the listener again.
    for (int k = 0; k < 16; ++k) {
        TSharedPtr<TcpSession> s;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!srv->listening || srv->fd < 0)
                return;
            sockaddr_storage sa{};
            socklen_t len = sizeof sa;
            const int cfd = ::accept4(srv->fd, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (cfd < 0)
                return;
            s = std::make_shared<TcpSession>();
            s->fd = cfd;
            // Data from the peer is not read until the server's user calls accept.
            s->state = TcpSession::Pending;
            s->server = srv.get();
            s->serverSink = srv->sink;
            s->peer = toInetAddress(sa);
            sessions.push_back(s);
            // Set under the same lock that lists the session, so a server close from another
            // thread either sees both or neither.
            dispatching = s.get();
            dispatchingServer = srv.get();
        }
        notifyConnected(s.get(), s);
        endDispatch(s.get());
    }
}

// Handles one poll event. State may have changed since the list was built, hence the first check;
// once dispatching is set, a concurrent close leaves the descriptor open until endDispatch.
void Loop::dispatch(const TSharedPtr<TcpSession>& s, short revents, std::vector<char>& buf)
{
    bool connecting;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (s->fd < 0 || (s->state != TcpSession::Active && s->state != TcpSession::Connecting))
            return;
        connecting = s->state == TcpSession::Connecting;
        dispatching = s.get();
        dispatchingServer = s->server;
    }
    if (connecting) {
        int err = 0;
        socklen_t len = sizeof err;
        // Writability only says that the attempt is over; SO_ERROR tells whether it succeeded.
        if (getsockopt(s->fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
            err = errno;
        bool report = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // A close during the check above has already moved the state on, and then nothing is
            // reported.
            if (s->state == TcpSession::Connecting) {
                report = true;
                if (err == 0) {
                    s->state = TcpSession::Active;
                } else {
                    s->state = TcpSession::Disconnected;
                    s->releaseFd = true;
                }
            }
        }
        if (report && err == 0)
            notifyConnected(s.get(), s);
        else if (report)
            notifyDisconnected(s.get(), s, err);
        endDispatch(s.get());
        return;
    }

    // One read of up to 65536 bytes per event. If more is waiting, poll() fires again on the next
    // pass, so a busy peer cannot shut out the others.
    const ssize_t got = ::recv(s->fd, buf.data(), buf.size(), 0);
    if (got > 0) {
        notifyReceive(s.get(), s, CMemoryPacket(buf.data(), size_t(got)));
    } else if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        // Saved before the mutex is taken, since later calls may overwrite errno.
        const int reason = got == 0 ? 0 : errno;
        bool report = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (s->state == TcpSession::Active) {
                s->state = TcpSession::Disconnected;
                // The descriptor stays open during onDisconnected and is closed by endDispatch.
                s->releaseFd = true;
                report = true;
            }
        }
        if (report)
            notifyDisconnected(s.get(), s, reason);
    } else if (revents & (POLLERR | POLLNVAL)) {
        int err = 0;
        socklen_t len = sizeof err;
        getsockopt(s->fd, SOL_SOCKET, SO_ERROR, &err, &len);
        if (s->clientSink)
            s->clientSink->onError(s, err);
        else if (s->serverSink)
            s->serverSink->onError(s, err);
    }
    endDispatch(s.get());
}

// --- TcpSession ---------------------------------------------------------------

CInetAddress TcpSession::getPeerAddress() const
{
    std::lock_guard<std::mutex> lock(Loop::get().mutex);
    return peer;
}

bool TcpSession::isConnected() const
{
    std::lock_guard<std::mutex> lock(Loop::get().mutex);
    // Pending counts as connected: the TCP connection exists even though nothing is read from it
    // yet.
    return state == Active || state == Pending;
}

// The socket work happens without the mutex, so a waiting connect does not stall the network
// thread. The session changes only on success; a failure before that closes the new socket and
// leaves the state as it was.
int TcpSession::connect(const char* address, bool wait, ISessionClientSink* sink)
{
    Loop& loop = Loop::get();
    if (!loop.running())
        return ErrNotInitialized;
    sockaddr_storage sa{};
    socklen_t len = 0;
    if (!parseAddress(address, sa, len, false))
        return ErrBadAddress;
    int timeoutMs;
    {
        std::lock_guard<std::mutex> lock(loop.mutex);
        if (state != Idle && state != Disconnected && state != Closed)
            return ErrState;
        timeoutMs = connectTimeoutMs;
    }
    const int sfd = ::socket(sa.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (sfd < 0)
        return ErrSystem;
    int rc = ::connect(sfd, reinterpret_cast<sockaddr*>(&sa), len);
    // A non-blocking connect normally ends in EINPROGRESS, meaning it is still under way; any
    // other error is final.
    if (rc != 0 && errno != EINPROGRESS) {
        ::close(sfd);
        return ErrConnect;
    }
    if (rc != 0 && wait) {
        pollfd p{sfd, POLLOUT, 0};
        int pr;
        do {
            pr = ::poll(&p, 1, timeoutMs);
        } while (pr < 0 && errno == EINTR);
        if (pr == 0) {
            ::close(sfd);
            return ErrTimeout;
        }
        int err = 0;
        socklen_t elen = sizeof err;
        if (pr < 0 || getsockopt(sfd, SOL_SOCKET, SO_ERROR, &err, &elen) != 0 || err != 0) {
            ::close(sfd);
            return ErrConnect;
        }
        // From here a waited connection is treated like one that succeeded at once.
        rc = 0;
    }
    {
        std::lock_guard<std::mutex> lock(loop.mutex);
        if (fd >= 0)
            ::close(fd);
        fd = sfd;
        clientSink = sink;
        peer = toInetAddress(sa);
        // Connecting hands the rest to the network thread, which reports onConnected or
        // onDisconnected later.
        state = rc == 0 ? Active : Connecting;
        notifyConnected = rc == 0;
        // Requires the session to be owned by a shared pointer, as the factory arranges.
        auto self = shared_from_this();
        // A session reconnected after a disconnect may still be listed; a second entry would have
        // it polled twice.
        loop.sessions.erase(std::remove(loop.sessions.begin(), loop.sessions.end(), self), loop.sessions.end());
        loop.sessions.push_back(self);
    }
    loop.wake();
    return OK;
}

int TcpSession::close()
{
    Loop& loop = Loop::get();
    std::unique_lock<std::mutex> lock(loop.mutex);
    // Idle and Closed sessions have nothing to close, but the wait below still applies, so a
    // repeated close also waits for a running notification.
    if (state != Closed && state != Idle)
        loop.closeSessionLocked(this);
    loop.waitIdle(lock, [&] { return loop.dispatching == this; });
    lock.unlock();
    loop.wake();
    return OK;
}

// --- TcpServerImpl ------------------------------------------------------------

int TcpServerImpl::open(const char* address, ISessionServerSink* s)
{
    Loop& loop = Loop::get();
    if (!loop.running())
        return ErrNotInitialized;
    sockaddr_storage sa{};
    socklen_t len = 0;
    if (!parseAddress(address, sa, len, true))
        return ErrBadAddress;
    {
        std::lock_guard<std::mutex> lock(loop.mutex);
        if (listening)
            return ErrState;
    }
    const int sfd = ::socket(sa.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (sfd < 0)
        return ErrSystem;
    const int one = 1;
    // Lets a server reopen its port while old connections are still in TIME_WAIT.
    setsockopt(sfd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(sfd, reinterpret_cast<sockaddr*>(&sa), len) != 0 || ::listen(sfd, 8) != 0) {
        ::close(sfd);
        return ErrBind;
    }
    sockaddr_storage bound{};
    socklen_t blen = sizeof bound;
    // Asks the system for the bound address, which supplies the real port when 0 was requested.
    getsockname(sfd, reinterpret_cast<sockaddr*>(&bound), &blen);
    {
        std::lock_guard<std::mutex> lock(loop.mutex);
        if (fd >= 0)
            ::close(fd);
        fd = sfd;
        sink = s;
        local = toInetAddress(bound);
        listening = true;
        loop.servers.push_back(shared_from_this());
    }
    loop.wake();
    return OK;
}

int TcpServerImpl::accept(const SessionPtr& session)
{
    Loop& loop = Loop::get();
    auto* s = dynamic_cast<TcpSession*>(session.get());
    {
        std::lock_guard<std::mutex> lock(loop.mutex);
        // Only a Pending session of this very server can be taken on, so a second accept returns
        // ErrState. A null session gives a null cast and ends here too.
        if (!s || s->server != this || s->state != TcpSession::Pending)
            return ErrState;
        s->state = TcpSession::Active;
    }
    // The session was not in the poll list while Pending; the wake gets it added.
    loop.wake();
    return OK;
}

int TcpServerImpl::closeSession(const SessionPtr& session)
{
    Loop& loop = Loop::get();
    auto* s = dynamic_cast<TcpSession*>(session.get());
    {
        std::lock_guard<std::mutex> lock(loop.mutex);
        if (!s || s->server != this)
            return ErrState;
        // Closing an already closed session is accepted and returns OK.
        if (s->state != TcpSession::Closed)
            loop.closeSessionLocked(s);
    }
    loop.wake();
    return OK;
}

int TcpServerImpl::close()
{
    Loop& loop = Loop::get();
    std::unique_lock<std::mutex> lock(loop.mutex);
    if (!listening && fd < 0)
        return ErrState;
    // Stops acceptOn, which checks this flag under the mutex before taking another connection.
    listening = false;
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    // Collected first, because closing a session erases it from the list being walked.
    std::vector<TcpSession*> mine;
    for (auto& s : loop.sessions)
        if (s->server == this)
            mine.push_back(s.get());
    for (auto* s : mine)
        loop.closeSessionLocked(s);
    loop.servers.erase(std::remove_if(loop.servers.begin(), loop.servers.end(),
                                      [this](const TSharedPtr<TcpServerImpl>& p) { return p.get() == this; }),
                       loop.servers.end());
    // Covers notifications for the server's sessions as well, since dispatch records the session's
    // server too. Afterwards the sink may be destroyed, unless this call came from a sink.
    loop.waitIdle(lock, [&] { return loop.dispatchingServer == this; });
    lock.unlock();
    loop.wake();
    return OK;
}

CInetAddress TcpServerImpl::getLocalAddress() const
{
    std::lock_guard<std::mutex> lock(Loop::get().mutex);
    return local;
}

} // namespace

int initialize() { return Loop::get().start(); }
void finalize() { Loop::get().stop(); }
bool isInitialized() { return Loop::get().running(); }

CSessionFactory& CSessionFactory::instance()
{
    static CSessionFactory factory;
    return factory;
}

// Needs a started library. On an error the caller's pointer is left untouched.
int CSessionFactory::createTcpClient(bool secure, Corvan::Memory::TSharedPtr<ITcpClient>& client)
{
    if (secure)
        return ErrNotSupported;
    if (!isInitialized())
        return ErrNotInitialized;
    client = std::make_shared<TcpSession>();
    return OK;
}

int CSessionFactory::createTcpServer(bool secure, Corvan::Memory::TSharedPtr<ITcpServer>& server)
{
    if (secure)
        return ErrNotSupported;
    if (!isInitialized())
        return ErrNotInitialized;
    server = std::make_shared<TcpServerImpl>();
    return OK;
}

} // namespace Hessock
