#pragma once

#include <QString>

// Builds Main.mdb from the text sources in db/: schema.sql, main/*.txt (the
// instruction records), command_types.txt (the category codes) and
// history.txt (the shipped versions of the data). The new file records which
// version of the data it holds (PRAGMA user_version).
namespace DatabaseBuilder {

// Writes a new database file at outPath; an existing file there is replaced
// only once the new one is complete. Returns false and fills *error on failure.
bool build(const QString &dbDir, const QString &outPath, QString *error);

} // namespace DatabaseBuilder
