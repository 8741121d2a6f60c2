// TavrinFtpServer: serves one folder to one FTP account.
//
//   TavrinFtpServer [-s] -r=<root> --port=<port> -u=<user> -p=<password> [-w] [--address=<IPv4>]
//
//   -s         quiet: messages go to the file named by the environment variable
//              TAVRIN_FTP_LOG, else to "Log/TavrinFtpServer.log" below the working folder
//   -w         the account may upload, delete, rename and make folders
//   --address  the one local address to listen on; every address when not given
//
// The launcher binds the control port and keeps the listening socket: it accepts
// each connection and passes the connected socket to TavrinFtpServer.py (beside
// this program, run under python3) over a Unix socket at descriptor 3. The root,
// user and password arrive at the script on a pipe at descriptor 4, so the
// password never shows in a command line. SIGTERM, SIGINT and SIGHUP are
// forwarded to the server as SIGTERM; the launcher exits with the server's status.
//
// Ports below 1024: the set-up gives this program alone the capability to bind
// them (setcap cap_net_bind_service), and it uses it for the FTP port 21 only;
// any other port is bound without it. Run by a normal user it drops every
// capability once the port is bound. The launcher is not dumpable, so its user
// can neither trace it nor take the listening socket from it (ptrace,
// pidfd_getfd, /proc/<pid>/fd); the script, which its user may trace, only ever
// holds connected sockets.
//
// When the environment variable TAVRIN_FTP_READY_FD names an open descriptor,
// the launcher writes "ready <port>" and a line end to it once the port is bound
// and the server started, then closes it; a failed start closes it without.
//
// A start that fails writes one line "error <kind>: <text>", kind one of usage,
// root-folder, script, permission, port-in-use, address, start.

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "DropCapabilities.h"

#ifndef TAVRIN_FTP_PYTHON
#define TAVRIN_FTP_PYTHON "/usr/bin/python3"
#endif

namespace {

enum ExitCode { ExitUsage = 2, ExitRoot = 3, ExitBind = 4, ExitStart = 5 };

const int kChannelFd = 3;
const int kAccountFd = 4;
// The FTP control port: the one port below 1024 this program binds with its capability.
const long kFtpPort = 21;

struct Options {
    bool quiet = false;
    bool write = false;
    bool hasPort = false;
    std::string root;
    std::string user;
    std::string password;
    long port = -1;
    in_addr address {};  // INADDR_ANY unless --address names one
};

void logLine(const char* format, ...)
{
    char when[32] = {};
    const time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    strftime(when, sizeof(when), "%Y-%m-%d %H:%M:%S", &local);
    fprintf(stderr, "%s [launcher] ", when);
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    fputc('\n', stderr);
    fflush(stderr);
}

void wipe(std::string& s)
{
    if (!s.empty())
        explicit_bzero(&s[0], s.size());
    s.clear();
}

bool startsWith(const char* text, const char* prefix) { return strncmp(text, prefix, strlen(prefix)) == 0; }

// Takes the password out of the argument memory before anything else runs, so
// /proc/<pid>/cmdline no longer shows it.
void takePassword(int argc, char** argv, Options& opt)
{
    for (int i = 1; i < argc; ++i) {
        if (!startsWith(argv[i], "-p="))
            continue;
        char* value = argv[i] + 3;
        opt.password.assign(value);
        explicit_bzero(value, strlen(value));
    }
}

bool parsePort(const char* text, long& port)
{
    // Decimal 0..65535 without sign, blanks or leading zeros.
    const size_t n = strlen(text);
    if (n == 0 || n > 5 || (n > 1 && text[0] == '0'))
        return false;
    for (size_t i = 0; i < n; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    port = strtol(text, nullptr, 10);
    return port >= 0 && port <= 65535;
}

bool parseArguments(int argc, char** argv, Options& opt)
{
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (strcmp(a, "-s") == 0) {
            opt.quiet = true;
        } else if (strcmp(a, "-w") == 0) {
            opt.write = true;
        } else if (startsWith(a, "-r=")) {
            opt.root = a + 3;
        } else if (startsWith(a, "-u=")) {
            opt.user = a + 3;
        } else if (startsWith(a, "-p=")) {
            // taken by takePassword
        } else if (startsWith(a, "--port=")) {
            if (!parsePort(a + 7, opt.port)) {
                logLine("invalid port: %s", a + 7);
                return false;
            }
            opt.hasPort = true;
        } else if (startsWith(a, "--address=")) {
            if (inet_pton(AF_INET, a + 10, &opt.address) != 1) {
                logLine("invalid address: %s", a + 10);
                return false;
            }
        } else {
            logLine("unknown argument: %s", a);
            return false;
        }
    }
    if (opt.root.empty() || opt.user.empty() || opt.password.empty() || !opt.hasPort) {
        logLine("usage: TavrinFtpServer [-s] -r=<root> --port=<port> -u=<user> -p=<password> [-w] [--address=<IPv4>]");
        return false;
    }
    return true;
}

// Messages of the launcher and the server go to the log file.
void logToFile()
{
    const char* chosen = getenv("TAVRIN_FTP_LOG");
    const char* path = chosen && *chosen ? chosen : "Log/TavrinFtpServer.log";
    if (!(chosen && *chosen))
        mkdir("Log", 0755);
    const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0)
        return;
    dup2(fd, STDOUT_FILENO);
    dup2(fd, STDERR_FILENO);
    close(fd);
    const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null >= 0) {
        dup2(null, STDIN_FILENO);
        close(null);
    }
}

int bindControlPort(long port, const in_addr& where)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr = where;
    address.sin_port = htons(uint16_t(port));
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(fd, 128) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

std::string programFolder()
{
    char path[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return ".";
    std::string exe(path, size_t(n));
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? "." : exe.substr(0, slash);
}

// Moves `fd` to `target` in the child, leaving it open across exec.
bool placeDescriptor(int fd, int target)
{
    if (fd == target)
        return fcntl(fd, F_SETFD, 0) == 0;
    return dup2(fd, target) == target;
}

[[noreturn]] void runServer(const Options& opt, const std::string& script, int listenFd, int channelFd,
                            int accountFd, pid_t parent, const sigset_t& originalMask)
{
    // The server ends with the launcher, even when the launcher is killed.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent)
        _exit(ExitStart);
    // The listening socket stays with the launcher alone.
    close(listenFd);
    // Above the target numbers first, so the two moves cannot clobber each other.
    const int channelHigh = fcntl(channelFd, F_DUPFD_CLOEXEC, 10);
    const int accountHigh = fcntl(accountFd, F_DUPFD_CLOEXEC, 10);
    if (channelHigh < 0 || accountHigh < 0 || !placeDescriptor(channelHigh, kChannelFd)
        || !placeDescriptor(accountHigh, kAccountFd))
        _exit(ExitStart);
    sigprocmask(SIG_SETMASK, &originalMask, nullptr);
    char where[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &opt.address, where, sizeof(where));
    const std::string addressArg = std::string("--address=") + where;
    const std::string portArg = "--port=" + std::to_string(opt.port);
    std::vector<const char*> args;
    const char* python = TAVRIN_FTP_PYTHON;
    const bool fixedPython = access(python, X_OK) == 0;
    args.push_back(fixedPython ? python : "python3");
    args.push_back("-I");
    args.push_back(script.c_str());
    args.push_back("--channel-fd=3");
    args.push_back("--account-fd=4");
    args.push_back(addressArg.c_str());
    args.push_back(portArg.c_str());
    if (opt.write)
        args.push_back("--write");
    args.push_back(nullptr);
    if (fixedPython)
        execv(python, const_cast<char* const*>(args.data()));
    else
        execvp("python3", const_cast<char* const*>(args.data()));
    logLine("error start: cannot start python3: %s", strerror(errno));
    _exit(ExitStart);
}

// Passes one accepted connection to the server; the launcher's copy is closed.
// False when the server no longer takes connections.
bool passConnection(int channel, int connection)
{
    char tag = 'c';
    iovec iov {&tag, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr msg {};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof(control);
    cmsghdr* c = CMSG_FIRSTHDR(&msg);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    memcpy(CMSG_DATA(c), &connection, sizeof(int));
    ssize_t n;
    do
        n = sendmsg(channel, &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
    while (n < 0 && errno == EINTR);
    const int error = errno;
    close(connection);
    errno = error;
    return n == 1;
}

bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

int exitStatus(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return ExitStart;
}

} // namespace

int main(int argc, char** argv)
{
    // Neither traced nor read through /proc by its user: it holds the listening socket.
    prctl(PR_SET_DUMPABLE, 0);
    Options opt;
    takePassword(argc, argv, opt);
    // The ready line goes to the descriptor the starter named, kept before -s moves the output.
    int readyFd = -1;
    if (const char* named = getenv("TAVRIN_FTP_READY_FD")) {
        char* end = nullptr;
        const long fd = strtol(named, &end, 10);
        if (*named && end && !*end && fd >= 0 && fd < 1024)
            readyFd = fcntl(int(fd), F_DUPFD_CLOEXEC, 10);
    }
    for (int i = 1; i < argc; ++i)
        if (strcmp(argv[i], "-s") == 0)
            logToFile();
    if (!parseArguments(argc, argv, opt)) {
        logLine("error usage: invalid arguments");
        wipe(opt.password);
        return ExitUsage;
    }
    struct stat rootInfo {};
    if (stat(opt.root.c_str(), &rootInfo) != 0 || !S_ISDIR(rootInfo.st_mode)) {
        logLine("error root-folder: root folder not found: %s", opt.root.c_str());
        wipe(opt.password);
        return ExitRoot;
    }
    const std::string script = programFolder() + "/TavrinFtpServer.py";
    if (access(script.c_str(), R_OK) != 0) {
        logLine("error script: server script not found: %s", script.c_str());
        wipe(opt.password);
        return ExitStart;
    }
    // Port 21 alone is bound with the capability; any other port as the user could.
    const bool normalUser = getuid() != 0 && geteuid() != 0;
    if (normalUser && opt.port != kFtpPort)
        tavrin::dropAllCapabilities();
    int listenFd = bindControlPort(opt.port, opt.address);
    const int bindError = errno;
    // Root keeps its rights (a program it runs would regain them, and that would
    // clear the server's parent-death signal); a normal user's capability goes.
    if (normalUser)
        tavrin::dropAllCapabilities();
    if (listenFd < 0) {
        const char* kind = bindError == EACCES || bindError == EPERM ? "permission"
                           : bindError == EADDRINUSE                  ? "port-in-use"
                                                                      : "address";
        logLine("error %s: cannot listen on port %ld: %s", kind, opt.port, strerror(bindError));
        wipe(opt.password);
        return ExitBind;
    }
    int account[2];
    int channel[2];
    if (pipe2(account, O_CLOEXEC) != 0 || socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, channel) != 0) {
        logLine("error start: cannot make a pipe: %s", strerror(errno));
        wipe(opt.password);
        return ExitStart;
    }

    // Signals are taken through a descriptor below; the server gets the original mask.
    sigset_t handled, original;
    sigemptyset(&handled);
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGCHLD})
        sigaddset(&handled, s);
    sigprocmask(SIG_BLOCK, &handled, &original);
    signal(SIGPIPE, SIG_IGN);
    const int signals = signalfd(-1, &handled, SFD_CLOEXEC);
    if (signals < 0) {
        logLine("error start: cannot take signals: %s", strerror(errno));
        wipe(opt.password);
        return ExitStart;
    }

    const pid_t self = getpid();
    const pid_t child = fork();
    if (child < 0) {
        logLine("error start: cannot start the server: %s", strerror(errno));
        wipe(opt.password);
        return ExitStart;
    }
    if (child == 0)
        runServer(opt, script, listenFd, channel[1], account[0], self, original);

    close(account[0]);
    close(channel[1]);
    std::string fields = opt.root;
    fields.push_back('\0');
    fields += opt.user;
    fields.push_back('\0');
    fields += opt.password;
    fields.push_back('\0');
    if (!writeAll(account[1], fields.data(), fields.size()))
        logLine("cannot hand over the account");
    close(account[1]);
    wipe(fields);
    wipe(opt.password);
    logLine("serving %s on port %ld (pid %d)", opt.root.c_str(), opt.port, int(child));
    if (readyFd >= 0) {
        const std::string line = "ready " + std::to_string(opt.port) + "\n";
        writeAll(readyFd, line.data(), line.size());
        close(readyFd);
        readyFd = -1;
    }

    // Accepts connections for the server until it ends or a stop signal comes.
    bool stopping = false;
    bool refusedLogged = false;
    for (;;) {
        pollfd watched[2] = {{signals, POLLIN, 0}, {listenFd, POLLIN, 0}};
        if (poll(watched, stopping ? 1 : 2, -1) < 0)
            continue;
        if (watched[0].revents & POLLIN) {
            signalfd_siginfo info {};
            if (read(signals, &info, sizeof(info)) != ssize_t(sizeof(info)))
                continue;
            if (int(info.ssi_signo) == SIGCHLD) {
                int status = 0;
                const pid_t done = waitpid(child, &status, WNOHANG);
                if (done == child) {
                    logLine("server ended with status %d", exitStatus(status));
                    close(listenFd);
                    return exitStatus(status);
                }
                continue;
            }
            logLine("stopping on signal %d", int(info.ssi_signo));
            stopping = true;
            close(listenFd);
            listenFd = -1;
            kill(child, SIGTERM);
            continue;
        }
        if (!stopping && (watched[1].revents & POLLIN)) {
            const int connection = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            if (!passConnection(channel[0], connection) && !refusedLogged) {
                refusedLogged = true;
                logLine("the server takes no connection: %s", strerror(errno));
            }
        }
    }
}
