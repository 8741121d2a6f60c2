// Starting a child process: the one launcher of Tavrin, its tools and the tests.
//
// posix_spawn, which does not copy the parent's memory; everything the child needs
// is made before the call, so nothing allocates between its fork and exec (another
// thread may hold the allocator). The child has standard input from /dev/null, the
// default handling of every signal with none blocked, and no file descriptor of
// the parent but standard output and error and the ones passed to it.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace tavrin {

struct SSpawnRequest {
    enum EOutput {
        OutputInherit, // standard output and error are the parent's
        OutputNull,    // both to /dev/null
        OutputPipe,    // standard output to a pipe the caller reads (error too with mergeErrors)
    };

    // Without "/" looked up in PATH; a relative path is taken from the current folder.
    std::string program;
    std::vector<std::string> arguments; // after the program name
    std::string workingDir;             // empty: the parent's
    EOutput output = OutputInherit;
    bool mergeErrors = false;
    bool newSession = false;
    // Descriptors the child gets as 3, 4, ... in this order (their close-on-exec flag cleared).
    std::vector<int> passFds;
    // "NAME=value" entries on top of the parent's environment (replacing one of the
    // same name), or the whole environment with emptyEnvironment.
    std::vector<std::string> environment;
    bool emptyEnvironment = false;
};

struct SSpawned {
    pid_t pid = 0;   // 0 when the program could not be started
    int outFd = -1;  // read end of the output pipe (close-on-exec), -1 without one
    int error = 0;   // errno of the failure
};

SSpawned spawnChild(const SSpawnRequest& request);

} // namespace tavrin
