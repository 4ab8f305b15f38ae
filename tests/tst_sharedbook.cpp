// A book that another program writes while the reader has it open: the
// reader's connection sees the other program's committed changes whenever a
// query is opened again, never a page of before mixed with a page of after,
// and makes, changes or removes nothing beside the book itself.

#include "BookDirectory.h"
#include "BookFixture.h"
#include "BoxRecorder.h"

#include "Unit1/Tmain.h"
#include "jamkol/startup.h"
#include "platform/Exceptions.h"
#include "platform/TADOConnection.h"
#include "platform/TADODataSet.h"

#include <sqlite3.h>

#include <QtTest>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Another program's connection to the book.
class Writer {
public:
    explicit Writer(const QString& book)
    {
        if (sqlite3_open_v2(QFile::encodeName(book).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            qFatal("the writer cannot open the book");
    }
    ~Writer() { close(); }
    void close()
    {
        sqlite3_close(db);
        db = nullptr;
    }
    QString run(const QString& sql)
    {
        char* error = nullptr;
        QString message;
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK)
            message = QString::fromUtf8(error);
        sqlite3_free(error);
        return message;
    }

private:
    sqlite3* db = nullptr;
};

// The reader's connection and its kolliyat query, opened again on demand.
class Reader {
public:
    explicit Reader(const QString& folder)
    {
        QDir::setCurrent(folder);
        connection.ConnectionString =
            "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=namaz.mdb;Persist Security Info=False";
        query.Connection = &connection;
        query.setListField("kholase");
        query.SQL.Add("SELECT * FROM kolliyat");
    }
    // Every title and answer, as a reopened query reads them.
    QStringList reopened()
    {
        query.Close();
        query.Open();
        QStringList rows;
        for (int i = 0; i < query.RecordCount(); ++i) {
            query.moveTo(i);
            rows << query.listText(i) + " / " + query.FieldText("pasokh");
        }
        return rows;
    }

    TADOConnection connection{nullptr, "ADOConnection1"};
    TADOQuery query{nullptr, "Qkolliyat"};
};

QStringList rowsOf(const QStringList& titles)
{
    QStringList rows;
    for (const QString& title : titles)
        rows << title + " / " + title + " answer";
    return rows;
}

// Enough rows that a change touches many pages of the table.
QString manyRows(int count)
{
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                          "INSERT INTO kolliyat SELECT 'added ' || i, 'q', 'added ' || i || ' answer', 'f' FROM n;")
        .arg(count);
}

QStringList added(int from, int to)
{
    QStringList titles;
    for (int i = from; i <= to; ++i)
        titles << QStringLiteral("added %1").arg(i);
    return titles;
}

#ifdef Q_OS_LINUX
// Makes a folder read-only for as long as it lives: by its permissions, or
// for the superuser, whom permissions do not stop, by the file system's
// immutable flag.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& path) : path(QFile::encodeName(path))
    {
        if (geteuid() != 0) {
            madeReadOnly = chmod(this->path.constData(), 0555) == 0;
            return;
        }
        madeReadOnly = setImmutable(true);
    }
    ~ReadOnlyFolder()
    {
        if (geteuid() != 0)
            chmod(path.constData(), 0755);
        else
            setImmutable(false);
    }
    // Whether a file can no longer be made in it.
    bool holds() const
    {
        QFile probe(QFile::decodeName(path) + "/probe");
        const bool made = probe.open(QIODevice::WriteOnly);
        probe.remove();
        return madeReadOnly && !made;
    }

private:
    bool setImmutable(bool on)
    {
        const int folder = open(path.constData(), O_RDONLY | O_DIRECTORY);
        if (folder < 0)
            return false;
        int flags = 0;
        bool done = ioctl(folder, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ioctl(folder, FS_IOC_SETFLAGS, &flags) == 0;
        close(folder);
        return done;
    }
    QByteArray path;
    bool madeReadOnly = false;
};
#endif

} // namespace

class TestSharedBook : public QObject {
    Q_OBJECT
private slots:
    void writeAheadLogWriterArrives();
    void writeAheadLogWriterComesAndGoes();
    void rollbackJournalWriter();
    void writeAheadLogBookInAReadOnlyFolder();
    void lockedAtStartUp();
};

// A write-ahead-log book whose log is absent at start-up: read from its own
// file, with nothing made beside it, until a writer arrives; then through
// the writer's log, as it grows, is checkpointed, and stays behind.
void TestSharedBook::writeAheadLogWriterArrives()
{
    QTemporaryDir folder;
    const QString book = folder.filePath("namaz.mdb");
    QVERIFY(writeBook(book, BookSpec::complete(3)));
    {
        Writer writer(book);
        QCOMPARE(writer.run("PRAGMA journal_mode=WAL"), QString());
    }
    const QStringList untouched = directoryState(folder.path());
    Reader reader(folder.path());
    const QStringList first = rowsOf({"kolliyat 1", "kolliyat 2", "kolliyat 3"});
    QCOMPARE(reader.reopened(), first);
    QCOMPARE(reader.reopened(), first);
    QCOMPARE(directoryState(folder.path()), untouched);

    Writer writer(book);
    QCOMPARE(writer.run("INSERT INTO kolliyat VALUES ('kolliyat 4', 'q', 'kolliyat 4 answer', 'f')"), QString());
    QVERIFY(QFileInfo::exists(book + "-wal"));
    const QStringList second = first + rowsOf({"kolliyat 4"});
    QCOMPARE(reader.reopened(), second);

    QCOMPARE(writer.run(manyRows(2000) + "PRAGMA wal_checkpoint(TRUNCATE);"), QString());
    QCOMPARE(reader.reopened(), second + rowsOf(added(1, 2000)));
    QCOMPARE(writer.run("DELETE FROM kolliyat WHERE kholase LIKE 'added %'; PRAGMA wal_checkpoint;"), QString());
    QCOMPARE(reader.reopened(), second);

    writer.close();
    QCOMPARE(reader.reopened(), second);
}

// The writer arrives, changes most of the book's pages, checkpoints and
// leaves, all between two reads: the pages the reader kept from before are
// not read again. The change keeps the book's size, so that nothing in the
// header but the change counter could tell, and a writer in this mode does
// not always advance that.
void TestSharedBook::writeAheadLogWriterComesAndGoes()
{
    QTemporaryDir folder;
    const QString book = folder.filePath("namaz.mdb");
    QVERIFY(writeBook(book, BookSpec::complete(3)));
    {
        Writer writer(book);
        QCOMPARE(writer.run("PRAGMA journal_mode=WAL;" + manyRows(3000)), QString());
    }
    Reader reader(folder.path());
    const QStringList kept = rowsOf({"kolliyat 1", "kolliyat 2", "kolliyat 3"});
    QCOMPARE(reader.reopened(), kept + rowsOf(added(1, 3000)));
    {
        Writer writer(book);
        QCOMPARE(writer.run("UPDATE kolliyat SET kholase = replace(kholase, 'added', 'other'), "
                            "pasokh = replace(pasokh, 'added', 'other')"),
                 QString());
    }
    QVERIFY(!QFileInfo::exists(book + "-wal"));
    QStringList others;
    for (const QString& title : added(1, 3000))
        others << QString(title).replace("added", "other");
    QCOMPARE(reader.reopened(), kept + rowsOf(others));
}

// A book in the usual rollback-journal mode, changed between reads.
void TestSharedBook::rollbackJournalWriter()
{
    QTemporaryDir folder;
    const QString book = folder.filePath("namaz.mdb");
    QVERIFY(writeBook(book, BookSpec::complete(3)));
    Reader reader(folder.path());
    QCOMPARE(reader.reopened(), rowsOf({"kolliyat 1", "kolliyat 2", "kolliyat 3"}));
    Writer writer(book);
    QCOMPARE(writer.run("UPDATE kolliyat SET kholase = 'changed', pasokh = 'changed answer' WHERE kholase = 'kolliyat 2';"
                        "DELETE FROM kolliyat WHERE kholase = 'kolliyat 3';" + manyRows(500)),
             QString());
    QCOMPARE(reader.reopened(), rowsOf(QStringList{"kolliyat 1", "changed"} + added(1, 500)));
}

// A write-ahead-log book on a read-only medium or in a folder the reader
// may not write: without its log, and with the log and index a writer left.
void TestSharedBook::writeAheadLogBookInAReadOnlyFolder()
{
#ifndef Q_OS_LINUX
    QSKIP("makes a folder read-only the Linux way");
#else
    QTemporaryDir folder;
    const QString book = folder.filePath("namaz.mdb");
    QVERIFY(writeBook(book, BookSpec::complete(3)));
    {
        Writer writer(book);
        QCOMPARE(writer.run("PRAGMA journal_mode=WAL"), QString());
    }
    const QStringList first = rowsOf({"kolliyat 1", "kolliyat 2", "kolliyat 3"});
    {
        ReadOnlyFolder readOnly(folder.path());
        if (!readOnly.holds())
            QSKIP("this machine cannot make a folder read-only for this user");
        Reader reader(folder.path());
        QCOMPARE(reader.reopened(), first);
    }

    Writer writer(book);
    QCOMPARE(writer.run("PRAGMA wal_autocheckpoint=0;"
                        "INSERT INTO kolliyat VALUES ('kolliyat 4', 'q', 'kolliyat 4 answer', 'f')"),
             QString());
    QVERIFY(QFileInfo::exists(book + "-wal") && QFileInfo::exists(book + "-shm"));
    ReadOnlyFolder readOnly(folder.path());
    QVERIFY(readOnly.holds());
    Reader reader(folder.path());
    QCOMPARE(reader.reopened(), first + rowsOf({"kolliyat 4"}));
    writer.close(); // it cannot remove its log from a read-only folder
    QCOMPARE(reader.reopened(), first + rowsOf({"kolliyat 4"}));
#endif
}

// Another program holds the book locked while the program starts: the
// connection waits for it once and gives up; the fourteen datasets that
// try it again report the same at once, without waiting again, even though
// the lock is gone by then. Once the window runs, a reopened view reads.
void TestSharedBook::lockedAtStartUp()
{
    QTemporaryDir folder;
    const QString book = folder.filePath("namaz.mdb");
    QVERIFY(writeBook(book, BookSpec::complete(3)));
    Writer holder(book);
    QCOMPARE(holder.run("BEGIN EXCLUSIVE; UPDATE kolliyat SET kholase = 'written by another' "
                        "WHERE kholase = 'kolliyat 1';"),
             QString());
    QVERIFY(QDir::setCurrent(folder.path()));

    QStringList boxes;
    platform::setBoxHook([&](QMessageBox& box) {
        boxes << box.text();
        holder.run("COMMIT");
        return QMessageBox::Ok;
    });
    startUp();
    platform::setBoxHook({});
    QCOMPARE(boxes, QStringList(15, "database is locked."));

    QCoreApplication::processEvents();
    ViewRow& kolliyat = Unit1::main->view("kolliyat");
    QVERIFY(QMetaObject::invokeMethod(Unit1::main, "SpeedButton5Click")); // the filter's cancel reopens the view
    QCOMPARE(kolliyat.query->RecordCount(), 3);
    QCOMPARE(kolliyat.query->FieldText("kholase"), QStringLiteral("written by another"));
    shutDown();
}

QTEST_MAIN(TestSharedBook)
#include "tst_sharedbook.moc"
