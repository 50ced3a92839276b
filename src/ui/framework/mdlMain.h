#pragma once

#include "data/instructions/DatabaseLocation.h"

#include <QString>

class Form;
class QWidget;

// Program-wide state and the routines every window shares.

// The query text that the main window built and ran last.
extern QString strSQL;
// True while the category code list window is loaded (shown or hidden).
extern bool blnTypeListOpen;

// Puts a window into the topmost band without moving, sizing or showing it.
void MakeTopmost(QWidget *window);
// Places a window 345 twips right of and below the main window's top-left corner,
// as it stands now, moved left and up as far as needed to stay on the screen;
// a later move of the main window does not carry it along.
void PlaceBesideMain(Form *window);
// Main.mdb beside the program where this user can write it; otherwise the
// user's own copy in their data folder. Start-up decides which, once, and
// hands it in before the first window.
QString DatabasePath();
// The whole of that decision: also where the user's copy is or would be, and
// why it could not be made.
const DatabaseLocation::Choice &databaseLocation();
void setDatabaseLocation(const DatabaseLocation::Choice &location);
