// Find in the answer: which dialog each view opens, the search step's
// arithmetic over the answer as shown (every line break counted as CR LF),
// the messages, and where a continued search may continue.

#include "BookFixture.h"
#include "Unit1/Tmain.h"
#include "jamkol/startup.h"
#include "platform/DBControls.h"
#include "platform/MessageBoxes.h"
#include "platform/TADODataSet.h"
#include "platform/TFindDialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One intercepted message box, holding what the find messages are checked against.
struct Box {
    QString title, text;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
};

// One click on Find Next: the find text typed, then LastFoundPos and the
// pane's selection (a line break counts one there), or the message.
struct Click {
    QString findText;
    // Counted from 1 over the answer as shown, with every line break as two characters, while
    // paneStart counts from 0 with a break as one. In "first\r\nsecond\r\nthe word", "word" is at
    // 20 here (5 + 2 + 6 + 2 + 4 + 1) and at 17 in the pane (5 + 1 + 6 + 1 + 4).
    int lastFoundPos = 0;
    int paneStart = 0;
    int paneLength = 0;
    // An empty message means a match is expected; otherwise a box with this text is expected and
    // the selection must stay as it was.
    QString message;
};

Click found(const QString& findText, int lastFoundPos, int paneStart, int paneLength)
{
    return {findText, lastFoundPos, paneStart, paneLength, {}};
}

// A failed click expects LastFoundPos back at 0, so the next search starts from the beginning; in
// "abcabc" the fourth click finds "bc" at 2 again.
Click notFound(const QString& findText, const QString& message)
{
    return {findText, 0, 0, 0, message};
}

// In the cases this message follows a click that began with LastFoundPos at 0, and
// continuedMessage follows one that began after an earlier match. In "quotes", the failed "'no'"
// resets the position, so "\"nope\"" gets this one.
QString firstSearchMessage(const QString& findText)
{
    return QStringLiteral("Could not find \"%1\" in Memo1.").arg(findText);
}

QString continuedMessage(const QString& findText)
{
    return QStringLiteral("There are no further occurences of \"%1\" in Memo1.").arg(findText);
}

// One record of the kolliyat table: its name, its stored answer, the dialog's options, and the
// clicks made on it in order.
struct FindCase {
    const char* name;
    // Stored line breaks may be CR LF, LF or CR, and the three third-line cases expect the same
    // positions for each.
    QString answer; // as the book stores it
    TFindOptions options;
    QList<Click> clicks;
};

// 63 copies of a four-letter word plus three letters give 255 characters, the length the find box
// keeps.
const QString longFindText = QString(QStringLiteral("نماز")).repeated(63) + QStringLiteral("abc");
// Contains U+200C between its two parts, 8 characters in all. In the cases, searching for it does
// not match the same word written without U+200C, and the reverse.
const QString zwnjWord = QStringLiteral("می\u200Cخواند");
const QString persian = QStringLiteral("نماز صبح دو رکعت و نماز مغرب سه رکعت است");

// Each case is one record of kolliyat, in this order.
const QList<FindCase>& findCases()
{
    // Static, so initTestCase, which writes the records, and findCases_data, which names the rows,
    // see one list in one order; a case's index is its record number. In "changed find text", the
    // continued search for "cdef" begins beyond 3, where "cdef" starts, so it fails, resets, and
    // the next click finds it.
    static const QList<FindCase> cases = {
        {"abcabc", "abcabc", frDown,
         {found("bc", 2, 1, 2), found("bc", 5, 4, 2), notFound("bc", continuedMessage("bc")), found("bc", 2, 1, 2)}},
        {"overlapping matches are skipped", "aaaa", frDown,
         {found("aa", 1, 0, 2), found("aa", 3, 2, 2), notFound("aa", continuedMessage("aa")), found("aa", 1, 0, 2)}},
        {"third line, stored CR LF", "first\r\nsecond\r\nthe word", frDown,
         {found("word", 20, 17, 4), notFound("word", continuedMessage("word"))}},
        {"third line, stored LF", "first\nsecond\nthe word", frDown, {found("word", 20, 17, 4)}},
        {"third line, stored CR", "first\rsecond\rthe word", frDown, {found("word", 20, 17, 4)}},
        {"every line in turn", "word\r\nword\r\nword", frDown,
         {found("word", 1, 0, 4), found("word", 7, 5, 4), found("word", 13, 10, 4),
          notFound("word", continuedMessage("word"))}},
        {"across a line break", "ab\r\ncd", frDown, {found("b\r\nc", 2, 1, 3)}},
        {"quotes", "he said \"yes\" and 'no'", frDown,
         {found("\"yes\"", 9, 8, 5), found("'no'", 19, 18, 4), notFound("'no'", continuedMessage("'no'")),
          notFound("\"nope\"", firstSearchMessage("\"nope\""))}},
        {"changed find text continues after the old match", "abcdefabc", frDown,
         {found("abc", 1, 0, 3), notFound("cdef", continuedMessage("cdef")), found("cdef", 3, 2, 4)}},
        {"Persian letters", persian, frDown,
         {found("رکعت", 13, 12, 4), found("رکعت", 33, 32, 4), notFound("رکعت", continuedMessage("رکعت"))}},
        {"with ZWNJ", zwnjWord + " و میخواند", frDown,
         {found(zwnjWord, 1, 0, 8), notFound(zwnjWord, continuedMessage(zwnjWord))}},
        {"without ZWNJ", zwnjWord + " و میخواند ", frDown, {found("میخواند", 12, 11, 7)}},
        {"no-break space", "x\u00A0y word", frDown, {found("\u00A0y", 2, 1, 2)}},
        {"letter case counts with match case off", "Word word", frDown,
         {found("word", 6, 5, 4), notFound("word", continuedMessage("word"))}},
        {"direction up still searches forward", "abcabcx", TFindOptions(),
         {found("bc", 2, 1, 2), found("bc", 5, 4, 2)}},
        {"whole word on still finds inside a word", "prayers", frDown | frWholeWord, {found("pray", 1, 0, 4)}},
        {"255-character find text", "-" + longFindText + "-", frDown, {found(longFindText, 2, 1, 255)}},
        {"empty answer", "", frDown,
         {notFound("x", firstSearchMessage("x")), notFound("x", firstSearchMessage("x"))}},
        {"nowhere in the answer", "abc", frDown,
         {notFound("z", firstSearchMessage("z")), notFound("z", firstSearchMessage("z"))}},
    };
    return cases;
}

// A selection read back as the text's characters: a line break is CR LF.
QString selectedText(const QPlainTextEdit* pane)
{
    // selectedText reports a line break as U+2029. Turning it into CR LF lets a selection compare
    // with a find text such as "b\r\nc".
    return pane->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1String("\r\n"));
}

QPair<int, int> selection(const QPlainTextEdit* pane)
{
    const QTextCursor cursor = pane->textCursor();
    // Start and length in the pane's own count, where a line break is one position.
    return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

// How the test leaves the found match before it searches again.
enum class Move { OtherRecord, OtherView, AwayAndBack, OtherRecordAndBack };

} // namespace

Q_DECLARE_METATYPE(Move)

class FindTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void findCases_data();
    void findCases();
    void dialogOfEachView_data();
    void dialogOfEachView();
    void continuesOnlyInTheSameText_data();
    void continuesOnlyInTheSameText();
    void focus_data();
    void focus();
    void findDialog();
    void findDialogEvent();
    void findDialogRightToLeftBesideTheAnswer();
    void findDialogsGoWithTheBrowser();

private:
    // Null when no view has created a dialog of that name yet.
    TFindDialog* dialog(const char* name) const { return browser()->findChild<TFindDialog*>(QLatin1String(name)); }
    static Tmain* browser() { return Unit1::main; }
    ViewRow& row(const char* table) const { return browser()->view(QLatin1String(table)); }
    // Opens the current view's dialog with "جستجو در متن", types the text
    // and clicks Find Next.
    void findInCurrentView(const QString& findText);
    void click(TFindDialog* dialog, const QString& findText);

    QTemporaryDir dir;
    QList<Box> boxes;
};

void FindTest::initTestCase()
{
    // The kolliyat records are the find cases, in order. moghadamat, vajeb and namaz get fixed
    // answers for the continuation, dialog and focus tests.
    BookSpec book = BookSpec::complete(3);
    QList<BookRow> rows;
    for (const FindCase& findCase : ::findCases())
        rows.append({QString::fromLatin1(findCase.name), "question", findCase.answer, "notes"});
    book.withRows("kolliyat", rows);
    book.withRows("moghadamat", {{"first", "q", "xxxxxxxxxx word word", "n"}, {"second", "q", "word first", "n"}});
    book.withRows("vajeb", {{"only", "q", "word in vajeb", "n"}});
    book.withRows("namaz", {{"only", "q", "find me here", "n"}});
    QString error;
    QVERIFY2(writeBook(dir.filePath("namaz.mdb"), book, &error), qPrintable(error));
    QDir::setCurrent(dir.path());
    // Each box is recorded in full and answered Ok without being shown.
    platform::setBoxHook([this](QMessageBox& box) {
        boxes.append({box.windowTitle(), box.text(), box.icon(), box.standardButtons()});
        return QMessageBox::Ok;
    });
    startUp();
    QVERIFY(boxes.isEmpty());
    browser()->show();
    QVERIFY(QTest::qWaitForWindowExposed(browser()));
}

void FindTest::init()
{
    // Every test starts with no earlier match, with the kolliyat view shown, and with no boxes
    // left from the previous test.
    browser()->LastFoundPos = 0;
    browser()->show();
    browser()->Label1Click();
    boxes.clear();
}

void FindTest::cleanup()
{
    // Dialogs are closed, not deleted, so their text, options and position stay from one test to
    // the next.
    for (TFindDialog* open : browser()->findChildren<TFindDialog*>())
        open->close();
}

void FindTest::click(TFindDialog* findDialog, const QString& findText)
{
    // The text is set directly, then Find Next is clicked by its object name, as a user would
    // after typing.
    findDialog->setFindText(findText);
    findDialog->findChild<QPushButton*>("FindNext")->click();
}

void FindTest::findInCurrentView(const QString& findText)
{
    browser()->SpeedButton6Click();
    click(browser()->currentView()->findDialog, findText);
}

void FindTest::findCases_data()
{
    QTest::addColumn<int>("record");
    for (int i = 0; i < ::findCases().size(); ++i)
        QTest::newRow(::findCases()[i].name) << i;
}

void FindTest::findCases()
{
    QFETCH(int, record);
    const FindCase& findCase = ::findCases()[record];
    ViewRow& kolliyat = row("kolliyat");
    // The record is checked against its case, so a book that lost or reordered records fails here
    // rather than in the arithmetic.
    kolliyat.query->moveTo(record);
    QCOMPARE(kolliyat.query->FieldText("pasokh"), findCase.answer);
    browser()->SpeedButton6Click();
    TFindDialog* findDialog = dialog("FindDialog1");
    QVERIFY(findDialog->isVisible());
    findDialog->setOptions(findCase.options);

    for (int n = 0; n < findCase.clicks.size(); ++n) {
        const Click& expected = findCase.clicks[n];
        const QString at = QStringLiteral("click %1").arg(n + 1);
        // Taken before the click, because a failed search must leave the selection exactly as it
        // was.
        const auto before = selection(kolliyat.answerPane);
        boxes.clear();
        click(findDialog, expected.findText);
        QCOMPARE(findDialog->FindText(), expected.findText);
        // QVERIFY2 so the failure names the click and the position actually reached.
        QVERIFY2(browser()->LastFoundPos == expected.lastFoundPos,
                 qPrintable(at + QStringLiteral(": LastFoundPos %1").arg(browser()->LastFoundPos)));
        if (expected.message.isEmpty()) {
            QVERIFY2(boxes.isEmpty(), qPrintable(at));
            QCOMPARE(selection(kolliyat.answerPane), qMakePair(expected.paneStart, expected.paneLength));
            // The selected text, with its breaks read as CR LF, must be the find text itself.
            QCOMPARE(selectedText(kolliyat.answerPane), expected.findText);
        } else {
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(boxes[0].title, QStringLiteral("Error"));
            QCOMPARE(boxes[0].text, expected.message);
            QCOMPARE(boxes[0].icon, QMessageBox::Critical);
            QCOMPARE(boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
            QCOMPARE(selection(kolliyat.answerPane), before);
        }
        // The dialog stays open whatever the outcome.
        QVERIFY(findDialog->isVisible());
    }
}

void FindTest::dialogOfEachView_data()
{
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("expected");
    // The dialogs are not numbered in label order: mostahab's is FindDialog2, though its label is
    // Label4. The combined view has none.
    QTest::newRow("kolliyat") << "Label1Click" << "kolliyat" << "FindDialog1";
    QTest::newRow("moghadamat") << "Label3Click" << "moghadamat" << "FindDialog3";
    QTest::newRow("vajeb") << "Label6Click" << "vajeb" << "FindDialog5";
    QTest::newRow("mostahab") << "Label4Click" << "mostahab" << "FindDialog2";
    QTest::newRow("namaz") << "Label5Click" << "namaz" << "FindDialog4";
    QTest::newRow("motefareghe") << "Label7Click" << "motefareghe" << "FindDialog6";
    QTest::newRow("combined view") << "SpeedButton8Click" << "jamkol" << "";
}

void FindTest::dialogOfEachView()
{
    QFETCH(QString, handler);
    QFETCH(QString, table);
    QFETCH(QString, expected);
    // Each view is shown by invoking its handler by name.
    QVERIFY(QMetaObject::invokeMethod(browser(), handler.toLatin1()));
    QCOMPARE(browser()->currentView()->table, table);
    browser()->SpeedButton6Click();

    QStringList open;
    for (TFindDialog* findDialog : browser()->findChildren<TFindDialog*>()) {
        if (findDialog->isVisible())
            open << findDialog->objectName();
    }
    // Only the view's own dialog may be visible, and none for the combined view, whose view entry
    // holds no dialog either.
    QCOMPARE(open, expected.isEmpty() ? QStringList() : QStringList{expected});
    QCOMPARE(browser()->currentView()->findDialog != nullptr, !expected.isEmpty());
    if (expected.isEmpty())
        return;
    // Its Find Next searches this view's answer pane.
    TFindDialog* findDialog = dialog(qPrintable(expected));
    QCOMPARE(findDialog->parentWidget(), browser());
    const QString answer = browser()->currentView()->query->FieldText("pasokh");
    // The answer's last three characters occur in this pane's answer, so a search that reached the
    // wrong pane would show a box or select something else.
    click(findDialog, answer.right(3));
    QVERIFY(boxes.isEmpty());
    QCOMPARE(selectedText(browser()->currentView()->answerPane), answer.right(3));
    // Opening it again only brings it to the front.
    browser()->SpeedButton6Click();
    // Opening the dialog again keeps the text that was typed.
    QCOMPARE(findDialog->FindText(), answer.right(3));
}


void FindTest::continuesOnlyInTheSameText_data()
{
    QTest::addColumn<Move>("move");
    QTest::addColumn<int>("lastFoundPos");
    // A first search in another text: carrying the last match's position
    // over would skip these matches, which lie before it.
    QTest::newRow("another record") << Move::OtherRecord << 1;
    // In "xxxxxxxxxx word word" the first "word" is at 12 and the second at 17. The second record
    // ("word first") and vajeb's answer both have "word" at 1.
    QTest::newRow("another view, shorter answer") << Move::OtherView << 1;
    // The same pane over the same text continues after the last match.
    QTest::newRow("away to another view and back") << Move::AwayAndBack << 17;
    // Back on the same record or view, the next search continues past 12 to the second "word" at
    // 17.
    QTest::newRow("away to another record and back") << Move::OtherRecordAndBack << 17;
}

void FindTest::continuesOnlyInTheSameText()
{
    QFETCH(Move, move);
    QFETCH(int, lastFoundPos);
    browser()->Label3Click();
    row("moghadamat").query->First();
    findInCurrentView("word");
    QCOMPARE(browser()->LastFoundPos, 12);

    switch (move) {
    case Move::OtherRecord:
        row("moghadamat").query->Next();
        break;
    case Move::OtherView:
        browser()->Label6Click();
        break;
    case Move::AwayAndBack:
        browser()->Label6Click();
        browser()->Label3Click();
        break;
    case Move::OtherRecordAndBack:
        row("moghadamat").query->Next();
        row("moghadamat").query->Prior();
        break;
    }
    findInCurrentView("word");
    QVERIFY(boxes.isEmpty());
    QCOMPARE(browser()->LastFoundPos, lastFoundPos);
    QCOMPARE(selectedText(browser()->currentView()->answerPane), QStringLiteral("word"));
}

void FindTest::focus_data()
{
    QTest::addColumn<bool>("hideView");
    QTest::addColumn<bool>("hideWindow");
    QTest::newRow("visible view takes the focus from the closed dialog") << false << false;
    QTest::newRow("hidden view keeps its match") << true << false;
    QTest::newRow("hidden window keeps its match") << false << true;
}

void FindTest::focus()
{
    QFETCH(bool, hideView);
    QFETCH(bool, hideWindow);
    browser()->Label5Click();
    browser()->SpeedButton6Click();
    TFindDialog* findDialog = dialog("FindDialog4");
    findDialog->activateWindow();
    // Activation is asynchronous in the window system, so it is polled.
    QTRY_COMPARE(QApplication::activeWindow(), findDialog);
    TDBMemo* pane = row("namaz").answerPane;
    if (hideView)
        browser()->Label1Click();
    if (hideWindow)
        browser()->hide();

    // The search must not move the browser's keyboard focus, so the focus is recorded here for
    // comparison.
    QWidget* focusBefore = browser()->focusWidget();
    click(findDialog, "me");
    QVERIFY(boxes.isEmpty());
    // "me" in "find me here" starts at 6 in the shown count, which is the pane selection (5, 2).
    QCOMPARE(browser()->LastFoundPos, 6);
    QCOMPARE(selection(pane), qMakePair(5, 2));
    if (hideView || hideWindow) {
        QVERIFY(!pane->hasFocus());
        QCOMPARE(browser()->focusWidget(), focusBefore);
    } else {
        // The dialog keeps the keyboard, for the next match; closed, it
        // hands the keyboard to the pane.
        QCOMPARE(QApplication::activeWindow(), findDialog);
        QCOMPARE(browser()->focusWidget(), focusBefore);
        // Rejecting closes the dialog, and only then does the pane take the keyboard; both are
        // polled because activation follows asynchronously.
        findDialog->reject();
        QTRY_VERIFY(pane->hasFocus());
        QTRY_COMPARE(QApplication::activeWindow(), browser());
    }

    browser()->show();
    browser()->Label5Click();
    // The selection made while the view was hidden is still there when it returns.
    QCOMPARE(selection(pane), qMakePair(5, 2));
    // Nothing further: the message shows also for a hidden view.
    browser()->Label1Click();
    // A second search from 6 finds no further "me" and shows the continued message, though its
    // view is hidden.
    click(findDialog, "me");
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, continuedMessage("me"));
}

void FindTest::findDialog()
{
    browser()->SpeedButton6Click();
    TFindDialog* findDialog = dialog("FindDialog1");
    QVERIFY(findDialog->isVisible());
    QVERIFY(findDialog->isWindow());
    QVERIFY(!findDialog->isModal());
    QCOMPARE(findDialog->windowType(), Qt::Dialog);
    // The dialog opens with frDown as its only option.
    QCOMPARE(findDialog->Options(), TFindOptions(frDown));

    auto* box = findDialog->findChild<QLineEdit*>("FindText");
    auto* findNext = findDialog->findChild<QPushButton*>("FindNext");
    QVERIFY(findNext->isDefault());
    // Find Next is enabled exactly while the box holds text, whether typed, set or cleared.
    QVERIFY(!findNext->isEnabled());
    QTest::keyClicks(box, "ab");
    QVERIFY(findNext->isEnabled());
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Backspace);
    QVERIFY(!findNext->isEnabled());
    findDialog->setFindText("x");
    QVERIFY(findNext->isEnabled());
    box->clear();
    QVERIFY(!findNext->isEnabled());
    // Longer text is cut to 255 characters.
    findDialog->setFindText(QString(300, QLatin1Char('a')));
    QCOMPARE(findDialog->FindText().size(), 255);

    // The text and the options stay from one opening to the next.
    findDialog->setFindText("kept");
    findDialog->setOptions(frMatchCase);
    findDialog->close();
    QVERIFY(!findDialog->isVisible());
    browser()->SpeedButton6Click();
    QVERIFY(findDialog->isVisible());
    QCOMPARE(findDialog->FindText(), QStringLiteral("kept"));
    QCOMPARE(findDialog->Options(), TFindOptions(frMatchCase));
    // The browser window stays usable: another view's dialog opens beside it.
    browser()->Label6Click();
    browser()->SpeedButton6Click();
    QVERIFY(dialog("FindDialog5")->isVisible());
    // Both dialogs stay open, since neither is modal.
    QVERIFY(findDialog->isVisible());
}

void FindTest::findDialogEvent()
{
    // A dialog with no parent, tested on its own through its OnFind signal.
    TFindDialog probe(nullptr, "probe");
    QList<TFindOptions> raised;
    QList<QString> texts;
    connect(&probe, &TFindDialog::OnFind, this, [&] {
        raised << probe.Options();
        texts << probe.FindText();
    });
    probe.Execute();
    QVERIFY(QTest::qWaitForWindowExposed(&probe));
    auto* box = probe.findChild<QLineEdit*>("FindText");
    QTest::keyClick(box, Qt::Key_Return);
    // Return on an empty box raises no event.
    QVERIFY(raised.isEmpty()); // never with an empty find text
    box->insert("نماز");
    QTest::keyClick(box, Qt::Key_Return);
    probe.findChild<QPushButton*>("FindNext")->click();
    // Return and the button each raise OnFind once, with frFindNext added to the default frDown.
    QCOMPARE(raised, (QList<TFindOptions>{frDown | frFindNext, frDown | frFindNext}));
    QCOMPARE(texts, (QList<QString>{"نماز", "نماز"}));
}

// The dialog reads right to left, as its Persian captions do, and opens
// where it leaves the answer pane, and the match it selects there, in view.
void FindTest::findDialogRightToLeftBesideTheAnswer()
{
    browser()->Label4Click();
    browser()->SpeedButton6Click();
    TFindDialog* findDialog = dialog("FindDialog2");
    QVERIFY(QTest::qWaitForWindowExposed(findDialog));
    QCOMPARE(findDialog->layoutDirection(), Qt::RightToLeft);
    auto* box = findDialog->findChild<QLineEdit*>("FindText");
    QLabel* caption = nullptr;
    for (QLabel* label : findDialog->findChildren<QLabel*>()) {
        if (label->buddy() == box)
            caption = label;
    }
    QVERIFY(caption);
    // Edges are measured in the dialog's own coordinates, so the comparisons ignore where the
    // dialog sits on screen.
    auto right = [](const QWidget* w) { return w->mapTo(w->window(), QPoint(w->width(), 0)).x(); };
    auto left = [](const QWidget* w) { return w->mapTo(w->window(), QPoint(0, 0)).x(); };
    // The caption stands right of the box, the buttons left of it.
    QVERIFY(left(caption) >= right(box));
    QVERIFY(right(findDialog->findChild<QPushButton*>("FindNext")) <= left(box));
    // A check box's mark comes first, on its right.
    auto* matchCase = findDialog->findChild<QCheckBox*>("MatchCase");
    // The style is asked where it draws the indicator for this check box.
    QStyleOptionButton option;
    option.initFrom(matchCase);
    const QRect mark = matchCase->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, matchCase);
    // The indicator lies right of the check box's middle, as right-to-left order puts it.
    QVERIFY(mark.center().x() > matchCase->width() / 2);

    // The pane's rectangle on screen; the dialog's frame, title bar included, must not meet it.
    const QRect answer(row("mostahab").answerPane->mapToGlobal(QPoint(0, 0)), row("mostahab").answerPane->size());
    QVERIFY2(!findDialog->frameGeometry().intersects(answer),
             qPrintable(QStringLiteral("the dialog at %1,%2 %3x%4 covers the answer pane")
                            .arg(findDialog->x())
                            .arg(findDialog->y())
                            .arg(findDialog->width())
                            .arg(findDialog->height())));
    // Where the user moved an open dialog, it stays when opened again.
    findDialog->move(findDialog->pos() + QPoint(5, 5));
    // Opening the dialog again must not move it back.
    const QPoint moved = findDialog->pos();
    browser()->SpeedButton6Click();
    QCOMPARE(findDialog->pos(), moved);
}

// Closing the browser takes its open find dialogs with it: left beside the
// entry window, one would search a pane that no one can see. Shown again,
// the browser brings them back as they were; a dialog the user closed stays
// closed.
void FindTest::findDialogsGoWithTheBrowser()
{
    // One dialog is opened per view, three in all; vajeb's is closed by the user before the
    // browser goes.
    browser()->SpeedButton6Click();
    TFindDialog* kolliyat = dialog("FindDialog1");
    browser()->Label4Click();
    browser()->SpeedButton6Click();
    TFindDialog* mostahab = dialog("FindDialog2");
    browser()->Label6Click();
    browser()->SpeedButton6Click();
    TFindDialog* vajeb = dialog("FindDialog5");
    vajeb->close();
    QVERIFY(QTest::qWaitForWindowExposed(kolliyat) && QTest::qWaitForWindowExposed(mostahab));
    kolliyat->setFindText(QStringLiteral("رکعت"));
    kolliyat->setOptions(frDown | frMatchCase);
    kolliyat->move(kolliyat->pos() + QPoint(7, 7));
    const QPoint where = kolliyat->pos();

    // Image4Click hides the browser, and its open dialogs must hide with it.
    browser()->Image4Click();
    QVERIFY(browser()->isHidden());
    QVERIFY(kolliyat->isHidden());
    QVERIFY(mostahab->isHidden());

    browser()->show();
    QVERIFY(kolliyat->isVisible() && mostahab->isVisible());
    // vajeb's dialog, closed before, does not come back.
    QVERIFY(vajeb->isHidden());
    QCOMPARE(kolliyat->pos(), where);
    QCOMPARE(kolliyat->FindText(), QStringLiteral("رکعت"));
    QCOMPARE(kolliyat->Options(), frDown | frMatchCase);

    // Once back, a dialog closed by the user stays closed across the next
    // closing of the browser.
    mostahab->close();
    // Closed after coming back, mostahab's dialog stays closed across the next round.
    browser()->Image4Click();
    browser()->show();
    QVERIFY(kolliyat->isVisible());
    QVERIFY(mostahab->isHidden());
}

QTEST_MAIN(FindTest)
#include "tst_find.moc"
