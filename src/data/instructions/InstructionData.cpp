#include "data/instructions/InstructionData.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace InstructionData {

namespace {

// Reads the whole file at once and decodes it as UTF-8.
bool readText(const QString &path, QString *text, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return false;
    }
    *text = QString::fromUtf8(f.readAll());
    return true;
}

// Exact, case-sensitive match against MainFields::kNames. Returns -1 for an unknown key.
int fieldIndex(const QString &key)
{
    for (int i = 0; i < kCount; ++i)
        if (key == QLatin1String(MainFields::kNames[i]))
            return i;
    return -1;
}

QString fieldList()
{
    QStringList names;
    for (const char *name : MainFields::kNames)
        names << QLatin1String(name);
    return names.join(QStringLiteral(", "));
}

// Blocks of "KEY: value" lines separated by blank lines; a line that starts
// with two blanks continues the previous value on a new line.
bool parseMain(const QString &path, QList<MainRecord> *records, QString *error)
{
    QString text;
    if (!readText(path, &text, error))
        return false;
    const QStringList lines = text.split('\n');
    MainRecord current;
    // seen rejects a key given twice in one block. last is the field that a continuation line
    // extends. any tells whether the block has a key yet, so runs of blank lines yield no empty
    // record.
    bool seen[kCount] = {};
    bool any = false;
    int last = -1;
    auto flush = [&] {
        if (any)
            records->append(current);
        current = MainRecord();
        std::fill(std::begin(seen), std::end(seen), false);
        any = false;
        last = -1;
    };
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // Strips the carriage return of CRLF files, so such lines compare and trim like LF lines.
        if (line.endsWith('\r'))
            line.chop(1);
        const QString where = QStringLiteral("%1:%2").arg(path).arg(i + 1);
        // Only a '#' in the first column marks a comment, and a comment line does not end the
        // current record.
        if (line.startsWith('#'))
            continue;
        if (line.trimmed().isEmpty()) {
            flush();
            continue;
        }
        // Continuations are tested before looking for a colon, so a continued value may itself
        // contain ':'. Example: "KEY: a" followed by "  b" stores "a\nb". Text after the two
        // blanks is kept untrimmed.
        if (line.startsWith(QLatin1String("  "))) {
            if (last < 0) {
                *error = where + ": continuation line without a key";
                return false;
            }
            current.values[last] += '\n' + line.mid(2);
            continue;
        }
        const int colon = line.indexOf(':');
        // The key is the text before the first colon, untrimmed, so "KEY :" counts as an unknown
        // key.
        const int field = colon < 0 ? -1 : fieldIndex(line.left(colon));
        if (field < 0) {
            *error = where + ": expected one of " + fieldList() + " followed by ':'";
            return false;
        }
        if (seen[field]) {
            *error = where + ": " + line.left(colon) + " given twice in one record";
            return false;
        }
        // A record's origin is the position of its first key line, not of any comment before it.
        if (!any)
            current.origin = where;
        any = seen[field] = true;
        current.values[field] = line.mid(colon + 1).trimmed();
        last = field;
    }
    // Keeps the last record of a file that does not end with a blank line.
    flush();
    return true;
}

bool parseCategories(const QString &path, QList<Category> *categories, QString *error)
{
    QString text;
    if (!readText(path, &text, error))
        return false;
    const QStringList lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // The code runs up to the first space, and the rest, trimmed, is the name: "A1 Data move"
        // gives code "A1" and name "Data move". A line without a space is an error.
        const int blank = line.indexOf(' ');
        if (blank < 0) {
            *error =
                QStringLiteral("%1:%2: expected a code, a blank and a name").arg(path).arg(i + 1);
            return false;
        }
        categories->append({line.left(blank), line.mid(blank + 1).trimmed()});
    }
    return true;
}

// The digest is the first 8 bytes of SHA-256 as 16 hex characters.
QByteArray hashOf(const QStringList &parts)
{
    // Unit separators keep ("ab","c") apart from ("a","bc").
    const QByteArray bytes = parts.join(QChar(0x1f)).toUtf8();
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).left(8).toHex();
}

} // namespace

bool read(const QString &dir, Set *set, QString *error)
{
    *set = Set();
    const QDir mainDir(dir + "/main");
    // Name order fixes the order of records across files, so a rebuild from unchanged sources
    // yields the same list.
    const QStringList files = mainDir.entryList({"*.txt"}, QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        *error = QStringLiteral("no instruction records in %1").arg(mainDir.path());
        return false;
    }
    for (const QString &file : files)
        if (!parseMain(mainDir.filePath(file), &set->main, error))
            return false;
    const QString codes = dir + "/command_types.txt";
    // A missing command_types.txt is not an error; categories then stay empty.
    return !QFile::exists(codes) || parseCategories(codes, &set->categories, error);
}

QByteArray digest(const QString (&values)[kCount])
{
    return hashOf(QStringList(std::begin(values), std::end(values)));
}

QByteArray digest(const Category &category)
{
    return hashOf({category.code, category.name});
}

} // namespace InstructionData
