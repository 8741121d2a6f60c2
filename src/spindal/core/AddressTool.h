// The adapter address run: every USB camera adapter that takes its address by
// DHCP gets the first free address of the subnet as its static address.
#pragma once

#include "core/NetCardInfo.h"
#include "core/Pinger.h"

#include <string>
#include <vector>

namespace spindal {

struct AddressPlan
{
    std::string descriptionMatch = "USB EtherNet Driver";  // case-sensitive, anywhere in the description
    std::string subnet = "192.168.1.0";
    int firstHost = 2;                                      // candidates are subnet + firstHost .. subnet + lastHost
    int lastHost = 254;
    std::string mask = "255.255.0.0";
    std::string gateway = "192.168.1.1";
};

// The candidate addresses of the plan in probing order; empty when the plan is invalid.
std::vector<std::string> candidateAddresses(const AddressPlan& plan);

// True when the adapter is one the run configures.
bool isTargetAdapter(const NetCardInfo& card, const AddressPlan& plan);

// Enumerates, probes and configures; returns the records as they stand after the run.
std::vector<NetCardInfoPtr> runAddressTool(AdapterSource& source, Pinger& pinger, Configurator& configurator,
                                           const AddressPlan& plan = AddressPlan());

} // namespace spindal
