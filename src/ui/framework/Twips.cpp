/*
 * Converts twips to pixels and back at the primary screen's logical DPI.
 */
#include "ui/framework/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

double Twips::dpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen, 96 DPI is assumed.
    return screen ? screen->logicalDotsPerInchX() : 96.0;
}

int Twips::toPx(double twips)
{
    // At 96 DPI, 1440 twips give 96 px.
    return int(std::lround(twips * dpi() / 1440.0));
}

double Twips::fromPx(int px)
{
    return px * 1440.0 / dpi();
}
