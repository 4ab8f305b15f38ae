#include "platform/TDBText.h"

#include "platform/Controls.h"
#include "platform/DisplayText.h"

#include <QPainter>

TDBText::TDBText(QWidget* parent, const QString& name, int left, int top, int width, int height) : QLabel(parent)
{
    placeControl(this, name, left, top, width, height);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
}

void TDBText::bind(TDataSource* source, const QString& field)
{
    // A screen reader reads the title as the control's name.
    link.bind(this, source, field,
              [this] { setText(platform::beginningOf(link.fieldText(), platform::longestShownTitle)); });
}

void TDBText::paintEvent(QPaintEvent*)
{
    // A label lays its text out in the direction of the first strong letter,
    // so a title that starts with a Latin word would read left to right from
    // the left end. A title reads right to left from the right end, whatever
    // its first letter.
    QPainter painter(this);
    painter.setLayoutDirection(Qt::RightToLeft);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), int(alignment()) | Qt::TextSingleLine, text());
}
