/*
 * Reads a record source through the program's single SQLite connection into a RecordStore in one
 * pass. Navigation, field text and searches then work from that copy in memory. refresh opens the
 * file, taking the exclusive lock when asked. It builds the SELECT with selectSql, and readRows
 * uses shapeOf to find which column carries the row identity and which table it belongs to. Only
 * when such a table is found does m_table become non-empty and the set updatable. Writes address
 * records by rowid, and a successful update or insert re-reads that one row so the copy matches
 * the file.
 */
#include "data/engine/RecordSet.h"

#include "data/engine/Database.h"
#include "data/engine/JetLike.h"
#include "data/engine/Statement.h"

#include <QByteArray>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <sqlite3.h>

namespace {

// The alias under which a table read selects its rowid in front of the fields. shapeOf recognises
// a read built by selectSql by finding this name as column 0.
constexpr const char *kRowIdColumn = "__rowid__";

// Shared by readRows, rereadRow and updateCurrent's re-read for the case where the store cannot
// take another row.
const QString kOutOfMemory = QStringLiteral("内存不足，无法容纳这次查询的结果。");

// A number field takes any text that reads as a whole number: "2", "+2",
// "2.0", "2e0", and the full-width digits a Chinese input method types.
qlonglong wholeNumber(const QString &text, bool *ok)
{
    // NFKC folds full-width digits and signs to ASCII, so "２" becomes "2" before parsing.
    const QString plain = text.normalized(QString::NormalizationForm_KC);
    const qlonglong n = plain.toLongLong(ok);
    if (*ok)
        return n;
    // "2.0" and "2e0" fail the integer parse and land here. They are accepted only when finite,
    // whole and below 9e15 in magnitude, a range in which a double holds every integer exactly. So
    // "2.5" gives floor 2 ≠ 2.5 and is refused.
    const double d = plain.toDouble(ok);
    *ok = *ok && std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15;
    return *ok ? qlonglong(d) : 0;
}

bool isIdentifier(const QString &s)
{
    // Letters, digits and underscores, not starting with a digit. Any other source, even a name
    // with a blank in it, is handed to SQLite as a query text.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(s).hasMatch();
}

} // namespace

RecordSet::RecordSet(QObject *parent) : QObject(parent) {}

void RecordSet::noteError(int code)
{
    m_error = Database::instance().describeError(code);
    // The category is chosen by the primary result code in the low byte, so extended codes such as
    // an I/O error variant still count as file failures. The message always describes the full
    // code.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_IOERR:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        m_fileFailed = true;
        break;
    default:
        break;
    }
}

bool RecordSet::hasConnection()
{
    if (Database::instance().isOpen())
        return true;
    m_error = QStringLiteral("数据库文件没有打开，无法读写。请重新查询或重新打开窗口。");
    return false;
}

bool RecordSet::prepared(const Statement &st)
{
    if (st.isPrepared())
        return true;
    noteError(st.code());
    return false;
}

bool RecordSet::execute(const QString &sql)
{
    if (!hasConnection())
        return false;
    Statement st(Database::instance().handle(), sql.toUtf8());
    if (!prepared(st))
        return false;
    if (!st.run()) {
        noteError(st.code());
        return false;
    }
    return true;
}

RecordSet::~RecordSet()
{
    releaseLock();
}

void RecordSet::releaseLock()
{
    // A release that fails closes the connection, which lets go of the file too.
    if (m_holdsLock)
        Database::instance().releaseExclusive();
    m_holdsLock = false;
}

bool RecordSet::ensureOpen()
{
    Database &db = Database::instance();
    // A different path is refused only while the open file is held exclusively. Otherwise
    // open(m_path) runs and reports its own message on failure.
    if (db.isOpen() && db.path() != m_path && db.isExclusive()) {
        m_error = QStringLiteral("另一个窗口正独占使用数据库文件“%1”。").arg(db.path());
        return false;
    }
    if (!db.open(m_path)) {
        m_error = db.errorMessage();
        return false;
    }
    // The lock is taken once per record set. m_holdsLock keeps later refreshes from asking again,
    // and the destructor gives it back through releaseLock.
    if (m_exclusive && !m_holdsLock) {
        if (!db.acquireExclusive()) {
            m_error = db.errorMessage();
            return false;
        }
        m_holdsLock = true;
    }
    return true;
}

// A table name is read with its row identity in front of its fields (in stored
// order for a table-type view). Any other source is a query text, run exactly as
// it stands; its records can be written back when the engine traces every
// column to one table and one of them is that table's row identity.
QString RecordSet::selectSql() const
{
    const QString source = m_source.trimmed();
    if (!isIdentifier(source))
        return source;
    // For the source "Main" this gives SELECT rowid AS __rowid__, * FROM "Main", with ORDER BY
    // rowid added for a table-type view.
    QString sql = QStringLiteral("SELECT rowid AS %1, * FROM \"%2\"").arg(kRowIdColumn, source);
    if (m_kind == TableType)
        sql += QStringLiteral(" ORDER BY rowid");
    return sql;
}

RecordSet::Shape RecordSet::shapeOf(const Statement &st) const
{
    Shape shape;
    const int columns = st.columnCount();
    // A table read: its table is the source name itself, and the rowid column is left out of the
    // fields.
    if (columns > 0 && qstrcmp(st.columnName(0), kRowIdColumn) == 0) {
        shape.rowidColumn = 0;
        shape.firstField = 1;
        shape.table = m_source.trimmed();
    }
    for (int c = shape.firstField; c < columns; ++c) {
        shape.fields.append(QString::fromUtf8(st.columnName(c)));
        const char *type = st.columnDeclType(c);
        // Numeric only for a declared type of exactly INTEGER, INT or REAL, ignoring case. A
        // column with no declared type counts as text.
        shape.numeric.append(type && (qstricmp(type, "INTEGER") == 0 ||
                                      qstricmp(type, "INT") == 0 || qstricmp(type, "REAL") == 0));
    }
    if (shape.rowidColumn >= 0)
        return shape;
    // A query: every column must come from one table, one of them its row identity.
    sqlite3_stmt *raw = st.handle();
    QByteArray table;
    // Every column, the first included, must name the same origin table. A computed column names
    // none, which leaves the whole query read-only.
    for (int c = 0; c < columns; ++c) {
        const char *from = sqlite3_column_table_name(raw, c);
        if (!from || (!table.isEmpty() && table != from))
            return shape;
        table = from;
    }
    for (int c = 0; c < columns && !table.isEmpty(); ++c) {
        const char *type = nullptr;
        int primaryKey = 0;
        // The row identity is a column whose origin is declared INTEGER PRIMARY KEY, which SQLite
        // makes an alias of rowid; the first such column wins. firstField stays 0 for a query, so
        // rowidColumn indexes both the column and the field.
        if (sqlite3_table_column_metadata(Database::instance().handle(),
                                          sqlite3_column_database_name(raw, c), table.constData(),
                                          sqlite3_column_origin_name(raw, c), &type, nullptr,
                                          nullptr, &primaryKey, nullptr) == SQLITE_OK &&
            primaryKey && type && qstricmp(type, "INTEGER") == 0) {
            shape.rowidColumn = c;
            shape.table = QString::fromUtf8(table);
            break;
        }
    }
    return shape;
}

bool RecordSet::readRows(const QString &sql, RecordStore *rows, Shape *shape)
{
    if (!hasConnection())
        return false;
    Statement st(Database::instance().handle(), sql.toUtf8());
    if (!prepared(st))
        return false;
    *shape = shapeOf(st);
    const int first = shape->firstField;
    const int n = int(shape->fields.size());
    // The per-row text and bytes arrays below hold kMaxFields entries, so a wider source is
    // refused before any row is read.
    if (n > RecordStore::kMaxFields) {
        m_error = QStringLiteral("记录源的字段太多（最多 32 个）。");
        return false;
    }
    *rows = RecordStore(n);
    const char *text[RecordStore::kMaxFields];
    int bytes[RecordStore::kMaxFields];
    // SQLite's column pointers last only until the next step, so append copies each row into the
    // store before the loop moves on.
    while (st.step()) {
        for (int c = 0; c < n; ++c) {
            const int col = c + first;
            if (st.columnIsNull(col)) {
                text[c] = nullptr;
                bytes[c] = 0;
            } else {
                text[c] = st.columnUtf8(col, &bytes[c]);
            }
        }
        // Rows of a query with no traceable row identity are stored with rowid -1.
        if (!rows->append(shape->rowidColumn >= 0 ? st.columnInt(shape->rowidColumn) : -1, text,
                          bytes)) {
            m_error = kOutOfMemory;
            return false;
        }
    }
    // step() returns false both at the end and on an error; isDone tells the two apart.
    if (!st.isDone()) {
        noteError(st.code());
        return false;
    }
    return true;
}

bool RecordSet::refresh()
{
    m_error.clear();
    m_fileFailed = false;
    // Any failure to open or lock the file counts as a file failure.
    if (!ensureOpen()) {
        m_fileFailed = true;
        return false;
    }
    RecordStore rows;
    Shape shape;
    // Rows are read into locals first. On failure the previous records, fields and position stay
    // as they were, and no reset is signalled.
    if (!readRows(selectSql(), &rows, &shape))
        return false;
    emit aboutToReset();
    m_table = shape.rowidColumn >= 0 ? shape.table : QString();
    // A table read exposes its rowid under kRowIdColumn. An updatable query exposes it under its
    // own field name, for example ID. findFirst selects this name from the wrapped source.
    m_rowidName = shape.rowidColumn == 0 && shape.firstField == 1
                      ? QString::fromLatin1(kRowIdColumn)
                      : shape.fields.value(shape.rowidColumn);
    m_fields = shape.fields;
    m_numeric = shape.numeric;
    m_rows = std::move(rows);
    m_open = true;
    // Rowids found gone refer to the previous read, so they are forgotten.
    m_gone.clear();
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_eof = m_rows.isEmpty();
    emit reset();
    emit repositioned();
    return true;
}

// A record that is no longer there to be written, here or in the file at all,
// is remembered as gone: the user is told once, and may then leave it.
bool RecordSet::refuseAsGone(const QString &why)
{
    // Remembered by rowid, so that isCurrentGone lets the caller leave the record the next time
    // without retrying the write.
    m_gone.insert(m_rows.rowid(m_current));
    m_error = why + QStringLiteral("\n输入的内容仍留在框中，需要的话请先复制下来；"
                                   "再次离开这条记录时，这些修改将被放弃。");
    return false;
}

bool RecordSet::isCurrentGone() const
{
    return hasCurrent() && m_gone.contains(m_rows.rowid(m_current));
}

bool RecordSet::isWritable() const
{
    return isUpdatable() && !Database::instance().isReadOnly();
}

QString RecordSet::whyNotEditable() const
{
    if (!isUpdatable())
        return QStringLiteral("这个查询结果不能修改。");
    return Database::instance().whyNotWritable();
}

int RecordSet::fieldIndex(const QString &name) const
{
    // A linear scan that ignores case; with duplicate names the first one wins.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString RecordSet::text(int row, int field) const
{
    if (row < 0 || row >= recordCount() || field < 0 || field >= fieldCount())
        return QString();
    int bytes = 0;
    const char *data = m_rows.data(row, field, &bytes);
    // A NULL field stored no bytes, so it reads as an empty string like an empty text; isNull
    // tells the two apart.
    return QString::fromUtf8(data, bytes);
}

qint64 RecordSet::rowId(int row) const
{
    return row >= 0 && row < recordCount() ? m_rows.rowid(row) : -1;
}

bool RecordSet::isNull(int row, int field) const
{
    // Out-of-range cells report NULL.
    if (row < 0 || row >= recordCount() || field < 0 || field >= fieldCount())
        return true;
    return m_rows.isNull(row, field);
}

void RecordSet::setCurrent(int row)
{
    m_current = row;
    emit repositioned();
}

void RecordSet::moveFirst()
{
    m_eof = m_rows.isEmpty();
    setCurrent(m_rows.isEmpty() ? -1 : 0);
}

void RecordSet::moveLast()
{
    m_eof = m_rows.isEmpty();
    // With no records this sets the position to -1.
    setCurrent(recordCount() - 1);
}

void RecordSet::moveNext()
{
    // Stepping past the last record sets EOF and leaves no current record.
    if (m_current + 1 >= recordCount()) {
        m_eof = true;
        setCurrent(-1);
        return;
    }
    setCurrent(m_current + 1);
}

void RecordSet::movePrevious()
{
    // Stepping before the first record leaves no current record but keeps m_eof as it was.
    if (m_current <= 0) {
        setCurrent(-1);
        return;
    }
    setCurrent(m_current - 1);
}

void RecordSet::moveTo(int row)
{
    // An out-of-range row is ignored and the position stays.
    if (row < 0 || row >= recordCount())
        return;
    m_eof = false;
    setCurrent(row);
}

bool RecordSet::rereadRow(int row)
{
    RecordStore rows;
    Shape shape;
    const QString sql = QStringLiteral("SELECT rowid AS %1, * FROM \"%2\" WHERE rowid=%3")
                            .arg(kRowIdColumn, m_table)
                            .arg(m_rows.rowid(row));
    if (!readRows(sql, &rows, &shape))
        return false;
    // A query names its fields itself; the table's own are found by name.
    QList<int> from;
    // indexOf matches names exactly, case included, so a field the record set shows under another
    // name gives -1.
    for (const QString &field : std::as_const(m_fields))
        from.append(shape.fields.indexOf(field));
    // No row back means the record was deleted from the file; a -1 in the mapping means a field is
    // missing from the table.
    if (rows.size() != 1 || from.contains(-1)) {
        m_error = QStringLiteral("这条记录已经不在数据库中，或者表的字段已经改变；请重新查询。");
        return false;
    }
    // The record again, in the record set's field order.
    const char *text[RecordStore::kMaxFields];
    int bytes[RecordStore::kMaxFields];
    for (int f = 0; f < m_fields.size(); ++f) {
        const int g = from[f];
        text[f] = rows.isNull(0, g) ? nullptr : rows.data(0, g, &bytes[f]);
        if (!text[f])
            bytes[f] = 0;
    }
    if (!m_rows.replace(row, text, bytes)) {
        m_error = kOutOfMemory;
        return false;
    }
    return true;
}

bool RecordSet::updateCurrent(const std::vector<Change> &changes,
                              const QHash<QString, QString> &displayNames)
{
    m_error.clear();
    if (changes.empty())
        return true;
    if (!hasCurrent()) {
        m_error = QStringLiteral("没有当前记录，输入的内容无处保存。");
        return false;
    }
    if (!isUpdatable()) {
        m_error = QStringLiteral("这个查询结果不能修改。");
        return false;
    }
    Database &db = Database::instance();
    if (!db.isOpen())
        return refuseAsGone(QStringLiteral("数据库文件没有打开，修改无法保存。"));
    // For changes to fields A and B this builds UPDATE "Main" SET "A"=?, "B"=? WHERE rowid=?.
    // Values bind to parameters 1 to n, and the rowid binds to n+1.
    QString sql = QStringLiteral("UPDATE \"%1\" SET ").arg(m_table);
    for (size_t i = 0; i < changes.size(); ++i)
        sql += (i ? QStringLiteral(", \"") : QStringLiteral("\"")) + m_fields[changes[i].field] +
               QStringLiteral("\"=?");
    sql += QStringLiteral(" WHERE rowid=?");
    Statement st(db.handle(), sql.toUtf8());
    if (!prepared(st))
        return false;
    for (size_t i = 0; i < changes.size(); ++i) {
        const Change &c = changes[i];
        const int param = int(i) + 1;
        const QString trimmed = c.text.trimmed();
        // An empty number field stores NULL. A text field binds the untrimmed text, blanks kept.
        if (isNumericField(c.field)) {
            if (trimmed.isEmpty()) {
                st.bindNull(param);
                continue;
            }
            bool ok = false;
            const qlonglong n = wholeNumber(trimmed, &ok);
            if (!ok) {
                // The name shown to the user comes from displayNames, or is the raw field name.
                // The statement has not run yet, so nothing is written.
                const QString name = displayNames.value(m_fields[c.field], m_fields[c.field]);
                m_error = QStringLiteral("“%1”只能填写整数，“%2”无法保存。\n请改正后再继续。")
                              .arg(name, c.text);
                return false;
            }
            st.bindInt(param, n);
        } else {
            st.bindText(param, c.text);
        }
    }
    st.bindInt(int(changes.size()) + 1, m_rows.rowid(m_current));
    st.run();
    // SQLite reports this code when the file was moved or removed after it was opened, so the
    // record can no longer be written there.
    if (st.code() == SQLITE_READONLY_DBMOVED)
        return refuseAsGone(db.describeError(st.code()));
    if (!st.isDone()) {
        noteError(st.code());
        return false;
    }
    // The statement ran but matched no row: the rowid was deleted from the file by another view.
    if (sqlite3_changes(db.handle()) == 0)
        return refuseAsGone(
            QStringLiteral("这条记录已经被删除（可能是在另一个窗口中删除的），修改无法保存。"));
    // The write has landed; what the boxes show next is read back from the file.
    const bool reread = rereadRow(m_current);
    emit rowChanged(m_current);
    if (!reread)
        m_error = QStringLiteral("修改已经保存，但重新读取这条记录时出错：") + m_error;
    return true;
}

bool RecordSet::addNew()
{
    m_error.clear();
    if (!isUpdatable()) {
        m_error = QStringLiteral("这个记录源不能新增记录。");
        return false;
    }
    if (!execute(QStringLiteral("INSERT INTO \"%1\" DEFAULT VALUES").arg(m_table)))
        return false;
    // Every field NULL until the re-read below brings the table's defaults.
    const char *none[RecordStore::kMaxFields] = {};
    const int noBytes[RecordStore::kMaxFields] = {};
    // The new row's rowid comes from the connection's last insert, read right after the INSERT.
    if (!m_rows.append(sqlite3_last_insert_rowid(Database::instance().handle()), none, noBytes)) {
        // In the file, but not among the records shown: a new query shows it.
        m_error = QStringLiteral(
            "新记录已经加入数据库，但内存不足，无法显示它。请关闭其他程序后重新查询。");
        return false;
    }
    const int row = recordCount() - 1;
    // The defaults the table gave the new record; without them it shows empty.
    const bool reread = rereadRow(row);
    emit rowAppended(row);
    if (!reread)
        m_error = QStringLiteral("新记录已经加入，但重新读取它时出错：") + m_error;
    return true;
}

bool RecordSet::deleteCurrent()
{
    m_error.clear();
    if (!hasCurrent())
        return true; // nothing to delete
    if (!isUpdatable()) {
        m_error = QStringLiteral("这个查询结果不能删除记录。");
        return false;
    }
    // The rowid is formatted into the text; the record's copy in the store is left as it is.
    if (!execute(QStringLiteral("DELETE FROM \"%1\" WHERE rowid=%2")
                     .arg(m_table)
                     .arg(m_rows.rowid(m_current))))
        return false;
    // Zero changes means the row was already deleted. It is marked gone the same way a failed
    // update marks it.
    if (sqlite3_changes(Database::instance().handle()) == 0) {
        m_gone.insert(m_rows.rowid(m_current));
        m_error = QStringLiteral("这条记录已经不在数据库中（可能是在另一个窗口中删除的）。");
        return false;
    }
    return true;
}

bool RecordSet::findFirst(const QString &criteria)
{
    m_error.clear();
    // Matches are mapped back by rowid, so this needs an updatable set; rows of any other set all
    // carry -1.
    if (!isUpdatable() || m_rows.isEmpty() || !hasConnection())
        return false;
    const QString sql =
        QStringLiteral("SELECT \"%1\" FROM (%2) WHERE %3").arg(m_rowidName, selectSql(), criteria);
    Statement st(Database::instance().handle(), sql.toUtf8());
    if (!prepared(st))
        return false;
    QSet<qint64> hits;
    while (st.step())
        hits.insert(st.columnInt(0));
    if (!st.isDone()) {
        noteError(st.code());
        return false;
    }
    // The winner is the first match in the store's order, not in the order the query returned
    // rows.
    for (int row = 0; row < recordCount(); ++row)
        if (hits.contains(m_rows.rowid(row))) {
            m_eof = false;
            setCurrent(row);
            return true;
        }
    return false;
}
