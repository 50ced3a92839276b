#include "data/RecordSet.h"

#include "data/Database.h"
#include "data/JetLike.h"

#include <QHash>
#include <QSet>
#include <QByteArray>
#include <QRegularExpression>
#include <cmath>
#include <cstring>
#include <sqlite3.h>

namespace {

constexpr const char *kRowIdColumn = "__rowid__";

// A number field takes any text that reads as a whole number: "2", "+2",
// "2.0", "2e0", and the full-width digits a Chinese input method types.
qlonglong wholeNumber(const QString &text, bool *ok)
{
    const QString plain = text.normalized(QString::NormalizationForm_KC);
    const qlonglong n = plain.toLongLong(ok);
    if (*ok)
        return n;
    const double d = plain.toDouble(ok);
    *ok = *ok && std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15;
    return *ok ? qlonglong(d) : 0;
}

bool isIdentifier(const QString &s)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(s).hasMatch();
}

} // namespace

struct RecordSet::Stmt
{
    sqlite3_stmt *s = nullptr;
    ~Stmt() { sqlite3_finalize(s); }
};

RecordSet::RecordSet(QObject *parent) : QObject(parent) {}

void RecordSet::noteError(int code)
{
    m_error = Database::instance().describeError(code);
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

bool RecordSet::prepare(const QString &sql, Stmt *st)
{
    if (!hasConnection())
        return false;
    Database &db = Database::instance();
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db.handle(), utf8.constData(), int(utf8.size()), &st->s, nullptr);
    if (rc != SQLITE_OK)
        noteError(rc);
    return rc == SQLITE_OK;
}

bool RecordSet::execute(const QString &sql)
{
    if (!hasConnection())
        return false;
    Database &db = Database::instance();
    const int rc = sqlite3_exec(db.handle(), sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        noteError(rc);
    return rc == SQLITE_OK;
}

RecordSet::~RecordSet()
{
    releaseLock();
}

void RecordSet::releaseLock()
{
    if (m_holdsLock)
        Database::instance().releaseExclusive();
    m_holdsLock = false;
}

bool RecordSet::ensureOpen()
{
    Database &db = Database::instance();
    if (db.isOpen() && db.path() != m_path && db.isExclusive()) {
        m_error = QStringLiteral("另一个窗口正独占使用数据库文件“%1”。").arg(db.path());
        return false;
    }
    if (!db.open(m_path)) {
        m_error = db.errorMessage();
        return false;
    }
    if (m_exclusive && !m_holdsLock) {
        if (!db.acquireExclusive()) {
            m_error = db.errorMessage();
            return false;
        }
        m_holdsLock = true;
    }
    return true;
}

// The source as SQL, with the row identity in front of the fields. A table name
// and the catalogue's "SELECT * FROM <table> ..." texts are traced to their table.
QString RecordSet::selectSql(QString *table) const
{
    const QString source = m_source.trimmed();
    if (isIdentifier(source)) {
        *table = source;
        QString sql = QStringLiteral("SELECT rowid AS %1, * FROM \"%2\"").arg(kRowIdColumn, source);
        if (m_kind == TableType)
            sql += QStringLiteral(" ORDER BY rowid");
        return sql;
    }
    static const QRegularExpression re(
        QStringLiteral("^SELECT\\s+\\*\\s+FROM\\s+([A-Za-z_][A-Za-z0-9_]*)\\b(.*)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(source);
    if (m.hasMatch()) {
        *table = m.captured(1);
        return QStringLiteral("SELECT \"%1\".rowid AS %2, * FROM \"%1\"%3")
            .arg(m.captured(1), kRowIdColumn, m.captured(2));
    }
    table->clear();
    return source;
}

bool RecordSet::readRows(const QString &sql, std::vector<qint64> *rowids,
                         std::vector<QByteArray> *texts, std::vector<quint32> *offsets,
                         std::vector<quint32> *nulls, QStringList *fields, QList<bool> *numeric)
{
    Database &db = Database::instance();
    Stmt st;
    if (!prepare(sql, &st))
        return false;
    int rc = SQLITE_OK;
    const int columns = sqlite3_column_count(st.s);
    const bool hasRowId = columns > 0 && qstrcmp(sqlite3_column_name(st.s, 0), kRowIdColumn) == 0;
    const int first = hasRowId ? 1 : 0;
    const int n = columns - first;
    if (n > 32) {
        m_error = QStringLiteral("记录源的字段太多（最多 32 个）。");
        return false;
    }
    fields->clear();
    numeric->clear();
    for (int c = first; c < columns; ++c) {
        fields->append(QString::fromUtf8(sqlite3_column_name(st.s, c)));
        const char *type = sqlite3_column_decltype(st.s, c);
        numeric->append(type && (qstricmp(type, "INTEGER") == 0 || qstricmp(type, "INT") == 0 ||
                                 qstricmp(type, "REAL") == 0));
    }
    // A record keeps its fields' UTF-8 bytes side by side in one array; a field
    // is decoded only when it is asked for. Reading a large result is then a
    // copy per record, and only the records on screen are ever decoded.
    const char *text[32];
    int bytes[32];
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
        rowids->push_back(hasRowId ? sqlite3_column_int64(st.s, 0) : -1);
        quint32 nullMask = 0;
        qsizetype total = 0;
        for (int c = 0; c < n; ++c) {
            const int col = c + first;
            if (sqlite3_column_type(st.s, col) == SQLITE_NULL) {
                nullMask |= 1u << c;
                text[c] = nullptr;
                bytes[c] = 0;
                continue;
            }
            text[c] = reinterpret_cast<const char *>(sqlite3_column_text(st.s, col));
            bytes[c] = sqlite3_column_bytes(st.s, col);
            total += bytes[c];
        }
        QByteArray record(total, Qt::Uninitialized);
        char *const begin = record.data();
        char *out = begin;
        for (int c = 0; c < n; ++c) {
            offsets->push_back(quint32(out - begin));
            if (bytes[c] > 0) {
                std::memcpy(out, text[c], size_t(bytes[c]));
                out += bytes[c];
            }
        }
        offsets->push_back(quint32(out - begin));
        nulls->push_back(nullMask);
        texts->push_back(std::move(record));
    }
    if (rc != SQLITE_DONE) {
        noteError(rc);
        return false;
    }
    return true;
}

bool RecordSet::refresh()
{
    m_error.clear();
    m_fileFailed = false;
    if (!ensureOpen()) {
        m_fileFailed = true;
        return false;
    }
    QString table;
    const QString sql = selectSql(&table);
    std::vector<qint64> rowids;
    std::vector<QByteArray> texts;
    std::vector<quint32> offsets, nulls;
    QStringList fields;
    QList<bool> numeric;
    if (!readRows(sql, &rowids, &texts, &offsets, &nulls, &fields, &numeric))
        return false;
    emit aboutToReset();
    m_table = table;
    m_fields = fields;
    m_numeric = numeric;
    m_rowids.swap(rowids);
    m_texts.swap(texts);
    m_offsets.swap(offsets);
    m_nulls.swap(nulls);
    m_open = true;
    m_gone.clear();
    m_current = m_rowids.empty() ? -1 : 0;
    m_eof = m_rowids.empty();
    emit reset();
    emit repositioned();
    return true;
}

// A record that is no longer there to be written, here or in the file at all,
// is remembered as gone: the user is told once, and may then leave it.
bool RecordSet::refuseAsGone(const QString &why)
{
    m_gone.insert(m_rowids[m_current]);
    m_error = why + QStringLiteral("\n输入的内容仍留在框中，需要的话请先复制下来；"
                                   "再次离开这条记录时，这些修改将被放弃。");
    return false;
}

bool RecordSet::isCurrentGone() const
{
    return hasCurrent() && m_gone.contains(m_rowids[m_current]);
}

bool RecordSet::isWritable() const
{
    return isUpdatable() && !Database::instance().isReadOnly();
}

int RecordSet::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString RecordSet::text(int row, int field) const
{
    if (row < 0 || row >= recordCount() || field < 0 || field >= fieldCount())
        return QString();
    const size_t base = size_t(row) * size_t(fieldCount() + 1);
    const quint32 from = m_offsets[base + field];
    const quint32 to = m_offsets[base + field + 1];
    return QString::fromUtf8(m_texts[row].constData() + from, qsizetype(to - from));
}

bool RecordSet::isNull(int row, int field) const
{
    if (row < 0 || row >= recordCount() || field < 0 || field >= fieldCount())
        return true;
    return m_nulls[row] & (1u << field);
}

void RecordSet::setCurrent(int row)
{
    m_current = row;
    emit repositioned();
}

void RecordSet::moveFirst()
{
    m_eof = m_rowids.empty();
    setCurrent(m_rowids.empty() ? -1 : 0);
}

void RecordSet::moveLast()
{
    m_eof = m_rowids.empty();
    setCurrent(recordCount() - 1);
}

void RecordSet::moveNext()
{
    if (m_current + 1 >= recordCount()) {
        m_eof = true;
        setCurrent(-1);
        return;
    }
    setCurrent(m_current + 1);
}

void RecordSet::movePrevious()
{
    if (m_current <= 0) {
        setCurrent(-1);
        return;
    }
    setCurrent(m_current - 1);
}

void RecordSet::moveTo(int row)
{
    if (row < 0 || row >= recordCount())
        return;
    m_eof = false;
    setCurrent(row);
}

bool RecordSet::rereadRow(int row)
{
    std::vector<qint64> rowids;
    std::vector<QByteArray> texts;
    std::vector<quint32> offsets, nulls;
    QStringList fields;
    QList<bool> numeric;
    const QString sql = QStringLiteral("SELECT rowid AS %1, * FROM \"%2\" WHERE rowid=%3")
                            .arg(kRowIdColumn, m_table)
                            .arg(m_rowids[row]);
    if (!readRows(sql, &rowids, &texts, &offsets, &nulls, &fields, &numeric))
        return false;
    if (rowids.size() != 1 || fields != m_fields)
        return true; // the record is gone or the source has other fields: keep what is shown
    m_texts[row] = texts[0];
    m_nulls[row] = nulls[0];
    std::copy(offsets.begin(), offsets.end(),
              m_offsets.begin() + qsizetype(row) * (fieldCount() + 1));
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
    QString sql = QStringLiteral("UPDATE \"%1\" SET ").arg(m_table);
    for (size_t i = 0; i < changes.size(); ++i)
        sql += (i ? QStringLiteral(", \"") : QStringLiteral("\"")) + m_fields[changes[i].field] +
               QStringLiteral("\"=?");
    sql += QStringLiteral(" WHERE rowid=?");
    Stmt st;
    if (!prepare(sql, &st))
        return false;
    int rc = SQLITE_OK;
    std::vector<QByteArray> keep;
    keep.reserve(changes.size());
    for (size_t i = 0; i < changes.size(); ++i) {
        const Change &c = changes[i];
        const int param = int(i) + 1;
        const QString trimmed = c.text.trimmed();
        if (isNumericField(c.field)) {
            if (trimmed.isEmpty()) {
                sqlite3_bind_null(st.s, param);
                continue;
            }
            bool ok = false;
            const qlonglong n = wholeNumber(trimmed, &ok);
            if (!ok) {
                const QString name = displayNames.value(m_fields[c.field], m_fields[c.field]);
                m_error = QStringLiteral("“%1”只能填写整数，“%2”无法保存。\n请改正后再继续。")
                              .arg(name, c.text);
                return false;
            }
            sqlite3_bind_int64(st.s, param, n);
        } else {
            keep.push_back(c.text.toUtf8());
            sqlite3_bind_text(st.s, param, keep.back().constData(), int(keep.back().size()),
                              SQLITE_STATIC);
        }
    }
    sqlite3_bind_int64(st.s, int(changes.size()) + 1, m_rowids[m_current]);
    rc = sqlite3_step(st.s);
    if (rc == SQLITE_READONLY_DBMOVED)
        return refuseAsGone(db.describeError(rc));
    if (rc != SQLITE_DONE) {
        noteError(rc);
        return false;
    }
    if (sqlite3_changes(db.handle()) == 0)
        return refuseAsGone(
            QStringLiteral("这条记录已经被删除（可能是在另一个窗口中删除的），修改无法保存。"));
    rereadRow(m_current);
    emit rowChanged(m_current);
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
    m_rowids.push_back(sqlite3_last_insert_rowid(Database::instance().handle()));
    m_texts.emplace_back();
    m_nulls.push_back(fieldCount() >= 32 ? ~0u : (1u << fieldCount()) - 1);
    m_offsets.insert(m_offsets.end(), size_t(fieldCount() + 1), 0);
    const int row = recordCount() - 1;
    rereadRow(row);
    emit rowAppended(row);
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
    return execute(QStringLiteral("DELETE FROM \"%1\" WHERE rowid=%2").arg(m_table).arg(m_rowids[m_current]));
}

bool RecordSet::findFirst(const QString &criteria)
{
    m_error.clear();
    if (!isUpdatable() || m_rowids.empty())
        return false;
    QString table;
    const QString sql = QStringLiteral("SELECT %1 FROM (%2) WHERE %3")
                            .arg(kRowIdColumn, selectSql(&table), criteria);
    Database &db = Database::instance();
    Stmt st;
    if (!prepare(sql, &st))
        return false;
    int rc = SQLITE_OK;
    QSet<qint64> hits;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW)
        hits.insert(sqlite3_column_int64(st.s, 0));
    if (rc != SQLITE_DONE) {
        noteError(rc);
        return false;
    }
    for (int row = 0; row < recordCount(); ++row)
        if (hits.contains(m_rowids[row])) {
            m_eof = false;
            setCurrent(row);
            return true;
        }
    return false;
}
