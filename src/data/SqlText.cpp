#include "data/SqlText.h"

QString SqlText::escaped(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return out;
}
