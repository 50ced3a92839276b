/*
 * Implements the Access-style Like as an SQLite function. A pattern is parsed once into tokens,
 * bracket lists and runs split at the stars, and each value is matched after both are case-folded
 * to UTF-32 code points. The constructor tokenizes and calls prepare on each run, which builds a
 * Knuth-Morris-Pratt table for runs of plain letters and bit masks for the others. matches anchors
 * the first and last runs and places the middle ones with find, counting steps in work.
 * likeFunction connects this to SQLite and keeps the compiled pattern with SQLite between rows,
 * and fold turns SQLite's UTF-8 text into the folded form without going through QString.
 */
#include "data/engine/JetLike.h"

#include <QChar>
#include <QList>
#include <algorithm>
#include <map>
#include <memory>
#include <sqlite3.h>

namespace {

// Returned by find when a run does not occur; it equals npos, so it can never be mistaken for a
// real position.
constexpr std::size_t kNotFound = std::u32string_view::npos;
// From this length on, a run keeps the masks of all ASCII characters ready; shorter
// runs build each mask when it is needed, which costs no more than the shift itself.
constexpr std::size_t kAsciiTableFrom = 64;

// Folds one code point for case-free comparison: ASCII letters by hand, everything else by Qt's
// case folding. One code point goes in and one comes out, so folded and typed texts keep the same
// indices.
char32_t foldChar(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return QChar::toCaseFolded(c);
}

// toUcs4 joins surrogate pairs, so each character becomes one element of out.
void appendFolded(const QString &s, std::u32string &out)
{
    const QList<uint> ucs4 = s.toUcs4();
    out.reserve(out.size() + std::size_t(ucs4.size()));
    for (const uint c : ucs4)
        out.push_back(foldChar(c));
}

QString oneCharacter(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

// Bit i of a multiword mask is bit i % 64 of word i / 64, so i = 70 sets bit 6 of word 1.
void setBit(std::uint64_t *mask, std::size_t i)
{
    mask[i / 64] |= std::uint64_t(1) << (i % 64);
}

// Length of the well-formed UTF-8 sequence at p, or 0 when it is not one.
int sequenceLength(const unsigned char *p, const unsigned char *end)
{
    const unsigned char b = *p;
    auto cont = [&](int i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
        return p + i < end && p[i] >= lo && p[i] <= hi;
    };
    // Lead bytes C2-DF take one continuation byte; C0 and C1 could only start overlong forms and
    // fall through to 0.
    if (b >= 0xC2 && b <= 0xDF)
        return cont(1) ? 2 : 0;
    // E0 needs a second byte of at least A0 and ED one of at most 9F, which rules out overlong
    // forms and the surrogate range.
    if (b >= 0xE0 && b <= 0xEF) {
        const bool second = b == 0xE0 ? cont(1, 0xA0) : b == 0xED ? cont(1, 0x80, 0x9F) : cont(1);
        return second && cont(2) ? 3 : 0;
    }
    // F0 needs at least 90 and F4 at most 8F, keeping code points between U+10000 and U+10FFFF; F5
    // and above return 0.
    if (b >= 0xF0 && b <= 0xF4) {
        const bool second = b == 0xF0 ? cont(1, 0x90) : b == 0xF4 ? cont(1, 0x80, 0x8F) : cont(1);
        return second && cont(2) && cont(3) ? 4 : 0;
    }
    return 0;
}

} // namespace

bool JetLike::CharSet::accepts(char32_t c) const
{
    // Finds the first range that starts above c. Because the ranges are sorted and disjoint, only
    // the range before it can hold c. With a-c and x-z, 'b' lands before x-z, and b <= c puts it
    // in.
    auto it = std::upper_bound(ranges.begin(), ranges.end(), c,
                               [](char32_t v, const auto &r) { return v < r.first; });
    const bool in = it != ranges.begin() && c <= std::prev(it)->second;
    // A negated list flips the result, so an empty [!] list accepts every character.
    return in != negated;
}

bool JetLike::accepts(const Token &t, char32_t c) const
{
    // Compares a folded token with a folded value character. Digit takes only the ASCII digits,
    // and a Set's ch is its index into m_sets.
    switch (t.kind) {
    case Token::Any:
        return true;
    case Token::Digit:
        return c >= '0' && c <= '9';
    case Token::Literal:
        return c == t.ch;
    case Token::Set:
        return m_sets[t.ch].accepts(c);
    }
    return false;
}

JetLike::JetLike(const QString &pattern)
{
    // The typed code points are kept only to quote a reversed range as the user wrote it. Folding
    // maps one code point to one, so p[j] and typed[j] are the same character.
    const QList<uint> typed = pattern.toUcs4();
    std::u32string p;
    appendFolded(pattern, p);
    // On any syntax error only the message is kept: with tokens, sets and runs emptied, isValid is
    // false and matches returns false at once.
    auto fail = [this](const QString &message) {
        m_error = message;
        m_tokens.clear();
        m_sets.clear();
        m_segments.clear();
    };
    // Maps each distinct (negated, merged ranges) list to its index in m_sets.
    std::map<std::pair<bool, std::vector<std::pair<char32_t, char32_t>>>, std::uint32_t> known;
    // The run before the first star. A pattern that starts with a star leaves it empty, and an
    // empty run matches at position 0 of any value.
    m_segments.emplace_back();
    for (std::size_t i = 0; i < p.size(); ++i) {
        const char32_t c = p[i];
        if (c == '*') {
            // Two stars with nothing between them are one star.
            if (m_segments.size() > 1 && m_segments.back().begin == m_tokens.size())
                continue;
            // Closes the current run and opens the next one at the current token count.
            m_segments.back().end = m_tokens.size();
            m_segments.emplace_back();
            m_segments.back().begin = m_tokens.size();
        } else if (c == '?') {
            m_tokens.push_back({Token::Any, 0});
        } else if (c == '#') {
            m_tokens.push_back({Token::Digit, 0});
        } else if (c == '[') {
            // The list ends at the first ] after the [, so ] is never a member. Everything in
            // between is taken literally, apart from a leading ! and a - between two characters.
            const std::size_t close = p.find(U']', i + 1);
            if (close == std::u32string::npos) {
                fail(QStringLiteral("搜索文本中的“[”缺少与之配对的“]”。"));
                return;
            }
            CharSet set;
            std::size_t j = i + 1;
            // A ! right after [ negates the list; [!] alone still makes a set, one that accepts
            // any one character.
            if (j < close && p[j] == '!') {
                set.negated = true;
                ++j;
            }
            if (j == close && !set.negated) {
                // "[]" stands for the empty string: it matches nothing and consumes nothing.
                i = close;
                continue;
            }
            for (; j < close; ++j) {
                // A - with a character on each side makes a range, while a - at the end, as in
                // [a-], is a member itself. Bounds are compared folded, so [A-c] reads as a-c.
                if (j + 2 < close && p[j + 1] == '-') {
                    if (p[j] > p[j + 2]) {
                        // Quoted as typed: the folded letters would look like another range.
                        fail(QStringLiteral("搜索文本中的字符范围“[%1-%2]”顺序颠倒。")
                                 .arg(oneCharacter(typed[j]), oneCharacter(typed[j + 2])));
                        return;
                    }
                    set.ranges.emplace_back(p[j], p[j + 2]);
                    j += 2;
                } else {
                    set.ranges.emplace_back(p[j], p[j]);
                }
            }
            // Sorting, then merging overlapping or adjacent ranges, keeps CharSet's invariant:
            // a-c, d-f and b-e become the single range a-f.
            std::sort(set.ranges.begin(), set.ranges.end());
            std::vector<std::pair<char32_t, char32_t>> merged;
            for (const auto &r : set.ranges) {
                if (!merged.empty() && r.first <= merged.back().second + 1)
                    merged.back().second = std::max(merged.back().second, r.second);
                else
                    merged.push_back(r);
            }
            set.ranges = std::move(merged);
            // Equal lists share one entry, so a character is tried once against each.
            const auto [it, added] =
                known.try_emplace({set.negated, set.ranges}, std::uint32_t(m_sets.size()));
            if (added)
                m_sets.push_back(std::move(set));
            m_tokens.push_back({Token::Set, it->second});
            i = close;
        } else {
            m_tokens.push_back({Token::Literal, c});
        }
    }
    // Closes the last run at the end of the tokens; each run then gets its search tables.
    m_segments.back().end = m_tokens.size();
    for (Segment &seg : m_segments)
        prepare(seg);
}

void JetLike::prepare(Segment &seg) const
{
    const std::size_t m = seg.length();
    // literal starts true, so a run is literal only when every token is a Literal, and an empty
    // run stays literal.
    for (std::size_t i = seg.begin; i < seg.end; ++i)
        seg.literal = seg.literal && m_tokens[i].kind == Token::Literal;
    if (seg.literal) {
        // border[i] is the length of the longest proper prefix of the run that is also a suffix of
        // its first i+1 letters; for abab it is 0, 0, 1, 2.
        seg.border.assign(m, 0);
        std::uint32_t k = 0;
        for (std::size_t i = 1; i < m; ++i) {
            while (k > 0 && m_tokens[seg.begin + i].ch != m_tokens[seg.begin + k].ch)
                k = seg.border[k - 1];
            if (m_tokens[seg.begin + i].ch == m_tokens[seg.begin + k].ch)
                ++k;
            seg.border[i] = k;
        }
        return;
    }
    // One bit per token, rounded up to whole 64-bit words: 70 tokens take 2 words.
    seg.words = (m + 63) / 64;
    seg.anyBits.assign(seg.words, 0);
    seg.digitBits.assign(seg.words, 0);
    // Collected as (key, position) pairs, so that sorting brings all positions of one key
    // together.
    std::vector<std::pair<char32_t, std::uint32_t>> letters, sets; // (key, position)
    for (std::size_t i = 0; i < m; ++i) {
        const Token &t = m_tokens[seg.begin + i];
        switch (t.kind) {
        case Token::Any:
            setBit(seg.anyBits.data(), i);
            break;
        case Token::Digit:
            setBit(seg.digitBits.data(), i);
            break;
        case Token::Literal:
            letters.emplace_back(t.ch, std::uint32_t(i));
            break;
        case Token::Set:
            sets.emplace_back(t.ch, std::uint32_t(i));
            break;
        }
    }
    // A group with more positions than the mask has words is kept as a mask, so
    // adding it to a character's mask never costs more than a pass over the words;
    // there are fewer such groups than words, so the masks take no more room than
    // the run itself.
    auto group = [&seg](std::vector<std::pair<char32_t, std::uint32_t>> &keyed,
                        std::vector<Segment::Group> &out) {
        std::sort(keyed.begin(), keyed.end());
        for (std::size_t i = 0; i < keyed.size();) {
            std::size_t j = i;
            // Each group's positions are appended as one block of seg.positions, starting at
            // first.
            Segment::Group g{keyed[i].first, std::uint32_t(seg.positions.size()), 0};
            for (; j < keyed.size() && keyed[j].first == g.key; ++j)
                seg.positions.push_back(keyed[j].second);
            g.count = std::uint32_t(j - i);
            // In a 2-word run, a letter at 3 positions gets a dense mask, while a letter at 2
            // positions keeps its list of numbers.
            if (g.count > seg.words) {
                g.dense = std::int64_t(seg.denseMasks.size() / seg.words);
                seg.denseMasks.resize(seg.denseMasks.size() + seg.words, 0);
                for (std::uint32_t k = 0; k < g.count; ++k)
                    setBit(&seg.denseMasks[std::size_t(g.dense) * seg.words],
                           seg.positions[g.first + k]);
            }
            out.push_back(g);
            i = j;
        }
    };
    group(letters, seg.letters);
    group(sets, seg.sets);
    // Long runs precompute the mask of every ASCII character, so find reads masks from the table
    // instead of building one per text character; the work counted here is discarded.
    if (m >= kAsciiTableFrom) {
        seg.asciiMasks.assign(128 * seg.words, 0);
        std::size_t unused = 0;
        for (char32_t c = 0; c < 128; ++c)
            buildMask(seg, c, &seg.asciiMasks[c * seg.words], unused);
    }
}

// Writes into mask the positions whose tokens accept c: every ?, every # when c is an ASCII digit,
// the positions of the letter c found by binary search, and those of each list that accepts c.
// work grows by the words copied, the bits set and the lists tried.
void JetLike::buildMask(const Segment &seg, char32_t c, std::uint64_t *mask,
                        std::size_t &work) const
{
    const std::size_t words = seg.words;
    std::copy(seg.anyBits.begin(), seg.anyBits.end(), mask);
    if (c >= '0' && c <= '9')
        for (std::size_t w = 0; w < words; ++w)
            mask[w] |= seg.digitBits[w];
    work += words;
    auto add = [&](const Segment::Group &g) {
        if (g.dense >= 0) {
            const std::uint64_t *bits = &seg.denseMasks[std::size_t(g.dense) * words];
            for (std::size_t w = 0; w < words; ++w)
                mask[w] |= bits[w];
            work += words;
        } else {
            for (std::uint32_t k = 0; k < g.count; ++k)
                setBit(mask, seg.positions[g.first + k]);
            work += g.count;
        }
    };
    const auto letter =
        std::lower_bound(seg.letters.begin(), seg.letters.end(), c,
                         [](const Segment::Group &g, char32_t v) { return g.key < v; });
    if (letter != seg.letters.end() && letter->key == c)
        add(*letter);
    for (const Segment::Group &g : seg.sets) {
        ++work;
        if (m_sets[g.key].accepts(c))
            add(g);
    }
}

// Tests the run at one fixed place; the callers keep at plus the run's length within s.
bool JetLike::matchesAt(const Segment &seg, std::u32string_view s, std::size_t at,
                        std::size_t &work) const
{
    for (std::size_t i = 0; i < seg.length(); ++i) {
        ++work;
        if (!accepts(m_tokens[seg.begin + i], s[at + i]))
            return false;
    }
    return true;
}

// Where the run first matches in s at or after `from`, or kNotFound.
std::size_t JetLike::find(const Segment &seg, std::u32string_view s, std::size_t from,
                          std::size_t &work) const
{
    const std::size_t m = seg.length();
    if (seg.literal) {
        // k counts the run's letters matched so far that end at s[i]. On a mismatch k falls back
        // along border instead of moving back in s, so each text character is read once, plus
        // fallbacks no more numerous than the earlier advances.
        std::size_t k = 0;
        for (std::size_t i = from; i < s.size(); ++i) {
            ++work;
            while (k > 0 && m_tokens[seg.begin + k].ch != s[i]) {
                k = seg.border[k - 1];
                ++work;
            }
            if (m_tokens[seg.begin + k].ch == s[i] && ++k == m)
                return i + 1 - m;
        }
        return kNotFound;
    }
    const std::size_t words = seg.words;
    // A per-thread buffer reused across calls: state holds the shift-and bits, and built holds a
    // mask made for a character that has no table entry.
    thread_local std::vector<std::uint64_t> scratch;
    scratch.assign(2 * words, 0);
    std::uint64_t *state = scratch.data();
    std::uint64_t *built = state + words;
    // The bit of the run's last token within the last word; a 70-token run tests bit 5 of word 1.
    const std::uint64_t last = std::uint64_t(1) << ((m - 1) % 64);
    for (std::size_t i = from; i < s.size(); ++i) {
        const char32_t c = s[i];
        const std::uint64_t *mask = built;
        if (c < 128 && !seg.asciiMasks.empty())
            mask = &seg.asciiMasks[c * words];
        else
            buildMask(seg, c, built, work);
        // state bit j: the first j+1 tokens match the text that ends at i.
        std::uint64_t carry = 1;
        // Shifting every bit up one place extends each partial match by c. The carry of 1 into bit
        // 0 lets a match begin at i, and bit 63 of each word carries into the next word.
        for (std::size_t w = 0; w < words; ++w) {
            const std::uint64_t next = state[w] >> 63;
            state[w] = ((state[w] << 1) | carry) & mask[w];
            carry = next;
        }
        work += words;
        // For the run a?c over abc, the state is 001 after a, 010 after b and 100 after c; the
        // last bit is then set, and the run starts at 2 + 1 - 3 = 0.
        if (state[words - 1] & last)
            return i + 1 - m;
    }
    return kNotFound;
}

bool JetLike::matches(const QString &value) const
{
    std::u32string folded;
    appendFolded(value, folded);
    return matches(folded);
}

bool JetLike::matches(std::u32string_view s, std::size_t *work) const
{
    std::size_t steps = 0;
    const bool hit = [&] {
        if (!isValid())
            return false;
        const Segment &first = m_segments.front();
        // Without a star the single run must cover the whole value, so the lengths must agree.
        if (m_segments.size() == 1)
            return s.size() == first.length() && matchesAt(first, s, 0, steps);
        const Segment &last = m_segments.back();
        // The first and last runs are anchored at the two ends and must not overlap.
        if (first.length() + last.length() > s.size())
            return false;
        const std::size_t end = s.size() - last.length();
        if (!matchesAt(first, s, 0, steps) || !matchesAt(last, s, end, steps))
            return false;
        // Each run between two stars takes its leftmost place after the run before it:
        // any later place leaves less room to the runs after it, never more.
        const std::u32string_view middle = s.substr(0, end);
        std::size_t pos = first.length();
        // Middle runs are searched only in middle, so they cannot reach into the last run. For
        // a*b*c over axbyc, a and c match at 0 and 4, middle is axby, and b is found at 2 when
        // searching from 1.
        for (std::size_t i = 1; i + 1 < m_segments.size(); ++i) {
            const std::size_t at = find(m_segments[i], middle, pos, steps);
            if (at == kNotFound)
                return false;
            pos = at + m_segments[i].length();
        }
        return true;
    }();
    if (work)
        *work = steps;
    return hit;
}

void JetLike::fold(const char *utf8, int bytes, std::u32string &out)
{
    // Decodes UTF-8 straight into folded code points, so well-formed text never passes through a
    // QString.
    out.clear();
    const auto *begin = reinterpret_cast<const unsigned char *>(utf8);
    const auto *end = begin + std::max(bytes, 0);
    const auto *p = begin;
    // QString::fromUtf8 drops a byte order mark at the start.
    if (end - p >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        p += 3;
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            out.push_back(b >= 'A' && b <= 'Z' ? b + 32 : b);
            ++p;
            continue;
        }
        const int length = sequenceLength(p, end);
        if (length == 0) {
            // Broken text is rare; Qt's decoding decides how it reads, as it does on screen.
            out.clear();
            appendFolded(QString::fromUtf8(utf8, bytes), out);
            return;
        }
        // The lead byte keeps 7 - length payload bits (0x1F, 0x0F or 0x07), and each continuation
        // byte adds 6: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        char32_t c = b & (0x7F >> length);
        for (int k = 1; k < length; ++k)
            c = (c << 6) | (p[k] & 0x3F);
        out.push_back(foldChar(c));
        p += length;
    }
}

namespace {

// Marks the program's own messages among the engine's (an ASCII control
// character, which no engine message starts with).
constexpr char kOwnMark = '\x1e';

void raiseOwnError(sqlite3_context *ctx, const QString &message)
{
    // The mark comes first and the byte length is passed explicitly; SQLite keeps its own copy of
    // the message.
    const QByteArray text = kOwnMark + message.toUtf8();
    sqlite3_result_error(ctx, text.constData(), int(text.size()));
}

void likeFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // SQLite calls the three-argument form for LIKE with ESCAPE; that form is refused with a
    // message for the user.
    if (argc != 2) {
        raiseOwnError(ctx, QStringLiteral("Like 不支持 ESCAPE 子句"));
        return;
    }
    // As with SQL's own LIKE, a NULL pattern or value gives NULL rather than false.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // The pattern is the same for every row of a statement: compile it once and
    // hand it to SQLite to keep (which may drop it at once, so it is used first).
    auto *pattern = static_cast<JetLike *>(sqlite3_get_auxdata(ctx, 0));
    std::unique_ptr<JetLike> compiled;
    if (!pattern) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
        compiled = std::make_unique<JetLike>(QString::fromUtf8(text, sqlite3_value_bytes(argv[0])));
        pattern = compiled.get();
    }
    // An invalid pattern raises its own message; a pattern compiled just for this row is then
    // freed by compiled.
    if (!pattern->isValid()) {
        raiseOwnError(ctx, pattern->error());
        return;
    }
    // A per-thread buffer, so successive rows reuse one allocation.
    thread_local std::u32string buf;
    JetLike::fold(reinterpret_cast<const char *>(sqlite3_value_text(argv[1])),
                  sqlite3_value_bytes(argv[1]), buf);
    // SQLite passes the pattern first and the value second.
    sqlite3_result_int(ctx, pattern->matches(buf));
    if (compiled)
        sqlite3_set_auxdata(ctx, 0, compiled.release(),
                            [](void *p) { delete static_cast<JetLike *>(p); });
}

} // namespace

bool JetLike::registerOn(sqlite3 *db)
{
    // SQLITE_DETERMINISTIC tells SQLite that equal arguments give equal results. Registering both
    // arities replaces SQLite's built-in like on this connection; the result is true only when
    // both registrations succeed.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    return sqlite3_create_function_v2(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr,
                                      nullptr) == SQLITE_OK &&
           sqlite3_create_function_v2(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr,
                                      nullptr) == SQLITE_OK;
}

QString JetLike::ownMessage(const QString &errorMessage)
{
    // Only messages from raiseOwnError start with the mark; its single character is cut off.
    if (!errorMessage.startsWith(QLatin1Char(kOwnMark)))
        return QString();
    return errorMessage.mid(1);
}
