// Both windows driven by the keyboard alone, as a reader who cannot use the
// mouse drives them: Tab and Shift+Tab walk what can be seen and clicked,
// Enter and Space press it, Escape closes what is open, and every shortcut
// does what the click it stands for does. A reader who only uses the mouse
// sees no focus mark.

#include "BookFixture.h"
#include "UrlRecorder.h"

#include "Unit1/Publisher.h"
#include "Unit1/Tmain.h"
#include "jamkol/startup.h"
#include "platform/Controls.h"
#include "platform/DBControls.h"
#include "platform/MessageBoxes.h"
#include "platform/TADODataSet.h"
#include "platform/TFindDialog.h"
#include "platform/TFontDialog.h"
#include "vorudi/TForm2.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QWindow>

#include <algorithm>

namespace {

constexpr int rowsPerTable = 5;
// The first answer of kolliyat holds the find word three times.
const QString findWord = QStringLiteral("نماز");
const QString findAnswer = QStringLiteral("نماز صبح دو رکعت است و نماز مغرب سه رکعت و نماز ظهر چهار رکعت");

QStringList names(const QList<QWidget*>& widgets)
{
    QStringList list;
    for (const QWidget* widget : widgets)
        list << (widget ? widget->objectName() : QStringLiteral("(none)"));
    return list;
}

QStringList reversed(QStringList list)
{
    std::reverse(list.begin(), list.end());
    return list;
}

// Keys as a person presses them: to whatever holds the focus in the window
// the system has made active.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWindow* active = QGuiApplication::focusWindow();
    QVERIFY2(active, "no active window takes the key");
    QTest::keyClick(active, Qt::Key(key), modifiers);
}

void press(const QKeySequence& keys)
{
    const QKeyCombination combination = keys[0];
    press(combination.key(), combination.keyboardModifiers());
}

void type(const QString& text)
{
    QWindow* active = QGuiApplication::focusWindow();
    QVERIFY2(active, "no active window takes the text");
    for (QChar letter : text)
        QTest::sendKeyEvent(QTest::Click, active, Qt::Key_unknown, QString(letter), Qt::NoModifier);
}

bool waitActive(QWidget* window)
{
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// What a picture of the control shows.
QImage picture(QWidget* control)
{
    return control->grab().toImage();
}

} // namespace

class KeyboardStory : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void entryWindowTabOrder();
    void entryWindowKeysAct_data();
    void entryWindowKeysAct();
    void panelsByKeys_data();
    void panelsByKeys();
    void noFocusMarkForTheMouse();

    void browserTabOrder_data();
    void browserTabOrder();
    void shortcutsActAsClicks_data();
    void shortcutsActAsClicks();
    void escapeCloses_data();
    void escapeCloses();
    void advancedSearchByEnter();
    void findByKeys();
    void fontDialogByKeys_data();
    void fontDialogByKeys();

    void wholeStory();

private:
    template <class T = QWidget>
    T* entry(const char* name) const
    {
        auto* found = vorudi::Form2->findChild<T*>(QLatin1String(name));
        if (!found)
            qFatal("no control %s on the entry window", name);
        return found;
    }
    template <class T = QWidget>
    T* browser(const char* name) const
    {
        auto* found = Unit1::main->findChild<T*>(QLatin1String(name));
        if (!found)
            qFatal("no control %s in the browser window", name);
        return found;
    }
    void showEntryWindow();
    void showBrowser();
    // The browser in a category (kolliyat unless named) on its third
    // question, nothing else open.
    void resetBrowser(const QString& table = QStringLiteral("kolliyat"));
    QString browserState() const;
    // The controls Tab reaches from the focus, in turn, until it comes back.
    QList<QWidget*> tabWalk(Qt::Key key);

    QTemporaryDir dir;
    QStringList boxes;
    UrlRecorder urls;
    int fontDialogs = 0;
};

void KeyboardStory::initTestCase()
{
    QVERIFY(dir.isValid());
    BookSpec spec = BookSpec::complete(rowsPerTable);
    QList<BookRow> rows = spec.tables.value("kolliyat").rows;
    rows[0].pasokh = findAnswer;
    spec.withRows("kolliyat", rows);
    QString error;
    QVERIFY2(writeBook(dir.filePath("namaz.mdb"), spec, &error), qPrintable(error));
    QDir::setCurrent(dir.path());
    platform::setBoxHook([this](QMessageBox& box) {
        boxes << box.text();
        return QMessageBox::Ok;
    });
    TFontDialog::setExecuteHook([this](TFontDialog&) {
        ++fontDialogs;
        return false;
    });
    startUp();
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join('\n')));
}

void KeyboardStory::showEntryWindow()
{
    vorudi::Form2->showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(vorudi::Form2));
    QVERIFY(waitActive(vorudi::Form2));
}

void KeyboardStory::showBrowser()
{
    showEntryWindow();
    Unit1::main->showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(Unit1::main));
    QVERIFY(waitActive(Unit1::main));
}

QList<QWidget*> KeyboardStory::tabWalk(Qt::Key key)
{
    QList<QWidget*> walked;
    QWidget* start = QApplication::focusWidget();
    for (int step = 0; step < 100; ++step) {
        press(key);
        QWidget* now = QApplication::focusWidget();
        if (now == start || !now)
            break;
        walked << now;
    }
    return walked;
}

// --- the entry window

void KeyboardStory::entryWindowTabOrder()
{
    showEntryWindow();
    // The window shows with the focus on the item that opens the browser.
    QCOMPARE(QApplication::focusWidget(), entry("Label1"));
    // Right to left, top to bottom: close, minimise, the two menu items of
    // the upper row, the one below them, the site link; and round again.
    const QStringList order{"Label4", "Shape3", "Shape2", "Label2", "Label3"};
    QCOMPARE(names(tabWalk(Qt::Key_Tab)), order);
    QCOMPARE(QApplication::focusWidget(), entry("Label1"));
    QCOMPARE(names(tabWalk(Qt::Key_Backtab)), reversed(order));
}

void KeyboardStory::entryWindowKeysAct_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("result");
    // In this order, in one run: the last row ends the program.
    QTest::newRow("Enter on the first menu item") << "Label1" << int(Qt::Key_Return) << "browser";
    QTest::newRow("Space on the first menu item") << "Label1" << int(Qt::Key_Space) << "browser";
    QTest::newRow("keypad Enter on the credits item") << "Label2" << int(Qt::Key_Enter) << "Panel1";
    QTest::newRow("Space on the centres item") << "Label3" << int(Qt::Key_Space) << "Panel2";
    QTest::newRow("Enter on the site link") << "Label4" << int(Qt::Key_Return) << "site";
    QTest::newRow("Enter on minimise") << "Shape2" << int(Qt::Key_Return) << "minimised";
    QTest::newRow("Space on close") << "Shape3" << int(Qt::Key_Space) << "closed";
}

void KeyboardStory::entryWindowKeysAct()
{
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(QString, result);
    Unit1::main->hide();
    for (const char* panel : {"Panel1", "Panel2"})
        entry(panel)->hide();
    urls.opened.clear();
    showEntryWindow();
    entry(qPrintable(control))->setFocus(Qt::TabFocusReason);
    press(key);

    if (result == "browser") {
        QVERIFY(Unit1::main->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(Unit1::main));
    } else if (result.startsWith("Panel")) {
        QWidget* panel = entry(qPrintable(result));
        QVERIFY(panel->isVisible());
        // The panel takes the focus on its first item.
        QVERIFY2(panel->isAncestorOf(QApplication::focusWidget()), qPrintable(names({QApplication::focusWidget()})[0]));
    } else if (result == "site") {
        QCOMPARE(urls.opened, QList<QUrl>{QUrl::fromUserInput(publisherAddress())});
    } else if (result == "minimised") {
        QVERIFY(vorudi::Form2->isMinimized());
    } else {
        QVERIFY(vorudi::Form2->isHidden());
    }
}

void KeyboardStory::panelsByKeys_data()
{
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("exit");
    QTest::addColumn<int>("closeKey"); // pressed on the exit button, or Escape anywhere
    const QStringList credits{"Label12", "SpeedButton1"};
    const QStringList centres{"Label23", "Label24", "Label22", "Label25", "Label26",
                              "Label28", "Label27", "Label29", "SpeedButton2"};
    QTest::newRow("credits, Escape") << "Label2" << "Panel1" << credits << "SpeedButton1" << int(Qt::Key_Escape);
    QTest::newRow("credits, Enter on exit") << "Label2" << "Panel1" << credits << "SpeedButton1" << int(Qt::Key_Return);
    QTest::newRow("centres, Escape") << "Label3" << "Panel2" << centres << "SpeedButton2" << int(Qt::Key_Escape);
    QTest::newRow("centres, Space on exit") << "Label3" << "Panel2" << centres << "SpeedButton2" << int(Qt::Key_Space);
}

void KeyboardStory::panelsByKeys()
{
    QFETCH(QString, opener);
    QFETCH(QString, panel);
    QFETCH(QStringList, items);
    QFETCH(QString, exit);
    QFETCH(int, closeKey);
    showEntryWindow();
    QWidget* menu = entry(qPrintable(opener));
    menu->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    QVERIFY(entry(qPrintable(panel))->isVisible());
    QCOMPARE(QApplication::focusWidget()->objectName(), items.first());

    // Tab stays in the panel, reading it right to left and top to bottom.
    QCOMPARE(names(tabWalk(Qt::Key_Tab)), items.mid(1));
    QCOMPARE(QApplication::focusWidget()->objectName(), items.first());
    QCOMPARE(names(tabWalk(Qt::Key_Backtab)), reversed(items.mid(1)));
    if (panel == "Panel2") {
        // As the mouse over a link does, Tab to one shows its logo.
        press(Qt::Key_Tab);
        QVERIFY(entry("logo2")->isVisible());
        QVERIFY(entry("logo1")->isHidden());
    }

    if (closeKey != Qt::Key_Escape)
        entry(qPrintable(exit))->setFocus(Qt::TabFocusReason);
    press(closeKey);
    QVERIFY(entry(qPrintable(panel))->isHidden());
    QCOMPARE(QApplication::focusWidget(), menu);
    QVERIFY(vorudi::Form2->isVisible());
}

// A reader who only uses the mouse sees the windows as they always were;
// the first Tab shows where the focus is.
void KeyboardStory::noFocusMarkForTheMouse()
{
    showEntryWindow();
    auto unfocusedPicture = [](QWidget* control) {
        QWidget* focused = QApplication::focusWidget();
        control->clearFocus();
        const QImage image = picture(control);
        if (focused)
            focused->setFocus(Qt::OtherFocusReason);
        return image;
    };
    auto* label1 = entry("Label1");
    QCOMPARE(QApplication::focusWidget(), label1);
    QCOMPARE(picture(label1), unfocusedPicture(label1));

    auto* credits = entry("Label2");
    QTest::mouseClick(credits, Qt::LeftButton, {}, credits->rect().center());
    auto* link = entry("Label12");
    QCOMPARE(QApplication::focusWidget(), link);
    QCOMPARE(picture(link), unfocusedPicture(link));
    auto* exit = entry("SpeedButton1");
    QTest::mouseClick(exit, Qt::LeftButton, {}, exit->rect().center());
    QCOMPARE(QApplication::focusWidget(), credits);
    QCOMPARE(picture(credits), unfocusedPicture(credits));

    showBrowser();
    auto* next = browser("SpeedButton2");
    QTest::mouseClick(next, Qt::LeftButton, {}, next->rect().center());
    QVERIFY(!next->hasFocus());

    // The keyboard: the focus shows from now on.
    showEntryWindow();
    press(Qt::Key_Tab);
    auto* centres = entry("Label3");
    QCOMPARE(QApplication::focusWidget(), centres);
    QVERIFY(picture(centres) != unfocusedPicture(centres));
    press(Qt::Key_Tab);
    QCOMPARE(picture(centres), unfocusedPicture(centres));
}

// --- the browser window

void KeyboardStory::browserTabOrder_data()
{
    QTest::addColumn<QString>("view");
    QTest::newRow("first category") << "kolliyat";
    QTest::newRow("another category") << "namaz";
    QTest::newRow("advanced search") << "jamkol";
}

void KeyboardStory::browserTabOrder()
{
    QFETCH(QString, view);
    showBrowser();
    Tmain* window = Unit1::main;
    ViewRow& shown = window->view(view);
    if (shown.isCategory())
        emit shown.label->Click();
    else
        browser<QToolButton>("SpeedButton8")->click();

    QList<QWidget*> expected;
    for (ViewRow& row : window->views()) {
        if (row.isCategory())
            expected << row.label;
    }
    // The advanced search lies over the search box and its buttons.
    if (shown.isCategory()) {
        expected << browser("Edit1") << browser("SpeedButton5") << browser("SpeedButton6") << browser("SpeedButton8")
                 << shown.list;
    } else {
        // Of the two choices, the one chosen; the arrow keys choose the other.
        expected << browser("ebarat") << browser("RadioButton1") << browser("SpeedButton9")
                 << browser("SpeedButton10") << shown.list;
    }
    expected << shown.questionPane << shown.answerPane << shown.footnotePane;
    for (const char* name : {"SpeedButton2", "SpeedButton1", "SpeedButton3", "SpeedButton4", "SpeedButton7",
                             "Shape1", "Shape4", "Shape3", "Shape2"})
        expected << browser(name);

    expected.first()->setFocus(Qt::TabFocusReason);
    QCOMPARE(names(tabWalk(Qt::Key_Tab)), names(expected.mid(1)));
    QCOMPARE(names(tabWalk(Qt::Key_Backtab)), reversed(names(expected.mid(1))));
}

void KeyboardStory::resetBrowser(const QString& table)
{
    showBrowser();
    Tmain* window = Unit1::main;
    for (TFindDialog* dialog : window->findChildren<TFindDialog*>())
        dialog->hide();
    ViewRow& row = window->view(table);
    emit row.label->Click();
    TADOQuery* query = row.query;
    query->First();
    query->Next();
    query->Next();
    fontDialogs = 0;
    QVERIFY(waitActive(window));
    row.list->setFocus(Qt::TabFocusReason);
}

QString KeyboardStory::browserState() const
{
    Tmain* window = Unit1::main;
    ViewRow* current = window->currentView();
    bool findDialogShown = false;
    for (TFindDialog* dialog : window->findChildren<TFindDialog*>())
        findDialogShown |= dialog->isVisible();
    return QStringLiteral("view %1, question %2, advanced search %3, hidden %4, minimised %5, find %6, fonts %7")
        .arg(current ? current->table : QString())
        .arg(current ? current->query->RecNo() : -1)
        .arg(window->findChild<QWidget*>("Panel1")->isVisible())
        .arg(window->isHidden())
        .arg(window->isMinimized())
        .arg(findDialogShown)
        .arg(fontDialogs);
}

void KeyboardStory::shortcutsActAsClicks_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("startIn");
    const char* labels[] = {"Label1", "Label3", "Label6", "Label4", "Label5", "Label7"};
    for (int i = 0; i < 6; ++i) {
        QTest::addRow("Alt+%d: category %s", i + 1, labels[i])
            << labels[i] << QKeySequence(Qt::ALT | Qt::Key(Qt::Key_1 + i)) << (i == 0 ? "namaz" : "kolliyat");
    }
    QTest::newRow("next") << "SpeedButton2" << QKeySequence(Qt::ALT | Qt::Key_Down) << "kolliyat";
    QTest::newRow("previous") << "SpeedButton1" << QKeySequence(Qt::ALT | Qt::Key_Up) << "kolliyat";
    QTest::newRow("first") << "SpeedButton3" << QKeySequence(Qt::ALT | Qt::Key_Home) << "kolliyat";
    QTest::newRow("last") << "SpeedButton4" << QKeySequence(Qt::ALT | Qt::Key_End) << "kolliyat";
    QTest::newRow("find") << "SpeedButton6" << QKeySequence(Qt::CTRL | Qt::Key_F) << "kolliyat";
    QTest::newRow("advanced search") << "SpeedButton8" << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F) << "kolliyat";
    QTest::newRow("font") << "SpeedButton7" << QKeySequence(Qt::CTRL | Qt::Key_T) << "kolliyat";
    QTest::newRow("close") << "Shape2" << QKeySequence(Qt::CTRL | Qt::Key_W) << "kolliyat";
    QTest::newRow("minimise") << "Shape3" << QKeySequence(Qt::CTRL | Qt::Key_M) << "kolliyat";
}

void KeyboardStory::shortcutsActAsClicks()
{
    QFETCH(QString, control);
    QFETCH(QKeySequence, keys);
    QFETCH(QString, startIn);
    resetBrowser(startIn);
    const QString before = browserState();
    QWidget* clicked = browser(qPrintable(control));
    if (control.startsWith("Shape"))
        QTest::mousePress(clicked, Qt::LeftButton, {}, clicked->rect().center());
    else
        QTest::mouseClick(clicked, Qt::LeftButton, {}, clicked->rect().center());
    const QString byClick = browserState();
    QVERIFY2(byClick != before, qPrintable(byClick));

    resetBrowser(startIn);
    QCOMPARE(browserState(), before);
    press(keys);
    QCOMPARE(browserState(), byClick);
    // The control's tooltip names its keys as their caps are labelled.
    QCOMPARE(clicked->toolTip(), keys.toString(QKeySequence::PortableText));
}

void KeyboardStory::escapeCloses_data()
{
    QTest::addColumn<QString>("open");
    QTest::newRow("the advanced search") << "advanced search";
    QTest::newRow("the filter, from the search box") << "filter";
    QTest::newRow("the find dialog") << "find";
    QTest::newRow("the browser, from a pane") << "browser";
}

void KeyboardStory::escapeCloses()
{
    QFETCH(QString, open);
    resetBrowser();
    Tmain* window = Unit1::main;
    ViewRow& kolliyat = window->views().front();
    auto* search = browser<QLineEdit>("Edit1");

    if (open == "advanced search") {
        press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
        QVERIFY(browser("Panel1")->isVisible());
        QCOMPARE(QApplication::focusWidget(), browser("ebarat"));
        press(Qt::Key_Escape);
        QVERIFY(browser("Panel1")->isHidden());
        QCOMPARE(window->currentView(), &kolliyat);
        // Back in the search box, its text selected to be typed over.
        QCOMPARE(QApplication::focusWidget(), search);
        QCOMPARE(search->selectedText(), search->text());
    } else if (open == "filter") {
        search->setFocus(Qt::TabFocusReason);
        type(QStringLiteral("kolliyat 2"));
        QCOMPARE(kolliyat.query->RecordCount(), 1);
        press(Qt::Key_Escape);
        QCOMPARE(kolliyat.query->RecordCount(), rowsPerTable);
        QVERIFY(browser("Label8")->isHidden());
        QVERIFY(window->isVisible());
    } else if (open == "find") {
        press(QKeySequence(Qt::CTRL | Qt::Key_F));
        auto* dialog = browser<TFindDialog>("FindDialog1");
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        press(Qt::Key_Escape);
        QVERIFY(dialog->isHidden());
        QVERIFY(window->isVisible());
    } else {
        kolliyat.answerPane->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Escape);
        QVERIFY(window->isHidden());
        // The entry window has the keyboard again.
        QVERIFY(QTest::qWaitForWindowActive(vorudi::Form2));
    }
}

void KeyboardStory::advancedSearchByEnter()
{
    resetBrowser();
    press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    QCOMPARE(QApplication::focusWidget(), browser("ebarat"));
    type(QStringLiteral("jamkol 3"));
    press(Qt::Key_Return);
    ViewRow& combined = Unit1::main->view(QStringLiteral("jamkol"));
    QCOMPARE(combined.query->RecordCount(), 1);
    QCOMPARE(combined.titleText->text(), QStringLiteral("jamkol 3"));
}

// Enter finds the next match with the find dialog kept in front; the match
// shows selected in the answer meanwhile. Reopened, the dialog has the focus
// in its box; F3 finds again from the browser.
void KeyboardStory::findByKeys()
{
    resetBrowser();
    Tmain* window = Unit1::main;
    TADOQuery* query = window->views().front().query;
    query->First();
    TDBMemo* pane = window->views().front().answerPane;
    const QImage unmarked = picture(pane->viewport());

    press(QKeySequence(Qt::CTRL | Qt::Key_F));
    auto* dialog = browser<TFindDialog>("FindDialog1");
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    auto* box = dialog->findChild<QLineEdit*>("FindText");
    QCOMPARE(QApplication::focusWidget(), box);
    type(findWord);
    const qsizetype second = findAnswer.indexOf(findWord, 1);
    for (qsizetype at : {qsizetype(0), second}) {
        press(Qt::Key_Return);
        QCOMPARE(pane->textCursor().selectionStart(), int(at));
        QCOMPARE(pane->textCursor().selectedText(), findWord);
        QCOMPARE(QApplication::activeWindow(), dialog);
        QCOMPARE(QApplication::focusWidget(), box);
    }
    QVERIFY(boxes.isEmpty());
    // The match is drawn selected though the pane does not have the focus.
    const QColor highlight = pane->palette().color(QPalette::Active, QPalette::Highlight);
    const QImage marked = picture(pane->viewport());
    QVERIFY(marked != unmarked);
    bool highlighted = false;
    for (int y = 0; y < marked.height() && !highlighted; ++y) {
        for (int x = 0; x < marked.width() && !highlighted; ++x)
            highlighted = marked.pixelColor(x, y) == highlight;
    }
    QVERIFY(highlighted);

    // Closed from its cancel button, reopened: the focus is in the box with
    // its text selected, so what is typed replaces it.
    auto* cancel = dialog->findChild<QPushButton*>("Cancel");
    cancel->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    QVERIFY(dialog->isHidden());
    // The reader goes on in the answer, at the match.
    QVERIFY(QTest::qWaitForWindowActive(window));
    QCOMPARE(QApplication::focusWidget(), pane);
    press(QKeySequence(Qt::CTRL | Qt::Key_F));
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QCOMPARE(QApplication::focusWidget(), box);
    QCOMPARE(box->selectedText(), findWord);
    press(Qt::Key_Escape);

    // F3 in the browser: the third match.
    QVERIFY(waitActive(window));
    press(Qt::Key_F3);
    QCOMPARE(pane->textCursor().selectionStart(), int(findAnswer.lastIndexOf(findWord)));
    QVERIFY(boxes.isEmpty());
}

void KeyboardStory::fontDialogByKeys_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::newRow("Escape in the list cancels") << "list" << int(Qt::Key_Escape) << int(QDialog::Rejected);
    QTest::newRow("Enter in the list confirms") << "list" << int(Qt::Key_Return) << int(QDialog::Accepted);
    QTest::newRow("Escape in a box cancels") << "box" << int(Qt::Key_Escape) << int(QDialog::Rejected);
    QTest::newRow("Enter in a box confirms") << "box" << int(Qt::Key_Return) << int(QDialog::Accepted);
}

// The keys work wherever the focus is in the dialog, also inside Qt's font
// chooser that it holds, and the dialog opens whole again afterwards.
void KeyboardStory::fontDialogByKeys()
{
    QFETCH(QString, where);
    QFETCH(int, key);
    QFETCH(int, result);
    TFontDialog::setExecuteHook({});
    resetBrowser();
    TFontDialog* dialog = Unit1::main->views().front().fontDialog;
    QWidget* chooser = dialog->findChild<QWidget*>("FontChooser");
    QVERIFY(chooser);
    QWidget* focused = nullptr;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        if (QApplication::activeModalWidget() != dialog || !QApplication::focusWidget() ||
            QApplication::focusWidget()->window() != dialog)
            return;
        poll.stop();
        // The list of fonts, which Qt's chooser answers itself, or a box
        // one can type in.
        QWidget* target = chooser->findChild<QListView*>();
        if (where == "box") {
            for (QLineEdit* box : chooser->findChildren<QLineEdit*>()) {
                if (!box->isReadOnly() && box->isVisible())
                    target = box;
            }
        }
        target->setFocus(Qt::TabFocusReason);
        focused = QApplication::focusWidget();
        QTest::keyClick(focused, Qt::Key(key));
        if (dialog->isVisible())
            dialog->done(-1); // the key did not end the dialog
    });
    poll.start(10);
    press(QKeySequence(Qt::CTRL | Qt::Key_T));
    QVERIFY(focused);
    QVERIFY2(chooser->isAncestorOf(focused), qPrintable(focused->objectName()));
    QCOMPARE(dialog->result(), result);
    QVERIFY(dialog->isHidden());
    QVERIFY(chooser->isVisibleTo(dialog));
}

// One reader, keys only, through both windows.
void KeyboardStory::wholeStory()
{
    showEntryWindow();
    Tmain* window = Unit1::main;
    press(Qt::Key_Return);
    QVERIFY(QTest::qWaitForWindowActive(window));
    QCOMPARE(window->currentView()->table, QStringLiteral("kolliyat"));

    // The third category, two questions on, one back.
    press(QKeySequence(Qt::ALT | Qt::Key_3));
    ViewRow& vajeb = *window->currentView();
    QCOMPARE(vajeb.table, QStringLiteral("vajeb"));
    press(QKeySequence(Qt::ALT | Qt::Key_Down));
    press(QKeySequence(Qt::ALT | Qt::Key_Down));
    press(QKeySequence(Qt::ALT | Qt::Key_Up));
    QCOMPARE(vajeb.titleText->text(), QStringLiteral("vajeb 2"));

    // Tab to the category labels and the list; Enter on the fifth label.
    vajeb.list->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 5; ++i)
        press(Qt::Key_Backtab); // the search box's three buttons, the box, motefareghe's label
    QCOMPARE(QApplication::focusWidget(), window->view("motefareghe").label);
    press(Qt::Key_Backtab);
    press(Qt::Key_Space);
    ViewRow& namaz = *window->currentView();
    QCOMPARE(namaz.table, QStringLiteral("namaz"));

    // Filter, then cancel.
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), browser("Edit1"));
    type(QStringLiteral("namaz 4"));
    QCOMPARE(namaz.query->RecordCount(), 1);
    press(Qt::Key_Tab);
    press(Qt::Key_Return); // "لغو"
    QCOMPARE(namaz.query->RecordCount(), rowsPerTable);

    // The list, the question pane read by Down, the next question by keys.
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), namaz.list);
    press(Qt::Key_Down);
    QCOMPARE(namaz.titleText->text(), QStringLiteral("namaz 2"));
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), namaz.questionPane);
    press(QKeySequence(Qt::ALT | Qt::Key_End));
    QCOMPARE(namaz.titleText->text(), QStringLiteral("namaz %1").arg(rowsPerTable));

    // The advanced search, and back.
    press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    type(QStringLiteral("jamkol 2 answer"));
    press(Qt::Key_Tab);
    press(Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), browser("RadioButton2"));
    QVERIFY(browser<QRadioButton>("RadioButton2")->isChecked()); // in the answers
    press(Qt::Key_Tab);
    press(Qt::Key_Space); // "جستجو"
    QCOMPARE(window->view("jamkol").query->RecordCount(), 1);
    press(Qt::Key_Escape);
    QVERIFY(browser("Panel1")->isHidden());
    QCOMPARE(QApplication::focusWidget(), browser("Edit1"));

    // Close the browser from its close spot, Shift+Tab past the six
    // category labels: the entry window takes over.
    for (int i = 0; i < 7; ++i)
        press(Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), browser("Shape2"));
    press(Qt::Key_Return);
    QVERIFY(window->isHidden());
    QVERIFY(QTest::qWaitForWindowActive(vorudi::Form2));

    // The credits, closed; then the program from its close spot.
    QCOMPARE(QApplication::focusWidget(), entry("Label1"));
    press(Qt::Key_Backtab);
    press(Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), entry("Label2"));
    press(Qt::Key_Return);
    QVERIFY(entry("Panel1")->isVisible());
    press(Qt::Key_Escape);
    QVERIFY(entry("Panel1")->isHidden());
    press(Qt::Key_Backtab);
    press(Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), entry("Shape3"));
    press(Qt::Key_Return);
    QVERIFY(vorudi::Form2->isHidden());
    QVERIFY(boxes.isEmpty());
}

QTEST_MAIN(KeyboardStory)
#include "tst_keyboard.moc"
