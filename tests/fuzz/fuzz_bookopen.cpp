// Fuzzes the opening of an SQLite book: each input is written as namaz.mdb
// in a folder of its own and opened as the browser window opens it (the
// connection, then per view the stored query and the view query), and every
// view is walked from its first record to its last, reading each field. It
// finds crashes, hangs and memory without end in the connection, its file
// layer and limits, and the datasets; SQLite itself is not instrumented.
//
// Build (see CMakeLists.txt here), then, from a scratch folder:
//
//   mkdir corpus && build-fuzz/fuzz_bookopen -seed_corpus  # writes small books
//   build-fuzz/fuzz_bookopen -timeout=20 -rss_limit_mb=2048 -max_len=65536 \
//     -max_total_time=600 corpus
//
// After each input the folder must hold the book alone: the reader makes
// nothing beside it, whatever the book's header says.

#include "platform/Exceptions.h"
#include "platform/TADOConnection.h"
#include "platform/TADODataSet.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* const tables[] = {"kolliyat", "moghadamat", "vajeb", "mostahab", "namaz", "motefareghe", "jamkol"};
const char* const storedQueries[] = {"Qkolliyat", "Qmoghadamat", "Qvajeb", "Qmostahab",
                                     "Qnamaz",    "Qmotefar",    "Qjamkol"};

template <typename Action>
void guarded(Action action)
{
    try {
        action();
    } catch (const EDatabaseError&) {
    }
}

void walk(TADOQuery& query)
{
    guarded([&] {
        query.First();
        for (int step = 0; step < query.RecordCount() && step < 64; ++step) {
            for (const char* field : {"kholase", "porsesh", "pasokh", "pavaraghi"})
                query.FieldText(QString::fromLatin1(field));
            query.listText(step);
            query.Next();
        }
        query.Last();
        query.Prior();
    });
}

void openAsTheWindowDoes(const QString& folder)
{
    QDir::setCurrent(folder);
    TADOConnection connection(nullptr, QStringLiteral("ADOConnection1"));
    connection.ConnectionString =
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=namaz.mdb;Persist Security Info=False");
    guarded([&] { connection.setConnected(true); });
    for (int view = 0; view < 7; ++view) {
        TADOTable stored(&connection, QStringLiteral("ADOTable"));
        stored.Connection = &connection;
        stored.TableName = QString::fromLatin1(storedQueries[view]);
        guarded([&] { stored.Open(); });
        TADOQuery query(&connection, QStringLiteral("Q"));
        query.Connection = &connection;
        query.setListField(QStringLiteral("kholase"));
        for (const char* field : {"kholase", "porsesh", "pasokh", "pavaraghi"})
            query.requireField(QString::fromLatin1(field), QStringLiteral("control"));
        query.SQL.Add(QStringLiteral("SELECT *"));
        query.SQL.Add(QStringLiteral("FROM %1;").arg(QString::fromLatin1(tables[view])));
        guarded([&] { query.Open(); });
        walk(query);
        // A filter as the search box sends it.
        query.SQL.Clear();
        query.SQL.Add(QStringLiteral("SELECT * FROM %1 where kholase like '%ن%'").arg(QString::fromLatin1(tables[view])));
        guarded([&] { query.Open(); });
        walk(query);
    }
    // A refused connection is tried again only after the events.
    QCoreApplication::processEvents();
}

// Small books to start from: the seven tables and stored queries, a few
// rows, one view, one index, one table without row ids.
void writeSeeds()
{
    QDir().mkpath(QStringLiteral("corpus"));
    const char* const variants[] = {
        "",
        "PRAGMA journal_mode=WAL;",
        "CREATE INDEX ik ON kolliyat(kholase);",
        "DROP TABLE vajeb; CREATE TABLE vajeb(kholase TEXT PRIMARY KEY, porsesh, pasokh, pavaraghi) WITHOUT ROWID;"
        "INSERT INTO vajeb VALUES('و','پ','پا','ح');",
        "DROP TABLE jamkol; CREATE VIEW jamkol AS SELECT * FROM kolliyat UNION ALL SELECT * FROM namaz;",
        "PRAGMA page_size=512; VACUUM;",
    };
    int n = 0;
    for (const char* variant : variants) {
        const QString path = QStringLiteral("corpus/seed%1").arg(n++);
        QFile::remove(path);
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        QByteArray sql = "PRAGMA page_size=1024;";
        for (int i = 0; i < 7; ++i) {
            sql += QByteArray("CREATE TABLE ") + tables[i] + "(kholase TEXT, porsesh TEXT, pasokh TEXT, pavaraghi TEXT);";
            sql += QByteArray("INSERT INTO ") + tables[i]
                   + " VALUES ('نماز " + QByteArray::number(i) + "', 'پرسش', 'پاسخ بلند', 'حاشیه'),"
                     " ('دوم', NULL, '', 'x');";
            sql += QByteArray("CREATE VIEW ") + storedQueries[i] + " AS SELECT * FROM " + tables[i] + ";";
        }
        sql += variant;
        sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
}

QCoreApplication* application = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    for (int i = 1; i < *argc; ++i) {
        if (std::strcmp((*argv)[i], "-seed_corpus") == 0) {
            writeSeeds();
            std::exit(0);
        }
    }
    static int qtArgc = 1;
    static char name[] = "fuzz_bookopen";
    static char* qtArgv[] = {name, nullptr};
    application = new QCoreApplication(qtArgc, qtArgv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Access files are fuzzed by fuzz_jetcopy.
    if (size >= 20 && (std::memcmp(data + 4, "Standard Jet DB", 15) == 0 || std::memcmp(data + 4, "Standard ACE DB", 15) == 0))
        return 0;
    const QString home = QDir::currentPath();
    {
        QTemporaryDir folder;
        QFile book(folder.filePath(QStringLiteral("namaz.mdb")));
        book.open(QIODevice::WriteOnly);
        book.write(reinterpret_cast<const char*>(data), qint64(size));
        book.close();
        openAsTheWindowDoes(folder.path());
        const QStringList left = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        if (left != QStringList{QStringLiteral("namaz.mdb")}) {
            std::fprintf(stderr, "files beside the book: %s\n", qPrintable(left.join(QLatin1Char(' '))));
            std::abort();
        }
    }
    QDir::setCurrent(home);
    return 0;
}
