#pragma once

#include <QString>

// What kind of Access (Jet) database a file is, by its first page: the format
// the earlier program kept its instruction data in. Only the content counts;
// the earlier program's file and this program's own are both Main.mdb.
namespace AccessFile {

enum class Format {
    None, // not an Access database (this program's own file, another file, none)
    Jet3, // Access 97
    Jet4, // Access 2000 to 2003
    Ace,  // a newer Access (2007 and later, .accdb)
};

Format format(const QString &path);
inline bool isAccess(const QString &path)
{
    return format(path) != Format::None;
}

} // namespace AccessFile
