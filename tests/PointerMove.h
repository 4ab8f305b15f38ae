#pragma once
// Moves the mouse pointer to a point of a widget through the widget's
// window, so that the move has arrived when the call returns on every
// platform: QTest::mouseMove on a widget moves the system's cursor, whose
// move reaches a window on Windows only later.

#include <QPoint>
#include <QTest>
#include <QWidget>
#include <QWindow>

inline void movePointer(QWidget* widget, QPoint point)
{
    QWidget* window = widget->window();
    QTest::mouseMove(window->windowHandle(), widget->mapTo(window, point));
}
