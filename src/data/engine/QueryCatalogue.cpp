/*
 * Builds the SQL text for the record views' queries on table Main. Numbers are formatted straight
 * into the text, and a category is taken from kCategories. The two text searches pass the user's
 * text through SqlText::escaped and wrap it in Like stars, so it may appear anywhere in the
 * column. whyUnsearchable compiles the same pattern to say why it cannot be read.
 */
#include "data/engine/QueryCatalogue.h"

#include "data/engine/JetLike.h"
#include "data/engine/SqlText.h"

QString QueryCatalogue::byBytes(int bytes)
{
    return QStringLiteral("SELECT * FROM Main WHERE BYTE_NUMBER=%1").arg(bytes);
}

QString QueryCatalogue::byCycles(int cycles)
{
    return QStringLiteral("SELECT * FROM Main WHERE MACHINE_CYCLE=%1").arg(cycles);
}

// index must select an entry of kCategories; that text is placed between the quotes as it stands.
QString QueryCatalogue::byCategory(int index)
{
    return QStringLiteral("SELECT * FROM Main WHERE CMD_TYPE='") +
           QString::fromUtf8(kCategories[index]) + QLatin1Char('\'');
}

QString QueryCatalogue::byIdentity(qint64 id)
{
    return QStringLiteral("SELECT * FROM Main WHERE ID=%1").arg(id);
}

QString QueryCatalogue::keywordSearch(const QString &text)
{
    return QStringLiteral("SELECT * FROM Main WHERE Format Like '*") + SqlText::escaped(text) +
           QStringLiteral("*'");
}

QString QueryCatalogue::nameSearch(const QString &text)
{
    return QStringLiteral("SELECT * FROM Main WHERE Name Like '*") + SqlText::escaped(text) +
           QStringLiteral("*'");
}

QString QueryCatalogue::whyUnsearchable(const QString &text)
{
    // The pattern as the engine reads it out of either search: the doubled
    // apostrophes are single again inside it.
    return JetLike(QLatin1Char('*') + text + QLatin1Char('*')).error();
}
