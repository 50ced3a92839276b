#pragma once

#include "data/instructions/DataUpdate.h"
#include "data/instructions/DatabaseLocation.h"

#include <QString>

class QWidget;

// What the program settles at start, once: where the database lives (the
// user's own copy where the shipped one cannot be written, which the user is
// told of at the start that makes it), bringing it up to the program's
// instruction data, and the one report of what that changed.
namespace Startup {

// Decides where the database lives, before the first window, and hands the
// path to the windows (DatabasePath). programDir holds the shipped Main.mdb
// and userDataDir is the user's data folder; empty, the program's folder and
// the user's real data folder.
DatabaseLocation::Choice locateDatabase(const QString &programDir = QString(),
                                        const QString &userDataDir = QString());

// Runs the rest from the event loop, after the main window's first frames.
void schedule(QWidget *mainWindow, const DatabaseLocation::Choice &location);
// Runs it now; the report, if any, is noted for mainWindow.
void run(QWidget *mainWindow, const DatabaseLocation::Choice &location);
// What the user is told at the start that made their own copy.
QString copyNotice(const DatabaseLocation::Choice &location);
// What the user is told of an outcome; empty when there is nothing to tell.
QString report(const DataUpdate::Outcome &outcome);
// What the user is told of the import of an Access file at start.
QString report(const AccessImport::Outcome &outcome);

} // namespace Startup
