#include "ui/framework/Shell.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QString>
#include <QUrl>

void Shell::openAddress(const QString &address)
{
    // The desktop starts the handler (xdg-open and the browser or mail program
    // behind it) in our current directory; lend it the application directory for
    // the call, then give the rest of the program back the directory it had.
    const QString previous = QDir::currentPath();
    const bool moved = QDir::setCurrent(QCoreApplication::applicationDirPath());
    QDesktopServices::openUrl(QUrl(address));
    if (moved)
        QDir::setCurrent(previous);
}
