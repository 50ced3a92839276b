#include "ui/framework/Resources.h"

#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

namespace {

// Read as XPM and nothing else: left to guess, the image reader loads every
// image format plug-in to ask it first, which costs the start-up more than
// decoding the pictures does.
QImage readXpm(const QString &path)
{
    QImageReader reader(path, "XPM");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace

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
    // pair, which the platform cursor code rejects. Built once and shared: every
    // option button of the main window asks for it while the window is built.
    // It goes with the application, before the pixmap could outlive it.
    static QCursor *cursor = nullptr;
    if (!cursor) {
        cursor = new QCursor(
            QPixmap::fromImage(
                readXpm(QStringLiteral(":/hand.xpm")).convertToFormat(QImage::Format_ARGB32)),
            12, 9);
        qAddPostRoutine([] {
            delete cursor;
            cursor = nullptr;
        });
    }
    return *cursor;
}

QIcon Resources::appIcon()
{
    registerPictures();
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(readXpm(QStringLiteral(":/veltrane32.xpm"))));
    icon.addPixmap(QPixmap::fromImage(readXpm(QStringLiteral(":/veltrane16.xpm"))));
    return icon;
}

QPixmap Resources::appPicture()
{
    registerPictures();
    return QPixmap::fromImage(readXpm(QStringLiteral(":/veltrane32.xpm")));
}
