// Spindal: gives every USB camera adapter that takes its address by DHCP a free
// static address. Takes no arguments, prints nothing and always exits with 0.
#include "core/AddressTool.h"
#include "linux/LinuxAdapterSource.h"
#include "linux/LinuxNetConfig.h"
#include "linux/LinuxPinger.h"

int main()
{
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
