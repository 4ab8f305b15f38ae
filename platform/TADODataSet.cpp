#include "platform/TADODataSet.h"

#include "platform/Exceptions.h"
#include "platform/ReadOnlyBookVfs.h"
#include "platform/TADOConnection.h"

#include <sqlite3.h>

#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace {

// A prepared statement that is always finalized, so no statement outlives
// the event that ran it.
class Statement {
public:
    Statement(sqlite3* db, const QString& sql) : db(db)
    {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
            fail();
    }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // True while a row is there; throws on an engine error.
    bool step()
    {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            fail();
        return false;
    }
    int columns() const { return sqlite3_column_count(stmt); }
    QString columnName(int i) const { return QString::fromUtf8(sqlite3_column_name(stmt, i)); }
    QString text(int i) const
    {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        return bytes ? QString::fromUtf8(bytes, sqlite3_column_bytes(stmt, i)) : QString();
    }
    QByteArrayView utf8(int i) const
    {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        return bytes ? QByteArrayView(bytes, sqlite3_column_bytes(stmt, i)) : QByteArrayView();
    }
    long long integer(int i) const { return sqlite3_column_int64(stmt, i); }
    void bind(int i, long long value) { sqlite3_bind_int64(stmt, i, value); }
    void bind(int i, const QString& value)
    {
        const QByteArray utf8 = value.toUtf8();
        sqlite3_bind_text(stmt, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }

private:
    [[noreturn]] void fail() { throw EDatabaseError(engineErrorText(db)); }
    sqlite3* db;
    sqlite3_stmt* stmt = nullptr;
};

// The statements of the program's dialect: all columns of one table, with at
// most one condition.
struct SimpleSelect {
    QString table, rest;
};

std::optional<SimpleSelect> simpleSelect(const QString& sql)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*SELECT\s+\*\s+FROM\s+([A-Za-z_][A-Za-z0-9_]*)(\s+where\s.*?)?\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = pattern.match(sql);
    if (!match.hasMatch())
        return std::nullopt;
    return SimpleSelect{match.captured(1), match.captured(2)};
}

QString quotedName(const QString& name)
{
    QString doubled = name;
    doubled.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

// The first page of a table's tree; 0 when `name` is no table (a view has
// no row ids).
long long tableRootPage(sqlite3* db, const QString& name)
{
    Statement lookup(db, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE type = 'table' AND name = ?1 "
                                        "COLLATE NOCASE"));
    lookup.bind(1, name);
    return lookup.step() ? lookup.integer(0) : 0;
}

// True when the engine runs `sql` as one forward scan of the table whose
// tree starts at `rootPage`, and opens nothing else: then its rows come in
// row id order, and a scan of the same table without an index returns the
// same rows in the same order. A statement that reads through an index, a
// sorter or another table is not read by row id.
bool scansTableAlone(sqlite3* db, const QString& sql, long long rootPage)
{
    Statement program(db, QStringLiteral("EXPLAIN ") + sql);
    bool scans = false;
    while (program.step()) {
        const QByteArrayView opcode = program.utf8(1);
        if (opcode == "OpenRead") {
            if (program.integer(3) != rootPage)
                return false;
            scans = true;
        } else if (opcode.startsWith("Open") || opcode.startsWith("Sorter") || opcode == "VOpen" ||
                   opcode == "Prev" || opcode == "Last") {
            return false;
        }
    }
    return scans;
}

// A table declared without row ids gets none from the engine either.
bool compiles(sqlite3* db, const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    const bool compiled = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &statement, nullptr) == SQLITE_OK;
    sqlite3_finalize(statement);
    return compiled;
}

// The name under which a table's row id can be selected: a table may have
// a column of its own with one of the usual names.
QString freeRowIdName(const QStringList& fieldNames)
{
    for (const char* name : {"rowid", "_rowid_", "oid"}) {
        if (!fieldNames.contains(QLatin1String(name), Qt::CaseInsensitive))
            return QLatin1String(name);
    }
    return {};
}

qsizetype bookBytes(sqlite3* db)
{
    Statement pages(db, QStringLiteral("SELECT page_count * page_size FROM pragma_page_count, pragma_page_size"));
    return pages.step() ? pages.integer(0) : 0;
}

// One read transaction: the statements run inside it see one state of the
// book, and it always ends before the event does.
class ReadTransaction {
public:
    explicit ReadTransaction(sqlite3* db) : db(db) { exec("BEGIN"); }
    ~ReadTransaction() { sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr); }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    void exec(const char* sql)
    {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw EDatabaseError(engineErrorText(db));
    }
    sqlite3* db;
};

// A move waits only briefly for a lock another program holds on the book:
// the reader reports it instead of freezing. The connection's own wait is
// restored afterwards.
class ShortLockWait {
public:
    explicit ShortLockWait(TADOConnection& connection) : connection(connection), saved(connection.lockWait())
    {
        connection.setLockWait(std::min(saved, moveWaitMs));
    }
    ~ShortLockWait() { connection.setLockWait(saved); }
    ShortLockWait(const ShortLockWait&) = delete;
    ShortLockWait& operator=(const ShortLockWait&) = delete;

private:
    static constexpr int moveWaitMs = 200;
    TADOConnection& connection;
    int saved;
};

// Field names match whatever their case.
int indexOf(const QStringList& fieldNames, const QString& field)
{
    for (int i = 0; i < fieldNames.size(); ++i) {
        if (fieldNames[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

[[noreturn]] void tooLarge(const QString& what)
{
    throw EDatabaseError(QStringLiteral("The query's result is too large: more than %1").arg(what));
}

// Runs `read` again while another program's write-ahead-log writer passed
// under it (see ReadOnlyBookVfs.h): what it read may mix two states of the
// book. A book that keeps changing under every read is reported.
template <typename Read>
auto undisturbed(sqlite3* db, Read read)
{
    constexpr int attempts = 3;
    for (int attempt = 1;; ++attempt) {
        const unsigned before = platform::disturbedReads(db);
        try {
            auto result = read();
            if (platform::disturbedReads(db) == before)
                return result;
        } catch (const EDatabaseError&) {
            if (platform::disturbedReads(db) == before)
                throw;
        }
        if (attempt == attempts)
            throw EDatabaseError(QStringLiteral("The book was changed by another program while it was read."));
    }
}

// The clear message for a book that another program left in the middle of
// a change, which only a writer can undo.
const QString& unfinishedChange()
{
    static const QString message = QStringLiteral(
        "Another program left a change to the book unfinished: the book can be read again once a program that "
        "writes it has opened it.");
    return message;
}

} // namespace

QString engineErrorText(sqlite3* db)
{
    if (sqlite3_extended_errcode(db) == SQLITE_READONLY_ROLLBACK)
        return unfinishedChange();
    return QString::fromUtf8(sqlite3_errmsg(db));
}

QByteArrayView TCustomADODataSet::Snapshot::text(int row, int field) const
{
    const qsizetype cell = qsizetype(row) * heldFields + field;
    const qsizetype begin = cell == 0 ? 0 : textEnds[cell - 1];
    return QByteArrayView(texts.constData() + begin, textEnds[cell] - begin);
}

void TCustomADODataSet::Snapshot::append(QByteArrayView text)
{
    if (texts.size() + text.size() > maxSnapshotBytes)
        tooLarge(QStringLiteral("%1 MB of text").arg(maxSnapshotBytes >> 20));
    texts.append(text.data(), text.size());
    textEnds.push_back(texts.size());
}

TCustomADODataSet::TCustomADODataSet(QObject* owner, const QString& name) : QObject(owner)
{
    setObjectName(name);
}

void TCustomADODataSet::setActive(bool value)
{
    if (value == active)
        return;
    if (value)
        open();
    else
        close();
}

void TCustomADODataSet::requireField(const QString& field, const QString& control)
{
    requirements.append({field, control});
}

void TCustomADODataSet::setListField(const QString& field)
{
    listField = field;
}

void TCustomADODataSet::open()
{
    if (!Connection)
        throw EDatabaseError(objectName() + QStringLiteral(": Missing Connection or ConnectionString"));
    // A dataset whose connection is closed tries to open it first.
    Snapshot fresh;
    try {
        Connection->setConnected(true);
        fresh = undisturbed(Connection->handle(), [this] { return readSnapshot(commandText()); });
    } catch (const EDatabaseError& error) {
        // Until a writer has undone another program's unfinished change,
        // the view shows what it showed.
        if (error.Message == unfinishedChange() && lastShown)
            showAgain();
        throw;
    }
    lastShown.reset();
    snapshot = std::move(fresh);
    unfinishedChangeReported = false;
    active = true;
    current = -1;
    currentValues.clear();
    if (snapshot.count <= 0) {
        emit dataSetChanged();
        return;
    }
    std::optional<EDatabaseError> unreadable;
    QStringList first;
    try {
        first = listedRecord(0);
    } catch (const EDatabaseError& error) {
        unreadable = error;
    }
    current = 0;
    currentValues = first;
    emit dataSetChanged();
    if (unreadable && !unreadable->Message.isEmpty())
        throw *unreadable;
}

void TCustomADODataSet::close()
{
    active = false;
    lastShown = Shown{std::move(snapshot), current, std::move(currentValues)};
    snapshot = Snapshot();
    current = -1;
    currentValues.clear();
    emit dataSetChanged();
}

void TCustomADODataSet::showAgain()
{
    snapshot = std::move(lastShown->snapshot);
    current = lastShown->current;
    currentValues = std::move(lastShown->values);
    lastShown.reset();
    active = true;
    unfinishedChangeReported = true;
    emit dataSetChanged();
}

TCustomADODataSet::Snapshot TCustomADODataSet::readSnapshot(const QString& sql) const
{
    sqlite3* db = Connection->handle();
    Snapshot result;
    {
        // Preparing the command as it stands gives the engine's own errors
        // and the names of its columns.
        Statement command(db, sql);
        for (int i = 0; i < command.columns(); ++i)
            result.fieldNames << command.columnName(i);
    }
    checkRequiredFields(result.fieldNames);
    if (!readsRows()) {
        result.count = -1; // counted only if asked
        return result;
    }
    QString table, where, rowIdName;
    const bool byRowId = canReadByRowId(sql, &table, &where, &rowIdName, result.fieldNames);
    if (!byRowId || bookBytes(db) <= wholeBookBudget) {
        try {
            readWhole(result, sql);
            return result;
        } catch (const EDatabaseError&) {
            // A row that cannot be read (a damaged page, more text than a
            // snapshot holds) fails the whole read; by row id, the list
            // still comes and only that record fails when it is shown.
            if (!byRowId)
                throw;
        }
    }
    result.table = table;
    result.rowIdName = rowIdName;
    readByRowId(result, where);
    return result;
}

bool TCustomADODataSet::canReadByRowId(const QString& sql, QString* table, QString* where, QString* rowIdName,
                                       const QStringList& fieldNames) const
{
    const std::optional<SimpleSelect> simple = simpleSelect(sql);
    if (!simple)
        return false;
    sqlite3* db = Connection->handle();
    const long long rootPage = tableRootPage(db, simple->table);
    *rowIdName = freeRowIdName(fieldNames);
    if (rootPage <= 0 || rowIdName->isEmpty() || !scansTableAlone(db, sql, rootPage) ||
        !compiles(db, QStringLiteral("SELECT %1 FROM %2").arg(*rowIdName, quotedName(simple->table))))
        return false;
    *table = simple->table;
    *where = simple->rest;
    return true;
}

void TCustomADODataSet::readWhole(Snapshot& result, const QString& sql) const
{
    sqlite3* db = Connection->handle();
    Statement rows(db, sql);
    result.heldFields = int(result.fieldNames.size());
    result.listedField = indexOf(result.fieldNames, listField);
    result.count = 0;
    result.texts.clear();
    result.textEnds.clear();
    while (rows.step()) {
        if (result.count == maxSnapshotRows)
            tooLarge(QStringLiteral("%1 rows").arg(maxSnapshotRows));
        for (int i = 0; i < result.heldFields; ++i)
            result.append(rows.utf8(i));
        ++result.count;
    }
}

void TCustomADODataSet::readByRowId(Snapshot& result, const QString& where) const
{
    sqlite3* db = Connection->handle();
    // Without an index, as the command itself reads the table: the same rows
    // in the same order, each title from its own row.
    const QString listed = indexOf(result.fieldNames, listField) >= 0 ? quotedName(listField) : QStringLiteral("NULL");
    result.heldFields = 1;
    result.listedField = 0;
    result.count = 0;
    result.texts.clear();
    result.textEnds.clear();
    result.rowIds.clear();
    const ReadTransaction transaction(db);
    Statement rows(db, QStringLiteral("SELECT %1, %2 FROM %3 NOT INDEXED%4")
                           .arg(result.rowIdName, listed, quotedName(result.table), where));
    while (rows.step()) {
        if (result.count == maxSnapshotRows)
            tooLarge(QStringLiteral("%1 rows").arg(maxSnapshotRows));
        result.rowIds.push_back(rows.integer(0));
        result.append(rows.utf8(1));
        ++result.count;
    }
}

void TCustomADODataSet::checkRequiredFields(const QStringList& fieldNames) const
{
    for (const Requirement& need : requirements) {
        if (!fieldNames.contains(need.field, Qt::CaseInsensitive))
            throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(need.control, need.field));
    }
}

int TCustomADODataSet::RecordCount() const
{
    if (!active)
        return 0;
    if (snapshot.count < 0) {
        Statement count(Connection->handle(), QStringLiteral("SELECT count(*) FROM (%1)").arg(commandText()));
        count.step();
        const_cast<Snapshot&>(snapshot).count = int(count.integer(0));
    }
    return snapshot.count;
}

void TCustomADODataSet::First()
{
    moveTo(0);
}

void TCustomADODataSet::Prior()
{
    moveTo(current - 1);
}

void TCustomADODataSet::Next()
{
    moveTo(current + 1);
}

void TCustomADODataSet::Last()
{
    moveTo(RecordCount() - 1);
}

void TCustomADODataSet::moveTo(int row)
{
    if (!active || !readsRows() || snapshot.count == 0)
        return;
    row = qBound(0, row, snapshot.count - 1);
    if (row == current)
        return;
    // Read before anything moves: a record that cannot be read leaves the
    // dataset, and every control bound to it, on the record it showed.
    std::optional<EDatabaseError> notShown;
    QStringList values;
    try {
        values = listedRecord(row);
    } catch (const EDatabaseError& error) {
        if (!error.Message.isEmpty() && error.Message != notListed())
            throw;
        notShown = error;
    }
    setCurrent(row, values);
    if (notShown && !notShown->Message.isEmpty())
        throw *notShown;
}

const QString& TCustomADODataSet::notListed()
{
    static const QString message =
        QStringLiteral("The record is no longer the one listed: another program has changed it, or the book is damaged.");
    return message;
}

// The record of a listed row, checked to be that row. A record that is no
// longer the listed one is shown empty, and says so (notListed); so is a
// record that another program's unfinished change keeps from being read,
// which says so once until the view is reopened (an empty message).
QStringList TCustomADODataSet::listedRecord(int row)
{
    try {
        std::optional<QStringList> values = readRecord(row);
        if (!values)
            throw EDatabaseError(notListed());
        return *values;
    } catch (const EDatabaseError& error) {
        if (error.Message != unfinishedChange())
            throw;
        if (unfinishedChangeReported)
            throw EDatabaseError(QString());
        unfinishedChangeReported = true;
        throw;
    }
}

void TCustomADODataSet::setCurrent(int row, QStringList values)
{
    current = row;
    currentValues = std::move(values);
    emit recordChanged();
}

std::optional<QStringList> TCustomADODataSet::readRecord(int row)
{
    QStringList values;
    if (snapshot.whole()) {
        for (int i = 0; i < snapshot.heldFields; ++i) {
            const QByteArrayView text = snapshot.text(row, i);
            values << QString::fromUtf8(text.data(), text.size());
        }
        return values;
    }
    sqlite3* db = Connection->handle();
    const ShortLockWait briefly(*Connection);
    return undisturbed(db, [&]() -> std::optional<QStringList> {
        const ReadTransaction transaction(db);
        Statement record(db, QStringLiteral("SELECT * FROM %1 WHERE %2 = ?1")
                                 .arg(quotedName(snapshot.table), snapshot.rowIdName));
        record.bind(1, snapshot.rowIds[row]);
        // The row id finds the listed row only while that row keeps its
        // title: another program may have changed or removed it, or given
        // its id to another, and a damaged table may hold two rows of one
        // id. A row changed but for its title is shown as it is now: its
        // title and fields are still one record.
        const int listed = indexOf(snapshot.fieldNames, listField);
        if (!record.step() || (listed >= 0 && record.utf8(listed) != snapshot.text(row, 0)))
            return std::nullopt;
        QStringList values;
        for (int i = 0; i < record.columns(); ++i)
            values << record.text(i);
        return values;
    });
}

int TCustomADODataSet::fieldIndex(const QString& field) const
{
    return indexOf(snapshot.fieldNames, field);
}

QString TCustomADODataSet::FieldText(const QString& field) const
{
    const int index = fieldIndex(field);
    return index >= 0 && index < currentValues.size() ? currentValues[index] : QString();
}

QString TCustomADODataSet::listText(int row) const
{
    if (row < 0 || row >= snapshot.count || snapshot.listedField < 0)
        return {};
    const QByteArrayView text = snapshot.text(row, snapshot.listedField);
    return QString::fromUtf8(text.data(), text.size());
}

// --- TSQLStrings

void TSQLStrings::Clear()
{
    owner->Close();
    lines.clear();
}

void TSQLStrings::Add(const QString& line)
{
    owner->Close();
    lines.append(line);
}

// --- TADOQuery, TADOTable

TADOQuery::TADOQuery(QObject* owner, const QString& name) : TCustomADODataSet(owner, name) {}

TADOTable::TADOTable(QObject* owner, const QString& name) : TCustomADODataSet(owner, name) {}

QString TADOTable::commandText() const
{
    return QStringLiteral("SELECT * FROM ") + quotedName(TableName);
}
