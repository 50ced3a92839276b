#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

// One prepared statement, finalised when it goes, whatever path leaves the
// scope. It keeps SQLite's result code of the last prepare or step.
// SQLite binds parameters from 1 but reads columns from 0.
class Statement
{
public:
    Statement(sqlite3 *db, const QByteArray &sql);
    Statement(sqlite3 *db, const char *sql) : Statement(db, QByteArray(sql)) {}
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool isPrepared() const { return m_stmt != nullptr; }
    // The last result code: SQLITE_OK after a good prepare, SQLITE_ROW or
    // SQLITE_DONE after a good step, an error code otherwise.
    int code() const { return m_rc; }

    // Makes a statement that has run ready for new values and another run.
    void reset();
    void bindText(int index, const QString &value);
    void bindInt(int index, qint64 value);
    void bindNull(int index);

    // Steps once; true for a row (step()) or for completion (run()).
    bool step();
    bool run();
    bool isDone() const;

    int columnCount() const;
    const char *columnName(int column) const;
    const char *columnDeclType(int column) const;
    qint64 columnInt(int column) const;
    QString columnText(int column) const;
    // The column's UTF-8 bytes, valid until the next step.
    const char *columnUtf8(int column, int *bytes) const;
    bool columnIsNull(int column) const;

    QString errorMessage() const;
    sqlite3_stmt *handle() const { return m_stmt; }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    int m_rc = 0;
};
