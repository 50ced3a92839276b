#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class OpcodeMap;

// Machine code back to instructions, through an opcode map: each instruction
// with its real operands, as an assembler would write them.
namespace OpcodeDecoder {

// A run of bytes as the user types it: hex digits in pairs, blanks optional
// ("85 30 40", "853040", "85H,30H,40H"), with an optional start address in
// front ("0100: 80 FE").
struct Input
{
    int start = 0;
    QByteArray bytes;
    QString error; // in words for the user; no bytes then
};
Input parse(const QString &text);

struct Line
{
    enum Kind {
        Instruction,
        Unused,   // an opcode no record gives: one byte
        Truncated // the run ends inside an instruction: the bytes left
    };
    Kind kind = Instruction;
    int address = 0;
    QByteArray bytes;
    QString text;    // the instruction ("MOV 40H,30H"), or what is wrong
    int source = -1; // the record of an instruction, as the map's sources()

    // The line as listed: address, bytes, text.
    QString listing() const;
};

// The instructions of the bytes placed at start (addresses wrap at 64 KB).
QList<Line> decode(const OpcodeMap &map, const QByteArray &bytes, int start);

// Numbers as assemblers write them: hex with H, a 0 in front of a letter.
QString byteText(int value); // 30H, 0F0H
QString wordText(int value); // 0100H, 0F000H

} // namespace OpcodeDecoder
