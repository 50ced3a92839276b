#include "ui/framework/Messages.h"

#include "ui/framework/ActivationTracker.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>

namespace {

std::function<void(const QString &)> g_handler;
QStringList g_pending;
QPointer<QWidget> g_about;
bool g_scheduled = false;
bool g_onlyNews = true;
int g_action = 0;

void show(QWidget *about, const QString &text, QMessageBox::Icon icon)
{
    if (g_handler) {
        g_handler(text);
        return;
    }
    // On the heap: a window closed through the window manager while the box is
    // up takes the box with it, and exec() returns.
    QPointer<QMessageBox> box =
        new QMessageBox(icon, QStringLiteral("Veltrane"), text, QMessageBox::Ok, about);
    box->button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    // Above the topmost tool windows, which would otherwise hide it.
    box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box->exec();
    delete box;
}

} // namespace

namespace {

void note(QWidget *about, const QString &text)
{
    if (!g_pending.contains(text))
        g_pending.append(text);
    if (!g_about)
        g_about = about ? about->window() : QApplication::activeWindow();
    if (!g_scheduled && qApp) {
        g_scheduled = true;
        QMetaObject::invokeMethod(qApp, &Messages::deliverPending, Qt::QueuedConnection);
    }
}

} // namespace

void Messages::warn(QWidget *about, const QString &text)
{
    g_onlyNews = false;
    note(about, text);
}

void Messages::inform(QWidget *about, const QString &text)
{
    note(about, text);
}

void Messages::deliverPending()
{
    g_scheduled = false;
    if (g_pending.isEmpty())
        return;
    const QString text = g_pending.join(QStringLiteral("\n\n"));
    QPointer<QWidget> about = g_about;
    const auto icon = g_onlyNews ? QMessageBox::Information : QMessageBox::Warning;
    g_pending.clear();
    g_about = nullptr;
    g_onlyNews = true;
    ++g_action;
    show(about && about->isVisible() ? about.data() : nullptr, text, icon);
    // The window the failure was about gets the activation back: some window
    // managers hand it to the main window instead, where the next Esc would
    // close it. Going back there is no activation in the program's sense.
    if (about && about->isVisible() && !about->isActiveWindow()) {
        ActivationTracker::instance().request(about);
        about->activateWindow();
    }
}

int Messages::currentAction()
{
    return g_action;
}

void Messages::setHandler(std::function<void(const QString &)> handler)
{
    g_handler = std::move(handler);
}
