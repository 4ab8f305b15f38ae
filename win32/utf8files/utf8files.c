/*
 * Converts UTF-8 paths to UTF-16 through wide and hands them to the C library's wide calls,
 * freeing each converted string before returning. nivara_stat_utf8 fills the narrow stat structure
 * from the 64-bit wide result, field by field.
 */
#include "utf8files.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>

/* The UTF-16 form of `text`, to be freed; NULL with errno set when it is
 * not UTF-8. */
static wchar_t* wide(const char* text)
{
    /* The first call, with no buffer, measures the length with the terminator, since -1 counts the
       null; invalid UTF-8 yields 0 and fails with ENOENT. */
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, NULL, 0);
    if (length <= 0) {
        errno = ENOENT;
        return NULL;
    }
    wchar_t* result = malloc(sizeof(wchar_t) * (size_t)length);
    if (!result) {
        errno = ENOMEM;
        return NULL;
    }
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, result, length);
    return result;
}

FILE* nivara_fopen_utf8(const char* path, const char* mode)
{
    wchar_t* widePath = wide(path);
    /* The mode is converted only if the path was, so errno comes from the first step that failed. */
    wchar_t* wideMode = widePath ? wide(mode) : NULL;
    FILE* file = wideMode ? _wfopen(widePath, wideMode) : NULL;
    free(wideMode);
    free(widePath);
    return file;
}

int nivara_stat_utf8(const char* path, struct stat* status)
{
    wchar_t* widePath = wide(path);
    struct _stat64 found;
    const int result = widePath ? _wstat64(widePath, &found) : -1;
    free(widePath);
    /* The structure is zeroed even when the call fails. */
    memset(status, 0, sizeof *status);
    if (result != 0)
        return -1;
    status->st_dev = found.st_dev;
    status->st_ino = found.st_ino;
    status->st_mode = found.st_mode;
    status->st_nlink = found.st_nlink;
    status->st_uid = found.st_uid;
    status->st_gid = found.st_gid;
    status->st_rdev = found.st_rdev;
    status->st_size = (_off_t)found.st_size;
    status->st_atime = found.st_atime;
    status->st_mtime = found.st_mtime;
    status->st_ctime = found.st_ctime;
    return 0;
}
