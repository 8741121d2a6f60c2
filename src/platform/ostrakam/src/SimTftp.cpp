/*
 * Fetches files over TFTP from loopback hosts and feeds them to the simulated camera as a picture
 * or an OCR model. tftpFetch does one blocking transfer on its own socket. TftpFetcher runs queued
 * jobs one after another on a worker thread that shares a locked state with its owner. The camera
 * methods run under the camera lock, check the settings, copy what the job needs and post it; the
 * job fetches without that lock and takes it to log a failure or store the model. Stopping the
 * fetcher raises the flag that each transfer polls.
 */
#include "SimTftp.h"
#include "SimCameraImpl.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace Corvan {
namespace GenICam {
namespace Sim {

namespace {

// Atomic because any thread may set it. A job gets the port read when it was posted, so a change
// affects only later requests.
std::atomic<uint16_t> g_port{69};

constexpr std::size_t kQueuedJobs = 4;

// Closes the descriptor on each return path of tftpFetch. Don't copy one: both copies would close
// the same descriptor.
struct Socket {
    int fd = -1;
    ~Socket()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Takes dotted IPv4 only; an empty text or a host name fails. The result is in network byte order,
// hence the ntohl before callers test the first octet.
bool parseV4(const CString& text, in_addr& out)
{
    return ::inet_pton(AF_INET, text.c_str(), &out) == 1;
}

} // namespace

uint16_t tftpPort()
{
    return g_port;
}

void setTftpPortValue(uint16_t port)
{
    g_port = port;
}

// Lock-step transfer: send a packet, wait for the block it asks for, append it, acknowledge it
// with the next packet. `out` is cleared first and after a failure may hold the blocks received so
// far, so use it only on true. `cancel` is looked at before each send, so a stop can take up to
// timeoutMs to be noticed.
bool tftpFetch(const CString& local, const CString& host, uint16_t port, const CString& file, std::size_t maxBytes,
               TVector<uint8_t>& out, CString& error, int timeoutMs, int retries, const std::atomic<bool>* cancel)
{
    out.clear();
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    if (!parseV4(host, server.sin_addr)) {
        error = "not an IPv4 address: " + host;
        return false;
    }
    if ((ntohl(server.sin_addr.s_addr) >> 24) != 127) {
        error = "host outside the loopback network refused: " + host;
        return false;
    }
    if (file.empty() || file.size() > 255 || port == 0) {
        error = "invalid file name or port";
        return false;
    }
    Socket s;
    s.fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s.fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    sockaddr_in me{};
    me.sin_family = AF_INET;
    me.sin_addr.s_addr = htonl(INADDR_ANY);
    if (!local.empty() && !parseV4(local, me.sin_addr)) {
        error = "not an IPv4 address: " + local;
        return false;
    }
    // Port 0 lets the system pick a free port; `local` sets the address the server sees as the
    // sender.
    if (::bind(s.fd, reinterpret_cast<sockaddr*>(&me), sizeof me) != 0) {
        error = "bind " + local + ": " + std::strerror(errno);
        return false;
    }

    // Read request: opcode 1, file name, zero, mode, zero. sizeof mode counts the literal's
    // terminating zero, so the last one needs no push_back.
    TVector<uint8_t> packet;
    packet.push_back(0);
    packet.push_back(1);
    packet.insert(packet.end(), file.begin(), file.end());
    packet.push_back(0);
    static const char mode[] = "octet";
    packet.insert(packet.end(), mode, mode + sizeof mode);

    sockaddr_in peer = server; // the transfer's port once the first block came
    bool havePeer = false;
    uint16_t expected = 1;
    int tries = 0;
    // Room beyond a full block of 4 + 512 bytes: an overlong one arrives with more than 512 data
    // bytes and is refused below instead of being cut to a valid size.
    uint8_t buf[4 + 512 + 64];
    for (;;) {
        if (cancel && *cancel) {
            error = "cancelled";
            return false;
        }
        // The request goes to the server's listening port; from the first block on,
        // acknowledgements go to the port that block came from.
        const sockaddr_in& to = havePeer ? peer : server;
        if (::sendto(s.fd, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0) {
            error = std::string("send: ") + std::strerror(errno);
            return false;
        }
        // One deadline for the whole wait, so stray or repeated packets can't prolong it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        bool progressed = false;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0)
                break;
            pollfd p{s.fd, POLLIN, 0};
            if (::poll(&p, 1, int(left)) <= 0)
                continue;
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n = ::recvfrom(s.fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
            // Exactly 4 bytes is valid: an empty data block, which ends a file whose size is a
            // multiple of 512.
            if (n < 4 || from.sin_addr.s_addr != server.sin_addr.s_addr)
                continue;
            if (havePeer && from.sin_port != peer.sin_port)
                continue; // another transfer's packet
            const uint16_t op = uint16_t((buf[0] << 8) | buf[1]);
            const uint16_t block = uint16_t((buf[2] << 8) | buf[3]);
            if (op == 5) {
                // The message may lack its terminating zero, so the search stops at the end of the
                // datagram. For an error packet, `block` holds the error code.
                const std::size_t textLen = strnlen(reinterpret_cast<const char*>(buf + 4), std::size_t(n - 4));
                error = "server error " + std::to_string(block) + ": " + CString(reinterpret_cast<const char*>(buf + 4), textLen);
                return false;
            }
            // A repeated earlier block is dropped without an answer; if its acknowledgement was
            // lost, the timeout sends that again.
            if (op != 3 || block != expected)
                continue;
            if (!havePeer) {
                peer = from;
                havePeer = true;
            }
            const std::size_t bytes = std::size_t(n - 4);
            if (bytes > 512 || out.size() + bytes > maxBytes) {
                error = "file longer than expected";
                return false;
            }
            out.insert(out.end(), buf + 4, buf + n);
            // The acknowledgement replaces the request as the packet to send, and to repeat after
            // a timeout, at the top of the outer loop.
            packet = {0, 4, uint8_t(block >> 8), uint8_t(block & 0xFF)};
            // A short block ends the file: 1024 bytes come as two full blocks and an empty third.
            // The last acknowledgement is sent once, and its outcome doesn't change the result.
            if (bytes < 512) {
                ::sendto(s.fd, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
                return true;
            }
            ++expected;
            progressed = true;
            break;
        }
        if (progressed) {
            tries = 0;
            continue;
        }
        // Counts timeouts in a row, as progress resets it. With 5 retries of 500 ms a packet goes
        // out six times, so a silent server costs about 3 s.
        if (++tries > retries) {
            error = "no answer from " + host + ":" + std::to_string(port);
            return false;
        }
    }
}

TftpFetcher::TftpFetcher() : m_state(std::make_shared<State>())
{
    std::shared_ptr<State> st = m_state;
    // The thread captures the shared state and not `this`, so it can outlive the fetcher when the
    // destructor detaches it.
    m_thread = std::thread([st] {
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> l(st->lock);
                while (!st->stop && st->jobs.empty())
                    st->cond.wait(l);
                // Stop wins over waiting jobs, which are never started.
                if (st->stop)
                    return;
                job = std::move(st->jobs.front());
                st->jobs.pop_front();
            }
            // Runs without the lock, so post() doesn't wait for a transfer.
            job(st->stop);
        }
    });
}

TftpFetcher::~TftpFetcher()
{
    {
        // Set under the lock, so the worker can't miss it between its test and its wait.
        std::lock_guard<std::mutex> l(m_state->lock);
        m_state->stop = true;
        m_state->jobs.clear();
    }
    m_state->cond.notify_all();
    // The join waits for the running job. Jobs here may take the camera lock, so the destroying
    // thread must not hold it.
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach(); // released by its own callback: the thread holds its state
    else if (m_thread.joinable())
        m_thread.join();
}

bool TftpFetcher::post(Job job)
{
    {
        std::lock_guard<std::mutex> l(m_state->lock);
        // Counts waiting jobs only; the one running has already left the queue.
        if (m_state->jobs.size() >= kQueuedJobs)
            return false;
        m_state->jobs.push_back(std::move(job));
    }
    m_state->cond.notify_all();
    return true;
}

} // namespace Sim
} // namespace GenICam
} // namespace Corvan

// ---------------------------------------------------------------------------
// Camera side

namespace Corvan {
namespace GenICam {
namespace Sim {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

constexpr int kMaxPcImageSide = 16384;
constexpr std::size_t kMaxPcImageBytes = 65535u * 512u;

// "name:bytes:width:height" (the name may hold colons of its own).
bool parseLoadString(const CString& text, CString& name, std::size_t& bytes, int& width, int& height)
{
    // Cuts at the last three colons, searching from the end: "a:b.raw:6:3:2" gives the name
    // "a:b.raw", 6 bytes, width 3, height 2. The test for end == 0 keeps end - 1 from wrapping.
    std::size_t cut[3];
    std::size_t end = text.size();
    for (int k = 2; k >= 0; --k) {
        const std::size_t at = end == 0 ? CString::npos : text.rfind(':', end - 1);
        if (at == CString::npos)
            return false;
        cut[k] = at;
        end = at;
    }
    name = text.substr(0, cut[0]);
    auto number = [&](std::size_t from, std::size_t to, long long& out) {
        const CString part = text.substr(from + 1, to - from - 1);
        // At most ten digits, so stoll can neither overflow nor throw.
        if (part.empty() || part.size() > 10 || part.find_first_not_of("0123456789") != CString::npos)
            return false;
        out = std::stoll(part);
        return true;
    };
    long long b = 0, w = 0, h = 0;
    if (name.empty() || !number(cut[0], cut[1], b) || !number(cut[1], cut[2], w) || !number(cut[2], text.size(), h))
        return false;
    // One byte per pixel. The sides are bounded before w * h is formed, and the byte limit still
    // matters: 8192 x 4096 is 33554432, above 33553920, and is refused.
    if (w < 1 || h < 1 || w > kMaxPcImageSide || h > kMaxPcImageSide || b != w * h || std::size_t(b) > kMaxPcImageBytes)
        return false;
    bytes = std::size_t(b);
    width = int(w);
    height = int(h);
    return true;
}

} // namespace

void CSimulatedCamera::Impl::requestPcImage(const CString& loadString)
{
    // Called with the camera lock held.
    if (id.interfaceType != eInterfaceGigE)
        return;
    const SimFeature* source = model->find("ImageSource");
    if (!source || valueToText(*source, get(*source)) != "PCClient")
        return;
    CString file;
    std::size_t bytes = 0;
    int width = 0, height = 0;
    if (!parseLoadString(loadString, file, bytes, width, height)) {
        log("tftp refused load string \"" + loadString + "\"");
        return;
    }
    const SimFeature* url = model->find("ImageUrl");
    CString host = url ? get(*url).s : CString();
    host = host.substr(0, host.find_first_of(":/"));
    in_addr a{};
    if (!parseV4(host, a) || (ntohl(a.s_addr) >> 24) != 127) {
        log("tftp refused host \"" + host + "\"");
        return;
    }
    const CString local = id.ipAddress;
    const uint16_t port = tftpPort();
    if (!fetcher().post([this, local, host, port, file, bytes, width, height](const std::atomic<bool>& stop) {
            TVector<uint8_t> data;
            CString why;
            bool ok = tftpFetch(local, host, port, file, bytes, data, why, 500, 5, &stop);
            // `bytes` is also the fetch's limit, so a longer file has failed already and this
            // catches a shorter one.
            if (ok && data.size() != bytes) {
                ok = false;
                why = "fetched " + std::to_string(data.size()) + " bytes, expected " + std::to_string(bytes);
            }
            if (stop)
                return;
            if (ok && !feedGray(data, width, height, why))
                ok = false;
            if (!ok) {
                Lock l(lock);
                log("tftp fetch of " + file + " failed: " + why);
            }
        }))
        log("tftp fetch of " + file + " dropped: too many pending");
}

TftpFetcher& CSimulatedCamera::Impl::fetcher()
{
    // Starts the worker at the first load. Both callers here hold the camera lock, so it is
    // created once.
    if (!tftp)
        tftp = std::make_unique<TftpFetcher>();
    return *tftp;
}

} // namespace Sim
} // namespace GenICam
} // namespace Corvan

namespace Corvan {
namespace GenICam {
namespace Sim {

void CSimulatedCamera::Impl::startOcrLoad()
{
    // Called with the camera lock held.
    const auto* raw = reinterpret_cast<const char*>(ocrInfoPath.data());
    // The path ends at its first zero byte or, without one, at the end of the buffer.
    CString path(raw, strnlen(raw, ocrInfoPath.size()));
    const std::size_t slash = path.find_last_of("/\\");
    const CString infoName = slash == CString::npos ? path : path.substr(slash + 1);
    const SimFeature* ip = model->find("LoadTftpSvrIp");
    const CString host = ip ? get(*ip).s : CString();
    const CString local = id.ipAddress;
    const uint16_t port = tftpPort();
    // Reset before posting, so a dropped job also leaves no old model. Progress goes to 50 once
    // the info file is read and to 100 with the model; a failing job leaves it where it was.
    ocrProgress = 0;
    ocrModel.clear();
    if (!fetcher().post([this, local, host, port, infoName](const std::atomic<bool>& stop) {
            TVector<uint8_t> info;
            CString why;
            if (!tftpFetch(local, host, port, infoName, 4096, info, why, 500, 5, &stop)) {
                if (!stop) {
                    Lock l(lock);
                    log("tftp fetch of " + infoName + " failed: " + why);
                }
                return;
            }
            CString name;
            long long length = -1;
            const CString text(info.begin(), info.end());
            std::size_t at = 0;
            while (at < text.size()) {
                std::size_t end = text.find('\n', at);
                if (end == CString::npos)
                    end = text.size();
                CString line = text.substr(at, end - at);
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                // Lines end in LF or CRLF, unknown ones are skipped, and a later duplicate wins.
                // The limit of 21 is the 11 characters of "filelength=" plus ten digits, within
                // stoll's range.
                if (line.rfind("filename=", 0) == 0)
                    name = line.substr(9);
                else if (line.rfind("filelength=", 0) == 0 && line.size() > 11 && line.size() <= 21
                         && line.find_first_not_of("0123456789", 11) == CString::npos)
                    length = std::stoll(line.substr(11));
                at = end + 1;
            }
            if (name.empty() || length < 0 || length > 65535LL * 512) {
                Lock l(lock);
                log("tftp ocr info " + infoName + " unreadable");
                return;
            }
            ocrProgress = 50;
            TVector<uint8_t> bytes;
            if (!tftpFetch(local, host, port, name, std::size_t(length), bytes, why, 500, 5, &stop)
                || bytes.size() != std::size_t(length)) {
                // A short file is a successful fetch that leaves `why` empty, hence the text
                // supplied here. A stop is not logged.
                if (!stop) {
                    Lock l(lock);
                    log("tftp fetch of " + name + " failed: " + (why.empty() ? CString("short file") : why));
                }
                return;
            }
            Lock l(lock);
            // The model is in place before progress says 100.
            ocrModel = std::move(bytes);
            ocrProgress = 100;
        })) {
        log("tftp ocr load dropped: too many pending");
    }
}

} // namespace Sim
} // namespace GenICam
} // namespace Corvan
