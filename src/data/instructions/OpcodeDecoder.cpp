/*
 * Turns typed machine code into listed instructions. parse reads the text into bytes and an
 * optional start address, and stops at the first bad word with a message and no bytes. decode then
 * walks those bytes through an OpcodeMap, making one Line per instruction, per unused opcode or
 * for a tail cut short. operandText renders each operand from the byte offsets the map records.
 * byteText and wordText give every number in assembler form, and listing lays out one Line.
 */
#include "data/instructions/OpcodeDecoder.h"

#include "data/instructions/OpcodeMap.h"

#include <QRegularExpression>
#include <QStringList>

namespace OpcodeDecoder {

namespace {

// Uppercases the padded hex and adds a leading 0 when it starts with a letter. For example, 0xF0
// with 2 digits gives "F0", then "0F0H"; 0x30 gives "30H".
QString hex(int value, int digits)
{
    const QString h = QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
    return (h[0].isLetter() ? QStringLiteral("0") : QString()) + h + QLatin1Char('H');
}

bool isHexDigits(const QString &s)
{
    // Rejecting the empty string makes a bare "0x" an error, since it is left with no digits.
    if (s.isEmpty())
        return false;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return false;
    }
    return true;
}

// The word as typed, shortened for a message.
QString quoted(const QString &word)
{
    // Longer words keep their first 16 characters plus an ellipsis, so a pasted block cannot swamp
    // the message.
    constexpr int kLongest = 16;
    return QStringLiteral("“%1”").arg(word.size() > kLongest ? word.left(kLongest) + QChar(0x2026)
                                                             : word);
}

// at is the opcode's index in b and offsets count from it. decode checks that the whole
// instruction is present first, so every offset read here is inside b.
QString operandText(const OpcodeMap::Operand &o, const QByteArray &b, int at, int opcode, int next)
{
    using Op = OpcodeMap::Operand;
    auto byte = [&](int offset) { return quint8(b[at + offset]); };
    switch (o.kind) {
    case Op::Fixed:
        return o.text;
    case Op::Direct:
    case Op::Bit:
        return byteText(byte(o.byte));
    case Op::InvertedBit:
        return QLatin1Char('/') + byteText(byte(o.byte));
    case Op::Data:
        return QLatin1Char('#') + byteText(byte(o.byte));
    case Op::Data16:
        return QLatin1Char('#') + wordText((byte(o.byte) << 8) | byte(o.low));
    case Op::Addr16:
        return wordText((byte(o.byte) << 8) | byte(o.low));
    case Op::Addr11:
        // The 2 KB block of the next instruction, the page from the opcode's top bits.
        return wordText((next & 0xF800) | (((opcode >> 5) & 7) << 8) | byte(o.low));
    case Op::Rel:
        // The offset is signed and taken from the following instruction. For example, next =
        // 0x0102 and byte 0xFE (-2) gives 0x0100, and next = 0x0001 with -2 wraps to 0xFFFF.
        return wordText((next + qint8(byte(o.byte))) & 0xFFFF);
    }
    // Reached only if kind holds a value outside the enum; the written text is used then.
    return o.text;
}

} // namespace

QString byteText(int value)
{
    return hex(value & 0xFF, 2);
}

QString wordText(int value)
{
    return hex(value & 0xFFFF, 4);
}

Input parse(const QString &text)
{
    Input in;
    QString rest = text.trimmed();
    // The address may be written as 0x0100, 0100H or 100, followed by an ASCII or full-width
    // colon. Without a colon, the whole text is bytes and start stays 0.
    static const QRegularExpression address(
        QStringLiteral("^(?:0[xX])?([0-9A-Fa-f]+)[Hh]?\\s*[:：]"));
    if (const auto m = address.match(rest); m.hasMatch()) {
        bool ok = false;
        const uint start = m.captured(1).toUInt(&ok, 16);
        // toUInt fails on digits too long for a uint, so an overlong address lands here as well as
        // one above FFFF.
        if (!ok || start > 0xFFFF) {
            in.error =
                QStringLiteral("起始地址 %1 超出了 0000H～FFFFH。").arg(quoted(m.captured(1)));
            return in;
        }
        in.start = int(start);
        rest = rest.mid(m.capturedLength());
    }
    static const QRegularExpression separators(QStringLiteral("[\\s,，]+"));
    // Words are split at blanks and at ASCII or full-width commas. A 0x prefix or an H suffix
    // marks one number of at most 0FFH; any other word is read as digit pairs.
    for (const QString &word : rest.split(separators, Qt::SkipEmptyParts)) {
        QString digits = word;
        bool number = false; // written as one number: 0F0H, 0xF0
        if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
            digits.remove(0, 2);
            number = true;
        } else if (digits.endsWith(QLatin1Char('H'), Qt::CaseInsensitive) && digits.size() > 1) {
            digits.chop(1);
            number = true;
        }
        if (!isHexDigits(digits)) {
            in.error = QStringLiteral("%1 不是十六进制数：机器码只能由 0～9 和 A～F 组成，"
                                      "每个字节两位，如 85 30 40。")
                           .arg(quoted(word));
            in.bytes.clear();
            return in;
        }
        if (number) {
            bool ok = false;
            const uint v = digits.toUInt(&ok, 16);
            if (!ok || v > 0xFF) {
                in.error = QStringLiteral("%1 超出了一个字节（00H～0FFH）。").arg(quoted(word));
                in.bytes.clear();
                return in;
            }
            in.bytes.append(char(v));
            continue;
        }
        // A single digit is allowed as one byte ("5" gives 05). "853040" gives 85 30 40, but
        // "85304" is refused.
        if (digits.size() > 1 && digits.size() % 2 != 0) {
            in.error = QStringLiteral("%1 有奇数个十六进制位，无法分成字节：每个字节两位。")
                           .arg(quoted(word));
            in.bytes.clear();
            return in;
        }
        // Every character has passed isHexDigits, so each pair converts and the ignored status
        // flag cannot report failure.
        for (qsizetype i = 0; i < digits.size(); i += 2)
            in.bytes.append(char(digits.mid(i, 2).toUInt(nullptr, 16)));
    }
    return in;
}

QList<Line> decode(const OpcodeMap &map, const QByteArray &bytes, int start)
{
    QList<Line> lines;
    const int n = int(bytes.size());
    // at moves by a whole instruction, or by one byte for an unused opcode. A truncated
    // instruction ends the loop.
    for (int at = 0; at < n;) {
        Line line;
        // Addresses wrap: with start 0xFFFF, the second byte sits at 0000.
        line.address = (start + at) & 0xFFFF;
        const int opcode = quint8(bytes[at]);
        const OpcodeMap::Entry *e = map.entry(opcode);
        if (!e) {
            line.kind = Line::Unused;
            line.bytes = bytes.mid(at, 1);
            // Named as the machine-code lines name opcodes: A5H.
            line.text =
                QStringLiteral("未使用的操作码 %1H").arg(opcode, 2, 16, QLatin1Char('0')).toUpper();
            lines.append(line);
            ++at;
            continue;
        }
        // The remaining bytes all go into one Truncated line, which keeps the record for its
        // source, and decoding stops there.
        if (n - at < e->length) {
            line.kind = Line::Truncated;
            line.bytes = bytes.mid(at);
            line.text = QStringLiteral("指令不完整：%1 共 %2 个字节，这里只有 %3 个")
                            .arg(e->form())
                            .arg(e->length)
                            .arg(n - at);
            line.source = e->source;
            lines.append(line);
            break;
        }
        line.bytes = bytes.mid(at, e->length);
        line.source = e->source;
        // Both Rel and Addr11 work from the address after this instruction, wrapped to 16 bits.
        const int next = (line.address + e->length) & 0xFFFF;
        QStringList operands;
        for (const OpcodeMap::Operand &o : e->operands)
            operands.append(operandText(o, bytes, at, opcode, next));
        line.text = operands.isEmpty()
                        ? e->mnemonic
                        : e->mnemonic + QLatin1Char(' ') + operands.join(QLatin1Char(','));
        lines.append(line);
        at += e->length;
    }
    return lines;
}

// The line reads as address, bytes, then text, with the bytes left-aligned in eight columns.
QString Line::listing() const
{
    QStringList hexBytes;
    for (char c : bytes)
        hexBytes.append(QStringLiteral("%1").arg(quint8(c), 2, 16, QLatin1Char('0')).toUpper());
    // Room for three bytes, the longest instruction; a longer run just goes on.
    return QStringLiteral("%1  %2  %3")
        .arg(address, 4, 16, QLatin1Char('0'))
        .toUpper()
        .arg(hexBytes.join(QLatin1Char(' ')), -8)
        .arg(text);
}

} // namespace OpcodeDecoder
