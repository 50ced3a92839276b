#pragma once

#include <QString>
#include <string>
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

    bool matches(const QString &value) const;
    bool matches(std::u32string_view folded) const;

    // Folds a value for matches(u32string_view); reuses the caller's buffer.
    static void fold(const char *utf8, int bytes, std::u32string &out);

    // Registers like(pattern, value), which SQLite calls for "value LIKE pattern",
    // on a connection. Without it, a Like query silently matches nothing.
    static bool registerOn(sqlite3 *db);

private:
    struct Token
    {
        enum Kind { Star, Any, Digit, Literal, Set };
        Token(Kind k, char32_t c = 0) : kind(k), ch(c) {}
        Kind kind;
        char32_t ch;
        bool negated = false;
        std::vector<std::pair<char32_t, char32_t>> ranges;
        bool accepts(char32_t c) const;
    };
    std::vector<Token> m_tokens;
    QString m_error;
};
