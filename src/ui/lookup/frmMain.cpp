#include "ui/lookup/frmMain.h"

#include "app/Twips.h"

#include <QGuiApplication>
#include <QScreen>

frmMain::frmMain() : Form("frmMain", Frame::FixedSingle, 8460, 5220, QStringLiteral("Veltrane V1.5"))
{
}

void frmMain::loadSteps()
{
    // Centred on the screen whenever it is loaded.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QRect r(QPoint(), size());
    r.moveCenter(screen.center());
    move(r.topLeft());
}
