#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The instruction data as its text sources in db/ hold it: main/*.txt (the
// records of Main, in file and line order) and command_types.txt (the
// category codes). The same reader serves the build of Main.mdb and the
// update of an existing one.
namespace InstructionData {

// The fields of Main in the order of the table, without the row identity.
inline constexpr int kMainFieldCount = 8;
inline constexpr const char *kMainFields[kMainFieldCount] = {
    "FORMAT",           "CMD_TYPE",    "NAME",          "FUNCTION",
    "OPERATOR_CONTENT", "BYTE_NUMBER", "MACHINE_CYCLE", "USE_DIRECTION"};
// Positions of the two whole-number fields in kMainFields.
inline constexpr int kByteNumber = 5;
inline constexpr int kMachineCycle = 6;

struct MainRecord
{
    QString origin;                  // file:line, for messages
    QString values[kMainFieldCount]; // empty: no value
    // FORMAT: the key that names a shipped record across versions of the data.
    const QString &key() const { return values[0]; }
};

struct Category
{
    QString code, name;
};

struct Set
{
    QList<MainRecord> main;
    QList<Category> categories;
};

// Reads dir/main/*.txt and dir/command_types.txt; dir may be a resource
// path. False with *error saying where the sources are wrong.
bool read(const QString &dir, Set *set, QString *error);

// A short fingerprint of a record's texts, equal for equal texts. An absent
// value and an empty one count as the same.
QByteArray digest(const QString (&values)[kMainFieldCount]);
QByteArray digest(const Category &category);

} // namespace InstructionData
