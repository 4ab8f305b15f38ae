/*
 * While a BoxRecorder lives, the hook its constructor installs turns each box into a RecordedBox
 * appended to boxes; its destructor sets an empty hook in its place.
 */
#pragma once
// Records every box the program shows, in order, and answers it with OK, so
// that no box waits for a person.

#include "platform/MessageBoxes.h"

#include <QAbstractButton>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>

struct RecordedBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    Qt::LayoutDirection direction;
    QStringList buttonTexts;
};

class BoxRecorder {
public:
    BoxRecorder()
    {
        platform::setBoxHook([this](QMessageBox& box) {
            QStringList buttonTexts;
            for (const QAbstractButton* button : box.buttons())
                buttonTexts << button->text();
            boxes.append({box.windowTitle(), box.text(), box.icon(), box.standardButtons(), box.layoutDirection(),
                          buttonTexts});
            // The answer is Ok whatever buttons the box offers.
            return QMessageBox::Ok;
        });
    }
    ~BoxRecorder() { platform::setBoxHook({}); }
    // The hook captures this, so a copy would record nothing: every box still goes to the
    // original's list.
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    QStringList texts() const
    {
        QStringList shown;
        for (const RecordedBox& box : boxes)
            shown << box.text;
        return shown;
    }

    QList<RecordedBox> boxes;
};
