// The browser window from the keyboard: a Tab order in right-to-left
// reading order that skips what the advanced-search panel covers, and a
// shortcut for every action a click starts, shown in the tooltip of the
// control it clicks.

#include "Unit1/Tmain.h"

#include "platform/Controls.h"
#include "platform/DBControls.h"
#include "platform/Events.h"
#include "platform/KeyboardFocus.h"
#include "platform/TFindDialog.h"

#include <QApplication>
#include <QShortcut>

namespace {
// The keys as their caps are labelled, "Alt+1", in every language.
QString keyCaps(const QKeySequence& keys)
{
    return keys.toString(QKeySequence::PortableText);
}
} // namespace

void Tmain::setUpKeyboard()
{
    setTabOrder();
    // The search box has the focus when the window first shows, so that
    // typing filters at once.
    Edit1->setFocus();

    int digit = 1;
    for (ViewRow& row : catalogue) {
        if (!row.isCategory())
            continue;
        TLabel* label = row.label;
        addShortcut(QKeySequence(Qt::ALT | Qt::Key(Qt::Key_0 + digit++)), label, [label] { emit label->Click(); });
    }
    const std::pair<TSpeedButton*, QKeyCombination> buttons[] = {
        {SpeedButton2, Qt::ALT | Qt::Key_Down},        {SpeedButton1, Qt::ALT | Qt::Key_Up},
        {SpeedButton3, Qt::ALT | Qt::Key_Home},        {SpeedButton4, Qt::ALT | Qt::Key_End},
        {SpeedButton6, Qt::CTRL | Qt::Key_F},          {SpeedButton8, Qt::CTRL | Qt::SHIFT | Qt::Key_F},
        {SpeedButton7, Qt::CTRL | Qt::Key_T},
    };
    for (const auto& [button, keys] : buttons)
        addShortcut(QKeySequence(keys), button, [button] { button->click(); });
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), Shape2, [this] { emit Shape2->MouseDown(); });
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_M), Shape3, [this] { emit Shape3->MouseDown(); });
    addShortcut(QKeySequence(Qt::Key_F3), nullptr, [this] { findAgain(); });
    addShortcut(QKeySequence(Qt::Key_Escape), nullptr, [this] { escapeKey(); });

    // Escape works on the cancel buttons, Enter in the advanced search's box
    // searches.
    const QString escape = keyCaps(QKeySequence(Qt::Key_Escape));
    SpeedButton5->setToolTip(escape);
    SpeedButton10->setToolTip(escape);
    SpeedButton9->setToolTip(keyCaps(QKeySequence(Qt::Key_Enter)));
    platform::onEvent(ebarat, &QLineEdit::returnPressed, this, &Tmain::SpeedButton9Click);
}

void Tmain::addShortcut(const QKeySequence& keys, QWidget* shownOn, const std::function<void()>& action)
{
    auto* shortcut = new QShortcut(keys, this);
    connect(shortcut, &QShortcut::activated, this, [action] { platform::guarded(action); });
    if (shownOn)
        shownOn->setToolTip(keyCaps(keys));
}

void Tmain::setTabOrder()
{
    QList<QWidget*> order;
    for (ViewRow& row : catalogue) {
        if (row.isCategory())
            order << row.label;
    }
    order << Edit1 << SpeedButton5 << SpeedButton6 << SpeedButton8;
    ViewRow& combined = view(QStringLiteral("jamkol"));
    order << ebarat << RadioButton1 << RadioButton2 << SpeedButton9 << SpeedButton10 << combined.list;
    // One view shows at a time: its list, then its three panes.
    for (ViewRow& row : catalogue) {
        if (row.isCategory())
            order << row.list;
        order << row.questionPane << row.answerPane << row.footnotePane;
    }
    // The tool row from the right, the site links, minimise and close.
    order << SpeedButton2 << SpeedButton1 << SpeedButton3 << SpeedButton4 << SpeedButton7;
    order << Shape1 << Shape4 << Shape3 << Shape2;
    for (QWidget* control : order) {
        if (control->focusPolicy() == Qt::NoFocus)
            keyboard::reachByTab(control);
    }
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

bool Tmain::focusNextPrevChild(bool next)
{
    return keyboard::focusNextReachable(
        this, next, [this](const QWidget* control) { return !keyboard::coveredBy(control, Panel1); });
}

void Tmain::escapeKey()
{
    if (!Panel1->isHidden()) {
        SpeedButton10Click();
        Edit1->setFocus(Qt::OtherFocusReason);
    } else if (Edit1->hasFocus()) {
        SpeedButton5Click();
    } else {
        emit Shape2->MouseDown();
    }
}

bool Tmain::hasTheKeyboard() const
{
    // isActiveWindow() holds also while a dialog of this window is active.
    return QApplication::activeWindow() == this;
}

void Tmain::findAgain()
{
    if (ViewRow* row = currentView(); row && row->findDialog)
        row->findDialog->findAgain();
}
