#pragma once

#include "data/instructions/DataHistory.h"
#include "data/instructions/InstructionData.h"

#include <QString>
#include <functional>

// Brings a database made from an older version of the instruction data up to
// the program's own, record by record: a record that still holds the texts of
// some shipped version takes the current ones; a record the user changed or
// added stays exactly as it is; a shipped record the user deleted stays
// deleted; a record new in the current data is added. The same for the
// category codes. The file is first copied to a backup beside it, and the
// whole update is one transaction.
namespace DataUpdate {

struct Counts
{
    int updated = 0; // shipped texts replaced by the current ones
    int added = 0;   // new in the current data
    int removed = 0; // shipped before, no longer shipped, never changed by the user
    int kept = 0;    // changed or added by the user, left as they are
};

struct Outcome
{
    enum Kind {
        Current,    // holds the current data (or a later one): nothing done
        Unknown,    // made from no shipped data the program knows: left alone
        NotWritten, // the program cannot write it now (read-only, held, missing, damaged)
        Stamped,    // its records were current already; only its version was recorded
        Updated,
        Failed, // the update was rolled back; error says why
    } kind = Current;
    int fromVersion = 0, toVersion = 0;
    Counts records, categories;
    QString backupPath;
    QString error;
};

// The current data and the history of the shipped versions as the program
// carries them. The data's version is the history's latest (the data tests see
// to that), so a start that finds its database current reads the history alone.
bool loadShippedData(InstructionData::Set *current, QString *error);
bool loadShippedHistory(DataHistory *history, QString *error);

// The version of the data a database records (0 for none); -1 when it cannot
// be read now (missing, damaged, or held by another program, which is not
// waited for).
int recordedVersion(const QString &path);

// Whether update first copies the file to a backup beside it: not for a file
// no one has used yet, whose source is kept anyway (a new import).
enum class Backup { Beside, None };

// Updates the database at path. A file another program holds is not waited
// for: it is NotWritten now. step, when given, is called after the backup and
// after each change, so that a test can stop the process in between.
Outcome update(const QString &path, const InstructionData::Set &current, const DataHistory &history,
               const std::function<void()> &step = {}, Backup backup = Backup::Beside);

} // namespace DataUpdate
