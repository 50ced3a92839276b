#pragma once

#include "data/instructions/InstructionData.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// Every version of the instruction data that has been shipped, as digests of
// its records (db/history.txt). It tells, for a record of a user's database,
// whether it still holds the texts of some shipped version, and which record
// that was: the one with the same FORMAT, the key that names a shipped record
// across versions (a category code for CommandType).
//
// The file is a list of lines:
//   version <n> <label>            versions are numbered from 1 in shipping order
//   M <digest> <versions> <FORMAT>  a record of Main as these versions shipped it
//   C <digest> <versions> <Code>    a row of CommandType
// with <versions> a list of numbers and ranges such as 1-3,5.
class DataHistory
{
public:
    // A missing file is an empty history; false with *error for a broken one.
    bool read(const QString &path, QString *error);
    QString text() const;

    int latest() const { return int(m_labels.size()); }
    // The version whose records and categories are exactly those of set; 0 when
    // set was never shipped.
    int versionOf(const InstructionData::Set &set) const;
    // The number that set has as shipped data: its recorded version, or the
    // next one when it has not been recorded yet.
    int numberFor(const InstructionData::Set &set) const;
    // Adds set as the next version unless it is recorded already; returns its number.
    int record(const InstructionData::Set &set, const QString &label);

    enum Table { Main, Categories };
    // The key of the shipped record that had these texts in some version;
    // empty when no version shipped them (a record the user changed or added).
    QString keyOf(Table table, const QByteArray &digest) const;
    // Whether version held a record with this key.
    bool hadKey(Table table, int version, const QString &key) const;
    // The shipped version that accounts for most of these digests (the later
    // one on a tie); 0 when none accounts for any.
    int likeliestVersion(Table table, const QList<QByteArray> &digests) const;

private:
    struct Entry
    {
        QString key;
        QSet<int> versions;
    };
    using Entries = QHash<QByteArray, Entry>; // by digest
    static QHash<QByteArray, QString> digestsOf(const InstructionData::Set &set, Table table);
    bool holdsExactly(int version, Table table, const QHash<QByteArray, QString> &digests) const;

    QStringList m_labels; // version n is m_labels[n - 1]
    Entries m_entries[2];
    QList<QByteArray> m_order[2]; // digests in the order first recorded, for a stable file
};
