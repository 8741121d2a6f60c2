// Spindal: gives every USB camera adapter that takes its address by DHCP a free
// static address. Takes no arguments and prints nothing when it runs.
//
// Exit codes: 0 after a run (every failure inside it is silent); 1 without the
// right to change network adapters (root, or CAP_NET_ADMIN), with one line on
// standard error; 2 for any argument, with the usage on standard error. In the
// last two cases nothing is changed.
#include "core/AddressTool.h"
#include "linux/LinuxAdapterSource.h"
#include "linux/LinuxNetConfig.h"
#include "linux/LinuxPinger.h"

#include <cstdio>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Whether this process may change network adapters: CAP_NET_ADMIN in its effective set.
bool mayChangeAdapters()
{
    __user_cap_header_struct header{};
    header.version = _LINUX_CAPABILITY_VERSION_3;
    header.pid = 0;
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return geteuid() == 0;
    return (data[CAP_NET_ADMIN / 32].effective & (1u << (CAP_NET_ADMIN % 32))) != 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1) {
        std::fprintf(stderr,
                     "Spindal: unknown argument %s\n"
                     "usage: Spindal\n"
                     "Gives every USB camera network adapter that takes its address by DHCP a free static\n"
                     "address in 192.168.1.0/16. Takes no arguments; needs root.\n",
                     argv[1]);
        return 2;
    }
    if (!mayChangeAdapters()) {
        std::fprintf(stderr, "Spindal: needs root to change network adapters; nothing changed\n");
        return 1;
    }
    try {
        spindal::LinuxAdapterSource source;
        spindal::LinuxPinger pinger;
        spindal::LinuxConfigurator configurator;
        spindal::runAddressTool(source, pinger, configurator);
    } catch (...) {
        // Every failure is silent.
    }
    return 0;
}
