/*
 * Gives iconv's interface on top of the Windows code-page conversions. iconv_open turns both
 * charset names into code pages through codePageOf and keeps them in a small allocated handle,
 * which iconv_close frees. iconv then walks the input one character at a time: characterLength
 * finds how many bytes the next character takes, decode turns them into one or two UTF-16 units,
 * and encode writes those in the target charset, so every character passes through UTF-16. The
 * pointers and counts advance only after a character is fully written, so on any error they mark
 * the character that failed.
 */
#include "iconv.h"

#include <ctype.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

/* Windows' code page number for UTF-16 little-endian, which decode and encode handle by hand
   rather than through the code page calls. */
enum { utf16le = 1200 };

struct nivara_iconv {
    unsigned from;
    unsigned to;
};

/* The code page of a charset name, or 0 when there is none. */
static unsigned codePageOf(const char* name)
{
    /* Names are compared in upper case, so "utf-8" and "Cp1256" match; a name of 32 characters or
       more is cut to its first 31. */
    char upper[32];
    size_t i;
    for (i = 0; name[i] && i + 1 < sizeof upper; ++i)
        upper[i] = (char)toupper((unsigned char)name[i]);
    upper[i] = '\0';

    if (!strcmp(upper, "UTF-8") || !strcmp(upper, "UTF8"))
        return CP_UTF8;
    if (!strcmp(upper, "UTF-16LE") || !strcmp(upper, "UCS-2LE"))
        return utf16le;
    static const char* const numbered[] = {"CP", "WINDOWS-", "IBM", "ISO-8859-"};
    for (size_t n = 0; n < sizeof numbered / sizeof numbered[0]; ++n) {
        const size_t length = strlen(numbered[n]);
        /* A prefix must be followed by a digit, so "CP" alone goes on to the later prefixes and
           ends at 0. */
        if (strncmp(upper, numbered[n], length) != 0 || !isdigit((unsigned char)upper[length]))
            continue;
        char* end;
        unsigned long number = strtoul(upper + length, &end, 10);
        /* Trailing text such as "CP1256X" gives 0 at once rather than trying the later prefixes. */
        if (*end != '\0' || number > 65535)
            return 0;
        /* Index 3 is "ISO-8859-"; for example "ISO-8859-6" gives 28590 + 6 = 28596. */
        if (n == 3) /* ISO-8859-N is code page 28590 + N; 13 and 15 sit apart */
            number = number == 13 ? 28603 : number == 15 ? 28605 : 28590 + number;
        /* Numbers naming UTF-8 or UTF-16LE are refused, so those two are reached only by their
           names; IsValidCodePage drops pages the system lacks. */
        if (number == CP_UTF8 || number == utf16le || !IsValidCodePage((UINT)number))
            return 0;
        return (unsigned)number;
    }
    return 0;
}

iconv_t iconv_open(const char* to, const char* from)
{
    const unsigned toPage = codePageOf(to);
    const unsigned fromPage = codePageOf(from);
    if (!toPage || !fromPage) {
        errno = EINVAL;
        return (iconv_t)-1;
    }
    /* The handle holds only the two code pages; no state carries over between iconv calls. */
    iconv_t cd = malloc(sizeof *cd);
    if (!cd) {
        errno = ENOMEM;
        return (iconv_t)-1;
    }
    cd->from = fromPage;
    cd->to = toPage;
    return cd;
}

int iconv_close(iconv_t cd)
{
    free(cd);
    return 0;
}

/* The length in bytes of the character that starts the input, or 0 when
 * its first byte starts none. */
static size_t characterLength(unsigned codePage, const unsigned char* in, size_t left)
{
    /* Only the high byte of the little-endian unit is checked: a high surrogate asks for four
       bytes even when fewer remain, which iconv reports as EINVAL. */
    if (codePage == utf16le) {
        if (left >= 2 && in[1] >= 0xd8 && in[1] <= 0xdb)
            return 4; /* a surrogate pair */
        return 2;
    }
    /* Only the lead byte is read here; bad continuation bytes are caught by MB_ERR_INVALID_CHARS
       in decode. */
    if (codePage == CP_UTF8) {
        if (in[0] < 0x80) return 1;
        if ((in[0] & 0xe0) == 0xc0) return 2;
        if ((in[0] & 0xf0) == 0xe0) return 3;
        if ((in[0] & 0xf8) == 0xf0) return 4;
        return 0;
    }
    /* Other code pages take one byte, or two after a lead byte of a double-byte set. */
    return IsDBCSLeadByteEx(codePage, in[0]) ? 2 : 1;
}

/* The character as UTF-16 units (one or two), or 0 when it is not valid. */
static int decode(unsigned codePage, const char* in, size_t length, WCHAR units[2])
{
    if (codePage == utf16le) {
        memcpy(units, in, length);
        const int count = (int)(length / 2);
        /* A pair must end in a low surrogate, and a lone unit must not be one. */
        if (count == 2 && (units[1] < 0xdc00 || units[1] > 0xdfff))
            return 0;
        if (count == 1 && units[0] >= 0xdc00 && units[0] <= 0xdfff)
            return 0;
        return count;
    }
    return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, in, (int)length, units, 2);
}

/* The character in the output charset, or 0 when that charset lacks it. */
static int encode(unsigned codePage, const WCHAR* units, int count, char* out, int room)
{
    if (codePage == utf16le) {
        if (room < count * 2)
            return 0;
        memcpy(out, units, (size_t)count * 2);
        return count * 2;
    }
    if (codePage == CP_UTF8)
        return WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, units, count, out, room, NULL, NULL);
    /* Without best fit, a character the code page lacks sets substituted, which is reported as 0
       so iconv raises EILSEQ. */
    BOOL substituted = FALSE;
    const int written = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, units, count, out, room, NULL, &substituted);
    return substituted ? 0 : written;
}

size_t iconv(iconv_t cd, char** in, size_t* inLeft, char** out, size_t* outLeft)
{
    /* A null input is iconv's reset call; with no shift state there is nothing to write. */
    if (!in || !*in)
        return 0; /* no shift state to reset */
    while (*inLeft > 0) {
        const size_t length = characterLength(cd->from, (const unsigned char*)*in, *inLeft);
        if (length == 0) {
            errno = EILSEQ;
            return (size_t)-1;
        }
        if (length > *inLeft) {
            errno = EINVAL;
            return (size_t)-1;
        }
        WCHAR units[2];
        const int count = decode(cd->from, *in, length, units);
        /* The character goes to a scratch buffer first, so nothing reaches the output unless all
           its bytes fit. */
        char encoded[8];
        const int written = count ? encode(cd->to, units, count, encoded, sizeof encoded) : 0;
        if (written == 0) {
            errno = EILSEQ;
            return (size_t)-1;
        }
        if ((size_t)written > *outLeft) {
            errno = E2BIG;
            return (size_t)-1;
        }
        memcpy(*out, encoded, (size_t)written);
        *out += written;
        *outLeft -= (size_t)written;
        *in += length;
        *inLeft -= length;
    }
    /* Returns 0 once the whole input is converted, counting no irreversible conversions. */
    return 0;
}
