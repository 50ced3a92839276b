#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <QTest>

#if defined(Q_OS_WIN)
#include <windows.h>
#endif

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
        // Best effort: a flag that outlives the wait leaves a file behind,
        // which the temporary folder reports.
        if (immutable && chattr("-i"))
            (void)QTest::qWaitFor([this] { return writable(); }, 10000);
        if (!path.isEmpty())
            QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
    }
    // False when this file system cannot write-protect the file against its
    // owner.
    bool apply(const QString &file)
    {
        path = file;
        QFile::setPermissions(path,
                              QFile::permissions(path) & ~(QFile::WriteOwner | QFile::WriteUser |
                                                           QFile::WriteGroup | QFile::WriteOther));
        if (!writable())
            return true;
        immutable = chattr("+i") && QTest::qWaitFor([this] { return !writable(); }, 10000);
        return immutable;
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

    // Under Wine as root a file marked read-only still opens for writing, as
    // it does on Linux: there the Linux flag is set through Wine's way of
    // starting a Linux program, by its path on drive Z:, on the file's Linux
    // path. Wine cannot wait for a Linux program, so the callers wait for the
    // flag to show instead. Windows itself needs none of this and has no chattr.
    // False when chattr could not be started.
    bool chattr(const char *flag) const
    {
#if defined(Q_OS_WIN)
        using ToUnix = char *(CDECL *)(LPCWSTR);
        const auto toUnix = reinterpret_cast<ToUnix>(reinterpret_cast<void *>(
            GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
        if (!toUnix)
            return false;
        const QString native = QDir::toNativeSeparators(path);
        char *unixPath = toUnix(reinterpret_cast<LPCWSTR>(native.utf16()));
        if (!unixPath)
            return false;
        const QString linuxPath = QString::fromLocal8Bit(unixPath);
        HeapFree(GetProcessHeap(), 0, unixPath);
        return QProcess::startDetached(QStringLiteral("Z:/usr/bin/chattr"),
                                       {QString::fromLatin1(flag), linuxPath});
#else
        return QProcess::execute(QStringLiteral("chattr"), {QString::fromLatin1(flag), path}) == 0;
#endif
    }
};
