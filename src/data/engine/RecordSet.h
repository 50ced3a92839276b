#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

#include "data/engine/RecordStore.h"

class Statement;

// The records of one record source (a table name or a query text), read at once
// so that the count is always exact, with at most one current record.
// Records are written back by their row identity: a table is read with it, and
// a query text runs exactly as it stands, its records writable when the engine
// traces every column to one table and one column is that table's row identity
// (Main's ID); any other query is read-only.
class RecordSet : public QObject
{
    Q_OBJECT
public:
    enum Kind { TableType, Dynaset };

    explicit RecordSet(QObject *parent = nullptr);
    ~RecordSet() override;

    void setDatabasePath(const QString &path) { m_path = path; }
    QString databasePath() const { return m_path; }
    void setRecordSource(const QString &source) { m_source = source; }
    QString recordSource() const { return m_source; }
    void setKind(Kind kind) { m_kind = kind; }
    // Keeps other programs out of the file while the record set is open.
    void setExclusive(bool exclusive) { m_exclusive = exclusive; }

    // (Re)opens the source; the first record, if any, becomes current. On failure
    // the records read before are kept and errorMessage() says why.
    bool refresh();
    bool isOpen() const { return m_open; }

    int recordCount() const { return m_rows.size(); }
    // The current row, or -1 before the first or past the last record.
    int currentRow() const { return m_current; }
    bool hasCurrent() const { return m_current >= 0; }
    bool isEOF() const { return m_eof; }

    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    void moveTo(int row);

    QStringList fieldNames() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    int fieldIndex(const QString &name) const; // without regard to case; -1 if absent
    bool isNumericField(int field) const { return m_numeric.value(field); }

    // Text of a field; an empty string for NULL.
    QString text(int row, int field) const;
    // The record's row identity; -1 for a row of a query that reads none.
    qint64 rowId(int row) const;
    bool isNull(int row, int field) const;
    QString currentText(int field) const
    {
        return hasCurrent() ? text(m_current, field) : QString();
    }

    bool isUpdatable() const { return !m_table.isEmpty(); }
    // Updatable, and the file takes writes.
    bool isWritable() const;
    // Why the records could not be changed, in words for the user; empty when
    // they can. Asks the file system, so it is meant for the moment the user
    // asks to begin editing rather than for every record shown.
    QString whyNotEditable() const;

    // Writes texts into fields of the current record. A text a number field
    // cannot hold is refused with the field's name in the message; nothing is
    // written then. An empty text stores no value. A record that no longer
    // exists in the file (deleted through another view) refuses the write and
    // is remembered as gone.
    struct Change
    {
        int field;
        QString text;
    };
    bool updateCurrent(const std::vector<Change> &changes,
                       const QHash<QString, QString> &displayNames = {});
    // The current record was found deleted from the file by a write.
    bool isCurrentGone() const;
    // Appends a record with no field set (each takes the table's default).
    bool addNew();
    bool deleteCurrent();
    // Makes current the first record meeting an SQL condition on the source's
    // fields, such as "Code='SC'"; false when none does (the position stays).
    bool findFirst(const QString &criteria);

    QString errorMessage() const { return m_error; }
    // The last failure was the file's (missing, held by another program,
    // damaged, unreadable) rather than the statement's.
    bool failedOnFile() const { return m_fileFailed; }

signals:
    void repositioned();
    void aboutToReset();
    void reset();             // the records were read anew
    void rowChanged(int row); // one record was written
    void rowAppended(int row);

private:
    // What a statement's rows are: their fields, and where the row identity is.
    struct Shape
    {
        QStringList fields;
        QList<bool> numeric;
        int firstField = 0;   // columns before it are no fields
        int rowidColumn = -1; // -1: the rows cannot be traced to records of a table
        QString table;
    };
    // Each sets m_error when it fails; none runs without the program's connection.
    bool hasConnection();
    void noteError(int sqliteCode);
    bool prepared(const Statement &st);
    bool execute(const QString &sql); // a statement that returns no rows
    bool refuseAsGone(const QString &why);
    bool ensureOpen();
    QString selectSql() const;
    Shape shapeOf(const Statement &st) const;
    bool readRows(const QString &sql, RecordStore *rows, Shape *shape);
    bool rereadRow(int row);
    void setCurrent(int row);
    void releaseLock();

    QString m_path;
    QString m_source;
    Kind m_kind = Dynaset;
    bool m_exclusive = false;
    bool m_holdsLock = false;
    bool m_open = false;
    QString m_table;
    QString m_rowidName;
    QString m_error;
    bool m_fileFailed = false;

    // Fields are kept as the UTF-8 bytes SQLite hands out and decoded only when
    // asked for: the grid decodes the records on screen, the boxes the current one.
    QStringList m_fields;
    QList<bool> m_numeric;
    RecordStore m_rows;
    int m_current = -1;
    QSet<qint64> m_gone; // rowids found deleted from the file since the last read
    bool m_eof = true;
};
