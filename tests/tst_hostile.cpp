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
#include "platform/ReadOnlyBookVfs.h"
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
#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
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

// The boxes shown match `patterns`, in order. One box may stand for several
// when their texts are joined.
void verifyBoxes(const BoxRecorder& recorder, const QStringList& patterns)
{
    const QString shown = recorder.texts().join(QString());
    const QString expected = "^" + patterns.join(QString()) + "$";
    QVERIFY2(QRegularExpression(expected, QRegularExpression::DotMatchesEverythingOption).match(shown).hasMatch(),
             qPrintable(QStringLiteral("boxes: %1\nexpected: %2").arg(recorder.texts().join(" | ").left(2000), expected)));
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

#ifndef Q_OS_WIN
// Files beside the book that are not what their names say, and a folder
// whose name is not valid text. Each row makes its files in a folder and
// may name a folder inside it to start in.
struct SideFiles {
    std::function<QByteArray(const QByteArray& folder)> recipe; // returns the folder to start in
    QStringList boxes;    // patterns of the boxes' texts at start-up, in order
    QString firstTitle;   // what the kolliyat view shows first, if it opens
    std::function<void(const QByteArray& folder)> whileRunning; // done once the reader runs
};

QByteArray bytesOf(const QString& path)
{
    return QFile::encodeName(path);
}

// Every entry under `folder` as the system lists it, links not followed:
// name, kind, mode, owner, size, modification time, and the content of
// files small enough to read.
QStringList folderListing(const QByteArray& folder)
{
    QStringList listing;
    DIR* entries = opendir(folder.constData());
    if (!entries)
        return {"cannot list " + QString::fromLocal8Bit(folder)};
    while (const dirent* entry = readdir(entries)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray path = folder + '/' + name;
        struct stat status {};
        if (lstat(path.constData(), &status) != 0)
            continue;
        QString line = QStringLiteral("%1 mode %2 owner %3:%4 size %5 modified %6.%7")
                           .arg(QString::fromLatin1(name.toHex()))
                           .arg(status.st_mode, 0, 8)
                           .arg(status.st_uid)
                           .arg(status.st_gid)
                           .arg(qint64(status.st_size))
                           .arg(qint64(status.st_mtim.tv_sec))
                           .arg(qint64(status.st_mtim.tv_nsec));
        if (S_ISREG(status.st_mode) && status.st_size < (qint64(64) << 20)) {
            QFile file(QFile::decodeName(path));
            file.open(QIODevice::ReadOnly);
            line += " sha1 " + QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex());
        } else if (S_ISLNK(status.st_mode)) {
            char target[4096] = {};
            line += " to " + QString::fromLocal8Bit(target, int(readlink(path.constData(), target, sizeof target - 1)));
        } else if (S_ISDIR(status.st_mode)) {
            for (const QString& inside : folderListing(path))
                listing << QString::fromLatin1(name.toHex()) + "/" + inside;
        }
        listing << line;
    }
    closedir(entries);
    listing.sort();
    return listing;
}

// The ways a name beside the book can be something else than a file.
void makePipe(const QByteArray& path)
{
    QCOMPARE(mkfifo(path.constData(), 0600), 0);
}

void makeSocket(const QByteArray& path)
{
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    QVERIFY(size_t(path.size()) < sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    QCOMPARE(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    QCOMPARE(listen(listener, 1), 0); // left open: a socket that someone serves
}

void makeFolder(const QByteArray& path)
{
    QCOMPARE(mkdir(path.constData(), 0700), 0);
}

void makeLinkTo(const QByteArray& path, const QByteArray& target)
{
    QCOMPARE(symlink(target.constData(), path.constData()), 0);
}

void moveFile(const QByteArray& from, const QByteArray& to)
{
    QCOMPARE(std::rename(from.constData(), to.constData()), 0);
}

void makeSparseFile(const QByteArray& path)
{
    const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    QVERIFY(fd >= 0);
    QCOMPARE(ftruncate(fd, qint64(4) << 30), 0); // 4 GiB of nothing
    close(fd);
}

// A write-ahead-log book whose writer stopped (its log and index beside it)
// or a rollback book, then `make` at the book's name with `suffix`.
std::function<QByteArray(const QByteArray&)> besideTheBook(const char* suffix,
                                                           std::function<void(const QByteArray&)> make)
{
    return [suffix, make](const QByteArray& folder) {
        const QString folderName = QFile::decodeName(folder);
        if (QByteArray(suffix) == "-journal")
            bookThen(folderName, {});
        else
            crashedWalWriter(folderName);
        if (make) {
            QFile::remove(folderName + "/namaz.mdb" + suffix);
            make(folder + "/namaz.mdb" + suffix);
        }
        return folder;
    };
}

// The opens of files in the folder that the engine asked for, with their
// flags: every one must be read-only.
struct OpenRecord {
    QByteArray folder;
    QList<QPair<QByteArray, int>> opens;
};
OpenRecord* openRecord = nullptr;
sqlite3_syscall_ptr layerOpen = nullptr;

int recordedOpen(const char* path, int flags, int mode)
{
    if (openRecord && QByteArray(path).contains(openRecord->folder))
        openRecord->opens.append({QByteArray(path), flags});
    return reinterpret_cast<int (*)(const char*, int, int)>(layerOpen)(path, flags, mode);
}
#endif
} // namespace

Q_DECLARE_METATYPE(Hostile)
#ifndef Q_OS_WIN
Q_DECLARE_METATYPE(SideFiles)
#endif

class TestHostile : public QObject {
    Q_OBJECT
private slots:
    void books_data();
    void books();
#ifndef Q_OS_WIN
    void sideFiles_data();
    void sideFiles();
#endif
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

    verifyBoxes(recorder, hostile.boxes);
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

#ifndef Q_OS_WIN
void TestHostile::sideFiles_data()
{
    QTest::addColumn<SideFiles>("side");
    const QString unableToOpen = escaped("unable to open database file.");
    // A book read through its log shows the row the log holds.
    const QString walTitle = "kolliyat 1";
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const auto row = [&](const char* kind) -> QTestData& {
            return QTest::addRow("%s%s", suffix + 1, kind);
        };
        // Without its index, a log cannot be read; without an index the
        // reader could use, neither. A journal or log that is not a file is
        // as good as absent.
        const QStringList noIndex = QByteArray(suffix) == "-shm" ? times(15, unableToOpen) : QStringList();
        row("Pipe") << SideFiles{besideTheBook(suffix, makePipe), noIndex, noIndex.isEmpty() ? walTitle : QString()};
        row("PipeAppearingLater")
            << SideFiles{besideTheBook(suffix, {}), {}, walTitle,
                         [suffix](const QByteArray& folder) {
                             QFile::remove(QFile::decodeName(folder) + "/namaz.mdb" + suffix);
                             makePipe(folder + "/namaz.mdb" + suffix);
                         }};
        row("Socket") << SideFiles{besideTheBook(suffix, makeSocket), noIndex, noIndex.isEmpty() ? walTitle : QString()};
        row("Folder") << SideFiles{besideTheBook(suffix, makeFolder), noIndex, noIndex.isEmpty() ? walTitle : QString()};
        row("LinkToAFolder") << SideFiles{besideTheBook(suffix, [](const QByteArray& path) { makeLinkTo(path, "/"); }),
                                             noIndex, noIndex.isEmpty() ? walTitle : QString()};
        row("LinkToAPipe") << SideFiles{besideTheBook(suffix,
                                                         [](const QByteArray& path) {
                                                             makePipe(path + ".pipe");
                                                             makeLinkTo(path, path + ".pipe");
                                                         }),
                                           noIndex, noIndex.isEmpty() ? walTitle : QString()};
        row("LinkToADevice") << SideFiles{besideTheBook(suffix, [](const QByteArray& path) { makeLinkTo(path, "/dev/zero"); }),
                                             noIndex, noIndex.isEmpty() ? walTitle : QString()};
        row("LargeSparseFile") << SideFiles{besideTheBook(suffix, makeSparseFile), {}, walTitle};
    }
    // An empty index of its own mode beside a log: the reader neither
    // fills it nor gives it the book's mode.
    QTest::newRow("emptyIndexOfMode0600")
        << SideFiles{besideTheBook("-shm",
                                   [](const QByteArray& path) {
                                       const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
                                       QVERIFY(fd >= 0);
                                       fchmod(fd, 0600);
                                       close(fd);
                                   }),
                     {}, walTitle};
    // An intact book in a folder whose name is not valid UTF-8.
    QTest::newRow("folderNameNotValidUtf8") << SideFiles{
        [](const QByteArray& folder) {
            const QByteArray inside = folder + "/\xff\xfe \xd9 book";
            makeFolder(inside);
            crashedWalWriter(QFile::decodeName(folder));
            for (const char* suffix : {"", "-wal", "-shm"})
                moveFile(folder + "/namaz.mdb" + suffix, inside + "/namaz.mdb" + suffix);
            return inside;
        },
        {}, walTitle};
}

void TestHostile::sideFiles()
{
    static bool started = false;
    if (started)
        QSKIP("the program starts once per process: run one row at a time (sideFiles:<row>)");
    started = true;
    QFETCH(SideFiles, side);

    QTemporaryDir temporary;
    const QByteArray folder = bytesOf(temporary.path());
    const QByteArray startIn = side.recipe(folder);
    if (QTest::currentTestFailed())
        return;
    const QStringList before = folderListing(folder);
    QCOMPARE(chdir(startIn.constData()), 0);

    // The layer's own open, and above it a record of what the engine asks.
    sqlite3_vfs* system = sqlite3_vfs_find(platform::readOnlyBookVfs()) ? sqlite3_vfs_find("unix") : nullptr;
    QVERIFY(system);
    layerOpen = system->xGetSystemCall(system, "open");
    OpenRecord record{folder, {}};
    openRecord = &record;
    QCOMPARE(system->xSetSystemCall(system, "open", reinterpret_cast<sqlite3_syscall_ptr>(recordedOpen)), SQLITE_OK);

    Watchdog watchdog(QString::fromLatin1(QTest::currentDataTag()));
    BoxRecorder recorder;
    startUp();
    QVERIFY(Unit1::main);
    Tmain& window = *Unit1::main;
    verifyBoxes(recorder, side.boxes);
    if (!side.firstTitle.isEmpty())
        QCOMPARE(window.view("kolliyat").query->FieldText("kholase"), side.firstTitle);
    QStringList whileRunning;
    if (side.whileRunning) {
        side.whileRunning(folder);
        whileRunning = folderListing(folder);
    }
    useEveryView(window);
    if (QTest::currentTestFailed())
        return;
    shutDown();
    openRecord = nullptr;
    QCOMPARE(folderListing(folder), side.whileRunning ? whileRunning : before);
    QVERIFY(!record.opens.isEmpty());
    for (const auto& [path, flags] : std::as_const(record.opens)) {
        QVERIFY2((flags & O_ACCMODE) == O_RDONLY && !(flags & (O_CREAT | O_TRUNC)),
                 qPrintable(QStringLiteral("%1 opened with flags %2").arg(QString::fromLocal8Bit(path)).arg(flags, 0, 8)));
    }
}
#endif

QTEST_MAIN(TestHostile)
#include "tst_hostile.moc"
