// TFTP packets: the request parser and the packets the server sends. Free of
// sockets and state, so that it can be called on its own (fuzzing, tests).
#pragma once

#include <QByteArray>

#include <cstddef>

namespace tftp {

enum Opcode : quint16 { OpRrq = 1, OpWrq = 2, OpData = 3, OpAck = 4, OpError = 5 };
enum ErrorCode : quint16 {
    ErrUndefined = 0,
    ErrNotFound = 1,
    ErrAccess = 2,
    ErrFull = 3,
    ErrIllegal = 4,
    ErrUnknownTid = 5
};

// Largest request the server reads; longer datagrams are dropped.
constexpr int kMaxRequestBytes = 1024;

struct Request {
    quint16 op = 0;
    QByteArray name;  // as sent
    QByteArray mode;  // lower case
    bool netascii = false;
};

// Outcome of parsing one datagram sent to the server's request port.
enum class ParseResult {
    Read,      // a read request with a served mode: `request` is filled
    Write,     // a write request (never served)
    Illegal,   // another operation than a request or an error
    Ignore,    // too short, too long, or an error packet: no answer
    Malformed, // a request without its zero-ended name and mode
    BadMode,   // a read request in a mode other than octet or netascii
};

// Parses `size` bytes at `data`; reads nothing outside them.
ParseResult parseRequest(const char* data, std::size_t size, Request& request);

// The name of a read request as a plain file name of the served folder: one
// leading "/" dropped; empty when it names a folder, a path or nothing.
QByteArray plainFileName(const QByteArray& name);

QByteArray errorPacket(quint16 code, const char* text);
QByteArray dataPacket(quint16 block, const QByteArray& data);

} // namespace tftp
