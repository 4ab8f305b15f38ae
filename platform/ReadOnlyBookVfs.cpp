#include "platform/ReadOnlyBookVfs.h"

#include <sqlite3.h>

#include <QUrl>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace platform {

namespace {

constexpr const char* vfsName = "nivara-read-only-book";

sqlite3_vfs* systemVfs(sqlite3_vfs* ours)
{
    return static_cast<sqlite3_vfs*>(ours->pAppData);
}

// What tells whether a file changed on disk: its size and the time of its
// last write, in the system's own units.
struct FileStamp {
    std::uintmax_t size = 0;
    std::int64_t written = 0;
    bool operator==(const FileStamp&) const = default;
};

#ifdef _WIN32
// The C runtime's file times, which std::filesystem reads there, are whole
// seconds: a writer that comes and goes within one would not be seen. The
// system's own times are in 100 ns.
FileStamp stampOf(const std::filesystem::path& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return {};
    return {(std::uintmax_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow,
            std::int64_t((std::uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime)};
}
#else
FileStamp stampOf(const std::filesystem::path& path)
{
    std::error_code ignored;
    return {std::filesystem::file_size(path, ignored),
            std::int64_t(std::filesystem::last_write_time(path, ignored).time_since_epoch().count())};
}
#endif

// The book file as the engine sees it, wrapped around the system's file.
struct BookFile {
    sqlite3_file base;
    struct State {
        std::filesystem::path path;
        std::string logName; // the write-ahead log beside the book
        FileStamp lastStamp;
        bool stamped = false;
        std::uint32_t generation = 0;
        int lock = SQLITE_LOCK_NONE;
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

sqlite3_vfs* registeredVfs();

bool logExists(const BookFile::State& state)
{
    sqlite3_vfs* system = systemVfs(registeredVfs());
    int exists = 0;
    return system->xAccess(system, state.logName.c_str(), SQLITE_ACCESS_EXISTS, &exists) == SQLITE_OK && exists;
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
// whether the pages it kept are still good; a write-ahead-log writer does
// not always advance it, so the layer adds a count of its own.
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
        if (!logExists(state))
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

int bookLock(sqlite3_file* file, int level)
{
    BookFile::State& state = stateOf(file);
    if (state.lock == SQLITE_LOCK_NONE && level >= SQLITE_LOCK_SHARED) {
        const FileStamp now = stampOf(state.path);
        if (state.stamped && !(now == state.lastStamp))
            ++state.generation;
        state.lastStamp = now;
        state.stamped = true;
    }
    sqlite3_file* system = systemFile(file);
    const int rc = system->pMethods->xLock(system, level);
    if (rc == SQLITE_OK)
        state.lock = level;
    return rc;
}

int bookUnlock(sqlite3_file* file, int level)
{
    sqlite3_file* system = systemFile(file);
    const int rc = system->pMethods->xUnlock(system, level);
    if (rc == SQLITE_OK)
        stateOf(file).lock = level;
    return rc;
}

int bookCheckReservedLock(sqlite3_file* file, int* reserved)
{
    sqlite3_file* system = systemFile(file);
    return system->pMethods->xCheckReservedLock(system, reserved);
}

int bookFileControl(sqlite3_file* file, int op, void* argument)
{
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
    book->state->path = std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(name)));
    book->state->logName = std::string(name) + "-wal";
    book->base.pMethods = &bookMethods;
    return SQLITE_OK;
}

int vfsDelete(sqlite3_vfs*, const char*, int)
{
    return SQLITE_OK;
}

int vfsAccess(sqlite3_vfs* vfs, const char* name, int flags, int* result)
{
    sqlite3_vfs* system = systemVfs(vfs);
    return system->xAccess(system, name, flags, result);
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
    QUrl uri = QUrl::fromLocalFile(path);
    uri.setQuery(QStringLiteral("vfs=%1&readonly_shm=1").arg(QLatin1String(readOnlyBookVfs())));
    return uri.toString(QUrl::FullyEncoded);
}

} // namespace platform
