#pragma once

#include <QList>
#include <functional>

class QWidget;

class Form;
class QMetaObject;
class frmMain;
class frmSeek;
class frmAddCmd;
class frmDispType;
class Splash;

// The program's windows, each addressed by its name. A reference to a window
// that is not loaded loads it (hidden); an unloaded window is gone until the
// next reference builds it again.
namespace Forms {

::frmMain *frmMain();
::frmSeek *frmSeek();
::frmAddCmd *frmAddCmd();
::frmDispType *frmDispType();
::Splash *Splash();

template <class W> bool isLoaded();

// Every loaded window.
QList<Form *> loaded();

// The program ends once no window is visible: hidden windows are unloaded then.
// Decided after the current handler has finished, so that a handler that
// unloads one window and shows another keeps the program running.
void scheduleQuitCheck();
// What ending the program means; tests replace it.
void setQuitHandler(std::function<void()> handler);

// Whether an activation that the platform reports now is the user moving from
// one window of the program to another: not one the program asked for (whose
// steps ran when it asked), and not the user returning from another application.
bool activationFromWithin();
void noteActivationRequest();
// The program's windows have lost the activation to another application.
void noteApplicationLeft();
// The window gets the activation back from a message box that was about it: its
// next activation is no move between the program's windows. Taken once.
void noteReturnFromMessage(QWidget *window);
bool takeReturnFromMessage(QWidget *window);

namespace detail {
Form *&slot(const QMetaObject *type);
template <class W> W *load()
{
    Form *&s = slot(&W::staticMetaObject);
    if (!s) {
        auto *w = new W;
        s = w;
        w->runLoad();
    }
    return static_cast<W *>(s);
}
void forget(Form *form);
} // namespace detail

template <class W> bool isLoaded()
{
    return detail::slot(&W::staticMetaObject) != nullptr;
}

} // namespace Forms
