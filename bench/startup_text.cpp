// A second start-up reference, for reading the first: the minimal window with
// one line of Chinese text in one CJK family, the program's interface face named
// as installed, so that it pays for fontconfig and one CJK face as the program
// must and no more.
#include "FirstPaint.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QFont ui(QStringLiteral("WenQuanYi Micro Hei"));
    ui.setPointSizeF(9);
    QApplication::setFont(ui);
    QWidget window;
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInch();
    window.setFixedSize(qRound(8460 * dpi / 1440), qRound(5220 * dpi / 1440));
    window.setWindowTitle(QStringLiteral("Veltrane V1.5"));
    auto *label = new QLabel(QStringLiteral("指令从属类别"), &window);
    label->move(20, 20);
    FirstPaintReporter reporter;
    // With --stay it keeps running, for the X harness that watches the screen.
    if (!app.arguments().contains(QStringLiteral("--stay")))
        window.installEventFilter(&reporter);
    window.show();
    return app.exec();
}
