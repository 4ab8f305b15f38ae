// What the entry window says to a screen reader: its menu, hot spots and
// site link, and the two panels with their links.

#include "vorudi/TForm2.h"

#include "platform/Accessibility.h"
#include "platform/Controls.h"

void TForm2::describeForScreenReaders()
{
    using namespace accessibility;
    // Backgrounds, the frame around the list of centres, and the logos,
    // which show again the name of the centre beside them.
    for (QWidget* picture : {static_cast<QWidget*>(Image1), static_cast<QWidget*>(Image2),
                             static_cast<QWidget*>(Image3), static_cast<QWidget*>(Shape1)})
        decorative(picture);
    for (TImage* logo : logos)
        decorative(logo);

    for (TLabel* menu : {Label1, Label2, Label3})
        pressable(menu);
    pressable(Shape2);
    describe(Shape2, QStringLiteral("کوچک کردن"));
    pressable(Shape3);
    describe(Shape3, QStringLiteral("بستن"));
    const QString site = QStringLiteral("وب‌گاه ناشر");
    for (TLabel* link : {Label4, Label12}) {
        pressable(link, QAccessible::Link);
        describe(link, link->text(), site);
    }

    // The sentence that names the publisher runs over two lines in four
    // labels; the first says all of it, in reading order.
    const auto credit = [this](const char* name) { return Panel1->findChild<TLabel*>(QLatin1String(name)); };
    describe(credit("Label8"), QStringList{credit("Label8")->text(), credit("Label10")->text(),
                                           credit("Label11")->text(), credit("Label9")->text()}
                                   .join(QLatin1Char(' ')));
    for (const char* piece : {"Label9", "Label10", "Label11"})
        decorative(credit(piece));

    describe(Panel1, Label2->text());
    describe(SpeedButton1, SpeedButton1->text(), QStringLiteral("معرفی کتاب را می‌بندد"));
    describe(Panel2, Label3->text());
    describe(SpeedButton2, SpeedButton2->text(), QStringLiteral("فهرست مراکز پاسخگو را می‌بندد"));
    for (int i = 0; i < centreCount; ++i) {
        pressable(linkLabels[i], QAccessible::Link);
        describe(linkLabels[i], linkLabels[i]->text(), nameLabels[i]->text());
    }

    for (TPanel* panel : {Panel1, Panel2})
        announceOpening(panel);
}
