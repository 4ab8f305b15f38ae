/* The iconv calls mdbtools' library and the Access converter make, on
 * Windows, where the C library has none. Converts between UTF-8, UTF-16LE
 * (also named UCS-2LE) and the system's code pages ("CP1256",
 * "WINDOWS-1256", "IBM850", "ISO-8859-6"), one character at a time, with
 * iconv's errors: EILSEQ for a character the other side lacks, EINVAL for
 * an incomplete one at the end of the input, E2BIG when the output is full. */
#ifndef NIVARA_ICONV_H
#define NIVARA_ICONV_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct nivara_iconv* iconv_t;

iconv_t iconv_open(const char* to, const char* from);
size_t iconv(iconv_t cd, char** in, size_t* inLeft, char** out, size_t* outLeft);
int iconv_close(iconv_t cd);

#ifdef __cplusplus
}
#endif

#endif
