#include "ui/common/Messages.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace {
std::function<void(const QString &)> g_handler;
}

void Messages::warn(QWidget *parent, const QString &text)
{
    if (g_handler) {
        g_handler(text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Veltrane"), text, QMessageBox::Ok, parent);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    // Above the topmost tool windows, which would otherwise hide it.
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.exec();
}

void Messages::setHandler(std::function<void(const QString &)> handler)
{
    g_handler = std::move(handler);
}
