#include "app/Application.h"

#include "ui/framework/Fonts.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>

void Application::prepare()
{
    // The layouts are in twips, converted at the screen's logical DPI. Where the
    // system scales by a fraction (125 %, 150 %), Qt would otherwise draw at a
    // fractional device pixel ratio, and the native style then loses the right
    // and bottom edge of frames that fall between pixels. A whole ratio with the
    // rest of the scale in the logical DPI gives every window the same size and
    // its lines whole.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Floor);
}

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
