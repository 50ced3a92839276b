#include "ui/about/Splash.h"

#include "app/mdlMain.h"

#include <QGuiApplication>
#include <QScreen>

Splash::Splash() : Form("Splash", Frame::None, 6465, 2955, QString()) {}

void Splash::loadSteps()
{
    MakeTopmost(this);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QRect r(QPoint(), size());
    r.moveCenter(screen.center());
    move(r.topLeft());
}
