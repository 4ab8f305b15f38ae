#pragma once
// Moving the pointer over a widget, as a hover test needs it. Qt's test
// moves the pointer itself; a real window system (Windows) reports the
// move to the program later, so a check made at once would see the
// pointer where it was before. This waits for the report.

#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QtTest>

namespace pointer {

// Sees the report of a move to one place on the screen.
class Arrival : public QObject {
public:
    explicit Arrival(QPoint global) : global(global) { qApp->installEventFilter(this); }
    ~Arrival() override { qApp->removeEventFilter(this); }
    bool arrived = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseMove
            && static_cast<QMouseEvent*>(event)->globalPosition().toPoint() == global)
            arrived = true;
        return false;
    }

private:
    QPoint global;
};

// A move to where the pointer already is gets no report and no wait.
inline void moveTo(QWidget* widget, QPoint pos)
{
    const QPoint global = widget->mapToGlobal(pos);
    const bool moves = QCursor::pos() != global;
    Arrival arrival(global);
    QTest::mouseMove(widget, pos);
    if (moves && !QTest::qWaitFor([&] { return arrival.arrived; }, 5000))
        qWarning("the pointer's move to (%d, %d) was not reported", global.x(), global.y());
}

} // namespace pointer
