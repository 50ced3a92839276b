#pragma once

#include <QString>

struct sqlite3;
struct sqlite3_stmt;

// A short-lived prepared statement on a raw SQLite handle.
// SQLite binds parameters from 1 but reads columns from 0.
class Statement
{
public:
    Statement(sqlite3 *db, const char *sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    void bindText(int index, const QString &value);
    void bindInt(int index, qint64 value);
    void bindNull(int index);

    // Steps once; true for a row (step()) or for completion (run()).
    bool step();
    bool run();

    qint64 columnInt(int column) const;
    QString columnText(int column) const;
    bool columnIsNull(int column) const;

    QString errorMessage() const;

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    int m_rc = 0;
};
