#pragma once

#include <QList>
#include <functional>

class Form;
class frmMain;
class frmSeek;
class frmAddCmd;
class frmDispType;
class Splash;

// The program's windows, each addressed by its name. A reference to a window
// that is not loaded loads it (hidden); an unloaded window is gone until the
// next reference builds it again. Each accessor lives beside its window, so
// that this model knows no window of its own.
namespace Forms {

::frmMain *frmMain();
::frmSeek *frmSeek();
::frmAddCmd *frmAddCmd();
::frmDispType *frmDispType();
::Splash *Splash();

// The window of that name, loaded if it is not; for code that needs only its
// place and its activation.
Form *byName(const char *name);
bool isLoaded(const char *name);
template <class W> bool isLoaded()
{
    return isLoaded(W::staticMetaObject.className());
}

// Every loaded window.
QList<Form *> loaded();

// The program ends once no window the user can reach is on the screen: hidden
// windows are unloaded then. Decided after the current handler has finished,
// so that a handler that unloads one window and shows another keeps it running.
void scheduleQuitCheck();
// What ending the program means; tests replace it.
void setQuitHandler(std::function<void()> handler);
// Runs for each window right after it is built, before its load steps.
void setOnLoad(std::function<void(Form *)> handler);

namespace detail {
using Factory = Form *(*)();
// Each window registers how it is built, under its class name.
bool registerForm(const char *name, Factory factory);
void forget(Form *form);
template <class W> W *load()
{
    return static_cast<W *>(byName(W::staticMetaObject.className()));
}
} // namespace detail

} // namespace Forms

// Defines the accessor of window W beside it: Forms::W() loads and returns it.
#define VELTRANE_FORM_ACCESSOR(W)                                                                  \
    namespace {                                                                                    \
    const bool registered##W = Forms::detail::registerForm(#W, []() -> Form * { return new ::W; }); \
    }                                                                                              \
    ::W *Forms::W()                                                                                \
    {                                                                                              \
        (void)registered##W;                                                                       \
        return detail::load<::W>();                                                                \
    }
