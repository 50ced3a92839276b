#pragma once

#include "data/access/AccessImport.h"

#include <QString>

// Where the program keeps Main.mdb. The file beside the program, wherever this
// user can write it (a build folder, the portable archive, a per-user
// install). Where that file or its folder is read-only to this user (a
// system-wide install), the user's own copy in their data folder stands in for
// it, made from the shipped file on first use; the shipped file is then never
// written. A copy the user has edited stays in use even where the shipped file
// becomes writable later; one that still holds what the shipped file holds
// gives way to it.
namespace DatabaseLocation {

struct Choice
{
    QString path;
    bool userCopy = false;  // path is the user's own copy
    bool copiedNow = false; // ... made by this call
    QString shippedPath;    // the Main.mdb that came with the program
    QString copyPath;       // where the user's own copy is, or would be
    // Why no copy could be made, in words for the user (the shipped file is
    // then used as it is).
    QString copyError;
    // The earlier program's Access file found at path, and brought in
    // (importAccess); kind None when there was none.
    AccessImport::Outcome accessImport;
};

// shippedDir holds the Main.mdb that came with the program; userDir is the
// user's data folder (created when needed).
Choice choose(const QString &shippedDir, const QString &userDir);

// Where choice.path is an Access file, imports it: in its place where its
// folder can be written, else into the user's own copy, which choice then
// names. options.reader names the program that reads it.
void importAccess(Choice *choice, const AccessImport::Options &options = {});

} // namespace DatabaseLocation
