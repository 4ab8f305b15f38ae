// The real browser window, in this process, against another program that
// writes the book without pause (nivara-stresswriter), and a third that now
// and then renames a copy over the book: the window steps, clicks,
// switches, filters, cancels and searches at random. After every
// action the list's current title, the title text and the panes belong to
// one version of one row (or the record is shown empty), and after every
// reopening with the writer paused the view lists what the book now holds.

#include "BookDirectory.h"
#include "BookFixture.h"
#include "BoxRecorder.h"

#include "Unit1/Tmain.h"
#include "jamkol/startup.h"
#include "platform/DBControls.h"
#include "platform/Events.h"
#include "platform/TADODataSet.h"

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

#include <filesystem>
#include <system_error>

namespace {

constexpr qint64 runMilliseconds = 65'000;

// "r17 v3": a row's name and version, which every field of the row begins with.
QString rowVersion(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[rn]\\d+ v\\d+"));
    return pattern.match(text).captured(0);
}

QList<BookRow> versionedRows(int count)
{
    QList<BookRow> rows;
    for (int i = 1; i <= count; ++i) {
        const QString name = QStringLiteral("r%1 v1").arg(i);
        rows.append({name, name + " question", name + " answer", name + " notes"});
    }
    return rows;
}

// The writer process, started again whenever it stopped dead.
class Writer {
public:
    Writer(QString book, QString controls) : book(std::move(book)), controls(std::move(controls)) { start(); }
    ~Writer()
    {
        process.kill();
        process.waitForFinished();
    }
    void keepRunning()
    {
        if (process.state() == QProcess::NotRunning) {
            ++restarts;
            start();
        }
    }
    // Returns once the writer holds nothing and writes nothing.
    bool pause()
    {
        QFile(pauseRequest()).open(QIODevice::WriteOnly);
        QElapsedTimer clock;
        clock.start();
        while (!QFile::exists(paused()) && !clock.hasExpired(10000)) {
            keepRunning();
            QTest::qWait(2);
        }
        return QFile::exists(paused());
    }
    // Returns once the writer has seen that it may write again: until then
    // it still says it is paused, and the next pause would take that word
    // while the writer goes on to its next write.
    bool resume()
    {
        QFile::remove(pauseRequest());
        QElapsedTimer clock;
        clock.start();
        while (QFile::exists(paused()) && !clock.hasExpired(10000)) {
            keepRunning();
            QTest::qWait(1);
        }
        return !QFile::exists(paused());
    }
    int restarts = 0;

private:
    QString pauseRequest() const { return controls + "/pause"; }
    QString paused() const { return controls + "/paused"; }
    void start()
    {
        // What a writer that is gone said no longer holds for this one.
        QFile::remove(paused());
        process.start(QCoreApplication::applicationDirPath() + "/nivara-stresswriter",
                      {book, QString::number(QRandomGenerator::global()->generate()), pauseRequest(), paused()});
        process.waitForStarted();
    }
    QString book, controls;
    QProcess process;
};

#ifndef Q_OS_WIN
// While the writer rests, another program writes a copy of the book and
// renames it over the book, as updaters do; the old log and index go with
// the old book.
void replaceByRename(const QString& book)
{
    const QString copy = book + ".new";
    sqlite3 *from = nullptr, *to = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(book).constData(), &from, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_open(QFile::encodeName(copy).constData(), &to), SQLITE_OK);
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    QVERIFY(backup);
    QCOMPARE(sqlite3_backup_step(backup, -1), SQLITE_DONE);
    sqlite3_backup_finish(backup);
    QCOMPARE(sqlite3_exec(to, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(to);
    sqlite3_close(from);
    QFile::remove(book + "-wal");
    QFile::remove(book + "-shm");
    std::error_code error;
    std::filesystem::rename(QFileInfo(copy).filesystemFilePath(), QFileInfo(book).filesystemFilePath(), error);
    QVERIFY2(!error, error.message().c_str());
}
#endif

void handle(Tmain& window, const char* handler)
{
    platform::guarded([&] { QMetaObject::invokeMethod(&window, handler); });
}

// The list's current title, the title text and the panes of a view belong
// to one row version; a record shown empty under its title is allowed.
QString inconsistency(const ViewRow& view)
{
    const QModelIndex current = view.list->currentIndex();
    if (!current.isValid())
        return {};
    const QString listed = current.data().toString();
    const QString version = rowVersion(listed);
    if (version.isEmpty())
        return {};
    const QString title = view.titleText->text();
    const QStringList panes{view.questionPane->toPlainText(), view.answerPane->toPlainText(),
                            view.footnotePane->toPlainText()};
    const bool empty = title.isEmpty() && panes.join(QString()).isEmpty();
    bool same = title == listed;
    for (const QString& pane : panes)
        same = same && rowVersion(pane) == version;
    if (empty || same)
        return {};
    return QStringLiteral("%1: listed \"%2\", title \"%3\", panes \"%4\"")
        .arg(view.table, listed, title, panes.join(" | ").left(200));
}

} // namespace

class TestStress : public QObject {
    Q_OBJECT
private slots:
    void writerAndWindow_data();
    void writerAndWindow();
};

void TestStress::writerAndWindow_data()
{
    QTest::addColumn<bool>("large");
    QTest::newRow("smallBook") << false;
    // Held as titles and row ids, its records read when shown.
    QTest::newRow("largeBook") << true;
}

void TestStress::writerAndWindow()
{
    static bool started = false;
    if (started)
        QSKIP("the program starts once per process: run one row at a time");
    started = true;
    QFETCH(bool, large);

    QTemporaryDir folder, controls;
    const QString book = folder.filePath("namaz.mdb");
    QVERIFY(writeBook(book, BookSpec::complete(3)
                                .withRows("kolliyat", versionedRows(40))
                                .withRows("jamkol", versionedRows(40))));
    if (large) {
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(book).constData(), &db), SQLITE_OK);
        const QByteArray padding = QStringLiteral("CREATE TABLE padding (filler); INSERT INTO padding VALUES (zeroblob(%1));")
                                       .arg(wholeBookBudget + 1024)
                                       .toUtf8();
        QCOMPARE(sqlite3_exec(db, padding.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    QVERIFY(QDir::setCurrent(folder.path()));

    BoxRecorder boxes;
    startUp();
    QVERIFY(Unit1::main);
    Tmain& window = *Unit1::main;
    window.show();
    Writer writer(book, controls.path());

    const char* moves[] = {"SpeedButton1Click", "SpeedButton2Click", "SpeedButton3Click", "SpeedButton4Click"};
    const char* switches[] = {"Label1Click", "Label3Click", "Label1Click", "SpeedButton10Click"};
    QRandomGenerator& random = *QRandomGenerator::global();
    QLineEdit* filter = window.findChild<QLineEdit*>("Edit1");
    QLineEdit* search = window.findChild<QLineEdit*>("ebarat");
    int actions = 0, reopenChecks = 0, replacements = 0;
    QElapsedTimer clock;
    clock.start();
    while (!clock.hasExpired(runMilliseconds)) {
        writer.keepRunning();
        const bool paused = random.bounded(10) == 0;
        if (paused)
            QVERIFY(writer.pause());
#ifndef Q_OS_WIN
        // Windows refuses to rename a file over one that is open.
        if (paused && random.bounded(4) == 0) {
            replaceByRename(book);
            ++replacements;
        }
#endif
        ViewRow* before = window.currentView();
        bool reopened = false;
        switch (random.bounded(10)) {
        case 0:
        case 1:
        case 2:
            handle(window, moves[random.bounded(4)]);
            break;
        case 3:
            if (ViewRow* view = window.currentView(); view && view->list->model()->rowCount() > 0)
                view->list->setCurrentIndex(view->list->model()->index(
                    int(random.bounded(quint32(view->list->model()->rowCount()))), 0));
            break;
        case 4:
            handle(window, switches[random.bounded(4)]);
            break;
        case 5:
        case 6:
            filter->setText(random.bounded(2) ? QStringLiteral("v") : QStringLiteral("r%1").arg(random.bounded(9)));
            handle(window, "Edit1Change");
            reopened = before && before->isCategory();
            break;
        case 7:
            handle(window, "SpeedButton5Click");
            reopened = before && before->isCategory();
            break;
        default:
            handle(window, "SpeedButton8Click");
            search->setText(random.bounded(2) ? QStringLiteral("answer") : QStringLiteral("question"));
            handle(window, "SpeedButton9Click");
            reopened = true;
        }
        QCoreApplication::processEvents();
        ++actions;
        for (const ViewRow& view : window.views()) {
            const QString fault = inconsistency(view);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
        // A view reopened while the writer rested lists the book as it is.
        ViewRow* view = window.currentView();
        if (paused && reopened && view) {
            QStringList listed;
            for (int row = 0; row < view->list->model()->rowCount(); ++row)
                listed << view->list->model()->index(row, 0).data().toString();
            QCOMPARE(listed, titlesReturnedBy(book, view->query->SQL.Text()));
            ++reopenChecks;
        }
        if (paused)
            QVERIFY(writer.resume());
    }
    qInfo("%d actions, %d reopenings checked against the book, %d replacements by rename, %d writer restarts, "
          "%lld boxes",
          actions, reopenChecks, replacements, writer.restarts, qint64(boxes.texts().size()));
    QVERIFY(reopenChecks > 0);
}

QTEST_MAIN(TestStress)
#include "tst_stress.moc"
