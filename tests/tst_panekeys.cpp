// Reading a pane line by line with Up and Down: every line the pane shows
// is reached in turn, across paragraphs and empty lines, in right-to-left
// Persian text and in left-to-right text alike; Page Up and Page Down go by
// the pane's height.

#include "platform/Controls.h"
#include "platform/DBControls.h"

#include <QApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

namespace {

const QString sentence = QStringLiteral("نماز ستون دین است و هر که آن را بپا دارد دین را بپا داشته است ");

// The pane's lines as shown, top to bottom: the paragraph and its line.
struct Line {
    int block, line;
    bool operator==(const Line&) const = default;
};

QList<Line> shownLines(const TDBMemo& pane)
{
    QList<Line> lines;
    for (QTextBlock block = pane.document()->firstBlock(); block.isValid(); block = block.next()) {
        pane.document()->documentLayout()->blockBoundingRect(block);
        for (int i = 0; i < block.layout()->lineCount(); ++i)
            lines.append({block.blockNumber(), i});
    }
    return lines;
}

Line caretLine(const TDBMemo& pane)
{
    const QTextCursor cursor = pane.textCursor();
    const QTextBlock block = cursor.block();
    const QTextLine line = block.layout()->lineForTextPosition(cursor.position() - block.position());
    return {block.blockNumber(), line.lineNumber()};
}

char* describe(const Line& line)
{
    return QTest::toString(QStringLiteral("paragraph %1 line %2").arg(line.block).arg(line.line));
}

} // namespace

namespace QTest {
template <>
char* toString(const Line& line)
{
    return describe(line);
}
} // namespace QTest

class PaneKeys : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void everyLineInTurn_data();
    void everyLineInTurn();
    void keepsItsPlaceAcross();
    void shiftSelects();
    void pageSteps();

private:
    void show(const QString& text);
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(pane, key, modifiers);
    }

    TDBMemo* pane = nullptr;
};

void PaneKeys::init()
{
    // The answer pane's place and font in the browser window.
    pane = new TDBMemo(nullptr, QStringLiteral("Memopakolliyat"), 32, 272, 521, 201);
    pane->setFont(platformFont(13));
    pane->setLayoutDirection(Qt::RightToLeft);
    pane->show();
    QVERIFY(QTest::qWaitForWindowExposed(pane));
}

void PaneKeys::cleanup()
{
    delete pane;
    pane = nullptr;
}

void PaneKeys::show(const QString& text)
{
    pane->setPlainText(text);
    pane->moveCursor(QTextCursor::Start);
}

void PaneKeys::everyLineInTurn_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("atLeast"); // lines the text must make in the pane
    const QString wrapped = sentence.repeated(4).trimmed();
    QTest::newRow("one short line") << QStringLiteral("نماز صبح") << 1;
    QTest::newRow("one wrapped Persian paragraph") << wrapped << 3;
    QTest::newRow("wrapped Persian paragraphs") << wrapped + "\n" + wrapped + "\n" + wrapped << 9;
    QTest::newRow("one-line paragraphs") << QStringLiteral("یک\nدو\nسه\nچهار") << 4;
    QTest::newRow("empty lines between and around")
        << "\n" + wrapped + "\n\n\n" + QStringLiteral("دو رکعت") + "\n" << 7;
    QTest::newRow("mixed with a Latin paragraph")
        << wrapped + "\nThe answer quotes a source in English that is long enough to wrap over two lines "
                     "of the pane at this width, and more.\n" + wrapped
        << 7;
    QTest::newRow("left-to-right text") << QString("Prayer is the pillar of faith. ").repeated(12).trimmed() << 3;
}

void PaneKeys::everyLineInTurn()
{
    QFETCH(QString, text);
    QFETCH(int, atLeast);
    show(text);
    const QList<Line> lines = shownLines(*pane);
    QVERIFY2(lines.size() >= atLeast, qPrintable(QString::number(lines.size())));

    QCOMPARE(caretLine(*pane), lines.first());
    key(Qt::Key_Up); // the first line: nowhere to go
    QCOMPARE(caretLine(*pane), lines.first());
    for (int i = 1; i < lines.size(); ++i) {
        key(Qt::Key_Down);
        QCOMPARE(caretLine(*pane), lines[i]);
    }
    key(Qt::Key_Down); // the last line
    QCOMPARE(caretLine(*pane), lines.last());
    for (int i = int(lines.size()) - 2; i >= 0; --i) {
        key(Qt::Key_Up);
        QCOMPARE(caretLine(*pane), lines[i]);
    }
}

// Down over wrapped lines and an empty one, and Up again: the caret comes
// back to where it stood across the pane.
void PaneKeys::keepsItsPlaceAcross()
{
    const QString paragraph = sentence.repeated(3).trimmed();
    show(paragraph + "\n\n" + paragraph);
    QTextCursor cursor = pane->textCursor();
    cursor.setPosition(5);
    pane->setTextCursor(cursor);
    const QList<Line> lines = shownLines(*pane);
    const int linesOfParagraph = int(std::count_if(lines.cbegin(), lines.cend(), [](Line l) { return l.block == 0; }));
    QVERIFY(linesOfParagraph > 1);
    const int steps = linesOfParagraph + 1; // to the first line of the third paragraph
    for (int i = 0; i < steps; ++i)
        key(Qt::Key_Down);
    QCOMPARE(pane->textCursor().position(), int(paragraph.size()) + 2 + 5);
    for (int i = 0; i < steps; ++i)
        key(Qt::Key_Up);
    QCOMPARE(pane->textCursor().position(), 5);
}

void PaneKeys::shiftSelects()
{
    show(sentence.repeated(4).trimmed());
    key(Qt::Key_Down, Qt::ShiftModifier);
    key(Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(pane->textCursor().anchor(), 0);
    QCOMPARE(caretLine(*pane), (Line{0, 2}));
    QVERIFY(pane->textCursor().hasSelection());
    key(Qt::Key_Up);
    QVERIFY(!pane->textCursor().hasSelection());
    QCOMPARE(caretLine(*pane), (Line{0, 1}));
}

// Page Down and Page Up move by about the lines the pane shows, to the last
// line and back to the first.
void PaneKeys::pageSteps()
{
    const QString wrapped = sentence.repeated(4).trimmed();
    // Enough paragraphs for several pages whatever the platform's font.
    show((wrapped + "\n").repeated(16).chopped(1));
    const QList<Line> lines = shownLines(*pane);
    const int shown = pane->viewport()->height() / QFontMetrics(pane->font()).lineSpacing();
    QVERIFY2(lines.size() > 2 * shown, qPrintable(QStringLiteral("%1 lines, %2 shown").arg(lines.size()).arg(shown)));

    qsizetype at = 0;
    while (caretLine(*pane) != lines.last()) {
        key(Qt::Key_PageDown);
        const qsizetype now = lines.indexOf(caretLine(*pane));
        // A page on, or the rest when less is left.
        QVERIFY2(now - at >= std::min<qsizetype>(shown / 2, lines.size() - 1 - at) && now - at <= 2 * shown,
                 qPrintable(QStringLiteral("from line %1 to %2, %3 shown").arg(at).arg(now).arg(shown)));
        at = now;
    }
    while (caretLine(*pane) != lines.first()) {
        key(Qt::Key_PageUp);
        const qsizetype now = lines.indexOf(caretLine(*pane));
        QVERIFY2(at - now >= std::min<qsizetype>(shown / 2, at) && at - now <= 2 * shown,
                 qPrintable(QStringLiteral("from line %1 to %2, %3 shown").arg(at).arg(now).arg(shown)));
        at = now;
    }
}

QTEST_MAIN(PaneKeys)
#include "tst_panekeys.moc"
