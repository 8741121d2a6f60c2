/*
 * Starts a child program by turning a request into the argument list, environment, file actions
 * and attributes that posix_spawn takes. The strings are made first and the pointer lists are then
 * taken from them, so the strings must stay unchanged until the spawn call. The file actions run
 * in the child in the order they are added, which the descriptor set-up relies on. A failure of
 * the pipe or of the spawn comes back as an error number in the result.
 */
#include "ChildSpawn.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace tavrin {

SSpawned spawnChild(const SSpawnRequest& request)
{
    SSpawned result;
    const bool searchPath = request.program.find('/') == std::string::npos;
    std::string file = request.program;
    // The child changes its folder before the program is loaded, so a relative path would be
    // looked up in workingDir. It is made absolute here against the caller's folder.
    if (!searchPath && file[0] != '/') {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd))
            file = std::string(cwd) + '/' + file;
    }
    std::vector<std::string> args;
    args.push_back(file);
    args.insert(args.end(), request.arguments.begin(), request.arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);

    // This program's environment, an entry of `environment` in place of one of the same name.
    std::vector<std::string> extra;
    // Entries without a name or without "=" are dropped.
    for (const std::string& e : request.environment)
        if (e.find('=') != std::string::npos && e[0] != '=')
            extra.push_back(e);
    std::vector<char*> envp;
    if (!request.emptyEnvironment) {
        for (char** e = environ; e && *e; ++e) {
            const char* eq = std::strchr(*e, '=');
            // The "=" counts as part of the name, so HOME=/a is compared over 5 characters and is
            // not replaced by an entry for HOMEDIR.
            const std::size_t nameLength = eq ? std::size_t(eq - *e) + 1 : std::strlen(*e);
            const bool replaced = std::any_of(extra.begin(), extra.end(), [&](const std::string& x) {
                return x.compare(0, nameLength, *e, nameLength) == 0;
            });
            if (!replaced)
                envp.push_back(*e);
        }
    }
    for (std::string& x : extra)
        envp.push_back(&x[0]);
    envp.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    const bool capture = request.output == SSpawnRequest::OutputPipe;
    // Close-on-exec from the start keeps the pipe out of a child that another thread starts
    // meanwhile.
    if (capture && ::pipe2(pipeFds, O_CLOEXEC) != 0) {
        result.error = errno;
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (capture) {
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        if (request.mergeErrors)
            posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    } else if (request.output == SSpawnRequest::OutputNull) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    // Two passed descriptors become 3 and 4 and leave next at 5, where the closing below begins.
    // That closing has to follow the copies, or their sources would be gone.
    int next = 3;
    for (int fd : request.passFds)
        posix_spawn_file_actions_adddup2(&actions, fd, next++); // dup2 clears close-on-exec
    // Sockets and files of the program stay out of the child.
    posix_spawn_file_actions_addclosefrom_np(&actions, next);
    if (!request.workingDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, request.workingDir.c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Blocked and ignored signals outlive an exec, so both are reset for the child.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF
                                        | (request.newSession ? POSIX_SPAWN_SETSID : 0));

    pid_t pid = 0;
    const int rc = searchPath ? ::posix_spawnp(&pid, file.c_str(), &actions, &attr, argv.data(), envp.data())
                              : ::posix_spawn(&pid, file.c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or a reader would never see the end of the output.
    if (capture)
        ::close(pipeFds[1]);
    if (rc != 0) {
        if (capture)
            ::close(pipeFds[0]);
        // posix_spawn returns the error number itself and does not report it through errno.
        result.error = rc;
        return result;
    }
    // The caller now owns both: it has to wait for the child and close outFd.
    result.pid = pid;
    result.outFd = capture ? pipeFds[0] : -1;
    return result;
}

} // namespace tavrin
