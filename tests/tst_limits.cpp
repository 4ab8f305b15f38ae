// Each bound of the reader at its edge: what lies on the bound is read or
// shown whole, what lies one beyond is refused or cut. The values are those
// the README promises.

#include "BookDirectory.h"
#include "BookFixture.h"
#include "BoxRecorder.h"

#include "platform/DBControls.h"
#include "platform/DisplayText.h"
#include "platform/Events.h"
#include "platform/TADOConnection.h"
#include "platform/TADODataSet.h"
#include "platform/TDataSource.h"

#include <sqlite3.h>

#include <QtTest>

#include <functional>

namespace {

const QChar ellipsis(0x2026);
const QChar breakOpportunity(0x200B);

// Rows 1 .. `count` computed by the engine, each titled with its number.
QString numberedRows(int count)
{
    return QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                          "SELECT x AS kholase, 'q' AS porsesh, 'a' AS pasokh, 'n' AS pavaraghi FROM c")
        .arg(count);
}

// A book larger than what a view holds whole: its records are read by row
// id, from the file, when they are shown.
QString padding()
{
    return QStringLiteral("CREATE TABLE padding (filler); INSERT INTO padding VALUES (zeroblob(%1));")
        .arg(wholeBookBudget + 1024);
}

// One view over the kolliyat table of a test book, with its title list
// and title text.
class View {
public:
    View(const BookSpec& spec, const QString& preparation)
    {
        book = dir.filePath("namaz.mdb");
        if (!writeBook(book, spec) || (!preparation.isEmpty() && !runElsewhere(book, preparation).isEmpty()))
            qFatal("cannot write the test book");
        QDir::setCurrent(dir.path());
        connection.ConnectionString = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=namaz.mdb";
        query.Connection = &connection;
        query.SQL.Add("SELECT * FROM kolliyat");
        source.setDataSet(&query);
        list.bind(&source, "kholase", "titles");
        title.bind(&source, "kholase");
    }

    // As the browser window runs it: an error goes to the error box.
    void run(const std::function<void()>& action) { platform::guarded(action); }

    QTemporaryDir dir;
    QString book;
    TADOConnection connection{nullptr, "ADOConnection1"};
    TADOQuery query{nullptr, "Qkolliyat"};
    TDataSource source{nullptr, "Dqkolliyat"};
    QWidget window;
    TDBGrid list{&window, "DBkolliyat", 0, 0, 300, 200};
    TDBText title{&window, "DBTextkolliyat", 0, 210, 300, 17};
};

// The time the reader's lock waits would have taken, paused for nothing.
int waitedMilliseconds = 0;
int countPause(int milliseconds)
{
    waitedMilliseconds += milliseconds;
    return 0;
}

QString repeated(const QString& text, int times)
{
    return text.repeated(times);
}

} // namespace

class TestLimits : public QObject {
    Q_OBJECT
private slots:
    void rowLimit_data();
    void rowLimit();
    void longRunBreak_data();
    void longRunBreak();
    void paneBounds_data();
    void paneBounds();
    void titleCut_data();
    void titleCut();
    void lockWaits_data();
    void lockWaits();
};

void TestLimits::rowLimit_data()
{
    QTest::addColumn<QString>("preparation"); // what stands for the kolliyat table
    QTest::addColumn<int>("rows");             // what the view holds; 0 when refused

    for (int count : {1000000, 1000001}) {
        const int rows = count == 1000000 ? count : 0;
        QTest::addRow("a view read whole, %d rows", count)
            << "DROP TABLE kolliyat; CREATE VIEW kolliyat AS " + numberedRows(count) + ";" << rows;
        QTest::addRow("a table read by row id, %d rows", count)
            << "DELETE FROM kolliyat; INSERT INTO kolliyat SELECT * FROM (" + numberedRows(count) + ");" + padding()
            << rows;
    }
}

void TestLimits::rowLimit()
{
    QFETCH(QString, preparation);
    QFETCH(int, rows);

    BoxRecorder boxes;
    View view(BookSpec::complete(0), preparation);
    view.run([&] { view.query.Open(); });
    QCOMPARE(boxes.texts(),
             rows ? QStringList() : QStringList{"The query's result is too large: more than 1000000 rows."});
    QCOMPARE(view.list.model()->rowCount(), rows);
    if (rows) {
        QCOMPARE(view.query.listText(rows - 1), QString::number(rows));
        view.run([&] { view.query.Last(); });
        QCOMPARE(view.title.text(), QString::number(rows));
    }
}

// A pane breaks a run of more than 1,000 characters without a space after
// every 1,000 of them, and never inside a character.
void TestLimits::longRunBreak_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    const QString run1000(1000, QChar(0x0646));
    const QString pair = QString::fromUcs4(U"\U0001F54C");
    QTest::newRow("1000 characters") << run1000 << run1000;
    QTest::newRow("1001 characters") << run1000 + "x" << run1000 + breakOpportunity + "x";
    QTest::newRow("2000 characters") << run1000 + run1000 << run1000 + breakOpportunity + run1000;
    QTest::newRow("2001 characters") << run1000 + run1000 + "x"
                                     << run1000 + breakOpportunity + run1000 + breakOpportunity + "x";
    QTest::newRow("1000 after a space") << "x " + run1000 << "x " + run1000;
    QTest::newRow("1000 after a line break") << "x\n" + run1000 << "x\n" + run1000;
    QTest::newRow("a pair of surrogates across the bound")
        << run1000.left(999) + pair + "x" << run1000.left(999) + pair + breakOpportunity + "x";
}

void TestLimits::longRunBreak()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(platform::paneText(text), shown);
}

// A pane lays out at most 2,000,000 characters and 20,000 lines of a
// field, of which at most 5,000 outside the Latin and Arabic scripts;
// beyond, it shows the beginning and an ellipsis. Characters that no font
// draws show as U+FFFD.
void TestLimits::paneBounds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    const QString words = repeated("word ", 400000);
    QTest::newRow("2,000,000 characters") << words << words;
    QTest::newRow("2,000,001 characters") << words + "x" << words + ellipsis;
    const QString pair = QString::fromUcs4(U"\U0001F54C");
    QTest::newRow("a pair of surrogates across the bound")
        << words.left(1999999) + pair << words.left(1999999) + ellipsis;

    const QString lines = repeated("a\n", 19999) + "a";
    QTest::newRow("20,000 lines") << lines << lines;
    QTest::newRow("20,001 lines") << lines + "\nb" << lines + ellipsis;
    QTest::newRow("20,001 lines ended by CR LF") << repeated("a\r\n", 19999) + "a\r\nb" << lines + ellipsis;
    QTest::newRow("20,001 lines ended by CR") << repeated("a\r", 19999) + "a\rb" << lines + ellipsis;
    QTest::newRow("20,000 lines and an empty one") << lines + "\n" << lines + ellipsis;

    // Broken into runs of 1,000 by spaces.
    const auto han = [](int count) {
        QString text;
        for (int i = 0; i < count; ++i)
            text += (i % 1000 == 999 ? QChar(' ') : QChar(char16_t(0x4E00 + i)));
        return text;
    };
    QTest::newRow("5,000 Han characters") << han(5005) << han(5005);
    QTest::newRow("5,001 Han characters") << han(5005) + QChar(0x4E00) << han(5005) + ellipsis;
    QTest::newRow("5,001 characters of another plane")
        << repeated(pair + " ", 5000) + pair << repeated(pair + " ", 5000) + ellipsis;
    QTest::newRow("Persian, Latin, marks and punctuation")
        << repeated("پاسخِ «نماز» — Latin é, ٣ ٪ ﷲ\u200C. ", 50000).left(1000000)
        << repeated("پاسخِ «نماز» — Latin é, ٣ ٪ ﷲ\u200C. ", 50000).left(1000000);

    const QString replacement(QChar(0xFFFD));
    QTest::newRow("controls, private and unassigned characters")
        << QStringLiteral("a") + QChar(0) + "b" + QChar(0x7f) + "c" + QChar(0xE000) + "d" + QChar(0x0378) + "e\tf"
        << "a" + replacement + "b" + replacement + "c" + replacement + "d" + replacement + "e\tf";
    QTest::newRow("a lone surrogate") << QStringLiteral("a") + QChar(0xD800) + "b" << "a" + replacement + "b";
}

void TestLimits::paneBounds()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    const QString actual = platform::paneText(text);
    QCOMPARE(actual.size(), shown.size());
    QVERIFY(actual == shown);
}

// A title shows its first 10,000 characters in the list and above the
// panes, and its first 1,000 in its tooltip.
void TestLimits::titleCut_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("shown");    // characters shown in the list and the title text
    QTest::addColumn<bool>("tipCut"); // whether the tooltip ends in an ellipsis

    QTest::newRow("1,000 characters") << 1000 << 1000 << false;
    QTest::newRow("1,001 characters") << 1001 << 1001 << true;
    QTest::newRow("10,000 characters") << 10000 << 10000 << true;
    QTest::newRow("10,001 characters") << 10001 << 10000 << true;
}

void TestLimits::titleCut()
{
    QFETCH(int, length);
    QFETCH(int, shown);
    QFETCH(bool, tipCut);

    const QString title = repeated("نماز ", length / 5 + 1).left(length);
    View view(BookSpec::complete(0).withRows("kolliyat", {{title, "q", "a", "n"}}), {});
    view.run([&] { view.query.Open(); });
    const QModelIndex cell = view.list.model()->index(0, 0);
    const QString expected = shown < length ? title.left(shown) + ellipsis : title;
    QCOMPARE(cell.data().toString(), expected);
    QCOMPARE(view.title.text(), expected);
    QCOMPARE(cell.data(Qt::ToolTipRole).toString().contains(ellipsis), tipCut);
}

// Another program holds the book locked: opening waits 2 s for it, a move
// 0.2 s, and once one wait has run out, the other statements of the same
// event give up at once. The waits are counted, not waited.
void TestLimits::lockWaits_data()
{
    QTest::addColumn<QString>("actions"); // o: reopen, m: move, e: return to the events
    QTest::addColumn<int>("waited");      // milliseconds

    QTest::newRow("a move") << "m" << 200;
    QTest::newRow("two moves in one event") << "mm" << 200;
    QTest::newRow("moves in two events") << "mem" << 400;
    QTest::newRow("reopening") << "o" << 2000;
    QTest::newRow("a move, then reopening in the same event") << "mo" << 200;
    QTest::newRow("a move, then reopening in the next event") << "meo" << 2200;
}

void TestLimits::lockWaits()
{
    QFETCH(QString, actions);
    QFETCH(int, waited);

    BoxRecorder boxes;
    View view(BookSpec::complete(3), padding());
    view.run([&] { view.query.Open(); });
    QCOMPARE(boxes.texts(), QStringList());
    TADOConnection::setLockPause(countPause);
    waitedMilliseconds = 0;
    {
        const LockHolder other(view.book);
        for (const QChar action : actions) {
            if (action == 'm')
                view.run([&] { view.query.Next(); });
            else if (action == 'o')
                view.run([&] {
                    view.query.Close();
                    view.query.Open();
                });
            else
                QCoreApplication::processEvents();
        }
    }
    TADOConnection::setLockPause(nullptr);
    QCOMPARE(waitedMilliseconds, waited);
    QVERIFY(!boxes.texts().isEmpty());
    QCOMPARE(boxes.texts(), QStringList(boxes.texts().size(), "database is locked."));
}

QTEST_MAIN(TestLimits)
#include "tst_limits.moc"
