/*
 * Wraps SQLite prepared statements and the connection handle. The constructor prepares the SQL,
 * and the binds, steps and column reads then go through the same sqlite3_stmt. m_rc keeps the
 * latest result code from prepare, step or reset, and isDone and code() report it. A statement
 * that failed to prepare has no handle, so step and run return false without calling SQLite.
 */
#include "data/engine/Statement.h"

#include "data/engine/Connection.h"

#include <sqlite3.h>

void Connection::reset(sqlite3 *db)
{
    // The old handle is closed before the new one is taken, so reusing a Connection never leaks a
    // handle. db may be null.
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = db;
}

Statement::Statement(sqlite3 *db, const QByteArray &sql) : m_db(db)
{
    // A null db gives SQLITE_MISUSE without calling SQLite, and the statement stays unprepared.
    m_rc = db ? sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &m_stmt, nullptr)
              : SQLITE_MISUSE;
    if (m_rc == SQLITE_OK && !m_stmt)
        m_rc = SQLITE_MISUSE; // only blanks or a comment: nothing to run
}

Statement::~Statement()
{
    // Finalising a null statement is a no-op in SQLite, so a failed prepare needs no special case
    // here.
    sqlite3_finalize(m_stmt);
}

void Statement::bindText(int index, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes now, because utf8 is destroyed when this method
    // returns.
    sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void Statement::reset()
{
    if (m_stmt)
        m_rc = sqlite3_reset(m_stmt);
}

void Statement::bindInt(int index, qint64 value)
{
    sqlite3_bind_int64(m_stmt, index, value);
}

void Statement::bindNull(int index)
{
    sqlite3_bind_null(m_stmt, index);
}

bool Statement::step()
{
    if (!m_stmt)
        return false;
    m_rc = sqlite3_step(m_stmt);
    return m_rc == SQLITE_ROW;
}

bool Statement::run()
{
    if (!m_stmt)
        return false;
    m_rc = sqlite3_step(m_stmt);
    // A statement that yields rows counts as run after its first step. Only SQLITE_DONE makes
    // isDone() true.
    return m_rc == SQLITE_DONE || m_rc == SQLITE_ROW;
}

bool Statement::isDone() const
{
    return m_rc == SQLITE_DONE;
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

const char *Statement::columnName(int column) const
{
    return sqlite3_column_name(m_stmt, column);
}

const char *Statement::columnDeclType(int column) const
{
    return sqlite3_column_decltype(m_stmt, column);
}

qint64 Statement::columnInt(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

QString Statement::columnText(int column) const
{
    int bytes = 0;
    const char *text = columnUtf8(column, &bytes);
    return QString::fromUtf8(text, bytes);
}

const char *Statement::columnUtf8(int column, int *bytes) const
{
    // The text is fetched before the byte count, so the count is the length of the UTF-8 form that
    // SQLite converts to.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    *bytes = sqlite3_column_bytes(m_stmt, column);
    return text;
}

bool Statement::columnIsNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QString Statement::errorMessage() const
{
    return QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : "no connection");
}
