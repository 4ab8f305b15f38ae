// The entry window and its two panels, driven the way a user drives them:
// by the mouse, over a running program started on a small book.

#include "BookFixture.h"
#include "PointerMove.h"
#include "jamkol/startup.h"
#include "platform/Colors.h"
#include "platform/Controls.h"
#include "platform/MessageBoxes.h"
#include "Unit1/Tmain.h"
#include "vorudi/TForm2.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

// The schemes whose openings the tests record.
const char* const schemes[] = {"http", "https", "file"};

// One program run, started once in initTestCase, serves every test function. The entry window, its
// panels and the browser window therefore carry their state from one test to the next, and some
// tests close the panel they opened before they end.
class EntryWindowStory : public QObject {
    Q_OBJECT

public slots:
    // This is a public slot because QDesktopServices::setUrlHandler calls the handler by the
    // slot's name through the meta-object system. Each URL lands here instead of going to the
    // system's opener.
    void recordUrl(const QUrl& url) { opened << url; }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void geometryMatchesBlueprint_data();
    void geometryMatchesBlueprint();
    void windowIsBorderlessAndCentred();
    void hotSpotMinimisesOnAnyButton_data();
    void hotSpotMinimisesOnAnyButton();
    void closingEndsTheProgram_data();
    void closingEndsTheProgram();
    void endingDestroysBrowserThenEntryWindow();
    void hoverColours_data();
    void hoverColours();
    void menuLabelTurnsMaroonUnderItsPanel_data();
    void menuLabelTurnsMaroonUnderItsPanel();
    void firstMenuLabelShowsTheOneBrowserWindow();
    void panelsOpenAndClose_data();
    void panelsOpenAndClose();
    void panelCovers_data();
    void panelCovers();
    void logoPreview_data();
    void logoPreview();
    void logosStartHiddenAndOutliveThePanel();
    void linksOpenTheirAddress_data();
    void linksOpenTheirAddress();
    void creditsAndLastCentreOpenTheSiteLink();

private:
    // Searches all descendants of the entry window, not only its direct children. When the name is
    // absent the run ends with qFatal, so callers use the result without a null check.
    template <class T = QWidget>
    T* control(const QString& name) const
    {
        T* found = form->findChild<T*>(name);
        if (!found)
            qFatal("no control %s on the entry window", qPrintable(name));
        return found;
    }
    // Moving the pointer to the widget's centre makes the hover handling see it over that widget.
    void moveOver(QWidget* widget) { movePointer(widget, widget->rect().center()); }
    // A point on the bare background, away from every label.
    void moveOffTheLabels() { movePointer(form, QPoint(20, 240)); }
    void click(QWidget* widget, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(widget, button, {}, widget->rect().center());
    }
    void openPanel(const QString& name);
    int runLoop();
    QStringList visibleLogos() const;

    // Holds the book and serves as the working directory for the whole run; it is removed only
    // with the test object.
    QTemporaryDir dir;
    // Texts of the message boxes the hook answered. An unexpected box during start-up or closing
    // fails the checks made on this list.
    QStringList boxes;
    // URLs handed to recordUrl; init() clears it before each test function.
    QList<QUrl> opened;
    // Set after start-up from vorudi::Form2, and set to null once shutDown has destroyed the
    // window.
    TForm2* form = nullptr;
};

void EntryWindowStory::initTestCase()
{
    QVERIFY(dir.isValid());
    QString error;
    QVERIFY2(writeBook(dir.filePath("namaz.mdb"), BookSpec::complete(2), &error), qPrintable(error));
    // Made current before startUp, so any relative path the program opens resolves inside the
    // temporary directory.
    QDir::setCurrent(dir.path());
    // Every message box is answered Ok without being shown, and its text is kept. No box can block
    // the run, and any box raised during start-up fails the check after startUp.
    platform::setBoxHook([this](QMessageBox& box) {
        boxes << box.text();
        return QMessageBox::Ok;
    });
    // Every address the program opens arrives here; a file URL would too.
    for (const char* scheme : schemes)
        QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "recordUrl");
    startUp();
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join('\n')));
    form = vorudi::Form2;
    // The test waits until the window is exposed, so the tests' mouse events reach a window that
    // is on screen.
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
}

void EntryWindowStory::cleanupTestCase()
{
    // The handlers are removed at the end, so no URL opened later reaches this object once it is
    // gone.
    for (const char* scheme : schemes)
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

void EntryWindowStory::init()
{
    opened.clear();
}

void EntryWindowStory::openPanel(const QString& name)
{
    // Label2 opens Panel1 and Label3 opens Panel2, the same pairing panelsOpenAndClose_data lists.
    // If the click showed nothing, the check marks the calling test failed.
    click(control(name == "Panel1" ? "Label2" : "Label3"));
    QVERIFY(control(name)->isVisible());
}

// The program's message loop, as main() runs it. Should nothing end it,
// it ends after a while with a status of its own.
int EntryWindowStory::runLoop()
{
    // The guard ends the loop with status 99 after ten seconds, so a close action that fails to
    // end the loop makes the caller's comparison with 0 fail instead of hanging. The timer dies
    // with this function and cannot end a later loop.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(10000);
    return QApplication::exec();
}

QStringList EntryWindowStory::visibleLogos() const
{
    QStringList visible;
    // isHidden reads each logo's own hidden flag whatever its parents' state, so the answer is the
    // same whether or not Panel2 is showing at the moment.
    for (int i = 1; i <= TForm2::centreCount; ++i) {
        if (!control(QStringLiteral("logo%1").arg(i))->isHidden())
            visible << QStringLiteral("logo%1").arg(i);
    }
    return visible;
}

// --- layout

void EntryWindowStory::geometryMatchesBlueprint_data()
{
    QTest::addColumn<QString>("container");
    QTest::addColumn<QRect>("place");
    // The blueprint is looked for relative to NIVARA_SOURCE_DIR. Without it the whole test is
    // skipped rather than failed.
    QFile file(qEnvironmentVariable("NIVARA_SOURCE_DIR") + "/../shared/blueprint/geometry.json");
    if (!file.open(QIODevice::ReadOnly))
        QSKIP("no blueprint beside the source tree");
    const QJsonArray entries = QJsonDocument::fromJson(file.readAll()).array();
    for (const QJsonValue& value : entries) {
        const QJsonObject entry = value.toObject();
        // Only the entry window's entries are used; the file also describes other windows.
        if (entry["window"].toString() != "Form2")
            continue;
        const QJsonArray g = entry["geometry"].toArray();
        // The container is the part of the name before '@'. An empty one means the control sits
        // directly on the form, whose object name is Form2; for example "Panel2@x" gives "Panel2".
        const QString container = entry["container"].toString().section('@', 0, 0);
        // The control's name becomes the row's tag, which the test reads back with currentDataTag
        // to find the control.
        QTest::newRow(qPrintable(entry["name"].toString()))
            << (container.isEmpty() ? QStringLiteral("Form2") : container)
            << QRect(g[0].toInt(), g[1].toInt(), g[2].toInt(), g[3].toInt());
    }
}

void EntryWindowStory::geometryMatchesBlueprint()
{
    QFETCH(QString, container);
    QFETCH(QRect, place);
    QWidget* widget = control(QString::fromLatin1(QTest::currentDataTag()));
    QCOMPARE(widget->parentWidget()->objectName(), container);
    // Controls other than labels must sit exactly where the blueprint puts them.
    auto* label = qobject_cast<TLabel*>(widget);
    if (!label) {
        QCOMPARE(widget->geometry(), place);
        return;
    }
    // A label is as wide as its caption in the fonts this machine has, and
    // keeps the edge it is read from: the right one, or the left for the
    // version label.
    const QRect shown = label->geometry();
    QCOMPARE(shown.top(), place.top());
    QCOMPARE(shown.height(), place.height());
    // For example, a right-to-left label placed at x 100 with width 50 must still end at x 149,
    // whatever width its caption gave it.
    if (label->layoutDirection() == Qt::RightToLeft)
        QCOMPARE(shown.right(), place.right());
    else
        QCOMPARE(shown.left(), place.left());
    // The width must at least hold the caption in the label's own font, so no caption is clipped.
    QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= shown.width(), "caption cut off");
}

void EntryWindowStory::windowIsBorderlessAndCentred()
{
    // The size is fixed, and the window's centre must equal the centre of the available area of
    // the screen it is on.
    QCOMPARE(form->size(), QSize(450, 479));
    QVERIFY(form->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(form->geometry().center(), form->screen()->availableGeometry().center());
    QCOMPARE(form->layoutDirection(), Qt::RightToLeft);
    // The version label reads left to right inside the right-to-left window.
    QCOMPARE(control("Label30")->layoutDirection(), Qt::LeftToRight);
}

// --- hot spots

void EntryWindowStory::hotSpotMinimisesOnAnyButton_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("left") << Qt::LeftButton;
    QTest::newRow("right") << Qt::RightButton;
}

void EntryWindowStory::hotSpotMinimisesOnAnyButton()
{
    QFETCH(Qt::MouseButton, button);
    // Restoring the window first means one left minimised by an earlier row cannot make the check
    // pass without the press.
    form->showNormal();
    QVERIFY(!form->isMinimized());
    QWidget* minimise = control("Shape2");
    // The press alone acts, before any release.
    QTest::mousePress(minimise, button, {}, minimise->rect().center());
    QVERIFY(form->isMinimized());
    // A minimised window is not hidden; it stays visible.
    QVERIFY(form->isVisible());
    // The release is still sent, so no button stays pressed into the next test.
    QTest::mouseRelease(minimise, button, {}, minimise->rect().center());
}

// The three ways of closing the entry window that closingEndsTheProgram runs, one per row.
enum class Closing { leftPressOnHotSpot, rightPressOnHotSpot, windowManager };
Q_DECLARE_METATYPE(Closing)

void EntryWindowStory::closingEndsTheProgram_data()
{
    QTest::addColumn<Closing>("how");
    QTest::newRow("left press on the close hot spot") << Closing::leftPressOnHotSpot;
    QTest::newRow("right press on the close hot spot") << Closing::rightPressOnHotSpot;
    QTest::newRow("window manager's close") << Closing::windowManager;
}

void EntryWindowStory::closingEndsTheProgram()
{
    QFETCH(Closing, how);
    // Shown again because an earlier row ended the program's loop by closing this window.
    form->show();
    bool browserWasVisible = false;
    bool findDialogWasVisible = false;
    // The actions are queued to run once the loop has started, since an exit requested before
    // exec() has no effect on the loop that exec() then runs.
    QTimer::singleShot(0, form, [&] {
        // The user opens the browser and a find dialog, then closes the entry window.
        click(control("Label1"));
        // Invoked by name through the meta-object system. It opens a find dialog in the browser,
        // so closing must end the program with that dialog open too.
        QMetaObject::invokeMethod(Unit1::main, "SpeedButton6Click");
        browserWasVisible = Unit1::main->isVisible();
        // Any visible dialog parented to the browser counts as the find dialog.
        for (QDialog* dialog : Unit1::main->findChildren<QDialog*>())
            findDialogWasVisible |= dialog->isVisible();
        QWidget* close = control("Shape3");
        switch (how) {
        case Closing::leftPressOnHotSpot:
            QTest::mousePress(close, Qt::LeftButton, {}, close->rect().center());
            break;
        case Closing::rightPressOnHotSpot:
            QTest::mousePress(close, Qt::RightButton, {}, close->rect().center());
            break;
        case Closing::windowManager:
            form->windowHandle()->close();
            break;
        }
    });
    // Status 0 means the closing itself ended the loop; 99 would mean the guard did.
    QCOMPARE(runLoop(), 0);
    QVERIFY(browserWasVisible);
    QVERIFY(findDialogWasVisible);
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join('\n')));
    // Hidden so that later tests start without the browser on screen.
    Unit1::main->hide();
}

void EntryWindowStory::endingDestroysBrowserThenEntryWindow()
{
    QStringList destroyed;
    // Each name is captured by value before anything is destroyed. The list grows in the order in
    // which the destroyed signals arrive.
    for (QWidget* window : {static_cast<QWidget*>(Unit1::main), static_cast<QWidget*>(form)}) {
        const QString name = window->objectName();
        connect(window, &QObject::destroyed, [&destroyed, name] { destroyed << name; });
    }
    // Queued, as in closingEndsTheProgram, so the close happens inside the running loop.
    QTimer::singleShot(0, form, [this] {
        click(control("Label1"));
        QWidget* close = control("Shape3");
        QTest::mousePress(close, Qt::LeftButton, {}, close->rect().center());
    });
    QCOMPARE(runLoop(), 0);
    // What main() does when the loop has ended.
    shutDown();
    // shutDown has destroyed the window, so the pointer is cleared.
    form = nullptr;
    // The browser, named main, must be destroyed before the entry window.
    QCOMPARE(destroyed, (QStringList{"main", "Form2"}));
}

// --- hover colours

void EntryWindowStory::hoverColours_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("hovers");
    QTest::newRow("first menu label") << "Label1" << true;
    QTest::newRow("second menu label") << "Label2" << true;
    QTest::newRow("third menu label") << "Label3" << true;
    QTest::newRow("site link") << "Label4" << false;
    QTest::newRow("version label") << "Label30" << false;
}

void EntryWindowStory::hoverColours()
{
    QFETCH(QString, label);
    QFETCH(bool, hovers);
    QWidget* widget = control(label);
    // The resting colour is read first, so the check after leaving compares with what the label
    // showed before.
    const TColor resting = fontColor(widget);
    // Moving off first makes the next move a fresh entry even if the pointer already rested on the
    // label.
    moveOffTheLabels();
    moveOver(widget);
    // The three menu labels turn green under the pointer; the site link and the version label keep
    // their colour.
    QCOMPARE(fontColor(widget), hovers ? clGreen : resting);
    moveOffTheLabels();
    QCOMPARE(fontColor(widget), resting);
}

void EntryWindowStory::menuLabelTurnsMaroonUnderItsPanel_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("panel");
    QTest::newRow("credits") << "Label2" << "Panel1";
    QTest::newRow("answering centres") << "Label3" << "Panel2";
}

void EntryWindowStory::menuLabelTurnsMaroonUnderItsPanel()
{
    QFETCH(QString, label);
    QFETCH(QString, panel);
    QWidget* menu = control(label);
    moveOffTheLabels();
    moveOver(menu);
    QCOMPARE(fontColor(menu), clGreen);
    click(menu);
    QVERIFY(control(panel)->isVisible());
    // While its panel is open the label shows maroon, though the pointer is still over it.
    QCOMPARE(fontColor(menu), clMaroon);
    // The panel is closed through its exit button's handler, so the next test finds both panels
    // hidden.
    QMetaObject::invokeMethod(form, panel == "Panel1" ? "SpeedButton1Click" : "SpeedButton2Click");
}

// --- the first menu label

void EntryWindowStory::firstMenuLabelShowsTheOneBrowserWindow()
{
    QWidget* menu = control("Label1");
    // Three clicks in a row, and the browser must be visible after each one.
    for (int i = 0; i < 3; ++i) {
        click(menu);
        QVERIFY(Unit1::main->isVisible());
    }
    int browsers = 0;
    // Exactly one top-level window named main may exist, so the clicks must have shown the same
    // window rather than created more.
    for (QWidget* window : QApplication::topLevelWidgets())
        browsers += window->objectName() == "main";
    QCOMPARE(browsers, 1);
    QVERIFY(QTest::qWaitForWindowActive(Unit1::main));
    QVERIFY(!Unit1::main->isMinimized());

    // A minimised browser window is shown minimised, as it was.
    Unit1::main->showMinimized();
    // The click shows the browser but leaves it minimised, and the entry window stays visible.
    click(menu);
    QVERIFY(Unit1::main->isVisible());
    QVERIFY(Unit1::main->isMinimized());
    QVERIFY(form->isVisible());
}

// --- the panels

void EntryWindowStory::panelsOpenAndClose_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("exit");
    QTest::newRow("credits") << "Label2" << "Panel1" << "SpeedButton1";
    QTest::newRow("answering centres") << "Label3" << "Panel2" << "SpeedButton2";
}

void EntryWindowStory::panelsOpenAndClose()
{
    QFETCH(QString, label);
    QFETCH(QString, panel);
    QFETCH(QString, exit);
    // The row starts with both panels hidden; the earlier tests leave that state by closing what
    // they open.
    QVERIFY(control(QStringLiteral("Panel1"))->isHidden());
    QVERIFY(control(QStringLiteral("Panel2"))->isHidden());
    click(control(label));
    QVERIFY(control(panel)->isVisible());
    // Opening one panel leaves the other one hidden.
    const QString other = panel == "Panel1" ? "Panel2" : "Panel1";
    QVERIFY(control(other)->isHidden());
    click(control(exit));
    // The exit button hides only the panel; the window stays up and is not minimised.
    QVERIFY(control(panel)->isHidden());
    QVERIFY(form->isVisible());
    QVERIFY(!form->isMinimized());
}

void EntryWindowStory::panelCovers_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("beneath");
    QTest::addColumn<bool>("covered");
    // Panel1 covers only the menu labels, and the hot spots, the site link and the version label
    // stay reachable beside it. Panel2 covers all seven.
    const QStringList menu{"Label1", "Label2", "Label3"};
    const QStringList rest{"Shape2", "Shape3", "Label4", "Label30"};
    for (const QString& name : menu) {
        QTest::addRow("Panel1 over %s", qPrintable(name)) << "Panel1" << name << true;
        QTest::addRow("Panel2 over %s", qPrintable(name)) << "Panel2" << name << true;
    }
    for (const QString& name : rest) {
        QTest::addRow("Panel1 beside %s", qPrintable(name)) << "Panel1" << name << false;
        QTest::addRow("Panel2 over %s", qPrintable(name)) << "Panel2" << name << true;
    }
}

void EntryWindowStory::panelCovers()
{
    QFETCH(QString, panel);
    QFETCH(QString, beneath);
    QFETCH(bool, covered);
    openPanel(panel);
    QWidget* below = control(beneath);
    // The control's centre in form coordinates. childAt returns the topmost child there, so a
    // covered control yields a widget inside the panel instead.
    const QPoint centre = below->mapTo(form, below->rect().center());
    QWidget* hit = form->childAt(centre);
    QVERIFY(hit);
    QCOMPARE(control(panel)->isAncestorOf(hit), covered);
    if (!covered)
        QCOMPARE(hit, below);
    // widgetAt asks at the same point on screen, so the stacking the user meets must agree with
    // the widget tree.
    QWidget* onScreen = QApplication::widgetAt(form->mapToGlobal(centre));
    QCOMPARE(onScreen, hit);
    // Hidden directly, so the next row opens its panel from a clean state.
    control(panel)->hide();
}

// --- logos

void EntryWindowStory::logoPreview_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("logo");
    // The links are not paired with the logos in name order; for example Label22 shows logo3.
    QTest::newRow("row 1") << "Label23" << "logo1";
    QTest::newRow("row 2") << "Label24" << "logo2";
    QTest::newRow("row 3") << "Label22" << "logo3";
    QTest::newRow("row 4") << "Label25" << "logo4";
    QTest::newRow("row 5") << "Label26" << "logo5";
    QTest::newRow("row 6") << "Label28" << "logo6";
    QTest::newRow("row 7") << "Label27" << "logo7";
    QTest::newRow("row 8") << "Label29" << "logo8";
}

void EntryWindowStory::logoPreview()
{
    QFETCH(QString, link);
    QFETCH(QString, logo);
    openPanel("Panel2");
    moveOver(control(link));
    // Exactly one logo shows, and it is the link's own.
    QCOMPARE(visibleLogos(), QStringList{logo});
}

void EntryWindowStory::logosStartHiddenAndOutliveThePanel()
{
    openPanel("Panel2");
    QCOMPARE(visibleLogos(), QStringList());
    moveOver(control("Label26"));
    QCOMPARE(visibleLogos(), QStringList{"logo5"});
    // Leaving the link, or moving over the names, the title or the frame, keeps it.
    for (const char* other : {"Label18", "Label13", "Shape1", "Image3"})
        moveOver(control(other));
    QCOMPARE(visibleLogos(), QStringList{"logo5"});
    // Moving over another link replaces the logo rather than adding one.
    moveOver(control("Label27"));
    QCOMPARE(visibleLogos(), QStringList{"logo7"});
    // After the panel is closed through its exit button and opened again, it still shows the last
    // logo.
    click(control("SpeedButton2"));
    openPanel("Panel2");
    QCOMPARE(visibleLogos(), QStringList{"logo7"});
}

// --- links

void EntryWindowStory::linksOpenTheirAddress_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QUrl>("address");
    // Each centre link opens its own address, once.
    QTest::newRow("Label23") << "Label23" << QUrl("http://www.noorpasokh.ir");
    QTest::newRow("Label24") << "Label24" << QUrl("http://www.khaneporsesh.ir");
    QTest::newRow("Label22") << "Label22" << QUrl("http://www.pasokhgoo.ir");
    QTest::newRow("Label25") << "Label25" << QUrl("http://www.moshaver.ir");
    QTest::newRow("Label26") << "Label26" << QUrl("http://www.pclub.ir/clubname/pasokh");
    QTest::newRow("Label28") << "Label28" << QUrl("http://www.rahnama.ir");
    QTest::newRow("Label27") << "Label27" << QUrl("http://www.pasokhname.ir");
    QTest::newRow("Label29") << "Label29" << QUrl("http://www.nivara.ir");
    // The names and the title open nothing.
    for (const char* name : {"Label14", "Label15", "Label16", "Label17", "Label18", "Label19", "Label20",
                             "Label21", "Label13"})
        QTest::newRow(name) << name << QUrl();
}

void EntryWindowStory::linksOpenTheirAddress()
{
    QFETCH(QString, label);
    QFETCH(QUrl, address);
    openPanel("Panel2");
    click(control(label));
    if (address.isEmpty()) {
        // init() cleared the list, so it holds only this click's URLs.
        QCOMPARE(opened, QList<QUrl>());
    } else {
        QCOMPARE(opened.size(), 1);
        // A bare host arrives as a web address, never as a file.
        QCOMPARE(opened.first(), address);
    }
    // Clicking a link leaves the panel open.
    QVERIFY(control("Panel2")->isVisible());
}

void EntryWindowStory::creditsAndLastCentreOpenTheSiteLink()
{
    // The site link, Label12 in the credits panel and Label29, the last centre, are clicked in
    // turn.
    click(control("Label4"));
    openPanel("Panel1");
    click(control("Label12"));
    click(control("SpeedButton1"));
    openPanel("Panel2");
    click(control("Label29"));
    // All three must open the same http address.
    QCOMPARE(opened.size(), 3);
    QCOMPARE(opened[0].scheme(), QStringLiteral("http"));
    QCOMPARE(opened[1], opened[0]);
    QCOMPARE(opened[2], opened[0]);
}

// --- focus

QTEST_MAIN(EntryWindowStory)
#include "tst_entrywindow.moc"
