#pragma once
// The keyboard's way through a window. The labels, hot spots and buttons a
// mouse user clicks are reached by Tab and Shift+Tab as well (never by a
// click, so the mouse moves no focus), and Enter or Space presses them. A
// control draws its focus mark only while it holds the focus and the
// keyboard has moved the focus in its window: a reader who only uses the
// mouse sees nothing new.

#include <functional>

class QFocusEvent;
class QKeyEvent;
class QPainter;
class QWidget;

namespace keyboard {

// Tab and Shift+Tab reach the control; a click does not give it the focus.
void reachByTab(QWidget* control);

// Enter, Return or Space, without a modifier and not repeated by a held key.
bool isPress(const QKeyEvent* event);

// For a control's focus-in: a focus moved by Tab, Shift+Tab or a shortcut
// turns on the focus marks of the control's window for good.
void noteFocusIn(QWidget* control, const QFocusEvent* event);

// True while the control holds the focus and its window shows focus marks.
bool showsFocusMark(const QWidget* control);

// A dotted rectangle just inside the control, drawn while it shows its mark.
void drawFocusMark(const QWidget* control, QPainter& painter);

// Moves the focus to the next (or the previous) control in the Tab chain of
// `window` that Tab may reach, is shown and enabled, and for which
// `reachable` holds, wrapping round at the end. False when there is none.
bool focusNextReachable(QWidget* window, bool next, const std::function<bool(const QWidget*)>& reachable);

// True when `cover` is shown and lies over some of `control`, which is not
// inside it: the control cannot be seen or clicked there.
bool coveredBy(const QWidget* control, const QWidget* cover);

} // namespace keyboard
