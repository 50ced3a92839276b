#pragma once

#include <QString>

// The one place where user text enters SQL text.
namespace SqlText {

// Doubles every apostrophe, so that the text can never end a quoted literal early.
QString escaped(const QString &text);

} // namespace SqlText

// 'text', with every apostrophe doubled.
inline QString quotedLiteral(const QString &text)
{
    return QLatin1Char('\'') + SqlText::escaped(text) + QLatin1Char('\'');
}
