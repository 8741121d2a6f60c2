// ICMP echo probe of one address.
#pragma once

#include <string>

namespace spindal {

class Pinger
{
public:
    virtual ~Pinger() = default;
    // Sends one echo request to the dotted IPv4 address; true when it answered.
    virtual bool pingAddress(const std::string& address) = 0;
};

} // namespace spindal
