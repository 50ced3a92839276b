#pragma once

#include "data/instructions/InstructionData.h"

struct sqlite3;

// Writing the records of the instruction data into a database: what the build
// of a new Main.mdb and the update of an existing one share.
namespace ShippedRows {

// A record of Main as a new row; an empty value is stored as no value, the
// two counts as whole numbers.
bool insert(sqlite3 *db, const InstructionData::MainRecord &record, QString *error);
// The row with this ID takes the record's values.
bool update(sqlite3 *db, qint64 id, const InstructionData::MainRecord &record, QString *error);
bool insert(sqlite3 *db, const InstructionData::Category &category, QString *error);
bool update(sqlite3 *db, const QString &code, const InstructionData::Category &category,
            QString *error);

} // namespace ShippedRows
