#include "platform/TADOConnection.h"

#include "platform/BookLimits.h"
#include "platform/Exceptions.h"
#include "platform/PersianLike.h"
#include "platform/ReadOnlyBookVfs.h"
#include "platform/StatementDeadline.h"
#include "platform/StringFunctions.h"
#include "platform/TADODataSet.h"
#include "platform/jet/JetBook.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QTimer>

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace {

// How often a wait for another program's lock looks again.
constexpr int lockPollMilliseconds = 10;

TADOConnection::LockPause lockPause = &sqlite3_sleep;

QString connectionSetting(const QString& connectionString, const QString& key)
{
    for (const QString& part : connectionString.split(QLatin1Char(';'))) {
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        if (equals > 0 && part.left(equals).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return part.mid(equals + 1).trimmed();
    }
    return {};
}

QString engineMessage(const QSqlError& error)
{
    return error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
}

// Opening a pipe or a device waits for a writer or reads without end, and
// a folder is no book: only a regular file is opened. A missing file is
// left to the engine, which says so in its own words.
void refuseIfNotARegularFile(const QString& path)
{
    std::error_code error;
    const auto status = std::filesystem::status(QFileInfo(path).filesystemFilePath(), error);
    if (status.type() != std::filesystem::file_type::not_found && !error
        && status.type() != std::filesystem::file_type::regular)
        throw EDatabaseError(QStringLiteral("The book file is not a regular file."));
}

// What tells whether an Access book changed since it was copied.
struct FileStamp {
    qint64 size = -1;
    QDateTime written;
    QDateTime changed;
    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const QString& path)
{
    const QFileInfo file(path);
    return {file.size(), file.lastModified(), file.metadataChangeTime()};
}

struct FileIdentity {
    quint64 device = 0, index = 0;
    bool operator==(const FileIdentity&) const = default;
};

// Which file a path names: another file renamed over the book is another
// book, whatever its size and times.
#ifdef _WIN32
FileIdentity identityOf(const QString& path)
{
    const HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    BY_HANDLE_FILE_INFORMATION information{};
    FileIdentity identity;
    if (GetFileInformationByHandle(file, &information))
        identity = {information.dwVolumeSerialNumber,
                    (quint64(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
    CloseHandle(file);
    return identity;
}
#else
FileIdentity identityOf(const QString& path)
{
    struct stat status {};
    if (stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return {quint64(status.st_dev), quint64(status.st_ino)};
}
#endif

void applyLimits(sqlite3* db)
{
    using namespace platform::limits;
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, valueBytes);
    sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, statementBytes);
    sqlite3_limit(db, SQLITE_LIMIT_COLUMN, columns);
    sqlite3_limit(db, SQLITE_LIMIT_EXPR_DEPTH, expressionDepth);
    sqlite3_limit(db, SQLITE_LIMIT_COMPOUND_SELECT, compoundTerms);
    sqlite3_limit(db, SQLITE_LIMIT_VDBE_OP, compiledOperations);
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    // The engine's memory is one budget for the whole process; temporary
    // results stay in it rather than growing files in the temporary folder.
    static const bool heapLimited = [] {
        sqlite3_hard_heap_limit64(engineMemoryBytes);
        return true;
    }();
    Q_UNUSED(heapLimited);
}

void runOrThrow(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw EDatabaseError(engineErrorText(db));
}

} // namespace

// One open book: Qt's connection to it, and for an Access book the folder
// of its copy and what the Access file looked like when it was copied.
struct TADOConnection::Book {
    QString qtName;
    sqlite3* db = nullptr;
    std::unique_ptr<platform::AccessCopyFolder> copyFolder;
    QString accessFile;
    FileStamp accessStamp;
    platform::StatementDeadline deadline;
    FileIdentity identity; // of the file read, an Access book's included

    ~Book()
    {
        if (qtName.isEmpty())
            return;
        {
            QSqlDatabase database = QSqlDatabase::database(qtName, false);
            database.close();
        }
        QSqlDatabase::removeDatabase(qtName);
    }
};

TADOConnection::TADOConnection(QObject* owner, const QString& name)
    : QObject(owner), lockWaitMs(platform::limits::lockWaitMilliseconds)
{
    setObjectName(name);
}

TADOConnection::~TADOConnection()
{
    close();
}

// Left relative to the current folder as given: the system resolves it
// with the folder's own bytes, which need not be valid text.
QString TADOConnection::dataSourcePath() const
{
    return connectionSetting(ConnectionString, QStringLiteral("Data Source"));
}

void TADOConnection::setConnected(bool connected)
{
    if (connected && Connected())
        reopenIfReplaced();
    else if (connected)
        open();
    else
        close();
}

void TADOConnection::open()
{
    if (refusal)
        throw EDatabaseError(*refusal);
    try {
        adopt(openBook(dataSourcePath()));
    } catch (const EDatabaseError& error) {
        refusal = error.Message;
        untilTheNextEvent([this] { refusal.reset(); });
        throw;
    }
}

void TADOConnection::untilTheNextEvent(std::function<void()> forget)
{
    QTimer::singleShot(0, this, std::move(forget));
}

// Another file now at the book's path (renamed over it) is read from now
// on, and a changed Access book is copied again.
void TADOConnection::reopenIfReplaced()
{
    const QString path = book->accessFile.isEmpty() ? dataSourcePath() : book->accessFile;
    if (identityOf(path) == book->identity
        && (book->accessFile.isEmpty() || stampOf(book->accessFile) == book->accessStamp))
        return;
    adopt(openBook(path));
}

std::unique_ptr<TADOConnection::Book> TADOConnection::openBook(const QString& path)
{
    static int serial = 0;
    auto opened = std::make_unique<Book>();
    // The engine is chosen by the file's first bytes, never by its name.
    opened->identity = identityOf(path);
    refuseIfNotARegularFile(path);
    QString file = path;
    if (platform::isJetFile(path)) {
        opened->accessFile = path;
        opened->accessStamp = stampOf(path);
        opened->copyFolder = std::make_unique<platform::AccessCopyFolder>(path);
        file = platform::copyJetBook(path, *opened->copyFolder);
    }
    opened->qtName = QStringLiteral("nivara-%1").arg(++serial);
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), opened->qtName);
    database.setDatabaseName(platform::readOnlyBookUri(file));
    // Read-only never creates the file and takes no write lock.
    database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
    if (!database.open())
        throw EDatabaseError(engineMessage(database.lastError()));
    opened->db = *static_cast<sqlite3* const*>(database.driver()->handle().data());
    bound(opened->db);
    // SQLite reads a file lazily: make it show now whether it is a database.
    runOrThrow(opened->db, "PRAGMA query_only=1; PRAGMA temp_store=MEMORY; SELECT count(*) FROM sqlite_master");
    // Titles and answers match the way Persian readers type. That function
    // and the engine's string functions whose one call can outlast a
    // statement's time look at that time as they go.
    opened->deadline = {[](const void* self) { return onProgress(const_cast<void*>(self)) != 0; }, this};
    platform::registerPersianLike(opened->db, &opened->deadline);
    platform::registerStringFunctions(opened->db, &opened->deadline);
    return opened;
}

void TADOConnection::adopt(std::unique_ptr<Book> opened)
{
    book = std::move(opened);
    db = book->db;
}

// Limits on every statement, and a clock that each statement starts anew:
// the engine asks every thousand steps whether to go on, and while another
// program holds the book locked, whether to wait on.
void TADOConnection::bound(sqlite3* engine)
{
    applyLimits(engine);
    sqlite3_trace_v2(engine, SQLITE_TRACE_STMT, &TADOConnection::onStatementStart, this);
    sqlite3_progress_handler(engine, 1000, &TADOConnection::onProgress, this);
    sqlite3_busy_handler(engine, &TADOConnection::onLocked, this);
    statementClock.start();
}

// A lock is waited for once per event: after one wait has run out, every
// statement of the same event gives up at once. Every attempt but the first
// follows one pause, so the attempts measure the wait.
int TADOConnection::onLocked(void* connection, int attempt)
{
    auto* self = static_cast<TADOConnection*>(connection);
    if (self->lockWaitSpent)
        return 0;
    if (attempt * lockPollMilliseconds >= self->lockWaitMs) {
        self->lockWaitSpent = true;
        self->untilTheNextEvent([self] { self->lockWaitSpent = false; });
        return 0;
    }
    lockPause(lockPollMilliseconds);
    return 1;
}

void TADOConnection::setLockPause(LockPause pause)
{
    lockPause = pause ? pause : &sqlite3_sleep;
}

int TADOConnection::onStatementStart(unsigned, void* connection, void*, void*)
{
    static_cast<TADOConnection*>(connection)->statementClock.start();
    return 0;
}

int TADOConnection::onProgress(void* connection)
{
    return static_cast<TADOConnection*>(connection)->statementClock.hasExpired(
        platform::limits::statementMilliseconds);
}

void TADOConnection::close()
{
    db = nullptr;
    book.reset();
}
