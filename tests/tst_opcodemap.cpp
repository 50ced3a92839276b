// The opcode map and the hex decoding, without a window: reading the
// machine-code lines of the usage notes, the map the shipped records make,
// the records it names when it cannot place them, the decoding of typed
// bytes, and a round trip through the assembler as31: every form assembled
// with sample operands decodes back to the text it was assembled from.

#include "data/engine/Database.h"
#include "data/instructions/MachineCode.h"
#include "data/instructions/OpcodeDecoder.h"
#include "data/instructions/OpcodeMap.h"
#include "support/As31.h"
#include "support/Fixture.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Category strings compared with OpcodeSource::category. Records in kPseudo are left out of the
// instruction count and are expected to pass through OpcodeMap::build without a problem. kControl
// only sets the category of one test record, and kMove is the default category that record()
// gives.
const QString kMove = QStringLiteral("数据传送类指令");
const QString kControl = QStringLiteral("控制转移类指令");
const QString kPseudo = QStringLiteral("伪操作类指令");

// Writes each value as two upper-case hex digits joined by blanks, so {0xE8, 0xE9} gives "E8 E9",
// which is how the expected opcode columns are written. A value above 0xFF would give more than
// two digits.
QString hexList(const QList<int> &values)
{
    QStringList out;
    for (int v : values)
        out.append(QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper());
    return out.join(' ');
}

// Builds the expected "fields" column from a parsed line's operand bytes. A field gets the source
// or destination mark only when its role is set, so "85H 源direct 目的direct" comes back as "源direct
// 目的direct" while "direct rel" stays unmarked.
QString fieldList(const MachineCode::Encoding &e)
{
    QStringList out;
    for (const MachineCode::Operand &o : e.operands)
        out.append((o.role == MachineCode::Role::Source        ? QStringLiteral("源")
                    : o.role == MachineCode::Role::Destination ? QStringLiteral("目的")
                                                               : QString()) +
                   MachineCode::fieldName(o.field));
    return out.join(' ');
}

// A record whose usage notes begin with the machine-code line, as the shipped ones do.
OpcodeSource record(const QString &format, const QString &line, int bytes = 0,
                    const QString &category = kMove)
{
    // The machine-code line ends in a newline and is followed by a flags line and an example, so
    // findLine must stop at the end of its line. A null line leaves out the marker line
    // altogether, which the "no machine-code line" row relies on; an empty but non-null line would
    // still write the marker.
    OpcodeSource s;
    s.format = format;
    s.category = category;
    s.bytes = bytes;
    s.usage = (line.isNull() ? QString() : QStringLiteral("机器码：") + line + '\n') +
              QStringLiteral("影响标志：无。\n例：NOP");
    return s;
}

// Keeps the problems in the map's own order, so a whole expected list can be compared in one
// QCOMPARE.
QStringList problemTexts(const OpcodeMap &map)
{
    QStringList out;
    for (const OpcodeMap::Problem &p : map.problems())
        out.append(p.text);
    return out;
}

// The decoded lines as "address text", one string per line.
QStringList decoded(const OpcodeMap &map, const QString &input, QString *error = nullptr)
{
    // A refused text carries no bytes (refusesWhatIsNoHex checks this), so a parse error gives no
    // lines here. The error is only written out when the caller passes a pointer.
    const OpcodeDecoder::Input in = OpcodeDecoder::parse(input);
    if (error)
        *error = in.error;
    QStringList out;
    for (const OpcodeDecoder::Line &l : OpcodeDecoder::decode(map, in.bytes, in.start))
        out.append(QStringLiteral("%1 ").arg(l.address, 4, 16, QLatin1Char('0')).toUpper() +
                   l.text);
    return out;
}

} // namespace

// Lets QList<OpcodeSource> be used as a QTest data column in
// recordsTheMapCannotPlaceAreNamed_data.
Q_DECLARE_METATYPE(OpcodeSource)

class TestOpcodeMap : public QObject
{
    Q_OBJECT

private:
    // Holds the built database for the whole run; m_shipped is read from it once in initTestCase,
    // and every test after that only reads it.
    QTemporaryDir m_tmp;
    OpcodeMap m_shipped;
    // Number of shipped records whose category is not kPseudo; the map must place exactly this
    // many.
    int m_instructionRecords = 0;

private slots:
    void initTestCase();
    // Closes the database singleton that initTestCase left open after building and reading the
    // file.
    void cleanupTestCase() { Database::instance().close(); }

    void readsEveryShapeOfLine_data();
    void readsEveryShapeOfLine();
    void findsTheLineAmongTheNotes();
    void shippedRecordsGiveEveryOpcodeButA5();
    void shippedCellsShowTheirForms_data();
    void shippedCellsShowTheirForms();
    void recordsTheMapCannotPlaceAreNamed_data();
    void recordsTheMapCannotPlaceAreNamed();
    void sourceAndDestinationFollowTheLine();
    void decodesWithRealOperands_data();
    void decodesWithRealOperands();
    void listingLinesUpAddressBytesAndText();
    void refusesWhatIsNoHex_data();
    void refusesWhatIsNoHex();
    void anyBytesDecodeWholeAndInOrder();
    void anyTextIsReadOrRefused();
    void assembledFormsDecodeBackToTheirText();
};

void TestOpcodeMap::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    const QString path = m_tmp.filePath("Main.mdb");
    QString error;
    // A failed QVERIFY in initTestCase stops every test, so a map that cannot be read fails the
    // run with the reader's error text.
    BUILD_SHIPPED_DATABASE(path);
    QVERIFY2(OpcodeMap::read(path, &m_shipped, &error), qPrintable(error));
    for (const OpcodeSource &s : m_shipped.sources())
        if (s.category != kPseudo)
            ++m_instructionRecords;
}

void TestOpcodeMap::readsEveryShapeOfLine_data()
{
    // When "opcodes" is empty the line must be refused, and "fields" then only has to appear
    // somewhere in the reason.
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("opcodes"); // empty: the line is refused
    QTest::addColumn<QString>("fields");  // or, for a refused line, part of the reason
    const QString e8 = QStringLiteral("E8 E9 EA EB EC ED EE EF");
    const QString a8 = QStringLiteral("A8 A9 AA AB AC AD AE AF");
    // The shapes the shipped records use.
    QTest::newRow("fixed") << "E5H direct"
                           << "E5"
                           << "direct";
    QTest::newRow("fixed alone") << "00H"
                                 << "00"
                                 << "";
    QTest::newRow("source first") << "85H 源direct 目的direct"
                                  << "85"
                                  << "源direct 目的direct";
    QTest::newRow("data16") << "90H data15～8 data7～0"
                            << "90"
                            << "data15～8 data7～0";
    QTest::newRow("addr16") << "02H addr15～8 addr7～0"
                            << "02"
                            << "addr15～8 addr7～0";
    QTest::newRow("two bytes") << "B5H direct rel"
                               << "B5"
                               << "direct rel";
    QTest::newRow("rrr, explained") << "11101rrr（E8H～EFH），rrr为寄存器号0～7。" << e8 << "";
    QTest::newRow("i, explained") << "1110011i（E6H～E7H），i=0表示R0，i=1表示R1。"
                                  << "E6 E7"
                                  << "";
    QTest::newRow("rrr and a byte") << "10101rrr（A8H～AFH） direct" << a8 << "direct";
    QTest::newRow("rrr and two bytes") << "10111rrr（B8H～BFH） data rel"
                                       << "B8 B9 BA BB BC BD BE BF"
                                       << "data rel";
    QTest::newRow("AJMP") << "a10a9a8 00001（01H、21H、…、E1H） a7～a0"
                          << "01 21 41 61 81 A1 C1 E1"
                          << "a7～a0";
    QTest::newRow("ACALL") << "a10a9a8 10001（11H、31H、…、F1H） a7～a0"
                           << "11 31 51 71 91 B1 D1 F1"
                           << "a7～a0";
    // Explanations written after the code, in the ways an editor may add them.
    QTest::newRow("clause after the bytes")
        << "10101rrr（A8H～AFH） direct，rrr为寄存器号0～7。" << a8 << "direct";
    QTest::newRow("words after a blank") << "1110011i（E6H～E7H） i=0表示R0，i=1表示R1"
                                         << "E6 E7"
                                         << "";
    QTest::newRow("words after a byte") << "E5H direct 其中direct是直接地址"
                                        << "E5"
                                        << "direct";
    QTest::newRow("parentheses after a byte") << "E5H direct（直接地址）"
                                              << "E5"
                                              << "direct";
    QTest::newRow("parentheses without opcodes") << "E4H（累加器清0）"
                                                 << "E4"
                                                 << "";
    // The same in other hands: ASCII marks, other case, a pattern cut in two.
    QTest::newRow("ASCII marks") << "11101rrr (E8H~EFH) direct, rrr: R0~R7" << e8 << "direct";
    QTest::newRow("ASCII tilde") << "90H data15~8 data7~0"
                                 << "90"
                                 << "data15～8 data7～0";
    QTest::newRow("lower case") << "e5h DIRECT"
                                << "E5"
                                << "direct";
    QTest::newRow("leading zero") << "0E5H direct"
                                  << "E5"
                                  << "direct";
    QTest::newRow("pattern in two") << "1110 1rrr direct" << e8 << "direct";
    QTest::newRow("one opcode listed") << "11101rrr（EAH）" << e8 << "";
    // Lines that cannot be read.
    QTest::newRow("empty") << ""
                           << ""
                           << "应以操作码开头";
    QTest::newRow("parentheses first") << "（E5H）"
                                       << ""
                                       << "应以操作码开头";
    QTest::newRow("no opcode") << "MOV A,direct"
                               << ""
                               << "不是操作码";
    QTest::newRow("one digit") << "E5 direct"
                               << ""
                               << "不是操作码";
    QTest::newRow("seven bits") << "1110rrr direct"
                                << ""
                                << "有 7 位";
    QTest::newRow("nine bits") << "111011rrr"
                               << ""
                               << "有 9 位";
    QTest::newRow("rrr in the middle") << "1110r1rr"
                                       << ""
                                       << "rrr 应是操作码的最低 3 位";
    QTest::newRow("i not last") << "111001i1"
                                << ""
                                << "i 应是操作码的最低位";
    QTest::newRow("page letters out of order") << "a9a10a8 00001 a7～a0"
                                               << ""
                                               << "a10a9a8 应依次";
    QTest::newRow("page letters low") << "00001 a10a9a8 a7～a0"
                                      << ""
                                      << "a10a9a8 应依次";
    QTest::newRow("listed opcode outside") << "11101rrr（E0H～E7H）"
                                           << ""
                                           << "E0H 不是";
    QTest::newRow("listed range short") << "11101rrr（E9H～EFH）"
                                        << ""
                                        << "范围";
    QTest::newRow("parenthesis left open") << "11101rrr（E8H～EFH direct"
                                           << ""
                                           << "括号没有配对";
}

void TestOpcodeMap::readsEveryShapeOfLine()
{
    QFETCH(QString, line);
    QFETCH(QString, opcodes);
    QFETCH(QString, fields);
    MachineCode::Encoding e;
    QString why;
    const bool read = MachineCode::parse(line, &e, &why);
    // A refused parse may still have filled some opcodes into e; the failure message prints them
    // so a wrongly accepted line can be seen.
    if (opcodes.isEmpty()) {
        QVERIFY2(!read, qPrintable("read as " + hexList(e.opcodes())));
        QVERIFY2(why.contains(fields), qPrintable(why));
        return;
    }
    QVERIFY2(read, qPrintable(why));
    QCOMPARE(hexList(e.opcodes()), opcodes);
    QCOMPARE(fieldList(e), fields);
}

// The marker may be indented and may use an ASCII colon, and only the text after it up to the end
// of its line is returned. A code mentioned inside an example with "为" does not count as a marker
// line, and a null text finds nothing.
void TestOpcodeMap::findsTheLineAmongTheNotes()
{
    QString line;
    QVERIFY(MachineCode::findLine(
        QStringLiteral("影响标志：P。\n  机器码：E5H direct\n例：MOV A,P1"), &line));
    QCOMPARE(line, QStringLiteral("E5H direct"));
    QVERIFY(MachineCode::findLine(QStringLiteral("机器码: 00H"), &line));
    QCOMPARE(line, QStringLiteral("00H"));
    // An example that mentions the code is no machine-code line.
    QVERIFY(!MachineCode::findLine(QStringLiteral("例：MOV 40H,30H ; 机器码为85H 30H 40H"), &line));
    QVERIFY(!MachineCode::findLine(QString(), &line));
}

void TestOpcodeMap::shippedRecordsGiveEveryOpcodeButA5()
{
    // The shipped records must raise no problems and leave only A5 unused. Together with the
    // checks below, this means every record outside kPseudo is placed.
    QVERIFY2(m_shipped.problems().isEmpty(), qPrintable(problemTexts(m_shipped).join('\n')));
    QCOMPARE(m_shipped.unusedOpcodes(), QList<int>{0xA5});
    QVERIFY(m_instructionRecords > 100);
    QCOMPARE(m_shipped.mappedRecords(), m_instructionRecords);
    for (int op = 0; op < 256; ++op) {
        const OpcodeMap::Entry *e = m_shipped.entry(op);
        if (!e)
            continue;
        const OpcodeSource &s = m_shipped.sources().at(e->source);
        // The cell is the record's own form with its register filled in, its
        // length the record's, its record one of an instruction.
        QString general = e->form();
        // @R0 and @R1 must be replaced first. \bR[0-7]\b also matches the R0 inside "@R0", because
        // "@" is not a word character, and that would turn it into "@Rn" instead of "@Ri". For E8,
        // "MOV A,R0" becomes "MOV A,Rn", which is the record's format.
        general.replace(QRegularExpression("@R[01]\\b"), "@Ri");
        general.replace(QRegularExpression("\\bR[0-7]\\b"), "Rn");
        QCOMPARE(general, s.format);
        QCOMPARE(e->length, s.bytes);
        QVERIFY(s.category != kPseudo);
        QVERIFY(s.id > 0);
        // No second record claims the opcode of any shipped cell.
        QVERIFY(e->alsoClaimedBy.isEmpty());
    }
}

void TestOpcodeMap::shippedCellsShowTheirForms_data()
{
    QTest::addColumn<int>("opcode");
    QTest::addColumn<QString>("form");
    // Each cell shows its concrete form. Every AJMP and ACALL page shares the general addr11 form,
    // rrr opcodes show the register taken from the low bits (DA shows R2), and E6 and E7 show the
    // register chosen by the i bit.
    QTest::newRow("00") << 0x00 << "NOP";
    QTest::newRow("01") << 0x01 << "AJMP addr11";
    QTest::newRow("E1") << 0xE1 << "AJMP addr11";
    QTest::newRow("11") << 0x11 << "ACALL addr11";
    QTest::newRow("F1") << 0xF1 << "ACALL addr11";
    QTest::newRow("02") << 0x02 << "LJMP addr16";
    QTest::newRow("E5") << 0xE5 << "MOV A,direct";
    QTest::newRow("E8") << 0xE8 << "MOV A,R0";
    QTest::newRow("EF") << 0xEF << "MOV A,R7";
    QTest::newRow("E6") << 0xE6 << "MOV A,@R0";
    QTest::newRow("E7") << 0xE7 << "MOV A,@R1";
    QTest::newRow("85") << 0x85 << "MOV direct,direct";
    QTest::newRow("86") << 0x86 << "MOV direct,@R0";
    QTest::newRow("8F") << 0x8F << "MOV direct,R7";
    QTest::newRow("B7") << 0xB7 << "CJNE @R1,#data,rel";
    QTest::newRow("DA") << 0xDA << "DJNZ R2,rel";
    QTest::newRow("A0") << 0xA0 << "ORL C,/bit";
    QTest::newRow("73") << 0x73 << "JMP @A+DPTR";
    QTest::newRow("83") << 0x83 << "MOVC A,@A+PC";
}

void TestOpcodeMap::shippedCellsShowTheirForms()
{
    QFETCH(int, opcode);
    QFETCH(QString, form);
    const OpcodeMap::Entry *e = m_shipped.entry(opcode);
    QVERIFY(e);
    QCOMPARE(e->form(), form);
}

void TestOpcodeMap::recordsTheMapCannotPlaceAreNamed_data()
{
    QTest::addColumn<QList<OpcodeSource>>("sources");
    // The problem texts expected, in the order the map reports them; "cells" lists the placed
    // opcodes in ascending order.
    QTest::addColumn<QStringList>("named"); // each a problem's text, in order
    QTest::addColumn<QString>("cells");     // opcode=form of every used opcode
    const OpcodeSource movDirect = record("MOV A,direct", "E5H direct", 2);
    // A record the map cannot place adds a problem and no cell. The later records in the same list
    // are still placed, as the "misspelt byte" row shows with its 00=NOP.
    QTest::newRow("all readable") << QList<OpcodeSource>{movDirect, record("NOP", "00H", 1)}
                                  << QStringList() << "00=NOP E5=MOV A,direct";
    QTest::newRow("misspelt byte")
        << QList<OpcodeSource>{record("MOV A,direct", "E5H dirct", 2), record("NOP", "00H", 1)}
        << QStringList{"未能识别“MOV A,direct”的机器码行“E5H dirct”：指令格式中的 direct "
                       "在机器码行中没有对应的字节。"}
        << "00=NOP";
    QTest::newRow("no opcode") << QList<OpcodeSource>{record("MOV A,direct", "见下", 2)}
                               << QStringList{"未能识别“MOV A,direct”的机器码行“见下”：“见下”"
                                              "不是操作码，操作码应写成 E5H 或 11101rrr 的样子。"}
                               << "";
    QTest::newRow("a byte the form lacks")
        << QList<OpcodeSource>{record("MOV A,@Ri", "1110011i direct", 1)}
        << QStringList{"未能识别“MOV A,@Ri”的机器码行“1110011i direct”：机器码行中的 direct "
                       "在指令格式中没有对应的操作数。"}
        << "";
    QTest::newRow("register without rrr")
        << QList<OpcodeSource>{record("MOV A,Rn", "E8H", 1)}
        << QStringList{"未能识别“MOV A,Rn”的机器码行“E8H”：指令格式中有 Rn，机器码行中却没有 rrr。"}
        << "";
    QTest::newRow("page bits without addr11")
        << QList<OpcodeSource>{record("LJMP addr16", "a10a9a8 00010 addr15～8 addr7～0", 3,
                                      kControl)}
        << QStringList{"未能识别“LJMP addr16”的机器码行“a10a9a8 00010 addr15～8 addr7～0”："
                       "机器码行中有 a10a9a8，指令格式中却没有 addr11。"}
        << "";
    QTest::newRow("half of a 16-bit value")
        << QList<OpcodeSource>{record("MOV DPTR,#data16", "90H data15～8", 3)}
        << QStringList{"未能识别“MOV DPTR,#data16”的机器码行“90H data15～8”：机器码行中的 "
                       "data15～8 和 data7～0 应成对出现。"}
        << "";
    QTest::newRow("both bytes the source")
        << QList<OpcodeSource>{record("MOV direct,direct", "85H 源direct 源direct", 3)}
        << QStringList{"未能识别“MOV direct,direct”的机器码行“85H 源direct 源direct”："
                       "机器码行中的两个 direct 都标为“源”或都标为“目的”。"}
        << "";
    QTest::newRow("no machine-code line")
        << QList<OpcodeSource>{record("MOV A,direct", QString(), 2)}
        << QStringList{"未能识别“MOV A,direct”的机器码：使用说明中没有“机器码：”一行。"} << "";
    QTest::newRow("pseudo-operation and empty record pass in silence")
        << QList<OpcodeSource>{record("ORG", QString(), 0, kPseudo), OpcodeSource()}
        << QStringList() << "";
    QTest::newRow("empty format")
        << QList<OpcodeSource>{record("", "00H", 1)}
        << QStringList{"未能识别“（格式为空）”的机器码行“00H”：指令格式是空的。"} << "";
    // When an opcode is claimed twice, the earlier record keeps the cell and each later claimant
    // is named, even one identical to the first.
    QTest::newRow("one opcode twice")
        << QList<OpcodeSource>{movDirect, record("XCH A,direct", "E5H direct", 2),
                               record("MOV A,direct", "E5H direct", 2)}
        << QStringList{"“XCH A,direct”与前面的“MOV A,direct”都使用操作码 "
                       "E5H，编码表中显示前面的一条。",
                       "“MOV A,direct”与前面的“MOV A,direct”都使用操作码 E5H，"
                       "编码表中显示前面的一条。"}
        << "E5=MOV A,direct";
    // An overlap over part of a range works the same way: INC A loses EA to the earlier MOV A,Rn,
    // and the repeated MOV A,Rn is named with its whole range E8H～EFH.
    QTest::newRow("a range twice, in part")
        << QList<OpcodeSource>{record("MOV A,Rn", "11101rrr", 1), record("INC A", "EAH", 1),
                               record("MOV A,Rn", "11101rrr（E8H～EFH）", 1)}
        << QStringList{"“INC A”与前面的“MOV A,Rn”都使用操作码 EAH，编码表中显示前面的一条。",
                       "“MOV A,Rn”与前面的“MOV A,Rn”都使用操作码 E8H～EFH，"
                       "编码表中显示前面的一条。"}
        << "E8=MOV A,R0 E9=MOV A,R1 EA=MOV A,R2 EB=MOV A,R3 EC=MOV A,R4 ED=MOV A,R5 EE=MOV "
           "A,R6 EF=MOV A,R7";
    // A byte count that disagrees with the line is reported but does not stop the record being
    // placed; decoding then uses the two bytes the line writes.
    QTest::newRow("length other than the line's")
        << QList<OpcodeSource>{record("MOV A,direct", "E5H direct", 3)}
        << QStringList{"“MOV A,direct”的字节数是 3，而它的机器码行写出了 2 个字节；"
                       "解码按机器码行计算。"}
        << "E5=MOV A,direct";
}

void TestOpcodeMap::recordsTheMapCannotPlaceAreNamed()
{
    QFETCH(QList<OpcodeSource>, sources);
    QFETCH(QStringList, named);
    QFETCH(QString, cells);
    const OpcodeMap map = OpcodeMap::build(sources);
    QCOMPARE(problemTexts(map), named);
    QStringList shown;
    // Walks all 256 opcodes so that the shape of the whole map is compared, including opcodes that
    // should stay empty.
    for (int op = 0; op < 256; ++op)
        if (const OpcodeMap::Entry *e = map.entry(op))
            shown.append(QStringLiteral("%1=").arg(op, 2, 16, QLatin1Char('0')).toUpper() +
                         e->form());
    QCOMPARE(shown.join(' '), cells);
    // Each problem must point back into the input list, so a caller can pick out the record it
    // names.
    for (const OpcodeMap::Problem &p : map.problems())
        QVERIFY(p.source >= 0 && p.source < sources.size());
}

void TestOpcodeMap::sourceAndDestinationFollowTheLine()
{
    // The shipped line writes the source byte first; a line that wrote the
    // destination first would decode the other way round.
    QCOMPARE(decoded(m_shipped, "85 30 40"), QStringList{"0000 MOV 40H,30H"});
    const OpcodeMap flipped =
        OpcodeMap::build({record("MOV direct,direct", "85H 目的direct 源direct", 3)});
    QCOMPARE(decoded(flipped, "85 30 40"), QStringList{"0000 MOV 30H,40H"});
    // Unmarked bytes bind by field name, not by position. With 76, the line's bytes "direct data"
    // are 30 and 40, and they are printed in the form's order #data,direct, giving "MOV #40H,30H".
    const OpcodeMap unmarked = OpcodeMap::build({record("MOV direct,#data", "75H direct data", 3),
                                                 record("MOV #data,direct", "76H direct data", 3)});
    QCOMPARE(decoded(unmarked, "75 30 40 76 30 40"),
             (QStringList{"0000 MOV 30H,#40H", "0003 MOV #40H,30H"}));
}

void TestOpcodeMap::decodesWithRealOperands_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("lines");
    auto row = [](const char *name, const char *input, QStringList lines) {
        QTest::newRow(name) << QString::fromUtf8(input) << lines;
    };
    // Relative targets count from the address after the instruction and wrap at 64 KB. For 0100:
    // 80 FE, 0102 − 2 = 0100. For 80 80, 0002 − 128 gives FF82, and FFFE + 2 + 0 wraps to 0000.
    // For CJNE, B7 0A 05 gives 0003 + 5 = 0008. A byte whose first hex digit is a letter is
    // printed with a leading zero, so F0 prints as 0F0H.
    row("source byte first", "85 30 40", {"0000 MOV 40H,30H"});
    row("without blanks", "853040", {"0000 MOV 40H,30H"});
    row("as numbers", "85H,30H,40H", {"0000 MOV 40H,30H"});
    row("C notation", "0x85 0x30 0x40", {"0000 MOV 40H,30H"});
    row("lower case", "e5 f0", {"0000 MOV A,0F0H"});
    row("several lines", "74 0A\nF5 90", {"0000 MOV A,#0AH", "0002 MOV 90H,A"});
    row("jump to itself", "0100: 80 FE", {"0100 SJMP 0100H"});
    row("address with H", "0100H：80 FE", {"0100 SJMP 0100H"});
    row("back by 128", "0000: 80 80", {"0000 SJMP 0FF82H"});
    row("forward across 64 KB", "FFFE: 80 00", {"FFFE SJMP 0000H"});
    row("bit and rel", "20 00 FD", {"0000 JB 00H,0000H"});
    row("inverted bit", "B0 2B", {"0000 ANL C,/2BH"});
    row("bit to C", "A2 D7", {"0000 MOV C,0D7H"});
    row("register", "DA FE", {"0000 DJNZ R2,0000H"});
    row("three operands", "B7 0A 05", {"0000 CJNE @R1,#0AH,0008H"});
    row("data16", "90 AB CD", {"0000 MOV DPTR,#0ABCDH"});
    row("addr16", "12 12 34", {"0000 LCALL 1234H"});
    // For AJMP and ACALL the target keeps the 2 KB block of the address after the instruction,
    // takes the page from the opcode's top three bits, and the low byte from the operand. From
    // 07FE, the next address 0800 is in the 0800 block, giving 0800H. At F000, opcode 41 is page
    // 2, so F002 gives F210H.
    row("AJMP in its page", "0100: 01 23", {"0100 AJMP 0023H"});
    row("AJMP top page", "0100: E1 FF", {"0100 AJMP 07FFH"});
    row("ACALL", "0000: F1 00", {"0000 ACALL 0700H"});
    row("AJMP from the next block", "07FE: 01 00", {"07FE AJMP 0800H"});
    row("AJMP high block", "F000: 41 10", {"F000 AJMP 0F210H"});
    // An opcode with no cell takes one byte and decoding goes on with the next. A run that ends
    // inside an instruction gives one closing line that names the form and counts the bytes. The
    // single digit "5" is read as byte 05, INC direct, which needs two bytes.
    row("unused opcode", "A5", {"0000 未使用的操作码 A5H"});
    row("unused, then on", "A5 00", {"0000 未使用的操作码 A5H", "0001 NOP"});
    row("run ends inside", "02 12", {"0000 指令不完整：LJMP addr16 共 3 个字节，这里只有 2 个"});
    row("after whole ones", "00 00 85 30",
        {"0000 NOP", "0001 NOP", "0002 指令不完整：MOV direct,direct 共 3 个字节，这里只有 2 个"});
    row("nothing", "   ", {});
    row("address alone", "0100:", {});
    row("one digit", "5", {"0000 指令不完整：INC direct 共 2 个字节，这里只有 1 个"});
}

void TestOpcodeMap::decodesWithRealOperands()
{
    QFETCH(QString, input);
    QFETCH(QStringList, lines);
    QString error;
    QCOMPARE(decoded(m_shipped, input, &error), lines);
    // Every row, including the empty text and the address alone, must parse without an error.
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestOpcodeMap::listingLinesUpAddressBytesAndText()
{
    const OpcodeDecoder::Input in = OpcodeDecoder::parse("0100: 80 FE 85 30 40 00");
    const QList<OpcodeDecoder::Line> lines = OpcodeDecoder::decode(m_shipped, in.bytes, in.start);
    QCOMPARE(lines.size(), 3);
    // A listing line is the address, two blanks, the bytes padded to the width of three bytes, and
    // then the text. Line::source indexes m_shipped.sources(), so the listing can be traced back
    // to its record.
    QCOMPARE(lines[0].listing(), QStringLiteral("0100  80 FE     SJMP 0100H"));
    QCOMPARE(lines[1].listing(), QStringLiteral("0102  85 30 40  MOV 40H,30H"));
    QCOMPARE(lines[2].listing(), QStringLiteral("0105  00        NOP"));
    QCOMPARE(m_shipped.sources().at(lines[1].source).format, QStringLiteral("MOV direct,direct"));
    // byteText and wordText add the H suffix and put a leading zero before a first hex digit that
    // is a letter, as in 0F0H and 0ABCDH.
    QCOMPARE(OpcodeDecoder::byteText(0xF0), QStringLiteral("0F0H"));
    QCOMPARE(OpcodeDecoder::byteText(0x05), QStringLiteral("05H"));
    QCOMPARE(OpcodeDecoder::wordText(0xABCD), QStringLiteral("0ABCDH"));
    QCOMPARE(OpcodeDecoder::wordText(0x0100), QStringLiteral("0100H"));
}

void TestOpcodeMap::refusesWhatIsNoHex_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("reason");
    // The reason quotes the offending word. A 40000-character word is cut to its first sixteen
    // characters and an ellipsis. A number too long for any integer is still reported as beyond a
    // byte. Full-width digits and NUL are not hex, and a second colon makes the rest of the word
    // unreadable.
    QTest::newRow("letter") << "85 G1"
                            << "“G1” 不是十六进制数";
    QTest::newRow("prefix alone") << "0x"
                                  << "“0x” 不是十六进制数";
    QTest::newRow("H alone") << "H"
                             << "“H” 不是十六进制数";
    QTest::newRow("odd digits") << "853"
                                << "“853” 有奇数个十六进制位";
    QTest::newRow("number over a byte") << "1234H"
                                        << "“1234H” 超出了一个字节";
    QTest::newRow("huge number") << "0x123456789ABCDEF0123"
                                 << "超出了一个字节";
    QTest::newRow("address over 64 KB") << "10000: 00"
                                        << "起始地址 “10000” 超出了";
    QTest::newRow("second colon") << "0100: 80:FE"
                                  << "“80:FE” 不是十六进制数";
    QTest::newRow("full-width digits") << "８５ ３０"
                                       << "“８５” 不是十六进制数";
    QTest::newRow("NUL") << QString("85") + QChar(0) + "30"
                         << "不是十六进制数";
    QTest::newRow("a long word") << QString(40000, 'Z') << "“ZZZZZZZZZZZZZZZZ…” 不是十六进制数";
    QTest::newRow("assembler text") << "MOV A,#30H"
                                    << "“MOV” 不是十六进制数";
}

void TestOpcodeMap::refusesWhatIsNoHex()
{
    QFETCH(QString, input);
    QFETCH(QString, reason);
    const OpcodeDecoder::Input in = OpcodeDecoder::parse(input);
    QVERIFY2(in.error.contains(reason), qPrintable(in.error));
    // A refused text yields no bytes at all, not even those read before the bad word.
    QVERIFY(in.bytes.isEmpty());
}

// Whatever the bytes: every byte lands in exactly one line, in order, at
// consecutive addresses; only the last line may be cut short; an instruction
// takes as many bytes as its opcode's record says.
void TestOpcodeMap::anyBytesDecodeWholeAndInOrder()
{
    // A fixed seed makes the 400 rounds repeat identically on every run. Each round has 0 to 63
    // bytes and a start address anywhere in 0 to FFFF.
    QRandomGenerator random(29);
    for (int round = 0; round < 400; ++round) {
        QByteArray bytes(int(random.bounded(64)), Qt::Uninitialized);
        for (char &b : bytes)
            b = char(random.bounded(256));
        const int start = int(random.bounded(0x10000));
        const QList<OpcodeDecoder::Line> lines = OpcodeDecoder::decode(m_shipped, bytes, start);
        QByteArray again;
        int address = start;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const OpcodeDecoder::Line &l = lines[i];
            QCOMPARE(l.address, address);
            QVERIFY(!l.bytes.isEmpty());
            // The byte is cast to quint8 because QByteArray's char may be signed; without the
            // cast, 0xE5 would reach entry() as a negative number.
            const OpcodeMap::Entry *e = m_shipped.entry(quint8(l.bytes[0]));
            switch (l.kind) {
            case OpcodeDecoder::Line::Instruction:
                QVERIFY(e);
                QCOMPARE(l.bytes.size(), e->length);
                QCOMPARE(l.source, e->source);
                break;
            case OpcodeDecoder::Line::Unused:
                QVERIFY(!e);
                QCOMPARE(l.bytes.size(), 1);
                break;
            case OpcodeDecoder::Line::Truncated:
                QCOMPARE(i, lines.size() - 1);
                QVERIFY(e && l.bytes.size() < e->length);
                break;
            }
            again += l.bytes;
            // The address advances modulo 64 KB, matching the wrap in the "forward across 64 KB"
            // row.
            address = (address + int(l.bytes.size())) & 0xFFFF;
        }
        // Joining the bytes of every line must give back the input, so no byte was dropped,
        // repeated or reordered.
        QCOMPARE(again, bytes);
    }
}

// Text of any characters a user might paste is either read into bytes or
// refused with a reason, never both.
void TestOpcodeMap::anyTextIsReadOrRefused()
{
    // The alphabet mixes hex digits, the H and x marks, ASCII and full-width colons and commas,
    // separators, and characters that are not hex, so both outcomes occur often. The seed 51 fixes
    // the rounds, and each text is 0 to 23 characters long.
    const QString alphabet = QStringLiteral("0123456789abcdefABCDEFhHxX :：,，\n\t;GZ机码（）#");
    QRandomGenerator random(51);
    int read = 0, refused = 0;
    for (int round = 0; round < 3000; ++round) {
        QString text;
        const int length = int(random.bounded(24));
        for (int i = 0; i < length; ++i)
            text += alphabet[int(random.bounded(alphabet.size()))];
        const OpcodeDecoder::Input in = OpcodeDecoder::parse(text);
        QVERIFY2(in.error.isEmpty() || in.bytes.isEmpty(), qPrintable(text));
        QVERIFY(in.start >= 0 && in.start <= 0xFFFF);
        in.error.isEmpty() ? ++read : ++refused;
        // The result of decode is thrown away; whatever parse gives must simply decode without
        // failing.
        OpcodeDecoder::decode(m_shipped, in.bytes, in.start);
    }
    // Both outcomes must each occur in more than 100 of the 3000 rounds, so that neither path goes
    // unexercised.
    QVERIFY(read > 100 && refused > 100);
}

// Every form of the map, with sample operands, assembled by as31 and decoded
// back: the first byte as31 emits is the cell's opcode, and the decoding gives
// back the very text that was assembled.
void TestOpcodeMap::assembledFormsDecodeBackToTheirText()
{
    SKIP_WITHOUT_8051_TOOLS();
    const QString as31 = As31::program();
    QVERIFY2(!as31.isEmpty(), As31::kMissing);
    // Each form gets a 4-byte slot, and every decoded instruction in this test is at most three
    // bytes. The 255 forms fill 1000H to 13FBH, all inside one 2 KB block.
    constexpr int kFirst = 0x1000, kSlot = 4; // all in the 2 KB block 1000H-17FFH
    QList<int> opcodes;
    QStringList texts;
    QString source;
    for (int op = 0; op < 256; ++op) {
        const OpcodeMap::Entry *e = m_shipped.entry(op);
        if (!e)
            continue;
        const int address = kFirst + kSlot * int(opcodes.size());
        // Two different values a form, different from form to form.
        const int values[2] = {(op * 7 + 0x35) & 0xFF, ((op * 13 + 0x9A) & 0xFF) ^ 0x01};
        int used = 0;
        QStringList operands;
        for (const OpcodeMap::Operand &o : e->operands) {
            using Op = OpcodeMap::Operand;
            const int v = values[std::min(used, 1)];
            const int word = (values[0] << 8) | values[1];
            switch (o.kind) {
            case Op::Fixed:
                operands.append(o.text);
                continue;
            case Op::Direct:
            case Op::Bit:
                operands.append(OpcodeDecoder::byteText(v));
                break;
            case Op::InvertedBit:
                operands.append('/' + OpcodeDecoder::byteText(v));
                break;
            case Op::Data:
                operands.append('#' + OpcodeDecoder::byteText(v));
                break;
            case Op::Data16:
                operands.append('#' + OpcodeDecoder::wordText(word));
                break;
            case Op::Addr16:
                operands.append(OpcodeDecoder::wordText(word));
                break;
            case Op::Addr11:
                // The slot address and the address after the instruction lie in the same 2 KB
                // block here, so the target keeps that block's high bits, takes the page from
                // opcode bits 7 to 5, and the low byte v. For 21 that gives 11xxH.
                operands.append(OpcodeDecoder::wordText((address & 0xF800) | ((op >> 5) << 8) | v));
                break;
            case Op::Rel:
                // The offset (op*11)%256 − 128 lies in −128 to 127, so the target counted from the
                // address after the instruction is always reachable with one rel byte.
                operands.append(
                    OpcodeDecoder::wordText(address + e->length + (op * 11) % 256 - 128));
                break;
            }
            ++used;
        }
        // Operands are joined by a comma with no blank, the same way the decoder writes its text,
        // so the two texts can be compared directly.
        const QString text =
            e->mnemonic + (operands.isEmpty() ? QString() : ' ' + operands.join(','));
        source += QStringLiteral("\t.org 0x%1\n\t%2\n").arg(address, 0, 16).arg(text);
        opcodes.append(op);
        texts.append(text);
    }
    // 255 forms are placed: every opcode except A5.
    QCOMPARE(opcodes.size(), 255);

    const QString outPath = m_tmp.filePath("forms.byte");
    const As31::Outcome outcome =
        As31::assemble(as31, m_tmp.filePath("forms.asm"), source, "byte", outPath, 30000);
    QString why = outcome.error;
    for (int line : outcome.badLines)
        if (line >= 2 && (line - 2) / 2 < texts.size())
            why += "\n  " + texts[(line - 2) / 2];
    QVERIFY2(outcome.error.isEmpty(), qPrintable(why));

    // -Fbyte writes "AAAA: BB" for every byte assembled.
    QFile out(outPath);
    QVERIFY(out.open(QIODevice::ReadOnly | QIODevice::Text));
    // Each byte is filed into the slot its address falls in. Address 1005 gives offset 5 and slot
    // 1.
    QList<QByteArray> assembled(opcodes.size());
    const QRegularExpression byteLine(QStringLiteral("^([0-9A-Fa-f]{4}): ([0-9A-Fa-f]{2})$"));
    while (!out.atEnd()) {
        const QString line = QString::fromLatin1(out.readLine()).trimmed();
        const auto m = byteLine.match(line);
        QVERIFY2(m.hasMatch(), qPrintable("unexpected as31 output: " + line));
        const int offset = m.captured(1).toInt(nullptr, 16) - kFirst;
        QVERIFY2(offset >= 0 && offset / kSlot < assembled.size(), qPrintable(line));
        assembled[offset / kSlot].append(char(m.captured(2).toInt(nullptr, 16)));
    }
    for (qsizetype i = 0; i < opcodes.size(); ++i) {
        const QByteArray &bytes = assembled[i];
        const QString what = texts[i];
        QVERIFY2(!bytes.isEmpty(), qPrintable(what));
        // The first byte as31 emits must be the map's opcode for that cell.
        QVERIFY2(quint8(bytes[0]) == opcodes[i],
                 qPrintable(QStringLiteral("as31 assembles %1 with %2H, the map gives it %3H")
                                .arg(what, QString::number(quint8(bytes[0]), 16).toUpper(),
                                     QString::number(opcodes[i], 16).toUpper())));
        // Decoding starts at the slot's own address, so rel and addr11 targets print as they were
        // assembled. The bytes must make exactly one whole instruction with the original text.
        const QList<OpcodeDecoder::Line> lines =
            OpcodeDecoder::decode(m_shipped, bytes, kFirst + kSlot * int(i));
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].kind, OpcodeDecoder::Line::Instruction);
        QCOMPARE(lines[0].text, what);
    }
}

QTEST_GUILESS_MAIN(TestOpcodeMap)
#include "tst_opcodemap.moc"
