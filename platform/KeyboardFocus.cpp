#include "platform/KeyboardFocus.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

namespace keyboard {

void reachByTab(QWidget* control)
{
    control->setFocusPolicy(Qt::TabFocus);
}

bool isPress(const QKeyEvent* event)
{
    if (event->isAutoRepeat())
        return false;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier)
        return false;
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
}

void noteFocusIn(QWidget* control, const QFocusEvent* event)
{
    // Qt keeps this mark of its own for the same purpose, and its styles
    // read it to draw their focus frames.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
        control->window()->setAttribute(Qt::WA_KeyboardFocusChange);
}

bool showsFocusMark(const QWidget* control)
{
    return control->hasFocus() && control->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void drawFocusMark(const QWidget* control, QPainter& painter)
{
    if (!showsFocusMark(control))
        return;
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(QPen(control->palette().color(QPalette::WindowText), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(control->rect().adjusted(0, 0, -1, -1));
    painter.restore();
}

namespace {
bool takesTab(const QWidget* candidate, const QWidget* window)
{
    return (candidate->focusPolicy() & Qt::TabFocus) && candidate->window() == window && !candidate->focusProxy() &&
           candidate->isVisibleTo(window) && candidate->isEnabled();
}
} // namespace

bool focusNextReachable(QWidget* window, bool next, const std::function<bool(const QWidget*)>& reachable)
{
    QWidget* from = window->focusWidget() ? window->focusWidget() : window;
    // Qt moves the focus on this way also when it hides the control that has
    // it: that move is the program's, not the keyboard's.
    const Qt::FocusReason reason = !from->isVisibleTo(window) ? Qt::OtherFocusReason
                                   : next                     ? Qt::TabFocusReason
                                                              : Qt::BacktabFocusReason;
    for (QWidget* candidate = from;;) {
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (candidate == from)
            break;
        if (takesTab(candidate, window) && reachable(candidate)) {
            candidate->setFocus(reason);
            return true;
        }
    }
    // The control that has the focus may be the only one left.
    return takesTab(from, window) && reachable(from);
}

bool coveredBy(const QWidget* control, const QWidget* cover)
{
    if (!cover->isVisible() || control == cover || cover->isAncestorOf(control))
        return false;
    const QWidget* window = cover->window();
    const QRect place(control->mapTo(window, QPoint(0, 0)), control->size());
    const QRect covered(cover->mapTo(window, QPoint(0, 0)), cover->size());
    return place.intersects(covered);
}

} // namespace keyboard
