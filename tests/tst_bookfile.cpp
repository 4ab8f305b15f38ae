// Reading the book file: what loading reports, component by component, for
// every kind of bad book, and the data layer's datasets and bound controls.

#include "BookDirectory.h"
#include "BookFixture.h"
#include "BoxRecorder.h"

#include "Unit1/Publisher.h"
#include "Unit1/Tmain.h"
#include "jamkol/startup.h"
#include "platform/DBControls.h"
#include "platform/Exceptions.h"
#include "platform/TADOConnection.h"
#include "platform/TADODataSet.h"
#include "platform/TDataSource.h"

#include <QtTest>

#include <memory>

namespace {

// The kinds of file that placeBook can put at the book's path. Only Written and WriteAheadLog
// write a book from a spec.
enum class BookKind { Written, WriteAheadLog, Missing, TextFile, EmptyFile, Directory };

// One data row's book. The spec matters only for Written and WriteAheadLog; the other kinds carry
// a default spec that placeBook never reads.
struct Book {
    BookKind kind = BookKind::Written;
    BookSpec spec;
};

Book written(const BookSpec& spec)
{
    return {BookKind::Written, spec};
}

// The default spec is left as it is, because placeBook reads no spec for these kinds.
Book notABook(BookKind kind)
{
    return {kind, {}};
}

// Creates at path the file that the book's kind describes. A failing check here returns from
// placeBook only, so the calling test goes on with whatever was placed, but it is already marked
// failed.
void placeBook(const QString& path, const Book& book)
{
    switch (book.kind) {
    case BookKind::Written:
        QVERIFY(writeBook(path, book.spec));
        break;
    case BookKind::WriteAheadLog: {
        // A book its writer left in write-ahead-log mode: once the writer
        // closes, only the mode in the header remains.
        QVERIFY(writeBook(path, book.spec));
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        break;
    }
    // Nothing is written, so start-up finds no file at the path.
    case BookKind::Missing:
        break;
    case BookKind::TextFile: {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("These are notes, not a book of questions.\nA second line.\n");
        break;
    }
    // Opening for writing and letting QFile close at the end of this scope leaves a file of zero
    // bytes.
    case BookKind::EmptyFile: {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        break;
    }
    // The path becomes a folder that holds a complete book under the same name. Loading can then
    // fail only because the path is a folder, not because a book is missing.
    case BookKind::Directory:
        QVERIFY(QDir().mkdir(path));
        QVERIFY(writeBook(path + "/namaz.mdb", BookSpec::complete(1)));
        break;
    }
}

// The word that viewState prints for a dataset's Active flag.
QString openOrClosed(const TCustomADODataSet* set)
{
    return set->Active() ? QStringLiteral("open") : QStringLiteral("closed");
}

// One line per view: whether its stored query and its query are open, the
// query's count, the rows of its title list and the texts of its title text
// and three panes.
QString viewState(const ViewRow& row)
{
    // Chained arg calls fill the lowest remaining marker in turn: %1 to %3 get the strings, %4 and
    // %5 get the two counts, and %6 to %9 get the texts. For example, "kolliyat: open open, 3
    // rows, 3 listed | kolliyat 1 | kolliyat 1 question | ...".
    return QStringLiteral("%1: %2 %3, %4 rows, %5 listed | %6 | %7 | %8 | %9")
        .arg(row.table, openOrClosed(row.storedQueryTable), openOrClosed(row.query))
        .arg(row.query->RecordCount())
        .arg(row.list->model()->rowCount())
        .arg(row.titleText->text(), row.questionPane->toPlainText(), row.answerPane->toPlainText(),
             row.footnotePane->toPlainText());
}

// What a view shows right after start-up with BookSpec::complete(3), or when
// its query failed to open.
QString expectedViewState(const QString& table, bool storedQueryClosed, bool empty)
{
    // The stored query's state is chosen on its own, because a view's query can stay open while
    // its stored query failed.
    const QString storedQuery = storedQueryClosed ? QStringLiteral("closed") : QStringLiteral("open");
    // For example, expectedViewState("motefareghe", true, true) gives "motefareghe: closed closed,
    // 0 rows, 0 listed |  |  |  | ".
    if (empty)
        return QStringLiteral("%1: %2 closed, 0 rows, 0 listed |  |  |  | ").arg(table, storedQuery);
    // arg replaces every %3 with the first row's title, so "vajeb" gives "vajeb 1" as the title
    // and as the start of each pane's text, with the query open at its first of three rows.
    return QStringLiteral("%1: %2 open, 3 rows, 3 listed | %3 | %3 question | %3 answer | %3 notes")
        .arg(table, storedQuery, table + " 1");
}

// Returns times copies of text; zero or fewer gives an empty list.
QStringList repeated(int times, const QString& text)
{
    QStringList texts;
    for (int i = 0; i < times; ++i)
        texts << text;
    return texts;
}

// Every view query and every stored query of an empty database fails.
QStringList noTablesAnywhere()
{
    // Gives two texts per view, the stored query's failure first and then the table's. queries[i]
    // is paired with tables[i] by index, so both lists must be in the same order and queries at
    // least as long.
    QStringList texts;
    const QStringList tables = bookTables();
    const QStringList queries = bookStoredQueries();
    for (int i = 0; i < tables.size(); ++i)
        texts << "no such table: " + queries[i] + "." << "no such table: " + tables[i] + ".";
    return texts;
}

// A reader of its own over one book, as the browser window's components are.
class Reader {
public:
    // Writes the book into its own temporary folder and makes that folder the process's current
    // directory. A failed write ends the whole run through qFatal instead of failing one test.
    explicit Reader(const BookSpec& spec)
    {
        book = dir.filePath("namaz.mdb");
        if (!writeBook(book, spec))
            qFatal("cannot write the test book");
        QDir::setCurrent(dir.path());
        // Data Source names the book relatively, so it is found only because the current directory
        // was set just above.
        connection.ConnectionString =
            "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=namaz.mdb;Persist Security Info=False";
    }

    // Each call makes a new query named "Qtest" with the connection passed as its owner, adds the
    // lines in order as its SQL and returns it. The caller never deletes it.
    TADOQuery& query(const QStringList& lines)
    {
        auto* made = new TADOQuery(&connection, "Qtest");
        made->Connection = &connection;
        for (const QString& line : lines)
            made->SQL.Add(line);
        return *made;
    }

    // Works the same way as query, but reads the named table or stored query whole through
    // TableName.
    TADOTable& table(const QString& name)
    {
        auto* made = new TADOTable(&connection, "ADOTable1");
        made->Connection = &connection;
        made->TableName = name;
        return *made;
    }

    // Members are destroyed in reverse order of declaration, so the connection goes before the
    // temporary folder is removed.
    QTemporaryDir dir;
    QString book;
    TADOConnection connection{nullptr, "ADOConnection1"};
};

// Numbers rows from 1. For example, titledRows("kolliyat", 2) gives "kolliyat 1" and "kolliyat 2",
// each with " question", " answer" and " notes" texts. A count of 0 gives no rows.
QList<BookRow> titledRows(const QString& table, int count)
{
    QList<BookRow> rows;
    for (int n = 1; n <= count; ++n) {
        const QString title = QStringLiteral("%1 %2").arg(table).arg(n);
        rows.append({title, title + " question", title + " answer", title + " notes"});
    }
    return rows;
}

} // namespace

// Lets Book be the type of a QTest data column in loading_data.
Q_DECLARE_METATYPE(Book)

class TestBookFile : public QObject {
    Q_OBJECT
private slots:
    void loading_data();
    void loading();

    void recordCount_data();
    void recordCount();
    void moves_data();
    void moves();
    void emptyTable();
    void reopenAfterNewText();
    void fieldTexts();
    void closedDataSetShowsEmptyControls();
    void noStatementStaysOpen_data();
    void noStatementStaysOpen();
};

void TestBookFile::loading_data()
{
    QTest::addColumn<Book>("book");
    QTest::addColumn<QStringList>("shown");
    // Lists views, by table, whose stored query must be closed after start-up; emptyViews lists
    // views whose query must be closed and show nothing.
    QTest::addColumn<QStringList>("closedStoredQueries"); // by the table of their view
    QTest::addColumn<QStringList>("emptyViews");

    const QStringList none;
    const QStringList allViews = bookTables();
    // Each entry stands for one message box. loading compares the whole list, so the count must
    // match the boxes shown exactly.
    const QStringList unopened = repeated(15, "unable to open database file.");
    const QStringList notADatabase = repeated(15, "file is not a database.");

    // A good book: no boxes, and every view is open at the first of its three rows.
    QTest::newRow("completeBook") << written(BookSpec::complete(3)) << none << none << none;
    // The connection fails, then every dataset tries it again.
    QTest::newRow("writeAheadLogBook") << Book{BookKind::WriteAheadLog, BookSpec::complete(3)} << none << none << none;
    // A missing file: every stored query stays closed and every view is empty.
    QTest::newRow("missingFile") << notABook(BookKind::Missing) << unopened << allViews << allViews;
    // Nothing reads the stored query, so the view itself works.
    QTest::newRow("missingStoredQuery") << written(BookSpec::complete(3).withoutStoredQuery("Qnamaz"))
                                        << QStringList{"no such table: Qnamaz."} << QStringList{"namaz"} << none;
    // Each box names the control whose field is missing, before the message. Only that one view is
    // empty, and its stored query still opens.
    QTest::newRow("missingTitleField") << written(BookSpec::complete(3).withoutField("motefareghe", "kholase"))
                                       << QStringList{"DBTextmotefar: Field 'kholase' not found."} << none
                                       << QStringList{"motefareghe"};
    QTest::newRow("missingQuestionField") << written(BookSpec::complete(3).withoutField("moghadamat", "porsesh"))
                                          << QStringList{"Memopomoghadamat: Field 'porsesh' not found."} << none
                                          << QStringList{"moghadamat"};
    QTest::newRow("missingAnswerField") << written(BookSpec::complete(3).withoutField("jamkol", "pasokh"))
                                        << QStringList{"Memopajamkol: Field 'pasokh' not found."} << none
                                        << QStringList{"jamkol"};
    QTest::newRow("missingFootnoteField") << written(BookSpec::complete(3).withoutField("vajeb", "pavaraghi"))
                                          << QStringList{"Memomavajeb: Field 'pavaraghi' not found."} << none
                                          << QStringList{"vajeb"};
    QTest::newRow("missingFirstFootnoteField")
        << written(BookSpec::complete(3).withoutField("kolliyat", "pavaraghi"))
        << QStringList{"Memomankolliyat: Field 'pavaraghi' not found."} << none << QStringList{"kolliyat"};
    // The stored query over the missing table fails as well, first.
    QTest::newRow("missingTable") << written(BookSpec::complete(3).withoutTable("motefareghe"))
                                  << QStringList{"no such table: main.motefareghe.", "no such table: motefareghe."}
                                  << QStringList{"motefareghe"} << QStringList{"motefareghe"};
    QTest::newRow("textFile") << notABook(BookKind::TextFile) << notADatabase << allViews << allViews;
    // To SQLite a file of no bytes is a database with no tables.
    QTest::newRow("emptyFile") << notABook(BookKind::EmptyFile) << noTablesAnywhere() << allViews << allViews;
    // Only a regular file is opened.
    QTest::newRow("directory") << notABook(BookKind::Directory)
                               << repeated(15, "The book file is not a regular file.") << allViews << allViews;
}

void TestBookFile::loading()
{
    // The flag is static, so it outlives rows. It is set before anything can fail, so rows after a
    // failing first row are still skipped.
    static bool started = false;
    if (started)
        QSKIP("the program starts once per process: run one row at a time (loading:<row>)");
    started = true;

    QFETCH(Book, book);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, closedStoredQueries);
    QFETCH(QStringList, emptyViews);

    QTemporaryDir dir;
    placeBook(dir.filePath("namaz.mdb"), book);
    // Taken after the book is placed, so the final comparison checks that start-up and shut-down
    // leave the folder exactly as they found it.
    const QStringList before = directoryState(dir.path());
    QVERIFY(QDir::setCurrent(dir.path()));

    // Built before startUp so that boxes shown while starting are among its texts.
    BoxRecorder recorder;
    startUp();

    // Whole lists are compared, so both the order and the number of boxes matter.
    QCOMPARE(recorder.texts(), shown);
    for (const RecordedBox& box : recorder.boxes) {
        QCOMPARE(box.caption, publisherName());
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // The engine's messages are English.
        QCOMPARE(box.direction, Qt::LeftToRight);
    }

    QStringList states, expected;
    // Expected lines are built in the same catalogue order as the views are read.
    for (const ViewRow& row : Unit1::main->views()) {
        states << viewState(row);
        expected << expectedViewState(row.table, closedStoredQueries.contains(row.table),
                                      emptyViews.contains(row.table));
    }
    QCOMPARE(states, expected);

    // Shut down first, so the folder is compared only after the program has let go of the book.
    shutDown();
    QCOMPARE(directoryState(dir.path()), before);
}

void TestBookFile::recordCount_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<int>("count");
    // The title at index count - 1, or an empty string when the query holds no rows.
    QTest::addColumn<QString>("lastListed");

    const QStringList whole{"SELECT *", "FROM kolliyat;"};
    QTest::newRow("empty table") << 0 << whole << 0 << QString();
    QTest::newRow("one row") << 1 << whole << 1 << "kolliyat 1";
    // More rows than a driver fetches in one go.
    QTest::newRow("past a fetch batch") << 300 << whole << 300 << "kolliyat 300";
    // A stored query has no row ids and is read whole.
    QTest::newRow("stored query") << 300 << QStringList{"SELECT * FROM Qkolliyat"} << 300 << "kolliyat 300";
    // Each _ matches exactly one character, so only "kolliyat 200" to "kolliyat 299" match: 100
    // rows. "kolliyat 2" and "kolliyat 20" to "kolliyat 29" are too short.
    QTest::newRow("filtered") << 300 << QStringList{"SELECT * FROM kolliyat where kholase like 'kolliyat 2__' "}
                              << 100 << "kolliyat 299";
    // No title of the form "kolliyat n" holds an x, so nothing matches.
    QTest::newRow("filtered to nothing") << 300 << QStringList{"SELECT * FROM kolliyat where kholase like '%x%'"}
                                         << 0 << QString();
}

void TestBookFile::recordCount()
{
    QFETCH(int, rows);
    QFETCH(QStringList, sql);
    QFETCH(int, count);
    QFETCH(QString, lastListed);

    // An otherwise complete book whose kolliyat table holds exactly rows titled rows.
    Reader reader(BookSpec::complete(0).withRows("kolliyat", titledRows("kolliyat", rows)));
    TADOQuery& query = reader.query(sql);
    // Chooses the field whose values listText returns.
    query.setListField("kholase");
    query.Open();
    QCOMPARE(query.RecordCount(), count);
    // With no rows this asks for index -1 and expects an empty string.
    QCOMPARE(query.listText(count - 1), lastListed);
    // RecNo counts from 0 and is -1 when there is no record.
    QCOMPARE(query.RecNo(), count > 0 ? 0 : -1);
}

void TestBookFile::moves_data()
{
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<QString>("moves"); // F(irst), P(rior), N(ext), L(ast)
    QTest::addColumn<int>("recNo");

    const QStringList table{"SELECT *", "FROM kolliyat;"};
    const QStringList storedQuery{"SELECT * FROM Qkolliyat"};
    // Every move row runs once over the table and once over its stored query, named for example
    // "stored query, Next".
    for (const auto& [source, sql] : {std::pair{"table", table}, std::pair{"stored query", storedQuery}}) {
        // source is captured by value so that each row's name uses the loop's own label.
        const auto row = [source](const char* name) -> QTestData& { return QTest::addRow("%s, %s", source, name); };
        row("Prior on the first row") << sql << "P" << 0;
        row("Next") << sql << "N" << 1;
        // From record 0, four Next moves stop at record 2, the last of BookSpec::complete(3)'s
        // three rows.
        row("Next past the last row") << sql << "NNNN" << 2;
        row("Last, then Next") << sql << "LN" << 2;
        row("Last, then Prior") << sql << "LP" << 1;
        row("First from the last row") << sql << "LF" << 0;
        // Goes 0, 1, 2, 1, 0, and the last Prior stays at 0.
        row("Prior back to the first row") << sql << "NNPPP" << 0;
    }
}

void TestBookFile::moves()
{
    QFETCH(QStringList, sql);
    QFETCH(QString, moves);
    QFETCH(int, recNo);

    Reader reader(BookSpec::complete(3));
    TADOQuery& query = reader.query(sql);
    query.Open();
    // Letters other than F, P, N and L fall through the switch and do nothing.
    for (const QChar move : moves) {
        switch (move.toLatin1()) {
        case 'F': query.First(); break;
        case 'P': query.Prior(); break;
        case 'N': query.Next(); break;
        case 'L': query.Last(); break;
        }
    }
    QCOMPARE(query.RecNo(), recNo);
    // Titles count from 1, so record 2 shows "kolliyat 3".
    QCOMPARE(query.FieldText("kholase"), QStringLiteral("kolliyat %1").arg(recNo + 1));
}

void TestBookFile::emptyTable()
{
    Reader reader(BookSpec::complete(0));
    TADOQuery& query = reader.query({"SELECT *", "FROM kolliyat;"});
    query.Open();
    // The spy is attached after Open, so it counts only the moves below. None of them may report a
    // change on an empty set.
    QSignalSpy moved(&query, &TCustomADODataSet::recordChanged);
    query.Next();
    query.Last();
    query.Prior();
    query.First();
    QVERIFY(query.Active());
    QVERIFY(query.IsEmpty());
    QCOMPARE(query.RecNo(), -1);
    QCOMPARE(query.FieldText("kholase"), QString());
    QCOMPARE(moved.count(), 0);
}

void TestBookFile::reopenAfterNewText()
{
    Reader reader(BookSpec::complete(3));
    TADOQuery& query = reader.query({"SELECT *", "FROM kolliyat;"});
    query.Open();
    query.Last();
    // Opening what is open changes nothing, not even the current record.
    query.Open();
    QCOMPARE(query.RecNo(), 2);

    // Clearing the SQL must close the query, leaving no count and no field text.
    query.SQL.Clear();
    QVERIFY(!query.Active());
    QCOMPARE(query.RecordCount(), 0);
    QCOMPARE(query.FieldText("kholase"), QString());
    // Close is called on a query that is already closed here.
    query.Close();
    // '%2' matches titles ending in 2, so only "kolliyat 2" of the three.
    query.SQL.Add("SELECT * FROM kolliyat where kholase like '%2' ");
    query.Open();
    QCOMPARE(query.RecordCount(), 1);
    QCOMPARE(query.FieldText("kholase"), "kolliyat 2");

    // The SQL is changed while the query is closed. After Next, a Close and Open must bring it
    // back to record 0.
    query.SQL.Clear();
    query.SQL.Add("SELECT * FROM kolliyat ");
    query.Open();
    query.Next();
    query.Close();
    query.Open();
    QCOMPARE(query.RecordCount(), 3);
    QCOMPARE(query.RecNo(), 0);
    QCOMPARE(query.FieldText("kholase"), "kolliyat 1");
}

void TestBookFile::fieldTexts()
{
    // Holds quotes, a CRLF line break, a percent sign and an empty footnote, each of which must
    // come back unchanged.
    const BookRow second{"عنوان 'دوم'", "پرسش\r\nدو سطر", "پاسخ 100% درست", ""};
    Reader reader(BookSpec::complete(0).withRows("kolliyat", {titledRows("kolliyat", 1).first(), second}));
    // The same checks run over the table and over its stored query.
    for (const QString& table : {"kolliyat", "Qkolliyat"}) {
        TADOQuery& query = reader.query({"SELECT * FROM " + table});
        query.Open();
        query.Next();
        QCOMPARE(query.FieldText("kholase"), second.kholase);
        QCOMPARE(query.FieldText("porsesh"), second.porsesh);
        // The upper-case name must find the same field, and an unknown name gives an empty string.
        QCOMPARE(query.FieldText("PASOKH"), second.pasokh);
        QCOMPARE(query.FieldText("pavaraghi"), QString());
        QCOMPARE(query.FieldText("nosuchfield"), QString());
        query.Prior();
        QCOMPARE(query.FieldText("pasokh"), "kolliyat 1 answer");
    }
}

void TestBookFile::closedDataSetShowsEmptyControls()
{
    Reader reader(BookSpec::complete(3));
    TADOQuery& query = reader.query({"SELECT *", "FROM kolliyat;"});
    // Declared after the reader and before the controls, so the controls are destroyed first, then
    // the source, and the query's connection last.
    TDataSource source(nullptr, "Dqkolliyat");
    source.setDataSet(&query);
    QWidget window;
    TDBText title(&window, "DBTextkolliyat", 0, 0, 200, 17);
    TDBMemo answer(&window, "Memopakolliyat", 0, 20, 200, 100);
    TDBGrid list(&window, "DBkolliyat", 0, 130, 200, 100);
    title.bind(&source, "kholase");
    answer.bind(&source, "pasokh");
    list.bind(&source, "kholase", "titles");
    const auto shown = [&] {
        return QStringList{title.text(), answer.toPlainText(), QString::number(list.model()->rowCount())};
    };

    QCOMPARE(shown(), (QStringList{"", "", "0"}));
    query.Open();
    query.Last();
    QCOMPARE(shown(), (QStringList{"kolliyat 3", "kolliyat 3 answer", "3"}));
    query.Close();
    QCOMPARE(shown(), (QStringList{"", "", "0"}));
    query.Open();
    // Reopening starts again at record 0, and the list fills again.
    QCOMPARE(shown(), (QStringList{"kolliyat 1", "kolliyat 1 answer", "3"}));
}

void TestBookFile::noStatementStaysOpen_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("writer");

    // The probe itself: a live statement holds a shared lock and the writer fails.
    QTest::newRow("a statement left open on purpose") << "live statement" << "database is locked";
    QTest::newRow("after opening") << "opened" << QString();
    QTest::newRow("after moving through the rows") << "moved" << QString();
    QTest::newRow("after counting a stored query") << "counted" << QString();
    QTest::newRow("after a failed open") << "failed" << QString();
}

void TestBookFile::noStatementStaysOpen()
{
    QFETCH(QString, state);
    QFETCH(QString, writer);

    Reader reader(BookSpec::complete(3));
    TADOQuery& query = reader.query({"SELECT *", "FROM kolliyat;"});
    // Every row opens the view query first, so the "opened" row needs no further step.
    query.Open();
    sqlite3_stmt* live = nullptr;
    if (state == "live statement") {
        // A raw statement on the same connection, stepped once to a row so that it stays mid-read.
        sqlite3_prepare_v2(reader.connection.handle(), "SELECT * FROM kolliyat", -1, &live, nullptr);
        QCOMPARE(sqlite3_step(live), SQLITE_ROW);
    } else if (state == "moved") {
        query.Last();
        query.Prior();
    } else if (state == "counted") {
        TADOTable& table = reader.table("Qkolliyat");
        table.Open();
        QCOMPARE(table.RecordCount(), 3);
    } else if (state == "failed") {
        TADOQuery& broken = reader.query({"SELECT * FROM nowhere"});
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, broken.Open());
    }
    // sqlite3_next_stmt with null returns the connection's first statement that is still
    // unfinalized. This checks that none is left, except in the probe row, which keeps one on
    // purpose.
    if (!live)
        QCOMPARE(sqlite3_next_stmt(reader.connection.handle(), nullptr), nullptr);

    // writeExclusively's result is compared with the expected error text, which is empty where the
    // write must succeed.
    QCOMPARE(writeExclusively(reader.book, "kolliyat"), writer);
    // sqlite3_finalize on a null statement does nothing, so this runs in every row.
    sqlite3_finalize(live);
    if (writer.isEmpty()) {
        // The snapshot keeps what it read until the query is opened again.
        QCOMPARE(query.RecordCount(), 3);
        query.Close();
        query.Open();
        // The exclusive write left a fourth row, and it shows only once the query is closed and
        // reopened.
        QCOMPARE(query.RecordCount(), 4);
    }
}

// Creates the application and runs every private slot in the order of declaration.
QTEST_MAIN(TestBookFile)
#include "tst_bookfile.moc"
