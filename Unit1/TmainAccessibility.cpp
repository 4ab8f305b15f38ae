// What the browser window says to a screen reader: the name of every control
// a user can reach or that shows the book, and what it announces when the
// view, the record or the count changes.

#include "Unit1/Tmain.h"

#include "Unit1/Publisher.h"
#include "platform/Accessibility.h"
#include "platform/Controls.h"
#include "platform/DBControls.h"
#include "platform/TADODataSet.h"
#include "platform/TDataSource.h"

#include <QRegularExpression>
#include <QShowEvent>
#include <QTextBlock>
#include <QTextLayout>

namespace {
const QString currentCategory = QStringLiteral("دسته‌ی کنونی");
const QString nothingFound = QStringLiteral("هیچ پرسشی یافت نشد");

QString foundCount(const QString& count)
{
    return QStringLiteral("%1 پرسش یافت شد").arg(count);
}

// The category's caption without the dots and colons that frame it, which
// a screen reader would read out one by one.
QString categoryName(const ViewRow& row)
{
    static const QRegularExpression frame(QStringLiteral("^[.:\\s]+|[.:\\s]+$"));
    return QString(row.caption).remove(frame);
}
} // namespace

void Tmain::describeForScreenReaders()
{
    using namespace accessibility;
    // The pane captions are painted in the background, which only decorates;
    // the close and minimise pictures lie under the hot spots that act and
    // speak for them.
    for (QWidget* picture : {static_cast<QWidget*>(Image1), static_cast<QWidget*>(Image2),
                             static_cast<QWidget*>(Image3), static_cast<QWidget*>(Image4),
                             static_cast<QWidget*>(Image5)})
        decorative(picture);
    for (ViewRow& row : catalogue) {
        describe(row.titleText, QString(), QStringLiteral("موضوع"));
        describe(row.questionPane, QStringLiteral("پرسش"));
        describe(row.answerPane, QStringLiteral("پاسخ"));
        describe(row.footnotePane, QStringLiteral("منابع"));
        describe(row.list, QStringLiteral("عنوان پرسش ها"));
        if (row.isCategory())
            pressable(row.label);
    }
    describe(Edit1, QStringLiteral("جستجو در عنوان پرسش‌ها"),
             QStringLiteral("فهرست را با هر حرف به پرسش‌هایی محدود می‌کند که عنوانشان این متن را دارد"));
    describe(SpeedButton5, SpeedButton5->text(), QStringLiteral("همه‌ی پرسش‌های این دسته را دوباره نشان می‌دهد"));
    describe(Panel1, QStringLiteral("جستجوي پيشرفته"));
    describe(ebarat, QStringLiteral("متن جستجوی پیشرفته"),
             QStringLiteral("در پرسش یا پاسخ همه‌ی دسته‌ها جستجو می‌شود"));
    describe(SpeedButton10, SpeedButton10->text(), QStringLiteral("جستجوی پیشرفته را می‌بندد"));

    const QString close = QStringLiteral("بستن");
    const QString minimise = QStringLiteral("کوچک کردن");
    const QString site = QStringLiteral("وب‌گاه ناشر");
    const QString address = QString::fromLatin1(publisherAddress());
    pressable(Shape2);
    describe(Shape2, close);
    pressable(Shape3);
    describe(Shape3, minimise);
    for (TShape* link : {Shape1, Shape4}) {
        pressable(link, QAccessible::Link);
        describe(link, site, address);
    }

    announceOpening(Panel1);
    for (ViewRow& row : catalogue)
        connect(row.dataSource, &TDataSource::recordChanged, this, [this, &row] { announceRecord(row); });
}

// Everything the browser says without moving the focus goes through here;
// a hidden browser says nothing.
void Tmain::announce(const QString& message)
{
    if (isVisible() && !message.isEmpty())
        accessibility::announce(this, message);
}

void Tmain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    bringBackFindDialogs();
    announceView();
}

void Tmain::announceRecord(const ViewRow& row)
{
    // In the title list the newly focused row says the title itself.
    if (&row != currentView() || row.list->hasFocus())
        return;
    announce(row.titleText->text());
}

void Tmain::announceView()
{
    ViewRow* current = currentView();
    for (ViewRow& row : catalogue) {
        if (row.isCategory())
            accessibility::redescribe(row.label, &row == current ? currentCategory : QString());
    }
    // The combined view opens with its panel, which says so itself.
    if (current && current->isCategory())
        announce(QStringLiteral("%1، %2").arg(categoryName(*current), current->titleText->text()));
}

void Tmain::showCount(const QString& count)
{
    // The count's label is named for the screen reader's review of the window.
    accessibility::rename(Label9, count.isEmpty() ? QString() : foundCount(count));
    Label9->setCaption(count);
    if (!count.isEmpty())
        announce(count == QLatin1String("0") ? nothingFound : foundCount(count));
    else if (ViewRow* current = currentView())
        announce(QStringLiteral("فهرست کامل: %1 پرسش").arg(current->query->RecordCount()));
}

void Tmain::announceSearchResult()
{
    const ViewRow& combined = view(QStringLiteral("jamkol"));
    const int count = combined.query->RecordCount();
    announce(count == 0 ? nothingFound
                        : QStringLiteral("%1، %2").arg(foundCount(QString::number(count)), combined.titleText->text()));
}

void Tmain::announceMatch(const TDBMemo& pane)
{
    // The line that holds the match, as the pane shows it.
    const int start = pane.textCursor().selectionStart();
    const QTextBlock block = pane.document()->findBlock(start);
    const QTextLine line = block.layout() ? block.layout()->lineForTextPosition(start - block.position()) : QTextLine();
    const QString shown = line.isValid() ? block.text().mid(line.textStart(), line.textLength()) : block.text();
    announce(QStringLiteral("یافت شد: %1").arg(shown.trimmed()));
}
