// TavrinTftpBind: binds one UDP socket and hands it to the program that started it.
//
//   TavrinTftpBind --address=<IPv4> --port=69 --fd=<unix socket>
//
// The only program of the TFTP server that holds the capability to bind ports
// below 1024 (given by the set-up with setcap). Any user may run it, so it binds
// the TFTP port alone, on the one unicast address it is asked for (never every
// address, a broadcast or a multicast one): no other service's port can be taken
// through it, nor the port on addresses Tavrin did not ask for. It binds the
// socket, sends it over the Unix socket with a 4-byte result (0, or the errno of
// the failure) and exits; it reads no file and runs nothing.

#include "DropCapabilities.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr long kTftpPort = 69;

bool startsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

bool parseNumber(const char* text, long min, long max, long& value)
{
    const std::size_t n = std::strlen(text);
    if (n == 0 || n > 5)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    value = std::strtol(text, nullptr, 10);
    return value >= min && value <= max;
}

bool sendResult(int channel, std::int32_t code, int fd)
{
    iovec iov{&code, sizeof code};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    if (fd >= 0) {
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        cmsghdr* c = CMSG_FIRSTHDR(&msg);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(c), &fd, sizeof(int));
    }
    ssize_t n;
    do
        n = sendmsg(channel, &msg, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    return n == ssize_t(sizeof code);
}

} // namespace

int main(int argc, char** argv)
{
    const char* address = nullptr;
    long port = -1;
    long channel = -1;
    for (int i = 1; i < argc; ++i) {
        if (startsWith(argv[i], "--address="))
            address = argv[i] + 10;
        else if (startsWith(argv[i], "--port=") && parseNumber(argv[i] + 7, 1, 65535, port))
            continue;
        else if (startsWith(argv[i], "--fd=") && parseNumber(argv[i] + 5, 0, 1023, channel))
            continue;
        else {
            std::fprintf(stderr, "TavrinTftpBind: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    in_addr ip{};
    if (!address || port < 0 || channel < 0 || inet_pton(AF_INET, address, &ip) != 1) {
        std::fprintf(stderr, "usage: TavrinTftpBind --address=<IPv4> --port=69 --fd=<unix socket>\n");
        return 2;
    }
    int type = 0;
    socklen_t len = sizeof type;
    if (getsockopt(int(channel), SOL_SOCKET, SO_TYPE, &type, &len) != 0) {
        std::fprintf(stderr, "TavrinTftpBind: descriptor %ld is not a socket\n", channel);
        return 2;
    }
    if (port != kTftpPort) {
        // Refused in the reply too, so that the server reports it as a permission fault.
        std::fprintf(stderr, "TavrinTftpBind: only port %ld is bound, not %ld\n", kTftpPort, port);
        tavrin::dropAllCapabilities();
        sendResult(int(channel), EPERM, -1);
        return 1;
    }

    const std::uint32_t host = ntohl(ip.s_addr);
    if (host == INADDR_ANY || host == INADDR_BROADCAST || IN_MULTICAST(host)) {
        std::fprintf(stderr, "TavrinTftpBind: only one unicast address is bound, not %s\n", address);
        tavrin::dropAllCapabilities();
        sendResult(int(channel), EADDRNOTAVAIL, -1);
        return 1;
    }

    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    std::int32_t result = 0;
    if (fd < 0) {
        result = errno;
    } else {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr = ip;
        sa.sin_port = htons(std::uint16_t(port));
        if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0)
            result = errno;
    }
    tavrin::dropAllCapabilities();
    const bool sent = sendResult(int(channel), result, result == 0 ? fd : -1);
    return sent && result == 0 ? 0 : 1;
}
