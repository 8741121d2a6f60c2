// UTF-8 decoding and checking: received bytes (Wendax), JSON text.
#pragma once

#include <cstddef>

namespace tavrin {

enum { Utf8Invalid = 0, Utf8Incomplete = -1 };

// Decodes the sequence at p (n bytes available). Returns its length (1 to 4) and
// stores the code point; Utf8Incomplete when the n bytes are a valid but
// unfinished start of a sequence; Utf8Invalid otherwise (overlong forms,
// surrogates and values above U+10FFFF are invalid).
inline int decodeUtf8(const unsigned char* p, size_t n, char32_t& cp)
{
    if (n == 0)
        return Utf8Invalid;
    const unsigned char b = p[0];
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    int len;
    char32_t v;
    char32_t min;
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
        v = b & 0x1F;
        min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        v = b & 0x0F;
        min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        v = b & 0x07;
        min = 0x10000;
    } else {
        return Utf8Invalid;
    }
    for (int i = 1; i < len; ++i) {
        if (size_t(i) >= n)
            break;
        const unsigned char c = p[i];
        if ((c & 0xC0) != 0x80)
            return Utf8Invalid;
        // Reject overlong and out-of-range forms as early as the second byte.
        if (i == 1) {
            if ((b == 0xE0 && c < 0xA0) || (b == 0xED && c > 0x9F) || (b == 0xF0 && c < 0x90) || (b == 0xF4 && c > 0x8F))
                return Utf8Invalid;
        }
        v = (v << 6) | (c & 0x3F);
    }
    if (size_t(len) > n)
        return Utf8Incomplete;
    if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
        return Utf8Invalid;
    cp = v;
    return len;
}

} // namespace tavrin
