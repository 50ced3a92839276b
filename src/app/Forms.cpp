/*
 * Keeps at most one instance of each window class, in a static hash keyed by the class's
 * meta-object, which Forms::detail::load fills on first reference and forget empties when a window
 * goes. Ending the program is decided by a zero-delay timer, so the handler that hid a window
 * finishes first. Activation tracking shares three flags: a request sets g_requested, the
 * platform's non-active states set g_wasOutside, and activationFromWithin reads and clears both.
 */
#include "app/Forms.h"

#include "app/Form.h"
#include "ui/about/Splash.h"
#include "ui/editing/frmAddCmd.h"
#include "ui/editing/frmDispType.h"
#include "ui/lookup/frmMain.h"
#include "ui/lookup/frmSeek.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QTimer>

namespace {

// operator[] inserts a null entry for a class never loaded, so the hash can hold null values;
// loaded() and isLoaded treat those as absent.
QHash<const QMetaObject *, Form *> &formSlots()
{
    static QHash<const QMetaObject *, Form *> s;
    return s;
}

// Defaults to leaving Qt's event loop; setQuitHandler replaces it.
std::function<void()> &quitHandler()
{
    static std::function<void()> h = [] { QCoreApplication::quit(); };
    return h;
}

bool g_quitCheckPending = false;
bool g_requested = false;
// Starts true, so the program's first activation counts as a return from outside rather than a
// move between its windows.
bool g_wasOutside = true;
bool g_trackerInstalled = false;

// Connects once, and only after the application object exists; calls made earlier return and retry
// on the next slot or activation call.
void installTracker()
{
    if (g_trackerInstalled || !qApp)
        return;
    g_trackerInstalled = true;
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, qGuiApp,
                     [](Qt::ApplicationState state) {
                         if (state != Qt::ApplicationActive)
                             Forms::noteApplicationLeft();
                     });
}

// Any visible window cancels the check; otherwise every hidden window is unloaded, and the handler
// runs only if those unloads left no slot filled.
void quitCheck()
{
    const QList<Form *> forms = Forms::loaded();
    for (Form *f : forms)
        if (f->isVisible()) {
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

// Returns a reference so that load can store the new window in the slot before running its load
// steps.
Form *&Forms::detail::slot(const QMetaObject *type)
{
    installTracker();
    return formSlots()[type];
}

// Erases the first entry holding the window; when none does, the hash is unchanged.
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

// Several calls within one handler queue only one check, because the flag stays set until
// quitCheck runs.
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

void Forms::noteApplicationLeft()
{
    g_wasOutside = true;
}

void Forms::noteActivationRequest()
{
    installTracker();
    g_requested = true;
}

namespace {
QPointer<QWidget> g_returnFromMessage;
}

void Forms::noteReturnFromMessage(QWidget *window)
{
    g_returnFromMessage = window;
}

// One-shot: a match clears the note, so the same window's next activation is judged normally.
bool Forms::takeReturnFromMessage(QWidget *window)
{
    if (!window || g_returnFromMessage != window)
        return false;
    g_returnFromMessage = nullptr;
    return true;
}

// Clears both flags, so each reported activation is judged once: a request followed by an
// activation gives false, and the activation after that gives true.
bool Forms::activationFromWithin()
{
    installTracker();
    // A requested activation has run its steps already, when it was asked for;
    // one that follows the user's return from another application does not count.
    const bool userMovedWithin = !g_requested && !g_wasOutside;
    g_requested = false;
    g_wasOutside = false;
    return userMovedWithin;
}

::frmMain *Forms::frmMain() { return detail::load<::frmMain>(); }
::frmSeek *Forms::frmSeek() { return detail::load<::frmSeek>(); }
::frmAddCmd *Forms::frmAddCmd() { return detail::load<::frmAddCmd>(); }
::frmDispType *Forms::frmDispType() { return detail::load<::frmDispType>(); }
::Splash *Forms::Splash() { return detail::load<::Splash>(); }
