// A second start-up reference, for reading the first: the minimal window with
// one line of Chinese text in the program's interface font, so that it pays
// for fontconfig and one CJK face as the program must.
#include "FirstPaint.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QFont ui(QStringList{QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                         QStringLiteral("DejaVu Sans")});
    ui.setPointSizeF(9);
    QApplication::setFont(ui);
    QWidget window;
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInch();
    window.setFixedSize(qRound(8460 * dpi / 1440), qRound(5220 * dpi / 1440));
    window.setWindowTitle(QStringLiteral("Veltrane V1.5"));
    auto *label = new QLabel(QStringLiteral("指令从属类别"), &window);
    label->move(20, 20);
    FirstPaintReporter reporter;
    window.installEventFilter(&reporter);
    window.show();
    return app.exec();
}
