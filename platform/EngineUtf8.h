#pragma once
// UTF-8 read exactly as the engine reads it, for the functions that stand
// in for its own.

#include <cstdint>

namespace platform::engineutf8 {

using CodePoint = std::uint32_t;

// Payload bits of a UTF-8 lead byte 0xC0..0xFF.
constexpr unsigned char kLeadBits[64] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f,
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x1b, 0x1c, 0x1d, 0x1e, 0x1f,
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f,
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x00, 0x01, 0x02, 0x03, 0x00, 0x01, 0x00, 0x00,
};

// Decodes the character at `z` (not ASCII) and moves past it. Malformed
// text is read exactly as SQLite reads it, so that our functions see the
// same characters as the rest of the engine: a stray continuation byte is a
// character of its own, and overlong forms, surrogates and U+FFFE/U+FFFF
// read as U+FFFD.
inline CodePoint decodeNonAscii(const unsigned char*& z)
{
    CodePoint c = *z++;
    if (c < 0xC0)
        return c;
    c = kLeadBits[c - 0xC0];
    while ((*z & 0xC0) == 0x80)
        c = (c << 6) + (0x3F & *z++);
    if (c < 0x80 || (c & 0xFFFFF800u) == 0xD800 || (c & 0xFFFFFFFEu) == 0xFFFE)
        c = 0xFFFD;
    return c;
}

// The next character of the raw text, 0 at its end (where `z` stays).
inline CodePoint readRaw(const unsigned char*& z)
{
    if (*z < 0x80)
        return *z ? *z++ : 0;
    return decodeNonAscii(z);
}

} // namespace platform::engineutf8
