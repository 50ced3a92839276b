#include "data/instructions/DataUpdate.h"

#include "data/engine/Connection.h"
#include "data/engine/Statement.h"
#include "data/instructions/FileCopy.h"
#include "data/instructions/ShippedRows.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <sqlite3.h>

namespace DataUpdate {

namespace {

using MainFields::kCount;
using Table = DataHistory::Table;

// Where the program carries its data (a resource compiled into the data library).
const QString kShippedDir = QStringLiteral(":/shipped-data");

// key is what a row is updated or deleted by. format is what present is filled with when deciding
// which shipped records are absent; a category uses its Code for both.
struct UserRow
{
    QString key; // ID for Main, Code for CommandType
    QString format;
    QByteArray digest;
};

// A value as the digests see it: text as it stands, a number in decimal, no value as empty.
QString canonical(const Statement &st, int column)
{
    // Because NULL becomes an empty string, NULL and '' give the same digest.
    return st.columnIsNull(column) ? QString() : st.columnText(column);
}

bool readRows(sqlite3 *db, QList<UserRow> *main, QList<UserRow> *categories)
{
    // Column 0 is ID and the fields follow it, so values[i] comes from column i + 1. The first
    // field is used as the row's format.
    static const QByteArray sql = "SELECT ID, " + MainFields::joined(", ") + " FROM Main";
    Statement m(db, sql);
    while (m.step()) {
        QString values[kCount];
        for (int i = 0; i < kCount; ++i)
            values[i] = canonical(m, i + 1);
        main->append({m.columnText(0), values[0], InstructionData::digest(values)});
    }
    // The loop also stops on an error, and isDone() tells the two apart, so a failed read is
    // reported instead of giving a partial list.
    if (!m.isDone())
        return false;
    Statement c(db, "SELECT Code, Name FROM CommandType");
    while (c.step()) {
        const InstructionData::Category row{canonical(c, 0), canonical(c, 1)};
        categories->append({row.code, row.code, InstructionData::digest(row)});
    }
    return c.isDone();
}

// The failures that mean "not now" rather than "went wrong": the views report
// them when the user gets to the file.
bool isNotWritable(int code)
{
    // Masking to the low byte turns an extended code into its primary one. Extended codes are
    // enabled in update(), so this mask matters.
    switch (code & 0xff) {
    case SQLITE_READONLY:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return true;
    default:
        return false;
    }
}

QString backupName(const QString &path, int version)
{
    // For example, path db and version 3 give "db.v3.bak", then "db.v3-2.bak", "db.v3-3.bak" and
    // so on while those exist. An existing file is never overwritten.
    QString name = QStringLiteral("%1.v%2.bak").arg(path).arg(version);
    for (int n = 2; QFile::exists(name); ++n)
        name = QStringLiteral("%1.v%2-%3.bak").arg(path).arg(version).arg(n);
    return name;
}

// Holds references to the caller's data, history and step, which must outlive it.
class Updater
{
public:
    Updater(sqlite3 *db, const InstructionData::Set &current, const DataHistory &history,
            const std::function<void()> &step)
        : m_db(db), m_current(current), m_history(history), m_step(step)
    {
    }

    // Plans and, unless dryRun, applies the changes; false with *error on a failure.
    bool run(int base, const QList<UserRow> &main, const QList<UserRow> &categories, Outcome *out,
             bool dryRun, QString *error)
    {
        m_dryRun = dryRun;
        m_error = error;
        // Shipped records are looked up by lowercased key, so matching ignores case.
        QHash<QString, const InstructionData::MainRecord *> records;
        for (const auto &r : m_current.main)
            records.insert(r.key().toLower(), &r);
        QHash<QString, const InstructionData::Category *> codes;
        for (const auto &c : m_current.categories)
            codes.insert(c.code.toLower(), &c);
        // run is called twice (dry, then real), so the counts are reset and the second run does
        // not add to the first.
        out->records = Counts();
        out->categories = Counts();
        return apply(Table::Main, base, main, records, &out->records) &&
               apply(Table::Categories, base, categories, codes, &out->categories);
    }

private:
    template <typename Shipped>
    bool apply(Table table, int base, const QList<UserRow> &rows,
               const QHash<QString, const Shipped *> &current, Counts *counts)
    {
        QSet<QString> present;
        for (const UserRow &row : rows) {
            present.insert(row.format.toLower());
            const QString key = m_history.keyOf(table, row.digest);
            // No shipped version had this digest, so the row was changed or added by the user and
            // is left alone.
            if (key.isEmpty()) {
                ++counts->kept;
                continue;
            }
            const Shipped *now = current.value(key.toLower());
            // The row is still in shipped form. If the current record has the same digest, it is
            // already current and counts nowhere. If the current record differs, the row is
            // updated. If the key is no longer shipped, the row is deleted.
            if (now && digestOf(*now) == row.digest)
                continue;
            if (!(now ? change(row.key, *now) : remove(table, row.key)))
                return false;
            ++(now ? counts->updated : counts->removed);
        }
        for (const Shipped *now : current) {
            const QString key = keyOf(*now);
            // Absent and shipped in the user's version: the user deleted it, or
            // renamed it (then it is among the kept ones).
            if (present.contains(key.toLower()) || m_history.hadKey(table, base, key))
                continue;
            if (!add(*now))
                return false;
            ++counts->added;
        }
        return true;
    }

    static QByteArray digestOf(const InstructionData::MainRecord &r)
    {
        return InstructionData::digest(r.values);
    }
    static QByteArray digestOf(const InstructionData::Category &c)
    {
        return InstructionData::digest(c);
    }
    static const QString &keyOf(const InstructionData::MainRecord &r) { return r.key(); }
    static const QString &keyOf(const InstructionData::Category &c) { return c.code; }

    template <typename Shipped> bool change(const QString &rowKey, const Shipped &now)
    {
        if (m_dryRun)
            return true;
        bool ok;
        // A Main row is addressed by its numeric ID, a category by its code text.
        if constexpr (std::is_same_v<Shipped, InstructionData::MainRecord>)
            ok = ShippedRows::update(m_db, rowKey.toLongLong(), now, m_error);
        else
            ok = ShippedRows::update(m_db, rowKey, now, m_error);
        return stepped(ok);
    }

    template <typename Shipped> bool add(const Shipped &now)
    {
        // A dry run succeeds without writing anything or calling step.
        return m_dryRun || stepped(ShippedRows::insert(m_db, now, m_error));
    }

    bool remove(Table table, const QString &rowKey)
    {
        if (m_dryRun)
            return true;
        Statement st(m_db, table == Table::Main ? "DELETE FROM Main WHERE ID=?"
                                                : "DELETE FROM CommandType WHERE Code=?");
        if (table == Table::Main)
            st.bindInt(1, rowKey.toLongLong());
        else
            st.bindText(1, rowKey);
        // Success requires SQLITE_DONE. The message is set only when the step itself fails.
        if (!st.run())
            *m_error = st.errorMessage();
        return stepped(st.isDone());
    }

    bool stepped(bool ok)
    {
        // step is called only after a real change that succeeded.
        if (ok && m_step)
            m_step();
        return ok;
    }

    sqlite3 *m_db;
    const InstructionData::Set &m_current;
    const DataHistory &m_history;
    const std::function<void()> &m_step;
    bool m_dryRun = true;
    QString *m_error = nullptr;
};

bool exec(sqlite3 *db, const QByteArray &sql)
{
    // The error message is discarded. Callers read the error through sqlite3_extended_errcode
    // instead.
    return sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool anyChange(const Outcome &o)
{
    // Kept rows are not counted as changes.
    for (const Counts &c : {o.records, o.categories})
        if (c.updated || c.added || c.removed)
            return true;
    return false;
}

} // namespace

bool loadShippedData(InstructionData::Set *current, QString *error)
{
    return InstructionData::read(kShippedDir, current, error);
}

bool loadShippedHistory(DataHistory *history, QString *error)
{
    return history->read(kShippedDir + "/history.txt", error);
}

int recordedVersion(const QString &path)
{
    if (!QFile::exists(path))
        return -1;
    sqlite3 *raw = nullptr;
    const int opened = sqlite3_open_v2(path.toUtf8().constData(), &raw,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    // Connection takes the handle even when the open failed, because SQLite may return a handle
    // that still needs closing.
    Connection db(raw);
    if (opened != SQLITE_OK)
        return -1;
    Statement version(raw, "PRAGMA user_version");
    return version.step() ? int(version.columnInt(0)) : -1;
}

Outcome update(const QString &path, const InstructionData::Set &current, const DataHistory &history,
               const std::function<void()> &step, Backup backup)
{
    Outcome out;
    // When the shipped data has not been recorded yet, this is latest() + 1.
    out.toVersion = history.numberFor(current);
    auto notWritten = [&out] {
        out.kind = Outcome::NotWritten;
        return out;
    };
    if (!QFile::exists(path))
        return notWritten();
    sqlite3 *raw = nullptr;
    const int opened = sqlite3_open_v2(path.toUtf8().constData(), &raw,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    Connection db(raw);
    // sqlite3_db_readonly returns 1 when the file opened read-only despite READWRITE, for example
    // because of file permissions.
    if (opened != SQLITE_OK || sqlite3_db_readonly(raw, "main") == 1)
        return notWritten();
    sqlite3_extended_result_codes(raw, 1);
    // No busy wait: the update runs on the user's thread at start, and a file
    // another program holds is updated at a start that finds it free.
    // A write lock from here to the end: no other program changes the file
    // between the backup and the update, and readers go on reading.
    if (!exec(raw, "BEGIN IMMEDIATE"))
        return notWritten();
    auto rollBack = [&](Outcome::Kind kind, const QString &error = QString()) {
        exec(raw, "ROLLBACK");
        out.kind = kind;
        out.error = error;
        return out;
    };

    {
        Statement version(raw, "PRAGMA user_version");
        if (!version.step())
            return rollBack(Outcome::NotWritten);
        out.fromVersion = int(version.columnInt(0));
    }
    // A database at or beyond the shipped version is left untouched.
    if (out.fromVersion >= out.toVersion)
        return rollBack(Outcome::Current);

    QList<UserRow> main, categories;
    if (!readRows(raw, &main, &categories))
        return rollBack(Outcome::NotWritten);
    int base = out.fromVersion;
    if (base == 0) {
        // Made before databases recorded their version: the shipped version
        // that most of its records come from.
        QList<QByteArray> digests;
        for (const UserRow &row : main)
            digests << row.digest;
        // Only Main digests decide the base version. When none matches, the database is Unknown.
        base = history.likeliestVersion(DataHistory::Main, digests);
        if (base == 0)
            return rollBack(Outcome::Unknown);
    }

    QString error;
    Updater updater(raw, current, history, step);
    // The dry run only counts, so its error is not used.
    updater.run(base, main, categories, &out, true, &error);
    const QByteArray stamp = "PRAGMA user_version=" + QByteArray::number(out.toVersion);
    // With nothing to change, no backup is made and only the version is written.
    if (!anyChange(out)) {
        if (!exec(raw, stamp) || !exec(raw, "COMMIT"))
            return rollBack(Outcome::NotWritten);
        out.kind = Outcome::Stamped;
        return out;
    }

    if (backup == Backup::Beside) {
        // The backup is named after base. Base differs from fromVersion only when fromVersion is
        // 0.
        out.backupPath = backupName(path, base);
        // Read through a connection of its own, as this one holds the write
        // lock: the backup is the file as it stands before the first change.
        if (!FileCopy::whole(path, out.backupPath, &error)) {
            // A partly written backup is removed.
            QFile::remove(out.backupPath);
            return rollBack(
                Outcome::Failed,
                QStringLiteral("无法在数据库旁边建立备份文件“%1”：%2").arg(out.backupPath, error));
        }
        if (step)
            step();
    }
    if (!updater.run(base, main, categories, &out, false, &error) || !exec(raw, stamp)) {
        // The code is read before ROLLBACK, which would replace it.
        const int code = sqlite3_extended_errcode(raw);
        // The rollback leaves the file as it was, so the backup is no longer needed.
        if (!out.backupPath.isEmpty())
            QFile::remove(out.backupPath);
        if (isNotWritable(code))
            return rollBack(Outcome::NotWritten);
        // An error from ShippedRows or remove is reported first; otherwise SQLite's own message is
        // used.
        return rollBack(Outcome::Failed,
                        error.isEmpty() ? QString::fromUtf8(sqlite3_errmsg(raw)) : error);
    }
    if (!exec(raw, "COMMIT")) {
        const int code = sqlite3_extended_errcode(raw);
        if (!out.backupPath.isEmpty())
            QFile::remove(out.backupPath);
        if (isNotWritable(code))
            return rollBack(Outcome::NotWritten);
        return rollBack(Outcome::Failed, QString::fromUtf8(sqlite3_errmsg(raw)));
    }
    out.kind = Outcome::Updated;
    return out;
}

} // namespace DataUpdate
