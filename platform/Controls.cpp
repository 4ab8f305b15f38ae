#include "platform/Controls.h"

#include "platform/KeyboardFocus.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QSvgRenderer>
#include <QWindow>

#include <cmath>

QFont platformFont(int pixels, const QString& family)
{
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

void setUpBorderlessWindow(QWidget* window, const QString& name, const QString& caption, QSize size)
{
    window->setObjectName(name);
    window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window->setWindowTitle(caption);
    window->setLayoutDirection(Qt::RightToLeft);
    window->setFixedSize(size);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

void placeControl(QWidget* control, const QString& name, int left, int top, int width, int height)
{
    control->setObjectName(name);
    control->setGeometry(left, top, width, height);
}

namespace {
// One colour for the roles a control of any kind draws that part with.
void setRoles(QWidget* control, std::initializer_list<QPalette::ColorRole> roles, TColor colour)
{
    QPalette palette = control->palette();
    for (QPalette::ColorRole role : roles)
        palette.setColor(role, toQColor(colour));
    control->setPalette(palette);
}
} // namespace

void setFontColor(QWidget* control, TColor colour)
{
    setRoles(control, {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}, colour);
}

TColor fontColor(const QWidget* control)
{
    return fromQColor(control->palette().color(QPalette::WindowText));
}

void setBackgroundColor(QWidget* control, TColor colour)
{
    setRoles(control, {QPalette::Base, QPalette::Window, QPalette::Button}, colour);
    control->setAutoFillBackground(true);
}

QPixmap artworkPixmap(const QString& resource, QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(resource);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), size));
    return pixmap;
}

// --- LeftClick

void LeftClick::press(const QMouseEvent* event)
{
    pressed = event->button() == Qt::LeftButton;
}

bool LeftClick::release(const QWidget& control, const QMouseEvent* event)
{
    const bool clicked =
        pressed && event->button() == Qt::LeftButton && control.rect().contains(event->position().toPoint());
    pressed = false;
    return clicked;
}

// --- TLabel

TLabel::TLabel(QWidget* parent, const QString& name, int left, int top, int width, int height) : QLabel(parent)
{
    placeControl(this, name, left, top, width, height);
    setTextFormat(Qt::PlainText);
    setMouseTracking(true); // mouse moves are reported without a button held
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TLabel::setCaption(const QString& caption)
{
    const QRect before = geometry();
    setText(caption);
    const int width = caption.isEmpty() ? before.width() : fontMetrics().horizontalAdvance(caption);
    if (layoutDirection() == Qt::RightToLeft)
        setGeometry(before.right() + 1 - width, before.top(), width, before.height());
    else
        setGeometry(before.left(), before.top(), width, before.height());
}

void TLabel::paintEvent(QPaintEvent*)
{
    // The label is one line of the caption font's height in pixels. A
    // Persian font's line is far taller than that (room for stacked marks),
    // so the line is scaled into the label: the baseline divides the height
    // as the font's ascent and descent divide its line, and the letters and
    // their dots stay inside the label instead of being cut off below.
    QPainter painter(this);
    // The label's own reading order, not the one its first letter suggests.
    painter.setLayoutDirection(layoutDirection());
    painter.setPen(palette().color(foregroundRole()));
    const QFontMetricsF metrics(font());
    const qreal baseline = height() * metrics.ascent() / (metrics.ascent() + metrics.descent());
    const qreal advance = metrics.horizontalAdvance(text());
    const qreal left = layoutDirection() == Qt::RightToLeft ? width() - advance : 0;
    painter.drawText(QPointF(left, baseline), text());
    keyboard::drawFocusMark(this, painter);
}

void TLabel::keyPressEvent(QKeyEvent* event)
{
    if (keyboard::isPress(event))
        emit Click();
    else
        QLabel::keyPressEvent(event);
}

void TLabel::focusInEvent(QFocusEvent* event)
{
    keyboard::noteFocusIn(this, event);
    QLabel::focusInEvent(event);
}

void TLabel::mousePressEvent(QMouseEvent* event)
{
    click.press(event);
}

void TLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (click.release(*this, event))
        emit Click();
}

void TLabel::mouseMoveEvent(QMouseEvent*)
{
    emit MouseMove();
}

void TLabel::leaveEvent(QEvent*)
{
    emit MouseLeave();
}

// --- TImage

TImage::TImage(QWidget* parent, const QString& name, int left, int top, int width, int height) : QLabel(parent)
{
    placeControl(this, name, left, top, width, height);
    setAlignment(Qt::AlignLeft | Qt::AlignTop | Qt::AlignAbsolute);
}

void TImage::setPicture(const QString& resource, QSize pictureSize, bool stretch)
{
    picture = pictureSize;
    setPixmap(artworkPixmap(resource, stretch ? size() : pictureSize));
}

void TImage::mousePressEvent(QMouseEvent* event)
{
    click.press(event);
}

void TImage::mouseReleaseEvent(QMouseEvent* event)
{
    if (click.release(*this, event))
        emit Click();
}

// --- TShape

TShape::TShape(QWidget* parent, const QString& name, int left, int top, int width, int height, TPenStyle style,
               TColor colour)
    : QWidget(parent), penStyle(style), penColour(colour)
{
    placeControl(this, name, left, top, width, height);
}

void TShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    keyboard::drawFocusMark(this, painter);
    if (penStyle == TPenStyle::psClear)
        return;
    // The mask mode: every pixel drawn becomes the AND of the pixel beneath
    // and the pen's colour, so the outline tints the picture beneath.
    painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    painter.setPen(QPen(toQColor(penColour), 1));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TShape::keyPressEvent(QKeyEvent* event)
{
    if (keyboard::isPress(event))
        emit MouseDown();
    else
        QWidget::keyPressEvent(event);
}

void TShape::focusInEvent(QFocusEvent* event)
{
    keyboard::noteFocusIn(this, event);
    QWidget::focusInEvent(event);
}

void TShape::mousePressEvent(QMouseEvent* event)
{
    QWidget* shown = window();
    const QPointer<TShape> alive(this);
    emit MouseDown();
    // A press that hid or minimised its window never sees its release: the
    // window system sends it elsewhere, and Qt would keep the pressed shape
    // as the receiver of every later mouse event, so that the other window
    // had no hover until the next click. The press ends here instead.
    if (alive && (shown->isHidden() || shown->isMinimized())) {
        if (QWindow* handle = shown->windowHandle()) {
            const QPointF at = mapTo(shown, event->position());
            QMouseEvent release(QEvent::MouseButtonRelease, at, at, event->globalPosition(), event->button(),
                                Qt::NoButton, event->modifiers());
            QCoreApplication::sendEvent(handle, &release);
        }
    }
}

// --- TSpeedButton

TSpeedButton::TSpeedButton(QWidget* parent, const QString& name, int left, int top, int width, int height,
                           const QString& caption, bool flat)
    : QToolButton(parent)
{
    placeControl(this, name, left, top, width, height);
    setText(caption);
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(flat);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
}

void TSpeedButton::setGlyph(const QString& resource, int size)
{
    setIcon(QIcon(artworkPixmap(resource, QSize(size, size))));
    setIconSize(QSize(size, size));
    // In a right-to-left window the icon comes first, on the right of the caption.
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

void TSpeedButton::paintEvent(QPaintEvent*)
{
    // As the tool button draws itself, but with the one focus mark all the
    // program's controls share instead of the style's own.
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.state &= ~QStyle::State_HasFocus;
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
    keyboard::drawFocusMark(this, painter);
}

void TSpeedButton::keyPressEvent(QKeyEvent* event)
{
    // Space clicks every button already; Enter does as well here.
    if (keyboard::isPress(event) && event->key() != Qt::Key_Space)
        click();
    else
        QToolButton::keyPressEvent(event);
}

void TSpeedButton::focusInEvent(QFocusEvent* event)
{
    keyboard::noteFocusIn(this, event);
    QToolButton::focusInEvent(event);
}

// --- containers and edit controls

TPanel::TPanel(QWidget* parent, const QString& name, int left, int top, int width, int height, int borderWidth)
    : QFrame(parent)
{
    placeControl(this, name, left, top, width, height);
    // Without bevels the border is a margin in the panel's own colour, not a line.
    setFrameShape(QFrame::NoFrame);
    setContentsMargins(borderWidth, borderWidth, borderWidth, borderWidth);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

TEdit::TEdit(QWidget* parent, const QString& name, int left, int top, int width, int height, const QString& text)
    : QLineEdit(text, parent)
{
    placeControl(this, name, left, top, width, height);
    setFrame(false);
    setMaxLength(32767);
}

void TEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Qt selects the text only for Tab, Backtab and shortcuts; the window's
    // activation (its first showing, or shown again) and a move of the focus
    // by the program count as well. A click places the cursor, and the
    // return from the box's own menu keeps the selection as it was.
    if (event->reason() != Qt::MouseFocusReason && event->reason() != Qt::PopupFocusReason)
        selectAll();
}

TGroupBox::TGroupBox(QWidget* parent, const QString& name, int left, int top, int width, int height,
                     const QString& caption)
    : QGroupBox(caption, parent)
{
    placeControl(this, name, left, top, width, height);
}

void TGroupBox::paintEvent(QPaintEvent*)
{
    // As in TLabel, the caption's line is the font's character height, not
    // the far taller line of the Persian face that stands in for it.
    const QFontMetricsF metrics(font());
    const qreal line = font().pixelSize() > 0 ? font().pixelSize() * 1.25 : metrics.height();
    const qreal baseline = line * metrics.ascent() / (metrics.ascent() + metrics.descent());
    const qreal advance = metrics.horizontalAdvance(title());
    const qreal captionLeft = layoutDirection() == Qt::RightToLeft ? width() - 8 - advance : 8;
    const qreal frameTop = std::floor(line / 2);

    QPainter painter(this);
    // An etched frame: a shadow line with a light line beside it.
    const QRectF frame(0.5, frameTop + 0.5, width() - 2, height() - frameTop - 2);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(frame.translated(1, 1));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(frame);
    painter.fillRect(QRectF(captionLeft, 0, advance, line), palette().color(backgroundRole()));
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(QPointF(captionLeft, baseline), title());
}

TRadioButton::TRadioButton(QWidget* parent, const QString& name, int left, int top, int width, int height,
                           const QString& caption)
    : QRadioButton(caption, parent)
{
    placeControl(this, name, left, top, width, height);
}
