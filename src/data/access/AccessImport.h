#pragma once

#include "data/instructions/DataUpdate.h"

#include <QString>
#include <functional>

// Brings the earlier program's Access Main.mdb into a database of this
// program's own: the tables Main and CommandType, every record with its ID,
// then the record-wise update to the program's data, as for an old file that
// records no version. The new file is written under another name and takes its
// place only once complete, so that a kill at any moment leaves the Access
// file where it was or the finished import; the Access file itself never
// changes. Nothing here talks to the user: the outcome says what happened.
namespace AccessImport {

struct Outcome
{
    enum Kind {
        None,     // no Access file was found: nothing done
        Imported, // database now holds the import
        Failed,   // nothing written; error says why, in words for the user
    } kind = None;
    QString error;
    int records = 0;    // rows of Main that came over
    int categories = 0; // rows of CommandType
    DataUpdate::Outcome update;
    QString database;        // the imported database
    QString accessFile;      // where the Access file is now: its backup name, or where it was
    bool keptBeside = false; // the import took the Access file's name, which went to accessFile
};

struct Options
{
    // The program whose --read-access mode reads the file (empty: this one).
    QString reader;
    int timeoutMs = 30000;
    // Called between the steps of the import, so that a test can stop the
    // process there.
    std::function<void()> step;
};

// The name the Access file at path is kept under beside it: one the program
// never takes for its database.
QString backupName(const QString &path);

// Imports the Access file at accessPath into a database at databasePath. The
// same path puts the import in its place, the Access file then kept under its
// backup name; another path (the user's own copy, where the Access file's
// folder cannot be written) leaves the Access file where it is.
Outcome run(const QString &accessPath, const QString &databasePath, const Options &options = {});

} // namespace AccessImport
