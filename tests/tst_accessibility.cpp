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
#include "vorudi/TForm2.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What a listener is told, one event at a time.
struct Heard {
    QString control; // object name
    QAccessible::Event event;
    QString said;    // the name or description after the change

    bool operator==(const Heard&) const = default;
};

QList<Heard>* listener = nullptr;

void hear(QWidget* control, QAccessible::Event change)
{
    if (!listener)
        return;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
    const QString said = iface->text(change == QAccessible::NameChanged ? QAccessible::Name : QAccessible::Description);
    listener->append({control->objectName(), change, said});
}

QString pressAction()
{
    return QAccessibleActionInterface::pressAction();
}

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
    found << root;
    if (root->role() == QAccessible::Table)
        return;
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
        if (!child) {
            faults << QStringLiteral("%1: no child %2").arg(root->object()->objectName()).arg(i);
            continue;
        }
        if (root->indexOfChild(child) != i || child->parent() != root)
            faults << QStringLiteral("%1: child %2 out of place").arg(root->object()->objectName()).arg(i);
        walk(child, found, faults);
    }
}

bool explicitlyHiddenBelow(const QWidget* control, const QWidget* window)
{
    for (const QWidget* widget = control; widget && widget != window; widget = widget->parentWidget()) {
        if (widget->isHidden())
            return true;
    }
    return false;
}

} // namespace

class AccessibilityStory : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void exposedControls_data();
    void exposedControls();
    void pressActions_data();
    void pressActions();
    void announcements();

private:
    // Puts the program into one of the states the rows name, from the entry
    // window alone with its panels closed.
    void enter(const QString& state);
    // The object names a screen reader finds in the window, and what is
    // wrong with what it finds.
    QStringList exposedNames(QWidget* window, QStringList& faults) const;
    QAccessibleInterface* accessible(const QString& window, const QString& name) const;

    QTemporaryDir bookDir;
    UrlRecorder urls;
    TForm2* entry = nullptr;
    Tmain* browser = nullptr;
};

void AccessibilityStory::initTestCase()
{
    QVERIFY(bookDir.isValid());
    QString error;
    QVERIFY2(writeBook(bookDir.filePath("namaz.mdb"), BookSpec::complete(3), &error), qPrintable(error));
    QDir::setCurrent(bookDir.path());
    platform::setBoxHook([](QMessageBox& box) {
        qWarning() << "unexpected box:" << box.text();
        return QMessageBox::Ok;
    });
    accessibility::setListener(hear);
    startUp();
    entry = vorudi::Form2;
    browser = Unit1::main;
    entry->show();
    QVERIFY(QTest::qWaitForWindowExposed(entry));
}

void AccessibilityStory::cleanupTestCase()
{
    accessibility::setListener({});
}

void AccessibilityStory::enter(const QString& state)
{
    entry->SpeedButton1Click();
    entry->SpeedButton2Click();
    entry->showNormal();
    browser->hide();
    browser->SpeedButton5Click();
    if (state == "credits") {
        entry->Label2Click();
    } else if (state == "centres") {
        entry->Label3Click();
    } else if (state != "entry") {
        entry->Label1Click();
        if (state == "first category")
            browser->Label1Click();
        else if (state == "another category")
            browser->Label6Click();
        else if (state == "combined view")
            browser->SpeedButton8Click();
    }
}

QStringList AccessibilityStory::exposedNames(QWidget* window, QStringList& faults) const
{
    QList<QAccessibleInterface*> found;
    walk(QAccessible::queryAccessibleInterface(window), found, faults);
    QStringList names;
    for (QAccessibleInterface* iface : found) {
        const QString name = iface->object()->objectName();
        names << name;
        if ((iface->state().focusable || canBePressed(iface)) && iface->text(QAccessible::Name).trimmed().isEmpty())
            faults << QStringLiteral("%1 can be focused or pressed but has no name").arg(name);
        // Qt's own parts of a control (a pane's scroll bar frames) have no
        // name of the program's.
        const auto* control = qobject_cast<const QWidget*>(iface->object());
        const bool ownControl = !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
        if (control && ownControl && explicitlyHiddenBelow(control, window))
            faults << QStringLiteral("%1 is hidden but exposed").arg(name);
    }
    return names;
}

QAccessibleInterface* AccessibilityStory::accessible(const QString& window, const QString& name) const
{
    QWidget* form = window == "entry" ? static_cast<QWidget*>(entry) : static_cast<QWidget*>(browser);
    auto* control = form->findChild<QWidget*>(name);
    return control ? QAccessible::queryAccessibleInterface(control) : nullptr;
}

void AccessibilityStory::exposedControls_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("currentView"); // empty while the browser is closed
    QTest::addColumn<QStringList>("exposed");
    QTest::addColumn<QStringList>("leftOut");

    const QStringList backgrounds{"Image1", "Image2", "Image3"};
    QTest::newRow("entry window") << "entry" << QString()
        << QStringList{"Label1", "Label2", "Label3", "Label4", "Label30", "Shape2", "Shape3"}
        << backgrounds + QStringList{"Panel1", "Panel2", "Label5", "Label22"};
    // The credits cover the menu; the hot spots and the site link stay.
    QTest::newRow("credits") << "credits" << QString()
        << QStringList{"Panel1", "Label5", "Label10", "Label11", "Label12", "SpeedButton1", "Shape2", "Shape3",
                       "Label4"}
        << backgrounds + QStringList{"Label1", "Label2", "Label3", "Panel2"};
    // The centres cover everything but themselves; the logos only decorate.
    QTest::newRow("centres") << "centres" << QString()
        << QStringList{"Panel2", "Label13", "Label14", "Label22", "Label29", "SpeedButton2"}
        << backgrounds + QStringList{"Label1", "Label4", "Label30", "Shape2", "Shape3", "Shape1", "logo1", "Panel1"};

    const QStringList browserControls{"Label1", "Label7", "Label2", "SpeedButton1", "SpeedButton7",
                                      "Image4", "Image5", "Shape1", "Shape2", "Shape3", "Shape4"};
    const QStringList searchRow{"Edit1", "SpeedButton5", "SpeedButton6", "SpeedButton8"};
    QTest::newRow("first category") << "first category" << "kolliyat"
        << browserControls + searchRow
        << backgrounds + QStringList{"Panel1", "Label8", "Label9"};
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

void AccessibilityStory::exposedControls()
{
    QFETCH(QString, state);
    QFETCH(QString, currentView);
    QFETCH(QStringList, exposed);
    QFETCH(QStringList, leftOut);

    enter(state);
    QStringList faults;
    QStringList names = exposedNames(entry, faults);
    if (!currentView.isEmpty()) {
        QCOMPARE(browser->currentView(), &browser->view(currentView));
        names += exposedNames(browser, faults);
    } else {
        QCOMPARE(QAccessible::queryAccessibleInterface(browser)->childCount(), 0);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    for (const QString& name : exposed)
        QVERIFY2(names.contains(name), qPrintable(name + " is not exposed"));
    for (const QString& name : leftOut)
        QVERIFY2(!names.contains(name), qPrintable(name + " is exposed"));

    if (currentView.isEmpty())
        return;
    // The current view's five controls, named for what they show, and no
    // control of another view.
    for (const ViewRow& row : browser->views()) {
        const QList<QWidget*> controls{row.titleText, row.questionPane, row.answerPane, row.footnotePane, row.list};
        for (const QWidget* control : controls)
            QVERIFY2(names.contains(control->objectName()) == (row.table == currentView),
                     qPrintable(control->objectName()));
    }
    const ViewRow& current = browser->view(currentView);
    const auto said = [](QWidget* control) {
        return QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name);
    };
    QCOMPARE(said(current.questionPane), QStringLiteral("پرسش"));
    QCOMPARE(said(current.answerPane), QStringLiteral("پاسخ"));
    QCOMPARE(said(current.footnotePane), QStringLiteral("منابع"));
    QCOMPARE(said(current.titleText), current.query->FieldText("kholase"));
    QCOMPARE(QAccessible::queryAccessibleInterface(current.titleText)->text(QAccessible::Description),
             QStringLiteral("موضوع"));
}

void AccessibilityStory::pressActions_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    // What the press does: shows:<control>, minimised, closed, view:<table>,
    // opens:<address>, or nothing (the control offers no press).
    QTest::addColumn<QString>("effect");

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
    QTest::newRow("centre name") << "centres" << "entry" << "Label14" << "nothing";
    QTest::newRow("version label") << "entry" << "entry" << "Label30" << "nothing";

    QTest::newRow("category label") << "first category" << "browser" << "Label6" << "view:vajeb";
    QTest::newRow("category label closes the panel") << "combined view" << "browser" << "Label7"
                                                     << "view:motefareghe";
    QTest::newRow("close picture") << "first category" << "browser" << "Image4" << "closed";
    QTest::newRow("close hot spot") << "first category" << "browser" << "Shape2" << "closed";
    QTest::newRow("minimise picture") << "first category" << "browser" << "Image5" << "minimised";
    QTest::newRow("minimise hot spot") << "first category" << "browser" << "Shape3" << "minimised";
    QTest::newRow("painted address") << "first category" << "browser" << "Shape1" << "opens:http://www.nivara.ir";
    QTest::newRow("emblem") << "first category" << "browser" << "Shape4" << "opens:http://www.nivara.ir";
    QTest::newRow("title caption") << "first category" << "browser" << "Label2" << "nothing";
}

void AccessibilityStory::pressActions()
{
    QFETCH(QString, state);
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, effect);

    enter(state);
    urls.opened.clear();
    QWidget* form = window == "entry" ? static_cast<QWidget*>(entry) : static_cast<QWidget*>(browser);
    QAccessibleInterface* iface = accessible(window, control);
    QVERIFY(iface);
    if (effect == "nothing") {
        QVERIFY(!canBePressed(iface));
        return;
    }
    QVERIFY(canBePressed(iface));
    QVERIFY(!iface->text(QAccessible::Name).isEmpty());
    iface->actionInterface()->doAction(pressAction());

    const QString target = effect.section(':', 1);
    if (effect.startsWith("shows:")) {
        QWidget* shown = target == "main" ? browser : form->findChild<QWidget*>(target);
        QTRY_VERIFY(shown->isVisible());
    } else if (effect == "minimised") {
        QTRY_VERIFY(form->isMinimized());
    } else if (effect == "closed") {
        QTRY_VERIFY(!form->isVisible());
    } else if (effect.startsWith("view:")) {
        QTRY_COMPARE(browser->currentView(), &browser->view(target));
    } else {
        QTRY_COMPARE(urls.opened, QList<QUrl>{QUrl(target)});
    }
}

// A listener hears the new title after a move, a category switch, a filter
// keystroke and a search, and the count after the filter, without the
// keyboard focus moving; nothing comes from a view that is not shown.
void AccessibilityStory::announcements()
{
    enter("first category");
    QList<Heard> heard;
    listener = &heard;
    const auto titleHeard = [](const char* titleText, const QString& title) {
        return Heard{QLatin1String(titleText), QAccessible::NameChanged, title};
    };
    // Title texts of views that are not shown stay silent.
    const auto fromHiddenViews = [&heard, this] {
        QStringList silent;
        for (const ViewRow& row : browser->views()) {
            if (&row != browser->currentView())
                silent << row.titleText->objectName();
        }
        QStringList noise;
        for (const Heard& each : heard) {
            if (silent.contains(each.control))
                noise << each.control;
        }
        return noise;
    };
    auto* box = browser->findChild<TEdit*>(QStringLiteral("Edit1"));
    box->setFocus(Qt::TabFocusReason);

    browser->SpeedButton2Click();
    QCOMPARE(heard, QList<Heard>{titleHeard("DBTextkolliyat", "kolliyat 2")});

    heard.clear();
    browser->Label6Click();
    QVERIFY(heard.contains(titleHeard("DBTextvajeb", "vajeb 1")));
    QVERIFY(heard.contains((Heard{"Label6", QAccessible::DescriptionChanged, QStringLiteral("دسته‌ی کنونی")})));
    // The label left has no description of its own again: it says its key.
    QVERIFY(heard.contains((Heard{"Label1", QAccessible::DescriptionChanged, QStringLiteral("Alt+1")})));
    QCOMPARE(fromHiddenViews(), QStringList());

    // The key replaces the box's text; one title of three has a 3.
    box->selectAll();
    heard.clear();
    QTest::keyClick(box, Qt::Key_3);
    QCOMPARE(box->text(), QStringLiteral("3"));
    const qsizetype title = heard.indexOf(titleHeard("DBTextvajeb", "vajeb 3"));
    const qsizetype count = heard.indexOf(Heard{"Label9", QAccessible::NameChanged, QStringLiteral("1 پرسش یافت شد")});
    QVERIFY2(title >= 0 && count > title, "the title, then the count");
    QCOMPARE(fromHiddenViews(), QStringList());
    heard.clear();
    QTest::keyClick(box, Qt::Key_X);
    QVERIFY(heard.contains(Heard{"Label9", QAccessible::NameChanged, QStringLiteral("0 پرسش یافت شد")}));
    QCOMPARE(browser->focusWidget(), box);

    heard.clear();
    browser->SpeedButton8Click();
    QVERIFY(heard.contains(titleHeard("DBTextjamkol", "jamkol 1")));
    heard.clear();
    auto* searchText = browser->findChild<TEdit*>(QStringLiteral("ebarat"));
    searchText->setText(QStringLiteral("jamkol 2"));
    browser->SpeedButton9Click();
    QVERIFY(heard.contains(titleHeard("DBTextjamkol", "jamkol 2")));
    QCOMPARE(fromHiddenViews(), QStringList());

    listener = nullptr;
    QCOMPARE(browser->focusWidget(), searchText);
}

QTEST_MAIN(AccessibilityStory)
#include "tst_accessibility.moc"
