#pragma once

#include <QString>

namespace FileCopy {

// Copies from to to byte for byte. The copy is written under another name and
// takes its own only once complete, so that an interrupted copy is never found
// at to. False with *error saying why.
bool whole(const QString &from, const QString &to, QString *error);

} // namespace FileCopy
