#include "data/DatabaseBuilder.h"

#include "data/Connection.h"
#include "data/Statement.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <sqlite3.h>

namespace {

const QStringList kMainFields = {"FORMAT",           "CMD_TYPE",    "NAME",
                                 "FUNCTION",         "OPERATOR_CONTENT", "BYTE_NUMBER",
                                 "MACHINE_CYCLE",    "USE_DIRECTION"};

struct Record
{
    QString origin; // file:line, for messages
    QHash<QString, QString> values;
};

bool readText(const QString &path, QString *text, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return false;
    }
    *text = QString::fromUtf8(f.readAll());
    return true;
}

// Blocks of "KEY: value" lines separated by blank lines; a line that starts
// with two blanks continues the previous value on a new line.
bool parseMain(const QString &path, QList<Record> *records, QString *error)
{
    QString text;
    if (!readText(path, &text, error))
        return false;
    const QStringList lines = text.split('\n');
    Record current;
    QString lastKey;
    auto flush = [&] {
        if (!current.values.isEmpty())
            records->append(current);
        current = Record();
        lastKey.clear();
    };
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        const QString where = QStringLiteral("%1:%2").arg(path).arg(i + 1);
        if (line.startsWith('#'))
            continue;
        if (line.trimmed().isEmpty()) {
            flush();
            continue;
        }
        if (line.startsWith(QLatin1String("  "))) {
            if (lastKey.isEmpty()) {
                *error = where + ": continuation line without a key";
                return false;
            }
            current.values[lastKey] += '\n' + line.mid(2);
            continue;
        }
        const int colon = line.indexOf(':');
        const QString key = colon < 0 ? QString() : line.left(colon);
        if (!kMainFields.contains(key)) {
            *error = where + ": expected one of " + kMainFields.join(", ") + " followed by ':'";
            return false;
        }
        if (current.values.contains(key)) {
            *error = where + ": " + key + " given twice in one record";
            return false;
        }
        if (current.values.isEmpty())
            current.origin = where;
        current.values[key] = line.mid(colon + 1).trimmed();
        lastKey = key;
    }
    flush();
    return true;
}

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

bool insertMain(sqlite3 *db, const Record &r, QString *error)
{
    Statement st(db, "INSERT INTO Main (FORMAT, CMD_TYPE, NAME, FUNCTION, OPERATOR_CONTENT, "
                     "BYTE_NUMBER, MACHINE_CYCLE, USE_DIRECTION) VALUES (?,?,?,?,?,?,?,?)");
    for (int i = 0; i < kMainFields.size(); ++i) {
        const QString &field = kMainFields[i];
        const QString value = r.values.value(field);
        if (value.isEmpty()) {
            st.bindNull(i + 1);
        } else if (field == "BYTE_NUMBER" || field == "MACHINE_CYCLE") {
            bool ok = false;
            const qint64 n = value.toLongLong(&ok);
            if (!ok) {
                *error = r.origin + ": " + field + " is not a whole number: " + value;
                return false;
            }
            st.bindInt(i + 1, n);
        } else {
            st.bindText(i + 1, value);
        }
    }
    if (!st.run()) {
        *error = r.origin + ": " + st.errorMessage();
        return false;
    }
    return true;
}

bool insertCodes(sqlite3 *db, const QString &path, QString *error)
{
    QString text;
    if (!readText(path, &text, error))
        return false;
    const QStringList lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const int blank = line.indexOf(' ');
        if (blank < 0) {
            *error = QStringLiteral("%1:%2: expected a code, a blank and a name").arg(path).arg(i + 1);
            return false;
        }
        Statement st(db, "INSERT INTO CommandType (Code, Name) VALUES (?, ?)");
        st.bindText(1, line.left(blank));
        st.bindText(2, line.mid(blank + 1).trimmed());
        if (!st.run()) {
            *error = QStringLiteral("%1:%2: %3").arg(path).arg(i + 1).arg(st.errorMessage());
            return false;
        }
    }
    return true;
}

bool fill(sqlite3 *db, const QString &dbDir, QString *error)
{
    QString schema;
    if (!readText(dbDir + "/schema.sql", &schema, error) || !exec(db, schema, error))
        return false;
    if (!exec(db, "BEGIN", error))
        return false;
    const QDir mainDir(dbDir + "/main");
    const QStringList files = mainDir.entryList({"*.txt"}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        QList<Record> records;
        if (!parseMain(mainDir.filePath(file), &records, error))
            return false;
        for (const Record &r : records)
            if (!insertMain(db, r, error))
                return false;
    }
    const QString codes = dbDir + "/command_types.txt";
    if (QFile::exists(codes) && !insertCodes(db, codes, error))
        return false;
    return exec(db, "COMMIT", error);
}

} // namespace

bool DatabaseBuilder::build(const QString &dbDir, const QString &outPath, QString *error)
{
    // Build beside the target and rename at the end, so that a failed build
    // never leaves a half-filled Main.mdb behind.
    const QString temp = outPath + ".building";
    QFile::remove(temp);
    bool ok;
    {
        sqlite3 *raw = nullptr;
        ok = sqlite3_open(QFile::encodeName(temp).constData(), &raw) == SQLITE_OK;
        const Connection db(raw); // closed before the file is moved
        if (!ok)
            *error = QString::fromUtf8(raw ? sqlite3_errmsg(raw) : "out of memory");
        else
            ok = fill(raw, dbDir, error);
    }
    if (ok) {
        QFile::remove(outPath);
        ok = QFile::rename(temp, outPath);
        if (!ok)
            *error = "cannot move the new database to " + outPath;
    }
    if (!ok)
        QFile::remove(temp);
    return ok;
}
