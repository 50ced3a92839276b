#include "app/Application.h"

#include "ui/framework/Fonts.h"

#include <QApplication>
#include <QFont>

void Application::setUp()
{
    // The windows name their fonts as a Chinese Windows system does. Each name
    // stands for the one installed face of its style, so that Qt tries no face
    // that is not there.
    Fonts::resolve();
    for (Fonts::Face face : {Fonts::Song, Fonts::Kai, Fonts::Times})
        QFont::insertSubstitutions(Fonts::choice(face).layoutName, Fonts::substitutes(face));

    // The interface font in one installed family: a list of families would
    // have Qt look for each missing one.
    QFont ui(Fonts::families(Fonts::Ui));
    ui.setPointSizeF(9);
    QApplication::setFont(ui);

    // The window model ends the program once no window is visible; Qt's own rule
    // would end it with the main window even while tool windows stay open.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("Veltrane"));
    QApplication::setApplicationVersion(QStringLiteral(VELTRANE_VERSION));
}
