#pragma once
// The one connection to the book file. The file is opened read-only and is
// never created: a missing file is an error, as is a file that is not a
// database or not a regular file. Nothing beside the book is created,
// changed or deleted (see ReadOnlyBookVfs.h), and other programs keep full
// access to it while the reader runs.
// Every statement is bounded: in the length of its values and of its text,
// in the depth and size of what it compiles to, in the engine's memory and
// in time (see BookLimits.h).
// An Access (Jet or ACE) book is read through an SQLite copy of it in a
// temporary folder, which lives as long as the connection is open.

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QTemporaryDir;
struct sqlite3;

enum class TConnectMode { cmShareDenyNone };

class TADOConnection : public QObject {
    Q_OBJECT
public:
    TADOConnection(QObject* owner, const QString& name);
    ~TADOConnection() override;

    QString ConnectionString;
    QString Provider;
    bool LoginPrompt = false;
    TConnectMode Mode = TConnectMode::cmShareDenyNone;

    bool Connected() const { return db != nullptr; }
    // Opening throws EDatabaseError with the engine's message. A connection
    // that failed to open fails again with the same message, without trying,
    // until the program returns to its events: the datasets that each try it
    // while the window loads do not each wait for a locked book again. So
    // with statements: once one has waited for another program's lock in
    // vain, the others of the same event do not wait.
    // Connecting while connected opens the book again when another file now
    // stands at its path, and brings the copy of an Access book up to date:
    // every dataset connects before it opens, so a reopened query sees the
    // file as it is now.
    void setConnected(bool connected);

    // The file named by the connection string's "Data Source", relative to
    // the current working directory unless it is absolute.
    QString dataSourcePath() const;

    // The engine's handle while connected.
    sqlite3* handle() const { return db; }

    // How long a statement waits for a lock another program holds on the
    // book. A move waits less than loading does: it reports the lock rather
    // than freezing the window.
    void setLockWait(int milliseconds) { lockWaitMs = milliseconds; }
    int lockWait() const { return lockWaitMs; }

    // How a wait for a lock pauses between its attempts (sqlite3_sleep); a
    // test counts the pauses instead of waiting. Null restores the default.
    using LockPause = int (*)(int milliseconds);
    static void setLockPause(LockPause pause);

private:
    struct Book;
    void open();
    void close();
    void reopenIfReplaced();
    std::unique_ptr<Book> openBook(const QString& path);
    void adopt(std::unique_ptr<Book> book);
    void bound(sqlite3* engine);
    void untilTheNextEvent(std::function<void()> forget);
    static int onProgress(void* connection);
    static int onLocked(void* connection, int attempt);
    static int onStatementStart(unsigned event, void* connection, void*, void*);

    sqlite3* db = nullptr;
    std::unique_ptr<Book> book;
    std::optional<QString> refusal;
    QElapsedTimer statementClock;
    bool lockWaitSpent = false;
    int lockWaitMs;
};
