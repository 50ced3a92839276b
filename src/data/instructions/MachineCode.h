#pragma once

#include <QList>
#include <QString>

// The encoding an instruction record states in the machine-code line of its
// usage notes: "机器码：E5H direct", "机器码：11101rrr（E8H～EFH），rrr为寄存器号0～7。",
// "机器码：a10a9a8 00001（01H、21H、…、E1H） a7～a0". The line gives the opcode,
// as a fixed byte or as a bit pattern whose letters the form's registers or
// address fill, and then names the bytes that follow it in their order.
namespace MachineCode {

// A byte after the opcode, as the line names it.
enum class Field {
    Direct,   // direct
    Data,     // data: an 8-bit immediate
    Rel,      // rel
    Bit,      // bit
    AddrHigh, // addr15～8
    AddrLow,  // addr7～0
    DataHigh, // data15～8
    DataLow,  // data7～0
    PageLow,  // a7～a0: the low byte of an 11-bit address
};

// Which of two bytes of one kind is which operand: 源direct, 目的direct.
enum class Role { Any, Source, Destination };

struct Operand
{
    Field field;
    Role role = Role::Any;
};

struct Encoding
{
    int fixedBits = 0; // the opcode's fixed bits, within fixedMask
    int fixedMask = 0;
    bool hasRegister = false; // rrr in bits 2..0 select R0..R7
    bool hasIndirect = false; // i in bit 0 selects @R0 or @R1
    bool hasPage = false;     // a10a9a8 in bits 7..5 of an 11-bit address
    QList<Operand> operands;  // the bytes after the opcode, in their order

    int length() const { return 1 + int(operands.size()); }
    // Every opcode the pattern stands for, ascending.
    QList<int> opcodes() const;
};

// Finds the machine-code line among the lines of a record's usage notes and
// gives its text after "机器码：". False when the notes hold no such line.
bool findLine(const QString &usageNotes, QString *line);

// Reads the code at the start of a line's text; an explanation after it (after
// "，" or "。", or any word that names no byte) is no part of it. False with
// *why, in words for the user, when the code cannot be read.
bool parse(const QString &line, Encoding *encoding, QString *why);

// The name a line gives a field, for messages: "direct", "a7～a0".
QString fieldName(Field field);

} // namespace MachineCode
