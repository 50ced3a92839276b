#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// A private X server without a screen (Xvfb) with a window manager (openbox),
// a synthetic pointer (XTest) and a watch on the screen's pixels (DAMAGE plus
// GetImage), so that the benchmarks can time what a user sees: from the exec
// or the click until the screen stops changing. No Qt here: Xlib's macros
// (None, Bool, Status, ...) clash with Qt's names, so the runner talks to X
// only through this interface.
namespace X11Harness {

// CLOCK_MONOTONIC in nanoseconds.
std::int64_t nowNs();

struct Rect
{
    int x = 0, y = 0, width = 0, height = 0;
};

struct Window
{
    unsigned long id = 0;
    std::string title; // _NET_WM_NAME, else WM_NAME
    Rect client;       // the program's own area, in screen coordinates
    bool viewable = false;
};

class Session
{
public:
    // Starts Xvfb on a free display and openbox on it; ends the benchmark with a
    // message on failure.
    Session(int width, int height);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    const std::string &displayName() const { return m_displayName; }

    // Starts a program on this display in dir, its output thrown away; returns
    // its pid. The clock of a start-up runs from just before this call.
    pid_t launch(const std::string &program, const std::vector<std::string> &args,
                 const std::string &dir);
    // Kills the program (no clean-up is timed) and waits until its windows are gone.
    void kill(pid_t pid);

    void movePointer(int x, int y);
    // Button 1 pressed and released at (x, y); the pointer is moved there first.
    void click(int x, int y);
    // A key pressed and released, named as X names it ("F2", "Escape"); it
    // goes to the window that has the keyboard focus.
    void pressKey(const std::string &keysym);
    // Asks a window to close as its title bar's close button does.
    void requestClose(unsigned long window);
    // Asks the window manager to activate a window, as a task bar does.
    void requestActivate(unsigned long window);
    // Asks the window manager to move a window's frame, as dragging its title
    // bar does.
    void requestMove(unsigned long window, int x, int y);

    // The managed top-level windows (those with WM_STATE).
    std::vector<Window> windows();
    // The viewable window whose title starts with prefix; id 0 if none.
    Window findWindow(const std::string &titlePrefix);

    // Reads and forgets every pending change, so that the next wait sees only
    // what follows.
    void forgetChanges();
    // Waits until ready() holds and the screen has not changed for quietMs, and
    // returns the moment of the last change (CLOCK_MONOTONIC ns), or 0 when
    // nothing changed after since. Changes narrower than 3 pixels (a text
    // caret's blink) are not counted. Ends the benchmark after timeoutMs.
    std::int64_t waitSettled(std::int64_t since, int quietMs, const std::function<bool()> &ready,
                             int timeoutMs, const char *what);

    // The pixels of a screen area as a binary PPM; for comparing looks.
    bool savePpm(const Rect &area, const std::string &path);

private:
    bool readChanges(std::int64_t *changedAt);
    bool writePpm(const Rect &area, const std::string &path) const;
    void waitForWindowManager();

    struct Private;
    Private *d;
    std::string m_displayName;
};

} // namespace X11Harness
