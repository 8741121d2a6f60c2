// Drops every capability of the calling thread's process: for the small programs
// that are given a capability to bind one port, once the port is bound.
#pragma once

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tavrin {

// Clears the effective, permitted and inheritable sets (and the ambient set), so
// that nothing this process runs afterwards holds a capability. A process running
// as root keeps its user id; only root's capabilities go. True on success.
inline bool dropAllCapabilities()
{
    prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    __user_cap_header_struct header{};
    header.version = _LINUX_CAPABILITY_VERSION_3;
    header.pid = 0;
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    return syscall(SYS_capset, &header, data) == 0;
}

} // namespace tavrin
