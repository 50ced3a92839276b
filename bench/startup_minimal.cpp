// The start-up floor: the least a Qt Widgets program does to show one empty
// window of the main window's size (8460 x 5220 twips), reported after its
// first paint as the program's start-up is.
#include "FirstPaint.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInch();
    window.setFixedSize(qRound(8460 * dpi / 1440), qRound(5220 * dpi / 1440));
    window.setWindowTitle(QStringLiteral("Veltrane V1.5"));
    FirstPaintReporter reporter;
    // With --stay it keeps running, for the X harness that watches the screen.
    if (!app.arguments().contains(QStringLiteral("--stay")))
        window.installEventFilter(&reporter);
    window.show();
    return app.exec();
}
