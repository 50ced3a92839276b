/*
 * Builds a fresh SQLite database from the text sources. build opens a scratch file beside the
 * target and calls fill. fill reads every source and the history first, then runs the schema
 * script and inserts all records and categories in one transaction that also sets user_version.
 * Only after a successful fill and close does the scratch file replace the target.
 */
#include "data/instructions/DatabaseBuilder.h"

#include "data/engine/Connection.h"
#include "data/instructions/DataHistory.h"
#include "data/instructions/InstructionData.h"
#include "data/instructions/ShippedRows.h"

#include <QFile>

#include <sqlite3.h>

namespace {

// Runs one or more SQL statements. On failure it copies SQLite's message into *error, using a
// fallback text when SQLite gave none, then frees the message.
bool exec(sqlite3 *db, const QString &sql, QString *error)
{
    char *msg = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &msg) != SQLITE_OK) {
        *error = QString::fromUtf8(msg ? msg : "unknown error");
        sqlite3_free(msg);
        return false;
    }
    return true;
}

// The sources are parsed before the schema runs, so a bad source leaves the database untouched. An
// early return after BEGIN leaves the transaction uncommitted, and build then deletes the file.
bool fill(sqlite3 *db, const QString &dbDir, QString *error)
{
    QFile schemaFile(dbDir + "/schema.sql");
    if (!schemaFile.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2")
                     .arg(schemaFile.fileName(), schemaFile.errorString());
        return false;
    }
    InstructionData::Set data;
    DataHistory history;
    if (!InstructionData::read(dbDir, &data, error) || !history.read(dbDir + "/history.txt", error))
        return false;
    if (!exec(db, QString::fromUtf8(schemaFile.readAll()), error) || !exec(db, "BEGIN", error))
        return false;
    for (const auto &r : data.main)
        if (!ShippedRows::insert(db, r, error))
            return false;
    for (const auto &c : data.categories)
        if (!ShippedRows::insert(db, c, error))
            return false;
    // user_version is set inside the same transaction, so the version number and the rows are
    // committed together or not at all.
    return exec(db, QStringLiteral("PRAGMA user_version=%1").arg(history.numberFor(data)), error) &&
           exec(db, "COMMIT", error);
}

} // namespace

bool DatabaseBuilder::build(const QString &dbDir, const QString &outPath, QString *error)
{
    // Build beside the target and rename at the end, so that a failed build
    // never leaves a half-filled Main.mdb behind.
    const QString temp = outPath + ".building";
    // A leftover scratch file from an interrupted run is removed first; otherwise sqlite3_open
    // would reopen it and the schema would run over its old tables.
    QFile::remove(temp);
    bool ok;
    {
        sqlite3 *raw = nullptr;
        // sqlite3_open can hand back a handle even when it fails, so its message is read from that
        // handle. A null handle means SQLite could not allocate one.
        ok = sqlite3_open(temp.toUtf8().constData(), &raw) == SQLITE_OK;
        const Connection db(raw); // closed before the file is moved
        if (!ok)
            *error = QString::fromUtf8(raw ? sqlite3_errmsg(raw) : "out of memory");
        else
            ok = fill(raw, dbDir, error);
    }
    if (ok) {
        // QFile::rename does not overwrite an existing file, so the old target is removed first.
        QFile::remove(outPath);
        ok = QFile::rename(temp, outPath);
        if (!ok)
            *error = "cannot move the new database to " + outPath;
    }
    if (!ok)
        QFile::remove(temp);
    return ok;
}
