/*
 * Builds a table of all 256 opcodes from the records of table Main. build hands the records, in
 * order, to add. add finds the machine-code line in each record's usage text, has MachineCode
 * parse it, and splits FORMAT into a mnemonic and operands. fit then checks that the line's fields
 * match the form's operands and decides which byte fills which operand. Each opcode the encoding
 * gives is written into its cell, and a record that comes too late for a cell is listed in
 * problems. read loads the records from a database and builds the map the same way.
 */
#include "data/instructions/OpcodeMap.h"

#include "data/engine/QueryCatalogue.h"
#include "data/engine/RecordSet.h"
#include "data/instructions/MachineCode.h"
#include "data/instructions/MainFields.h"

#include <QStringList>
#include <map>

using MachineCode::Field;
using MachineCode::Role;

namespace {

// Records of these categories encode an instruction and must say how; the
// pseudo-operations produce no code of their own.
bool isInstructionCategory(const QString &category)
{
    // Only the first five entries of QueryCatalogue::kCategories count. A record of any other
    // category that has no machine-code line is skipped without a problem.
    for (int i = 0; i < 5; ++i)
        if (category == QString::fromUtf8(QueryCatalogue::kCategories[i]))
            return true;
    return false;
}

QString shownFormat(const QString &format)
{
    const QString f = format.simplified();
    // Whitespace runs collapse to one space. An empty format is shown as a placeholder so the
    // message still names something.
    return f.isEmpty() ? QStringLiteral("（格式为空）") : f;
}

QString shownLine(const QString &line)
{
    constexpr int kLongest = 40;
    // Machine-code lines longer than 40 characters are cut, with an ellipsis, for the message.
    return line.size() > kLongest ? line.left(kLongest) + QChar(0x2026) : line;
}

QString hexByte(int v)
{
    // Unlike byteText, there is no leading 0 before a letter: 0xE5 gives "E5H".
    return QStringLiteral("%1H").arg(v, 2, 16, QLatin1Char('0')).toUpper();
}

// "E5H", "E8H～EFH" for a run, "01H、21H、41H" otherwise.
QString opcodesText(const QList<int> &opcodes)
{
    // A run needs at least three opcodes, each one more than the last, joined by a full-width
    // tilde. {E8..EF} gives "E8H～EFH", but {E8, E9} gives "E8H、E9H".
    bool run = opcodes.size() > 2;
    for (qsizetype i = 1; run && i < opcodes.size(); ++i)
        run = opcodes[i] == opcodes[i - 1] + 1;
    if (run)
        return hexByte(opcodes.first()) + QChar(0xFF5E) + hexByte(opcodes.last());
    QStringList out;
    for (int v : opcodes)
        out.append(hexByte(v));
    return out.join(QChar(0x3001));
}

using Operand = OpcodeMap::Operand;

// What an operand of a form asks of the machine code.
enum class Slot { Fixed, Register, Indirect, Direct, Data, Data16, Addr16, Addr11, Rel, Bit };

// The match is exact and ignores case, so "#data16" never matches "#data". Rn and @Ri keep the
// Fixed kind: their register comes from the opcode, and add writes it in. Any other text, such as
// "A", is a Fixed slot kept as written.
Slot slotOf(const QString &operand, Operand::Kind *kind)
{
    const QString o = operand.toLower();
    static const struct
    {
        const char *text;
        Slot slot;
        Operand::Kind kind;
    } kSlots[] = {
        {"rn", Slot::Register, Operand::Fixed},     {"@ri", Slot::Indirect, Operand::Fixed},
        {"direct", Slot::Direct, Operand::Direct},  {"#data", Slot::Data, Operand::Data},
        {"#data16", Slot::Data16, Operand::Data16}, {"addr16", Slot::Addr16, Operand::Addr16},
        {"addr11", Slot::Addr11, Operand::Addr11},  {"rel", Slot::Rel, Operand::Rel},
        {"bit", Slot::Bit, Operand::Bit},           {"/bit", Slot::Bit, Operand::InvertedBit},
    };
    for (const auto &s : kSlots)
        if (o == QLatin1String(s.text)) {
            *kind = s.kind;
            return s.slot;
        }
    *kind = Operand::Fixed;
    return Slot::Fixed;
}

// offset is counted from the opcode, so 1 is the first byte after it. role is the mark the
// machine-code line puts on that byte.
struct Byte
{
    int offset;
    Role role;
};

// The bytes of one kind given to the operands of that kind: 目的 to the first
// (the destination is written first), 源 to the last, the others in order.
bool assignBytes(const QList<int> &places, const QList<Byte> &bytes, const QString &slotName,
                 const QString &fieldName, QList<Operand> *operands, QString *why)
{
    // The number of bytes and the number of operands must match exactly before any byte is given
    // out.
    if (places.size() > bytes.size()) {
        *why = QStringLiteral("指令格式中的 %1 在机器码行中没有对应的字节").arg(slotName);
        return false;
    }
    if (bytes.size() > places.size()) {
        *why = QStringLiteral("机器码行中的 %1 在指令格式中没有对应的操作数").arg(fieldName);
        return false;
    }
    QList<bool> taken(places.size(), false);
    auto give = [&](int slot, int offset) {
        if (taken[slot]) {
            *why = QStringLiteral("机器码行中的两个 %1 都标为“源”或都标为“目的”").arg(fieldName);
            return false;
        }
        taken[slot] = true;
        (*operands)[places[slot]].byte = offset;
        return true;
    };
    // Marked bytes go first. With a single operand, a Destination byte and a Source byte both aim
    // at slot 0, and the second gets the "both marked" error.
    for (const Byte &b : bytes)
        if (b.role != Role::Any &&
            !give(b.role == Role::Destination ? 0 : int(places.size()) - 1, b.offset))
            return false;
    // Since the counts are equal and each marked byte took its own slot, the free slots equal the
    // unmarked bytes. The scan therefore always finds one, and give cannot fail here.
    for (const Byte &b : bytes) {
        if (b.role != Role::Any)
            continue;
        int slot = 0;
        while (taken[slot])
            ++slot;
        give(slot, b.offset);
    }
    return true;
}

// The high and low bytes of 16-bit values, pair by pair.
bool assignPairs(const QList<int> &places, const QList<int> &highs, const QList<int> &lows,
                 const QString &slotName, const QString &pairName, QList<Operand> *operands,
                 QString *why)
{
    // The i-th high byte pairs with the i-th low byte, in the order the line lists them.
    if (highs.size() != lows.size()) {
        *why = QStringLiteral("机器码行中的 %1 应成对出现").arg(pairName);
        return false;
    }
    if (places.size() > highs.size()) {
        *why = QStringLiteral("指令格式中的 %1 在机器码行中没有对应的字节").arg(slotName);
        return false;
    }
    if (highs.size() > places.size()) {
        *why = QStringLiteral("机器码行中的 %1 在指令格式中没有对应的操作数").arg(pairName);
        return false;
    }
    // For addr11, fit passes the PageLow offsets as both highs and lows, so byte and low are the
    // same offset and operandText reads only low.
    for (qsizetype i = 0; i < places.size(); ++i) {
        (*operands)[places[i]].byte = highs[i];
        (*operands)[places[i]].low = lows[i];
    }
    return true;
}

bool bothOrNeither(bool inFormat, bool inCode, const char *formatName, const char *codeName,
                   QString *why)
{
    // why is written only on a mismatch, so it keeps the first reason once an earlier check has
    // failed.
    if (inFormat && !inCode)
        *why = QStringLiteral("指令格式中有 %1，机器码行中却没有 %2")
                   .arg(QLatin1String(formatName), QLatin1String(codeName));
    else if (inCode && !inFormat)
        *why = QStringLiteral("机器码行中有 %1，指令格式中却没有 %2")
                   .arg(QLatin1String(codeName), QLatin1String(formatName));
    return inFormat == inCode;
}

// Fills the form's operands with the bytes the line names; false with *why when
// the line and the form do not describe the same instruction.
bool fit(const QStringList &formOperands, const MachineCode::Encoding &e, QList<Operand> *operands,
         QString *why)
{
    // Each form operand becomes an Operand, and its index is recorded under its slot. Operands of
    // the Fixed slot receive no bytes and keep byte 0.
    operands->clear();
    std::map<Slot, QList<int>> places;
    bool wantsRegister = false, wantsIndirect = false;
    for (qsizetype k = 0; k < formOperands.size(); ++k) {
        Operand o;
        o.text = formOperands[k];
        const Slot slot = slotOf(o.text, &o.kind);
        wantsRegister = wantsRegister || slot == Slot::Register;
        wantsIndirect = wantsIndirect || slot == Slot::Indirect;
        places[slot].append(int(k));
        operands->append(o);
    }
    // Rn, @Ri and addr11 take their bits from the opcode itself, so the form and the line must
    // both have them or both lack them.
    if (!bothOrNeither(wantsRegister, e.hasRegister, "Rn", "rrr", why) ||
        !bothOrNeither(wantsIndirect, e.hasIndirect, "@Ri", "i", why) ||
        !bothOrNeither(!places[Slot::Addr11].isEmpty(), e.hasPage, "addr11", "a10a9a8", why))
        return false;

    // The j-th field of the line is the byte at offset j + 1.
    std::map<Field, QList<Byte>> bytes;
    for (qsizetype j = 0; j < e.operands.size(); ++j)
        bytes[e.operands[j].field].append({int(j) + 1, e.operands[j].role});
    auto offsets = [&](Field f) {
        QList<int> out;
        for (const Byte &b : bytes[f])
            out.append(b.offset);
        return out;
    };
    using MachineCode::fieldName;
    // The && chain stops at the first failure, so why names that mismatch only.
    return assignBytes(places[Slot::Direct], bytes[Field::Direct], QStringLiteral("direct"),
                       fieldName(Field::Direct), operands, why) &&
           assignBytes(places[Slot::Data], bytes[Field::Data], QStringLiteral("#data"),
                       fieldName(Field::Data), operands, why) &&
           assignBytes(places[Slot::Rel], bytes[Field::Rel], QStringLiteral("rel"),
                       fieldName(Field::Rel), operands, why) &&
           assignBytes(places[Slot::Bit], bytes[Field::Bit], QStringLiteral("bit"),
                       fieldName(Field::Bit), operands, why) &&
           assignPairs(places[Slot::Data16], offsets(Field::DataHigh), offsets(Field::DataLow),
                       QStringLiteral("#data16"), QStringLiteral("data15～8 和 data7～0"), operands,
                       why) &&
           assignPairs(places[Slot::Addr16], offsets(Field::AddrHigh), offsets(Field::AddrLow),
                       QStringLiteral("addr16"), QStringLiteral("addr15～8 和 addr7～0"), operands,
                       why) &&
           assignPairs(places[Slot::Addr11], offsets(Field::PageLow), offsets(Field::PageLow),
                       QStringLiteral("addr11"), fieldName(Field::PageLow), operands, why);
}

} // namespace

// Operands are joined by a comma with no space. After add, register operands hold concrete names
// such as R3.
QString OpcodeMap::Entry::form() const
{
    QStringList texts;
    for (const Operand &o : operands)
        texts.append(o.text);
    return texts.isEmpty() ? mnemonic : mnemonic + QLatin1Char(' ') + texts.join(QLatin1Char(','));
}

OpcodeMap::OpcodeMap() = default;

// Records go in one at a time and in order, which is why an earlier record keeps an opcode it
// shares with a later one.
OpcodeMap OpcodeMap::build(const QList<OpcodeSource> &sources)
{
    OpcodeMap map;
    map.m_sources = sources;
    for (int i = 0; i < int(sources.size()); ++i)
        map.add(i);
    return map;
}

void OpcodeMap::note(Problem::Kind kind, int source, const QString &text)
{
    m_problems.append({kind, source, text});
}

// Every failure is logged as a problem and leaves the map untouched for this record. Only a record
// that passes every check gets opcodes.
void OpcodeMap::add(int i)
{
    const OpcodeSource &s = m_sources[i];
    const QString format = shownFormat(s.format);
    QString line;
    if (!MachineCode::findLine(s.usage, &line)) {
        if (isInstructionCategory(s.category))
            note(
                Problem::Unreadable, i,
                QStringLiteral("未能识别“%1”的机器码：使用说明中没有“机器码：”一行。").arg(format));
        return;
    }
    MachineCode::Encoding e;
    QString why;
    const QString simplified = s.format.simplified();
    // The first word is the mnemonic. All spaces are then removed from the rest before splitting
    // at commas, so "MOV  A, @Ri" gives "MOV" and ["A", "@Ri"].
    const QString mnemonic = simplified.section(QLatin1Char(' '), 0, 0);
    QStringList formOperands;
    const QString operandText = simplified.section(QLatin1Char(' '), 1).remove(QLatin1Char(' '));
    if (!operandText.isEmpty())
        formOperands = operandText.split(QLatin1Char(','));
    QList<Operand> operands;
    if (mnemonic.isEmpty())
        why = QStringLiteral("指令格式是空的");
    // An empty mnemonic sets why first, so parse and fit are skipped and the message gives that
    // reason.
    if (!why.isEmpty() || !MachineCode::parse(line, &e, &why) ||
        !fit(formOperands, e, &operands, &why)) {
        note(Problem::Unreadable, i,
             QStringLiteral("未能识别“%1”的机器码行“%2”：%3。").arg(format, shownLine(line), why));
        return;
    }
    // A zero count means the record gives none, so there is nothing to compare.
    if (s.bytes > 0 && s.bytes != e.length())
        note(Problem::LengthMismatch, i,
             QStringLiteral("“%1”的字节数是 %2，而它的机器码行写出了 %3 个字节；"
                            "解码按机器码行计算。")
                 .arg(format)
                 .arg(s.bytes)
                 .arg(e.length()));

    std::map<int, QList<int>> taken; // earlier record -> the opcodes it holds
    bool placed = false;
    for (int opcode : e.opcodes()) {
        Entry &cell = m_entries[opcode];
        // A held cell keeps its earlier record. The later one is added to alsoClaimedBy and
        // grouped by the earlier record for a single message.
        if (cell.source >= 0) {
            cell.alsoClaimedBy.append(i);
            taken[cell.source].append(opcode);
            continue;
        }
        cell.source = i;
        cell.mnemonic = mnemonic;
        cell.operands = operands;
        cell.length = e.length();
        // The register number comes from the opcode's low bits: 0xEB & 7 = 3 gives R3, and 0xE7 &
        // 1 = 1 gives @R1.
        for (Operand &o : cell.operands) {
            Operand::Kind kind;
            const Slot slot = slotOf(o.text, &kind);
            if (slot == Slot::Register)
                o.text = QStringLiteral("R%1").arg(opcode & 7);
            else if (slot == Slot::Indirect)
                o.text = QStringLiteral("@R%1").arg(opcode & 1);
        }
        placed = true;
    }
    // A record all of whose opcodes were already taken is not counted.
    if (placed)
        ++m_mappedRecords;
    // std::map orders this loop by the earlier record's index, so there is one Duplicate problem
    // per earlier record.
    for (const auto &[earlier, opcodes] : taken)
        note(Problem::Duplicate, i,
             QStringLiteral("“%1”与前面的“%2”都使用操作码 %3，编码表中显示前面的一条。")
                 .arg(format, shownFormat(m_sources[earlier].format), opcodesText(opcodes)));
}

const OpcodeMap::Entry *OpcodeMap::entry(int opcode) const
{
    // Out-of-range values and unclaimed cells both give null, so callers can pass any int.
    if (opcode < 0 || opcode > 0xFF || m_entries[opcode].source < 0)
        return nullptr;
    return &m_entries[opcode];
}

QList<int> OpcodeMap::unusedOpcodes() const
{
    QList<int> out;
    // The list is in ascending order.
    for (int v = 0; v < 256; ++v)
        if (m_entries[v].source < 0)
            out.append(v);
    return out;
}

bool OpcodeMap::read(const QString &databasePath, OpcodeMap *map, QString *error)
{
    RecordSet records;
    records.setDatabasePath(databasePath);
    records.setRecordSource(QStringLiteral("Main"));
    records.setKind(RecordSet::TableType);
    if (!records.refresh()) {
        *error = records.errorMessage();
        return false;
    }
    using namespace MainFields;
    // field[] follows the order of used: format, category, bytes, cycles, usage. That is the order
    // of OpcodeSource after id.
    const int used[] = {kFormat, kCmdType, kByteNumber, kMachineCycle, kUseDirection};
    int field[5];
    for (int k = 0; k < 5; ++k) {
        field[k] = records.fieldIndex(QLatin1String(kNames[used[k]]));
        if (field[k] < 0) {
            *error = QStringLiteral("数据库中缺少字段“%1”。").arg(QLatin1String(kNames[used[k]]));
            return false;
        }
    }
    QList<OpcodeSource> sources;
    sources.reserve(records.recordCount());
    // A count that is not a number reads as 0 through toInt, which OpcodeSource treats as no
    // number given.
    for (int r = 0; r < records.recordCount(); ++r)
        sources.append({records.rowId(r), records.text(r, field[0]), records.text(r, field[1]),
                        records.text(r, field[2]).toInt(), records.text(r, field[3]).toInt(),
                        records.text(r, field[4])});
    *map = build(sources);
    return true;
}
