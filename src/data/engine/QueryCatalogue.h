#pragma once

#include <QString>

// The query texts behind the main window's filters and searches.
namespace QueryCatalogue {

// The six categories in the order of the main window's category buttons; these
// are the exact CMD_TYPE values the category filters compare with.
inline constexpr const char *kCategories[6] = {"数据传送类指令",       "算术运算类指令",
                                               "逻辑运算及移位类指令", "控制转移类指令",
                                               "布尔变量操作类指令",   "伪操作类指令"};

QString byBytes(int bytes);    // 1 to 3
QString byCycles(int cycles);  // 1 to 4
QString byCategory(int index); // 0 to 5, as kCategories
// The one record whose row identity (ID) this is.
QString byIdentity(qint64 id);

// Records whose FORMAT, or NAME, contains the text as typed, blanks included.
// The text is a Like pattern (*, ?, #, [...]); an apostrophe in it is doubled,
// so it is searched for instead of ending the quoted pattern.
QString keywordSearch(const QString &text);
QString nameSearch(const QString &text);

// Why a search text cannot be searched for, in words for the user (a list
// bracket left open, a range written backwards), or an empty string when the
// searches above can run it. A refused text is better turned away before any
// query: the engine would only refuse it once the results window had loaded.
QString whyUnsearchable(const QString &text);

} // namespace QueryCatalogue
