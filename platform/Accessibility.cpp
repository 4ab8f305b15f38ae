#include "platform/Accessibility.h"

#include "platform/Controls.h"

#include <QAccessibleWidget>
#include <QLabel>

namespace accessibility {

namespace {

Listener& listener()
{
    static Listener heard;
    return heard;
}

void tellListener(QWidget* control, QAccessible::Event change)
{
    if (listener())
        listener()(control, change);
}

const char* const decorativeProperty = "nivaraDecorative";
const char* const pressRoleProperty = "nivaraPressRole";

bool isDecorative(const QWidget* control)
{
    return control->property(decorativeProperty).toBool();
}

bool isPressable(const QWidget* control)
{
    return control->property(pressRoleProperty).isValid();
}

// A label with no text and no picture has nothing to say.
bool saysNothing(const QWidget* control)
{
    const auto* label = qobject_cast<const QLabel*>(control);
    return label && label->text().isEmpty() && label->pixmap().isNull() && control->accessibleName().isEmpty();
}

// A visible panel created after the control (so lying above it) over the
// control's middle: a sighted user cannot reach the control.
bool coveredByPanel(const QWidget* control)
{
    const QObjectList& siblings = control->parentWidget()->children();
    const QPoint middle = control->geometry().center();
    for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(control)) + 1; i < siblings.size(); ++i) {
        const auto* panel = qobject_cast<const TPanel*>(siblings[i]);
        if (panel && !panel->isHidden() && panel->geometry().contains(middle))
            return true;
    }
    return false;
}

// Whether a window or panel exposes its child: not what a panel covers,
// which neither the mouse nor the keyboard reaches.
bool reachable(const QWidget* child)
{
    if (child->isWindow() || child->isHidden() || isDecorative(child) || saysNothing(child))
        return false;
    return !coveredByPanel(child);
}

// The two windows and the panels: their children as a user can reach them.
class ReachableChildren : public QAccessibleWidget {
public:
    ReachableChildren(QWidget* container, QAccessible::Role role) : QAccessibleWidget(container, role) {}

    int childCount() const override { return int(exposed().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> children = exposed();
        return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children[index])
                                                     : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return int(exposed().indexOf(qobject_cast<QWidget*>(child->object())));
    }

private:
    QList<QWidget*> exposed() const
    {
        // A closed window keeps its controls, and shows none of them.
        QList<QWidget*> children;
        if (widget()->isWindow() && !widget()->isVisible())
            return children;
        for (QObject* object : widget()->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (child && reachable(child))
                children << child;
        }
        return children;
    }
};

// Labels, pictures and shapes: a label says its caption; the ones that act
// on a click can be pressed.
class Control : public QAccessibleWidget {
public:
    Control(QWidget* control, QAccessible::Role role) : QAccessibleWidget(control, role) {}

    QAccessible::Role role() const override
    {
        const QVariant pressRole = widget()->property(pressRoleProperty);
        return pressRole.isValid() ? QAccessible::Role(pressRole.toInt()) : QAccessibleWidget::role();
    }

    QString text(QAccessible::Text kind) const override
    {
        QString said = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && said.isEmpty()) {
            if (const auto* label = qobject_cast<const QLabel*>(widget()))
                said = label->text();
        }
        return said;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (isPressable(widget()) && widget()->isEnabled())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& action) override
    {
        if (action != pressAction() || !isPressable(widget())) {
            QAccessibleWidget::doAction(action);
            return;
        }
        // Queued, so a screen reader's call returns before the handler runs,
        // as it does after a click.
        const char* signal = qobject_cast<TShape*>(widget()) ? "MouseDown" : "Click";
        QMetaObject::invokeMethod(widget(), signal, Qt::QueuedConnection);
    }

    QStringList keyBindingsForAction(const QString& action) const override
    {
        return action == pressAction() ? QStringList() : QAccessibleWidget::keyBindingsForAction(action);
    }
};

QAccessibleInterface* interfaceFor(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (className == QLatin1String("TLabel"))
        return new Control(widget, QAccessible::StaticText);
    if (className == QLatin1String("TImage"))
        return new Control(widget, QAccessible::Graphic);
    if (className == QLatin1String("TShape"))
        return new Control(widget, QAccessible::Client);
    if (className == QLatin1String("TPanel"))
        return new ReachableChildren(widget, QAccessible::Pane);
    // A window of the program's own, a plain widget to Qt.
    if (className == QLatin1String("QWidget") && widget->isWindow())
        return new ReachableChildren(widget, QAccessible::Window);
    return nullptr;
}

} // namespace

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory(interfaceFor);
        return true;
    }();
    Q_UNUSED(installed);
}

void describe(QWidget* control, const QString& name, const QString& description)
{
    control->setAccessibleName(name);
    control->setAccessibleDescription(description);
}

void decorative(QWidget* control)
{
    control->setProperty(decorativeProperty, true);
}

void pressable(QWidget* control, QAccessible::Role role)
{
    control->setProperty(pressRoleProperty, int(role));
}

void rename(QWidget* control, const QString& name)
{
    if (control->accessibleName() == name)
        return;
    control->setAccessibleName(name); // Qt tells screen readers
    tellListener(control, QAccessible::NameChanged);
}

void redescribe(QWidget* control, const QString& description)
{
    if (control->accessibleDescription() == description)
        return;
    control->setAccessibleDescription(description); // Qt tells screen readers
    tellListener(control, QAccessible::DescriptionChanged);
}

void announceName(QWidget* control)
{
    tellListener(control, QAccessible::NameChanged);
    QAccessibleEvent event(control, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void labelTextChanged(QWidget* label)
{
    tellListener(label, QAccessible::NameChanged);
}

void setListener(Listener heard)
{
    listener() = std::move(heard);
}

} // namespace accessibility
