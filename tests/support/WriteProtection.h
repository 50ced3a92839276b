#pragma once

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTemporaryFile>

// Write protection of a file, or of a folder against new files, that holds for
// root too, where the permission bits do not: the file system's immutable
// flag. Lifted when it goes.
struct WriteProtection
{
    QString path;
    bool immutable = false;
    WriteProtection() = default;
    WriteProtection(const WriteProtection &) = delete;
    WriteProtection &operator=(const WriteProtection &) = delete;
    ~WriteProtection()
    {
        if (immutable)
            QProcess::execute("chattr", {"-i", path});
        if (!path.isEmpty())
            QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
    }
    // False when this file system cannot write-protect the file against its
    // owner (root under Wine, for one, writes a file marked read-only).
    bool apply(const QString &file)
    {
        path = file;
        QFile::setPermissions(path,
                              QFile::permissions(path) & ~(QFile::WriteOwner | QFile::WriteUser |
                                                           QFile::WriteGroup | QFile::WriteOther));
        if (!writable())
            return true;
        immutable = QProcess::execute("chattr", {"+i", path}) == 0;
        return immutable && !writable();
    }

private:
    bool writable() const
    {
        if (QFileInfo(path).isDir()) {
            QTemporaryFile probe(path + "/probe-XXXXXX");
            return probe.open();
        }
        QFile f(path);
        return f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly);
    }
};
