#include "platform/ReadOnlyBookVfs.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#ifdef _WIN32
#include <fstream>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

constexpr const char* vfsName = "nivara-read-only-book";

// The file control through which a connection asks this layer for its count
// of disturbed reads.
constexpr int disturbedReadsControl = 0x4e56;

sqlite3_vfs* systemVfs(sqlite3_vfs* ours)
{
    return static_cast<sqlite3_vfs*>(ours->pAppData);
}

// The engine's file names are UTF-8 on Windows and the file system's own
// bytes elsewhere.
std::filesystem::path pathOf(const char* name)
{
#ifdef _WIN32
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(name)));
#else
    return std::filesystem::path(name);
#endif
}

// The size of the regular file `name`; none when it is missing or is a
// folder, pipe, device or socket (asked without opening it).
std::optional<std::uintmax_t> regularFileSize(const char* name)
{
    std::error_code error;
    const std::filesystem::path path = pathOf(name);
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? std::nullopt : std::optional(size);
}

bool endsWith(const char* name, std::string_view suffix)
{
    const std::string_view text(name);
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

#ifndef _WIN32
// The system calls of SQLite's own file layer, which this layer wraps for
// every file the engine opens: a pipe or a device is opened without waiting
// for its other end and refused once opened, so that nothing swapped in
// between a check and the open can block; and a file opened read-only is
// never given another mode or owner (SQLite gives an empty index or log the
// book's mode and owner when it opens one).
sqlite3_syscall_ptr systemOpen, systemFchmod, systemFchown;

int openWithoutWaiting(const char* path, int flags, int mode)
{
    const int fd = reinterpret_cast<int (*)(const char*, int, int)>(systemOpen)(path, flags | O_NONBLOCK | O_NOCTTY, mode);
    if (fd < 0)
        return fd;
    struct stat opened {};
    // A folder is refused too: a writer's sync of its folder does without.
    if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode))
        return fd;
    ::close(fd);
    errno = ENXIO;
    return -1;
}

bool openedReadOnly(int fd)
{
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && (flags & O_ACCMODE) == O_RDONLY;
}

int changeModeUnlessReadOnly(int fd, mode_t mode)
{
    return openedReadOnly(fd) ? 0 : reinterpret_cast<int (*)(int, mode_t)>(systemFchmod)(fd, mode);
}

int changeOwnerUnlessReadOnly(int fd, uid_t owner, gid_t group)
{
    return openedReadOnly(fd) ? 0 : reinterpret_cast<int (*)(int, uid_t, gid_t)>(systemFchown)(fd, owner, group);
}

void wrapSystemCalls(sqlite3_vfs* system)
{
    if (system->iVersion < 3 || !system->xGetSystemCall || !system->xSetSystemCall)
        return;
    systemOpen = system->xGetSystemCall(system, "open");
    systemFchmod = system->xGetSystemCall(system, "fchmod");
    systemFchown = system->xGetSystemCall(system, "fchown");
    if (systemOpen)
        system->xSetSystemCall(system, "open", reinterpret_cast<sqlite3_syscall_ptr>(openWithoutWaiting));
    if (systemFchmod)
        system->xSetSystemCall(system, "fchmod", reinterpret_cast<sqlite3_syscall_ptr>(changeModeUnlessReadOnly));
    if (systemFchown)
        system->xSetSystemCall(system, "fchown", reinterpret_cast<sqlite3_syscall_ptr>(changeOwnerUnlessReadOnly));
}
#endif

// What a write-ahead-log writer changes in a file beside the book: whether
// it is there, which file it is, its size and its first bytes (the log's
// header; the index's header and how far the log was copied into the book).
std::string sideFileStamp(const std::string& name, int headerBytes)
{
    std::string header(std::size_t(headerBytes), '\0');
#ifdef _WIN32
    const std::optional<std::uintmax_t> size = regularFileSize(name.c_str());
    if (!size)
        return "absent";
    std::ifstream file(pathOf(name.c_str()), std::ios::binary);
    file.read(header.data(), headerBytes);
    header.resize(file ? header.size() : std::size_t(std::max<std::streamsize>(file.gcount(), 0)));
    return std::to_string(*size) + ':' + header;
#else
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return "absent";
    struct stat opened {};
    std::string stamp = "not a file";
    if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)) {
        const ssize_t got = pread(fd, header.data(), header.size(), 0);
        header.resize(got > 0 ? std::size_t(got) : 0);
        stamp = std::to_string(opened.st_dev) + ':' + std::to_string(opened.st_ino) + ':'
                + std::to_string(opened.st_size) + ':' + header;
    }
    ::close(fd);
    return stamp;
#endif
}

// The book file as the engine sees it, wrapped around the system's file.
struct BookFile {
    sqlite3_file base;
    struct State {
        std::string logName;   // the write-ahead log beside the book
        std::string indexName; // and the log's index
        // Decided when a read begins: without a log that holds anything,
        // the book is complete in its own file.
        bool readAsItsOwnFile = false;
        std::string sideFilesWhenTheReadBegan;
        std::uint32_t generation = 0;
        unsigned disturbedReads = 0;
        int lock = SQLITE_LOCK_NONE;
        std::string sideFiles() const
        {
            constexpr int logHeader = 32, indexHeaderAndBackfill = 100;
            return sideFileStamp(logName, logHeader) + '|' + sideFileStamp(indexName, indexHeaderAndBackfill);
        }
    }* state;
};

constexpr int systemFileOffset = int((sizeof(BookFile) + 7) & ~std::size_t(7));

sqlite3_file* systemFile(sqlite3_file* file)
{
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + systemFileOffset);
}

BookFile::State& stateOf(sqlite3_file* file)
{
    return *reinterpret_cast<BookFile*>(file)->state;
}

// A log that holds something; an empty one is what a writer leaves after
// copying the whole log into the book.
bool logHoldsSomething(const char* name)
{
    const std::optional<std::uintmax_t> size = regularFileSize(name);
    return size && *size > 0;
}

// Header bytes 18 and 19 give the write and read versions: 2 for a
// write-ahead-log book. Without a log beside it, the book's file holds all
// of it; as 1 the engine reads it as it is, without making a log.
void readAsRollbackBook(unsigned char* bytes, sqlite3_int64 offset, int amount)
{
    for (sqlite3_int64 at : {18, 19}) {
        if (at >= offset && at < offset + amount && bytes[at - offset] == 2)
            bytes[at - offset] = 1;
    }
}

// The change counter (bytes 24 to 27) is what the engine compares to know
// whether the pages it kept are still good; the layer adds a count of its
// own that every read advances.
void addGeneration(unsigned char* bytes, sqlite3_int64 offset, int amount, std::uint32_t generation)
{
    if (generation == 0 || offset > 24 || offset + amount < 28)
        return;
    unsigned char* counter = bytes + (24 - offset);
    std::uint32_t value = (std::uint32_t(counter[0]) << 24) | (std::uint32_t(counter[1]) << 16)
                          | (std::uint32_t(counter[2]) << 8) | std::uint32_t(counter[3]);
    value += generation;
    counter[0] = static_cast<unsigned char>(value >> 24);
    counter[1] = static_cast<unsigned char>(value >> 16);
    counter[2] = static_cast<unsigned char>(value >> 8);
    counter[3] = static_cast<unsigned char>(value);
}

int bookClose(sqlite3_file* file)
{
    sqlite3_file* system = systemFile(file);
    const int rc = system->pMethods ? system->pMethods->xClose(system) : SQLITE_OK;
    delete reinterpret_cast<BookFile*>(file)->state;
    reinterpret_cast<BookFile*>(file)->state = nullptr;
    return rc;
}

int bookRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    sqlite3_file* system = systemFile(file);
    const int rc = system->pMethods->xRead(system, buffer, amount, offset);
    if (rc == SQLITE_OK && offset < 100) {
        auto* bytes = static_cast<unsigned char*>(buffer);
        BookFile::State& state = stateOf(file);
        if (state.readAsItsOwnFile)
            readAsRollbackBook(bytes, offset, amount);
        addGeneration(bytes, offset, amount, state.generation);
    }
    return rc;
}

int bookWrite(sqlite3_file*, const void*, int, sqlite3_int64)
{
    return SQLITE_READONLY;
}

int bookTruncate(sqlite3_file*, sqlite3_int64)
{
    return SQLITE_READONLY;
}

int bookSync(sqlite3_file*, int)
{
    return SQLITE_OK;
}

int bookFileSize(sqlite3_file* file, sqlite3_int64* size)
{
    sqlite3_file* system = systemFile(file);
    return system->pMethods->xFileSize(system, size);
}

// A reader never takes more than a shared lock: it would keep writers out.
int bookLock(sqlite3_file* file, int level)
{
    if (level > SQLITE_LOCK_SHARED)
        return SQLITE_BUSY;
    BookFile::State& state = stateOf(file);
    if (state.lock == SQLITE_LOCK_NONE && level == SQLITE_LOCK_SHARED) {
        state.sideFilesWhenTheReadBegan = state.sideFiles();
        state.readAsItsOwnFile = !logHoldsSomething(state.logName.c_str());
        ++state.generation;
    }
    sqlite3_file* system = systemFile(file);
    const int rc = system->pMethods->xLock(system, level);
    if (rc == SQLITE_OK)
        state.lock = level;
    return rc;
}

int bookUnlock(sqlite3_file* file, int level)
{
    BookFile::State& state = stateOf(file);
    if (level == SQLITE_LOCK_NONE && state.lock != SQLITE_LOCK_NONE
        && state.sideFiles() != state.sideFilesWhenTheReadBegan)
        ++state.disturbedReads;
    sqlite3_file* system = systemFile(file);
    const int rc = system->pMethods->xUnlock(system, level);
    if (rc == SQLITE_OK)
        state.lock = level;
    return rc;
}

int bookCheckReservedLock(sqlite3_file* file, int* reserved)
{
    sqlite3_file* system = systemFile(file);
    return system->pMethods->xCheckReservedLock(system, reserved);
}

int bookFileControl(sqlite3_file* file, int op, void* argument)
{
    if (op == disturbedReadsControl) {
        *static_cast<unsigned*>(argument) = stateOf(file).disturbedReads;
        return SQLITE_OK;
    }
    sqlite3_file* system = systemFile(file);
    return system->pMethods->xFileControl(system, op, argument);
}

int bookSectorSize(sqlite3_file* file)
{
    sqlite3_file* system = systemFile(file);
    return system->pMethods->xSectorSize(system);
}

int bookDeviceCharacteristics(sqlite3_file* file)
{
    sqlite3_file* system = systemFile(file);
    return system->pMethods->xDeviceCharacteristics(system);
}

// The log's index: the system maps it (read-only, as the URI asks) and
// never removes it.
int bookShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** mapped)
{
    sqlite3_file* system = systemFile(file);
    return system->pMethods->xShmMap(system, region, size, extend, mapped);
}

int bookShmLock(sqlite3_file* file, int offset, int count, int flags)
{
    sqlite3_file* system = systemFile(file);
    return system->pMethods->xShmLock(system, offset, count, flags);
}

void bookShmBarrier(sqlite3_file* file)
{
    sqlite3_file* system = systemFile(file);
    system->pMethods->xShmBarrier(system);
}

int bookShmUnmap(sqlite3_file* file, int)
{
    sqlite3_file* system = systemFile(file);
    return system->pMethods->xShmUnmap(system, 0);
}

// Pages are always read, never mapped, so that every read passes here.
int bookFetch(sqlite3_file*, sqlite3_int64, int, void** page)
{
    *page = nullptr;
    return SQLITE_OK;
}

int bookUnfetch(sqlite3_file*, sqlite3_int64, void*)
{
    return SQLITE_OK;
}

const sqlite3_io_methods bookMethods = {
    3,
    bookClose,
    bookRead,
    bookWrite,
    bookTruncate,
    bookSync,
    bookFileSize,
    bookLock,
    bookUnlock,
    bookCheckReservedLock,
    bookFileControl,
    bookSectorSize,
    bookDeviceCharacteristics,
    bookShmMap,
    bookShmLock,
    bookShmBarrier,
    bookShmUnmap,
    bookFetch,
    bookUnfetch,
};

constexpr int filesBesideTheBook = SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL
                                   | SQLITE_OPEN_SUPER_JOURNAL;

int vfsOpen(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    sqlite3_vfs* system = systemVfs(vfs);
    std::memset(file, 0, std::size_t(vfs->szOsFile));
    // Scratch files of the engine's own (sorting, temporary results) have
    // no name and go to the temporary folder as usual.
    if (!name || !(flags & filesBesideTheBook))
        return system->xOpen(system, name, file, flags, outFlags);
    flags &= ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE | SQLITE_OPEN_DELETEONCLOSE);
    flags |= SQLITE_OPEN_READONLY;
    if (!(flags & SQLITE_OPEN_MAIN_DB))
        return system->xOpen(system, name, file, flags, outFlags);

    sqlite3_file* inner = systemFile(file);
    const int rc = system->xOpen(system, name, inner, flags, outFlags);
    if (rc != SQLITE_OK) {
        if (inner->pMethods)
            inner->pMethods->xClose(inner);
        return rc;
    }
    auto* book = reinterpret_cast<BookFile*>(file);
    book->state = new BookFile::State;
    book->state->logName = std::string(name) + "-wal";
    book->state->indexName = std::string(name) + "-shm";
    book->base.pMethods = &bookMethods;
    return SQLITE_OK;
}

int vfsDelete(sqlite3_vfs*, const char*, int)
{
    return SQLITE_OK;
}

// A journal or log beside the book that is not a regular file is as good
// as absent; so is an empty log, after which the book is complete.
int vfsAccess(sqlite3_vfs* vfs, const char* name, int flags, int* result)
{
    sqlite3_vfs* system = systemVfs(vfs);
    const int rc = system->xAccess(system, name, flags, result);
    if (rc == SQLITE_OK && *result && endsWith(name, "-wal"))
        *result = logHoldsSomething(name);
    else if (rc == SQLITE_OK && *result && endsWith(name, "-journal"))
        *result = regularFileSize(name).has_value();
    return rc;
}

int vfsFullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out)
{
    sqlite3_vfs* system = systemVfs(vfs);
    return system->xFullPathname(system, name, size, out);
}

void* vfsDlOpen(sqlite3_vfs*, const char*)
{
    return nullptr;
}

void vfsDlError(sqlite3_vfs*, int size, char* message)
{
    if (size > 0)
        std::snprintf(message, std::size_t(size), "%s", "extensions are not loaded");
}

void (*vfsDlSym(sqlite3_vfs*, void*, const char*))(void)
{
    return nullptr;
}

void vfsDlClose(sqlite3_vfs*, void*) {}

int vfsRandomness(sqlite3_vfs* vfs, int size, char* out)
{
    sqlite3_vfs* system = systemVfs(vfs);
    return system->xRandomness(system, size, out);
}

int vfsSleep(sqlite3_vfs* vfs, int microseconds)
{
    sqlite3_vfs* system = systemVfs(vfs);
    return system->xSleep(system, microseconds);
}

int vfsCurrentTime(sqlite3_vfs* vfs, double* now)
{
    sqlite3_vfs* system = systemVfs(vfs);
    return system->xCurrentTime(system, now);
}

int vfsGetLastError(sqlite3_vfs* vfs, int size, char* message)
{
    sqlite3_vfs* system = systemVfs(vfs);
    return system->xGetLastError ? system->xGetLastError(system, size, message) : 0;
}

int vfsCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* now)
{
    sqlite3_vfs* system = systemVfs(vfs);
    if (system->iVersion >= 2 && system->xCurrentTimeInt64)
        return system->xCurrentTimeInt64(system, now);
    double days = 0;
    const int rc = system->xCurrentTime(system, &days);
    *now = sqlite3_int64(days * 86400000.0);
    return rc;
}

sqlite3_vfs* registeredVfs()
{
    static sqlite3_vfs* vfs = [] {
        sqlite3_initialize();
        sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
#ifndef _WIN32
        wrapSystemCalls(system);
#endif
        static sqlite3_vfs ours{};
        ours.iVersion = 2;
        ours.szOsFile = systemFileOffset + system->szOsFile;
        ours.mxPathname = system->mxPathname;
        ours.zName = vfsName;
        ours.pAppData = system;
        ours.xOpen = vfsOpen;
        ours.xDelete = vfsDelete;
        ours.xAccess = vfsAccess;
        ours.xFullPathname = vfsFullPathname;
        ours.xDlOpen = vfsDlOpen;
        ours.xDlError = vfsDlError;
        ours.xDlSym = vfsDlSym;
        ours.xDlClose = vfsDlClose;
        ours.xRandomness = vfsRandomness;
        ours.xSleep = vfsSleep;
        ours.xCurrentTime = vfsCurrentTime;
        ours.xGetLastError = vfsGetLastError;
        ours.xCurrentTimeInt64 = vfsCurrentTimeInt64;
        sqlite3_vfs_register(&ours, 0);
        return &ours;
    }();
    return vfs;
}

} // namespace

const char* readOnlyBookVfs()
{
    return registeredVfs()->zName;
}

QString readOnlyBookUri(const QString& path)
{
    // The engine takes file names as UTF-8 on Windows and as the file
    // system's bytes elsewhere, which need not be UTF-8.
#ifdef _WIN32
    const QByteArray bytes = QDir::fromNativeSeparators(path).toUtf8();
    const bool drive = path.size() >= 2 && path[1] == QLatin1Char(':');
    const QByteArray encoded = bytes.toPercentEncoding("/:");
#else
    const QByteArray bytes = QFile::encodeName(path);
    const bool drive = false;
    const QByteArray encoded = bytes.toPercentEncoding("/");
#endif
    return QStringLiteral("file:%1%2?vfs=%3&readonly_shm=1")
        .arg(drive ? QStringLiteral("///") : QString(), QString::fromLatin1(encoded), QLatin1String(readOnlyBookVfs()));
}

unsigned disturbedReads(sqlite3* db)
{
    unsigned count = 0;
    sqlite3_file_control(db, "main", disturbedReadsControl, &count);
    return count;
}

} // namespace platform
