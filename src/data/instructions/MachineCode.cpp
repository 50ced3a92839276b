/*
 * Parses the machine-code line of a record's usage notes into an Encoding. tokensOf cuts the text,
 * up to the first clause mark, into words and parenthesised groups. parse reads the opcode as a
 * fixed hex byte or as bit-pattern words read by bitsOf and checked by placeBits. A hex list in
 * parentheses is then checked against the pattern by checkListed. Words that operandOf recognises
 * follow as operands, up to the first unknown word. Encoding::opcodes lists every byte the fixed
 * bits admit.
 */
#include "data/instructions/MachineCode.h"

#include <QRegularExpression>
#include <QStringList>

namespace MachineCode {

namespace {

struct Token
{
    QString text;
    bool group = false; // the inside of a pair of parentheses
    bool closed = true; // a group whose closing parenthesis was found
};

// Accepts both the full-width and the ASCII parenthesis.
bool isOpening(QChar c)
{
    return c == QChar(0xFF08) || c == QLatin1Char('(');
}

bool isClosing(QChar c)
{
    return c == QChar(0xFF09) || c == QLatin1Char(')');
}

// Words and parenthesised groups up to the first mark that ends a clause: what
// follows "，" or "。" explains the code and is never part of it.
QList<Token> tokensOf(const QString &text)
{
    static const QString kClauseEnds = QStringLiteral("，,。；;");
    QList<Token> out;
    QString word;
    auto flush = [&] {
        if (!word.isEmpty())
            out.append({word});
        word.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A group runs to the next closing mark, and nesting is not tracked. Without a closing
        // mark the group takes the rest of the text with closed false. Setting i to close skips
        // the closing mark.
        if (isOpening(c)) {
            flush();
            qsizetype close = i + 1;
            while (close < text.size() && !isClosing(text[close]))
                ++close;
            out.append({text.mid(i + 1, close - i - 1), true, close < text.size()});
            i = close;
            continue;
        }
        // Clause marks inside a group were consumed with it, so only marks outside parentheses
        // stop the scan.
        if (kClauseEnds.contains(c))
            break;
        if (c.isSpace()) {
            flush();
            continue;
        }
        word += c;
    }
    flush();
    return out;
}

// A10, A9 and A8 are consecutive, which placeBits relies on to check their positions.
enum class Bit { Zero, One, Register, Indirect, A10, A9, A8 };

// The bit letters of a token such as "11101rrr" or "a10a9a8"; false when it
// holds anything else.
bool bitsOf(const QString &token, QList<Bit> *bits)
{
    // Lowercased, so "RRR" and "A10" are accepted too.
    const QString t = token.toLower();
    QList<Bit> found;
    for (qsizetype i = 0; i < t.size();) {
        const QChar c = t[i];
        if (c == QLatin1Char('0') || c == QLatin1Char('1')) {
            found.append(c == QLatin1Char('1') ? Bit::One : Bit::Zero);
            ++i;
        } else if (c == QLatin1Char('r')) {
            found.append(Bit::Register);
            ++i;
        } else if (c == QLatin1Char('i')) {
            found.append(Bit::Indirect);
            ++i;
        } else if (t.mid(i, 3) == QLatin1String("a10")) {
            found.append(Bit::A10);
            i += 3;
        } else if (t.mid(i, 2) == QLatin1String("a9") || t.mid(i, 2) == QLatin1String("a8")) {
            found.append(t[i + 1] == QLatin1Char('9') ? Bit::A9 : Bit::A8);
            i += 2;
        } else {
            return false;
        }
    }
    bits->append(found);
    return !found.isEmpty();
}

// Places the eight letters of a pattern, the first being bit 7.
bool placeBits(const QList<Bit> &bits, Encoding *e, QString *why)
{
    int registerMask = 0, indirectMask = 0;
    bool pageInPlace = true;
    int pageLetters = 0;
    for (int k = 0; k < 8; ++k) {
        // k = 0 is bit 7 (0x80), and k = 7 is bit 0 (0x01).
        const int bit = 1 << (7 - k);
        switch (bits[k]) {
        case Bit::Zero:
        case Bit::One:
            e->fixedMask |= bit;
            if (bits[k] == Bit::One)
                e->fixedBits |= bit;
            break;
        case Bit::Register:
            registerMask |= bit;
            break;
        case Bit::Indirect:
            indirectMask |= bit;
            break;
        case Bit::A10:
        case Bit::A9:
        case Bit::A8:
            ++pageLetters;
            // The page letters are in place only when A10 sits at k = 0, A9 at k = 1 and A8 at k =
            // 2, because their enum values differ from A10's by exactly k.
            pageInPlace = pageInPlace && int(bits[k]) - int(Bit::A10) == k;
            break;
        }
    }
    // Example: "11101rrr" gives registerMask 0x07, fixedMask 0xF8 and fixedBits 0xE8, so opcodes()
    // yields E8H to EFH.
    if (registerMask != 0 && registerMask != 0x07) {
        *why = QStringLiteral("rrr 应是操作码的最低 3 位");
        return false;
    }
    if (indirectMask != 0 && indirectMask != 0x01) {
        *why = QStringLiteral("i 应是操作码的最低位");
        return false;
    }
    if (pageLetters != 0 && (pageLetters != 3 || !pageInPlace)) {
        *why = QStringLiteral("a10a9a8 应依次是操作码的最高 3 位");
        return false;
    }
    e->hasRegister = registerMask != 0;
    e->hasIndirect = indirectMask != 0;
    e->hasPage = pageLetters != 0;
    return true;
}

// 0xE5 gives "E5H" and 5 gives "05H".
QString hexByte(int v)
{
    return QStringLiteral("%1H").arg(v, 2, 16, QLatin1Char('0')).toUpper();
}

// A parenthesised list of the pattern's opcodes must agree with the pattern:
// every opcode it names is one of them, and a list of several runs from the
// first to the last.
bool checkListed(const QString &list, const Encoding &e, const QString &pattern, QString *why)
{
    // Matches two hex digits followed by H, with an optional leading 0 and no letter or digit on
    // either side, so "0E8H" reads as E8.
    static const QRegularExpression hex(
        QStringLiteral("(?<![0-9A-Za-z])0?([0-9A-Fa-f]{2})[Hh](?![0-9A-Za-z])"));
    QList<int> listed;
    for (auto it = hex.globalMatch(list); it.hasNext();)
        listed.append(it.next().captured(1).toInt(nullptr, 16));
    const QList<int> all = e.opcodes();
    for (int v : listed)
        if (!all.contains(v)) {
            *why = QStringLiteral("括号中的 %1 不是 %2 所表示的操作码").arg(hexByte(v), pattern);
            return false;
        }
    // Every listed value must be one of the opcodes, and a list of two or more must start at the
    // lowest and end at the highest. For "a10a9a8 00001", fixedMask is 0x1F and fixedBits 0x01, so
    // "01H、21H、…、E1H" passes.
    if (listed.size() >= 2 && (listed.first() != all.first() || listed.last() != all.last())) {
        *why = QStringLiteral("括号中的操作码范围与 %1（%2～%3）不符")
                   .arg(pattern, hexByte(all.first()), hexByte(all.last()));
        return false;
    }
    return true;
}

bool hasHexNumber(const QString &text)
{
    // Unanchored, so a hex number anywhere in the group counts; parse uses this to tell an opcode
    // list from a plain explanation.
    static const QRegularExpression hex(QStringLiteral("[0-9A-Fa-f]{2}[Hh]"));
    return hex.match(text).hasMatch();
}

// The byte a word of the line names, with its role; false for any other word.
bool operandOf(const QString &word, Operand *operand)
{
    QString name = word.toLower();
    // An ASCII '~' becomes the full-width '～' of the table, so "addr15~8" and "addr15～8" both
    // match.
    name.replace(QLatin1Char('~'), QChar(0xFF5E));
    Role role = Role::Any;
    // Only the prefix is stripped: "源direct" gives Direct with role Source, and "#data" and "data"
    // both give Data.
    if (name.startsWith(QStringLiteral("源"))) {
        role = Role::Source;
        name.remove(0, 1);
    } else if (name.startsWith(QStringLiteral("目的"))) {
        role = Role::Destination;
        name.remove(0, 2);
    }
    static const struct
    {
        const char *name;
        Field field;
    } kNames[] = {
        {"direct", Field::Direct},    {"data", Field::Data},
        {"#data", Field::Data},       {"rel", Field::Rel},
        {"bit", Field::Bit},          {"addr15～8", Field::AddrHigh},
        {"addr7～0", Field::AddrLow}, {"data15～8", Field::DataHigh},
        {"data7～0", Field::DataLow}, {"a7～a0", Field::PageLow},
    };
    for (const auto &n : kNames)
        if (name == QString::fromUtf8(n.name)) {
            *operand = {n.field, role};
            return true;
        }
    return false;
}

} // namespace

QList<int> Encoding::opcodes() const
{
    QList<int> out;
    // Scans all 256 bytes, so the list is ascending. A fixed opcode yields one value, and a mask
    // of 0 yields all 256.
    for (int v = 0; v < 256; ++v)
        if ((v & fixedMask) == fixedBits)
            out.append(v);
    return out;
}

bool findLine(const QString &usageNotes, QString *line)
{
    for (const QString &raw : usageNotes.split(QLatin1Char('\n'))) {
        const QString t = raw.trimmed();
        // Only the first such line counts. mid(4) drops the three characters and the colon,
        // full-width or ASCII.
        if (t.startsWith(QStringLiteral("机器码：")) || t.startsWith(QStringLiteral("机器码:"))) {
            *line = t.mid(4).trimmed();
            return true;
        }
    }
    return false;
}

bool parse(const QString &line, Encoding *encoding, QString *why)
{
    Encoding e;
    const QList<Token> tokens = tokensOf(line);
    // A line that opens with a parenthesised group has no opcode.
    if (tokens.isEmpty() || tokens.first().group) {
        *why = QStringLiteral("机器码行应以操作码开头，如 E5H 或 11101rrr");
        return false;
    }
    qsizetype next = 0;
    // "E5H" and "0E5H" both give fixedBits 0xE5 with every bit fixed.
    static const QRegularExpression fixedOpcode(QStringLiteral("^0?([0-9A-Fa-f]{2})[Hh]$"));
    const auto fixed = fixedOpcode.match(tokens.first().text);
    QString pattern;
    if (fixed.hasMatch()) {
        e.fixedBits = fixed.captured(1).toInt(nullptr, 16);
        e.fixedMask = 0xFF;
        pattern = hexByte(e.fixedBits);
        next = 1;
    } else {
        QList<Bit> bits;
        QStringList words;
        // Bit letters may span several words, as in "a10a9a8 00001", which is joined back into the
        // pattern for messages. A word that overshoots 8 letters is still taken and then fails the
        // length check.
        while (next < tokens.size() && bits.size() < 8 && !tokens[next].group &&
               bitsOf(tokens[next].text, &bits))
            words.append(tokens[next++].text);
        // bitsOf leaves bits empty when the first word holds anything other than bit letters.
        if (bits.isEmpty()) {
            *why = QStringLiteral("“%1”不是操作码，操作码应写成 E5H 或 11101rrr 的样子")
                       .arg(tokens.first().text);
            return false;
        }
        pattern = words.join(QLatin1Char(' '));
        if (bits.size() != 8) {
            *why = QStringLiteral("操作码的位模式 %1 有 %2 位，应为 8 位")
                       .arg(pattern)
                       .arg(bits.size());
            return false;
        }
        if (!placeBits(bits, &e, why))
            return false;
    }
    // Only a group directly after the opcode is examined.
    if (next < tokens.size() && tokens[next].group) {
        const Token &group = tokens[next];
        if (!group.closed) {
            *why = QStringLiteral("括号没有配对");
            return false;
        }
        if (!hasHexNumber(group.text))
            next = tokens.size(); // an explanation in parentheses ends the code
        else if (!checkListed(group.text, e, pattern, why))
            return false;
        else
            ++next;
    }
    // Operands end at the first unknown word or group. "E5H direct" gives one Direct operand, so
    // length() is 2.
    for (; next < tokens.size() && !tokens[next].group; ++next) {
        Operand operand;
        if (!operandOf(tokens[next].text, &operand))
            break;
        e.operands.append(operand);
    }
    *encoding = e;
    return true;
}

QString fieldName(Field field)
{
    // These names match the operand table's spellings; "#data" shares the name "data".
    switch (field) {
    case Field::Direct:
        return QStringLiteral("direct");
    case Field::Data:
        return QStringLiteral("data");
    case Field::Rel:
        return QStringLiteral("rel");
    case Field::Bit:
        return QStringLiteral("bit");
    case Field::AddrHigh:
        return QStringLiteral("addr15～8");
    case Field::AddrLow:
        return QStringLiteral("addr7～0");
    case Field::DataHigh:
        return QStringLiteral("data15～8");
    case Field::DataLow:
        return QStringLiteral("data7～0");
    case Field::PageLow:
        return QStringLiteral("a7～a0");
    }
    return QString();
}

} // namespace MachineCode
