#pragma once
// What the windows expose to screen readers (AT-SPI on Linux, UI Automation
// on Windows; Qt serves both from its QAccessible interfaces):
// - a window or panel exposes only the controls a user can reach: not the
//   hidden ones, not the pictures that only decorate, and not what a visible
//   panel lies over, unless the keyboard still reaches it;
// - labels, pictures and hot spots that act on a click expose a press
//   action that does what the click does;
// - the windows announce what changes without moving the keyboard focus,
//   as a notification a screen reader speaks when it is shown (AT-SPI) or
//   raised (UI Automation), since Qt has no announcement of its own and
//   screen readers pass over name changes away from the focus.
// Nothing here changes what a sighted user sees or does.

#include <QAccessible>
#include <QString>

#include <functional>

class QObject;
class QWidget;

namespace accessibility {

// Puts the program's own interfaces in place. Qt keeps the interface it
// made first for each control, so this runs before any window is built.
void install();

// The name and description a screen reader says for the control.
void describe(QWidget* control, const QString& name, const QString& description = {});

// A picture or shape that only decorates: it is left out of the tree.
void decorative(QWidget* control);

// A label, picture or hot spot that acts on a click (a hot spot on a press):
// a screen reader sees it in `role`, with a press action that does what the
// click does.
void pressable(QWidget* control, QAccessible::Role role = QAccessible::Button);

// A name or description that changes as the reader moves on.
void rename(QWidget* control, const QString& name);
void redescribe(QWidget* control, const QString& description);

// Says `message` to screen readers, wherever the keyboard focus is, once
// the handler that calls it has done its work (so after what a focus move
// says). The window of `control` holds the notification; a hidden window
// says nothing.
void announce(QWidget* control, const QString& message);

// A panel that says, when it opens and when it closes, that it does.
void announceOpening(QWidget* panel);

// Hears every change the calls above announce (an announcement as the
// notification's ObjectShow), whether or not a screen
// reader listens (Qt sends its events only while one does). For tests.
using Listener = std::function<void(QObject* control, QAccessible::Event change)>;
void setListener(Listener listener);

} // namespace accessibility
