// What the browser window says to a screen reader: the name of every control
// a user can reach or that shows the book, and what it announces when the
// view, the record or the count changes.

#include "Unit1/Tmain.h"

#include "Unit1/Publisher.h"
#include "platform/Accessibility.h"
#include "platform/Controls.h"
#include "platform/DBControls.h"

namespace {
const QString currentCategory = QStringLiteral("دسته‌ی کنونی");
} // namespace

void Tmain::describeForScreenReaders()
{
    using namespace accessibility;
    // The pane captions are painted in the background, which only decorates.
    for (QWidget* picture : {static_cast<QWidget*>(Image1), static_cast<QWidget*>(Image2),
                             static_cast<QWidget*>(Image3)})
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
    pressable(Image4, QAccessible::Graphic);
    describe(Image4, close);
    pressable(Image5, QAccessible::Graphic);
    describe(Image5, minimise);
    pressable(Shape2);
    describe(Shape2, close);
    pressable(Shape3);
    describe(Shape3, minimise);
    for (TShape* link : {Shape1, Shape4}) {
        pressable(link, QAccessible::Link);
        describe(link, site, address);
    }
}

void Tmain::announceView()
{
    ViewRow* current = currentView();
    for (ViewRow& row : catalogue) {
        if (row.isCategory())
            accessibility::redescribe(row.label, &row == current ? currentCategory : QString());
    }
    if (current)
        accessibility::announceName(current->titleText);
}

void Tmain::showCount(const QString& count)
{
    // Named first: a label without a name of its own announces its new
    // caption itself, and the listener would hear the count twice.
    accessibility::rename(Label9, count.isEmpty() ? QString() : QStringLiteral("%1 پرسش یافت شد").arg(count));
    Label9->setCaption(count);
}
