// A small TFTP client for the tests: sends raw packets and reads what comes back.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QUdpSocket>

namespace tftptest {

// A default Packet, with valid false, is what a timed-out receive() returns. The block slot holds
// the error code when op is 5, so check op before reading it.
struct Packet {
    quint16 op = 0;
    quint16 block = 0; // block number, or error code
    QByteArray data;   // data bytes, or error text
    quint16 fromPort = 0;
    bool valid = false;
};

class Probe {
public:
    explicit Probe(const QHostAddress& local = QHostAddress::LocalHost)
    {
        // Port 0 lets the system pick a free port, so each probe is a separate client to the
        // server.
        socket.bind(local, 0);
    }

    static QByteArray request(quint16 op, const QByteArray& name, const QByteArray& mode = "octet",
                              const QByteArray& options = QByteArray())
    {
        QByteArray p;
        // The name and the mode each get their closing zero here; options go in verbatim, so the
        // caller must supply the zeros inside them.
        p.append(char(0)).append(char(op)).append(name).append(char(0)).append(mode).append(char(0)).append(options);
        return p;
    }
    static QByteArray ack(quint16 block)
    {
        QByteArray p;
        p.append(char(0)).append(char(4)).append(char(block >> 8)).append(char(block & 0xFF));
        return p;
    }

    void send(const QByteArray& packet, quint16 port, const QHostAddress& to = QHostAddress::LocalHost)
    {
        socket.writeDatagram(packet, to, port);
    }

    // The next packet within `ms`, invalid when none came.
    Packet receive(int ms = 2000)
    {
        Packet p;
        QElapsedTimer t;
        t.start();
        // Each wait gets only the time left, so early wake-ups cannot stretch the total past ms.
        // The second check catches a datagram that arrived right at the deadline.
        while (!socket.hasPendingDatagrams()) {
            const int left = ms - int(t.elapsed());
            if (left <= 0 || !socket.waitForReadyRead(left))
                if (!socket.hasPendingDatagrams())
                    return p;
        }
        QByteArray d(int(socket.pendingDatagramSize()), 0);
        QHostAddress from;
        socket.readDatagram(d.data(), d.size(), &from, &p.fromPort);
        // Too short for a header: fromPort is already set, but valid stays false.
        if (d.size() < 4)
            return p;
        // Without the quint8 casts a byte of 0x80 or more could sign-extend and spoil the number.
        p.op = quint16((quint8(d[0]) << 8) | quint8(d[1]));
        p.block = quint16((quint8(d[2]) << 8) | quint8(d[3]));
        p.data = d.mid(4);
        // Only error text loses its closing zero; file data may rightly end in one.
        if (p.op == 5 && p.data.endsWith('\0'))
            p.data.chop(1);
        p.valid = true;
        return p;
    }

    // A whole octet read; the error packet on failure.
    bool fetch(const QByteArray& name, quint16 port, QByteArray& out, Packet* error = nullptr,
               const QByteArray& mode = "octet")
    {
        out.clear();
        send(request(1, name, mode), port);
        quint16 expected = 1;
        // Blocks must arrive strictly in order, so even a repeated block counts as failure. A
        // block under 512 bytes ends the file: 1024 bytes arrive as 512, 512 and 0.
        for (;;) {
            const Packet p = receive();
            if (!p.valid || p.op != 3 || p.block != expected) {
                if (error)
                    *error = p;
                return false;
            }
            out.append(p.data);
            send(ack(p.block), p.fromPort);
            if (p.data.size() < 512)
                return true;
            ++expected;
        }
    }

    QUdpSocket socket;
};

} // namespace tftptest
