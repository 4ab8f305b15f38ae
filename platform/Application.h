#pragma once
// What the program needs of the application object besides Qt's own.

#include <QString>

// Sets the application title: the caption of the error boxes.
void setApplicationTitle(const QString& title);
QString applicationTitle();

// Qt's own dialogs and buttons (the font dialog, OK and Cancel) in Persian,
// from Qt's translation of itself where the machine has it.
void installQtTranslation();

// The fonts the windows name ("Tahoma", "MS Sans Serif", "Arial", "Times New
// Roman") are mapped to fonts the machine has when it lacks them; the names
// the program holds stay as they are.
void installFontSubstitutes();
