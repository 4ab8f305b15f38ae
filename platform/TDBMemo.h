#pragma once

#include "platform/DataLink.h"

#include <QPlainTextEdit>

class TDataSource;
class PaneLayout;

// Shows one field of the current record as multi-line text that can be
// selected and copied, never changed.
class TDBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    TDBMemo(QWidget* parent, const QString& name, int left, int top, int width, int height);
    void bind(TDataSource* source, const QString& field);

protected:
    // Up and Down step line by line, Page Up and Page Down by a pane's
    // worth of lines, also in right-to-left text.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showField();
    // Moves the cursor to the line above or below, across paragraphs, as
    // near as it can to where it stood across the pane. Returns the height
    // of the line it moved to, 0 at the first or the last line.
    qreal stepLine(bool up, QTextCursor::MoveMode mode);
    // Moves the cursor by about the lines the pane shows.
    void stepPage(bool up, QTextCursor::MoveMode mode);
    // Where across the pane successive steps aim: the place the first of
    // them left, and the cursor position they last put, so that a step
    // through a shorter line comes back to the same place after it.
    qreal lineStepX = 0;
    int lineStepPosition = -1;
    DataLink link;
    PaneLayout* paneLayout = nullptr;
};
