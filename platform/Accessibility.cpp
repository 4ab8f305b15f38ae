#include "platform/Accessibility.h"

#include "platform/Controls.h"
#include "platform/TDBMemo.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#ifdef Q_OS_WIN
#include <windows.h>
#include <oleauto.h>
#include <uiautomationcore.h>
#endif

namespace accessibility {

namespace {

Listener& listener()
{
    static Listener heard;
    return heard;
}

void tellListener(QObject* control, QAccessible::Event change)
{
    if (listener())
        listener()(control, change);
}

const char* const decorativeProperty = "nivaraDecorative";
const char* const pressRoleProperty = "nivaraPressRole";
const char* const notificationName = "nivaraNotification";
const char* const pendingProperty = "nivaraPending";
const char* const messageProperty = "nivaraMessage";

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

// What a window says without moving the focus: a notification that screen
// readers hear as shown, and that is no control of the window (not drawn,
// not in the tree). Orca speaks a notification shown anywhere in the active
// window, and passes over name changes of anything but the focus.
class Notification : public QAccessibleObject {
public:
    explicit Notification(QObject* holder) : QAccessibleObject(holder) {}

    QAccessible::Role role() const override { return QAccessible::Notification; }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? object()->property(messageProperty).toString() : QString();
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = true;
        return state;
    }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(object()->parent()); }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
};

// A pane's text as the pane draws it. Qt reports a plain text pane's
// characters as if each paragraph began at the pane's top and its scroll
// bar counted pixels; the pane itself knows where it draws each line.
class PaneText : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit PaneText(TDBMemo* pane) : QAccessibleWidget(pane, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface*>(this)
                                                  : QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Value ? text(0, characterCount()) : QAccessibleWidget::text(kind);
    }

    // --- selection and caret

    void selection(int index, int* start, int* end) const override
    {
        const QTextCursor cursor = pane()->textCursor();
        *start = *end = 0;
        if (index == 0 && cursor.hasSelection()) {
            *start = cursor.selectionStart();
            *end = cursor.selectionEnd();
        }
    }
    int selectionCount() const override { return pane()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override
    {
        QTextCursor cursor = pane()->textCursor();
        cursor.clearSelection();
        pane()->setTextCursor(cursor);
    }
    void setSelection(int, int start, int end) override
    {
        QTextCursor cursor = cursorAt(start);
        cursor.setPosition(bounded(end), QTextCursor::KeepAnchor);
        pane()->setTextCursor(cursor);
    }
    int cursorPosition() const override { return pane()->textCursor().position(); }
    void setCursorPosition(int position) override { pane()->setTextCursor(cursorAt(position)); }

    // --- text

    QString text(int start, int end) const override
    {
        QTextCursor cursor = cursorAt(start);
        cursor.setPosition(bounded(end), QTextCursor::KeepAnchor);
        return cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    }
    int characterCount() const override { return pane()->document()->characterCount() - 1; }

    // Lines are the lines the pane shows, not its paragraphs.
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override
    {
        if (boundary != QAccessible::LineBoundary)
            return QAccessibleTextInterface::textAtOffset(offset, boundary, start, end);
        lineAround(bounded(offset), start, end);
        return text(*start, *end);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override
    {
        if (boundary != QAccessible::LineBoundary)
            return QAccessibleTextInterface::textBeforeOffset(offset, boundary, start, end);
        lineAround(bounded(offset), start, end);
        if (*start == 0) {
            *end = 0;
            return {};
        }
        lineAround(*start - 1, start, end);
        return text(*start, *end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override
    {
        if (boundary != QAccessible::LineBoundary)
            return QAccessibleTextInterface::textAfterOffset(offset, boundary, start, end);
        lineAround(bounded(offset), start, end);
        if (*end >= characterCount()) {
            *start = *end = characterCount();
            return {};
        }
        // A paragraph's last line ends before the paragraph break.
        const QTextBlock block = pane()->document()->findBlock(*end);
        lineAround(*end == block.position() + block.length() - 1 ? *end + 1 : *end, start, end);
        return text(*start, *end);
    }

    // --- where the characters are drawn, in screen coordinates

    QRect characterRect(int offset) const override
    {
        if (offset < 0 || offset >= characterCount())
            return {};
        const QTextBlock block = pane()->document()->findBlock(offset);
        const int inBlock = offset - block.position();
        const QTextLine line = block.layout()->lineForTextPosition(inBlock);
        if (!line.isValid())
            return {};
        // The caret's place is where the pane draws the line; the layout
        // gives the character's two edges along it.
        const QRect caret = pane()->cursorRect(cursorAt(offset));
        const qreal leading = line.cursorToX(inBlock);
        const bool lastOfLine = inBlock + 1 >= line.textStart() + line.textLength();
        const qreal trailing = lastOfLine ? leading : line.cursorToX(inBlock + 1);
        qreal left = std::min(leading, trailing);
        qreal width = std::abs(trailing - leading);
        if (lastOfLine || width < 1) {
            width = QFontMetricsF(pane()->font()).horizontalAdvance(block.text().mid(inBlock, 1));
            if (block.layout()->textOption().textDirection() == Qt::RightToLeft)
                left = leading - width;
        }
        const QRect drawn(qRound(caret.x() + left - leading), caret.y(), std::max(1, qRound(width)), caret.height());
        return QRect(pane()->viewport()->mapToGlobal(drawn.topLeft()), drawn.size());
    }

    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint inside = pane()->viewport()->mapFromGlobal(point);
        if (!pane()->viewport()->rect().contains(inside))
            return -1;
        // The pane gives the caret place nearest the point, which lies
        // before or after the character under it.
        const int nearest = pane()->cursorForPosition(inside).position();
        return nearest > 0 && characterRect(nearest - 1).contains(point) ? nearest - 1 : nearest;
    }

    void scrollToSubstring(int start, int) override
    {
        QTextCursor cursor = pane()->textCursor();
        cursor.setPosition(bounded(start));
        const QTextCursor kept = pane()->textCursor();
        pane()->setTextCursor(cursor);
        pane()->ensureCursorVisible();
        pane()->setTextCursor(kept);
    }

    // The whole text is one run with no attributes of its own: a screen
    // reader reads a line in the runs it spans, and an empty run would
    // cut its last character off.
    QString attributes(int, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    TDBMemo* pane() const { return static_cast<TDBMemo*>(widget()); }
    int bounded(int offset) const { return std::clamp(offset, 0, characterCount()); }
    QTextCursor cursorAt(int offset) const
    {
        QTextCursor cursor(pane()->document());
        cursor.setPosition(bounded(offset));
        return cursor;
    }

    // The shown line that holds `offset`, as [start, end) of the whole text.
    void lineAround(int offset, int* start, int* end) const
    {
        const QTextBlock block = pane()->document()->findBlock(offset);
        const int inBlock = offset - block.position();
        const QTextLine line = block.isValid() ? block.layout()->lineForTextPosition(inBlock) : QTextLine();
        if (!line.isValid()) {
            *start = block.isValid() ? block.position() : offset;
            *end = block.isValid() ? block.position() + block.length() - 1 : offset;
            return;
        }
        *start = block.position() + line.textStart();
        *end = block.position() + line.textStart() + line.textLength();
    }
};

QAccessibleInterface* interfaceFor(const QString& className, QObject* object)
{
    if (className == QLatin1String("QObject") && object->objectName() == QLatin1String(notificationName))
        return new Notification(object);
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
    if (className == QLatin1String("TDBMemo"))
        return new PaneText(static_cast<TDBMemo*>(widget));
    // A window of the program's own, a plain widget to Qt.
    if (className == QLatin1String("QWidget") && widget->isWindow())
        return new ReachableChildren(widget, QAccessible::Window);
    return nullptr;
}

// Tells, when the panel is shown or hidden itself (not with its window),
// that it opens or closes.
class OpeningAnnouncer : public QObject {
public:
    explicit OpeningAnnouncer(QWidget* panel) : QObject(panel), panel(panel) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !open) {
            open = true;
            announce(panel, QStringLiteral("%1 باز شد").arg(panel->accessibleName()));
        } else if (event->type() == QEvent::Hide && open && panel->isHidden()) {
            open = false;
            announce(panel, QStringLiteral("%1 بسته شد").arg(panel->accessibleName()));
        }
        return false;
    }

private:
    QWidget* panel;
    bool open = false;
};

#ifdef Q_OS_WIN
// UI Automation's notification (Windows 10 1709 and later), which Qt 6.4
// does not raise: Narrator and NVDA speak it wherever the focus is. It is
// looked up when first needed, since mingw-w64 does not declare it and older
// systems lack it; there it is simply not raised.
void raiseUiaNotification(QWidget* window, const QString& message)
{
    using HostProvider = HRESULT(WINAPI*)(HWND, IRawElementProviderSimple**);
    using RaiseNotification = HRESULT(WINAPI*)(IRawElementProviderSimple*, int, int, BSTR, BSTR);
    static const HMODULE core = LoadLibraryW(L"UIAutomationCore.dll");
    if (!core)
        return;
    static const auto hostProvider = reinterpret_cast<HostProvider>(
        reinterpret_cast<void*>(GetProcAddress(core, "UiaHostProviderFromHwnd")));
    static const auto raise = reinterpret_cast<RaiseNotification>(
        reinterpret_cast<void*>(GetProcAddress(core, "UiaRaiseNotificationEvent")));
    IRawElementProviderSimple* provider = nullptr;
    if (!hostProvider || !raise || FAILED(hostProvider(reinterpret_cast<HWND>(window->winId()), &provider)) ||
        !provider)
        return;
    constexpr int actionCompleted = 2; // NotificationKind_ActionCompleted
    constexpr int mostRecent = 3;      // NotificationProcessing_MostRecent
    BSTR text = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(message.utf16()), UINT(message.size()));
    BSTR activity = SysAllocString(L"nivara-announcement");
    raise(provider, actionCompleted, mostRecent, text, activity);
    SysFreeString(activity);
    SysFreeString(text);
    provider->Release();
}
#else
void raiseUiaNotification(QWidget*, const QString&) {}
#endif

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

void announce(QWidget* control, const QString& message)
{
    QWidget* window = control->window();
    auto* notification = window->findChild<QObject*>(QLatin1String(notificationName), Qt::FindDirectChildrenOnly);
    if (!notification) {
        notification = new QObject(window);
        notification->setObjectName(QLatin1String(notificationName));
    }
    // Said once the handler has returned, so after what its own changes
    // say; what one handler announces is said as one notification, since a
    // screen reader reads the notification's name when it comes to it.
    QStringList pending = notification->property(pendingProperty).toStringList();
    pending << message;
    notification->setProperty(pendingProperty, pending);
    if (pending.size() > 1)
        return;
    QTimer::singleShot(0, notification, [notification] {
        const QString said = notification->property(pendingProperty).toStringList().join(QStringLiteral(". "));
        notification->setProperty(pendingProperty, QVariant());
        auto* window = static_cast<QWidget*>(notification->parent());
        if (!window->isVisible())
            return;
        notification->setProperty(messageProperty, said);
        tellListener(notification, QAccessible::ObjectShow);
        QAccessibleEvent shown(notification, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
        raiseUiaNotification(window, said);
    });
}

void announceOpening(QWidget* panel)
{
    panel->installEventFilter(new OpeningAnnouncer(panel));
}

void setListener(Listener heard)
{
    listener() = std::move(heard);
}

} // namespace accessibility
