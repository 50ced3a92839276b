#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;

// Like patterns with the meaning of the Access query dialect:
//   *        any run of characters (also none)
//   ?        any one character
//   #        any one digit 0-9
//   [abc]    one character of the list; [a-z] a range; [!abc] one character not in the list
// The pattern must match the whole value; letters compare without regard to case.
// Inside brackets *, ?, # and [ stand for themselves.
class JetLike
{
public:
    explicit JetLike(const QString &pattern);

    bool isValid() const { return m_error.isEmpty(); }
    // Why the pattern cannot be read, in words for the user.
    QString error() const { return m_error; }

    // The SQL function raises its errors as the program's own words for the
    // user, marked so that the connection passes them on as they stand rather
    // than as the engine's: the words without the mark, or a null string for
    // any other error message.
    static QString ownMessage(const QString &errorMessage);

    bool matches(const QString &value) const;
    // `work`, when given, receives the number of elementary steps the match took:
    // the measure that stays near the value's length whatever the two texts are.
    bool matches(std::u32string_view folded, std::size_t *work = nullptr) const;

    // Folds a value for matches(u32string_view); reuses the caller's buffer.
    // Bytes that are not UTF-8 read as QString::fromUtf8 reads them.
    static void fold(const char *utf8, int bytes, std::u32string &out);

    // Registers like(pattern, value), which SQLite calls for "value LIKE pattern",
    // on a connection. Without it, a Like query silently matches nothing.
    static bool registerOn(sqlite3 *db);

private:
    struct CharSet
    {
        bool negated = false;
        std::vector<std::pair<char32_t, char32_t>> ranges; // sorted, disjoint, not adjacent
        bool accepts(char32_t c) const;
    };
    // Every token but the star stands for exactly one character.
    struct Token
    {
        enum Kind : std::uint8_t { Any, Digit, Literal, Set };
        Kind kind;
        char32_t ch; // the letter of a Literal, the index into m_sets of a Set
    };
    // A run of tokens between two stars, or between a star and an end of the pattern.
    // Only the star varies in length, so a run placed anywhere either matches there
    // or not, and the leftmost place where a run matches is the one to take.
    struct Segment
    {
        std::size_t begin = 0, end = 0; // into m_tokens
        std::size_t length() const { return end - begin; }
        bool literal = true;
        // Literal runs are found with the Knuth-Morris-Pratt failure function.
        std::vector<std::uint32_t> border;
        // Other runs with a bit-parallel shift-and: bit i of a character's mask says
        // whether token i accepts that character.
        std::size_t words = 0;
        std::vector<std::uint64_t> anyBits, digitBits;
        // The positions of one letter, or of one list: a few as numbers, many as a mask.
        struct Group
        {
            char32_t key;               // the letter, or the index into m_sets
            std::uint32_t first, count; // into positions
            std::int64_t dense = -1;    // index of its mask in denseMasks
        };
        std::vector<Group> letters, sets; // letters sorted by letter
        std::vector<std::uint32_t> positions;
        std::vector<std::uint64_t> denseMasks;
        std::vector<std::uint64_t> asciiMasks; // 128 masks, for long runs only
    };

    bool accepts(const Token &t, char32_t c) const;
    bool matchesAt(const Segment &seg, std::u32string_view s, std::size_t at,
                   std::size_t &work) const;
    std::size_t find(const Segment &seg, std::u32string_view s, std::size_t from,
                     std::size_t &work) const;
    void buildMask(const Segment &seg, char32_t c, std::uint64_t *mask, std::size_t &work) const;
    void prepare(Segment &seg) const;

    std::vector<CharSet> m_sets;
    std::vector<Token> m_tokens;
    std::vector<Segment> m_segments; // one more than the pattern has stars
    QString m_error;
};
