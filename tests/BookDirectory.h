#pragma once
// What a test needs to prove that the reader never writes: the state of a
// directory, and another program writing to a book while the reader runs.

#include <sqlite3.h>

#include <QCryptographicHash>
#include <QTest>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

// Every entry under `path`, with kind, mode, owner, size, modification time
// and content hash, and the directories' own modification times (a file
// made and removed again still changes them).
inline QStringList directoryState(const QString& path)
{
    const QDir root(path);
    QStringList state{QStringLiteral("./ modified %1").arg(QFileInfo(path).lastModified().toMSecsSinceEpoch())};
    QDirIterator entries(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QFileInfo info = entries.nextFileInfo();
        QString entry = root.relativeFilePath(info.filePath());
        entry += QStringLiteral("%1 modified %2").arg(info.isDir() ? QStringLiteral("/") : QString())
                     .arg(info.lastModified().toMSecsSinceEpoch());
        entry += QStringLiteral(" mode %1 owner %2%3")
                     .arg(int(info.permissions()), 0, 16)
                     .arg(info.ownerId())
                     .arg(info.isSymLink() ? QStringLiteral(" link to ") + info.symLinkTarget() : QString());
        if (info.isFile()) {
            QFile file(info.filePath());
            file.open(QIODevice::ReadOnly);
            entry += QStringLiteral(" %1 bytes sha1 %2")
                         .arg(info.size())
                         .arg(QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex()));
        }
        state << entry;
    }
    state.sort();
    return state;
}

// The titles (first column) the engine itself returns for `sql` now, on a
// connection of its own that waits for another program's lock.
inline QStringList titlesReturnedBy(const QString& book, const QString& sql)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(book).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_busy_timeout(db, 2000);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr);
    QStringList titles;
    while (sqlite3_step(statement) == SQLITE_ROW)
        titles << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return titles;
}

// Another program runs `sql` on the book. Returns the engine's message, or
// an empty text when it went through.
inline QString runElsewhere(const QString& book, const QString& sql)
{
    sqlite3* db = nullptr;
    const QByteArray file = QFile::encodeName(book);
    QString message;
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        char* error = nullptr;
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK)
            message = QString::fromUtf8(error);
        sqlite3_free(error);
    } else {
        message = QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_close(db);
    return message;
}

// Another program takes the book for itself and adds a row to `table`.
inline QString writeExclusively(const QString& book, const QString& table)
{
    return runElsewhere(
        book, QStringLiteral("BEGIN EXCLUSIVE; INSERT INTO %1 (kholase) VALUES ('written by another'); COMMIT;")
                  .arg(table));
}

// Another program that holds the book locked for itself until it ends.
class LockHolder {
public:
    explicit LockHolder(const QString& book)
    {
        sqlite3_open_v2(QFile::encodeName(book).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        QCOMPARE(sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~LockHolder()
    {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

private:
    sqlite3* db = nullptr;
};
