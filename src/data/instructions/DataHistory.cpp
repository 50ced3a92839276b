/*
 * Reads and writes the history file and answers questions about the versions in it. For each table
 * it keeps a hash from digest to key and to the set of versions that shipped that digest. It also
 * keeps a list of digests in the order first seen, so the written file keeps a stable order.
 * versionOf matches a whole data set against each version, and record adds a new one. keyOf,
 * hadKey and likeliestVersion serve the per-record decisions of an update.
 */
#include "data/instructions/DataHistory.h"

#include <QFile>

#include <algorithm>

namespace {

// Indexed by Table: Main gives 'M', Categories gives 'C'.
const char kTableTag[2] = {'M', 'C'};

QString formatVersions(const QSet<int> &versions)
{
    // For example {5,1,2,3} sorts to 1,2,3,5. The run 1..3 becomes "1-3" and 5 stands alone,
    // giving "1-3,5". An empty set gives an empty string.
    QList<int> sorted(versions.cbegin(), versions.cend());
    std::sort(sorted.begin(), sorted.end());
    QStringList parts;
    for (int i = 0; i < sorted.size();) {
        int j = i;
        while (j + 1 < sorted.size() && sorted[j + 1] == sorted[j] + 1)
            ++j;
        parts << (i == j ? QString::number(sorted[i])
                         : QStringLiteral("%1-%2").arg(sorted[i]).arg(sorted[j]));
        i = j + 1;
    }
    return parts.join(',');
}

// Each comma part is either n or a-b. Text that is not a number, a zero or negative start, a
// reversed range, or a part with two dashes fails. An empty text fails too, because its single
// part does not parse. For example "1-3,5" inserts 1, 2, 3 and 5.
bool parseVersions(const QString &text, QSet<int> *versions)
{
    for (const QString &part : text.split(',')) {
        const QStringList ends = part.split('-');
        bool okFirst = false, okLast = false;
        const int first = ends.value(0).toInt(&okFirst);
        const int last = ends.size() == 2 ? ends[1].toInt(&okLast) : first;
        if (!okFirst || (ends.size() == 2 && !okLast) || ends.size() > 2 || first < 1 ||
            last < first)
            return false;
        for (int v = first; v <= last; ++v)
            versions->insert(v);
    }
    return true;
}

} // namespace

bool DataHistory::read(const QString &path, QString *error)
{
    *this = DataHistory();
    QFile f(path);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return false;
    }
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // Errors are prefixed with path:line, counting lines from 1.
        const QString where = QStringLiteral("%1:%2: ").arg(path).arg(i + 1);
        const QStringList words = line.split(' ');
        if (words[0] == QLatin1String("version")) {
            // latest() is the number of version lines read so far, so each one must carry the next
            // number. A number that does not parse reads as 0 and fails.
            if (words.size() < 2 || words[1].toInt() != latest() + 1) {
                *error = where + "versions must be numbered 1, 2, 3... in order";
                return false;
            }
            m_labels << QStringList(words.mid(2)).join(' ');
            continue;
        }
        const int table = words[0] == QLatin1String("M")   ? Main
                          : words[0] == QLatin1String("C") ? Categories
                                                           : -1;
        Entry entry;
        if (table < 0 || words.size() < 4 || words[1].size() != 16 ||
            !parseVersions(words[2], &entry.versions)) {
            *error = where + "expected M or C, a digest, versions and a key";
            return false;
        }
        // A version line that comes after the entries naming it is an error.
        if (std::any_of(entry.versions.cbegin(), entry.versions.cend(),
                        [this](int v) { return v > latest(); })) {
            *error = where + "names a version that is not declared above it";
            return false;
        }
        // The key is the rest of the line: a FORMAT may hold blanks.
        entry.key = line.section(' ', 3);
        const QByteArray digest = words[1].toLatin1();
        m_order[table] << digest;
        m_entries[table].insert(digest, entry);
    }
    return true;
}

QString DataHistory::text() const
{
    QString out = QStringLiteral(
        "# Every version of the instruction data that has been shipped, as digests of\n"
        "# its records: what lets the program update a database made from an older\n"
        "# version without touching the user's own changes. Written by\n"
        "# `mkdb --record`; never edited by hand.\n"
        "#   version <n> <label>\n"
        "#   M <digest> <versions> <FORMAT>   a record of Main\n"
        "#   C <digest> <versions> <Code>     a category code\n");
    // Version lines come first, then Main entries, then Categories, each in m_order. Reading the
    // written text back gives the same order.
    for (int v = 1; v <= latest(); ++v)
        out += QStringLiteral("version %1 %2\n").arg(v).arg(m_labels[v - 1]);
    for (int table : {Main, Categories})
        for (const QByteArray &digest : m_order[table]) {
            const Entry &e = m_entries[table][digest];
            out += QStringLiteral("%1 %2 %3 %4\n")
                       .arg(QString(QLatin1Char(kTableTag[table])), QString::fromLatin1(digest),
                            formatVersions(e.versions), e.key);
        }
    return out;
}

QHash<QByteArray, QString> DataHistory::digestsOf(const InstructionData::Set &set, Table table)
{
    QHash<QByteArray, QString> out;
    // Two records with the same digest collapse into one entry here.
    if (table == Main)
        for (const auto &r : set.main)
            out.insert(InstructionData::digest(r.values), r.key());
    else
        for (const auto &c : set.categories)
            out.insert(InstructionData::digest(c), c.code);
    return out;
}

bool DataHistory::holdsExactly(int version, Table table,
                               const QHash<QByteArray, QString> &digests) const
{
    // Every digest of the version must be in digests, and the counts must match, so digests holds
    // nothing extra. For example, if version 2 held A and B and the set has A, B and C, held is 2
    // against 3, so the answer is false.
    int held = 0;
    for (auto it = m_entries[table].cbegin(); it != m_entries[table].cend(); ++it)
        if (it->versions.contains(version)) {
            if (!digests.contains(it.key()))
                return false;
            ++held;
        }
    return held == digests.size();
}

int DataHistory::versionOf(const InstructionData::Set &set) const
{
    const auto main = digestsOf(set, Main);
    const auto categories = digestsOf(set, Categories);
    // Searching from the latest version down means that of two identical versions, the later one
    // is returned.
    for (int v = latest(); v >= 1; --v)
        if (holdsExactly(v, Main, main) && holdsExactly(v, Categories, categories))
            return v;
    return 0;
}

int DataHistory::numberFor(const InstructionData::Set &set) const
{
    const int v = versionOf(set);
    return v ? v : latest() + 1;
}

int DataHistory::record(const InstructionData::Set &set, const QString &label)
{
    // A set already recorded adds no version, and label goes unused.
    if (const int v = versionOf(set))
        return v;
    m_labels << label;
    const int v = latest();
    // In the order of the sources, so that the file reads as the data does.
    auto add = [&](Table table, const QByteArray &digest, const QString &key) {
        if (!m_entries[table].contains(digest)) {
            m_order[table] << digest;
            m_entries[table].insert(digest, Entry{key, {}});
        }
        // A digest already known only gains version v. It keeps the key from its first recording.
        m_entries[table][digest].versions.insert(v);
    };
    for (const auto &r : set.main)
        add(Main, InstructionData::digest(r.values), r.key());
    for (const auto &c : set.categories)
        add(Categories, InstructionData::digest(c), c.code);
    return v;
}

QString DataHistory::keyOf(Table table, const QByteArray &digest) const
{
    const auto it = m_entries[table].constFind(digest);
    return it == m_entries[table].cend() ? QString() : it->key;
}

bool DataHistory::hadKey(Table table, int version, const QString &key) const
{
    // Keys are compared without regard to case, matching the lowercased lookups in DataUpdate.
    for (const Entry &e : m_entries[table])
        if (e.versions.contains(version) && e.key.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

int DataHistory::likeliestVersion(Table table, const QList<QByteArray> &digests) const
{
    int best = 0, bestCount = 0;
    for (int v = 1; v <= latest(); ++v) {
        int count = 0;
        for (const QByteArray &d : digests) {
            const auto it = m_entries[table].constFind(d);
            count += it != m_entries[table].cend() && it->versions.contains(v);
        }
        // Using >= lets a later version win a tie. Requiring count > 0 leaves 0 when no digest
        // matches any version.
        if (count > 0 && count >= bestCount) {
            best = v;
            bestCount = count;
        }
    }
    return best;
}
