#include "ui/common/Resources.h"

#include <QCursor>
#include <QIcon>
#include <QPixmap>

QCursor Resources::handCursor()
{
    return QCursor(QPixmap(QStringLiteral(":/hand.xpm")), 12, 9);
}

QIcon Resources::appIcon()
{
    QIcon icon;
    icon.addPixmap(QPixmap(QStringLiteral(":/veltrane32.xpm")));
    icon.addPixmap(QPixmap(QStringLiteral(":/veltrane16.xpm")));
    return icon;
}

QPixmap Resources::appPicture()
{
    return QPixmap(QStringLiteral(":/veltrane32.xpm"));
}
