#include "ui/common/Resources.h"

#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QPixmap>

// The pictures live in the static core library, whose resource initialiser no
// linker pulls in by itself; register them before the first picture is read.
static void registerPictures()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    Q_UNUSED(registered);
}

QCursor Resources::handCursor()
{
    registerPictures();
    // As a full-colour picture: a two-colour pixmap would be taken for a bitmap
    // pair, which the platform cursor code rejects.
    const QImage image = QImage(QStringLiteral(":/hand.xpm")).convertToFormat(QImage::Format_ARGB32);
    return QCursor(QPixmap::fromImage(image), 12, 9);
}

QIcon Resources::appIcon()
{
    registerPictures();
    QIcon icon;
    icon.addPixmap(QPixmap(QStringLiteral(":/veltrane32.xpm")));
    icon.addPixmap(QPixmap(QStringLiteral(":/veltrane16.xpm")));
    return icon;
}

QPixmap Resources::appPicture()
{
    registerPictures();
    return QPixmap(QStringLiteral(":/veltrane32.xpm"));
}
