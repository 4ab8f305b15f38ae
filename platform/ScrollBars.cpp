#include "platform/ScrollBars.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionSlider>

namespace {
// A scroll bar that keeps its last picture. The style paints a scroll bar
// with gradients, which Qt's raster engine hands to its thread pool once a
// fill spans about a hundred lines, and handing the work over and waiting
// for it takes longer than the painting itself; yet a view shown again, or
// a step that leaves a pane's range alone, paints the very same picture.
// While the pointer is over the bar or presses it, the bar paints itself as
// usual, since only it knows which of its parts is hovered or pressed.
class PictureKeepingScrollBar : public QScrollBar {
public:
    PictureKeepingScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (pressed || underMouse()) {
            QScrollBar::paintEvent(event);
            return;
        }
        QStyleOptionSlider option;
        initStyleOption(&option);
        option.subControls = QStyle::SC_All;
        option.activeSubControls = QStyle::SC_None;
        if (!shows(option))
            paintPicture(option);
        QPainter(this).drawPixmap(0, 0, picture);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        pressed = true;
        QScrollBar::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        pressed = false;
        QScrollBar::mouseReleaseEvent(event);
    }
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) {
            picture = QPixmap();
            setAttribute(Qt::WA_OpaquePaintEvent, false);
        }
        QScrollBar::changeEvent(event);
    }

private:
    void paintPicture(const QStyleOptionSlider& option)
    {
        const qreal ratio = devicePixelRatioF();
        picture = QPixmap(size() * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
        painter.end();
        shown = option;
        // A bar that covers every pixel needs nothing beneath it drawn
        // first: otherwise the window's background picture under a pane's
        // bar is drawn again, through the raster engine's threads, each
        // time the bar changes.
        if (!testAttribute(Qt::WA_OpaquePaintEvent) && coversEveryPixel(picture.toImage()))
            setAttribute(Qt::WA_OpaquePaintEvent);
    }

    static bool coversEveryPixel(const QImage& image)
    {
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) != 255)
                    return false;
            }
        }
        return true;
    }

    bool shows(const QStyleOptionSlider& option) const
    {
        return !picture.isNull() && option.rect == shown.rect && option.state == shown.state &&
               option.direction == shown.direction && option.palette.cacheKey() == shown.palette.cacheKey() &&
               option.minimum == shown.minimum && option.maximum == shown.maximum && sameHandle(option) &&
               option.upsideDown == shown.upsideDown && option.orientation == shown.orientation;
    }

    // With nothing to scroll the style draws the handle over the whole
    // groove, whatever the page step and the position: a step between two
    // texts that both fit their pane, each with its own page step, keeps
    // the bar's picture.
    bool sameHandle(const QStyleOptionSlider& option) const
    {
        if (option.minimum == option.maximum)
            return true;
        return option.sliderPosition == shown.sliderPosition && option.sliderValue == shown.sliderValue &&
               option.pageStep == shown.pageStep && option.singleStep == shown.singleStep;
    }

    QPixmap picture;
    QStyleOptionSlider shown;
    bool pressed = false;
};

} // namespace

void keepScrollBarPictures(QAbstractScrollArea* area)
{
    area->setVerticalScrollBar(new PictureKeepingScrollBar(Qt::Vertical, area));
    area->setHorizontalScrollBar(new PictureKeepingScrollBar(Qt::Horizontal, area));
}
