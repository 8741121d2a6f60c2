// Builds multi-part "SMAT" image buffers for tests and fuzz seeds.
#pragma once

#include <QByteArray>
#include <QVector>

#include <cstdint>

struct SmatPart {
    int32_t type = 0;
    QByteArray data;
};

inline void putLE32(QByteArray& b, int at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Header, one 64-byte descriptor per part, then the parts' data in order.
inline QByteArray makeSmat(const QVector<SmatPart>& parts)
{
    QByteArray b(24 + 64 * parts.size(), '\0');
    b[0] = 'S';
    b[1] = 'M';
    b[2] = 'A';
    b[3] = 'T';
    putLE32(b, 8, static_cast<uint32_t>(parts.size()));
    for (int k = 0; k < parts.size(); ++k) {
        const int d = 24 + 64 * k;
        putLE32(b, d, static_cast<uint32_t>(parts[k].type));
        putLE32(b, d + 4, static_cast<uint32_t>(b.size()));
        putLE32(b, d + 8, static_cast<uint32_t>(parts[k].data.size()));
        b.append(parts[k].data);
    }
    return b;
}
