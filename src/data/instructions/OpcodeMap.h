#pragma once

#include <QList>
#include <QString>
#include <array>

// One record of Main as the opcode map reads it.
struct OpcodeSource
{
    qint64 id = -1; // the record's row identity
    QString format, category;
    int bytes = 0, cycles = 0; // 0 where the record gives no number
    QString usage;
};

// The 256 opcodes of the 8051 as the machine-code lines of the records
// describe them: the record each opcode belongs to, the form it encodes with
// its registers filled in, and which bytes after it fill which operand. Built
// from the records alone, so that a corrected line shows in the map.
class OpcodeMap
{
public:
    // How an instruction's bytes fill one operand of its form. Offsets count
    // from the opcode (the first byte after it is 1).
    struct Operand
    {
        enum Kind { Fixed, Direct, Bit, InvertedBit, Data, Data16, Addr16, Addr11, Rel };
        Kind kind = Fixed;
        QString text; // a fixed operand as written: "A", "R3", "@R1", "C"
        int byte = 0; // the operand's byte; the high byte of a 16-bit value
        int low = 0;  // the low byte of a 16-bit value or of an 11-bit address
    };

    struct Entry
    {
        int source = -1; // index of the record in sources(); -1: the opcode is unused
        QString mnemonic;
        QList<Operand> operands;
        int length = 1;
        QList<int> alsoClaimedBy; // further records whose lines give this opcode

        // The form the opcode encodes, as FORMAT writes it: "MOV A,R3", "AJMP addr11".
        QString form() const;
    };

    // Something about the records that the map cannot show, named for the user.
    struct Problem
    {
        enum Kind { Unreadable, Duplicate, LengthMismatch };
        Kind kind;
        int source; // the record concerned (of a duplicate, the later one)
        QString text;
    };

    OpcodeMap();

    // The map of these records, in their order: where two records claim an
    // opcode, the earlier one keeps it.
    static OpcodeMap build(const QList<OpcodeSource> &sources);
    // The map of table Main in the database at path; false with *error, in
    // words for the user, when the table cannot be read.
    static bool read(const QString &databasePath, OpcodeMap *map, QString *error);

    // The opcode's entry, or null when no record gives it.
    const Entry *entry(int opcode) const;
    const QList<OpcodeSource> &sources() const { return m_sources; }
    const QList<Problem> &problems() const { return m_problems; }
    QList<int> unusedOpcodes() const;
    // How many records gave at least one opcode.
    int mappedRecords() const { return m_mappedRecords; }

private:
    void add(int source);
    void note(Problem::Kind kind, int source, const QString &text);

    QList<OpcodeSource> m_sources;
    std::array<Entry, 256> m_entries;
    QList<Problem> m_problems;
    int m_mappedRecords = 0;
};
