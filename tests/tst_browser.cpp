// The browser window as a reader uses it: switching categories, stepping
// through the questions, clicking and keying through the title lists, closing,
// minimising and the site links, the tab order, and what the window does with
// a broken or an empty view and with very long texts.

#include "BookFixture.h"
#include "PointerMove.h"
#include "UrlRecorder.h"

#include "Unit1/Tmain.h"
#include "data/Catalogue.h"
#include "jamkol/startup.h"
#include "platform/Controls.h"
#include "platform/DBControls.h"
#include "platform/MessageBoxes.h"
#include "platform/TADODataSet.h"
#include "vorudi/TForm2.h"

#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QScopeGuard>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

namespace {

constexpr int rowsPerTable = 40; // more than a title list shows at once

QStringList categoryTables()
{
    QStringList tables;
    for (const ViewRow& row : describeCatalogue()) {
        if (row.isCategory())
            tables << row.table;
    }
    return tables;
}

// The title the fixture gives row `index` (from 0) of a table.
QString fixtureTitle(const QString& table, int index)
{
    return QStringLiteral("%1 %2").arg(table).arg(index + 1);
}

QList<QWidget*> viewControls(const ViewRow& row)
{
    return {row.titleText, row.questionPane, row.answerPane, row.footnotePane, row.list};
}

// The first and last columns of a picture that hold ink: pixels unlike its
// top-left one, which is background in every control measured.
struct InkColumns {
    int left = -1, right = -1;
};

InkColumns inkColumns(const QImage& picture)
{
    const QRgb background = picture.pixel(0, 0);
    auto differs = [background](QRgb pixel) {
        return std::abs(qRed(pixel) - qRed(background)) + std::abs(qGreen(pixel) - qGreen(background)) +
                   std::abs(qBlue(pixel) - qBlue(background)) + std::abs(qAlpha(pixel) - qAlpha(background)) >
               48;
    };
    InkColumns ink;
    for (int x = 0; x < picture.width(); ++x) {
        for (int y = 0; y < picture.height(); ++y) {
            if (differs(picture.pixel(x, y))) {
                if (ink.left < 0)
                    ink.left = x;
                ink.right = x;
                break;
            }
        }
    }
    return ink;
}

// How many rows, from the first to the last, hold the ink of a header
// section's text: pixels that are inked at least about a quarter, unlike
// the pixel of their row near the section's left edge, which is background
// (a style may shade a section from top to bottom, and draw lines along its
// edges).
int textInkHeight(const QImage& section)
{
    constexpr int edge = 3;
    int first = -1, last = -1;
    for (int y = 0; y < section.height(); ++y) {
        const QColor background = section.pixelColor(edge - 1, y);
        for (int x = edge; x < section.width() - edge; ++x) {
            const QColor pixel = section.pixelColor(x, y);
            if (std::abs(pixel.red() - background.red()) + std::abs(pixel.green() - background.green())
                    + std::abs(pixel.blue() - background.blue()) > 150) {
                first = first < 0 ? y : first;
                last = y;
                break;
            }
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

// Types into the window as a person does: the keys go to whatever holds the
// focus.
void typeInto(QWidget* window, const QString& text)
{
    for (QChar letter : text)
        QTest::sendKeyEvent(QTest::Click, window->windowHandle(), Qt::Key_unknown, QString(letter), Qt::NoModifier);
}

QByteArray fileDigest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class BrowserStory : public QObject {
    Q_OBJECT

private slots:
    void hiddenAtLoad();
    void switchingCategories();
    void hoverColours_data();
    void hoverColours();
    void navigation_data();
    void navigation();
    void listClicks_data();
    void listClicks();
    void keyboardMoves_data();
    void keyboardMoves();
    void closeAndShowAgain_data();
    void closeAndShowAgain();
    void minimise_data();
    void minimise();
    void siteLinks();
    void tabOrder();
    void readOnly();
    void brokenViews_data();
    void brokenViews();
    void longTexts();
    void scrollBarPictures();
    void rightToLeft_data();
    void rightToLeft();
    void firstKeystroke_data();
    void firstKeystroke();
    void emptyListBelowLastRow();
    void labelsClearOfArtwork_data();
    void labelsClearOfArtwork();
    void titleRowHoldsItsText_data();
    void titleRowHoldsItsText();

private:
    // Writes the book, starts the program in its folder and shows the
    // browser window, once per process.
    bool start(const BookSpec& spec);
    void pressGlyph(const QString& glyph, int button, QPoint at);
    template <class T>
    T* control(const char* name) const
    {
        return window->findChild<T*>(QLatin1String(name));
    }
    // What differs from the visibility state of `current` (a category or the
    // combined view); empty when the window shows exactly that state.
    QStringList visibilityMismatches(const ViewRow& current) const;
    QMap<QString, int> recordsOfOtherViews(const ViewRow& except) const;
    void clickLabel(const ViewRow& row);
    void showFromEntryWindow();

    QTemporaryDir bookDir;
    QString bookPath;
    QStringList boxes; // the texts of every message box shown
    Tmain* window = nullptr;
};

bool BrowserStory::start(const BookSpec& spec)
{
    if (window) // the rows of a table share the one start
        return true;
    bookPath = bookDir.filePath(QStringLiteral("namaz.mdb"));
    QString error;
    if (!writeBook(bookPath, spec, &error)) {
        qWarning() << "cannot write the book:" << error;
        return false;
    }
    QDir::setCurrent(bookDir.path());
    platform::setBoxHook([this](QMessageBox& box) {
        boxes << box.text();
        return QMessageBox::Ok;
    });
    startUp();
    window = Unit1::main;
    vorudi::Form2->show();
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowExposed(window) && QTest::qWaitForWindowActive(window);
}

QStringList BrowserStory::visibilityMismatches(const ViewRow& current) const
{
    QStringList wrong;
    auto expect = [&wrong](const QWidget* control, bool shown) {
        if (control->isHidden() == shown)
            wrong << QStringLiteral("%1 %2").arg(control->objectName(), shown ? "hidden" : "shown");
    };
    for (const ViewRow& row : window->views()) {
        for (const QWidget* widget : viewControls(row)) {
            // The combined list shows and hides with its panel.
            if (widget == row.list && !row.isCategory())
                expect(widget, true);
            else
                expect(widget, &row == &current);
        }
    }
    expect(control<QWidget>("Panel1"), !current.isCategory());
    if (current.isCategory())
        expect(control<QWidget>("Label8"), false);
    if (window->currentView() != &current)
        wrong << QStringLiteral("current view is not %1").arg(current.table);
    return wrong;
}

QMap<QString, int> BrowserStory::recordsOfOtherViews(const ViewRow& except) const
{
    QMap<QString, int> records;
    for (const ViewRow& row : window->views()) {
        if (&row != &except)
            records.insert(row.table, row.query->RecNo());
    }
    return records;
}

void BrowserStory::clickLabel(const ViewRow& row)
{
    QTest::mouseClick(row.label, Qt::LeftButton, {}, row.label->rect().center());
}

void BrowserStory::showFromEntryWindow()
{
    auto* menu = vorudi::Form2->findChild<TLabel*>(QStringLiteral("Label1"));
    QVERIFY2(menu, "the entry window's first menu label");
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->rect().center());
    QVERIFY(window->isVisible());
}

// --- loading

void BrowserStory::hiddenAtLoad()
{
    QVERIFY(start(BookSpec::complete(rowsPerTable)));
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join('\n')));

    // Loading hides the thirty category controls, the combined view's four
    // pane controls, Label8 and Panel1; the window's creation then shows the
    // first category's five. Every other control of the form is visible.
    QSet<QString> hidden{QStringLiteral("Label8"), QStringLiteral("Panel1")};
    for (const ViewRow& row : window->views()) {
        for (const QWidget* widget : viewControls(row)) {
            if (row.isCategory() ? &row != &window->views().front() : widget != row.list)
                hidden << widget->objectName();
        }
    }
    QSet<QString> formControls;
    const QList<QWidget*> children = window->findChildren<QWidget*>();
    for (const QWidget* widget : children) {
        const QString parent = widget->parentWidget()->objectName();
        if (widget->isWindow() || (widget->parentWidget() != window && parent != "Panel1" && parent != "GroupBox1"))
            continue;
        formControls << widget->objectName();
        QVERIFY2(widget->isHidden() == hidden.contains(widget->objectName()), qPrintable(widget->objectName()));
    }
    QVERIFY2(formControls.contains(hidden), "every control hidden at load exists");
    QCOMPARE(window->currentView(), &window->views().front());
    QCOMPARE(control<QWidget>("Image2")->pos(), QPoint(markerLeft, window->views().front().markerTop));
}

// --- switching

void BrowserStory::switchingCategories()
{
    QVERIFY(start(BookSpec::complete(rowsPerTable)));
    Catalogue& views = window->views();
    ViewRow& first = views.front();
    QVERIFY2(visibilityMismatches(first).isEmpty(), qPrintable(visibilityMismatches(first).join(", ")));

    // Each category keeps its record: move each one on by its place in the
    // catalogue while it shows, then visit them all again in reverse.
    auto* next = control<QWidget>("SpeedButton2");
    QList<ViewRow*> visits;
    for (ViewRow& row : views) {
        if (row.isCategory())
            visits << &row;
    }
    for (qsizetype i = visits.size() - 1; i >= 0; --i)
        visits << visits[i];
    visits << &first; // the label of the category already shown

    const QString searchText = control<QLineEdit>("Edit1")->text();
    for (qsizetype visit = 0; visit < visits.size(); ++visit) {
        ViewRow& row = *visits[visit];
        const int index = int(std::find_if(views.begin(), views.end(), [&](auto& r) { return &r == &row; }) - views.begin());
        clickLabel(row);
        const QStringList wrong = visibilityMismatches(row);
        QVERIFY2(wrong.isEmpty(), qPrintable(row.table + ": " + wrong.join(", ")));

        QWidget* marker = control<QWidget>("Image2");
        QCOMPARE(marker->pos(), QPoint(markerLeft, row.markerTop));
        const int above = row.label->y() - marker->y();
        QVERIFY2(above >= 3 && above <= 5, qPrintable(row.table));
        // The marker lies beneath the label, so the label is drawn over it.
        QVERIFY(window->children().indexOf(marker) < window->children().indexOf(row.label));

        const bool firstVisit = visit < 6;
        if (firstVisit) {
            QCOMPARE(row.query->RecNo(), 0);
            for (int step = 0; step < index; ++step)
                QTest::mouseClick(next, Qt::LeftButton);
        }
        QCOMPARE(row.query->RecNo(), index);
        QCOMPARE(row.titleText->text(), fixtureTitle(row.table, index));
        QCOMPARE(row.list->currentIndex().row(), index);
    }
    QCOMPARE(control<QLineEdit>("Edit1")->text(), searchText);
}

void BrowserStory::hoverColours_data()
{
    QTest::addColumn<QString>("table");
    for (const QString& table : categoryTables())
        QTest::newRow(qPrintable(table)) << table;
}

void BrowserStory::hoverColours()
{
    QFETCH(QString, table);
    QVERIFY(start(BookSpec::complete(rowsPerTable)));
    ViewRow& hovered = window->view(table);
    auto colours = [this] {
        QMap<QString, TColor> byLabel;
        for (const ViewRow& row : window->views()) {
            if (row.isCategory())
                byLabel.insert(row.labelName, fontColor(row.label));
        }
        return byLabel;
    };
    const QPoint away(430, 60); // over the background only
    movePointer(window, away);
    QMap<QString, TColor> expected = colours();
    for (TColor colour : expected)
        QCOMPARE(colour, clMaroon);

    movePointer(hovered.label, hovered.label->rect().center());
    expected[hovered.labelName] = clGreen;
    QCOMPARE(colours(), expected);
    // A click does not change the colour while the mouse rests on the label.
    clickLabel(hovered);
    movePointer(hovered.label, hovered.label->rect().center() + QPoint(1, 0));
    QCOMPARE(colours(), expected);

    movePointer(window, away);
    expected[hovered.labelName] = clMaroon;
    QCOMPARE(colours(), expected);
}

// --- record navigation

void BrowserStory::navigation_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("first category") << QStringLiteral("kolliyat");
    QTest::newRow("another category") << QStringLiteral("vajeb");
    QTest::newRow("combined view") << QStringLiteral("jamkol");
}

void BrowserStory::navigation()
{
    QFETCH(QString, table);
    QVERIFY(start(BookSpec::complete(rowsPerTable)));
    ViewRow& row = window->view(table);
    if (row.isCategory())
        clickLabel(row);
    else
        QTest::mouseClick(control<QWidget>("SpeedButton8"), Qt::LeftButton);
    QVERIFY2(visibilityMismatches(row).isEmpty(), qPrintable(visibilityMismatches(row).join(", ")));

    // The user reads in the list; the buttons must leave the focus there.
    row.list->setFocus();
    QWidget* focused = QApplication::focusWidget();
    const QMap<QString, int> others = recordsOfOtherViews(row);
    const int last = rowsPerTable - 1;
    const struct {
        const char* button;
        int record;
    } steps[] = {
        {"SpeedButton1", 0},    // previous on the first: no wrap
        {"SpeedButton2", 1},    {"SpeedButton2", 2}, {"SpeedButton1", 1},
        {"SpeedButton4", last}, {"SpeedButton2", last}, // next on the last: no wrap
        {"SpeedButton1", last - 1}, {"SpeedButton3", 0},
    };
    for (const auto& step : steps) {
        QTest::mouseClick(control<QWidget>(step.button), Qt::LeftButton);
        const QString where = QStringLiteral("%1 to %2").arg(step.button).arg(step.record);
        QVERIFY2(row.query->RecNo() == step.record, qPrintable(where));
        QCOMPARE(row.titleText->text(), fixtureTitle(table, step.record));
        QCOMPARE(row.questionPane->toPlainText(), fixtureTitle(table, step.record) + " question");
        QCOMPARE(row.list->currentIndex().row(), step.record);
        // The list scrolls to the current row.
        const QRect current = row.list->visualRect(row.list->currentIndex());
        QVERIFY2(row.list->viewport()->rect().contains(current), qPrintable(where));
        QCOMPARE(QApplication::focusWidget(), focused);
    }
    QCOMPARE(recordsOfOtherViews(row), others);
}

// --- title lists

void BrowserStory::listClicks_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("record");
    QTest::newRow("first category, fourth row") << QStringLiteral("kolliyat") << 3;
    QTest::newRow("another category, second row") << QStringLiteral("mostahab") << 1;
}

void BrowserStory::listClicks()
{
    QFETCH(QString, table);
    QFETCH(int, record);
    QVERIFY(start(BookSpec::complete(rowsPerTable)));
    ViewRow& row = window->view(table);
    clickLabel(row);
    const QMap<QString, int> others = recordsOfOtherViews(row);

    const QModelIndex cell = row.list->model()->index(record, 0);
    QTest::mouseClick(row.list->viewport(), Qt::LeftButton, {}, row.list->visualRect(cell).center());
    QCOMPARE(row.query->RecNo(), record);
    QCOMPARE(row.titleText->text(), fixtureTitle(table, record));
    QCOMPARE(row.questionPane->toPlainText(), fixtureTitle(table, record) + " question");
    QCOMPARE(row.answerPane->toPlainText(), fixtureTitle(table, record) + " answer");
    QCOMPARE(row.footnotePane->toPlainText(), fixtureTitle(table, record) + " notes");
    QCOMPARE(recordsOfOtherViews(row), others);
    // The list heads its one column and marks the current row.
    QCOMPARE(row.list->model()->columnCount(), 1);
    QCOMPARE(row.list->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("عنوان پرسش ها"));
    QVERIFY(!row.list->horizontalHeader()->isHidden());
    QVERIFY(!row.list->verticalHeader()->isHidden());
    QCOMPARE(row.list->markedRow(), record);
}

void BrowserStory::keyboardMoves_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("record"); // -1: a page on, neither the next row nor the last
    const int last = rowsPerTable - 1;
    QTest::newRow("down") << QList<int>{Qt::Key_Down} << 1;
    QTest::newRow("down down up") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up} << 1;
    QTest::newRow("up on the first") << QList<int>{Qt::Key_Up} << 0;
    QTest::newRow("page down") << QList<int>{Qt::Key_PageDown} << -1;
    QTest::newRow("end") << QList<int>{Qt::Key_End} << last;
    QTest::newRow("down on the last") << QList<int>{Qt::Key_End, Qt::Key_Down} << last;
    QTest::newRow("end home") << QList<int>{Qt::Key_End, Qt::Key_Home} << 0;
}

void BrowserStory::keyboardMoves()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, record);
    QVERIFY(start(BookSpec::complete(rowsPerTable)));
    ViewRow& row = window->views().front();
    row.query->First();
    row.list->setFocus();
    for (int key : keys)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));

    const int now = row.query->RecNo();
    if (record < 0)
        QVERIFY2(now > 1 && now < rowsPerTable - 1, qPrintable(QString::number(now)));
    else
        QCOMPARE(now, record);
    QCOMPARE(row.list->currentIndex().row(), now);
    QCOMPARE(row.titleText->text(), fixtureTitle(row.table, now));
    QCOMPARE(row.query->RecordCount(), rowsPerTable);

    // Tab leaves the list for the next control instead of walking its cells.
    QTest::keyClick(row.list, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(row.questionPane));
    QCOMPARE(row.query->RecNo(), now);
}

// --- the window's own controls

// Aims at a point of a glyph or its hot spot: that control must be the one
// on top there. A hot spot acts on the press, a picture on a click.
void BrowserStory::pressGlyph(const QString& glyph, int button, QPoint at)
{
    auto* target = control<QWidget>(qPrintable(glyph));
    QCOMPARE(window->childAt(target->mapTo(window, at)), target);
    if (glyph.startsWith("Shape"))
        QTest::mousePress(target, Qt::MouseButton(button), {}, at);
    else
        QTest::mouseClick(target, Qt::MouseButton(button), {}, at);
}

void BrowserStory::closeAndShowAgain_data()
{
    QTest::addColumn<QString>("glyph");
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("at");
    // Shape2 covers the close picture but for its right-hand column.
    QTest::newRow("hot spot, left button") << QStringLiteral("Shape2") << int(Qt::LeftButton) << QPoint(8, 8);
    QTest::newRow("hot spot, right button") << QStringLiteral("Shape2") << int(Qt::RightButton) << QPoint(8, 8);
    QTest::newRow("picture's free column") << QStringLiteral("Image4") << int(Qt::LeftButton) << QPoint(16, 8);
}

void BrowserStory::closeAndShowAgain()
{
    QFETCH(QString, glyph);
    QFETCH(int, button);
    QFETCH(QPoint, at);
    QVERIFY(start(BookSpec::complete(rowsPerTable)));
    ViewRow& vajeb = window->view(QStringLiteral("vajeb"));
    clickLabel(vajeb);
    vajeb.query->moveTo(5);
    QTextCursor selection(vajeb.answerPane->document());
    selection.setPosition(2);
    selection.setPosition(6, QTextCursor::KeepAnchor);
    vajeb.answerPane->setTextCursor(selection);

    // The control on top where the user aims takes the press, and the press
    // alone closes.
    pressGlyph(glyph, button, at);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(window->isHidden());
    QVERIFY(vorudi::Form2->isVisible());

    showFromEntryWindow();
    QVERIFY2(visibilityMismatches(vajeb).isEmpty(), qPrintable(visibilityMismatches(vajeb).join(", ")));
    QCOMPARE(vajeb.query->RecNo(), 5);
    QCOMPARE(vajeb.titleText->text(), fixtureTitle(vajeb.table, 5));
    QCOMPARE(vajeb.answerPane->textCursor().selectedText(), vajeb.answerPane->toPlainText().mid(2, 4));
    QCOMPARE(control<QWidget>("Image2")->y(), vajeb.markerTop);
}

void BrowserStory::minimise_data()
{
    QTest::addColumn<QString>("glyph");
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("at");
    QTest::newRow("hot spot, left button") << QStringLiteral("Shape3") << int(Qt::LeftButton) << QPoint(8, 8);
    QTest::newRow("hot spot, right button") << QStringLiteral("Shape3") << int(Qt::RightButton) << QPoint(8, 8);
    // Shape3 leaves the minimise picture's top row and right-hand column free.
    QTest::newRow("picture's free row") << QStringLiteral("Image5") << int(Qt::LeftButton) << QPoint(8, 0);
    QTest::newRow("picture's free column") << QStringLiteral("Image5") << int(Qt::LeftButton) << QPoint(16, 8);
}

void BrowserStory::minimise()
{
    QFETCH(QString, glyph);
    QFETCH(int, button);
    QFETCH(QPoint, at);
    QVERIFY(start(BookSpec::complete(rowsPerTable)));
    window->showNormal();
    QVERIFY(!window->isMinimized());

    pressGlyph(glyph, button, at);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(window->isMinimized());
    QVERIFY(!vorudi::Form2->isMinimized());
    QVERIFY(vorudi::Form2->isVisible());
}

void BrowserStory::siteLinks()
{
    QVERIFY(start(BookSpec::complete(rowsPerTable)));
    UrlRecorder recorder;
    ViewRow& row = window->view(QStringLiteral("namaz"));
    clickLabel(row);
    row.query->moveTo(2);

    QTest::mousePress(control<QWidget>("Shape1"), Qt::LeftButton); // the painted address
    QTest::mousePress(control<QWidget>("Shape4"), Qt::RightButton); // the emblem
    QCOMPARE(recorder.opened.size(), 2);
    QCOMPARE(recorder.opened[0], recorder.opened[1]);
    QCOMPARE(recorder.opened[0].host(), QStringLiteral("www.nivara.ir"));
    QVERIFY(window->isVisible());
    QVERIFY(visibilityMismatches(row).isEmpty());
    QCOMPARE(row.query->RecNo(), 2);
}

// --- focus

// From the search box Tab goes on to its buttons and back to the category
// labels (the whole order is the keyboard test's). The buttons and labels
// that Tab reaches never take the focus from a click: a reader who uses the
// mouse keeps typing where the focus was.
void BrowserStory::tabOrder()
{
    QVERIFY(start(BookSpec::complete(rowsPerTable)));
    auto* Edit1 = control<QWidget>("Edit1");
    Edit1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Edit1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), control<QWidget>("SpeedButton5"));
    Edit1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Edit1, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window->views()[5].label));

    Edit1->setFocus(Qt::MouseFocusReason);
    for (const char* name : {"SpeedButton1", "SpeedButton2", "SpeedButton3", "SpeedButton4", "SpeedButton5",
                             "Label3", "Label1"}) {
        QTest::mouseClick(control<QWidget>(name), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), Edit1);
    }
    // The find button opens its dialog, which may take the keyboard where
    // the window system activates it; the button itself never does.
    QTest::mouseClick(control<QWidget>("SpeedButton6"), Qt::LeftButton);
    QVERIFY(QApplication::focusWidget() != control<QWidget>("SpeedButton6"));
}

// --- the book is only read

void BrowserStory::readOnly()
{
    QVERIFY(start(BookSpec::complete(rowsPerTable)));
    const QByteArray digest = fileDigest(bookPath);
    QVERIFY(!digest.isEmpty());
    ViewRow& row = window->views().front();
    row.query->moveTo(rowsPerTable - 1);

    for (TDBMemo* pane : {row.questionPane, row.answerPane, row.footnotePane}) {
        const QString text = pane->toPlainText();
        QApplication::clipboard()->setText(QStringLiteral("pasted"));
        QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, QPoint(10, 8));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(pane));
        QTest::keyClicks(pane, QStringLiteral("typed"));
        for (int key : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return})
            QTest::keyClick(pane, Qt::Key(key));
        QTest::keyClick(pane, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(pane, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(pane->toPlainText(), text);

        // Selecting by keyboard and copying still work.
        QTest::keyClick(pane, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(pane, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(pane->textCursor().selectedText(), text);
        QTest::keyClick(pane, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), text);
    }

    // Keys in the list move or do nothing: no cell edits, no row appears or
    // goes, and the current title can still be copied.
    row.list->setFocus();
    // An open cell editor would be a child of the list holding the focus.
    auto editing = [&] {
        return QApplication::focusWidget() != row.list || !row.list->findChildren<QLineEdit*>().isEmpty();
    };
    for (int key : {Qt::Key_F2, Qt::Key_Return, Qt::Key_X, Qt::Key_Delete, Qt::Key_Insert, Qt::Key_Down}) {
        QTest::keyClick(row.list, Qt::Key(key));
        QVERIFY(!editing());
    }
    const QModelIndex cell = row.list->currentIndex();
    QTest::mouseDClick(row.list->viewport(), Qt::LeftButton, {}, row.list->visualRect(cell).center());
    QVERIFY(!editing());
    QCOMPARE(row.query->RecordCount(), rowsPerTable);
    QCOMPARE(row.query->RecNo(), rowsPerTable - 1);
    QTest::keyClick(row.list, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), fixtureTitle(row.table, rowsPerTable - 1));

    QCOMPARE(fileDigest(bookPath), digest);
}

// --- broken and empty views

void BrowserStory::brokenViews_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("query failed to open: a field is missing") << QStringLiteral("vajeb");
    QTest::newRow("empty table") << QStringLiteral("moghadamat");
}

void BrowserStory::brokenViews()
{
    QFETCH(QString, table);
    if (!window) {
        QVERIFY(start(BookSpec::complete(rowsPerTable)
                          .withoutField(QStringLiteral("vajeb"), QStringLiteral("pavaraghi"))
                          .withRows(QStringLiteral("moghadamat"), {})));
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].contains(QStringLiteral("pavaraghi")), qPrintable(boxes[0]));
    }
    boxes.clear();
    ViewRow& row = window->view(table);
    clickLabel(row);
    QVERIFY2(visibilityMismatches(row).isEmpty(), qPrintable(visibilityMismatches(row).join(", ")));

    auto empty = [&] {
        QCOMPARE(row.list->model()->rowCount(), 0);
        QVERIFY(row.titleText->text().isEmpty());
        QVERIFY(row.questionPane->toPlainText().isEmpty());
        QVERIFY(row.answerPane->toPlainText().isEmpty());
        QVERIFY(row.footnotePane->toPlainText().isEmpty());
    };
    empty();
    for (const char* button : {"SpeedButton1", "SpeedButton2", "SpeedButton3", "SpeedButton4"}) {
        QTest::mouseClick(control<QWidget>(button), Qt::LeftButton);
        empty();
    }
    row.list->setFocus();
    for (int key : {Qt::Key_Down, Qt::Key_End, Qt::Key_PageUp, Qt::Key_Home})
        QTest::keyClick(row.list, Qt::Key(key));
    empty();
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join('\n')));
}

// --- long texts

void BrowserStory::longTexts()
{
    const QString table = QStringLiteral("kolliyat");
    QList<BookRow> rows;
    for (int n = 0; n < rowsPerTable; ++n)
        rows.append({fixtureTitle(table, n), "question", "answer", "notes"});
    const int middle = rowsPerTable / 2;
    QStringList lines;
    for (int line = 1; line <= 300; ++line)
        lines << QStringLiteral("سطر %1 از پاسخي بلند که خواننده آن را مي خواند.").arg(line);
    rows[middle].kholase = QStringLiteral("عنواني بسيار بلند ").repeated(40);
    rows[middle].porsesh = QStringLiteral("پرسشي بلند ").repeated(300);
    rows[middle].pasokh = lines.join(QStringLiteral("\r\n"));
    QVERIFY(start(BookSpec::complete(rowsPerTable).withRows(table, rows)));
    ViewRow& row = window->view(table);

    auto geometries = [this] {
        QMap<QString, QRect> byName;
        for (const QWidget* widget : window->findChildren<QWidget*>()) {
            if (!widget->objectName().isEmpty() && !widget->objectName().startsWith("qt_"))
                byName.insert(widget->objectName(), widget->geometry());
        }
        return byName;
    };
    const QMap<QString, QRect> before = geometries();
    const QModelIndex cell = row.list->model()->index(middle, 0);
    row.list->scrollTo(cell);
    QTest::mouseClick(row.list->viewport(), Qt::LeftButton, {}, row.list->visualRect(cell).center());
    QCOMPARE(row.query->RecNo(), middle);
    QCOMPARE(row.titleText->text(), rows[middle].kholase);
    QCOMPARE(geometries(), before);

    // The answer scrolls; its scroll position survives a switch away and back.
    QScrollBar* bar = row.answerPane->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum() / 2);
    const int scrolled = bar->value();
    QVERIFY(scrolled > 0);
    clickLabel(window->view(QStringLiteral("vajeb")));
    clickLabel(row);
    QCOMPARE(bar->value(), scrolled);
    QCOMPARE(row.answerPane->document()->blockCount(), 300);
}

// A pane's scroll bar repaints a picture it kept while it shows the same
// thing: after every move it must look exactly as a bare scroll bar with
// the same range, page step and position, whether the answers fit the
// pane (each with its own page step) or scroll.
void BrowserStory::scrollBarPictures()
{
    const QString table = QStringLiteral("kolliyat");
    QStringList longAnswer;
    for (int line = 1; line <= 60; ++line)
        longAnswer << QStringLiteral("سطر %1 از پاسخي بلند").arg(line);
    const QStringList answers{"یک سطر", "دو\r\nسطر", longAnswer.join("\r\n"), "سه\r\nسطر\r\nکوتاه",
                              longAnswer.mid(0, 30).join("\r\n"), "یک سطر"};
    QList<BookRow> rows;
    for (int n = 0; n < answers.size(); ++n)
        rows.append({fixtureTitle(table, n), answers[n], answers[n], answers[n]});
    QVERIFY(start(BookSpec::complete(rowsPerTable).withRows(table, rows)));
    ViewRow& row = window->view(table);
    clickLabel(row);

    for (TDBMemo* pane : {row.questionPane, row.answerPane, row.footnotePane}) {
        QScrollBar* bar = pane->verticalScrollBar();
        QScrollBar bare(bar->orientation(), bar->parentWidget());
        bare.hide();
        // -1 scrolls the text shown to its middle instead of moving.
        for (int record : {0, 1, 2, -1, 3, 4, 5, 2, -1, 0}) {
            if (record >= 0)
                row.query->moveTo(record);
            else
                bar->setValue(bar->maximum() / 2);
            QApplication::processEvents();
            if (!bar->isVisible())
                continue;
            bare.setGeometry(bar->geometry());
            bare.setRange(bar->minimum(), bar->maximum());
            bare.setPageStep(bar->pageStep());
            bare.setSingleStep(bar->singleStep());
            bare.setValue(bar->value());
            const QString where = QStringLiteral("%1, record %2, range %3, page step %4, at %5")
                                      .arg(pane->objectName())
                                      .arg(row.query->RecNo())
                                      .arg(bar->maximum())
                                      .arg(bar->pageStep())
                                      .arg(bar->value());
            QVERIFY2(bar->grab().toImage().convertToFormat(QImage::Format_ARGB32) ==
                         bare.grab().toImage().convertToFormat(QImage::Format_ARGB32),
                     qPrintable(where));
        }
    }
}

// --- Persian on screen

void BrowserStory::rightToLeft_data()
{
    QTest::addColumn<int>("record");
    QTest::newRow("Persian first") << 0;
    QTest::newRow("Latin first: an abbreviation") << 1;
    QTest::newRow("Latin first: a reference") << 2;
}

// Every pane and the title text put each paragraph right to left against
// the right edge, whatever its first letter; measured on what is drawn.
void BrowserStory::rightToLeft()
{
    QFETCH(int, record);
    const QStringList texts{"نماز صبح دو رکعت است", "SMS در وقت نماز…", "Ref: سوره بقره"};
    QList<BookRow> rows;
    for (const QString& text : texts)
        rows.append({text, text, text, text});
    QVERIFY(start(BookSpec::complete(rowsPerTable).withRows(QStringLiteral("kolliyat"), rows)));
    ViewRow& row = window->view(QStringLiteral("kolliyat"));
    clickLabel(row);
    row.query->moveTo(record);
    QCOMPARE(row.titleText->text(), texts[record]);

    const QImage title = row.titleText->grab().toImage();
    const InkColumns titleInk = inkColumns(title);
    QVERIFY2(titleInk.right >= title.width() - 3, qPrintable(QStringLiteral("title ink ends %1 px from the right edge")
                                                                 .arg(title.width() - 1 - titleInk.right)));
    QVERIFY(titleInk.left > title.width() / 4);

    for (TDBMemo* pane : {row.questionPane, row.answerPane, row.footnotePane}) {
        QCOMPARE(pane->toPlainText(), texts[record]);
        const QImage drawn = pane->viewport()->grab().toImage();
        const InkColumns ink = inkColumns(drawn);
        const int margin = int(pane->document()->documentMargin()) + 3;
        const QString where = pane->objectName();
        QVERIFY2(ink.right >= drawn.width() - margin,
                 qPrintable(where + QStringLiteral(": ink ends %1 px from the right edge").arg(drawn.width() - 1 - ink.right)));
        QVERIFY2(ink.left > drawn.width() / 2, qPrintable(where));
        // The paragraph reads right to left: it ends at the left end of its ink.
        QTextCursor end(pane->document());
        end.movePosition(QTextCursor::End);
        const int endX = pane->cursorRect(end).x();
        QVERIFY2(std::abs(endX - ink.left) <= 3,
                 qPrintable(where + QStringLiteral(": ends at %1, its ink starts at %2").arg(endX).arg(ink.left)));
        // Scroll bars stay on the left.
        if (QScrollBar* bar = pane->verticalScrollBar(); bar->isVisible())
            QVERIFY2(bar->mapTo(pane, QPoint(bar->width(), 0)).x() <= pane->viewport()->x(), qPrintable(where));
    }
}

void BrowserStory::firstKeystroke_data()
{
    QTest::addColumn<QString>("before");
    // In this order, in one run: the first row is the window's first showing.
    QTest::newRow("first showing") << "nothing";
    QTest::newRow("category switch from a pane") << "switch from a pane";
    QTest::newRow("Tab from the last category label") << "tab";
    QTest::newRow("shown again") << "close and show";
}

// Whenever the search box gets the focus other than by a click, its text is
// selected, so that typing replaces it and filters on what was typed.
void BrowserStory::firstKeystroke()
{
    QFETCH(QString, before);
    QVERIFY(start(BookSpec::complete(rowsPerTable)));
    auto* Edit1 = control<QLineEdit>("Edit1");
    const QStringList categories = categoryTables();
    const QString next = categories[(categories.indexOf(window->currentView()->table) + 1) % categories.size()];

    if (before == "switch from a pane") {
        TDBMemo* pane = window->currentView()->answerPane;
        QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, QPoint(10, 8));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(pane));
        clickLabel(window->view(next));
    } else if (before == "tab") {
        QWidget* last = window->views()[5].label;
        last->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(last, Qt::Key_Tab);
    } else if (before == "close and show") {
        pressGlyph(QStringLiteral("Shape2"), Qt::LeftButton, QPoint(8, 8));
        QVERIFY(window->isHidden());
        showFromEntryWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
    }
    QCOMPARE(QApplication::focusWidget(), Edit1);

    ViewRow& row = *window->currentView();
    const QString typed = fixtureTitle(row.table, 2); // "<table> 3", also in "<table> 30" to "<table> 39"
    typeInto(window, typed);
    QCOMPARE(Edit1->text(), typed);
    QCOMPARE(control<TLabel>("Label9")->caption(), QStringLiteral("11"));
    QCOMPARE(row.query->RecordCount(), 11);

    // A click places the cursor instead: what is typed goes in beside the text.
    QTest::mouseClick(Edit1, Qt::LeftButton, {}, Edit1->rect().center());
    QVERIFY(!Edit1->hasSelectedText());
    typeInto(window, QStringLiteral("0"));
    QCOMPARE(Edit1->text().size(), typed.size() + 1);
}

// The margin beside the rows, below the last one, is empty list like the
// space beside it, not a grey strip.
void BrowserStory::emptyListBelowLastRow()
{
    QVERIFY(start(BookSpec::complete(3)));
    TDBGrid* list = window->views().front().list;
    const QImage drawn = list->grab().toImage();
    QHeaderView* margin = list->verticalHeader();
    const int lastRowBottom = list->viewport()->mapTo(list, QPoint(0, list->rowViewportPosition(2) + list->rowHeight(2))).y();
    const QColor empty = list->palette().color(QPalette::Base);
    QCOMPARE(drawn.pixelColor(list->viewport()->geometry().center().x(), list->height() - 4), empty);
    for (int y = lastRowBottom + 2; y < list->height() - 2; y += 7) {
        const int x = margin->geometry().center().x();
        QVERIFY2(drawn.pixelColor(x, y) == empty, qPrintable(QStringLiteral("%1, %2 is %3").arg(x).arg(y).arg(drawn.pixelColor(x, y).name())));
    }
}

void BrowserStory::labelsClearOfArtwork_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("picture");
    QTest::newRow("count caption in the search frame") << "main/Label8" << "main/Image1";
    QTest::newRow("answering centres' title in its ornament") << "Form2/Label13" << "Form2/Image3";
}

// A label sized to its caption in the font the machine has lies wholly on
// the plain inside of the frame drawn for it, clear of every line and
// ornament of the artwork.
void BrowserStory::labelsClearOfArtwork()
{
    QFETCH(QString, label);
    QFETCH(QString, picture);
    QVERIFY(start(BookSpec::complete(rowsPerTable)));
    auto find = [](const QString& path) -> QWidget* {
        QWidget* window = path.startsWith("main/") ? static_cast<QWidget*>(Unit1::main) : vorudi::Form2;
        return window->findChild<QWidget*>(path.section('/', 1));
    };
    auto* caption = qobject_cast<TLabel*>(find(label));
    auto* art = qobject_cast<TImage*>(find(picture));
    QVERIFY(caption && art);
    QCOMPARE(caption->parentWidget(), art->parentWidget());
    QCOMPARE(caption->width(), caption->fontMetrics().horizontalAdvance(caption->caption()));
    const QImage drawn = art->pixmap().toImage();
    const QRect place = caption->geometry().translated(-art->pos());
    int darkest = 255;
    for (int y = place.top(); y <= place.bottom(); ++y) {
        for (int x = place.left(); x <= place.right(); ++x)
            darkest = std::min(darkest, drawn.pixelColor(x, y).lightness());
    }
    // Lines and ornaments are gold or maroon; the insides of the frames are
    // light parchment.
    QVERIFY2(darkest > 200, qPrintable(QStringLiteral("a line of the artwork runs under %1 (lightness %2)")
                                           .arg(caption->objectName())
                                           .arg(darkest)));
}

// The title row and the row indicator, one line high, show their text
// whole under every style this platform has: the text's ink is as tall as
// in a row with room to spare.
void BrowserStory::titleRowHoldsItsText_data()
{
    QTest::addColumn<QString>("style");
    for (const QString& style : QStyleFactory::keys())
        QTest::newRow(qPrintable(style)) << style;
}

void BrowserStory::titleRowHoldsItsText()
{
    QFETCH(QString, style);
    QVERIFY(start(BookSpec::complete(rowsPerTable)));
    const std::unique_ptr<QStyle> drawnIn(QStyleFactory::create(style));
    QVERIFY(drawnIn);
    TDBGrid* list = window->view(QStringLiteral("kolliyat")).list;
    for (QHeaderView* header : {list->horizontalHeader(), list->verticalHeader()}) {
        header->setStyle(drawnIn.get());
        const auto restore = qScopeGuard([header] { header->setStyle(nullptr); });
        const bool titleRow = header->orientation() == Qt::Horizontal;
        // The title row, or the indicator's row beside the current record.
        const auto section = [&] {
            return titleRow ? QRect(QPoint(0, 0), header->size())
                            : QRect(0, header->sectionViewportPosition(0), header->width(), header->sectionSize(0));
        };
        const auto inkHeight = [&] {
            const QRect area = section();
            return textInkHeight(header->viewport()->grab(area).toImage());
        };
        const QRect oneLine = section();
        const int shown = inkHeight();
        if (titleRow)
            header->setFixedHeight(oneLine.height() * 3);
        else
            header->resizeSection(0, oneLine.height() * 3);
        const int whole = inkHeight();
        if (titleRow)
            header->setFixedHeight(oneLine.height());
        else
            header->resizeSection(0, oneLine.height());
        QVERIFY2(whole > 0, titleRow ? "no title" : "no indicator");
        QVERIFY2(shown == whole, qPrintable(QStringLiteral("%1: %2 of the text's %3 rows of ink show in %4 px")
                                                .arg(titleRow ? "title row" : "indicator")
                                                .arg(shown)
                                                .arg(whole)
                                                .arg(oneLine.height())));
    }
}

QTEST_MAIN(BrowserStory)
#include "tst_browser.moc"
