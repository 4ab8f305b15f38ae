// Hostile and damaged books: each is made in a folder of its own from a
// short recipe, and the program starts on it under a watchdog for time and
// memory. Whatever the book, the program shows its error boxes, runs on
// (every view can be shown, stepped through and filtered, and the window
// drawn), and leaves the folder exactly as it found it.

#include "BookDirectory.h"
#include "BookFixture.h"
#include "BoxRecorder.h"

#include "Unit1/Tmain.h"
#include "jamkol/startup.h"
#include "platform/DBControls.h"
#include "platform/Events.h"
#include "platform/TADODataSet.h"

#include <sqlite3.h>

#include <QLineEdit>
#include <QRegularExpression>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#ifdef Q_OS_WIN
#include <windows.h>
#include <psapi.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Far above what the program needs for a real book, far below what the
// hostile books took before they were bounded.
constexpr qint64 memoryBound = qint64(1) << 30;
constexpr auto timeBound = std::chrono::seconds(100);

qint64 residentBytes()
{
#ifdef Q_OS_WIN
    PROCESS_MEMORY_COUNTERS counters{};
    return GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters) ? qint64(counters.WorkingSetSize) : 0;
#else
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return qint64(resident) * sysconf(_SC_PAGESIZE);
#endif
}

// Ends the test process with a message when it runs too long or takes too
// much memory: a hang or a flood is a failure, not a wait.
class Watchdog {
public:
    explicit Watchdog(QString row) : row(std::move(row)), thread([this] { watch(); }) {}
    ~Watchdog()
    {
        stop = true;
        thread.join();
    }
    qint64 peak() const { return peakBytes; }

private:
    void watch()
    {
        const auto start = std::chrono::steady_clock::now();
        while (!stop) {
            const qint64 now = residentBytes();
            peakBytes = qMax(peakBytes.load(), now);
            const char* reason = nullptr;
            if (now > memoryBound)
                reason = "memory";
            else if (std::chrono::steady_clock::now() - start > timeBound)
                reason = "time";
            if (reason) {
                std::fprintf(stderr, "FAIL! watchdog: the book \"%s\" took too much %s (%lld MB resident)\n",
                             qPrintable(row), reason, now >> 20);
                std::fflush(stderr);
                std::_Exit(3);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    QString row;
    std::atomic<bool> stop{false};
    std::atomic<qint64> peakBytes{0};
    std::thread thread;
};

void run(const QString& book, const QString& sql)
{
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(book).constData(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    const QString message = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(message));
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A complete book of three rows a table, then the recipe's statements.
void bookThen(const QString& folder, const QString& sql)
{
    const QString book = folder + "/namaz.mdb";
    QVERIFY(writeBook(book, BookSpec::complete(3)));
    if (!sql.isEmpty())
        run(book, sql);
}

// Statements that put `select` in the place of table `table`, as a view.
QString viewInsteadOf(const QString& table, const QString& select)
{
    return QStringLiteral("DROP TABLE %1; CREATE VIEW %1 AS %2;").arg(table, select);
}

// Views v0 .. v`levels`, each the union of two copies of the one before.
QString doublingViews(int levels)
{
    QString sql = "CREATE VIEW v0 AS SELECT * FROM kolliyat;";
    for (int i = 1; i <= levels; ++i)
        sql += QStringLiteral("CREATE VIEW v%1 AS SELECT * FROM v%2 UNION ALL SELECT * FROM v%2;").arg(i).arg(i - 1);
    return sql;
}

// `count` rows whose four fields are computed, each `bytes` long.
QString computedRows(int count, int bytes)
{
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                          "SELECT substr(hex(zeroblob(%2)), 1, %3) || i AS kholase, 'q' AS porsesh, "
                          "'a' AS pasokh, 'f' AS pavaraghi FROM n")
        .arg(count)
        .arg((bytes + 1) / 2)
        .arg(bytes);
}

// A write-ahead-log book whose writer stopped without closing: the log,
// holding one more committed row, and its index lie beside it.
void crashedWalWriter(const QString& folder)
{
    QTemporaryDir writerFolder;
    const QString book = writerFolder.filePath("namaz.mdb");
    QVERIFY(writeBook(book, BookSpec::complete(3)));
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(book).constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db,
                          "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                          "INSERT INTO kolliyat VALUES ('kept in the log', 'q', 'a', 'f');",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        writeBytes(folder + "/namaz.mdb" + suffix, readBytes(book + suffix));
    sqlite3_close(db);
}

// A book whose second kolliyat answer runs over several overflow pages,
// the first of which points to a page past the end of the file.
void brokenOverflowChain(const QString& folder)
{
    const QString book = folder + "/namaz.mdb";
    QVERIFY(writeBook(book, BookSpec::complete(3)));
    run(book, "PRAGMA page_size=1024; VACUUM;"
              "UPDATE kolliyat SET pasokh = replace(hex(zeroblob(3000)), '00', 'پاسخ ') WHERE kholase = 'kolliyat 2';");
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(book).constData(), &db), SQLITE_OK);
    sqlite3_stmt* first = nullptr;
    QCOMPARE(sqlite3_prepare_v2(db, "SELECT min(pageno) FROM dbstat WHERE pagetype = 'overflow'", -1, &first, nullptr),
             SQLITE_OK);
    QCOMPARE(sqlite3_step(first), SQLITE_ROW);
    const qint64 page = sqlite3_column_int64(first, 0);
    sqlite3_finalize(first);
    sqlite3_close(db);
    QVERIFY(page > 1);
    QByteArray bytes = readBytes(book);
    const qint64 at = (page - 1) * 1024;
    bytes[at] = bytes[at + 1] = bytes[at + 2] = char(0x7f); // the next page's number
    writeBytes(book, bytes);
}

// The string "x" repeated, as an answer without one space.
QString longWord(int characters)
{
    return QString(characters, QChar(0x0646));
}

struct Hostile {
    std::function<void(const QString& folder)> recipe;
    QStringList boxes; // patterns of the boxes' texts, in order
    QString firstTitle; // what the kolliyat view shows first, if it opens
    int kolliyatRows = -1; // its rows, if they are known
};

QStringList times(int count, const QString& pattern)
{
    return QStringList(count, pattern);
}

QString escaped(const QString& text)
{
    return QRegularExpression::escape(text);
}

// Runs a handler as an event runs it: an error it raises goes to a box.
void handle(Tmain& window, const char* handler)
{
    QVERIFY2(window.metaObject()->indexOfSlot(QByteArray(handler) + "()") >= 0, handler);
    platform::guarded([&] { QMetaObject::invokeMethod(&window, handler); });
}

// Shows every view, steps through it, filters it, searches and draws the
// window: the program runs on whatever the book held.
void useEveryView(Tmain& window)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (const char* label : {"Label1Click", "Label3Click", "Label6Click", "Label4Click", "Label5Click", "Label7Click"}) {
        handle(window, label);
        for (const char* step : {"SpeedButton4Click", "SpeedButton2Click", "SpeedButton1Click", "SpeedButton3Click"})
            handle(window, step);
        window.grab();
    }
    window.findChild<QLineEdit*>("Edit1")->setText(QStringLiteral("نماز"));
    handle(window, "Edit1Change");
    handle(window, "SpeedButton5Click");
    handle(window, "SpeedButton8Click");
    window.findChild<QLineEdit*>("ebarat")->setText(QStringLiteral("پاسخ"));
    handle(window, "SpeedButton9Click");
    window.grab();
    for (ViewRow& row : window.views()) {
        const QModelIndex first = row.list->model()->index(0, 0);
        const QString tip = first.isValid() ? first.data(Qt::ToolTipRole).toString() : QString();
        // Shown as plain text: a title's marks reach the screen as they stand.
        QVERIFY2(!tip.contains("<img") && !tip.contains("<b>"), qPrintable(tip.left(200)));
        QVERIFY2(tip.size() < 10000, qPrintable(QString::number(tip.size())));
        QCOMPARE(row.titleText->textFormat(), Qt::PlainText);
    }
    QCoreApplication::processEvents();
}

} // namespace

Q_DECLARE_METATYPE(Hostile)

class TestHostile : public QObject {
    Q_OBJECT
private slots:
    void books_data();
    void books();
};

void TestHostile::books_data()
{
    QTest::addColumn<Hostile>("hostile");
    const QString notRegular = escaped("The book file is not a regular file.");
    const QString anyMessage = ".+";

    // Not hostile: the largest texts a real book has read as they stand.
    QTest::newRow("answersOfAMegabyteAndLongTitles") << Hostile{
        [](const QString& f) {
            bookThen(f, "UPDATE kolliyat SET kholase = replace(hex(zeroblob(1000)), '00', 'نماز ') || rowid, "
                        "pasokh = replace(hex(zeroblob(200000)), '00', 'پاسخ ');"
                        "UPDATE jamkol SET pasokh = replace(hex(zeroblob(200000)), '00', 'پاسخ ');");
        },
        {}, QString("نماز ").repeated(1000) + "1", 3};
    QTest::newRow("endlessRecursiveView") << Hostile{
        [](const QString& f) {
            bookThen(f, viewInsteadOf("kolliyat", "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                                                  "SELECT x AS kholase, x AS porsesh, x AS pasokh, x AS pavaraghi FROM c"));
        },
        {anyMessage}, {}};
    QTest::newRow("endlessRecursiveViewWithoutRows") << Hostile{
        [](const QString& f) {
            bookThen(f, viewInsteadOf("kolliyat", "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                                                  "SELECT x AS kholase, x AS porsesh, x AS pasokh, x AS pavaraghi "
                                                  "FROM c WHERE x < 0"));
        },
        {escaped("interrupted.")}, {}};
    QTest::newRow("doublingViewChain") << Hostile{
        [](const QString& f) {
            bookThen(f, doublingViews(24) + "DROP VIEW Qkolliyat; CREATE VIEW Qkolliyat AS SELECT * FROM v24;");
        },
        {anyMessage}, "kolliyat 1"};
    // A schema beyond the limits is no book at all.
    QTest::newRow("wideCompoundSelect") << Hostile{
        [](const QString& f) {
            QStringList terms(60, "SELECT * FROM moghadamat");
            bookThen(f, viewInsteadOf("kolliyat", terms.join(" UNION ALL ")));
        },
        times(15, escaped("malformed database schema (kolliyat) - too many terms in compound SELECT."))};
    QTest::newRow("deepExpression") << Hostile{
        [](const QString& f) {
            bookThen(f, viewInsteadOf("kolliyat", "SELECT " + QStringList(400, "1").join(" + ")
                                                      + " AS kholase, 1 AS porsesh, 1 AS pasokh, 1 AS pavaraghi"));
        },
        times(15, escaped("malformed database schema (kolliyat) - Expression tree is too large (maximum depth 200)"))};
    QTest::newRow("valueTooLong") << Hostile{
        [](const QString& f) { bookThen(f, viewInsteadOf("kolliyat", computedRows(1, 40 << 20))); },
        {escaped("string or blob too big.")}, {}};
    // Reading the damaged record fails; the list and the other records read
    // (the snapshot decides whether the list's reading shows it at once).
    QTest::newRow("brokenOverflowChain") << Hostile{
        brokenOverflowChain, {"(database disk image is malformed\\.)?"}, "kolliyat 1", 3};
    // Rows that the datasets' snapshot itself must bound.
    QTest::newRow("titlesOver2GiB") << Hostile{
        [](const QString& f) { bookThen(f, viewInsteadOf("kolliyat", computedRows(110, 20 << 20))); },
        {anyMessage}, {}};
    QTest::newRow("twoHundredTitlesOf20MB") << Hostile{
        [](const QString& f) { bookThen(f, viewInsteadOf("kolliyat", computedRows(200, 20 << 20))); },
        {anyMessage}, {}};
    QTest::newRow("tenMegabyteTitle") << Hostile{
        [](const QString& f) { bookThen(f, viewInsteadOf("kolliyat", computedRows(1, 10 << 20))); },
        {}, {}};
    QTest::newRow("richTextTitle") << Hostile{
        [](const QString& f) {
            bookThen(f, "UPDATE kolliyat SET kholase = '<b>bold</b><img src=\"/usr/share/pixmaps/debian-logo.png\" "
                        "width=30000 height=30000>' WHERE kholase = 'kolliyat 1';");
        },
        {}, "<b>bold</b><img src=\"/usr/share/pixmaps/debian-logo.png\" width=30000 height=30000>"};
    QTest::newRow("answerOfOneLongWord") << Hostile{
        [](const QString& f) {
            bookThen(f, QStringLiteral("UPDATE kolliyat SET pasokh = '%1' WHERE kholase = 'kolliyat 1';")
                            .arg(longWord(1000000)));
        },
        {}, "kolliyat 1"};
    // The header asks for a write-ahead log by byte 19 alone.
    QTest::newRow("halfWriteAheadLogHeader") << Hostile{
        [](const QString& f) {
            bookThen(f, {});
            QByteArray bytes = readBytes(f + "/namaz.mdb");
            bytes[18] = 1;
            bytes[19] = 2;
            writeBytes(f + "/namaz.mdb", bytes);
        },
        {}, "kolliyat 1"};
    QTest::newRow("writeAheadLogBookWithoutLog") << Hostile{
        [](const QString& f) { bookThen(f, "PRAGMA journal_mode=WAL;"); }, {}, "kolliyat 1"};
    QTest::newRow("logAndIndexOfAWriterThatStopped") << Hostile{crashedWalWriter, {}, "kolliyat 1", 4};
    // A log without its index has no writer: reading it would mean making
    // the index beside the book, so the book is refused.
    QTest::newRow("logWithoutItsIndex") << Hostile{
        [](const QString& f) {
            bookThen(f, {});
            writeBytes(f + "/namaz.mdb-wal", QByteArray(4096, 'w'));
        },
        times(15, escaped("unable to open database file."))};
    // To SQLite an empty file is a database without tables, whose log it
    // would delete.
    QTest::newRow("emptyFileWithALog") << Hostile{
        [](const QString& f) {
            writeBytes(f + "/namaz.mdb", {});
            writeBytes(f + "/namaz.mdb-wal", QByteArray(4096, 'w'));
        },
        {"no such table: Qkolliyat\\.", "no such table: kolliyat\\.", "(no such table: .*){12}"}, {}};
    // A journal whose first byte is not zero is a transaction to roll back,
    // which a reader cannot do.
    QTest::newRow("hotJournal") << Hostile{
        [](const QString& f) {
            bookThen(f, {});
            writeBytes(f + "/namaz.mdb-journal", QByteArray(4096, 'j'));
        },
        {anyMessage}, {}};
    QTest::newRow("folderNamedLikeTheBook") << Hostile{
        [](const QString& f) { QVERIFY(QDir(f).mkdir("namaz.mdb")); }, times(15, notRegular), {}};
#ifndef Q_OS_WIN
    QTest::newRow("pipeNamedLikeTheBook") << Hostile{
        [](const QString& f) { QCOMPARE(mkfifo(QFile::encodeName(f + "/namaz.mdb").constData(), 0600), 0); },
        times(15, notRegular), {}};
#endif
    QTest::newRow("truncatedAccessBook") << Hostile{
        [](const QString& f) {
            const QByteArray sample =
                readBytes(qEnvironmentVariable("NIVARA_SOURCE_DIR") + "/../shared/fixtures/jet/ASampleDatabase.accdb");
            QVERIFY(!sample.isEmpty());
            writeBytes(f + "/namaz.mdb", sample.left(sample.size() / 2 + 1234));
        },
        {anyMessage}, {}};
}

void TestHostile::books()
{
    static bool started = false;
    if (started)
        QSKIP("the program starts once per process: run one row at a time (books:<row>)");
    started = true;
    QFETCH(Hostile, hostile);

    QTemporaryDir folder;
    hostile.recipe(folder.path());
    if (QTest::currentTestFailed())
        return;
    const QStringList before = directoryState(folder.path());
    QVERIFY(QDir::setCurrent(folder.path()));

    Watchdog watchdog(QString::fromLatin1(QTest::currentDataTag()));
    BoxRecorder recorder;
    startUp();
    QVERIFY(Unit1::main);
    Tmain& window = *Unit1::main;
    const QString firstTitle = window.view("kolliyat").query->FieldText("kholase");
    const int kolliyatRows = window.view("kolliyat").query->RecordCount();

    // One box may stand for several when their texts are joined.
    const QString shown = recorder.texts().join(QString());
    const QString expected = "^" + hostile.boxes.join(QString()) + "$";
    QVERIFY2(QRegularExpression(expected, QRegularExpression::DotMatchesEverythingOption).match(shown).hasMatch(),
             qPrintable(QStringLiteral("boxes: %1\nexpected: %2").arg(recorder.texts().join(" | ").left(2000), expected)));
    if (!hostile.firstTitle.isEmpty())
        QCOMPARE(firstTitle, hostile.firstTitle);
    if (hostile.kolliyatRows >= 0)
        QCOMPARE(kolliyatRows, hostile.kolliyatRows);

    // Whatever boxes the views' failures show from here on, the program
    // runs on.
    useEveryView(window);
    if (QTest::currentTestFailed())
        return;
    shutDown();
    QCOMPARE(directoryState(folder.path()), before);
    qInfo("peak resident memory: %lld MB", watchdog.peak() >> 20);
}

QTEST_MAIN(TestHostile)
#include "tst_hostile.moc"
