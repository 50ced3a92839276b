#include "ui/framework/Forms.h"

#include "ui/framework/ActivationTracker.h"
#include "ui/framework/Form.h"

#include <QCoreApplication>
#include <QHash>
#include <QTimer>

namespace {

QHash<QByteArray, Form *> &formSlots()
{
    static QHash<QByteArray, Form *> s;
    return s;
}

std::function<void()> &quitHandler()
{
    static std::function<void()> h = [] { QCoreApplication::quit(); };
    return h;
}

std::function<void(Form *)> g_onLoad;
std::function<Form *()> g_mainWindow;
bool g_quitCheckPending = false;

// A tool window has no taskbar entry: minimised, the user cannot reach it.
bool reachable(const Form *f)
{
    return f->isVisible() && !(f->isMinimized() && (f->windowFlags() & Qt::Tool) == Qt::Tool);
}

void quitCheck()
{
    const QList<Form *> forms = Forms::loaded();
    for (Form *f : forms)
        if (reachable(f)) {
            g_quitCheckPending = false;
            return;
        }
    // Minimised tool windows come back rather than keep an unreachable program running.
    bool restored = false;
    for (Form *f : forms)
        if (f->isVisible() && f->isMinimized()) {
            f->showForm();
            restored = true;
        }
    if (restored) {
        g_quitCheckPending = false;
        return;
    }
    // Still marked pending while the hidden windows go, so that their unloads
    // do not schedule a second check.
    for (Form *f : forms)
        f->unload();
    g_quitCheckPending = false;
    if (Forms::loaded().isEmpty())
        quitHandler()();
}

} // namespace

Form *Forms::detail::find(const char *className)
{
    return formSlots().value(QByteArray(className));
}

void Forms::detail::adopt(const char *className, Form *form)
{
    ActivationTracker::instance(); // follows the program's activation from the first window on
    formSlots().insert(QByteArray(className), form);
    QObject::connect(form, &Form::unloading, form, [form] { forget(form); });
    QObject::connect(form, &Form::hiddenByProgram, form, [] { scheduleQuitCheck(); });
    if (g_onLoad)
        g_onLoad(form);
    form->runLoad();
}

Form *Forms::mainWindow()
{
    return g_mainWindow ? g_mainWindow() : nullptr;
}

void Forms::setMainWindow(std::function<Form *()> load)
{
    g_mainWindow = std::move(load);
}

void Forms::detail::forget(Form *form)
{
    auto &s = formSlots();
    for (auto it = s.begin(); it != s.end(); ++it)
        if (it.value() == form) {
            s.erase(it);
            return;
        }
}

QList<Form *> Forms::loaded()
{
    QList<Form *> out;
    for (Form *f : formSlots())
        if (f)
            out.append(f);
    return out;
}

void Forms::scheduleQuitCheck()
{
    if (g_quitCheckPending)
        return;
    g_quitCheckPending = true;
    QTimer::singleShot(0, qApp, quitCheck);
}

void Forms::setQuitHandler(std::function<void()> handler)
{
    quitHandler() = std::move(handler);
}

void Forms::setOnLoad(std::function<void(Form *)> handler)
{
    g_onLoad = std::move(handler);
}
