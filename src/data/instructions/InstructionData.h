#pragma once

#include "data/instructions/MainFields.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The instruction data as its text sources in db/ hold it: main/*.txt (the
// records of Main, in file and line order) and command_types.txt (the
// category codes). The same reader serves the build of Main.mdb and the
// update of an existing one.
namespace InstructionData {

using MainFields::kCount;

struct MainRecord
{
    QString origin;         // file:line, for messages
    QString values[kCount]; // in the order of MainFields; empty: no value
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
QByteArray digest(const QString (&values)[kCount]);
QByteArray digest(const Category &category);

} // namespace InstructionData
