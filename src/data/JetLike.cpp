#include "data/JetLike.h"

#include <QChar>
#include <QList>
#include <memory>
#include <sqlite3.h>

namespace {

char32_t foldChar(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return QChar::toCaseFolded(c);
}

std::u32string foldString(const QString &s)
{
    std::u32string out;
    out.reserve(s.size());
    for (char32_t c : s.toUcs4())
        out.push_back(foldChar(c));
    return out;
}

} // namespace

bool JetLike::Token::accepts(char32_t c) const
{
    switch (kind) {
    case Any:
        return true;
    case Digit:
        return c >= '0' && c <= '9';
    case Literal:
        return c == ch;
    case Set: {
        bool in = false;
        for (const auto &[lo, hi] : ranges)
            if (c >= lo && c <= hi) {
                in = true;
                break;
            }
        return in != negated;
    }
    case Star:
        break;
    }
    return false;
}

JetLike::JetLike(const QString &pattern)
{
    const std::u32string p = foldString(pattern);
    for (size_t i = 0; i < p.size(); ++i) {
        const char32_t c = p[i];
        if (c == '*') {
            if (m_tokens.empty() || m_tokens.back().kind != Token::Star)
                m_tokens.emplace_back(Token::Star);
        } else if (c == '?') {
            m_tokens.emplace_back(Token::Any);
        } else if (c == '#') {
            m_tokens.emplace_back(Token::Digit);
        } else if (c == '[') {
            const size_t close = p.find(U']', i + 1);
            if (close == std::u32string::npos) {
                m_error = QStringLiteral("搜索文本中的“[”缺少与之配对的“]”。");
                m_tokens.clear();
                return;
            }
            Token t(Token::Set);
            size_t j = i + 1;
            if (j < close && p[j] == '!') {
                t.negated = true;
                ++j;
            }
            if (j == close && !t.negated) {
                // "[]" stands for the empty string: it matches nothing and consumes nothing.
                i = close;
                continue;
            }
            for (; j < close; ++j) {
                if (j + 2 < close && p[j + 1] == '-') {
                    if (p[j] > p[j + 2]) {
                        m_error = QStringLiteral("搜索文本中的字符范围“[%1-%2]”顺序颠倒。")
                                      .arg(QString::fromUcs4(&p[j], 1), QString::fromUcs4(&p[j + 2], 1));
                        m_tokens.clear();
                        return;
                    }
                    t.ranges.emplace_back(p[j], p[j + 2]);
                    j += 2;
                } else {
                    t.ranges.emplace_back(p[j], p[j]);
                }
            }
            m_tokens.push_back(std::move(t));
            i = close;
        } else {
            m_tokens.emplace_back(Token::Literal, c);
        }
    }
}

bool JetLike::matches(const QString &value) const
{
    return matches(foldString(value));
}

bool JetLike::matches(std::u32string_view s) const
{
    if (!isValid())
        return false;
    // Greedy match with a single backtrack point at the last star: every other
    // token consumes exactly one character, so this is linear in practice.
    size_t si = 0, ti = 0;
    size_t starToken = std::u32string::npos, starText = 0;
    const size_t n = m_tokens.size();
    while (si < s.size()) {
        if (ti < n && m_tokens[ti].kind == Token::Star) {
            starToken = ti++;
            starText = si;
        } else if (ti < n && m_tokens[ti].accepts(s[si])) {
            ++ti;
            ++si;
        } else if (starToken != std::u32string::npos) {
            ti = starToken + 1;
            si = ++starText;
        } else {
            return false;
        }
    }
    while (ti < n && m_tokens[ti].kind == Token::Star)
        ++ti;
    return ti == n;
}

void JetLike::fold(const char *utf8, int bytes, std::u32string &out)
{
    out.clear();
    const auto *p = reinterpret_cast<const unsigned char *>(utf8);
    const auto *end = p + bytes;
    while (p < end) {
        char32_t c = *p++;
        if (c >= 0x80) {
            int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
            c &= 0x3F >> extra;
            while (extra-- > 0 && p < end)
                c = (c << 6) | (*p++ & 0x3F);
        }
        out.push_back(foldChar(c));
    }
}

namespace {

void likeFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc != 2) {
        sqlite3_result_error(ctx, "Like 不支持 ESCAPE 子句", -1);
        return;
    }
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
    if (!pattern->isValid()) {
        const QByteArray msg = pattern->error().toUtf8();
        sqlite3_result_error(ctx, msg.constData(), int(msg.size()));
        return;
    }
    thread_local std::u32string buf;
    JetLike::fold(reinterpret_cast<const char *>(sqlite3_value_text(argv[1])),
                  sqlite3_value_bytes(argv[1]), buf);
    sqlite3_result_int(ctx, pattern->matches(buf));
    if (compiled)
        sqlite3_set_auxdata(ctx, 0, compiled.release(),
                            [](void *p) { delete static_cast<JetLike *>(p); });
}

} // namespace

bool JetLike::registerOn(sqlite3 *db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    return sqlite3_create_function_v2(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr,
                                      nullptr) == SQLITE_OK &&
           sqlite3_create_function_v2(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr,
                                      nullptr) == SQLITE_OK;
}
