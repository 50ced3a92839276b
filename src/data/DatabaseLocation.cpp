#include "data/DatabaseLocation.h"

#include "data/FileCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace DatabaseLocation {

namespace {

const QString kFileName = QStringLiteral("Main.mdb");

QString join(QString dir, const QString &name)
{
    while (dir.size() > 1 && dir.endsWith('/'))
        dir.chop(1);
    return dir.endsWith('/') ? dir + name : dir + '/' + name;
}

// Asks the file system rather than the permission bits, which say nothing of
// access lists, read-only mounts or an immutable flag: the file opens for
// writing (nothing is written), and a new file can be made beside it, as the
// engine's journal must be.
bool writableInPlace(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return false;
    file.close();
    QTemporaryFile probe(QFileInfo(path).absolutePath() + "/.veltrane-probe-XXXXXX");
    return probe.open();
}

bool folderWritable(const QString &dir)
{
    QTemporaryFile probe(dir + "/.veltrane-probe-XXXXXX");
    return probe.open();
}

} // namespace

Choice choose(const QString &shippedDir, const QString &userDir)
{
    Choice c;
    const QString shipped = join(shippedDir, kFileName);
    const QString own = userDir.isEmpty() ? QString() : join(userDir, kFileName);
    c.shippedPath = shipped;
    c.copyPath = own;
    const bool shippedExists = QFileInfo::exists(shipped);
    if (shippedExists ? writableInPlace(shipped) : folderWritable(shippedDir)) {
        c.path = shipped;
        return c;
    }
    if (QFileInfo::exists(own)) {
        c.path = own;
        c.userCopy = true;
        return c;
    }
    // Nothing to copy: the shipped path, so that its absence is what the user is told.
    c.path = shipped;
    if (!shippedExists || userDir.isEmpty())
        return c;
    if (!QDir().mkpath(userDir)) {
        c.copyError = QStringLiteral("无法建立文件夹“%1”。").arg(QDir::toNativeSeparators(userDir));
        return c;
    }
    if (!FileCopy::whole(shipped, own, &c.copyError))
        return c;
    QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner);
    c.path = own;
    c.userCopy = c.copiedNow = true;
    return c;
}

} // namespace DatabaseLocation
