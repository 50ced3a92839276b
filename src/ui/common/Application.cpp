#include "ui/common/Application.h"

#include <QApplication>
#include <QFont>

void Application::setUp()
{
    // The windows name their fonts as a Chinese Windows system does; map the
    // names onto installed faces of the same style.
    QFont::insertSubstitutions(QStringLiteral("宋体"),
                               {QStringLiteral("AR PL SungtiL GB"), QStringLiteral("AR PL UMing CN"),
                                QStringLiteral("Noto Serif CJK SC")});
    QFont::insertSubstitutions(QStringLiteral("楷体_GB2312"),
                               {QStringLiteral("AR PL KaitiM GB"), QStringLiteral("AR PL UKai CN")});
    QFont::insertSubstitutions(QStringLiteral("Times New Roman"),
                               {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});

    QFont ui(QStringList{QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                         QStringLiteral("DejaVu Sans")});
    ui.setPointSizeF(9);
    QApplication::setFont(ui);

    // The window model ends the program once no window is visible; Qt's own rule
    // would end it with the main window even while tool windows stay open.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("Veltrane"));
    QApplication::setApplicationVersion(QStringLiteral("1.5"));
}
