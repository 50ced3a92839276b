#pragma once

#include <QString>

namespace FileCopy {

// Copies the database at from to to, whole: through the engine's online
// backup, so that the copy holds every committed change in any journal mode
// (a write-ahead log's pages too). The copy is written under another name
// beside to and takes its own only once complete, so that an interrupted copy
// is never found at to; to must not exist yet. A file another program holds
// is not waited for. False with *error saying why, in words for the user.
bool whole(const QString &from, const QString &to, QString *error);

} // namespace FileCopy
