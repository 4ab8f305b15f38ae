/* File names in UTF-8 on Windows, where the C library's fopen and stat
 * read a char path in the ANSI code page, which lacks most of the letters a
 * path may hold (a Persian folder on an English system). These take UTF-8
 * and open through the wide calls, which take every name.
 *
 * Given to a C file with -include, the header makes its fopen and stat
 * calls these; the system's own declarations come first, untouched. */
#ifndef NIVARA_UTF8FILES_H
#define NIVARA_UTF8FILES_H

#include <stdio.h>
#include <sys/stat.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

/* As fopen and stat, with `path` in UTF-8; a path that is not UTF-8 fails
 * with ENOENT. */
FILE* nivara_fopen_utf8(const char* path, const char* mode);
int nivara_stat_utf8(const char* path, struct stat* status);

#ifdef __cplusplus
}
#endif

#ifdef NIVARA_UTF8FILES_REDIRECT
#define fopen nivara_fopen_utf8
#define stat(path, status) nivara_stat_utf8(path, status)
#endif

#endif
