#include "LargeMain.h"

#include <QFile>
#include <QList>
#include <QStringList>
#include <sqlite3.h>

namespace {

struct Record
{
    QByteArray text[9]; // FORMAT .. USE_DIRECTION as stored; empty with null[c]
    bool null[9] = {};
    bool integer[9] = {};
};

bool fail(sqlite3 *db, QString *error)
{
    *error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_close(db);
    return false;
}

} // namespace

bool LargeMain::generate(const QString &shippedPath, const QString &outPath, int rows,
                         QString *error)
{
    QFile::remove(outPath);
    if (!QFile::copy(shippedPath, outPath)) {
        *error = QStringLiteral("cannot copy %1").arg(shippedPath);
        return false;
    }
    QFile(outPath).setPermissions(QFile::ReadOwner | QFile::WriteOwner);

    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(outPath).constData(), &db) != SQLITE_OK)
        return fail(db, error);

    const char *columns = "FORMAT, CMD_TYPE, NAME, FUNCTION, OPERATOR_CONTENT, BYTE_NUMBER, "
                          "MACHINE_CYCLE, USE_DIRECTION";
    QList<Record> shipped;
    {
        sqlite3_stmt *st = nullptr;
        const QByteArray sql = QByteArray("SELECT ") + columns + " FROM Main ORDER BY ID";
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
            return fail(db, error);
        while (sqlite3_step(st) == SQLITE_ROW) {
            Record r;
            for (int c = 0; c < 8; ++c) {
                r.null[c] = sqlite3_column_type(st, c) == SQLITE_NULL;
                r.integer[c] = sqlite3_column_type(st, c) == SQLITE_INTEGER;
                r.text[c] = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, c)),
                                       sqlite3_column_bytes(st, c));
            }
            shipped.append(r);
        }
        sqlite3_finalize(st);
    }
    if (shipped.isEmpty()) {
        *error = QStringLiteral("the shipped database has no records");
        sqlite3_close(db);
        return false;
    }

    sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN; DELETE FROM Main",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt *ins = nullptr;
    const QByteArray sql =
        QByteArray("INSERT INTO Main (") + columns + ") VALUES (?,?,?,?,?,?,?,?)";
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &ins, nullptr) != SQLITE_OK)
        return fail(db, error);
    enum { Name = 2, Usage = 7 };
    for (int i = 0; i < rows; ++i) {
        const Record &r = shipped[i % shipped.size()];
        const int copy = i / int(shipped.size());
        QByteArray name = r.text[Name];
        QByteArray usage = r.text[Usage];
        if (copy > 0) {
            // A user's own variant: a short tag on the name, one more line of notes.
            name += QStringLiteral("（扩展%1）").arg(copy).toUtf8();
            usage += QStringLiteral("\n  备注：第%1组扩展记录，核对于%2年。")
                         .arg(copy)
                         .arg(2000 + copy % 25)
                         .toUtf8();
        }
        for (int c = 0; c < 8; ++c) {
            const QByteArray &text = c == Name ? name : c == Usage ? usage : r.text[c];
            if (r.null[c])
                sqlite3_bind_null(ins, c + 1);
            else if (r.integer[c])
                sqlite3_bind_int64(ins, c + 1, text.toLongLong());
            else
                sqlite3_bind_text(ins, c + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        if (sqlite3_step(ins) != SQLITE_DONE) {
            sqlite3_finalize(ins);
            return fail(db, error);
        }
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    if (sqlite3_exec(db, "COMMIT; PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) !=
        SQLITE_OK)
        return fail(db, error);
    sqlite3_close(db);
    return true;
}
