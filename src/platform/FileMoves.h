#pragma once

#include <QString>

// The two file operations that keep a file at one name whole at every moment,
// as the system offers them.
namespace FileMoves {

// A second name for the file at from (a hard link): false where the file
// system has none, or to exists.
bool link(const QString &from, const QString &to);

// Gives the file at from the name to, in one step, replacing what to names;
// a reader of to finds the old file or the new one, never neither.
bool replace(const QString &from, const QString &to);

} // namespace FileMoves
