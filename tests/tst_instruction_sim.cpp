// Runs the instruction forms of db/ on the 8051 simulator s51 (Debian package
// sdcc-ucsim) and holds each record to what the simulated chip does:
// - the flags named on the "影响标志：" line are exactly the flags that change
//   over a set of operand and PSW cases;
// - a form that writes a direct address or a bit names its ACC case and its
//   PSW case in the shared wording, and only such a form does;
// - the results that a worked example states in its comments come out;
// - the examples of some pseudo-operations, in as31's own dialect, put the
//   bytes where they say and do what they say.
// as31 assembles the code, and one simulator run steps through all of it.

#include "data/engine/Connection.h"
#include "data/engine/Statement.h"
#include "support/As31.h"
#include "support/Fixture.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>
#include <utility>

namespace {

const QString kPseudo = QStringLiteral("伪操作类指令");

// The one wording of the ACC and PSW cases, for a direct address and for a bit.
const QString kDirectAcc = QStringLiteral("被写入的直接地址单元是ACC时，P随A的新内容改变。");
const QString kDirectPsw =
    QStringLiteral("被写入的直接地址单元是PSW时，PSW中P以外的各位取写入的值；"
                   "P不能写入，仍由硬件按A的内容设置。");
const QString kBitAcc = QStringLiteral("被写入的位属于ACC时，P随A的新内容改变。");
const QString kBitPsw = QStringLiteral(
    "被写入的位是PSW中P以外的位时，该位所代表的标志取写入的值；P不能写入，仍由硬件按A的内容设置。");

struct Flag
{
    const char *name;
    int mask; // in PSW
};
const Flag kFlags[] = {{"CY", 0x80}, {"AC", 0x40}, {"OV", 0x04}, {"P", 0x01}};
constexpr int kAllFlags = 0x80 | 0x40 | 0x04 | 0x01;
constexpr int kWritableFlags = 0x80 | 0x40 | 0x04;

QString flagNames(int mask)
{
    QStringList names;
    for (const Flag &f : kFlags)
        if (mask & f.mask)
            names << f.name;
    return names.isEmpty() ? QStringLiteral("none") : names.join(", ");
}

// Where the operands live. The register-like sources (Rn, the cell @Ri points
// at, B, the stack top, external RAM, the table byte) hold r; the direct cell
// and the byte that holds the bit hold m; the immediate and a second direct
// operand hold d. A and PSW start as given, with P set from A.
constexpr int kRegister = 5;
constexpr int kPointer = 1;
constexpr int kIndirectCell = 0x31;
constexpr int kDirectCell = 0x30;
constexpr int kSecondDirectCell = 0x32;
constexpr int kBitByte = 0x25;
constexpr int kBit = 0x2B; // bit 3 of kBitByte
constexpr int kStackTop = 0x50;
constexpr int kTable = 0x4000; // DPTR

struct Vector
{
    int a, r, m, d, psw;
};

// Chosen so that every flag an instruction can change does change in at least
// one case: carries into and out of bit 3 and bit 7, signed overflow, parity
// turning both ways, a zero divisor, decimal adjustment with and without AC,
// and a bit that differs from CY both ways. PSW keeps register bank 0.
const Vector kVectors[] = {
    {0x00, 0x00, 0xFF, 0x00, 0x00}, {0x7F, 0x01, 0x08, 0x01, 0x00}, {0xFF, 0x01, 0x01, 0x80, 0xC4},
    {0x80, 0xFF, 0x7F, 0x7F, 0x80}, {0x5A, 0xA5, 0x3C, 0x3C, 0x44}, {0x9A, 0x10, 0xF7, 0xF0, 0x00},
    {0x01, 0xFF, 0x00, 0xFF, 0x00}, {0x56, 0x67, 0xE9, 0x67, 0x80},
};

enum class Target { Normal, Acc, Psw };

// The ACC and PSW stand-ins for the first direct or bit operand.
const QList<QPair<QString, Target>> kDirectTargets = {{"ACC", Target::Acc}, {"PSW", Target::Psw}};
const QList<QPair<QString, Target>> kBitTargets = {
    {"ACC.0", Target::Acc}, {"PSW.7", Target::Psw}, {"PSW.6", Target::Psw}, {"PSW.2", Target::Psw}};

QString hex(int value)
{
    return QStringLiteral("0x%1").arg(value, 0, 16);
}

// The form with concrete operands: the first direct or bit operand becomes
// `target` when one is given, otherwise a cell of internal RAM.
QString concreteForm(const QString &format, const QString &target, int data)
{
    const QString mnemonic = format.section(' ', 0, 0);
    const QString operands = format.section(' ', 1);
    QStringList out;
    bool firstTaken = false;
    for (const QString &op : operands.split(',', Qt::SkipEmptyParts)) {
        if ((op == "direct" || op == "bit") && !firstTaken) {
            firstTaken = true;
            out << (!target.isEmpty() ? target : hex(op == "bit" ? kBit : kDirectCell));
        } else if (op == "direct") {
            out << hex(kSecondDirectCell);
        } else if (op == "Rn") {
            out << QStringLiteral("R%1").arg(kRegister);
        } else if (op == "@Ri") {
            out << QStringLiteral("@R%1").arg(kPointer);
        } else if (op == "#data") {
            out << "#" + hex(data);
        } else if (op == "#data16") {
            out << "#0x1234";
        } else if (op == "addr11" || op == "addr16" || op == "rel") {
            out << "*"; // as31's name for the instruction's own address
        } else if (op == "/bit") {
            out << "/" + hex(kBit);
        } else {
            out << op;
        }
    }
    return (mnemonic + ' ' + out.join(',')).trimmed();
}

// The kind of the operand a form may write: "direct", "bit" or none.
QString firstWritableKind(const QString &format)
{
    for (const QString &op : format.section(' ', 1).split(','))
        if (op == "direct" || op == "bit")
            return op;
    return {};
}

// The flags named on the "影响标志：" line as a PSW mask; -1 without such a line.
int namedFlags(const QString &use)
{
    for (const QString &line : use.split('\n')) {
        if (!line.startsWith(QStringLiteral("影响标志：")))
            continue;
        QString head = line.mid(5);
        head = head.left(head.indexOf(QRegularExpression(QStringLiteral("[（(。；]"))));
        int mask = 0;
        for (const QString &name : head.split(QStringLiteral("、")))
            for (const Flag &f : kFlags)
                if (name == QLatin1String(f.name))
                    mask |= f.mask;
        return mask;
    }
    return -1;
}

// One s51 session: commands in order, some of which read a value, run as one
// command file. s51 echoes each command before what it prints, which is how
// the output is split up again.
class Simulator
{
public:
    void command(const QString &c) { m_commands << c; }
    void set(const QString &what, int value)
    {
        command(QStringLiteral("expr %1=%2").arg(what, hex(value)));
    }
    int read(const QString &what)
    {
        command("expr /x " + what);
        m_readAt << m_commands.size() - 1;
        return m_readAt.size() - 1;
    }
    int value(int read) const { return m_values.value(read, -1); }

    QString run(const QString &s51, const QString &hexFile, const QString &dir,
                const QString &chip = QStringLiteral("8051"))
    {
        const QString script = dir + "/session.cmd";
        QFile f(script);
        if (!f.open(QIODevice::WriteOnly))
            return "cannot write " + script;
        m_commands.prepend(QStringLiteral("file \"%1\"").arg(hexFile));
        for (int &at : m_readAt)
            ++at;
        m_commands << "quit";
        f.write(m_commands.join('\n').toLatin1() + '\n');
        f.close();

        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setStandardInputFile(QProcess::nullDevice());
        p.start(s51, {"-t", chip, "-b", "-C", script});
        if (!p.waitForFinished(120000)) {
            p.kill();
            return "s51 did not finish: " + p.errorString();
        }
        const QStringList lines = QString::fromLocal8Bit(p.readAll()).split('\n');

        QList<QStringList> outputs(m_commands.size());
        int next = 0;
        int current = -1;
        for (const QString &raw : lines) {
            const QString line = raw.trimmed();
            if (next < m_commands.size() && line == m_commands[next]) {
                current = next++;
            } else if (current >= 0) {
                outputs[current] << line;
            }
        }
        if (next < m_commands.size())
            return QStringLiteral("s51 stopped before command %1 (%2); last output:\n%3")
                .arg(next)
                .arg(m_commands[next], lines.mid(std::max<int>(0, lines.size() - 15)).join('\n'));
        const QRegularExpression number(QStringLiteral("^[0-9a-f]+$"));
        for (int i = 0; i < m_readAt.size(); ++i) {
            const QStringList found = outputs[m_readAt[i]].filter(number);
            if (found.size() != 1)
                return QStringLiteral("s51 answered \"%1\" to %2")
                    .arg(outputs[m_readAt[i]].join(" | "), m_commands[m_readAt[i]]);
            m_values << found.first().toInt(nullptr, 16);
        }
        return {};
    }

private:
    QStringList m_commands;
    QList<int> m_readAt;
    QList<int> m_values;
};

struct Record
{
    QString format, use;
};

// One form run once from one vector, with the first writable operand replaced
// by `target` unless that is Normal.
struct Case
{
    int record;
    Target target;
    int pswBefore, pswAfter, cellBefore = -1, cellAfter = -1; // read indexes
};

// A value stated in an example: "(A)=5AH", "(R1)=20H", "(20H)=75H", "CY=1".
struct Claim
{
    QString what; // "A", "B", "R0".."R7", an internal RAM address "20H", or a flag
    int value;
};

struct ExampleLine
{
    QString code;
    QList<Claim> after;
    QList<int> reads; // one per claim
};

struct Example
{
    int record;
    QString text;
    QList<Claim> before;
    QList<ExampleLine> lines;
};

// Claims in one example comment. A comment that starts with 若 describes a
// condition, not a result; "设" introduces the starting values and "执行后" or
// "结果" the results.
void parseClaims(const QString &comment, QList<Claim> *before, QList<Claim> *after)
{
    if (comment.startsWith(QStringLiteral("若")))
        return;
    QString pre, post = comment;
    const int given = comment.indexOf(QStringLiteral("设"));
    if (given >= 0) {
        const QRegularExpression marker(QStringLiteral("执行后|结果"));
        const auto m = marker.match(comment, given);
        pre = comment.mid(given, m.hasMatch() ? m.capturedStart() - given : -1);
        post = m.hasMatch() ? comment.mid(m.capturedEnd()) : QString();
    }
    const QRegularExpression claimRe(QStringLiteral(
        R"(\((A|B|R[0-7]|[0-9][0-9A-F]H)\)=([0-9][0-9A-F]*)H|(?<![A-Z])(CY|AC|OV)=([01]))"));
    auto collect = [&](const QString &text, QList<Claim> *into) {
        for (auto it = claimRe.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            if (!m.captured(1).isEmpty())
                *into << Claim{m.captured(1), m.captured(2).toInt(nullptr, 16)};
            else
                *into << Claim{m.captured(3), m.captured(4).toInt()};
        }
    };
    collect(pre, before);
    collect(post, after);
}

// The worked examples of a USE_DIRECTION text that state at least one result.
QList<Example> examplesOf(int record, const QString &use)
{
    QList<Example> examples;
    Example current;
    auto finish = [&] {
        const bool states = std::any_of(current.lines.begin(), current.lines.end(),
                                        [](const ExampleLine &l) { return !l.after.isEmpty(); });
        if (states)
            examples << current;
        current = Example{record, {}, {}, {}};
    };
    current.record = record;
    bool inside = false;
    for (const QString &line : use.split('\n')) {
        QString body;
        if (line.startsWith(QStringLiteral("例："))) {
            if (inside)
                finish();
            inside = true;
            body = line.mid(2);
        } else if (inside && line.startsWith(' ')) {
            body = line.trimmed();
        } else {
            if (inside)
                finish();
            inside = false;
            continue;
        }
        current.text += (current.text.isEmpty() ? "" : "\n") + body;
        ExampleLine l;
        l.code = body.section(';', 0, 0).trimmed();
        parseClaims(body.section(';', 1).trimmed(), &current.before, &l.after);
        if (!l.code.isEmpty())
            current.lines << l;
        else if (!current.lines.isEmpty())
            current.lines.last().after << l.after;
    }
    if (inside)
        finish();
    return examples;
}

// The simulator's name for the place a claim is about.
QString claimPlace(const QString &what)
{
    if (what == "A")
        return "ACC";
    if (what == "B")
        return "B";
    if (what.startsWith('R'))
        return QStringLiteral("iram[%1]").arg(what.mid(1)); // register bank 0
    if (what == "CY" || what == "AC" || what == "OV")
        return "PSW";
    return QStringLiteral("iram[0x%1]").arg(what.chopped(1));
}

int claimValue(const QString &what, int raw)
{
    for (const Flag &f : kFlags)
        if (what == QLatin1String(f.name))
            return (raw & f.mask) ? 1 : 0;
    return raw;
}

// The code of the first example of a USE_DIRECTION text, one line each,
// without the comments.
QStringList exampleCode(const QString &use)
{
    QStringList code;
    bool inside = false;
    for (const QString &line : use.split('\n')) {
        if (line.startsWith(QStringLiteral("例："))) {
            if (inside)
                break;
            inside = true;
            code << line.mid(2);
        } else if (inside && line.startsWith(' ')) {
            code << line.trimmed();
        } else if (inside) {
            break;
        }
    }
    for (QString &line : code)
        line = line.section(';', 0, 0).trimmed();
    code.removeAll(QString());
    return code;
}

// Example code in the Intel dialect of the records, written for as31: ORG, DB
// and DW become .org, .byte and .word, a string in apostrophes is written in
// as31's double quotes, and USING n makes AR0～AR7 the addresses of bank n
// (as31 knows neither USING nor the AR names). Empty for a line that is no
// instruction or directive.
QString as31Source(const QStringList &code)
{
    static const QRegularExpression labelled(QStringLiteral("^(\\w+:\\s*)?(\\w+)\\s*(.*)$"));
    static const QRegularExpression string(QStringLiteral("'([^']{2,})'"));
    static const QRegularExpression bankRegister(QStringLiteral("\\bAR([0-7])\\b"));
    int bank = 0;
    QString source;
    for (const QString &line : code) {
        const auto m = labelled.match(line);
        if (!m.hasMatch())
            return {};
        const QString label = m.captured(1);
        const QString word = m.captured(2).toUpper();
        QString operands = m.captured(3);
        if (word == "USING") {
            bank = operands.toInt();
            continue;
        }
        for (auto it = bankRegister.globalMatch(operands); it.hasNext();) {
            const auto r = it.next();
            operands.replace(r.captured(0), hex(bank * 8 + r.captured(1).toInt()));
        }
        QString directive = word;
        if (word == "ORG")
            directive = ".org";
        else if (word == "DB")
            directive = ".byte";
        else if (word == "DW")
            directive = ".word";
        if (word == "DB")
            operands.replace(string, QStringLiteral("\"\\1\""));
        source += QStringLiteral("%1\t%2 %3\n").arg(label.trimmed(), directive, operands);
    }
    return source;
}

// "SP=0x60 rom[0x30]=0x75": places in the simulator and their values.
QList<QPair<QString, int>> places(const QString &text)
{
    QList<QPair<QString, int>> out;
    for (const QString &item : text.split(' ', Qt::SkipEmptyParts))
        out << qMakePair(item.section('=', 0, 0), item.section('=', 1).toInt(nullptr, 16));
    return out;
}

} // namespace

class TestInstructionSim : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    QList<Record> m_records;
    QHash<QString, QString> m_pseudoUse; // FORMAT -> USE_DIRECTION of the pseudo-operations
    QList<Case> m_cases;
    QList<Example> m_examples;
    Simulator m_sim;
    QString m_error; // why the simulator run gave no results

    // Lays out the code of every case and example, writes the simulator's
    // commands, and runs as31 and s51 once each.
    QString simulate()
    {
        const QString as31 = As31::program();
        if (as31.isEmpty())
            return As31::kMissing;
        const QString s51 = As31::simulator();
        if (s51.isEmpty())
            return As31::kSimulatorMissing;

        QMap<int, QPair<QStringList, QString>> code; // address -> lines, owner
        int address = 0x100;                         // one slot of 4 bytes per case
        int tableCase = 0x8000;                      // MOVC A,@A+PC reads the 256 bytes after it
        for (int i = 0; i < m_records.size(); ++i) {
            const QString &format = m_records[i].format;
            const QString kind = firstWritableKind(format);
            QList<QPair<QString, Target>> targets = {{QString(), Target::Normal}};
            targets << (kind == "direct" ? kDirectTargets
                        : kind == "bit"  ? kBitTargets
                                         : QList<QPair<QString, Target>>());
            const QString cell = kind == "bit" ? QStringLiteral("iram[%1]").arg(hex(kBitByte))
                                               : QStringLiteral("iram[%1]").arg(hex(kDirectCell));
            for (const auto &[target, targetKind] : std::as_const(targets)) {
                for (const Vector &v : kVectors) {
                    const bool pcTable = format == "MOVC A,@A+PC";
                    const int at = pcTable ? tableCase : address;
                    (pcTable ? tableCase : address) += pcTable ? 0x200 : 4;
                    code[at] = {{concreteForm(format, target, v.d)}, format + " " + target};

                    m_sim.set("PSW", v.psw);
                    m_sim.set("ACC", v.a); // sets P from A
                    m_sim.set("B", v.r);
                    m_sim.set("SP", kStackTop);
                    m_sim.set("DPH", kTable >> 8);
                    m_sim.set("DPL", kTable & 0xFF);
                    m_sim.set(QStringLiteral("iram[%1]").arg(kRegister), v.r);
                    m_sim.set(QStringLiteral("iram[%1]").arg(kPointer), kIndirectCell);
                    m_sim.set("iram[" + hex(kIndirectCell) + "]", v.r);
                    m_sim.set("iram[" + hex(kDirectCell) + "]", v.m);
                    m_sim.set("iram[" + hex(kBitByte) + "]", v.m);
                    m_sim.set("iram[" + hex(kSecondDirectCell) + "]", v.d);
                    if (format.startsWith("POP") || format.startsWith("RET")) {
                        m_sim.set("iram[" + hex(kStackTop) + "]", v.r);
                        m_sim.set("iram[" + hex(kStackTop - 1) + "]", v.r);
                    }
                    if (format.startsWith("MOVX")) {
                        m_sim.set("xram[" + hex(kTable) + "]", v.r);
                        m_sim.set("xram[" + hex(kIndirectCell) + "]", v.r);
                        m_sim.set("xram[" + hex(0xFF00 | kIndirectCell) + "]", v.r);
                    }
                    if (format == "MOVC A,@A+DPTR")
                        m_sim.set("rom[" + hex(kTable + v.a) + "]", v.r);
                    if (pcTable)
                        m_sim.set("rom[" + hex(at + 1 + v.a) + "]", v.r);
                    m_sim.command("pc " + hex(at));
                    Case c{i, targetKind, m_sim.read("PSW"), -1};
                    if (!kind.isEmpty())
                        c.cellBefore = m_sim.read(cell);
                    m_sim.command("step");
                    c.pswAfter = m_sim.read("PSW");
                    if (!kind.isEmpty())
                        c.cellAfter = m_sim.read(cell);
                    m_cases << c;
                }
            }
        }

        // Each example from the reset values of A, B, PSW and SP and its own
        // starting values, one instruction per line.
        int exampleAt = 0x6000;
        for (Example &e : m_examples) {
            QStringList lines;
            for (const ExampleLine &l : std::as_const(e.lines))
                lines << l.code;
            code[exampleAt] = {lines, m_records[e.record].format + " example"};
            m_sim.set("PSW", 0);
            m_sim.set("ACC", 0);
            m_sim.set("B", 0);
            m_sim.set("SP", 0x07);
            for (const Claim &c : std::as_const(e.before))
                m_sim.set(claimPlace(c.what), c.value);
            m_sim.command("pc " + hex(exampleAt));
            for (ExampleLine &l : e.lines) {
                m_sim.command("step");
                for (const Claim &c : std::as_const(l.after))
                    l.reads << m_sim.read(claimPlace(c.what));
            }
            exampleAt += 0x40;
        }

        // as31 numbers the lines of its source; remember whose each line is.
        QString source;
        QStringList owners = {QString()};
        for (auto it = code.cbegin(); it != code.cend(); ++it) {
            source += QStringLiteral("\t.org %1\n").arg(hex(it.key()));
            owners << it.value().second;
            for (const QString &line : it.value().first) {
                source += '\t' + line + '\n';
                owners << it.value().second;
            }
        }
        const QString hexPath = m_tmp.filePath("sim.hex");
        const As31::Outcome outcome =
            As31::assemble(as31, m_tmp.filePath("sim.asm"), source, "hex", hexPath, 60000);
        if (!outcome.error.isEmpty()) {
            QString message = outcome.error;
            for (int line : outcome.badLines)
                message += "\n  from: " + owners.value(line);
            return message;
        }
        return m_sim.run(s51, hexPath, m_tmp.path());
    }

private slots:
    void initTestCase()
    {
        SKIP_WITHOUT_8051_TOOLS();
        QVERIFY(m_tmp.isValid());
        const QString dbPath = m_tmp.filePath("Main.mdb");
        BUILD_SHIPPED_DATABASE(dbPath);
        {
            sqlite3 *raw = nullptr;
            const int opened = sqlite3_open_v2(QFile::encodeName(dbPath).constData(), &raw,
                                               SQLITE_OPEN_READONLY, nullptr);
            Connection db(raw);
            QCOMPARE(opened, SQLITE_OK);
            Statement st(db.get(),
                         "SELECT FORMAT, USE_DIRECTION FROM Main WHERE CMD_TYPE <> ? ORDER BY ID");
            QCOMPARE(st.code(), SQLITE_OK);
            st.bindText(1, kPseudo);
            while (st.step())
                m_records << Record{st.columnText(0), st.columnText(1)};
            Statement pseudo(db.get(), "SELECT FORMAT, USE_DIRECTION FROM Main WHERE CMD_TYPE = ?");
            QCOMPARE(pseudo.code(), SQLITE_OK);
            pseudo.bindText(1, kPseudo);
            while (pseudo.step())
                m_pseudoUse.insert(pseudo.columnText(0), pseudo.columnText(1));
        }
        QVERIFY(!m_records.isEmpty());

        for (int i = 0; i < m_records.size(); ++i)
            m_examples << examplesOf(i, m_records[i].use);
        m_error = simulate();
        QVERIFY2(m_error.isEmpty(), qPrintable(m_error));
    }

    void form_data()
    {
        QTest::addColumn<int>("record");
        for (int i = 0; i < m_records.size(); ++i)
            QTest::newRow(qPrintable(m_records[i].format)) << i;
    }

    // The flags that change in the cases with the operand in internal RAM are
    // the flags the record names; the record carries the ACC and PSW sentences
    // exactly when the form writes its direct or bit operand, and whatever the
    // ACC or PSW stand-in changes beyond the named flags is covered by them.
    void form()
    {
        QFETCH(int, record);
        const Record &r = m_records[record];
        const int named = namedFlags(r.use);
        QVERIFY2(named >= 0, "USE_DIRECTION has no 影响标志： line");

        int changed = 0, accExtra = 0, pswExtra = 0;
        bool writes = false;
        int cases = 0;
        for (const Case &c : std::as_const(m_cases)) {
            if (c.record != record)
                continue;
            ++cases;
            const int diff = m_sim.value(c.pswBefore) ^ m_sim.value(c.pswAfter);
            switch (c.target) {
            case Target::Normal:
                changed |= diff & kAllFlags;
                writes |=
                    c.cellBefore >= 0 && m_sim.value(c.cellBefore) != m_sim.value(c.cellAfter);
                break;
            case Target::Acc:
                accExtra |= diff & kAllFlags & ~named;
                break;
            case Target::Psw:
                // The simulator stores a written P as it is; the chip would
                // set it from A again, so P is not compared here.
                pswExtra |= diff & kWritableFlags & ~named;
                break;
            }
        }
        QVERIFY(cases > 0);
        QVERIFY2(changed == named,
                 qPrintable(QStringLiteral("s51 shows %1 changing; the 影响标志 line names %2")
                                .arg(flagNames(changed), flagNames(named))));

        const QString kind = firstWritableKind(r.format);
        const QString acc = kind == "bit" ? kBitAcc : kDirectAcc;
        const QString psw = kind == "bit" ? kBitPsw : kDirectPsw;
        for (const QString &sentence : {kDirectAcc, kDirectPsw, kBitAcc, kBitPsw})
            if (!writes || (sentence != acc && sentence != psw))
                QVERIFY2(!r.use.contains(sentence),
                         qPrintable("the form writes no such operand, yet the record says: " +
                                    sentence));
        if (writes) {
            QVERIFY2(r.use.contains(psw),
                     qPrintable("the form writes its " + kind + " operand; missing: " + psw));
            // Where P is named anyway, A is an operand and the ACC case adds nothing.
            if (!(named & 0x01))
                QVERIFY2(r.use.contains(acc),
                         qPrintable("the form writes its " + kind + " operand; missing: " + acc));
        }
        QVERIFY2(!accExtra || r.use.contains(acc),
                 qPrintable(QStringLiteral("with ACC as operand s51 shows %1 changing; missing: %2")
                                .arg(flagNames(accExtra), acc)));
        QVERIFY2(!pswExtra || r.use.contains(psw),
                 qPrintable(QStringLiteral("with PSW as operand s51 shows %1 changing; missing: %2")
                                .arg(flagNames(pswExtra), psw)));
    }

    void example_data()
    {
        QTest::addColumn<int>("index");
        QHash<int, int> perRecord;
        for (int i = 0; i < m_examples.size(); ++i)
            QTest::newRow(qPrintable(QStringLiteral("%1, example %2")
                                         .arg(m_records[m_examples[i].record].format)
                                         .arg(++perRecord[m_examples[i].record])))
                << i;
    }

    void example()
    {
        QFETCH(int, index);
        const Example &e = m_examples[index];
        for (const ExampleLine &l : e.lines)
            for (int k = 0; k < l.after.size(); ++k) {
                const Claim &c = l.after[k];
                const int got = claimValue(c.what, m_sim.value(l.reads[k]));
                QVERIFY2(got == c.value,
                         qPrintable(QStringLiteral("after \"%1\" s51 has %2 = %3, the example says "
                                                   "%4\n%5")
                                        .arg(l.code, c.what, hex(got), hex(c.value), e.text)));
            }
    }

    void pseudoExample_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("given"); // before the first instruction
        QTest::addColumn<int>("steps");     // instructions run from 0000H
        QTest::addColumn<QString>("after");
        // LJMP MAIN at 0000H, MAIN at 0030H: the two areas apart, SP set there.
        QTest::newRow("ORG") << "ORG"
                             << "" << 2
                             << "rom[0x0]=0x02 rom[0x1]=0x00 rom[0x2]=0x30 rom[0x30]=0x75 SP=0x60";
        // The four segment codes, then one ASCII byte for each character and the 0.
        QTest::newRow("DB") << "DB"
                            << "" << 0
                            << "rom[0x0]=0x3F rom[0x1]=0x06 rom[0x2]=0x5B rom[0x3]=0x4F "
                               "rom[0x4]=0x4F rom[0x5]=0x4B rom[0x6]=0x00";
        // Bank 1 selected, and what goes onto the stack is the content of 08H,
        // R0 of bank 1, not that of 00H: from SP=07H it lands in 08H itself.
        QTest::newRow("USING") << "USING"
                               << "iram[0x00]=0xA5 iram[0x08]=0x5A" << 3
                               << "PSW=0x08 SP=0x08 iram[0x08]=0x5A";
    }

    // A pseudo-operation's example, assembled by as31 in its dialect and run
    // on s51, places and does what the record says.
    void pseudoExample()
    {
        QFETCH(QString, format);
        QFETCH(QString, given);
        QFETCH(int, steps);
        QFETCH(QString, after);
        QVERIFY2(m_pseudoUse.contains(format), qPrintable("no record " + format));
        const QString source = as31Source(exampleCode(m_pseudoUse.value(format)));
        QVERIFY2(!source.isEmpty(), "the example has a line as31 cannot be given");
        const QString as31 = As31::program();
        QVERIFY2(!as31.isEmpty(), As31::kMissing);
        const QString s51 = As31::simulator();
        QVERIFY2(!s51.isEmpty(), As31::kSimulatorMissing);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString hexPath = dir.filePath("example.hex");
        const As31::Outcome outcome =
            As31::assemble(as31, dir.filePath("example.asm"), source, "hex", hexPath, 30000);
        QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error + "\n" + source));

        Simulator sim;
        sim.set("PSW", 0);
        sim.set("ACC", 0);
        sim.set("B", 0);
        sim.set("SP", 0x07);
        for (const auto &[place, value] : places(given))
            sim.set(place, value);
        sim.command("pc 0x0");
        for (int i = 0; i < steps; ++i)
            sim.command("step");
        QList<int> reads;
        const auto expected = places(after);
        for (const auto &entry : expected)
            reads << sim.read(entry.first);
        const QString error = sim.run(s51, hexPath, dir.path());
        QVERIFY2(error.isEmpty(), qPrintable(error));
        for (int i = 0; i < expected.size(); ++i)
            QVERIFY2(sim.value(reads[i]) == expected[i].second,
                     qPrintable(QStringLiteral("after the example s51 has %1 = %2, not %3\n%4")
                                    .arg(expected[i].first, hex(sim.value(reads[i])),
                                         hex(expected[i].second), source)));
    }

    // What every internal @Ri form says: the pointer reaches internal RAM and
    // never a special function register; on the 8052, 80H～0FFH through @Ri is
    // the upper RAM. With R0=90H, the address of P1, @R0 reads and writes that
    // RAM cell while P1 stays as it is.
    void indirectAddressingReachesRamNotSfr()
    {
        const QString as31 = As31::program();
        QVERIFY2(!as31.isEmpty(), As31::kMissing);
        const QString s51 = As31::simulator();
        QVERIFY2(!s51.isEmpty(), As31::kSimulatorMissing);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString hexPath = dir.filePath("indirect.hex");
        const As31::Outcome outcome =
            As31::assemble(as31, dir.filePath("indirect.asm"),
                           "\tmov r0,#0x90\n\tmov a,@r0\n\tmov @r0,#0x33\n", "hex", hexPath, 30000);
        QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));

        Simulator sim;
        sim.set("iram[0x90]", 0x5A);
        sim.set("P1", 0xC3);
        sim.command("pc 0x0");
        sim.command("step");
        sim.command("step");
        const int a = sim.read("ACC");
        sim.command("step");
        const int cell = sim.read("iram[0x90]");
        const int port = sim.read("P1");
        const QString error = sim.run(s51, hexPath, dir.path(), QStringLiteral("8052"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(hex(sim.value(a)), hex(0x5A));
        QCOMPARE(hex(sim.value(cell)), hex(0x33));
        QCOMPARE(hex(sim.value(port)), hex(0xC3));
    }

    void claims_data()
    {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("given, then results")
            << QStringLiteral("设(A)=36H，(R1)=20H，(20H)=75H，执行后(A)=35H，(20H)=76H")
            << "A=36 R1=20 20H=75"
            << "A=35 20H=76";
        QTest::newRow("given, then 结果 with flags")
            << QStringLiteral("设(A)=0C3H，(R0)=0AAH，结果(A)=6DH，CY=1，AC=0，OV=1")
            << "A=C3 R0=AA"
            << "A=6D CY=1 AC=0 OV=1";
        QTest::newRow("results only")
            << QStringLiteral("积为3200H，(A)=00H，(B)=32H，OV=1，CY=0") << ""
            << "A=0 B=32 OV=1 CY=0";
        QTest::newRow("a condition states nothing") << QStringLiteral("若CY=0，说明(A)≥10") << ""
                                                    << "";
        QTest::newRow("a bit expression is no flag value") << QStringLiteral("CY=P1.0∧P1.1") << ""
                                                           << "";
    }

    // The example check above sees only what this parsing finds.
    void claims()
    {
        QFETCH(QString, comment);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QList<Claim> pre, post;
        parseClaims(comment, &pre, &post);
        auto text = [](const QList<Claim> &claims) {
            QStringList parts;
            for (const Claim &c : claims)
                parts << c.what + '=' + QString::number(c.value, 16).toUpper();
            return parts.join(' ');
        };
        QCOMPARE(text(pre), before);
        QCOMPARE(text(post), after);
    }
};

QTEST_GUILESS_MAIN(TestInstructionSim)
#include "tst_instruction_sim.moc"
