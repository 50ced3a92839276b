// libFuzzer target of the Like matcher. An input is a pattern, a NUL byte and
// a value, both as bytes of any kind (no NUL: the whole input is the pattern
// and the value is empty). Three readings must agree on every input:
//   - a plain model of the dialect below, sharing no code with the matcher:
//     its own reading of the pattern and a table of which pattern prefix
//     matches which value prefix;
//   - JetLike on the decoded texts;
//   - SQLite's "value LIKE pattern" on the raw bytes, through JetLike::registerOn.
// An unreadable pattern must be refused by all three, for the same reason.
#include "data/engine/JetLike.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sqlite3.h>
#include <vector>

namespace {

// One element of the model's reading: Star stands for any run of characters, and every other kind
// consumes exactly one. Letter holds a case-folded code point, List its inclusive spans.
struct Item
{
    enum Kind { Star, One, Digit, Letter, List };
    Item(Kind k, char32_t c = 0) : kind(k), letter(c) {}
    Kind kind;
    char32_t letter;
    bool negated = false;
    std::vector<std::pair<char32_t, char32_t>> spans;

    // Star never reaches this, since matches handles it by its own step. A List accepts when
    // listed differs from negated: "[!a-c]" refuses "b" and takes "x".
    bool takes(char32_t c) const
    {
        switch (kind) {
        case One:
            return true;
        case Digit:
            return c >= U'0' && c <= U'9';
        case Letter:
            return c == letter;
        case List: {
            bool listed = false;
            for (const auto &s : spans)
                listed = listed || (s.first <= c && c <= s.second);
            return listed != negated;
        }
        case Star:
            break;
        }
        return false;
    }
};

// Folds the whole text before splitting it into code points, so pattern and value compare without
// regard to case.
std::vector<char32_t> folded(const QString &s)
{
    std::vector<char32_t> out;
    for (const uint c : s.toCaseFolded().toUcs4())
        out.push_back(c);
    return out;
}

// After a refusal, problem holds the reason and items stops where reading stopped; matches is then
// not consulted.
struct Model
{
    enum Problem { None, Unclosed, Reversed } problem = None;
    QString reversedAsTyped; // "[x-y]" as the user typed it
    std::vector<Item> items;

    // '[' looks only for the next ']', so a list cannot contain ']': "[a]]" reads as the list "a"
    // followed by the letter ']'.
    explicit Model(const QString &pattern)
    {
        const QList<uint> typed = pattern.toUcs4();
        const std::vector<char32_t> p = folded(pattern);
        for (size_t i = 0; i < p.size(); ++i) {
            switch (p[i]) {
            case U'*':
                items.emplace_back(Item::Star);
                continue;
            case U'?':
                items.emplace_back(Item::One);
                continue;
            case U'#':
                items.emplace_back(Item::Digit);
                continue;
            case U'[':
                break;
            default:
                items.emplace_back(Item::Letter, p[i]);
                continue;
            }
            size_t close = i + 1;
            while (close < p.size() && p[close] != U']')
                ++close;
            // No ']' after the '[': the whole pattern is refused as Unclosed.
            if (close == p.size()) {
                problem = Unclosed;
                return;
            }
            Item list(Item::List);
            size_t k = i + 1;
            // Only a '!' right after '[' negates; "[a!]" lists '!' as an ordinary character.
            if (k < close && p[k] == U'!') {
                list.negated = true;
                ++k;
            }
            for (; k < close; ++k) {
                // A range needs a character on each side before ']': in "[a-]" both 'a' and '-'
                // are single entries.
                if (k + 2 < close && p[k + 1] == U'-') {
                    // Ends are compared after folding, but the message quotes them as typed:
                    // "[z-a]" gives reversedAsTyped "[z-a]".
                    if (p[k] > p[k + 2]) {
                        const char32_t ends[] = {typed[k], typed[k + 2]};
                        reversedAsTyped = QStringLiteral("[%1-%2]").arg(
                            QString::fromUcs4(&ends[0], 1), QString::fromUcs4(&ends[1], 1));
                        problem = Reversed;
                        return;
                    }
                    list.spans.emplace_back(p[k], p[k + 2]);
                    k += 2;
                } else {
                    list.spans.emplace_back(p[k], p[k]);
                }
            }
            // "[]" is the empty string; "[!]" any one character.
            if (!list.spans.empty() || list.negated)
                items.push_back(list);
            // The loop's increment then steps past the ']'.
            i = close;
        }
    }

    // Works item by item over a table of value prefixes; with no items only the empty value
    // matches.
    bool matches(const QString &value) const
    {
        const std::vector<char32_t> v = folded(value);
        // reach[j]: the items so far match the first j characters of the value.
        std::vector<char> reach(v.size() + 1, 0), next(v.size() + 1);
        reach[0] = 1;
        for (const Item &item : items) {
            // Running OR: a star reaches every prefix at or after one already reached, so reach
            // {1,0,0} becomes {1,1,1}.
            if (item.kind == Item::Star) {
                char any = 0;
                for (size_t j = 0; j <= v.size(); ++j)
                    next[j] = any = char(any | reach[j]);
            } else {
                // A one-character item cannot end at the empty prefix.
                next[0] = 0;
                for (size_t j = 1; j <= v.size(); ++j)
                    next[j] = char(reach[j - 1] && item.takes(v[j - 1]));
            }
            reach.swap(next);
        }
        return reach[v.size()];
    }
};

// Percent-encodes both inputs but leaves the pattern's special characters readable, then aborts so
// libFuzzer keeps the input as a crash.
[[noreturn]] void disagree(const char *what, const QByteArray &pattern, const QByteArray &value)
{
    std::fprintf(stderr, "Like disagreement: %s\n  pattern: %s\n  value:   %s\n", what,
                 pattern.toPercentEncoding(" *?#[]!-").constData(),
                 value.toPercentEncoding(" *?#[]!-").constData());
    std::abort();
}

// One in-memory database and statement, built on first use and reused for every input; any failure
// in setting it up aborts. Parameter 1 is the pattern and 2 the value.
sqlite3_stmt *likeStatement()
{
    static sqlite3_stmt *statement = [] {
        sqlite3 *db = nullptr;
        sqlite3_stmt *st = nullptr;
        if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
            !JetLike::registerOn(db) ||
            sqlite3_prepare_v2(db, "SELECT ?2 LIKE ?1", -1, &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "cannot set up SQLite: %s\n", sqlite3_errmsg(db));
            std::abort();
        }
        return st;
    }();
    return statement;
}

} // namespace

// Splits at the first NUL only, so later NULs stay in the value: "a*\0b\0c" gives pattern "a*" and
// value "b\0c".
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    const char *nul = static_cast<const char *>(std::memchr(bytes, 0, size));
    const QByteArray pattern(bytes, nul ? nul - bytes : qsizetype(size));
    const QByteArray value = nul ? QByteArray(nul + 1, bytes + size - nul - 1) : QByteArray();
    const QString patternText = QString::fromUtf8(pattern), valueText = QString::fromUtf8(value);

    const Model model(patternText);
    const JetLike like(patternText);
    // Validity must agree both ways before any match is compared.
    if ((model.problem == Model::None) != like.isValid())
        disagree(like.isValid() ? "the model refuses the pattern" : "JetLike refuses the pattern",
                 pattern, value);
    if (model.problem == Model::Reversed && !like.error().contains(model.reversedAsTyped))
        disagree("the message does not quote the range as typed", pattern, value);
    if (model.problem == Model::Unclosed && !like.error().contains(QStringLiteral("“[”")))
        disagree("the message does not name the open bracket", pattern, value);

    // A refused pattern is expected to match nothing in JetLike.
    const bool expected = model.problem == Model::None && model.matches(valueText);
    if (like.matches(valueText) != expected)
        disagree(expected ? "JetLike misses" : "JetLike matches", pattern, value);

    sqlite3_stmt *st = likeStatement();
    // SQLITE_STATIC suffices because pattern and value outlive the step and the reset below.
    sqlite3_bind_text(st, 1, pattern.constData(), int(pattern.size()), SQLITE_STATIC);
    sqlite3_bind_text(st, 2, value.constData(), int(value.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(st);
    // A refused pattern must make the step fail, and SQLite's error text, mapped back by
    // ownMessage, must equal JetLike's own message.
    if (model.problem != Model::None) {
        if (rc != SQLITE_ERROR)
            disagree("SQLite accepts the pattern", pattern, value);
        if (JetLike::ownMessage(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(st)))) !=
            like.error())
            disagree("SQLite gives another message", pattern, value);
    } else if (rc != SQLITE_ROW || (sqlite3_column_int(st, 0) != 0) != expected) {
        disagree(rc != SQLITE_ROW ? "SQLite fails" : "SQLite answers otherwise", pattern, value);
    }
    // Resets before returning, so the next input's bindings start on a fresh statement and none
    // points into this call's buffers.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return 0;
}
