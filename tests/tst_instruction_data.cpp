// Checks the instruction data shipped in db/: it builds a fresh database from
// the text sources and compares every instruction form with two independent
// sources: the 8051 assembler as31 (length and first byte of the encoding) and
// the Intel MCS-51 instruction tables typed in below (cycles and flags). It
// also holds the texts to one order of the usage notes and to the notes that
// sibling forms share, word for word.

#include "data/engine/Connection.h"
#include "data/engine/Statement.h"
#include "support/As31.h"
#include "support/Fixture.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>
#include <utility>

namespace {

const QString kPseudo = QStringLiteral("伪操作类指令");

// Category name -> number of instruction forms (0: pseudo-operations, counted apart).
const QList<QPair<QString, int>> kCategories = {
    {QStringLiteral("数据传送类指令"), 29},       {QStringLiteral("算术运算类指令"), 24},
    {QStringLiteral("逻辑运算及移位类指令"), 24}, {QStringLiteral("控制转移类指令"), 17},
    {QStringLiteral("布尔变量操作类指令"), 17},   {kPseudo, 0},
};

const QStringList kRequiredPseudo = {"ORG",  "EQU",  "SET",  "DATA", "IDATA", "XDATA",
                                     "CODE", "BIT",  "DB",   "DW",   "DS",    "DBIT",
                                     "CSEG", "DSEG", "XSEG", "ISEG", "BSEG",  "END"};

// Intel's read-modify-write instructions: with a port or a port bit as the
// destination they read the port latch, not the pins. Every one of them, and
// no other form, carries the note of its kind, worded the same way: a form
// that writes a byte reads the latch of the port, one that writes a bit reads
// the whole port's latch and writes all of it back.
const QStringList kReadModifyWrite = {
    "ANL direct,A",     "ANL direct,#data", "ORL direct,A", "ORL direct,#data", "XRL direct,A",
    "XRL direct,#data", "JBC bit,rel",      "CPL bit",      "INC direct",       "DEC direct",
    "DJNZ direct,rel",  "MOV bit,C",        "CLR bit",      "SETB bit",
};
const QString kByteLatchNote =
    QStringLiteral("本指令按“读—修改—写”方式操作，目的为P0～P3口时，读的是口锁存器而不是引脚。");
const QString kBitLatchNote =
    QStringLiteral("本指令按“读—修改—写”方式操作，目的位在P0～P3口中（如P1.0）时，读整个口的"
                   "锁存器，改写该位后写回。");

// The forms that read a bit without writing it back (MOV C,bit, ANL and ORL
// with C, JB, JNB) read the pin when the bit is a port pin. Each of them, and
// no other bit form, says so in one wording.
const QRegularExpression kPinNote(
    QStringLiteral("位在P0～P3口中（如P[0-3]\\.[0-7]）时，读的是引脚电平。读引脚前须先向口锁存器的"
                   "相应位写1（复位后各口锁存器都是1），否则引脚被内部拉低，读到的总是0。"));

// Why P stays where A changes and P is not named: the bits only move, or all
// eight are inverted; either way the number of ones keeps its parity.
const QRegularExpression kWhyPStays(
    QStringLiteral("^无（(各位只改变位置|8位全部取反)，1的个数的奇偶性不变，P也不变）。$"));

// What the register bits of the 机器码 line stand for, said after the
// bytes in the one wording of each.
const QString kRegisterBits = QStringLiteral("，rrr为寄存器号0～7。");
const QString kIndirectBit = QStringLiteral("，i为0或1，对应R0或R1。");

// Every form that reaches internal RAM through @R0 or @R1, and no other,
// says where the pointer reaches.
const QString kIndirectNote =
    QStringLiteral("说明：间接寻址只能访问内部RAM，不能访问特殊功能寄存器；8052中Ri的内容为"
                   "80H～0FFH时，访问的是内部RAM的高128字节。");

// The sections of USE_DIRECTION in their one order, each a line that starts
// with its label. A line that starts with a blank continues the section above
// it (the code of an example); only the first section of an instruction,
// 机器码, goes on over plain lines (the bit layout of AJMP and ACALL).
const QRegularExpression kInstructionSections(QStringLiteral("^机器码 影响标志( 说明)?( 例)+$"));
const QRegularExpression kPseudoSections(QStringLiteral("^格式( 说明)?( 例)+$"));
const QRegularExpression kSectionLabel(QStringLiteral("^([^\\s：]{1,4})："));

// Sibling forms that explain the same thing say it in the same words, found
// in FUNCTION, OPERATOR_CONTENT or USE_DIRECTION.
struct SharedNote
{
    QStringList formats;
    const char *pattern;
};
const SharedNote kSharedNotes[] = {
    // Which ports carry the address, and what an 8-bit address is good for.
    {{"MOVX A,@Ri", "MOVX @Ri,A"}, "作为低8位地址（由P0口送出，高8位由P2口当前内容决定）"},
    {{"MOVX A,@Ri", "MOVX @Ri,A"}, "适合访问一页256字节的外部RAM或I/O端口"},
    {{"MOVX A,@DPTR", "MOVX @DPTR,A"}, "作为16位地址（DPL由P0口、DPH由P2口送出）"},
    {{"MOVX A,@DPTR", "MOVX @DPTR,A"}, "可访问64KB外部数据存储器"},
    // The operation of an 8-bit MOVX marks its address as one of external RAM,
    // lest ((Ri)) read as internal indirect addressing.
    {{"MOVX A,@Ri", "MOVX @Ri,A"}, "←.*，\\(Ri\\)为外部RAM单元的低8位地址"},
    // The rotations: the plain ones leave CY alone, the ones through CY
    // double or halve an unsigned number after CLR C.
    {{"RL A", "RR A"}, "不影响CY"},
    {{"RLC A", "RRC A"}, "配合CLR C可把无符号数[乘除]以2"},
    {{"DJNZ Rn,rel", "DJNZ direct,rel"}, "初值为0时，减1后为0FFH，共循环256次"},
    {{"CJNE A,direct,rel", "CJNE A,#data,rel", "CJNE Rn,#data,rel", "CJNE @Ri,#data,rel"},
     "两个操作数都不变"},
    {{"INC A", "INC Rn", "INC direct", "INC @Ri"}, "0FFH加1后变为00H"},
    {{"DEC A", "DEC Rn", "DEC direct", "DEC @Ri"}, "00H减1后变为0FFH"},
    // Reading a port pin: MOV A,direct, whose example reads a port, says it as
    // the forms that read a bit do (see kPinNote).
    {{"MOV A,direct", "MOV C,bit"},
     "读引脚前须先向口锁存器的相应位写1（复位后各口锁存器都是1），否则引脚被内部拉低，读到的总是0"},
    // Define before use: a name that may stand for a register must be known in
    // the first pass; a name for an address of one kind need not be; no
    // defining expression refers forward.
    {{"EQU", "SET"}, "名称必须先定义后使用[：，]"},
    {{"DATA", "IDATA", "XDATA", "CODE", "BIT"}, "名称可以先使用后定义"},
    {{"EQU", "SET", "DATA", "IDATA", "XDATA", "CODE", "BIT"},
     "后面的表达式中(也)?不能引用其后才定义的名称"},
    // An address or a size the first pass needs: ORG's address, the size that
    // DS and DBIT reserve, the AT address of an absolute segment.
    {{"ORG", "DS", "DBIT", "CSEG", "DSEG", "XSEG", "ISEG", "BSEG"},
     "(ORG后面的表达式|AT后面的表达式|表达式的值)"
     "在第一遍扫描时就要用到，其中的名称必须先定义后使用"},
    // Internal RAM reached only indirectly, through @R0, @R1 or the stack.
    {{"IDATA", "ISEG"}, "间接寻址（@R0、@R1或堆栈操作）"},
    // Where an absolute segment without AT begins.
    {{"CSEG", "DSEG", "XSEG", "ISEG", "BSEG"},
     "省略AT时，接着上一个(\\S+?)的末尾继续(存放|分配)；此前没有\\1时从(位地址)?0+H开始"},
    // Where a reader looks up what a bit address means.
    {{"MOV C,bit", "BIT"},
     "位地址00H～7FH是内部RAM 20H～2FH中的128个位，80H～0FFH是字节地址能被8整除（末位为0或8）"
     "的特殊功能寄存器中的位"},
};

// How every relative jump states its reach: from the next instruction, where
// the offset is added.
const QString kReach = QStringLiteral("转移目标在下一条指令首地址的-128～+127字节以内");

// One way of writing across all records (the 机器码 line keeps the opcode
// table's own notation and is left out).
struct StyleRule
{
    const char *pattern;
    const char *why;
};
const StyleRule kStyleRules[] = {
    {"~", "ranges are written with the full-width ～"},
    {"(?<![0-9A-Za-z_])[A-F][0-9A-F]*H(?![0-9A-Za-z])",
     "a hex number that starts with a letter takes a leading 0, as assemblers want (0FFH)"},
    {"零", "zero is written as the digit: 清0, 为0"},
    {"反码", "反码 is a number's one's complement; a single bit is 取反 or 非"},
    {"(?<![/A-Za-z])(RD|WR)(?![A-Za-z])", "the active-low strobes are written /RD and /WR"},
};

// The MCS-51 instruction set as in Intel's instruction set summary: the time in
// oscillator periods and the flags (CY, AC, OV) the instruction sets or clears.
struct IntelForm
{
    const char *format;
    int oscPeriods;
    const char *flags;
};

const IntelForm kIntelTable[] = {
    // Arithmetic
    {"ADD A,Rn", 12, "CY AC OV"},
    {"ADD A,direct", 12, "CY AC OV"},
    {"ADD A,@Ri", 12, "CY AC OV"},
    {"ADD A,#data", 12, "CY AC OV"},
    {"ADDC A,Rn", 12, "CY AC OV"},
    {"ADDC A,direct", 12, "CY AC OV"},
    {"ADDC A,@Ri", 12, "CY AC OV"},
    {"ADDC A,#data", 12, "CY AC OV"},
    {"SUBB A,Rn", 12, "CY AC OV"},
    {"SUBB A,direct", 12, "CY AC OV"},
    {"SUBB A,@Ri", 12, "CY AC OV"},
    {"SUBB A,#data", 12, "CY AC OV"},
    {"INC A", 12, ""},
    {"INC Rn", 12, ""},
    {"INC direct", 12, ""},
    {"INC @Ri", 12, ""},
    {"DEC A", 12, ""},
    {"DEC Rn", 12, ""},
    {"DEC direct", 12, ""},
    {"DEC @Ri", 12, ""},
    {"INC DPTR", 24, ""},
    {"MUL AB", 48, "CY OV"},
    {"DIV AB", 48, "CY OV"},
    {"DA A", 12, "CY"},
    // Logical
    {"ANL A,Rn", 12, ""},
    {"ANL A,direct", 12, ""},
    {"ANL A,@Ri", 12, ""},
    {"ANL A,#data", 12, ""},
    {"ANL direct,A", 12, ""},
    {"ANL direct,#data", 24, ""},
    {"ORL A,Rn", 12, ""},
    {"ORL A,direct", 12, ""},
    {"ORL A,@Ri", 12, ""},
    {"ORL A,#data", 12, ""},
    {"ORL direct,A", 12, ""},
    {"ORL direct,#data", 24, ""},
    {"XRL A,Rn", 12, ""},
    {"XRL A,direct", 12, ""},
    {"XRL A,@Ri", 12, ""},
    {"XRL A,#data", 12, ""},
    {"XRL direct,A", 12, ""},
    {"XRL direct,#data", 24, ""},
    {"CLR A", 12, ""},
    {"CPL A", 12, ""},
    {"RL A", 12, ""},
    {"RLC A", 12, "CY"},
    {"RR A", 12, ""},
    {"RRC A", 12, "CY"},
    {"SWAP A", 12, ""},
    // Data transfer
    {"MOV A,Rn", 12, ""},
    {"MOV A,direct", 12, ""},
    {"MOV A,@Ri", 12, ""},
    {"MOV A,#data", 12, ""},
    {"MOV Rn,A", 12, ""},
    {"MOV Rn,direct", 24, ""},
    {"MOV Rn,#data", 12, ""},
    {"MOV direct,A", 12, ""},
    {"MOV direct,Rn", 24, ""},
    {"MOV direct,direct", 24, ""},
    {"MOV direct,@Ri", 24, ""},
    {"MOV direct,#data", 24, ""},
    {"MOV @Ri,A", 12, ""},
    {"MOV @Ri,direct", 24, ""},
    {"MOV @Ri,#data", 12, ""},
    {"MOV DPTR,#data16", 24, ""},
    {"MOVC A,@A+DPTR", 24, ""},
    {"MOVC A,@A+PC", 24, ""},
    {"MOVX A,@Ri", 24, ""},
    {"MOVX A,@DPTR", 24, ""},
    {"MOVX @Ri,A", 24, ""},
    {"MOVX @DPTR,A", 24, ""},
    {"PUSH direct", 24, ""},
    {"POP direct", 24, ""},
    {"XCH A,Rn", 12, ""},
    {"XCH A,direct", 12, ""},
    {"XCH A,@Ri", 12, ""},
    {"XCHD A,@Ri", 12, ""},
    // Boolean variable manipulation
    {"CLR C", 12, "CY"},
    {"CLR bit", 12, ""},
    {"SETB C", 12, "CY"},
    {"SETB bit", 12, ""},
    {"CPL C", 12, "CY"},
    {"CPL bit", 12, ""},
    {"ANL C,bit", 24, "CY"},
    {"ANL C,/bit", 24, "CY"},
    {"ORL C,bit", 24, "CY"},
    {"ORL C,/bit", 24, "CY"},
    {"MOV C,bit", 12, "CY"},
    {"MOV bit,C", 24, ""},
    {"JC rel", 24, ""},
    {"JNC rel", 24, ""},
    {"JB bit,rel", 24, ""},
    {"JNB bit,rel", 24, ""},
    {"JBC bit,rel", 24, ""},
    // Program branching
    {"ACALL addr11", 24, ""},
    {"LCALL addr16", 24, ""},
    {"RET", 24, ""},
    {"RETI", 24, ""},
    {"AJMP addr11", 24, ""},
    {"LJMP addr16", 24, ""},
    {"SJMP rel", 24, ""},
    {"JMP @A+DPTR", 24, ""},
    {"JZ rel", 24, ""},
    {"JNZ rel", 24, ""},
    {"CJNE A,direct,rel", 24, "CY"},
    {"CJNE A,#data,rel", 24, "CY"},
    {"CJNE Rn,#data,rel", 24, "CY"},
    {"CJNE @Ri,#data,rel", 24, "CY"},
    {"DJNZ Rn,rel", 24, ""},
    {"DJNZ direct,rel", 24, ""},
    {"NOP", 12, ""},
};

const IntelForm *intelForm(const QString &format)
{
    for (const IntelForm &f : kIntelTable)
        if (format == QLatin1String(f.format))
            return &f;
    return nullptr;
}

// Concrete operands for the placeholders; anything else (A, AB, C, DPTR, ...)
// is written as it stands. Rn and @Ri use register 5 and 1, so the expected
// first byte is the base opcode plus that number.
constexpr int kRegister = 5;
constexpr int kIndirect = 1;
constexpr int kAddr11Target = 0x534; // a10..a8 = 101, inside the first 2 KB block
const QHash<QString, QString> kOperands = {
    {"Rn", "R5"},         {"@Ri", "@R1"},         {"direct", "0x30"},
    {"#data", "#0x12"},   {"#data16", "#0x1234"}, {"addr11", QString::number(kAddr11Target)},
    {"addr16", "0x1234"}, {"rel", "*"},           {"bit", "0x2B"},
    {"/bit", "/0x2B"},
};
constexpr int kFirstAddress = 0x100;
constexpr int kSlot = 4; // room per form; the longest instruction has 3 bytes

// FORMAT: upper-case mnemonic, then optionally one blank and comma-separated
// operands taken from the standard placeholders, with no blanks anywhere else.
const QRegularExpression kFormatRule(QStringLiteral(
    R"(^[A-Z]+( (Rn|@Ri|direct|#data|#data16|addr11|addr16|rel|bit|/bit|A|AB|C|DPTR|@DPTR|@A\+DPTR|@A\+PC)(,(Rn|@Ri|direct|#data|#data16|addr11|addr16|rel|bit|/bit|A|AB|C|DPTR|@DPTR|@A\+DPTR|@A\+PC))*)?$)"));

struct Row
{
    QString format, type, name, function, operation, use;
    QVariant bytes, cycles;
};

struct Assembled
{
    int length = 0;
    int firstByte = -1;
};

QList<QVariantList> select(sqlite3 *db, const char *sql, QString *error)
{
    QList<QVariantList> rows;
    Statement st(db, sql);
    if (st.code() != SQLITE_OK) {
        *error = st.errorMessage();
        return rows;
    }
    while (st.step()) {
        QVariantList row;
        for (int c = 0; c < st.columnCount(); ++c) {
            switch (sqlite3_column_type(st.handle(), c)) {
            case SQLITE_NULL:
                row << QVariant();
                break;
            case SQLITE_INTEGER:
                row << QVariant(st.columnInt(c));
                break;
            default:
                row << st.columnText(c);
            }
        }
        rows << row;
    }
    return rows;
}

// The first line of USE_DIRECTION for an instruction, without its "机器码：".
QString machineCodeLine(const QString &use)
{
    const QString line = use.section('\n', 0, 0);
    return line.startsWith(QStringLiteral("机器码：")) ? line.mid(4) : QString();
}

// The flags named on the "影响标志：" line, e.g. {"CY","AC","OV","P"}; "无" gives none.
QStringList namedFlags(const QString &use, bool *found)
{
    const QStringList lines = use.split('\n');
    for (const QString &line : lines) {
        if (!line.startsWith(QStringLiteral("影响标志：")))
            continue;
        *found = true;
        QString head = line.mid(5);
        head = head.left(head.indexOf(QRegularExpression(QStringLiteral("[（(。；]"))));
        return head == QStringLiteral("无") ? QStringList() : head.split(QStringLiteral("、"));
    }
    *found = false;
    return {};
}

// Why the sections of USE_DIRECTION are not in their one order; empty if they are.
QString sectionOrderError(const QString &use, bool pseudo)
{
    QStringList labels;
    for (const QString &line : use.split('\n')) {
        if (line.startsWith(' '))
            continue;
        const auto m = kSectionLabel.match(line);
        if (m.hasMatch())
            labels << m.captured(1);
        else if (labels != QStringList{QStringLiteral("机器码")})
            return "a line outside any section: " + line;
    }
    const QString sequence = labels.join(' ');
    const QRegularExpression &order = pseudo ? kPseudoSections : kInstructionSections;
    if (!order.match(sequence).hasMatch())
        return QStringLiteral("the sections run \"%1\"; they must follow %2")
            .arg(sequence,
                 pseudo ? QStringLiteral("格式, 说明 (at most one), 例 (one or more)")
                        : QStringLiteral("机器码, 影响标志, 说明 (at most one), 例 (one or more)"));
    return {};
}

} // namespace

class TestInstructionData : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    QList<Row> m_rows;
    QList<QPair<QString, QString>> m_codes;
    QHash<QString, Assembled> m_assembled;
    QString m_assemblyError;

    // Assembles every recognised instruction form with as31 in one run, each at
    // its own address, and fills m_assembled. Returns why that failed, if it did.
    // Forms that are not MCS-51 forms are left out: their own checks report them.
    QString assembleAll()
    {
        const QString as31 = As31::program();
        if (as31.isEmpty())
            return As31::kMissing;
        QStringList forms;
        QString source;
        for (const Row &r : std::as_const(m_rows)) {
            if (!intelForm(r.format) || forms.contains(r.format))
                continue;
            const QString mnemonic = r.format.section(' ', 0, 0);
            const QString operands = r.format.section(' ', 1);
            QStringList concrete;
            if (!operands.isEmpty())
                for (const QString &op : operands.split(','))
                    concrete << kOperands.value(op, op);
            source += QStringLiteral("\t.org 0x%1\n\t%2 %3\n")
                          .arg(kFirstAddress + kSlot * forms.size(), 0, 16)
                          .arg(mnemonic, concrete.join(','));
            forms << r.format;
        }
        const QString outPath = m_tmp.filePath("forms.byte");
        const As31::Outcome outcome =
            As31::assemble(as31, m_tmp.filePath("forms.asm"), source, "byte", outPath, 30000);
        if (!outcome.error.isEmpty()) {
            // Each form is on line 2 * index + 2; name the forms as31 complained about.
            QString message = outcome.error;
            for (int line : outcome.badLines) {
                const int index = (line - 2) / 2;
                if (index >= 0 && index < forms.size())
                    message += "\n  form: " + forms[index];
            }
            return message;
        }

        // -Fbyte prints "AAAA: BB" for every byte assembled.
        QFile out(outPath);
        if (!out.open(QIODevice::ReadOnly | QIODevice::Text))
            return "as31 wrote no " + outPath;
        const QRegularExpression byteRe(QStringLiteral("^([0-9A-Fa-f]{4}): ([0-9A-Fa-f]{2})$"));
        while (!out.atEnd()) {
            const QString line = QString::fromLatin1(out.readLine()).trimmed();
            const auto m = byteRe.match(line);
            const int offset = m.captured(1).toInt(nullptr, 16) - kFirstAddress;
            if (!m.hasMatch() || offset < 0 || offset / kSlot >= forms.size())
                return "unexpected as31 output: " + line;
            Assembled &a = m_assembled[forms[offset / kSlot]];
            if (offset % kSlot == 0)
                a.firstByte = m.captured(2).toInt(nullptr, 16);
            ++a.length;
        }
        return {};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        const QString dbPath = m_tmp.filePath("Main.mdb");
        QString error;
        BUILD_SHIPPED_DATABASE(dbPath);

        sqlite3 *raw = nullptr;
        const int opened = sqlite3_open_v2(QFile::encodeName(dbPath).constData(), &raw,
                                           SQLITE_OPEN_READONLY, nullptr);
        Connection db(raw);
        QCOMPARE(opened, SQLITE_OK);
        const auto main = select(db.get(),
                                 "SELECT FORMAT, CMD_TYPE, NAME, FUNCTION, OPERATOR_CONTENT, "
                                 "BYTE_NUMBER, MACHINE_CYCLE, USE_DIRECTION FROM Main ORDER BY ID",
                                 &error);
        const auto codes = select(db.get(), "SELECT Code, Name FROM CommandType", &error);
        db.reset();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        for (const QVariantList &v : main)
            m_rows << Row{v[0].toString(),
                          v[1].toString(),
                          v[2].toString(),
                          v[3].toString(),
                          v[4].toString(),
                          v[7].toString(),
                          v[5],
                          v[6]};
        for (const QVariantList &v : codes)
            m_codes << qMakePair(v[0].toString(), v[1].toString());

        m_assemblyError = assembleAll();
    }

    void categories()
    {
        QHash<QString, int> counts;
        for (const Row &r : std::as_const(m_rows))
            ++counts[r.type];
        for (const auto &[name, expected] : kCategories) {
            if (expected > 0)
                QCOMPARE(counts.take(name), expected);
            else
                QVERIFY2(counts.take(name) >= kRequiredPseudo.size(), "too few pseudo-operations");
        }
        QVERIFY2(counts.isEmpty(), qPrintable("unknown CMD_TYPE: " + counts.keys().join(", ")));
    }

    void formsAreUniqueAndComplete()
    {
        QSet<QString> seen; // FORMAT compares without regard to case in the database
        for (const Row &r : std::as_const(m_rows)) {
            QVERIFY2(!seen.contains(r.format.toUpper()),
                     qPrintable("form listed twice: " + r.format));
            seen << r.format.toUpper();
        }
        for (const IntelForm &f : kIntelTable)
            QVERIFY2(seen.contains(QString(f.format).toUpper()),
                     qPrintable(QStringLiteral("missing instruction form ") + f.format));
    }

    void pseudoOperations()
    {
        QStringList mnemonics;
        for (const Row &r : std::as_const(m_rows)) {
            if (r.type != kPseudo)
                continue;
            mnemonics << r.format;
            QVERIFY2(QRegularExpression("^[A-Z]+$").match(r.format).hasMatch(),
                     qPrintable(r.format));
            QVERIFY2(r.bytes.isNull() && r.cycles.isNull(),
                     qPrintable(r.format + " produces no code: bytes and cycles must be empty"));
            QVERIFY2(!r.use.contains(QStringLiteral("机器码")), qPrintable(r.format));
        }
        for (const QString &required : kRequiredPseudo)
            QVERIFY2(mnemonics.contains(required),
                     qPrintable("missing pseudo-operation " + required));
    }

    // SJMP also states its reach from its own address; as31 must take both ends
    // and refuse one byte beyond either.
    void sjmpReach()
    {
        SKIP_WITHOUT_8051_TOOLS();
        const auto sjmp = std::find_if(m_rows.cbegin(), m_rows.cend(),
                                       [](const Row &r) { return r.format == "SJMP rel"; });
        QVERIFY(sjmp != m_rows.cend());
        const auto m = QRegularExpression(QStringLiteral("之前(\\d+)字节至之后(\\d+)字节"))
                           .match(sjmp->function);
        QVERIFY2(m.hasMatch(), "FUNCTION must give the reach from the SJMP's own address");
        const int before = m.captured(1).toInt();
        const int after = m.captured(2).toInt();
        const QString as31 = As31::program();
        QVERIFY2(!as31.isEmpty(), As31::kMissing);

        constexpr int at = 0x200;
        const struct
        {
            int target;
            bool reachable;
        } tries[] = {{at - before, true},
                     {at + after, true},
                     {at - before - 1, false},
                     {at + after + 1, false}};
        for (const auto &attempt : tries) {
            const As31::Outcome outcome =
                As31::assemble(as31, m_tmp.filePath("sjmp.asm"),
                               QStringLiteral("\t.org 0x%1\n\tsjmp 0x%2\n")
                                   .arg(at, 0, 16)
                                   .arg(attempt.target, 0, 16),
                               "byte", m_tmp.filePath("sjmp.byte"), 30000);
            QVERIFY2(outcome.error.isEmpty() || outcome.refused, qPrintable(outcome.error));
            const bool assembled = outcome.error.isEmpty();
            QVERIFY2(assembled == attempt.reachable,
                     qPrintable(QStringLiteral("SJMP at %1H to %2H: as31 %3 it")
                                    .arg(at, 0, 16)
                                    .arg(attempt.target, 0, 16)
                                    .arg(assembled ? "accepts" : "refuses")));
        }
    }

    void commandTypes()
    {
        QSet<QString> codes, names;
        for (const auto &entry : std::as_const(m_codes)) {
            const QString &code = entry.first;
            const QString &name = entry.second;
            QVERIFY2(QRegularExpression("^[A-Za-z0-9]{2}$").match(code).hasMatch(),
                     qPrintable("code must be two ASCII letters or digits: " + code));
            QVERIFY2(!codes.contains(code.toUpper()), qPrintable("code used twice: " + code));
            codes << code.toUpper();
            QVERIFY2(std::any_of(kCategories.begin(), kCategories.end(),
                                 [&](const auto &c) { return c.first == name; }),
                     qPrintable("not a category name: " + name));
            QVERIFY2(!names.contains(name), qPrintable("category listed twice: " + name));
            names << name;
        }
        QCOMPARE(names.size(), kCategories.size());
    }

    void record_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < m_rows.size(); ++i)
            QTest::newRow(qPrintable(m_rows[i].format)) << i;
    }

    void record()
    {
        QFETCH(int, index);
        const Row &r = m_rows[index];
        QVERIFY2(kFormatRule.match(r.format).hasMatch(), "FORMAT breaks the operand rules");
        for (const QString *text : {&r.name, &r.function, &r.operation, &r.use})
            QVERIFY2(!text->trimmed().isEmpty(), "empty text field");
        QVERIFY2(!r.operation.contains('\n'), "OPERATOR_CONTENT must be one line");
        QVERIFY2(!r.operation.contains(QRegularExpression("[,;]")),
                 "OPERATOR_CONTENT separates its steps with the full-width ， and ；");

        const QString order = sectionOrderError(r.use, r.type == kPseudo);
        QVERIFY2(order.isEmpty(), qPrintable(order));

        QString use = r.use;
        if (use.startsWith(QStringLiteral("机器码：")))
            use = use.section('\n', 1);
        const QString text = QStringList{r.name, r.function, r.operation, use}.join('\n');
        for (const StyleRule &rule : kStyleRules) {
            const auto m = QRegularExpression(QString::fromUtf8(rule.pattern)).match(text);
            QVERIFY2(
                !m.hasMatch(),
                qPrintable(
                    QStringLiteral("\"%1\": %2").arg(m.captured(), QString::fromUtf8(rule.why))));
        }
    }

    void sharedNote_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("pattern");
        for (const SharedNote &note : kSharedNotes)
            for (const QString &format : note.formats)
                QTest::newRow(qPrintable(format + ": " + QString::fromUtf8(note.pattern)))
                    << format << QString::fromUtf8(note.pattern);
    }

    void sharedNote()
    {
        QFETCH(QString, format);
        QFETCH(QString, pattern);
        const auto r = std::find_if(m_rows.cbegin(), m_rows.cend(),
                                    [&](const Row &row) { return row.format == format; });
        QVERIFY2(r != m_rows.cend(), qPrintable("no record " + format));
        const QRegularExpression re(pattern);
        QVERIFY2(re.isValid(), qPrintable(re.errorString()));
        QVERIFY2(re.match(r->function + '\n' + r->operation + '\n' + r->use).hasMatch(),
                 qPrintable("FUNCTION, OPERATOR_CONTENT and USE_DIRECTION do not say: " + pattern));
    }

    void instruction_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].type != kPseudo)
                QTest::newRow(qPrintable(m_rows[i].format)) << i;
    }

    void instruction()
    {
        QFETCH(int, index);
        const Row &r = m_rows[index];
        const IntelForm *intel = intelForm(r.format);
        QVERIFY2(intel, "not an MCS-51 instruction form");

        // Cycles: the Intel table, one machine cycle being 12 oscillator periods.
        QVERIFY(!r.cycles.isNull() && !r.bytes.isNull());
        QCOMPARE(r.cycles.toInt(), intel->oscPeriods / 12);

        // Flags CY, AC and OV named on the "影响标志：" line; P follows A and is not compared.
        bool found = false;
        QStringList named = namedFlags(r.use, &found);
        QVERIFY2(found, "USE_DIRECTION has no 影响标志： line");
        for (const QString &flag : named)
            QVERIFY2(QStringList({"CY", "AC", "OV", "P"}).contains(flag),
                     qPrintable("unknown flag " + flag));
        // A form that works on A alone and leaves P out says why P stays, in
        // one sentence whose reason alone may differ.
        if (QRegularExpression("^[A-Z]+ A$").match(r.format).hasMatch() && !named.contains("P")) {
            const QString flagsLine =
                r.use.section(QStringLiteral("影响标志："), 1).section('\n', 0, 0);
            QVERIFY2(kWhyPStays.match(flagsLine).hasMatch(),
                     qPrintable("P is not named: the 影响标志 line must say why P stays, as " +
                                kWhyPStays.pattern()));
        }
        named.removeAll("P");
        QStringList expected = QString(intel->flags).split(' ', Qt::SkipEmptyParts);
        named.sort();
        expected.sort();
        QCOMPARE(named, expected);

        const bool readModifyWrite = kReadModifyWrite.contains(r.format);
        QCOMPARE(r.use.count(QStringLiteral("读—修改—写")), readModifyWrite ? 1 : 0);
        if (readModifyWrite) {
            const bool bitForm = r.format.section(' ', 1).section(',', 0, 0) == "bit";
            const QString &note = bitForm ? kBitLatchNote : kByteLatchNote;
            QVERIFY2(r.use.contains(note), qPrintable("missing: " + note));
        }
        const QStringList operands = r.format.section(' ', 1).split(',');
        const bool internalIndirect = operands.contains("@Ri") && !r.format.startsWith("MOVX");
        QVERIFY2(r.use.contains(kIndirectNote) == internalIndirect,
                 qPrintable(internalIndirect
                                ? "missing: " + kIndirectNote
                                : "only the internal @Ri forms say: " + kIndirectNote));
        if (operands.contains("bit") || operands.contains("/bit")) {
            const bool readsPin = !readModifyWrite;
            QVERIFY2(kPinNote.match(r.use).hasMatch() == readsPin,
                     readsPin ? "the form reads a bit: missing the note on reading a port pin"
                              : "the form writes its bit back: the latch is read, not the pin");
            QVERIFY2(r.use.contains(QStringLiteral("读的是引脚电平")) == readsPin,
                     "only a form that reads a bit without writing it reads the pin");
        }
        if (r.format.endsWith("rel"))
            QVERIFY2(r.function.contains(kReach), qPrintable("FUNCTION must say: " + kReach));

        // Length and first byte as as31 assembles the form.
        const QString code = machineCodeLine(r.use);
        QVERIFY2(!code.isEmpty(), "USE_DIRECTION must begin with 机器码：");
        SKIP_WITHOUT_8051_TOOLS();
        QVERIFY2(m_assemblyError.isEmpty(), qPrintable(m_assemblyError));
        QVERIFY(m_assembled.contains(r.format));
        const Assembled a = m_assembled.value(r.format);
        QCOMPARE(r.bytes.toInt(), a.length);

        const auto hex =
            QRegularExpression(QStringLiteral("(?<![0-9A-Za-z])([0-9A-F]{2})H")).match(code);
        QVERIFY2(hex.hasMatch(), "no opcode such as E5H in the 机器码 line");
        const int base = hex.captured(1).toInt(nullptr, 16);
        int opcode = base;
        // Where the register or address is part of the opcode, the bit pattern
        // must be stated as well and agree with the base opcode.
        auto patternValue = [&](const QString &pattern, int *value) {
            const auto m = QRegularExpression(pattern).match(code);
            if (!m.hasMatch())
                return false;
            *value = m.captured(1).toInt(nullptr, 2);
            return true;
        };
        int fixed = -1;
        if (r.format.contains("Rn")) {
            QVERIFY2(patternValue("([01]{5})rrr", &fixed), "missing the bit pattern xxxxxrrr");
            QCOMPARE(fixed << 3, base);
            QVERIFY2(code.endsWith(kRegisterBits),
                     qPrintable("the line must end: " + kRegisterBits));
            opcode += kRegister;
        } else if (r.format.contains("@Ri")) {
            QVERIFY2(patternValue("([01]{7})i", &fixed), "missing the bit pattern xxxxxxxi");
            QCOMPARE(fixed << 1, base);
            QVERIFY2(code.endsWith(kIndirectBit), qPrintable("the line must end: " + kIndirectBit));
            opcode += kIndirect;
        } else if (r.format.contains("addr11")) {
            QVERIFY2(patternValue("a10a9a8 ?([01]{5})", &fixed),
                     "missing the bit pattern a10a9a8xxxxx");
            QCOMPARE(fixed, base);
            opcode |= ((kAddr11Target >> 8) & 7) << 5;
        }
        QVERIFY2(a.firstByte == opcode,
                 qPrintable(QStringLiteral(
                                "as31 assembles %1 with first byte %2H, the 机器码 line gives %3H")
                                .arg(r.format, QString::number(a.firstByte, 16).toUpper(),
                                     QString::number(opcode, 16).toUpper())));

        // The bytes written out on the line ("75H direct data") are as many as the
        // instruction has; explanations start after "，" and patterns' hex ranges
        // stand in full-width parentheses.
        QString layout = code.section(QStringLiteral("，"), 0, 0);
        layout.remove(QRegularExpression(QStringLiteral("（[^）]*）")));
        layout.replace(QRegularExpression("a10a9a8 ([01]{5})"), "a10a9a8\\1");
        QCOMPARE(layout.split(' ', Qt::SkipEmptyParts).size(), a.length);
    }
};

QTEST_GUILESS_MAIN(TestInstructionData)
#include "tst_instruction_data.moc"
