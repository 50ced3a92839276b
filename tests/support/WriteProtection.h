#pragma once

#include <QFile>
#include <QProcess>
#include <QString>

// Write protection that holds for root too, where the permission bits do not:
// the file system's immutable flag. Lifted when it goes.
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
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }
    // False when this file system cannot write-protect the file against its
    // owner (root under Wine, for one, writes a file marked read-only).
    bool apply(const QString &file)
    {
        path = file;
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        if (!opensForWriting())
            return true;
        immutable = QProcess::execute("chattr", {"+i", path}) == 0;
        return immutable && !opensForWriting();
    }

private:
    bool opensForWriting() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly);
    }
};
