#pragma once

#include <QString>

// Which file a path names now: moving, deleting or replacing the file changes
// it. The one place that asks the operating system directly.
struct FileIdentity
{
    quint64 device = 0, index = 0;
    bool operator==(const FileIdentity &) const = default;

    // False when nothing can be found at path.
    static bool of(const QString &path, FileIdentity *id);
};
