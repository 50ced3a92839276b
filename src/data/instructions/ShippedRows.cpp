/*
 * Writes instruction-data records into rows of tables Main and CommandType through prepared
 * statements. The Main column lists come from MainFields::joined, so the parameter order is the
 * order of kNames and of a record's values. On failure, the message is prefixed with the record's
 * origin or the category's code.
 */
#include "data/instructions/ShippedRows.h"

#include "data/engine/Statement.h"

#include <sqlite3.h>

namespace ShippedRows {

namespace {

using MainFields::kCount;

// Binds the record's values to parameters first .. first + 7.
bool bindRecord(Statement &st, int first, const InstructionData::MainRecord &r, QString *error)
{
    // Empty values are stored as NULL. BYTE_NUMBER and MACHINE_CYCLE must parse as whole numbers
    // and are bound as integers, and every other field is bound as text.
    for (int i = 0; i < kCount; ++i) {
        const QString &value = r.values[i];
        if (value.isEmpty()) {
            st.bindNull(first + i);
        } else if (i == MainFields::kByteNumber || i == MainFields::kMachineCycle) {
            bool ok = false;
            const qint64 n = value.toLongLong(&ok);
            // A count that is not a whole number stops the record before anything is run, and the
            // message names the origin and the field.
            if (!ok) {
                *error =
                    r.origin + ": " + MainFields::kNames[i] + " is not a whole number: " + value;
                return false;
            }
            st.bindInt(first + i, n);
        } else {
            st.bindText(first + i, value);
        }
    }
    return true;
}

bool run(Statement &st, const QString &origin, QString *error)
{
    if (st.run())
        return true;
    *error = origin.isEmpty() ? st.errorMessage() : origin + ": " + st.errorMessage();
    return false;
}

} // namespace

bool insert(sqlite3 *db, const InstructionData::MainRecord &record, QString *error)
{
    // The statement is built once: eight columns and eight placeholders, one "?" plus seven ",?".
    // ID is not listed, so the database gives the new row its own.
    static const QByteArray sql = "INSERT INTO Main (" + MainFields::joined(", ") + ") VALUES (?" +
                                  QByteArray(",?").repeated(kCount - 1) + ")";
    Statement st(db, sql);
    return bindRecord(st, 1, record, error) && run(st, record.origin, error);
}

bool update(sqlite3 *db, qint64 id, const InstructionData::MainRecord &record, QString *error)
{
    static const QByteArray sql =
        "UPDATE Main SET " + MainFields::joined(", ", "=?") + " WHERE ID=?";
    Statement st(db, sql);
    if (!bindRecord(st, 1, record, error))
        return false;
    // The ID comes after the eight SET parameters, at index 9.
    st.bindInt(kCount + 1, id);
    return run(st, record.origin, error);
}

bool insert(sqlite3 *db, const InstructionData::Category &category, QString *error)
{
    Statement st(db, "INSERT INTO CommandType (Code, Name) VALUES (?, ?)");
    st.bindText(1, category.code);
    st.bindText(2, category.name);
    return run(st, category.code, error);
}

bool update(sqlite3 *db, const QString &code, const InstructionData::Category &category,
            QString *error)
{
    // The old code picks the row and the new code replaces it, so this can rename a category.
    Statement st(db, "UPDATE CommandType SET Code=?, Name=? WHERE Code=?");
    st.bindText(1, category.code);
    st.bindText(2, category.name);
    st.bindText(3, code);
    return run(st, category.code, error);
}

} // namespace ShippedRows
