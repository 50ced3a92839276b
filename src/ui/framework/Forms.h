#pragma once

#include <QList>
#include <functional>

class Form;
class frmMain;
class frmSeek;
class frmAddCmd;
class frmDispType;
class frmOpcodeMap;
class Splash;

// The program's windows, each reached by its accessor. A reference to a window
// that is not loaded loads it (hidden); an unloaded window is gone until the
// next reference builds it again. Each accessor is defined beside its window
// (VELTRANE_FORM_ACCESSOR), so that this model knows no window of its own.
namespace Forms {

::frmMain *frmMain();
::frmSeek *frmSeek();
::frmAddCmd *frmAddCmd();
::frmDispType *frmDispType();
::frmOpcodeMap *frmOpcodeMap();
::Splash *Splash();

template <class W> bool isLoaded();

// The window the others are placed beside and return to, loaded if it is not;
// null until the program has named it with setMainWindow at its start.
Form *mainWindow();
void setMainWindow(std::function<Form *()> load);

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
// The loaded window of that class, or null.
Form *find(const char *className);
// Takes a window just built as the loaded one of its class and runs its load steps.
void adopt(const char *className, Form *form);
void forget(Form *form);
template <class W> W *load()
{
    const char *name = W::staticMetaObject.className();
    if (Form *loaded = find(name))
        return static_cast<W *>(loaded);
    W *w = new W;
    adopt(name, w);
    return w;
}
} // namespace detail

template <class W> bool isLoaded()
{
    return detail::find(W::staticMetaObject.className()) != nullptr;
}

} // namespace Forms

// Defines the accessor of window W beside it: Forms::W() loads and returns it.
#define VELTRANE_FORM_ACCESSOR(W)                                                                  \
    ::W *Forms::W()                                                                                \
    {                                                                                              \
        return detail::load<::W>();                                                                \
    }
