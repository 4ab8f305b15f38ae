// The string functions that stand in for the engine's own give the engine's
// results, and one call over megabytes stops once the statement's time is
// up, where the engine's own would run on for minutes.

#include "platform/PersianLike.h"
#include "platform/StatementDeadline.h"
#include "platform/StringFunctions.h"

#include <sqlite3.h>

#include <QtTest>

namespace {

// An in-memory connection, with the engine's functions or ours.
class Connection {
public:
    // With a null `ours` the connection keeps the engine's built-in functions. Otherwise the
    // string functions and the LIKE override are registered over them, and both read the same
    // deadline. A failed registration ends the whole run through qFatal, so no row can quietly
    // compare the built-ins with themselves.
    explicit Connection(const platform::StatementDeadline* ours)
    {
        sqlite3_open(":memory:", &db);
        if (ours && platform::registerStringFunctions(db, ours) != SQLITE_OK)
            qFatal("cannot register the functions");
        if (ours && platform::registerPersianLike(db, ours) != SQLITE_OK)
            qFatal("cannot register like");
    }
    ~Connection() { sqlite3_close(db); }
    // Copying is deleted because each object closes its handle in its destructor, so two copies
    // would close the same handle twice.
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The value of `expression` as the engine quotes it, or its error.
    QString value(const QString& expression) const
    {
        sqlite3_stmt* statement = nullptr;
        // Wrapping the expression in quote() turns every result into SQL-literal text. NULL, a
        // number, a string and a blob then each read differently, so a result of the wrong type
        // fails the comparison even when its characters agree.
        const QByteArray sql = ("SELECT quote(" + expression + ")").toUtf8();
        // A statement that does not prepare yields a message instead of a result. Both connections
        // still return comparable text, and the row passes only if both fail with the same
        // message.
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
            return "cannot prepare: " + QString::fromUtf8(sqlite3_errmsg(db));
        QString result;
        // Only the first row is read. When the step fails, the connection's message follows
        // "error: ", which is how an interrupted call reaches oneCallStopsInTime as "error:
        // interrupted".
        if (sqlite3_step(statement) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        else
            result = "error: " + QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(statement);
        return result;
    }

private:
    sqlite3* db = nullptr;
};

// Each deadline is a callback and a context pointer. neverPassed always answers that time remains,
// so the sameness rows run every call to completion. alreadyPassed answers that time is up at
// every check, so any call that consults it must stop.
const platform::StatementDeadline neverPassed{[](const void*) { return false; }, nullptr};
const platform::StatementDeadline alreadyPassed{[](const void*) { return true; }, nullptr};

} // namespace

class TestEngineFunctions : public QObject {
    Q_OBJECT
private slots:
    void sameAsTheEngines_data();
    void sameAsTheEngines();
    void oneCallStopsInTime_data();
    void oneCallStopsInTime();
};

void TestEngineFunctions::sameAsTheEngines_data()
{
    QTest::addColumn<QString>("expression");
    const auto row = [](const QString& expression) { QTest::newRow(qPrintable(expression)) << expression; };

    // Casting a blob to TEXT keeps its bytes unchanged, so the rows built with this hand the
    // functions text whose bytes the engine never checked.
    const QString invalidUtf8 = "CAST(x'61ff62c3' AS TEXT)";
    // The instr rows cover empty and NULL arguments on either side, blobs, text and the two mixed,
    // numbers turned into text, an embedded NUL character, a repeated needle, and characters
    // outside the Basic Multilingual Plane.
    for (const QString& arguments : QStringList
         {"'abc', 'b'", "'abc', ''", "'', 'a'", "'', ''", "NULL, 'a'", "'a', NULL", "'پاسخ نماز', 'نما'", "'aaa', 'aa'",
          "'abc', 'abcd'", "x'616263', x'63'", "x'616263', 'c'", "'abc', x'63'", "x'00610062', x'62'",
          "'a' || char(0) || 'b', 'b'", "123, 2", "12.5, '.'", invalidUtf8 + ", 'b'", "'😀x😀y', 'y'"})
        row("instr(" + arguments + ")");
    // The replace rows include overlapping occurrences ('aaa' with 'aa'), an empty pattern, a
    // pattern equal to or longer than the text, and NULL in each of the three places.
    for (const QString& arguments : QStringList
         {"'abcabc', 'b', 'XY'", "'aaa', 'aa', 'b'", "'aaaa', 'aa', ''", "'abc', '', 'x'", "NULL, 'a', 'b'",
          "'abc', NULL, 'x'", "'abc', 'b', NULL", "'پاسخ پاسخ', 'اس', '-'", "123, 2, 9", "x'616263', 'b', 'Z'",
          invalidUtf8 + ", 'b', 'c'", "'abc', 'abc', ''", "'ab', 'abc', 'x'"})
        row("replace(" + arguments + ")");
    for (const QString& function : QStringList{"trim", "ltrim", "rtrim"}) {
        for (const QString& arguments : QStringList
             {"'  ab  ', ' '", "'xxabyy', 'xy'", "'abc', ''", "NULL, 'a'", "'abc', NULL", "'ـپاسخـ', 'ـ'",
              "'ééaé', 'é'", "'aaa', 'a'", "123, 1", "'😀a😀', '😀'", invalidUtf8 + ", 'a'",
              "'cabc', 'a' || char(0) || 'c'", "'ab' || char(255), " + invalidUtf8})
            row(function + "(" + arguments + ")");
    }
    // glob takes the pattern first and the text second. These rows cover a ']' first in a set, a
    // '-' at either end, negated and reversed ranges, an unclosed '[', runs of stars before '?',
    // and letter case.
    for (const QString& arguments : QStringList
         {"'a*', 'abc'", "'*c', 'abc'", "'a?c', 'abc'", "'[a-c]x', 'bx'", "'[^a-c]x', 'bx'", "'[]]', '['",
          "'[]]', ']'", "'[^]]', 'a'", "'[a-]', '-'", "'[-a]', '-'", "'[', '['", "'*[b]*', 'abc'", "'*[', 'a'",
          "'A*', 'abc'", "'*', ''", "'?', ''", "'پ*', 'پاسخ'", "'*?', 'a'", "'a*b*c', 'aXbYc'", "'a*b*c', 'aXbYd'",
          "NULL, 'a'", "'a', NULL", "'[z-a]', 'm'", "'**?', 'ab'", "'*?*b', 'ab'", "'*ب', 'پاسخ ب'",
          "'[پ-ی]*', 'سلام'", "'?x', '😀x'", "'a', 'ab'", "'ab', 'a'", "'*a', " + invalidUtf8,
          "'*b*', " + invalidUtf8})
        row("glob(" + arguments + ")");
    // The GLOB operator is run too; the engine hands it to the same glob function with its
    // operands swapped. The printf rows after it pair a thousand "*a" pairs, ending in 'a' or 'b',
    // with 2000 'a's, so the two must also agree on a failure.
    row("'abc' GLOB 'a*'");
    // A thousand stars, each to be given one more character after another.
    for (const char* last : {"a", "b"})
        row(QStringLiteral("glob(replace(printf('%.*c', 1000, 'x'), 'x', '*a') || '%1', printf('%.*c', 2000, 'a'))")
                .arg(last));
    // These two lengths sit either side of 50000, where the engine's default limit on a pattern's
    // length lies. Ours must give the same error for the longer pattern and the same result for
    // the shorter.
    row("glob(printf('%.*c', 50001, '*'), 'a')");
    row("glob(printf('%.*c', 50000, '*'), 'a')");
}

void TestEngineFunctions::sameAsTheEngines()
{
    // Each row opens two fresh in-memory connections, and the one with the built-ins gives the
    // expected value, so no state passes between rows.
    QFETCH(QString, expression);
    const Connection engines(nullptr);
    const Connection ours(&neverPassed);
    QCOMPARE(ours.value(expression), engines.value(expression));
}

// Each call below over the engine's own function would compare millions
// of places with a text of tens of thousands of characters.
void TestEngineFunctions::oneCallStopsInTime_data()
{
    QTest::addColumn<QString>("expression");
    // The subquery builds 4,000,000 'a's. The needle is 40,000 'a's followed by a 'b' that the
    // text never contains. A search that tries each starting place in full compares up to 40,000
    // characters at about four million places before failing.
    const QString a = "(SELECT printf('%.*c', 4000000, 'a'))";
    const QString needle = "printf('%.*c', 40000, 'a') || 'b'";
    QTest::newRow("instr") << "instr(" + a + ", " + needle + ")";
    QTest::newRow("instr of blobs") << "instr(CAST(" + a + " AS BLOB), CAST(" + needle + " AS BLOB))";
    QTest::newRow("replace") << "replace(" + a + ", " + needle + ", 'x')";
    // The trim set is 40,000 'b's and one 'a'. Every character of the text is in the set, but
    // finding it by scanning the set takes 40,000 comparisons per character.
    QTest::newRow("trim") << "trim(" + a + ", printf('%.*c', 40000, 'b') || 'a')";
    QTest::newRow("ltrim") << "ltrim(" + a + ", printf('%.*c', 40000, 'b') || 'a')";
    QTest::newRow("rtrim") << "rtrim(" + a + ", printf('%.*c', 40000, 'b') || 'a')";
    // || binds tighter than GLOB and LIKE, so the pattern is the star or percent sign followed by
    // the whole needle.
    QTest::newRow("glob") << a + " GLOB '*' || " + needle;
    QTest::newRow("glob with a set after the star") << a + " GLOB '*[a]' || " + needle;
    QTest::newRow("like") << a + " LIKE '%' || " + needle;
    // The ESCAPE clause makes the engine call the three-argument form of like, a separate path
    // that must check the deadline too.
    QTest::newRow("like with escape") << a + " LIKE '%' || " + needle + " ESCAPE '!'";
}

void TestEngineFunctions::oneCallStopsInTime()
{
    QFETCH(QString, expression);
    // The deadline reads as passed from the start. The row passes only if the function checks it
    // while working and fails the statement as interrupted; a call that finished would return the
    // quoted value instead.
    const Connection ours(&alreadyPassed);
    QCOMPARE(ours.value(expression), QStringLiteral("error: interrupted"));
}

QTEST_MAIN(TestEngineFunctions)
#include "tst_enginefunctions.moc"
