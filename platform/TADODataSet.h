#pragma once
// Datasets over the connection. Opening reads a snapshot, as a static cursor
// does, and holds no statement or transaction open afterwards, since a live
// one would keep a shared lock on the book. The rows are those the dataset's
// own command returns, in the engine's order.
//
// A small book is held whole: every field of every row, so each record is
// shown as it was read, whatever other programs write meanwhile, and a move
// never touches the file. A larger book, or one whose rows cannot all be
// read, is held as the row id and the listed field of each row; the current
// record's other fields are read by row id when it becomes current, so
// memory does not grow with the answers. A record read later is shown only
// when it still carries the listed title: another program may write
// elsewhere in the book, but a row whose title it changed or that it
// removed, or a damaged table's second row of the same id, shows empty with
// an error.
//
// A read that another program's write-ahead-log writer passed under is read
// again (see ReadOnlyBookVfs.h).

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

#include <optional>

class TADOConnection;
class TDataSource;
struct sqlite3;
struct sqlite3_stmt;

// The engine's message for its last error on `db`, in clear words where the
// engine's own would mislead.
QString engineErrorText(sqlite3* db);

enum class TCursorType { ctStatic };

// What one snapshot may hold. No real book comes near them; a crafted one
// (computed titles of many megabytes, an endless recursive view) meets them
// within seconds and its dataset fails to open with an error.
constexpr int maxSnapshotRows = 1'000'000;
constexpr qsizetype maxSnapshotBytes = qsizetype(128) << 20;
// A book whose file is no larger than this is held whole.
constexpr qsizetype wholeBookBudget = qsizetype(32) << 20;

class TCustomADODataSet : public QObject {
    Q_OBJECT
public:
    TCustomADODataSet(QObject* owner, const QString& name);

    TADOConnection* Connection = nullptr;
    TCursorType CursorType = TCursorType::ctStatic;

    bool Active() const { return active; }
    // Opening runs the command and throws EDatabaseError on failure; setting
    // the value the dataset already has does nothing. A reopening that
    // another program's unfinished change keeps from reading leaves the
    // dataset open on what it showed before it was closed. When the rows were
    // read but the first record cannot be, the dataset opens on it shown
    // empty and then throws, so the list stays and the error is reported.
    void setActive(bool value);
    void Open() { setActive(true); }
    void Close() { setActive(false); }

    // Cursor moves. Prior on the first row and Next on the last stay put.
    // A record that cannot be read throws and leaves the current record
    // where it was.
    void First();
    void Prior();
    void Next();
    void Last();
    void moveTo(int row);

    int RecordCount() const;
    // The current row, counted from 0; -1 when closed or empty.
    int RecNo() const { return current; }
    bool IsEmpty() const { return RecordCount() == 0; }

    // A field of the current record as text; empty when there is none.
    QString FieldText(const QString& field) const;
    // The listed field of a row, for the title list.
    QString listText(int row) const;

    // Bound controls declare what they need: a field that must exist when
    // the dataset opens, and the one field a title list shows for every row.
    void requireField(const QString& field, const QString& control);
    void setListField(const QString& field);

signals:
    void dataSetChanged(); // opened or closed
    void recordChanged();  // the current record moved

protected:
    virtual QString commandText() const = 0;
    // A table opened only to prove it exists reads no rows.
    virtual bool readsRows() const { return true; }

private:
    // Every field of every row (whole), or the listed field of every row
    // beside its row id; texts as the engine gives them (UTF-8), end to end,
    // with 64-bit offsets.
    struct Snapshot {
        QStringList fieldNames;
        int count = 0;
        int heldFields = 0;       // per row: every field, or only the listed one
        int listedField = -1;     // among the held fields
        QByteArray texts;
        std::vector<qsizetype> textEnds;
        // Set when rows are read by row id.
        QString table, rowIdName;
        std::vector<long long> rowIds;
        bool whole() const { return table.isEmpty(); }
        QByteArrayView text(int row, int field) const;
        void append(QByteArrayView text);
    };

    void open();
    void close();
    void showAgain();
    Snapshot readSnapshot(const QString& sql) const;
    bool canReadByRowId(const QString& sql, QString* table, QString* where, QString* rowIdName,
                        const QStringList& fieldNames) const;
    void readByRowId(Snapshot& snapshot, const QString& where) const;
    void readWhole(Snapshot& snapshot, const QString& sql) const;
    void checkRequiredFields(const QStringList& fieldNames) const;
    std::optional<QStringList> readRecord(int row);
    QStringList listedRecord(int row);
    static const QString& notListed();
    void setCurrent(int row, QStringList values);
    int fieldIndex(const QString& field) const;

    struct Requirement {
        QString field, control;
    };
    QList<Requirement> requirements;
    QString listField;

    bool active = false;
    Snapshot snapshot;
    // What the dataset showed when it was last closed, until it opens again.
    struct Shown {
        Snapshot snapshot;
        int current = -1;
        QStringList values;
    };
    std::optional<Shown> lastShown;
    bool unfinishedChangeReported = false;
    int current = -1;
    QStringList currentValues;
};

// The lines of a query's command. Changing them closes the query.
class TSQLStrings {
public:
    explicit TSQLStrings(TCustomADODataSet* owner) : owner(owner) {}
    void Clear();
    void Add(const QString& line);
    QString Text() const { return lines.join(QLatin1Char('\n')); }
    const QStringList& Lines() const { return lines; }

private:
    TCustomADODataSet* owner;
    QStringList lines;
};

class TADOQuery : public TCustomADODataSet {
    Q_OBJECT
public:
    TADOQuery(QObject* owner, const QString& name);

    TSQLStrings SQL{this};
    // The master data source; the program's queries have no parameters, so
    // it selects nothing.
    TDataSource* DataSource = nullptr;

protected:
    QString commandText() const override { return SQL.Text(); }
};

class TADOTable : public TCustomADODataSet {
    Q_OBJECT
public:
    TADOTable(QObject* owner, const QString& name);
    QString TableName;

protected:
    QString commandText() const override;
    bool readsRows() const override { return false; }
};
