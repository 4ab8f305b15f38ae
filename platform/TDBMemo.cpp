#include "platform/TDBMemo.h"

#include "platform/Controls.h"
#include "platform/DisplayText.h"
#include "platform/ScrollBars.h"

#include <QKeyEvent>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>

// The layout of a pane's text. Qt's plain-text layout lets go of a
// paragraph's shaped glyphs as soon as it has laid the paragraph out, and
// again after every paint, so each repaint of a pane shaped its Persian text
// anew: once for the layout, once per paint, and once more whenever a
// category's panes were shown again. A pane holds one record's text, so its
// paragraphs keep their glyphs until the text or its font changes.
class PaneLayout : public QPlainTextDocumentLayout {
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

    // Qt's setPlainText moves a cursor over the new text before it tells the
    // layout of the change, and the cursor has its first paragraph laid out,
    // which the change then throws away. While a pane's text is replaced,
    // nothing is laid out until the new text has arrived.
    void replaceText(QPlainTextEdit& pane, const QString& text)
    {
        awaitingText = true;
        pane.setPlainText(text);
        awaitingText = false;
    }

    QRectF blockBoundingRect(const QTextBlock& block) const override
    {
        return awaitingText ? QRectF() : QPlainTextDocumentLayout::blockBoundingRect(block);
    }

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override
    {
        if (charsAdded > 0)
            awaitingText = false;
        for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= from + charsAdded;
             block = block.next())
            block.layout()->setCacheEnabled(true);
        QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
    }

private:
    bool awaitingText = false;
};

namespace {
// Every paragraph reads right to left and stands against the right margin,
// also one that starts with a Latin word: the book is Persian. Left alone,
// each paragraph would take the direction of its first strong letter and
// align to the left.
void readRightToLeft(QTextDocument& text)
{
    QTextOption option = text.defaultTextOption();
    option.setTextDirection(Qt::RightToLeft);
    option.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    text.setDefaultTextOption(option);
}
} // namespace

TDBMemo::TDBMemo(QWidget* parent, const QString& name, int left, int top, int width, int height)
    : QPlainTextEdit(parent)
{
    auto* text = new QTextDocument(this);
    paneLayout = new PaneLayout(text);
    text->setDocumentLayout(paneLayout);
    setDocument(text);
    keepScrollBarPictures(this);
    placeControl(this, name, left, top, width, height);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The book is only read: text can be selected and copied, never changed.
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setTabChangesFocus(true);
    readRightToLeft(*text);
    // A found match stays visible while another window has the focus.
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight, colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(colours);
}

void TDBMemo::bind(TDataSource* source, const QString& field)
{
    link.bind(this, source, field, [this] { showField(); });
}

void TDBMemo::showField()
{
    // Whatever line breaks the book stored (CR LF, LF or CR), each is one
    // line break in the pane.
    QString text = link.fieldText();
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    paneLayout->replaceText(*this, platform::withBreaksInLongRuns(text));
}

void TDBMemo::keyPressEvent(QKeyEvent* event)
{
    // Qt's own steps skip the first line of the next paragraph on Down, and
    // do not move on Up, Page Up or Page Down, when the text reads right to
    // left; so the pane steps from the lines as they are laid out.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    const bool lines = key == Qt::Key_Up || key == Qt::Key_Down;
    const bool pages = key == Qt::Key_PageUp || key == Qt::Key_PageDown;
    if ((lines || pages) && (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier)) {
        const bool up = key == Qt::Key_Up || key == Qt::Key_PageUp;
        const QTextCursor::MoveMode mode =
            modifiers == Qt::ShiftModifier ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
        if (lines)
            stepLine(up, mode);
        else
            stepPage(up, mode);
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TDBMemo::stepPage(bool up, QTextCursor::MoveMode mode)
{
    // Line by line, until the lines passed fill the pane's height.
    const qreal page = viewport()->height();
    for (qreal passed = 0; passed < page;) {
        const qreal line = stepLine(up, mode);
        if (line <= 0)
            break;
        passed += line;
    }
}

qreal TDBMemo::stepLine(bool up, QTextCursor::MoveMode mode)
{
    QTextCursor cursor = textCursor();
    QTextBlock block = cursor.block();
    // A paragraph is laid out when the layout is asked for its place.
    document()->documentLayout()->blockBoundingRect(block);
    const QTextLayout* layout = block.layout();
    const int inBlock = cursor.position() - block.position();
    const QTextLine line = layout->lineForTextPosition(inBlock);
    if (!line.isValid())
        return 0;
    if (cursor.position() != lineStepPosition)
        lineStepX = line.cursorToX(inBlock);

    int target = line.lineNumber() + (up ? -1 : 1);
    if (target < 0 || target >= layout->lineCount()) {
        block = up ? block.previous() : block.next();
        if (!block.isValid())
            return 0;
        document()->documentLayout()->blockBoundingRect(block);
        target = up ? block.layout()->lineCount() - 1 : 0;
    }
    const QTextLine to = block.layout()->lineAt(target);
    // Qt may answer with the end of the line before, where the caret would
    // still stand on that line: the position is kept on the line aimed at.
    const bool lastLine = target == block.layout()->lineCount() - 1;
    const int lineEnd = to.textStart() + to.textLength() - (lastLine ? 0 : 1);
    const int inTarget = std::clamp(to.xToCursor(lineStepX), to.textStart(), std::max(to.textStart(), lineEnd));
    cursor.setPosition(block.position() + inTarget, mode);
    setTextCursor(cursor);
    ensureCursorVisible();
    lineStepPosition = cursor.position();
    return to.height();
}

// --- TDBGrid
