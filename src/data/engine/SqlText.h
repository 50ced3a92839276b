#pragma once

#include <QString>

// The one place where user text enters SQL text.
namespace SqlText {

// Text for the inside of a quoted literal: every apostrophe doubled, so that
// the text can never end the literal early, and a NUL spelt as char(0).
QString escaped(const QString &text);

} // namespace SqlText

// 'text', with every apostrophe doubled.
inline QString quotedLiteral(const QString &text)
{
    return QLatin1Char('\'') + SqlText::escaped(text) + QLatin1Char('\'');
}
