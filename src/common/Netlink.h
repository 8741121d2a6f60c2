// A small rtnetlink client: requests with acknowledgement and dumps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>

namespace tavrin::netlink {

// One request message: netlink header, family header, attributes.
class Request
{
public:
    Request(std::uint16_t type, std::uint16_t flags, const void* familyHeader, std::size_t familyHeaderSize);

    void addAttr(std::uint16_t type, const void* data, std::size_t size);
    void addAttr(std::uint16_t type, std::uint32_t value) { addAttr(type, &value, sizeof value); }
    void addAttr(std::uint16_t type, const std::string& text) { addAttr(type, text.c_str(), text.size() + 1); }

    nlmsghdr* header() { return reinterpret_cast<nlmsghdr*>(m_buffer.data()); }

private:
    std::vector<std::uint32_t> m_buffer; // 4-byte aligned storage
};

// The attributes of one message, indexed by type; types above `maxType` are ignored.
class Attributes
{
public:
    Attributes(const rtattr* first, int length, int maxType);

    const rtattr* get(int type) const;
    // The payload as a value of exactly `size` bytes; false when absent or of another size.
    bool read(int type, void* out, std::size_t size) const;
    // The payload as text, cut at the first NUL and at the payload's end.
    std::string text(int type) const;

private:
    std::vector<const rtattr*> m_table;
};

class Socket
{
public:
    Socket();
    ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    bool open();
    bool isOpen() const { return m_fd >= 0; }

    // Sends the request with NLM_F_ACK and hands any reply message before the
    // acknowledgement to `onMessage`; 0 on success, else a positive errno.
    int execute(Request& request, const std::function<void(const nlmsghdr&)>& onMessage = nullptr);
    // Sends a dump request and hands every reply message to `onMessage`;
    // 0 on success, else a positive errno. A dump the kernel reports as
    // interrupted by a concurrent change is run again.
    int dump(Request& request, const std::function<void(const nlmsghdr&)>& onMessage);

private:
    int send(Request& request);
    int receive(std::uint32_t seq, const std::function<void(const nlmsghdr&)>& onMessage, bool& interrupted);

    int m_fd = -1;
    std::uint32_t m_seq = 0;
    std::uint32_t m_portId = 0;
};

// Helpers for IPv4 texts and prefixes.
bool parseIPv4(const std::string& text, std::uint32_t& networkOrder);
std::string formatIPv4(std::uint32_t networkOrder);
// The prefix length of a contiguous dotted mask, 1..32; -1 when the mask is not one.
int prefixFromMask(const std::string& mask);
std::string maskFromPrefix(int prefix);

} // namespace tavrin::netlink
