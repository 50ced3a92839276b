#include "data/engine/SqlText.h"

QString SqlText::escaped(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    // SQLite reads a statement only up to a NUL: the character joins the
    // literal as char(0) instead, so a pasted NUL is searched for like any other.
    out.replace(QChar(0), QLatin1String("'||char(0)||'"));
    return out;
}
