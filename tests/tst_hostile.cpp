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
#include "platform/TDBMemo.h"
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
    std::function<void()> afterwards = {}; // what else must hold once the program has ended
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

// An Access book, copied into a temporary SQLite book when it is opened.
void accessBook(const QString& folder)
{
    const QByteArray sample =
        readBytes(qEnvironmentVariable("NIVARA_SOURCE_DIR") + "/../shared/fixtures/jet/ASampleDatabase.accdb");
    QVERIFY(!sample.isEmpty());
    writeBytes(folder + "/namaz.mdb", sample);
}

// The system's temporary folder, as this process and its children see it.
void setTemporaryFolder(const QString& path)
{
    qputenv("TMPDIR", QFile::encodeName(path));
    qputenv("TMP", QFile::encodeName(path)); // on Windows
    qputenv("TEMP", QFile::encodeName(path));
}

// A folder named as a reader names its copy folders, holding a user's file.
void usersLookalikeFolder(const QString& in, const QString& name)
{
    QVERIFY(QDir(in).mkpath(name));
    writeBytes(in + "/" + name + "/notes.txt", "a user's own notes");
}

// A folder that a reader made and left behind when it crashed: its lock
// file and its copy, older than a running reader's.
void abandonedCopyFolder(const QString& in, const QString& name)
{
    QVERIFY(QDir(in).mkpath(name));
    writeBytes(in + "/" + name + "/book.sqlite", "SQLite format 3");
    // A lock file that has not been touched for an hour is stale, whoever
    // wrote it.
    QFile lock(in + "/" + name + "/owner.lock");
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write("999999\nnivara\n\n");
    QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
}

// The names in a folder that start as copy folders' names.
QStringList copyFoldersIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList({"nivara-access-*"}, QDir::AllEntries | QDir::System | QDir::Hidden);
    names.sort();
    return names;
}

// The kolliyat record titled `title` gets `bytes` as its answer, stored as
// text (whatever its encoding) or as a blob.
enum class Stored { AsText, AsBlob };
void answerOf(const QString& folder, const QString& title, const QByteArray& bytes, Stored stored)
{
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(folder + "/namaz.mdb").constData(), &db), SQLITE_OK);
    sqlite3_stmt* update = nullptr;
    QCOMPARE(sqlite3_prepare_v2(db, "UPDATE kolliyat SET pasokh = ?1 WHERE kholase = ?2", -1, &update, nullptr),
             SQLITE_OK);
    if (stored == Stored::AsText)
        sqlite3_bind_text(update, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    else
        sqlite3_bind_blob(update, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    const QByteArray utf8Title = title.toUtf8();
    sqlite3_bind_text(update, 2, utf8Title.constData(), int(utf8Title.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(update);
    sqlite3_finalize(update);
    sqlite3_close(db);
    QCOMPARE(rc, SQLITE_DONE);
}

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(20);
    generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

// A text of megabytes as a statement computes it: `characters` copies of
// the letter a.
QString lettersA(int characters)
{
    return QStringLiteral("replace(hex(zeroblob(%1)), '0', 'a')").arg(characters / 2);
}

// A kolliyat view whose one value is `expression` over `a`, a text of 16
// million letters.
QString oneSlowCall(const QString& expression)
{
    return viewInsteadOf("kolliyat", QStringLiteral("SELECT %1 AS kholase, 'q' AS porsesh, 'a' AS pasokh, "
                                                    "'f' AS pavaraghi FROM (SELECT %2 AS a)")
                                         .arg(expression, lettersA(16000000)));
}

// No pane lays out more than a bounded text, whatever its field holds.
void checkPanesAreBounded(Tmain& window)
{
    for (const TDBMemo* pane : window.findChildren<TDBMemo*>()) {
        QVERIFY2(pane->document()->blockCount() <= 20000, qPrintable(pane->objectName()));
        // The pane's own break opportunities aside, and its ellipsis.
        const QString shown = pane->toPlainText().remove(QChar(0x200B));
        QVERIFY2(shown.size() <= 2000000 + 1, qPrintable(pane->objectName()));
    }
}

// Starts the program on the book the recipe makes and uses every view.
void startOn(const Hostile& hostile)
{
    static bool started = false;
    if (started)
        QSKIP("the program starts once per process: run one row at a time (function:<row>)");
    started = true;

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
    checkPanesAreBounded(window);
    shutDown();
    QCOMPARE(directoryState(folder.path()), before);
    if (hostile.afterwards)
        hostile.afterwards();
    qInfo("peak resident memory: %lld MB", watchdog.peak() >> 20);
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
    void temporaryFolders_data();
    void temporaryFolders();
    void values_data();
    void values();
    void slowCalls_data();
    void slowCalls();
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

// An Access book is copied into the system's temporary folder and nowhere
// else: without one that exists and can be written, the book is refused.
// Cleaning up after crashed readers removes only their own folders.
void TestHostile::temporaryFolders_data()
{
    QTest::addColumn<Hostile>("hostile");
    const QString noFolder = "(" + escaped("No temporary folder for the copy of the book: ") + "[^\\n]*?)+";
    const QString anyMessage = ".+";
    // Each row leaves a user's folder named like a copy folder beside the
    // book, as one the earlier reader deleted was.
    const auto accessBookBeside = [](const QString& f) {
        accessBook(f);
        usersLookalikeFolder(f, "nivara-access-Us3r01");
    };
    const auto nothingInTheRoot = [] { QCOMPARE(copyFoldersIn("/"), QStringList()); };

    QTest::newRow("missing") << Hostile{
        [=](const QString& f) {
            accessBookBeside(f);
            setTemporaryFolder(f + "-gone");
        },
        {noFolder}, {}, -1, nothingInTheRoot};
    // Qt takes an empty variable as unset: the system's own temporary folder.
    QTest::newRow("empty") << Hostile{
        [=](const QString& f) {
            accessBookBeside(f);
            setTemporaryFolder({});
        },
        {anyMessage}, {}, -1, nothingInTheRoot};
    QTest::newRow("aFile") << Hostile{
        [=](const QString& f) {
            accessBookBeside(f);
            static QTemporaryDir elsewhere;
            writeBytes(elsewhere.filePath("file"), "not a folder");
            setTemporaryFolder(elsewhere.filePath("file"));
        },
        {noFolder}, {}, -1, nothingInTheRoot};
    QTest::newRow("theBooksFolder") << Hostile{
        [=](const QString& f) {
            accessBookBeside(f);
            setTemporaryFolder(f);
        },
        {noFolder}, {}, -1, nothingInTheRoot};
    QTest::newRow("aLinkToTheBooksFolder") << Hostile{
        [=](const QString& f) {
            accessBookBeside(f);
            static QTemporaryDir elsewhere;
            QVERIFY(QFile::link(f, elsewhere.filePath("link")));
            setTemporaryFolder(elsewhere.filePath("link"));
        },
        {noFolder}, {}, -1, nothingInTheRoot};
#ifndef Q_OS_WIN
    // Not even the system's administrator can make a folder there.
    QTest::newRow("unwritable") << Hostile{
        [=](const QString& f) {
            accessBookBeside(f);
            setTemporaryFolder("/proc");
        },
        {noFolder}, {}, -1, nothingInTheRoot};
#endif
    // A link to a folder is that folder. Of what lies there, only the
    // folder of a reader that crashed goes.
    static QTemporaryDir target;
    QTest::newRow("aLinkToAFolderWithLookalikes") << Hostile{
        [=](const QString& f) {
            accessBookBeside(f);
            static QTemporaryDir elsewhere;
            QVERIFY(QFile::link(target.path(), elsewhere.filePath("link")));
            usersLookalikeFolder(target.path(), "nivara-access-Us3r02");
            // Named otherwise than a reader names its folders.
            abandonedCopyFolder(target.path(), "nivara-access-notes");
            usersLookalikeFolder(target.path(), "nivara-access-Us3r03/inside");
            abandonedCopyFolder(target.path(), "nivara-access-Us3r03");
            abandonedCopyFolder(target.path(), "nivara-access-Crash1");
            QVERIFY(QFile::link(f, target.filePath("nivara-access-Link01")));
            abandonedCopyFolder(elsewhere.path(), "victim");
            QVERIFY(QFile::link(elsewhere.filePath("victim"), target.filePath("nivara-access-Link02")));
            setTemporaryFolder(elsewhere.filePath("link"));
        },
        {anyMessage}, {}, -1,
        [] {
            QCOMPARE(copyFoldersIn(target.path()),
                     QStringList({"nivara-access-Link01", "nivara-access-Link02", "nivara-access-Us3r02",
                                  "nivara-access-Us3r03", "nivara-access-notes"}));
            QCOMPARE(QDir(target.filePath("nivara-access-Link02")).entryList(QDir::Files | QDir::Hidden),
                     QStringList({"book.sqlite", "owner.lock"}));
            QCOMPARE(QDir(target.filePath("nivara-access-Us3r03")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                     QStringList({"inside"}));
            QVERIFY(QFile::exists(target.filePath("nivara-access-Us3r02/notes.txt")));
        }};
#ifndef Q_OS_WIN
    // A folder of another user's reader that crashed is that user's to
    // remove.
    static QTemporaryDir shared;
    QTest::newRow("anotherUsersFolder") << Hostile{
        [=](const QString& f) {
            accessBook(f);
            abandonedCopyFolder(shared.path(), "nivara-access-0ther1");
            for (const QString& path : {"nivara-access-0ther1", "nivara-access-0ther1/owner.lock",
                                        "nivara-access-0ther1/book.sqlite"})
                QCOMPARE(lchown(QFile::encodeName(shared.filePath(path)).constData(), 65534, 65534), 0);
            setTemporaryFolder(shared.path());
        },
        {anyMessage}, {}, -1,
        [] {
            QCOMPARE(copyFoldersIn(shared.path()), QStringList({"nivara-access-0ther1"}));
            QCOMPARE(QDir(shared.filePath("nivara-access-0ther1")).entryList(QDir::Files | QDir::Hidden),
                     QStringList({"book.sqlite", "owner.lock"}));
        }};
#endif
}

// Fields that a pane could lay out only in minutes or gigabytes: it shows
// their beginning, and the window is drawn at once.
void TestHostile::values_data()
{
    QTest::addColumn<Hostile>("hostile");
    const auto answer = [](const QByteArray& bytes, Stored stored) {
        return [=](const QString& f) {
            bookThen(f, {});
            answerOf(f, "kolliyat 1", bytes, stored);
        };
    };
    const auto computedAnswer = [](const QString& expression) {
        return [=](const QString& f) {
            bookThen(f, QStringLiteral("UPDATE kolliyat SET pasokh = %1 WHERE kholase = 'kolliyat 1';").arg(expression));
        };
    };
    QTest::newRow("eightMillionEmptyLines") << Hostile{answer(QByteArray(8000000, '\n'), Stored::AsText), {}, "kolliyat 1"};
    QTest::newRow("aMegabyteOfEmptyLines") << Hostile{answer(QByteArray(1 << 20, '\n'), Stored::AsText), {}, "kolliyat 1"};
    QTest::newRow("fourMillionWindowsLines") << Hostile{answer(QByteArray("\r\n").repeated(4000000), Stored::AsText), {}, "kolliyat 1"};
    QTest::newRow("linesOfOneLetter") << Hostile{answer(QByteArray("a\n").repeated(8000000), Stored::AsText), {}, "kolliyat 1"};
    QTest::newRow("thirtyMegabytesOfWords") << Hostile{computedAnswer("replace(hex(zeroblob(6000000)), '00', 'word ')"), {}, "kolliyat 1"};
    QTest::newRow("thirtyMegabytesOfPersianWords") << Hostile{computedAnswer("replace(hex(zeroblob(3000000)), '00', 'پاسخ ')"), {}, "kolliyat 1"};
    QTest::newRow("oneWordOf16MillionLetters") << Hostile{answer(QString(16000000, QChar(0x0646)).toUtf8(), Stored::AsText), {}, "kolliyat 1"};
    QTest::newRow("thirtyMegabyteBlob") << Hostile{answer(randomBytes(30000000), Stored::AsBlob), {}, "kolliyat 1"};
    QTest::newRow("thirtyMegabytesOfZeroBytes") << Hostile{answer(QByteArray(30000000, '\0'), Stored::AsBlob), {}, "kolliyat 1"};
    QTest::newRow("fiveMegabytesOfInvalidUtf8") << Hostile{answer(QByteArray(5000000, '\xff'), Stored::AsText), {}, "kolliyat 1"};
    // Characters for which Qt looks through the system's fonts, one by one.
    const auto everyCharacterFrom = [](char32_t first, char32_t count, int length) {
        QString text;
        for (int i = 0; i < length; ++i) {
            const char32_t c = first + char32_t(i) % count;
            text += QStringView(QChar::fromUcs4(c));
        }
        return text.toUtf8();
    };
    QTest::newRow("twoMillionHanCharacters")
        << Hostile{answer(everyCharacterFrom(0x4E00, 20000, 2000000), Stored::AsText), {}, "kolliyat 1"};
    QTest::newRow("aMillionEmoji")
        << Hostile{answer(everyCharacterFrom(0x1F300, 700, 1000000), Stored::AsText), {}, "kolliyat 1"};
    QTest::newRow("aMillionPrivateCharacters")
        << Hostile{answer(everyCharacterFrom(0xE000, 6400, 1000000), Stored::AsText), {}, "kolliyat 1"};
    QTest::newRow("thirtyMegabytesOfRandomText") << Hostile{answer(randomBytes(30000000), Stored::AsText), {}, "kolliyat 1"};
}

// A view whose one value is one call of a string function over megabytes
// ends at the statement's time limit.
void TestHostile::slowCalls_data()
{
    QTest::addColumn<Hostile>("hostile");
    const QString interrupted = "(" + escaped("interrupted.") + ")+";
    const QString needle = "substr(a, 1, 49000) || 'b'";
    const auto row = [&](const char* name, const QString& expression) {
        QTest::newRow(name) << Hostile{[=](const QString& f) { bookThen(f, oneSlowCall(expression)); }, {interrupted}};
    };
    row("instr", "instr(a, " + needle + ")");
    row("instrOfBlobs", "instr(CAST(a AS BLOB), CAST(" + needle + " AS BLOB))");
    row("replace", "replace(a, " + needle + ", 'x')");
    row("like", "a LIKE '%' || " + needle);
    row("likeWithEscape", "like('%' || " + needle + ", a, '!')");
    row("glob", "a GLOB '*' || " + needle);
    row("trim", "rtrim(a, replace(hex(zeroblob(500000)), '0', 'b') || 'a')");
}

void TestHostile::books()
{
    QFETCH(Hostile, hostile);
    startOn(hostile);
}

void TestHostile::temporaryFolders()
{
    QFETCH(Hostile, hostile);
#ifndef Q_OS_WIN
    if (QByteArrayView(QTest::currentDataTag()) == "anotherUsersFolder" && geteuid() != 0)
        QSKIP("only the administrator can give a folder to another user");
#endif
    startOn(hostile);
}

void TestHostile::values()
{
    QFETCH(Hostile, hostile);
    startOn(hostile);
}

void TestHostile::slowCalls()
{
    QFETCH(Hostile, hostile);
    startOn(hostile);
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
