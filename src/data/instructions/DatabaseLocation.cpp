#include "data/instructions/DatabaseLocation.h"

#include "data/access/AccessFile.h"
#include "data/engine/Connection.h"
#include "data/engine/Statement.h"
#include "data/instructions/FileCopy.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <sqlite3.h>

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

// A digest of every record of both tables in a stable order; false when the
// file cannot be read now (another program holding it is not waited for).
bool recordsDigest(const QString &path, QByteArray *digest)
{
    sqlite3 *raw = nullptr;
    const int opened = sqlite3_open_v2(path.toUtf8().constData(), &raw,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    Connection db(raw);
    if (opened != SQLITE_OK)
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const char *sql :
         {"SELECT * FROM Main ORDER BY ID", "SELECT * FROM CommandType ORDER BY Code"}) {
        Statement st(raw, sql);
        while (st.step()) {
            for (int c = 0; c < st.columnCount(); ++c) {
                int bytes = 0;
                const char *data = st.columnIsNull(c) ? nullptr : st.columnUtf8(c, &bytes);
                // Each value with its length, so that no two records hash alike by
                // their values running into each other.
                const QByteArray value = data ? QByteArray(data, bytes) : QByteArray();
                hash.addData(QByteArray::number(data ? bytes : -1) + ':' + value);
            }
            hash.addData(QByteArrayView("\n"));
        }
        if (!st.isDone())
            return false;
        hash.addData(QByteArrayView("--\n"));
    }
    *digest = hash.result();
    return true;
}

// The user has changed the copy since it was made: it no longer holds what
// the shipped file holds. When either cannot be read now, it is taken to.
bool holdsEdits(const QString &copy, const QString &shipped)
{
    QByteArray a, b;
    return !recordsDigest(copy, &a) || !recordsDigest(shipped, &b) || a != b;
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
    const bool ownExists = !own.isEmpty() && QFileInfo::exists(own);
    if (shippedExists ? writableInPlace(shipped) : folderWritable(shippedDir)) {
        // Once the user has edited their copy it stays the file in use: going
        // back to a shipped file that has become writable would hide every edit.
        if (ownExists && (!shippedExists || holdsEdits(own, shipped))) {
            c.path = own;
            c.userCopy = true;
            return c;
        }
        c.path = shipped;
        return c;
    }
    if (ownExists) {
        c.path = own;
        c.userCopy = true;
        return c;
    }
    // Nothing to copy: the shipped path, so that its absence is what the user is told.
    // An Access file is not copied but imported into the copy (importAccess).
    c.path = shipped;
    if (!shippedExists || userDir.isEmpty() || AccessFile::isAccess(shipped))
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

void importAccess(Choice *c, const AccessImport::Options &options)
{
    if (!AccessFile::isAccess(c->path))
        return;
    QString target = c->path;
    // Where the file cannot be written in place, the import becomes the user's
    // own copy, as a copy of the shipped file would.
    if (!writableInPlace(c->path) && c->path == c->shippedPath && !c->copyPath.isEmpty()) {
        target = c->copyPath;
        if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
            c->accessImport.kind = AccessImport::Outcome::Failed;
            c->accessImport.accessFile = c->path;
            c->accessImport.error =
                QStringLiteral("无法建立文件夹“%1”。")
                    .arg(QDir::toNativeSeparators(QFileInfo(target).absolutePath()));
            return;
        }
    }
    c->accessImport = AccessImport::run(c->path, target, options);
    if (c->accessImport.kind != AccessImport::Outcome::Imported || target == c->path)
        return;
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    c->path = target;
    c->userCopy = true;
}

} // namespace DatabaseLocation
