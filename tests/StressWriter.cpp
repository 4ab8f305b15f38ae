// Another program that writes the book without pause, for the stress test:
// it updates rows so that every field carries the row's name and version,
// deletes, inserts and vacuums, switches between write-ahead-log and
// rollback mode, checkpoints (TRUNCATE included), sometimes sets the book's
// modification time back after writing, as FAT keeps it, and sometimes
// stops dead in the middle of a transaction.
//
//   nivara-stresswriter BOOK SEED PAUSE-REQUEST PAUSED
//
// While the file PAUSE-REQUEST exists it writes nothing and holds nothing,
// and says so by making the file PAUSED.

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

namespace {

std::mt19937 generator;

int below(int bound)
{
    return std::uniform_int_distribution<int>(0, bound - 1)(generator);
}

// Errors are expected: the reader may hold the book, a mode switch may be
// refused. The writer carries on.
void run(sqlite3* db, const std::string& sql)
{
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

// Every field names its row and version, padded to a length that changes.
std::string setFields(const char* versionExpression)
{
    const std::string name = std::string("substr(kholase, 1, instr(kholase, ' v') - 1) || ' v' || (") + versionExpression + ")";
    const std::string padding = "' ' || substr(hex(randomblob(" + std::to_string(50 + below(2000)) + ")), 1, " + std::to_string(below(3000)) + ")";
    return "kholase = " + name + ", porsesh = " + name + " || ' question' || " + padding
           + ", pasokh = " + name + " || ' answer' || " + padding + ", pavaraghi = " + name + " || ' notes'";
}

std::string versionOf()
{
    return "CAST(substr(kholase, instr(kholase, ' v') + 2) AS INTEGER) + 1";
}

void updateSome(sqlite3* db, const char* table)
{
    run(db, std::string("UPDATE ") + table + " SET " + setFields(versionOf().c_str()) + " WHERE abs(random()) % "
                + std::to_string(1 + below(4)) + " = 0");
}

// The next version of some rows, every field keeping its length (but for a
// version's new digit): the book keeps its size, and its first page, which
// holds the change counter, is not written in write-ahead-log mode.
void bumpSome(sqlite3* db, const char* table)
{
    const std::string name = "substr(kholase, 1, instr(kholase, ' v') + 1) || "
                             "(CAST(substr(kholase, instr(kholase, ' v') + 2) AS INTEGER) + 1)";
    std::string fields = "kholase = " + name;
    for (const char* field : {"porsesh", "pasokh", "pavaraghi"})
        fields += std::string(", ") + field + " = " + name + " || substr(" + field + ", length(kholase) + 1)";
    run(db, std::string("UPDATE ") + table + " SET " + fields + " WHERE abs(random()) % " + std::to_string(1 + below(4))
                + " = 0");
}

void insertOne(sqlite3* db, const char* table)
{
    const std::string name = "'n" + std::to_string(std::uniform_int_distribution<long>(0, 1L << 40)(generator)) + " v1'";
    run(db, std::string("INSERT INTO ") + table + " VALUES (" + name + ", " + name + " || ' question', " + name
                + " || ' answer', " + name + " || ' notes')");
}

void change(sqlite3* db)
{
    run(db, "BEGIN IMMEDIATE");
    for (const char* table : {"kolliyat", "jamkol"}) {
        switch (below(8)) {
        case 0:
            run(db, std::string("DELETE FROM ") + table + " WHERE rowid IN (SELECT rowid FROM " + table
                        + " ORDER BY random() LIMIT 1)");
            break;
        case 1:
            insertOne(db, table);
            break;
        case 2:
            updateSome(db, table);
            break;
        default:
            bumpSome(db, table);
        }
    }
    run(db, "COMMIT");
}

// A transaction that never ends: pages written into the book (rollback)
// or into the log, and the process gone.
[[noreturn]] void crashMidTransaction(sqlite3* db)
{
    run(db, "PRAGMA cache_size = 1; BEGIN IMMEDIATE");
    updateSome(db, "kolliyat");
    updateSome(db, "jamkol");
    std::_Exit(0);
}

// The first read rolls back what a writer that stopped dead left behind,
// once the reader holds no lock that keeps it out. A paused writer leaves
// the book at rest, so the reader's reopening can see it as it is.
void finishWhatWasLeft(sqlite3* db)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (sqlite3_exec(db, "SELECT count(*) FROM kolliyat", nullptr, nullptr, nullptr) != SQLITE_BUSY)
            return;
    }
}

void setModificationTimeBack(const std::string& book, std::filesystem::file_time_type before)
{
    std::error_code ignored;
    std::filesystem::last_write_time(book, before, ignored);
}

bool exists(const std::string& path)
{
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5)
        return 2;
    const std::string book = argv[1];
    generator.seed(unsigned(std::strtoul(argv[2], nullptr, 10)));
    const std::string pauseRequest = argv[3], paused = argv[4];

    sqlite3* db = nullptr;
    if (sqlite3_open_v2(book.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 1;
    sqlite3_busy_timeout(db, 50);
    finishWhatWasLeft(db);
    for (;;) {
        if (exists(pauseRequest)) {
            finishWhatWasLeft(db);
            // The last writer to close copies its log into the book; as FAT
            // would, the book may keep its modification time.
            std::error_code ignored;
            const auto beforeClosing = std::filesystem::last_write_time(book, ignored);
            sqlite3_close(db);
            if (below(2))
                setModificationTimeBack(book, beforeClosing);
            std::ofstream{paused};
            while (exists(pauseRequest))
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::filesystem::remove(paused);
            if (sqlite3_open_v2(book.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
                return 1;
            sqlite3_busy_timeout(db, 50);
        }
        std::error_code ignored;
        const auto written = std::filesystem::last_write_time(book, ignored);
        switch (below(40)) {
        case 0:
            run(db, "VACUUM");
            break;
        case 1:
            run(db, "PRAGMA journal_mode = WAL");
            break;
        case 2:
            run(db, "PRAGMA journal_mode = DELETE");
            break;
        case 3:
        case 4:
            run(db, std::string("PRAGMA wal_checkpoint(") + (below(2) ? "TRUNCATE" : below(2) ? "RESTART" : "PASSIVE") + ")");
            break;
        case 5:
            crashMidTransaction(db);
        case 6:
            // A writer that closes and comes back: in write-ahead-log mode
            // the last one to close copies the log into the book and
            // removes it.
            sqlite3_close(db);
            sqlite3_open_v2(book.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
            sqlite3_busy_timeout(db, 50);
            break;
        default:
            change(db);
        }
        if (below(3) == 0)
            setModificationTimeBack(book, written);
        std::this_thread::sleep_for(std::chrono::microseconds(below(3000)));
    }
}
