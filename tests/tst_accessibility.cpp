// What a screen reader finds in both windows, through the interfaces Qt
// hands to AT-SPI and UI Automation: a name for everything that can be
// focused or pressed, only the controls a user can reach, press actions that
// do what a click does, and what it hears as the reader moves on.

#include "BookFixture.h"
#include "UrlRecorder.h"

#include "Unit1/Tmain.h"
#include "jamkol/startup.h"
#include "platform/Accessibility.h"
#include "platform/Controls.h"
#include "platform/DBControls.h"
#include "platform/MessageBoxes.h"
#include "platform/TADODataSet.h"
#include "platform/TDBMemo.h"
#include "platform/TFindDialog.h"
#include "vorudi/TForm2.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

namespace {

// What a listener is told, one event at a time.
struct Heard {
    // Each record is kept by value, so a list of them stays valid after the control it names is
    // gone.
    QString control; // object name
    // The kind of change reported; announcements() keeps only the ObjectShow ones.
    QAccessible::Event event;
    QString said;    // the name or description after the change

    // The defaulted comparison compares control, event and said in turn.
    bool operator==(const Heard&) const = default;
};

// Null except while announcements() runs: it points this at a local list and sets it back to null
// before that list ends. While it is null, hear drops every event.
QList<Heard>* listener = nullptr;

// Given to accessibility::setListener in initTestCase, so it receives each change the program
// reports, from either window, and records it as a reader would hear it.
void hear(QObject* control, QAccessible::Event change)
{
    // Events also come during start-up and in the other tests; with no listener set they are
    // dropped, not stored.
    if (!listener)
        return;
    // The text is read when the event arrives, so it is the text after the change.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
    // A DescriptionChanged event records the description; every other kind records the name.
    const QString said = iface->text(change == QAccessible::DescriptionChanged ? QAccessible::Description : QAccessible::Name);
    // Appended in arrival order; announcements() clears the list between actions, so only the last
    // action's events remain.
    listener->append({control->objectName(), change, said});
}

// The standard press action name, shared by the check and the press so both use the same string.
QString pressAction()
{
    return QAccessibleActionInterface::pressAction();
}

// True only when the interface offers actions and the press action is among them; a control with
// no action interface counts as not pressable.
bool canBePressed(QAccessibleInterface* iface)
{
    QAccessibleActionInterface* actions = iface->actionInterface();
    return actions && actions->actionNames().contains(pressAction());
}

// The tree under `root` as a screen reader walks it, title lists as one
// node (their cells are the book's titles). The faults of its shape, if any,
// go to `faults`.
void walk(QAccessibleInterface* root, QList<QAccessibleInterface*>& found, QStringList& faults)
{
    // Each node is recorded before its children, so `found` lists parents ahead of what they
    // contain.
    found << root;
    // A table is recorded but not entered: its cells are the book's titles, which
    // listRowsSayOnlyTheirTitle checks apart.
    if (root->role() == QAccessible::Table)
        return;
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
        // A missing child becomes a fault and is skipped, so the walk goes on and reports every
        // bad node, not just the first.
        if (!child) {
            faults << QStringLiteral("%1: no child %2").arg(root->object()->objectName()).arg(i);
            continue;
        }
        // Both links must point back: a child(2) whose indexOfChild is 3, or whose parent is
        // another node, is out of place. It is still walked, so faults below it are found too.
        if (root->indexOfChild(child) != i || child->parent() != root)
            faults << QStringLiteral("%1: child %2 out of place").arg(root->object()->objectName()).arg(i);
        walk(child, found, faults);
    }
}

// Climbs from the control up to the window, not counting the window itself; true as soon as any
// widget on the way is hidden on its own.
bool explicitlyHiddenBelow(const QWidget* control, const QWidget* window)
{
    for (const QWidget* widget = control; widget && widget != window; widget = widget->parentWidget()) {
        if (widget->isHidden())
            return true;
    }
    // The climb reached the window, or ran out of parents, without meeting a hidden widget.
    return false;
}

} // namespace

// One set of windows serves the whole run: initTestCase writes the book and starts the program
// once, and each row first calls enter() to bring both windows back to a known state.
class AccessibilityStory : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void exposedControls_data();
    void exposedControls();
    void pressActions_data();
    void pressActions();
    void announcements_data();
    void announcements();
    void listRowsSayOnlyTheirTitle();
    void paneCharactersWhereDrawn();

private:
    // Puts the program into one of the states the rows name, from the entry
    // window alone with its panels closed.
    void enter(const QString& state);
    // The object names a screen reader finds in the window, and what is
    // wrong with what it finds.
    QStringList exposedNames(QWidget* window, QStringList& faults) const;
    // Finds a control by object name in the entry window when `window` is "entry" and in the
    // browser for any other value; null when no such child exists.
    QAccessibleInterface* accessible(const QString& window, const QString& name) const;

    // A member, so the folder that holds the book stays for the whole run and is removed with the
    // test object.
    QTemporaryDir bookDir;
    // Made with the test object, so from then on http and https addresses go into its list and not
    // to a browser.
    UrlRecorder urls;
    // Both windows come from startUp(); the test only points at them.
    TForm2* entry = nullptr;
    Tmain* browser = nullptr;
};

void AccessibilityStory::initTestCase()
{
    // Stop at once if no scratch folder could be made, since the book goes there.
    QVERIFY(bookDir.isValid());
    QString error;
    // The rows expect three records in each table (three list rows, titles such as "kolliyat 2"),
    // which is what complete(3) is asked for; on failure the writer's error text is shown.
    QVERIFY2(writeBook(bookDir.filePath("namaz.mdb"), BookSpec::complete(3), &error), qPrintable(error));
    // The book's folder is made current before startUp() runs.
    QDir::setCurrent(bookDir.path());
    // Any message box is logged as a warning and answered Ok, so a box no row expects shows up in
    // the output but does not stop the run.
    platform::setBoxHook([](QMessageBox& box) {
        qWarning() << "unexpected box:" << box.text();
        return QMessageBox::Ok;
    });
    // Set before startUp(), but hear stores nothing until a row sets `listener`.
    accessibility::setListener(hear);
    // startUp() creates the two windows and fills the form pointers read next.
    startUp();
    entry = vorudi::Form2;
    browser = Unit1::main;
    entry->show();
    QVERIFY(QTest::qWaitForWindowExposed(entry));
}

void AccessibilityStory::cleanupTestCase()
{
    // Replaced with an empty callback, so nothing calls hear once the test ends.
    accessibility::setListener({});
}

// Every state starts from the same point: both entry panels closed, the entry window restored, the
// browser hidden with no filter.
void AccessibilityStory::enter(const QString& state)
{
    // SpeedButton1 closes the credits and SpeedButton2 the centres, as the "close credits" and
    // "close centres" actions show.
    entry->SpeedButton1Click();
    entry->SpeedButton2Click();
    // Restores the entry window in case an earlier row minimised it.
    entry->showNormal();
    browser->hide();
    // SpeedButton5 cancels a search filter, so a filter typed in an earlier row does not carry
    // over.
    browser->SpeedButton5Click();
    // Credits and centres are panels of the entry window; the browser stays hidden for them.
    if (state == "credits") {
        entry->Label2Click();
    } else if (state == "centres") {
        // Any state other than these three opens the browser; a state that names none of the cases
        // below just opens it.
        entry->Label3Click();
    } else if (state != "entry") {
        // Label1 in the entry window shows the browser (the "shows:main" press row).
        entry->Label1Click();
        if (state == "first category")
            browser->Label1Click();
        else if (state == "another category")
            browser->Label6Click();
        else if (state == "combined view")
            browser->SpeedButton8Click();
    }
}

// Walks the window's tree, returns each node's object name in walk order and adds to `faults` two
// kinds of error found on the nodes.
QStringList AccessibilityStory::exposedNames(QWidget* window, QStringList& faults) const
{
    QList<QAccessibleInterface*> found;
    // Faults of the tree's shape come from walk() itself.
    walk(QAccessible::queryAccessibleInterface(window), found, faults);
    QStringList names;
    for (QAccessibleInterface* iface : found) {
        const QString name = iface->object()->objectName();
        names << name;
        // Anything that can take focus or be pressed needs a name; a name of only spaces counts as
        // none.
        if ((iface->state().focusable || canBePressed(iface)) && iface->text(QAccessible::Name).trimmed().isEmpty())
            faults << QStringLiteral("%1 can be focused or pressed but has no name").arg(name);
        // Qt's own parts of a control (a pane's scroll bar frames) have no
        // name of the program's.
        const auto* control = qobject_cast<const QWidget*>(iface->object());
        // Only the program's own widgets are held to the hidden rule: nodes without an object name
        // and Qt's own "qt_" parts are left out.
        const bool ownControl = !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
        // Nodes that are not widgets give a null control and are skipped.
        if (control && ownControl && explicitlyHiddenBelow(control, window))
            faults << QStringLiteral("%1 is hidden but exposed").arg(name);
    }
    return names;
}

QAccessibleInterface* AccessibilityStory::accessible(const QString& window, const QString& name) const
{
    // Any window name other than "entry" means the browser.
    QWidget* form = window == "entry" ? static_cast<QWidget*>(entry) : static_cast<QWidget*>(browser);
    auto* control = form->findChild<QWidget*>(name);
    return control ? QAccessible::queryAccessibleInterface(control) : nullptr;
}

void AccessibilityStory::exposedControls_data()
{
    // The state enter() is given for the row.
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("currentView"); // empty while the browser is closed
    // Names that must appear in the walk; `leftOut` lists names that must not.
    QTest::addColumn<QStringList>("exposed");
    QTest::addColumn<QStringList>("leftOut");

    // The three background images are left out in every row.
    const QStringList backgrounds{"Image1", "Image2", "Image3"};
    // With no panel open, the menu labels, the site link, the version label and the two hot spots
    // are exposed.
    QTest::newRow("entry window") << "entry" << QString()
        << QStringList{"Label1", "Label2", "Label3", "Label4", "Label30", "Shape2", "Shape3"}
        << backgrounds + QStringList{"Panel1", "Panel2", "Label5", "Label22"};
    // The credits cover the menu; the hot spots and the site link stay.
    QTest::newRow("credits") << "credits" << QString()
        << QStringList{"Panel1", "Label5", "Label8", "Label12", "SpeedButton1", "Shape2", "Shape3", "Label4"}
        << backgrounds + QStringList{"Label1", "Label2", "Label3", "Panel2", "Label9", "Label10", "Label11"};
    // The centres cover everything but themselves; the logos only decorate.
    QTest::newRow("centres") << "centres" << QString()
        << QStringList{"Panel2", "Label13", "Label14", "Label22", "Label29", "SpeedButton2"}
        << backgrounds + QStringList{"Label1", "Label4", "Label30", "Shape2", "Shape3", "Shape1", "logo1", "Panel1"};

    // The close and minimise pictures lie under the hot spots that speak for them.
    const QStringList browserControls{"Label1", "Label7", "Label2", "SpeedButton1", "SpeedButton7",
                                      "Shape1", "Shape2", "Shape3", "Shape4"};
    // The search row appears in both plain category views and is left out under the combined view,
    // where the panel covers it.
    const QStringList searchRow{"Edit1", "SpeedButton5", "SpeedButton6", "SpeedButton8"};
    // The current view is named by its table: Label1 opens kolliyat, Label6 opens vajeb,
    // SpeedButton8 opens jamkol.
    QTest::newRow("first category") << "first category" << "kolliyat"
        << browserControls + searchRow
        << backgrounds + QStringList{"Panel1", "Label8", "Label9", "Image4", "Image5"};
    QTest::newRow("another category") << "another category" << "vajeb"
        << browserControls + searchRow
        << backgrounds + QStringList{"Panel1"};
    // The panel covers the search box's row, which neither the mouse nor
    // the Tab key reaches then.
    QTest::newRow("combined view") << "combined view" << "jamkol"
        << browserControls + QStringList{"Panel1", "ebarat", "GroupBox1", "RadioButton1", "SpeedButton9",
                                         "SpeedButton10"}
        << backgrounds + searchRow;
}

// Checks one state: what the reader finds in both windows, which view's controls it finds, and
// what the current view's controls are called.
void AccessibilityStory::exposedControls()
{
    QFETCH(QString, state);
    QFETCH(QString, currentView);
    QFETCH(QStringList, exposed);
    QFETCH(QStringList, leftOut);

    // enter() resets both windows first, so rows can run in any order.
    enter(state);
    QStringList faults;
    // The entry window is always walked: it stays open while the browser is in use.
    QStringList names = exposedNames(entry, faults);
    // With a view current, the browser must be showing that view and its tree is walked too.
    if (!currentView.isEmpty()) {
        QCOMPARE(browser->currentView(), &browser->view(currentView));
        names += exposedNames(browser, faults);
    } else {
        // A hidden browser must expose no children at all.
        QCOMPARE(QAccessible::queryAccessibleInterface(browser)->childCount(), 0);
    }
    // Faults from both windows are reported together, one per line.
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    for (const QString& name : exposed)
        QVERIFY2(names.contains(name), qPrintable(name + " is not exposed"));
    for (const QString& name : leftOut)
        QVERIFY2(!names.contains(name), qPrintable(name + " is exposed"));

    // The checks below need the browser open.
    if (currentView.isEmpty())
        return;
    // The current view's five controls, named for what they show, and no
    // control of another view.
    for (const ViewRow& row : browser->views()) {
        // The five controls each view has: title, question pane, answer pane, footnote pane and
        // title list.
        const QList<QWidget*> controls{row.titleText, row.questionPane, row.answerPane, row.footnotePane, row.list};
        // A control of the current view must be found and one of any other view must not; either
        // case failing names the control.
        for (const QWidget* control : controls)
            QVERIFY2(names.contains(control->objectName()) == (row.table == currentView),
                     qPrintable(control->objectName()));
    }
    const ViewRow& current = browser->view(currentView);
    const auto said = [](QWidget* control) {
        return QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name);
    };
    // The three panes have fixed names.
    QCOMPARE(said(current.questionPane), QStringLiteral("پرسش"));
    QCOMPARE(said(current.answerPane), QStringLiteral("پاسخ"));
    QCOMPARE(said(current.footnotePane), QStringLiteral("منابع"));
    // The title's name follows the record being shown: it equals the current record's kholase
    // field.
    QCOMPARE(said(current.titleText), current.query->FieldText("kholase"));
    QCOMPARE(QAccessible::queryAccessibleInterface(current.titleText)->text(QAccessible::Description),
             QStringLiteral("موضوع"));
}

// Each row enters a state, finds one control in one window, presses it as a screen reader would
// and checks what follows.
void AccessibilityStory::pressActions_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    // What the press does: shows:<control>, minimised, closed, view:<table>,
    // opens:<address>, or nothing (the control offers no press).
    QTest::addColumn<QString>("effect");

    // Label1 in the entry window shows the browser itself, which pressActions calls "main".
    QTest::newRow("browser menu label") << "entry" << "entry" << "Label1" << "shows:main";
    QTest::newRow("credits menu label") << "entry" << "entry" << "Label2" << "shows:Panel1";
    QTest::newRow("centres menu label") << "entry" << "entry" << "Label3" << "shows:Panel2";
    QTest::newRow("entry minimise hot spot") << "entry" << "entry" << "Shape2" << "minimised";
    QTest::newRow("entry site link") << "entry" << "entry" << "Label4" << "opens:http://www.nivara.ir";
    QTest::newRow("credits site link") << "credits" << "entry" << "Label12" << "opens:http://www.nivara.ir";
    QTest::newRow("centre link with a path") << "centres" << "entry" << "Label26"
                                             << "opens:http://www.pclub.ir/clubname/pasokh";
    QTest::newRow("centre link without the host label") << "centres" << "entry" << "Label28"
                                                        << "opens:http://www.rahnama.ir";
    // Text-only labels offer no press; their rows only check that.
    QTest::newRow("centre name") << "centres" << "entry" << "Label14" << "nothing";
    QTest::newRow("version label") << "entry" << "entry" << "Label30" << "nothing";

    QTest::newRow("category label") << "first category" << "browser" << "Label6" << "view:vajeb";
    // The category label changes the view even while the combined view's panel is open.
    QTest::newRow("category label closes the panel") << "combined view" << "browser" << "Label7"
                                                     << "view:motefareghe";
    // Shape2 closes the browser, while in the entry window it minimises.
    QTest::newRow("close hot spot") << "first category" << "browser" << "Shape2" << "closed";
    QTest::newRow("minimise hot spot") << "first category" << "browser" << "Shape3" << "minimised";
    QTest::newRow("painted address") << "first category" << "browser" << "Shape1" << "opens:http://www.nivara.ir";
    QTest::newRow("emblem") << "first category" << "browser" << "Shape4" << "opens:http://www.nivara.ir";
    QTest::newRow("title caption") << "first category" << "browser" << "Label2" << "nothing";
}

// A row passes when the press exists, the control has a name and the effect appears; "nothing"
// rows only check that no press is offered.
void AccessibilityStory::pressActions()
{
    QFETCH(QString, state);
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, effect);

    enter(state);
    // Cleared after enter(), so only addresses opened by this press are compared.
    urls.opened.clear();
    // Same rule as accessible(): "entry" or else the browser.
    QWidget* form = window == "entry" ? static_cast<QWidget*>(entry) : static_cast<QWidget*>(browser);
    QAccessibleInterface* iface = accessible(window, control);
    // The row's control must exist in that window.
    QVERIFY(iface);
    if (effect == "nothing") {
        QVERIFY(!canBePressed(iface));
        return;
    }
    QVERIFY(canBePressed(iface));
    // A control that can be pressed must also have a name.
    QVERIFY(!iface->text(QAccessible::Name).isEmpty());
    // The press goes through the accessibility interface, not a mouse click.
    iface->actionInterface()->doAction(pressAction());

    // The part after the first colon, to the end: for "view:vajeb" it is "vajeb", and for "opens:"
    // plus an address the whole address, colons and all.
    const QString target = effect.section(':', 1);
    if (effect.startsWith("shows:")) {
        // "main" stands for the browser window; any other target is a child of the pressed
        // control's window.
        QWidget* shown = target == "main" ? browser : form->findChild<QWidget*>(target);
        // The QTRY forms wait, since the effect may only show after pending events are handled.
        QTRY_VERIFY(shown->isVisible());
    } else if (effect == "minimised") {
        QTRY_VERIFY(form->isMinimized());
    } else if (effect == "closed") {
        QTRY_VERIFY(!form->isVisible());
    } else if (effect.startsWith("view:")) {
        QTRY_COMPARE(browser->currentView(), &browser->view(target));
    } else {
        // Exactly one address must have been opened, and it must be the target.
        QTRY_COMPARE(urls.opened, QList<QUrl>{QUrl(target)});
    }
}

// What a listener hears, wherever the keyboard focus is, after each kind of
// change: the actions run from the state, and only what the last one
// announces counts.
void AccessibilityStory::announcements_data()
{
    // The actions run in order from the state; only what the last one announces is compared.
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QStringList>("announced");

    // The same text is expected from the filter and the advanced search when nothing matches.
    const QString nothingFound = QStringLiteral("هیچ پرسشی یافت نشد");
    QTest::newRow("move") << "first category" << QStringList{"next"} << QStringList{"kolliyat 2"};
    // "last" moves to the final record, so the following "next" has nowhere to go and announces
    // nothing.
    QTest::newRow("move past the last") << "first category" << QStringList{"last", "next"} << QStringList{};
    QTest::newRow("category switch") << "first category" << QStringList{"vajeb"}
                                     << QStringList{QStringLiteral("نماز هاي واجب، vajeb 1")};
    QTest::newRow("filter keystroke") << "another category" << QStringList{"type 3"}
                                      << QStringList{QStringLiteral("1 پرسش یافت شد")};
    // The second keystroke adds to the text in the box, so the filter becomes "3x", which matches
    // nothing.
    QTest::newRow("filter that matches nothing") << "another category" << QStringList{"type 3", "type x"}
                                                 << QStringList{nothingFound};
    QTest::newRow("cancelled filter") << "another category" << QStringList{"type 3", "cancel"}
                                      << QStringList{QStringLiteral("فهرست کامل: 3 پرسش")};
    QTest::newRow("advanced search opens") << "first category" << QStringList{"advanced"}
                                           << QStringList{QStringLiteral("جستجوي پيشرفته باز شد")};
    QTest::newRow("advanced search") << "combined view" << QStringList{"search jamkol 2"}
                                     << QStringList{QStringLiteral("1 پرسش یافت شد، jamkol 2")};
    QTest::newRow("advanced search that finds nothing") << "combined view" << QStringList{"search zzz"}
                                                        << QStringList{nothingFound};
    QTest::newRow("advanced search closes")
        << "combined view" << QStringList{"close advanced"}
        << QStringList{QStringLiteral("جستجوي پيشرفته بسته شد. کليات نماز، kolliyat 1")};
    QTest::newRow("word found in the answer") << "first category" << QStringList{"find answer"}
                                              << QStringList{QStringLiteral("یافت شد: kolliyat 1 answer")};
    // In the list the row that takes the focus says its title itself.
    QTest::newRow("move in the title list") << "first category" << QStringList{"focus list", "next"}
                                            << QStringList{};
    // Moving while the browser is hidden must announce nothing.
    QTest::newRow("hidden browser") << "entry" << QStringList{"next"} << QStringList{};
    QTest::newRow("browser opens") << "entry" << QStringList{"open browser"}
                                   << QStringList{QStringLiteral("کليات نماز، kolliyat 1")};
    QTest::newRow("credits open") << "entry" << QStringList{"credits"}
                                  << QStringList{QStringLiteral("معرفي کتاب باز شد")};
    QTest::newRow("credits close") << "credits" << QStringList{"close credits"}
                                   << QStringList{QStringLiteral("معرفي کتاب بسته شد")};
    QTest::newRow("centres close") << "centres" << QStringList{"close centres"}
                                   << QStringList{QStringLiteral("مراکز پاسخگو بسته شد")};
}

// Runs each action, keeps only what the last one announced, and compares the texts of its
// ObjectShow events with the row.
void AccessibilityStory::announcements()
{
    QFETCH(QString, state);
    QFETCH(QStringList, actions);
    QFETCH(QStringList, announced);

    enter(state);
    QList<Heard> heard;
    // hear now fills `heard`; set back to null below, before `heard` goes out of scope.
    listener = &heard;
    // The browser's search box, used by the "type" actions.
    auto* box = browser->findChild<TEdit*>(QStringLiteral("Edit1"));
    for (const QString& action : actions) {
        // Events left over from enter() or the previous action are handled first, then thrown away
        // by the clear that follows.
        QCoreApplication::processEvents();
        heard.clear();
        if (action == "next") {
            browser->SpeedButton2Click();
        } else if (action == "last") {
            browser->SpeedButton4Click();
        } else if (action == "vajeb") {
            browser->Label6Click();
        } else if (action.startsWith("type ")) {
            // Only the first "type" focuses the box and selects its text, so that text is
            // replaced; later ones add to it.
            if (!box->hasFocus()) {
                box->setFocus(Qt::TabFocusReason);
                box->selectAll();
            }
            // mid(5) drops "type " and leaves the keys to press.
            QTest::keyClicks(box, action.mid(5));
        } else if (action == "cancel") {
            browser->SpeedButton5Click();
        } else if (action == "advanced") {
            browser->SpeedButton8Click();
        } else if (action.startsWith("search ")) {
            // mid(7) drops "search "; the text goes into the advanced search box and SpeedButton9
            // runs the search.
            browser->findChild<TEdit*>(QStringLiteral("ebarat"))->setText(action.mid(7));
            browser->SpeedButton9Click();
        } else if (action == "close advanced") {
            browser->SpeedButton10Click();
        } else if (action.startsWith("find ")) {
            auto* dialog = browser->findChild<TFindDialog*>(QStringLiteral("FindDialog1"));
            // mid(5) drops "find "; FindDialog1Find runs the search for that word.
            dialog->setFindText(action.mid(5));
            browser->FindDialog1Find();
        } else if (action == "focus list") {
            // The title list of the kolliyat view, current in the states these rows use.
            QWidget* list = browser->findChild<QWidget*>(QStringLiteral("DBkolliyat"));
            // The browser is made active so setting the focus takes effect; QTRY waits until the
            // list has it.
            QApplication::setActiveWindow(browser);
            list->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(list->hasFocus());
        } else if (action == "open browser") {
            entry->Label1Click();
        } else if (action == "credits") {
            entry->Label2Click();
        } else if (action == "close credits") {
            entry->SpeedButton1Click();
        } else if (action == "close centres") {
            entry->SpeedButton2Click();
        } else {
            // An action name the test does not know fails the row.
            QFAIL(qPrintable("no such action: " + action));
        }
    }
    // Announcements come once the handler has returned.
    QCoreApplication::processEvents();
    // Cleared before `heard` goes out of scope, so later events are dropped again.
    listener = nullptr;
    QStringList said;
    for (const Heard& each : heard) {
        // Only ObjectShow events count as announcements; other changes heard along the way are
        // ignored.
        if (each.event == QAccessible::ObjectShow)
            said << each.said;
    }
    QCOMPARE(said, announced);
}

// The title list's rows say their titles, without the row indicator's
// arrow or a header of their own.
void AccessibilityStory::listRowsSayOnlyTheirTitle()
{
    // The kolliyat view's list is the one shown in this state.
    enter("first category");
    auto* list = browser->findChild<QWidget*>(QStringLiteral("DBkolliyat"));
    QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(list)->tableInterface();
    QVERIFY(table);
    // Three rows, one per record written by initTestCase.
    QCOMPARE(table->rowCount(), 3);
    for (int row = 0; row < table->rowCount(); ++row) {
        QAccessibleInterface* cell = table->cellAt(row, 0);
        // Each row's first cell is named by its title alone, for example "kolliyat 1" for row 0.
        QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("kolliyat %1").arg(row + 1));
        // Any row header cell must have an empty name.
        for (QAccessibleInterface* header : cell->tableCellInterface()->rowHeaderCells())
            QCOMPARE(header->text(QAccessible::Name), QString());
    }
}

// Each character of a pane is reported where the pane draws it: the first
// letter of each paragraph lies below the last of the one before, inside
// the pane, and the point at a character's middle is that character.
void AccessibilityStory::paneCharactersWhereDrawn()
{
    enter("first category");
    // The answer pane of the kolliyat view is filled with text made up for this test.
    TDBMemo* pane = browser->view(QStringLiteral("kolliyat")).answerPane;
    const QString sentence = QStringLiteral("نماز ستون دین است و هر که آن را به پا دارد دین را به پا داشته است ");
    // Three paragraphs; the first holds the sentence twice, so it is longer than either of the
    // others.
    pane->setPlainText(sentence.repeated(2) + "\n" + sentence + "\n" + sentence);
    QTRY_VERIFY(pane->isVisible());
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(pane)->textInterface();
    QVERIFY(text);
    // In screen coordinates, because characterRect() reports screen positions.
    const QRect shown(pane->viewport()->mapToGlobal(QPoint(0, 0)), pane->viewport()->size());
    // The first paragraph only has to start at or below the top of the visible area.
    int previousBottom = shown.top();
    for (QTextBlock block = pane->document()->firstBlock(); block.isValid(); block = block.next()) {
        // The paragraph's first character, given as an offset into the whole text.
        const int first = block.position();
        const QRect drawn = text->characterRect(first);
        const QString where = QStringLiteral("paragraph at %1: %2, %3").arg(first).arg(drawn.top()).arg(previousBottom);
        // The first character must be inside the visible area of the pane.
        QVERIFY2(shown.contains(drawn.center()), qPrintable(where));
        QVERIFY2(drawn.top() >= previousBottom, qPrintable(where));
        // Right to left: the first letter stands against the right margin.
        QVERIFY2(drawn.right() > shown.center().x(), qPrintable(where));
        // Hit-testing the middle of that character must give back its own offset.
        QCOMPARE(text->offsetAtPoint(drawn.center()), first);
        // length() counts the paragraph separator, so first + length - 2 is the last visible
        // character; its bottom is the line the next paragraph must not start above.
        previousBottom = text->characterRect(first + block.length() - 2).bottom();
    }
    // A line is what the pane shows on one line, not the paragraph.
    int lineStart = -1;
    int lineEnd = -1;
    // A line taken at offset 1 in the first paragraph starts at 0 and must end before the first
    // paragraph's two sentences are done, so it is one line as shown, not the whole paragraph.
    text->textAtOffset(1, QAccessible::LineBoundary, &lineStart, &lineEnd);
    QCOMPARE(lineStart, 0);
    QVERIFY(lineEnd > 0 && lineEnd < sentence.size() * 2);
    int nextStart = -1;
    int nextEnd = -1;
    // The line after offset 1 must start exactly where that first line ended and must not be
    // empty.
    text->textAfterOffset(1, QAccessible::LineBoundary, &nextStart, &nextEnd);
    QCOMPARE(nextStart, lineEnd);
    QVERIFY(nextEnd > nextStart);
}

QTEST_MAIN(AccessibilityStory)
#include "tst_accessibility.moc"
