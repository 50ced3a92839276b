#pragma once

#include "data/DataUpdate.h"
#include "data/DatabaseLocation.h"

#include <QString>

class QWidget;

// At start, once the main window is up: finds the database (making the user's
// own copy where the shipped one cannot be written, which the user is told
// of at that start), brings it up to the program's instruction data, and tells
// the user once what that changed.
namespace StartupUpdate {

// Runs from the event loop, after the window's first frames.
void schedule(QWidget *mainWindow);
// Runs now; the report, if any, is noted for mainWindow.
void run(QWidget *mainWindow);
// What the user is told at the start that made their own copy.
QString copyNotice(const DatabaseLocation::Choice &location);
// What the user is told of an outcome; empty when there is nothing to tell.
QString report(const DataUpdate::Outcome &outcome);

} // namespace StartupUpdate
