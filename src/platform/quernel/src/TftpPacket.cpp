/*
 * Checks raw datagrams and builds the error and data packets sent back. A read request goes
 * through parseRequest first, then its name through plainFileName, which decides whether it can
 * name a file directly in the served folder.
 */
#include "Quernel/TftpPacket.h"

#include <cstring>

namespace tftp {

ParseResult parseRequest(const char* data, std::size_t size, Request& request)
{
    request = Request();
    if (!data || size < 4 || size > std::size_t(kMaxRequestBytes))
        return ParseResult::Ignore;
    // The number is big-endian; the quint8 casts keep a byte of 0x80 or more from being
    // sign-extended. Bytes 00 01 give 1, a read request.
    const quint16 op = quint16((quint8(data[0]) << 8) | quint8(data[1]));
    request.op = op;
    if (op == OpError)
        return ParseResult::Ignore;
    if (op == OpWrq)
        return ParseResult::Write;
    if (op != OpRrq)
        return ParseResult::Illegal;
    // File name and mode, each ended by a zero byte; options after them are ignored.
    const char* p = data + 2;
    const char* end = data + size;
    const char* nameEnd = static_cast<const char*>(std::memchr(p, 0, std::size_t(end - p)));
    if (!nameEnd)
        return ParseResult::Malformed;
    const char* m = nameEnd + 1;
    // When the name's zero is the last byte, m equals end: there is no mode, and memchr must not
    // look past the datagram.
    const char* modeEnd = m < end ? static_cast<const char*>(std::memchr(m, 0, std::size_t(end - m))) : nullptr;
    if (!modeEnd)
        return ParseResult::Malformed;
    request.name = QByteArray(p, int(nameEnd - p));
    request.mode = QByteArray(m, int(modeEnd - m)).toLower();
    if (request.mode == "netascii")
        request.netascii = true;
    else if (request.mode != "octet")
        return ParseResult::BadMode;
    return ParseResult::Read;
}

QByteArray plainFileName(const QByteArray& name)
{
    QByteArray plain = name;
    if (plain.startsWith('/'))
        plain.remove(0, 1);
    // "/boot.img" has become "boot.img" here, while "//boot.img" still holds a slash and is
    // refused.
    if (plain.isEmpty() || plain.contains('/') || plain.contains('\\') || plain == "." || plain == ".."
        || plain.contains('\0'))
        return QByteArray();
    return plain;
}

QByteArray errorPacket(quint16 code, const char* text)
{
    QByteArray p;
    p.append(char(0)).append(char(OpError)).append(char(code >> 8)).append(char(code & 0xFF));
    p.append(text).append(char(0));
    return p;
}

QByteArray dataPacket(quint16 block, const QByteArray& data)
{
    QByteArray p;
    p.reserve(4 + data.size());
    p.append(char(0)).append(char(OpData)).append(char(block >> 8)).append(char(block & 0xFF));
    p.append(data);
    return p;
}

} // namespace tftp
