// A query shows the rows it read when it was opened, each record whole and
// as it was, while another program writes to the book; a record that cannot
// be read leaves the view where it was; a snapshot holds bounded rows and
// bytes. The other program is a second SQLite connection of the test.

#include "BookDirectory.h"
#include "BookFixture.h"
#include "BoxRecorder.h"

#include "platform/DBControls.h"
#include "platform/Events.h"
#include "platform/Exceptions.h"
#include "platform/TADOConnection.h"
#include "platform/TADODataSet.h"
#include "platform/TDataSource.h"

#include <sqlite3.h>

#include <QtTest>

#include <filesystem>
#include <system_error>

namespace {

// A book larger than what is held whole: its records are read by row id.
enum class BookSize { Small, Large };

QString sizeName(BookSize size)
{
    return size == BookSize::Small ? QStringLiteral("small book") : QStringLiteral("large book");
}


// The record a view shows for row `row` titled `title`, as the state below
// reads it.
QString record(int row, const QString& title)
{
    return QStringLiteral("%1: %2 | %2 | %2 question | %2 answer | %2 notes").arg(row).arg(title);
}

// The record listed as `title`, shown empty.
QString emptied(int row, const QString& title)
{
    return QStringLiteral("%1: %2 |  |  |  | ").arg(row).arg(title);
}

QList<BookRow> rowsTitled(const QStringList& titles)
{
    QList<BookRow> rows;
    for (const QString& title : titles)
        rows.append({title, title + " question", title + " answer", title + " notes"});
    return rows;
}

// One view of the browser over the kolliyat table of a test book: its
// query, data source, title list, title text and three panes.
class View {
public:
    View(BookSize size, const BookSpec& spec, const QString& preparation = {})
    {
        book = dir.filePath("namaz.mdb");
        if (!writeBook(book, spec))
            qFatal("cannot write the test book");
        QString sql = preparation;
        if (size == BookSize::Large)
            sql += QStringLiteral("CREATE TABLE padding (filler); INSERT INTO padding VALUES (zeroblob(%1));")
                       .arg(wholeBookBudget + 1024);
        if (!sql.isEmpty() && !runElsewhere(book, sql).isEmpty())
            qFatal("cannot prepare the test book");
        QDir::setCurrent(dir.path());
        connection.ConnectionString =
            "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=namaz.mdb;Persist Security Info=False";
        query.Connection = &connection;
        query.SQL.Add("SELECT *");
        query.SQL.Add("FROM kolliyat;");
        source.setDataSet(&query);
        list.bind(&source, "kholase", "titles");
        title.bind(&source, "kholase");
        question.bind(&source, "porsesh");
        answer.bind(&source, "pasokh");
        notes.bind(&source, "pavaraghi");
        window.show();
    }

    // Opened as the browser window opens its queries: an error goes to the
    // error box.
    void open() { platform::guarded([this] { query.Open(); }); }
    void next() { platform::guarded([this] { query.Next(); }); }
    void clickRow(int row) { list.setCurrentIndex(list.model()->index(row, 0)); }

    // The current row as the list marks it, its title there, and the title
    // text and panes beside it.
    QString state() const
    {
        const int marked = list.currentIndex().row();
        const QString indicated = list.markedRow() == marked ? "" : "unmarked ";
        const QString recNo = query.RecNo() == marked ? QString::number(marked)
                                                      : QStringLiteral("%1 (list at %2)").arg(query.RecNo()).arg(marked);
        return QStringLiteral("%1: %2%3 | %4 | %5 | %6 | %7")
            .arg(recNo, indicated, list.model()->index(marked, 0).data().toString(), title.text(),
                 question.toPlainText(), answer.toPlainText(), notes.toPlainText());
    }

    QStringList listed() const
    {
        QStringList titles;
        for (int row = 0; row < list.model()->rowCount(); ++row)
            titles << list.model()->index(row, 0).data().toString();
        return titles;
    }

    QTemporaryDir dir;
    QString book;
    TADOConnection connection{nullptr, "ADOConnection1"};
    TADOQuery query{nullptr, "Qkolliyat"};
    TDataSource source{nullptr, "Dqkolliyat"};
    QWidget window;
    TDBGrid list{&window, "DBkolliyat", 0, 0, 300, 200};
    TDBText title{&window, "DBTextkolliyat", 0, 210, 300, 17};
    TDBMemo question{&window, "Memopokolliyat", 0, 230, 300, 60};
    TDBMemo answer{&window, "Memopakolliyat", 0, 300, 300, 60};
    TDBMemo notes{&window, "Memomankolliyat", 0, 370, 300, 60};
};

const QStringList threeTitles{"kolliyat 1", "kolliyat 2", "kolliyat 3"};

// A row whose every field begins with its title, "r07 v1": the row's name
// and version. Its answer fills part of a page.
BookRow versioned(const QString& title)
{
    return {title, title + " question", title + " answer " + QString(600, 'a'), title + " notes"};
}

QList<BookRow> versionedRows(int count, int version)
{
    QList<BookRow> rows;
    for (int i = 1; i <= count; ++i)
        rows.append(versioned(QStringLiteral("r%1 v%2").arg(i, 2, 10, QLatin1Char('0')).arg(version)));
    return rows;
}

QString versionedRecord(int row, const QString& title)
{
    const BookRow fields = versioned(title);
    return QStringLiteral("%1: %2 | %2 | %3 | %4 | %5")
        .arg(QString::number(row), fields.kholase, fields.porsesh, fields.pasokh, fields.pavaraghi);
}

// The statement that takes every row of kolliyat from `version` to the next.
QString nextVersion(int version)
{
    const QString from = QStringLiteral("' v%1'").arg(version), to = QStringLiteral("' v%1'").arg(version + 1);
    QStringList fields;
    for (const char* field : {"kholase", "porsesh", "pasokh", "pavaraghi"})
        fields << QStringLiteral("%1 = replace(%1, %2, %3)").arg(QLatin1String(field), from, to);
    return "UPDATE kolliyat SET " + fields.join(", ");
}

QByteArray headerBytes(const QString& book)
{
    QFile file(book);
    return file.open(QIODevice::ReadOnly) ? file.read(100) : QByteArray();
}

// As a writer that keeps the change counter as it was.
void setChangeCounter(const QString& book, const QByteArray& counter)
{
    QFile file(book);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(24));
    QCOMPARE(file.write(counter), counter.size());
}

// The first overflow page of the text made of `filler` alone gets a next
// page beyond the end of the file, as a damaged disk or copy leaves it.
bool breakOverflowChain(const QString& book, char filler)
{
    QFile file(book);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    const qsizetype pageSize = (quint8(bytes[16]) << 8) | quint8(bytes[17]);
    const QByteArray full(pageSize - 4, filler);
    for (qsizetype page = 0; page + pageSize <= bytes.size(); page += pageSize) {
        if (bytes.mid(page + 4, pageSize - 4) == full) {
            bytes[page] = bytes[page + 1] = char(0x7f);
            file.seek(0);
            return file.write(bytes) == bytes.size();
        }
    }
    return false;
}

// The third row of kolliyat's one page gets the first row's id, as a
// damaged disk or a faulty tool leaves a table: a scan lists all three, a
// look-up by id finds the first.
void giveThirdRowTheFirstId(const QString& book)
{
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(book).constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* root = nullptr;
    sqlite3_prepare_v2(db, "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_master "
                           "WHERE name = 'kolliyat'", -1, &root, nullptr);
    QCOMPARE(sqlite3_step(root), SQLITE_ROW);
    const qint64 page = sqlite3_column_int64(root, 0), pageSize = sqlite3_column_int64(root, 1);
    sqlite3_finalize(root);
    sqlite3_close(db);

    QFile file(book);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek((page - 1) * pageSize));
    QByteArray bytes = file.read(pageSize);
    QCOMPARE(quint8(bytes[0]), quint8(0x0d)); // a leaf of a table, holding every row
    QCOMPARE((quint8(bytes[3]) << 8) | quint8(bytes[4]), 3);
    const int third = (quint8(bytes[8 + 4]) << 8) | quint8(bytes[8 + 5]);
    QVERIFY(quint8(bytes[third]) < 0x80); // the payload's size, one byte
    QCOMPARE(quint8(bytes[third + 1]), quint8(3)); // the row id, one byte
    bytes[third + 1] = 1;
    QVERIFY(file.seek((page - 1) * pageSize));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

Q_DECLARE_METATYPE(BookSize)

namespace {

// A row for each size of book.
void addBookSizes()
{
    QTest::addColumn<BookSize>("size");
    QTest::newRow("small book") << BookSize::Small;
    QTest::newRow("large book") << BookSize::Large;
}

} // namespace

class TestSnapshot : public QObject {
    Q_OBJECT
private slots:
    void anotherProgramWrites_data();
    void anotherProgramWrites();
    void lockHeldDuringMoves_data();
    void lockHeldDuringMoves();
    void rowsInTheCommandsOrder_data();
    void rowsInTheCommandsOrder();
    void damagedRecord_data();
    void damagedRecord();
    void boundedSnapshot_data();
    void boundedSnapshot();
    void writerPassesDuringARead_data();
    void writerPassesDuringARead();
    void changeKeepingSizeTimeAndCounter_data();
    void changeKeepingSizeTimeAndCounter();
    void bookRenamedOver_data();
    void bookRenamedOver();
    void unfinishedChange_data();
    void unfinishedChange();
    void twoRowsOfOneId();
};

void TestSnapshot::anotherProgramWrites_data()
{
    QTest::addColumn<BookSize>("size");
    QTest::addColumn<QString>("write");
    QTest::addColumn<QString>("second");   // the second record after the write
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("reopened"); // the list after a reopening

    const QString update = "UPDATE kolliyat SET kholase = 'changed', porsesh = 'changed question', "
                           "pasokh = 'changed answer', pavaraghi = 'changed notes' WHERE kholase = 'kolliyat 2'";
    const QString remove = "DELETE FROM kolliyat WHERE kholase = 'kolliyat 2'";
    // Without an integer primary key, VACUUM numbers the remaining rows
    // anew: row id 2 then holds the third question.
    const QString removeAndVacuum = "DELETE FROM kolliyat WHERE kholase = 'kolliyat 1'; VACUUM";
    for (BookSize size : {BookSize::Small, BookSize::Large}) {
        const bool whole = size == BookSize::Small;
        const auto row = [&](const char* name) -> QTestData& {
            return QTest::addRow("%s, %s", qPrintable(sizeName(size)), name);
        };
        // Read by row id, a record is shown only while its row is as listed.
        const QString second = whole ? record(1, "kolliyat 2") : emptied(1, "kolliyat 2");
        const QStringList boxes = whole ? QStringList()
                                        : QStringList{"The record is no longer the one listed: another program has "
                                                      "changed it, or the book is damaged."};
        row("nothing written") << size << QString() << record(1, "kolliyat 2") << QStringList() << threeTitles;
        row("another row updated") << size << QString(update).replace("kolliyat 2", "kolliyat 3")
                                   << record(1, "kolliyat 2") << QStringList()
                                   << QStringList{"kolliyat 1", "kolliyat 2", "changed"};
        row("row updated") << size << update << second << boxes << QStringList{"kolliyat 1", "changed", "kolliyat 3"};
        row("row deleted") << size << remove << second << boxes << QStringList{"kolliyat 1", "kolliyat 3"};
        row("rows renumbered") << size << removeAndVacuum << second << boxes
                               << QStringList{"kolliyat 2", "kolliyat 3"};
    }
}

void TestSnapshot::anotherProgramWrites()
{
    QFETCH(BookSize, size);
    QFETCH(QString, write);
    QFETCH(QString, second);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, reopened);

    BoxRecorder recorder;
    View view(size, BookSpec::complete(3));
    view.open();
    const QStringList beside = QDir(view.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // The write goes through only because the reader holds no lock.
    if (!write.isEmpty())
        QCOMPARE(runElsewhere(view.book, write), QString());

    QCOMPARE(view.state(), record(0, "kolliyat 1"));
    view.next();
    QCOMPARE(view.state(), second);
    QCOMPARE(view.listed(), threeTitles);
    QCOMPARE(recorder.texts(), boxes);
    // Between events the reader holds neither a statement nor a transaction.
    QCOMPARE(sqlite3_next_stmt(view.connection.handle(), nullptr), nullptr);
    QVERIFY(sqlite3_get_autocommit(view.connection.handle()));

    view.query.Close();
    view.open();
    QCOMPARE(view.listed(), reopened);
    QCOMPARE(view.state(), record(0, reopened.first()));
    QCOMPARE(QDir(view.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), beside);
}

void TestSnapshot::lockHeldDuringMoves_data()
{
    QTest::addColumn<BookSize>("size");
    QTest::addColumn<QStringList>("boxes");

    // A book held whole needs the file for no move.
    QTest::newRow("small book") << BookSize::Small << QStringList();
    QTest::newRow("large book") << BookSize::Large << QStringList{"database is locked.", "database is locked."};
}

void TestSnapshot::lockHeldDuringMoves()
{
    QFETCH(BookSize, size);
    QFETCH(QStringList, boxes);

    BoxRecorder recorder;
    View view(size, BookSpec::complete(3));
    view.connection.setConnected(true);
    const int wait = view.connection.lockWait();
    view.open();
    {
        const LockHolder other(view.book);
        view.next();
        view.clickRow(2);
        if (boxes.isEmpty()) {
            QCOMPARE(view.state(), record(2, "kolliyat 3"));
        } else {
            // Neither the button nor the click moved anything.
            QCOMPARE(view.state(), record(0, "kolliyat 1"));
        }
    }
    QCOMPARE(recorder.texts(), boxes);
    // A move waits briefly, and leaves the connection's own wait as it was.
    QCOMPARE(view.connection.lockWait(), wait);
    view.query.First();
    view.next();
    QCOMPARE(view.state(), record(1, "kolliyat 2"));
}

void TestSnapshot::rowsInTheCommandsOrder_data()
{
    QTest::addColumn<BookSize>("size");
    QTest::addColumn<QString>("preparation");

    for (BookSize size : {BookSize::Small, BookSize::Large}) {
        QTest::addRow("%s, index on the titles", qPrintable(sizeName(size)))
            << size << "CREATE INDEX titles ON kolliyat (kholase);";
        QTest::addRow("%s, index covering every field", qPrintable(sizeName(size)))
            << size << "CREATE INDEX everything ON kolliyat (kholase, porsesh, pasokh, pavaraghi); ANALYZE;";
        // Its rows come in the order of their key, and it has no row ids.
        QTest::addRow("%s, table without row ids", qPrintable(sizeName(size)))
            << size
            << "CREATE TABLE keyed (kholase TEXT PRIMARY KEY, porsesh, pasokh, pavaraghi) WITHOUT ROWID; "
               "INSERT INTO keyed SELECT * FROM kolliyat; DROP VIEW Qkolliyat; DROP TABLE kolliyat; "
               "ALTER TABLE keyed RENAME TO kolliyat;";
    }
}

void TestSnapshot::rowsInTheCommandsOrder()
{
    QFETCH(BookSize, size);
    QFETCH(QString, preparation);

    const QStringList stored{"kolliyat 3", "kolliyat 1", "kolliyat 2"};
    View view(size, BookSpec::complete(0).withRows("kolliyat", rowsTitled(stored)), preparation);
    view.open();
    QCOMPARE(view.listed(), titlesReturnedBy(view.book, view.query.SQL.Text()));
    for (int row = 0; row < stored.size(); ++row) {
        view.clickRow(row);
        QCOMPARE(view.state(), record(row, view.listed().at(row)));
    }
}

void TestSnapshot::damagedRecord_data()
{
    addBookSizes();
}

// The answer of the second question spans several pages, and the chain
// that links them is broken.
void TestSnapshot::damagedRecord()
{
    QFETCH(BookSize, size);

    QList<BookRow> rows = rowsTitled(threeTitles);
    rows[1].pasokh = QString(20000, 'Z');
    View view(size, BookSpec::complete(0).withRows("kolliyat", rows));
    QVERIFY(breakOverflowChain(view.book, 'Z'));

    BoxRecorder boxes;
    view.open();
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(view.listed(), threeTitles);
    view.next();
    QCOMPARE(view.state(), record(0, "kolliyat 1"));
    view.clickRow(1);
    QCOMPARE(view.state(), record(0, "kolliyat 1"));
    QCOMPARE(boxes.texts(), QStringList(2, "database disk image is malformed."));
    // The other records are read as before.
    view.clickRow(2);
    QCOMPARE(view.state(), record(2, "kolliyat 3"));
    QCOMPARE(view.listed(), threeTitles);
}

void TestSnapshot::boundedSnapshot_data()
{
    QTest::addColumn<QString>("kolliyat"); // the statement of a view that stands in for the table
    QTest::addColumn<QString>("box");      // empty when the view opens
    QTest::addColumn<int>("rows");

    const QString fields = " AS kholase, 'q' AS porsesh, 'a' AS pasokh, 'n' AS pavaraghi FROM c";
    QTest::newRow("endless rows") << "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x" + fields
                                  << QStringLiteral("The query's result is too large: more than %1 rows.")
                                         .arg(maxSnapshotRows)
                                  << 0;
    QTest::newRow("computed titles of 20 MB")
        << "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 200) "
           "SELECT printf('%.*c', 20000000, 'x')" + fields
        << QStringLiteral("The query's result is too large: more than %1 MB of text.").arg(maxSnapshotBytes >> 20)
        << 0;
    // What real books hold stays well within the bounds.
    QTest::newRow("answers of 1 MB, titles of 5000 characters")
        << "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 20) "
           "SELECT replace(printf('%.*c', 1000, 'x'), 'x', 'word ') AS kholase, 'q' AS porsesh, "
           "replace(printf('%.*c', 200000, 'x'), 'x', 'word ') AS pasokh, "
           "'n' AS pavaraghi FROM c"
        << QString() << 20;
}

void TestSnapshot::boundedSnapshot()
{
    QFETCH(QString, kolliyat);
    QFETCH(QString, box);
    QFETCH(int, rows);

    BoxRecorder boxes;
    View view(BookSize::Small, BookSpec::complete(0).withoutTable("kolliyat"),
              "CREATE VIEW kolliyat AS " + kolliyat + ";");
    view.open();
    QCOMPARE(boxes.texts(), box.isEmpty() ? QStringList() : QStringList{box});
    QCOMPARE(view.query.Active(), box.isEmpty());
    QCOMPARE(view.list.model()->rowCount(), rows);
    if (rows > 0)
        QCOMPARE(view.answer.toPlainText().size(), 1000000);
}

void TestSnapshot::writerPassesDuringARead_data()
{
    addBookSizes();
}

// A write-ahead-log book at rest, without its log. In the middle of the
// view's reading, a writer comes, changes every row, copies its log into
// the book and empties the log: no lock of the book file stops it.
void TestSnapshot::writerPassesDuringARead()
{
    QFETCH(BookSize, size);

    BoxRecorder boxes;
    View view(size, BookSpec::complete(0).withRows("kolliyat", versionedRows(40, 1)), "PRAGMA journal_mode=WAL;");
    QVERIFY(!QFile::exists(view.book + "-wal"));
    view.connection.setConnected(true);
    struct Writer {
        QString book;
        int calls = 0;
        QString message;
    } writer{view.book};
    const auto midRead = [](sqlite3_context* context, int, sqlite3_value**) {
        auto* writer = static_cast<Writer*>(sqlite3_user_data(context));
        if (++writer->calls == 20)
            writer->message = runElsewhere(writer->book, "PRAGMA journal_mode=WAL;" + nextVersion(1)
                                                             + "; PRAGMA wal_checkpoint(TRUNCATE);");
        sqlite3_result_int(context, 1);
    };
    QCOMPARE(sqlite3_create_function(view.connection.handle(), "mid_read", 0, SQLITE_UTF8, &writer, midRead, nullptr,
                                     nullptr),
             SQLITE_OK);
    view.query.SQL.Clear();
    view.query.SQL.Add("SELECT * FROM kolliyat WHERE mid_read()");
    view.open();
    QCOMPARE(writer.message, QString());
    QVERIFY(writer.calls >= 20);

    QCOMPARE(boxes.texts(), QStringList());
    const QStringList listed = view.listed();
    QCOMPARE(listed.size(), 40);
    QCOMPARE(listed.filter(" v2").size(), 40);
    for (int row = 0; row < listed.size(); ++row) {
        view.clickRow(row);
        QCOMPARE(view.state(), versionedRecord(row, listed[row]));
    }
}

void TestSnapshot::changeKeepingSizeTimeAndCounter_data()
{
    QTest::addColumn<BookSize>("size");
    QTest::addColumn<QString>("mode");
    for (BookSize size : {BookSize::Small, BookSize::Large}) {
        QTest::addRow("%s, rollback journal", qPrintable(sizeName(size))) << size << "DELETE";
        QTest::addRow("%s, write-ahead log", qPrintable(sizeName(size))) << size << "WAL";
    }
}

// Another program changes a title to one of the same length, and the book
// keeps its size, its modification time (as FAT keeps it, in 2 s steps)
// and its change counter: a reopened view still shows the change.
void TestSnapshot::changeKeepingSizeTimeAndCounter()
{
    QFETCH(BookSize, size);
    QFETCH(QString, mode);

    View view(size, BookSpec::complete(3), "PRAGMA journal_mode=" + mode + ";");
    view.open();
    const qint64 bytes = QFileInfo(view.book).size();
    const QDateTime written = QFileInfo(view.book).lastModified();
    const QByteArray counter = headerBytes(view.book).mid(24, 4);

    QCOMPARE(runElsewhere(view.book, "UPDATE kolliyat SET kholase = 'kolliyat X', porsesh = 'kolliyat X question', "
                                     "pasokh = 'kolliyat X answer', pavaraghi = 'kolliyat X notes' "
                                     "WHERE kholase = 'kolliyat 2'"),
             QString());
    setChangeCounter(view.book, counter);
    QFile file(view.book);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(written, QFileDevice::FileModificationTime));
    file.close();
    QCOMPARE(QFileInfo(view.book).size(), bytes);
    QCOMPARE(QFileInfo(view.book).lastModified(), written);
    QCOMPARE(headerBytes(view.book).mid(24, 4), counter);

    view.query.Close();
    view.open();
    QCOMPARE(view.listed(), QStringList({"kolliyat 1", "kolliyat X", "kolliyat 3"}));
    view.clickRow(1);
    QCOMPARE(view.state(), record(1, "kolliyat X"));
}

void TestSnapshot::bookRenamedOver_data()
{
    addBookSizes();
}

// Another program writes a new book beside the old one and renames it over
// the old one, as editors and updaters do: a reopened view reads the new.
void TestSnapshot::bookRenamedOver()
{
    QFETCH(BookSize, size);

    View view(size, BookSpec::complete(3));
    view.open();
    const QString replacement = view.dir.filePath("replacement.mdb");
    QVERIFY(writeBook(replacement, BookSpec::complete(0).withRows("kolliyat", rowsTitled({"new 1", "new 2"}))));
    std::error_code error;
    std::filesystem::rename(QFileInfo(replacement).filesystemFilePath(), QFileInfo(view.book).filesystemFilePath(),
                            error);
    QVERIFY2(!error, error.message().c_str());

    view.query.Close();
    view.open();
    QCOMPARE(view.listed(), QStringList({"new 1", "new 2"}));
    view.next();
    QCOMPARE(view.state(), record(1, "new 2"));
}

void TestSnapshot::unfinishedChange_data()
{
    QTest::addColumn<BookSize>("size");
    QTest::addColumn<int>("moveBoxes");
    // A book held whole needs the file for no move.
    QTest::newRow("small book") << BookSize::Small << 0;
    QTest::newRow("large book") << BookSize::Large << 1;
}

// A writer stopped dead in the middle of a change and left its journal,
// which only a writer can roll back: the reader says so once per move
// until the view is reopened, and once per reopening, and the view shows
// what it showed.
void TestSnapshot::unfinishedChange()
{
    QFETCH(BookSize, size);
    QFETCH(int, moveBoxes);

    BoxRecorder boxes;
    View view(size, BookSpec::complete(3));
    view.open();
    const QString unfinished = "Another program left a change to the book unfinished: the book can be read again "
                               "once a program that writes it has opened it.";
    QFile journal(view.book + "-journal");
    QVERIFY(journal.open(QIODevice::WriteOnly));
    journal.write(QByteArray(4096, 'j'));
    journal.close();

    for (int step = 0; step < 4; ++step)
        view.next();
    QCOMPARE(boxes.texts(), QStringList(moveBoxes, unfinished));
    const QString shown = view.state();
    // Reopened as a filter reopens it: closed, then opened on a new command.
    for (const char* command : {"SELECT * FROM kolliyat WHERE kholase LIKE '%2%'", "SELECT * FROM kolliyat"}) {
        view.query.SQL.Clear();
        view.query.SQL.Add(command);
        view.open();
        QCOMPARE(view.listed(), threeTitles);
        QCOMPARE(view.state(), shown);
    }
    view.next();
    QCOMPARE(boxes.texts(), QStringList(moveBoxes + 2, unfinished));
}

// A record read by row id is checked to be the listed one: the row listed
// as "kolliyat 3" whose id finds "kolliyat 1" is shown empty, with a box.
void TestSnapshot::twoRowsOfOneId()
{
    View view(BookSize::Large, BookSpec::complete(3));
    giveThirdRowTheFirstId(view.book);
    BoxRecorder boxes;
    view.open();
    QCOMPARE(view.listed(), threeTitles);
    view.clickRow(2);
    QCOMPARE(view.state(), emptied(2, "kolliyat 3"));
    QCOMPARE(boxes.texts(), QStringList{"The record is no longer the one listed: another program has changed it, "
                                        "or the book is damaged."});
    view.clickRow(0);
    QCOMPARE(view.state(), record(0, "kolliyat 1"));
}

QTEST_MAIN(TestSnapshot)
#include "tst_snapshot.moc"
