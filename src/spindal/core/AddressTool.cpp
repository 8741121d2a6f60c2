/*
 * Gives matching adapters a static address on which nothing answers a ping. The candidates are
 * worked out once per run; each matching card then probes them in order and is configured with the
 * first silent one. An invalid plan yields no candidates, so the cards are returned as they were
 * read.
 */
#include "core/AddressTool.h"

#include <arpa/inet.h>

namespace spindal {

std::vector<std::string> candidateAddresses(const AddressPlan& plan)
{
    std::vector<std::string> out;
    in_addr base{};
    if (inet_pton(AF_INET, plan.subnet.c_str(), &base) != 1)
        return out;
    if (plan.firstHost < 0 || plan.lastHost > 255 || plan.firstHost > plan.lastHost)
        return out;
    const std::uint32_t baseHost = ntohl(base.s_addr);
    if ((baseHost & 0xffu) != 0)
        return out;
    for (int n = plan.firstHost; n <= plan.lastHost; ++n) {
        in_addr candidate{};
        candidate.s_addr = htonl(baseHost + static_cast<std::uint32_t>(n));
        char text[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &candidate, text, sizeof text))
            out.emplace_back(text);
    }
    return out;
}

bool isTargetAdapter(const NetCardInfo& card, const AddressPlan& plan)
{
    // An empty search text is found in any string, so without the first test it would select
    // adapters by their DHCP flag alone.
    return !plan.descriptionMatch.empty() && card.description.find(plan.descriptionMatch) != std::string::npos &&
           card.dhcpEnabled;
}

namespace {

void configure(NetCardInfo& card, const std::string& address, const AddressPlan& plan)
{
    // Each step's outcome is independent of the others: a failed step does not
    // stop the following ones.
    if (card.netConfig && card.netConfig->connect())
        card.netConfig->execMethod(method::EnableDHCP);
    if (card.netConfig && card.netConfig->enableStatic(address, plan.mask)) {
        card.ipAddress = address;
        card.subnetMask = plan.mask;
    }
    card.setGateway(plan.gateway);
}

} // namespace

std::vector<NetCardInfoPtr> runAddressTool(AdapterSource& source, Pinger& pinger, Configurator& configurator,
                                           const AddressPlan& plan)
{
    std::vector<NetCardInfoPtr> cards = getNetCardInfos(source, configurator);
    const std::vector<std::string> candidates = candidateAddresses(plan);
    for (const NetCardInfoPtr& card : cards) {
        if (!card || !isTargetAdapter(*card, plan))
            continue;
        for (const std::string& candidate : candidates) {
            // An answer means the address is taken; if all candidates answer, the card is left
            // untouched.
            if (pinger.pingAddress(candidate))
                continue;
            configure(*card, candidate, plan);
            break;
        }
    }
    return cards;
}

} // namespace spindal
