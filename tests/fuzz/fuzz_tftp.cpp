// Fuzz target: datagrams to the TFTP server on the loopback interface. The first
// byte picks where the rest goes: to the server's port as a request, or into a
// transfer the target starts first (a read of a served file) as the client's
// answer. A probe request after each input shows the server has handled it.
#include "FuzzScratch.h"

#include "Quernel/TftpConfig.h"
#include "Quernel/TftpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// Drives a TFTP server over real UDP sockets on the loopback interface. The first input builds the
// rig, which later inputs share: the server, a client socket that carries the fuzzed bytes, and a
// probe socket. Each input empties the client socket, sends its bytes, then sends a probe request
// and waits a limited time for the answer before returning.
int loopbackSocket()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    return fd;
}

void sendTo(int fd, const sockaddr_in& to, const char* data, size_t size)
{
    (void)::sendto(fd, data, size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

// One datagram within the time, or -1.
ssize_t receive(int fd, char* buf, size_t size, sockaddr_in* from, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0)
        return -1;
    socklen_t len = sizeof(sockaddr_in);
    sockaddr_in ignored{};
    return ::recvfrom(fd, buf, size, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(from ? from : &ignored), &len);
}

// Discards answers still queued from earlier inputs, which could otherwise be taken for the reply
// to this one. An empty datagram reads as 0 bytes, so the loop ends only on a negative result, as
// when the queue is empty.
void drain(int fd)
{
    char buf[600];
    while (::recv(fd, buf, sizeof buf, MSG_DONTWAIT) >= 0) {
    }
}

struct Rig {
    std::unique_ptr<tftp::Server> server;
    sockaddr_in address{};
    int client = -1;
    int probe = -1;
};

Rig& rig()
{
    // A function-local static is initialised once, so the served files, the server and both
    // sockets are set up on the first call and reused.
    static Rig r = [] {
        Rig rig;
        const QString folder = fuzzsupport::scratch() + QStringLiteral("/served");
        QDir().mkpath(folder);
        // At TFTP's default block size of 512 bytes this file takes three data packets: 512, 512
        // and 176.
        QByteArray block(1200, 'b');
        fuzzsupport::writeFile(folder + QStringLiteral("/f.bin"), block.constData(), size_t(block.size()));
        // Mixes the line endings LF, CR LF and a lone CR in one served file.
        const char text[] = "line one\nline two\r\nthree\r";
        fuzzsupport::writeFile(folder + QStringLiteral("/n.txt"), text, sizeof text - 1);
        tftp::TftpConfig::instance().setServerDir(folder);
        rig.server = std::make_unique<tftp::Server>(QHostAddress(QHostAddress::LocalHost), 0);
        rig.server->setAllowedClients({QHostAddress(QHostAddress::LocalHost)});
        rig.server->setRetransmitTimeout(20);
        rig.server->setMaxRetries(1);
        if (!rig.server->open())
            std::abort();
        rig.address.sin_family = AF_INET;
        rig.address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The server is created with port 0, so the system picks the port; it is known only after
        // open.
        rig.address.sin_port = htons(rig.server->boundPort());
        rig.client = loopbackSocket();
        rig.probe = loopbackSocket();
        return rig;
    }();
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    Rig& r = rig();
    drain(r.client);
    const char* rest = reinterpret_cast<const char*>(data + 1);
    const size_t restSize = size - 1;
    if (data[0] & 1) {
        // A read request: opcode 1 in two bytes, the file name, a zero, the mode, a zero. sizeof
        // includes the literal's own closing zero, which ends the mode, giving 2 + 6 + 6 = 14
        // bytes.
        static const char request[] = "\0\1f.bin\0octet";
        sendTo(r.client, r.address, request, sizeof request);
        char buf[600];
        sockaddr_in from{};
        const ssize_t n = receive(r.client, buf, sizeof buf, &from, 1000);
        // Opcode 3 is a data packet, whose header is 4 bytes. The input goes to the address that
        // packet came from, since a TFTP transfer runs on a port of its own, not the one that
        // takes requests.
        if (n >= 4 && buf[1] == 3)
            sendTo(r.client, from, rest, restSize);
    } else {
        sendTo(r.client, r.address, rest, restSize);
    }
    static const char probe[] = "\0\1missing.bin\0octet";
    // The probe has its own socket, so its answer can't be confused with packets sent to the
    // client.
    sendTo(r.probe, r.address, probe, sizeof probe);
    char answer[600];
    // The result is ignored: with no answer the input just ends after 2 seconds.
    receive(r.probe, answer, sizeof answer, nullptr, 2000);
    return 0;
}
