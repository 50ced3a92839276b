#include "ui/common/Messages.h"

#include "app/Forms.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace {
std::function<void(const QString &)> g_handler;
}

void Messages::warn(QWidget *parent, const QString &text)
{
    // The window the user was working in gets the activation back afterwards:
    // some window managers hand it to the main window instead (tool windows are
    // skipped), where the next Esc would close the program's main window. Going
    // back from a message is no activation of a window in the program's sense.
    QPointer<QWidget> back = parent ? parent->window() : QApplication::activeWindow();
    if (g_handler) {
        g_handler(text);
    } else {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Veltrane"), text, QMessageBox::Ok,
                        parent);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
        // Above the topmost tool windows, which would otherwise hide it.
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        box.exec();
    }
    if (back && back->isVisible() && !back->isActiveWindow()) {
        Forms::noteReturnFromMessage(back);
        back->activateWindow();
    }
}

void Messages::setHandler(std::function<void(const QString &)> handler)
{
    g_handler = std::move(handler);
}
