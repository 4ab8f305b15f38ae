#include "platform/TDBText.h"

#include "platform/Accessibility.h"
#include "platform/Controls.h"

TDBText::TDBText(QWidget* parent, const QString& name, int left, int top, int width, int height) : QLabel(parent)
{
    placeControl(this, name, left, top, width, height);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
}

void TDBText::bind(TDataSource* source, const QString& field)
{
    link.bind(this, source, field, [this] {
        const QString before = text();
        setText(link.fieldText());
        // A screen reader reads the title as the control's name.
        if (text() != before)
            accessibility::labelTextChanged(this);
    });
}
