/*
 * Builds a modeless, right-to-left find dialog whose controls hold the search text and options.
 * Options and setOptions translate between the check boxes and radio buttons and the TFindOptions
 * flags, with frFindNext kept in a separate bool because no control shows it. A click of the
 * default button, or findAgain, sets that flag and emits OnFind, so a receiver reads FindText and
 * Options from its handler. Execute shows and focuses the dialog; placeBeside positions it before
 * it opens.
 */
#include "platform/TFindDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

namespace {
// Used as the line edit's maximum length, so longer text set or pasted into the box is cut to this
// many characters.
constexpr int maxFindLength = 255;
}

TFindDialog::TFindDialog(QWidget* owner, const QString& name) : QDialog(owner, Qt::Dialog)
{
    setObjectName(name);
    setWindowTitle(QStringLiteral("جستجو در متن"));
    setModal(false);
    // A window does not take its owner's reading order: the captions are
    // Persian, so the label stands right of the box, the buttons on the left,
    // and each check box's mark right of its text.
    setLayoutDirection(Qt::RightToLeft);

    findBox = new QLineEdit(this);
    findBox->setObjectName(QStringLiteral("FindText"));
    findBox->setMaxLength(maxFindLength);
    auto* label = new QLabel(QStringLiteral("متن:"), this);
    label->setBuddy(findBox);

    findNext = new QPushButton(QStringLiteral("بعدی"), this);
    findNext->setObjectName(QStringLiteral("FindNext"));
    // Enter in the find box clicks it.
    findNext->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("انصراف"), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    // Keeps Cancel from becoming the default button when it has the focus, so Enter still goes to
    // Find Next.
    cancel->setAutoDefault(false);

    matchCase = new QCheckBox(QStringLiteral("تطابق حروف کوچک و بزرگ"), this);
    matchCase->setObjectName(QStringLiteral("MatchCase"));
    wholeWord = new QCheckBox(QStringLiteral("فقط کلمه کامل"), this);
    wholeWord->setObjectName(QStringLiteral("WholeWord"));
    auto* direction = new QGroupBox(QStringLiteral("جهت"), this);
    up = new QRadioButton(QStringLiteral("بالا"), direction);
    up->setObjectName(QStringLiteral("Up"));
    down = new QRadioButton(QStringLiteral("پايين"), direction);
    down->setObjectName(QStringLiteral("Down"));
    auto* directionLayout = new QHBoxLayout(direction);
    directionLayout->addWidget(up);
    directionLayout->addWidget(down);

    auto* layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0);
    layout->addWidget(findBox, 0, 1, 1, 2);
    layout->addWidget(findNext, 0, 3);
    layout->addWidget(wholeWord, 1, 0, 1, 2);
    // The direction group spans rows 1 and 2 of column 2, beside both check boxes.
    layout->addWidget(direction, 1, 2, 2, 1);
    layout->addWidget(cancel, 1, 3);
    layout->addWidget(matchCase, 2, 0, 1, 2);

    // textChanged, not textEdited: the button follows the box however its
    // text was set.
    connect(findBox, &QLineEdit::textChanged, this, [this](const QString& text) { findNext->setEnabled(!text.isEmpty()); });
    connect(findNext, &QPushButton::clicked, this, &TFindDialog::findNextClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Starts disabled because the box starts empty and textChanged has not yet fired.
    findNext->setEnabled(false);
    // Down is checked, and the other options, frFindNext among them, start cleared.
    setOptions(frDown);
}

QString TFindDialog::FindText() const
{
    return findBox->text();
}

void TFindDialog::setFindText(const QString& text)
{
    findBox->setText(text);
}

TFindOptions TFindDialog::Options() const
{
    TFindOptions options;
    options.setFlag(frDown, down->isChecked());
    // Only setOptions and findNextClicked change findNextSet.
    options.setFlag(frFindNext, findNextSet);
    options.setFlag(frMatchCase, matchCase->isChecked());
    options.setFlag(frWholeWord, wholeWord->isChecked());
    return options;
}

void TFindDialog::setOptions(TFindOptions options)
{
    (options.testFlag(frDown) ? down : up)->setChecked(true);
    findNextSet = options.testFlag(frFindNext);
    matchCase->setChecked(options.testFlag(frMatchCase));
    wholeWord->setChecked(options.testFlag(frWholeWord));
}

void TFindDialog::Execute()
{
    show();
    raise();
    activateWindow();
    findBox->setFocus(Qt::OtherFocusReason);
    findBox->selectAll();
}

void TFindDialog::findAgain()
{
    if (!findBox->text().isEmpty())
        findNextClicked();
}

void TFindDialog::placeBeside(const QWidget& uncovered)
{
    // An open dialog stays wherever the user moved it.
    if (isVisible())
        return;
    // Sizes the dialog to its layout first, so the candidate rectangles have its real size.
    adjustSize();
    const QSize size = frameGeometry().size();
    const QRect kept(uncovered.mapToGlobal(QPoint(0, 0)), uncovered.size());
    constexpr int gap = 8;
    // Right of it first, where a right-to-left reader's eye comes from.
    const QRect candidates[] = {
        {QPoint(kept.right() + 1 + gap, kept.top()), size},
        {QPoint(kept.right() + 1 - size.width(), kept.top() - gap - size.height()), size},
        {QPoint(kept.right() + 1 - size.width(), kept.bottom() + 1 + gap), size},
        {QPoint(kept.left() - gap - size.width(), kept.top()), size},
    };
    const QScreen* screen = uncovered.screen();
    // Without a screen, the widget's own rectangle is the bound the candidates are clamped to.
    const QRect desktop = screen ? screen->availableGeometry() : kept;
    QRect best;
    qint64 leastCovered = -1;
    for (QRect place : candidates) {
        // Kept on the screen, which may push it over what it should leave free.
        place.moveLeft(qBound(desktop.left(), place.left(), std::max(desktop.left(), desktop.right() + 1 - size.width())));
        place.moveTop(qBound(desktop.top(), place.top(), std::max(desktop.top(), desktop.bottom() + 1 - size.height())));
        const QRect covered = place.intersected(kept);
        const qint64 area = covered.isEmpty() ? 0 : qint64(covered.width()) * covered.height();
        // The strict comparison keeps the earliest candidate on ties, and the first one covering
        // nothing ends the search.
        if (leastCovered < 0 || area < leastCovered) {
            best = place;
            leastCovered = area;
        }
        if (area == 0)
            break;
    }
    move(best.topLeft());
}

void TFindDialog::findNextClicked()
{
    // Set before emitting, so handlers of OnFind see frFindNext in Options.
    findNextSet = true;
    emit OnFind();
}
