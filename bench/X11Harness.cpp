#include "X11Harness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace X11Harness {

namespace {

[[noreturn]] void die(const std::string &text)
{
    std::fprintf(stderr, "run_x11_benchmarks: %s\n", text.c_str());
    std::exit(1);
}

// What the harness started, for a signal that ends it early: an X server and
// a program left behind would hold a display and the machine's time.
volatile sig_atomic_t g_children[3] = {0, 0, 0}; // server, window manager, program

void endChildren(int sig)
{
    for (sig_atomic_t pid : g_children)
        if (pid > 0)
            ::kill(pid_t(pid), SIGKILL);
    _exit(128 + sig);
}

// Windows come and go while the harness looks at them; a request about one
// that has just gone is no fault.
int ignoreErrors(::Display *, XErrorEvent *)
{
    return 0;
}

pid_t spawn(const std::string &program, const std::vector<std::string> &args,
            const std::string &dir, const std::string &display, int keepFd)
{
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        die("fork failed");
    if (pid == 0) {
        if (!dir.empty() && chdir(dir.c_str()) != 0)
            _exit(127);
        if (!display.empty())
            setenv("DISPLAY", display.c_str(), 1);
        // The program must draw through X, whatever the runner was started with.
        unsetenv("QT_QPA_PLATFORM");
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
        for (int fd = 3; fd < 256; ++fd)
            if (fd != keepFd)
                close(fd);
        execvp(program.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

} // namespace

std::int64_t nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

struct Session::Private
{
    pid_t server = -1;
    pid_t windowManager = -1;
    ::Display *dpy = nullptr;
    ::Window root = 0;
    int width = 0, height = 0;
    int damageEvent = 0;
    Damage damage = 0;
    std::vector<std::uint32_t> screen; // the last pixels seen, one word a pixel
    bool trace = std::getenv("VELTRANE_X11_TRACE") != nullptr;
    Atom wmState = 0, netWmName = 0, utf8 = 0, wmProtocols = 0, wmDelete = 0, wmCheck = 0;

    // Reads an area and folds it into the copy of the screen; true if any
    // pixel changed in a way that counts (wider than a caret).
    bool refresh(int x, int y, int w, int h)
    {
        x = std::max(0, x);
        y = std::max(0, y);
        w = std::min(w, width - x);
        h = std::min(h, height - y);
        if (w <= 0 || h <= 0)
            return false;
        XImage *img = XGetImage(dpy, root, x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
        if (!img)
            return false;
        if (img->bits_per_pixel != 32)
            die("the screen is not 32 bits a pixel");
        int left = w, right = -1, top = h, bottom = -1;
        for (int row = 0; row < h; ++row) {
            const auto *src =
                reinterpret_cast<const std::uint32_t *>(img->data + row * img->bytes_per_line);
            std::uint32_t *dst = screen.data() + std::size_t(y + row) * width + x;
            if (std::memcmp(src, dst, std::size_t(w) * 4) == 0)
                continue;
            for (int col = 0; col < w; ++col)
                if ((src[col] & 0xffffff) != (dst[col] & 0xffffff)) {
                    left = std::min(left, col);
                    right = std::max(right, col);
                    top = std::min(top, row);
                    bottom = std::max(bottom, row);
                }
            std::memcpy(dst, src, std::size_t(w) * 4);
        }
        XDestroyImage(img);
        if (right < 0)
            return false;
        // A caret's blink: one or two pixels wide, a line of text high.
        const bool caret = right - left < 2 && bottom - top < 40;
        return !caret;
    }
};

Session::Session(int width, int height) : d(new Private)
{
    d->width = width;
    d->height = height;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        die("pipe failed");
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    d->server = spawn("Xvfb",
                      {"-displayfd", std::to_string(pipeFds[1]), "-screen", "0", screen,
                       "-nolisten", "tcp", "-noreset"},
                      std::string(), std::string(), pipeFds[1]);
    close(pipeFds[1]);
    std::string number;
    char c;
    pollfd pfd{pipeFds[0], POLLIN, 0};
    const std::int64_t deadline = nowNs() + 20'000'000'000LL;
    while (nowNs() < deadline) {
        if (poll(&pfd, 1, 200) <= 0)
            continue;
        const ssize_t n = read(pipeFds[0], &c, 1);
        if (n <= 0 || c == '\n')
            break;
        number += c;
    }
    close(pipeFds[0]);
    if (number.empty())
        die("Xvfb did not start (is the package xvfb installed? ./dev.sh bench installs it)");
    m_displayName = ":" + number;

    XSetErrorHandler(ignoreErrors);
    d->dpy = XOpenDisplay(m_displayName.c_str());
    if (!d->dpy)
        die("cannot open display " + m_displayName);
    d->root = DefaultRootWindow(d->dpy);
    int damageError = 0;
    if (!XDamageQueryExtension(d->dpy, &d->damageEvent, &damageError))
        die("the X server lacks the DAMAGE extension");
    int xtestEvent, xtestError, major, minor;
    if (!XTestQueryExtension(d->dpy, &xtestEvent, &xtestError, &major, &minor))
        die("the X server lacks the XTEST extension");
    d->wmState = XInternAtom(d->dpy, "WM_STATE", False);
    d->netWmName = XInternAtom(d->dpy, "_NET_WM_NAME", False);
    d->utf8 = XInternAtom(d->dpy, "UTF8_STRING", False);
    d->wmProtocols = XInternAtom(d->dpy, "WM_PROTOCOLS", False);
    d->wmDelete = XInternAtom(d->dpy, "WM_DELETE_WINDOW", False);
    d->wmCheck = XInternAtom(d->dpy, "_NET_SUPPORTING_WM_CHECK", False);

    d->windowManager = spawn("openbox", {"--sm-disable"}, std::string(), m_displayName, -1);
    g_children[0] = d->server;
    g_children[1] = d->windowManager;
    std::signal(SIGINT, endChildren);
    std::signal(SIGTERM, endChildren);
    waitForWindowManager();

    d->screen.assign(std::size_t(width) * height, 0);
    d->damage = XDamageCreate(d->dpy, d->root, XDamageReportRawRectangles);
    d->refresh(0, 0, width, height);
    XSync(d->dpy, False);
    forgetChanges();
}

Session::~Session()
{
    g_children[0] = 0;
    g_children[1] = 0;
    if (d->dpy) {
        XDamageDestroy(d->dpy, d->damage);
        XCloseDisplay(d->dpy);
    }
    for (pid_t pid : {d->windowManager, d->server})
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    delete d;
}

void Session::waitForWindowManager()
{
    const std::int64_t deadline = nowNs() + 20'000'000'000LL;
    while (nowNs() < deadline) {
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(d->dpy, d->root, d->wmCheck, 0, 1, False, XA_WINDOW, &type, &format,
                               &items, &after, &data) == Success &&
            data) {
            const bool found = items == 1;
            XFree(data);
            if (found) {
                usleep(200000); // its first drawing of the desktop
                return;
            }
        }
        usleep(20000);
    }
    die("openbox did not start (is the package openbox installed? ./dev.sh bench installs it)");
}

pid_t Session::launch(const std::string &program, const std::vector<std::string> &args,
                      const std::string &dir)
{
    const pid_t pid = spawn(program, args, dir, m_displayName, -1);
    g_children[2] = pid;
    return pid;
}

void Session::kill(pid_t pid)
{
    ::kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    g_children[2] = 0;
    // The window manager takes the frames down; wait for the screen to be still.
    waitSettled(
        nowNs(), 150, [] { return true; }, 20000, "the program's windows to go");
}

void Session::movePointer(int x, int y)
{
    XTestFakeMotionEvent(d->dpy, -1, x, y, 0);
    XFlush(d->dpy);
}

void Session::click(int x, int y)
{
    XTestFakeMotionEvent(d->dpy, -1, x, y, 0);
    XTestFakeButtonEvent(d->dpy, 1, True, 0);
    XTestFakeButtonEvent(d->dpy, 1, False, 0);
    XFlush(d->dpy);
}

void Session::pressKey(const std::string &keysym)
{
    const KeyCode code = XKeysymToKeycode(d->dpy, XStringToKeysym(keysym.c_str()));
    XTestFakeKeyEvent(d->dpy, code, True, 0);
    XTestFakeKeyEvent(d->dpy, code, False, 0);
    XFlush(d->dpy);
}

void Session::requestClose(unsigned long window)
{
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = d->wmProtocols;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = long(d->wmDelete);
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(d->dpy, window, False, NoEventMask, &ev);
    XFlush(d->dpy);
}

void Session::requestActivate(unsigned long window)
{
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = XInternAtom(d->dpy, "_NET_ACTIVE_WINDOW", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 2; // from a pager: no focus-stealing rules apply
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(d->dpy, d->root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XFlush(d->dpy);
}

void Session::requestMove(unsigned long window, int x, int y)
{
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = XInternAtom(d->dpy, "_NET_MOVERESIZE_WINDOW", False);
    ev.xclient.format = 32;
    // x and y given, the window's own gravity, from a pager.
    ev.xclient.data.l[0] = (1 << 8) | (1 << 9) | (2 << 12);
    ev.xclient.data.l[1] = x;
    ev.xclient.data.l[2] = y;
    XSendEvent(d->dpy, d->root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XFlush(d->dpy);
}

std::vector<Window> Session::windows()
{
    std::vector<Window> out;
    std::function<void(::Window, int)> walk = [&](::Window w, int depth) {
        ::Window rootReturn, parent, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(d->dpy, w, &rootReturn, &parent, &children, &count))
            return;
        for (unsigned int i = 0; i < count; ++i) {
            const ::Window c = children[i];
            Atom type = 0;
            int format;
            unsigned long items, after;
            unsigned char *data = nullptr;
            XGetWindowProperty(d->dpy, c, d->wmState, 0, 2, False, AnyPropertyType, &type, &format,
                               &items, &after, &data);
            if (data)
                XFree(data);
            if (type == 0) {
                if (depth < 4)
                    walk(c, depth + 1);
                continue;
            }
            Window info;
            info.id = c;
            data = nullptr;
            if (XGetWindowProperty(d->dpy, c, d->netWmName, 0, 1024, False, d->utf8, &type, &format,
                                   &items, &after, &data) == Success &&
                data) {
                info.title.assign(reinterpret_cast<char *>(data), items);
                XFree(data);
            } else {
                char *name = nullptr;
                if (XFetchName(d->dpy, c, &name) && name) {
                    info.title = name;
                    XFree(name);
                }
            }
            XWindowAttributes attrs;
            if (XGetWindowAttributes(d->dpy, c, &attrs)) {
                info.viewable = attrs.map_state == IsViewable;
                int x = 0, y = 0;
                ::Window child;
                XTranslateCoordinates(d->dpy, c, d->root, 0, 0, &x, &y, &child);
                info.client = {x, y, attrs.width, attrs.height};
            }
            out.push_back(info);
        }
        if (children)
            XFree(children);
    };
    walk(d->root, 0);
    return out;
}

Window Session::findWindow(const std::string &titlePrefix)
{
    for (const Window &w : windows())
        if (w.viewable && w.title.compare(0, titlePrefix.size(), titlePrefix) == 0)
            return w;
    return {};
}

bool Session::readChanges(std::int64_t *changedAt)
{
    bool changed = false;
    while (XPending(d->dpy)) {
        // Every rectangle reported until the queue is empty is read in one go:
        // the union of what was drawn, read back once.
        const std::int64_t seen = nowNs();
        int x0 = d->width, y0 = d->height, x1 = -1, y1 = -1;
        while (XPending(d->dpy)) {
            XEvent ev;
            XNextEvent(d->dpy, &ev);
            if (ev.type != d->damageEvent + XDamageNotify)
                continue;
            const auto *de = reinterpret_cast<XDamageNotifyEvent *>(&ev);
            x0 = std::min(x0, int(de->area.x));
            y0 = std::min(y0, int(de->area.y));
            x1 = std::max(x1, int(de->area.x) + int(de->area.width));
            y1 = std::max(y1, int(de->area.y) + int(de->area.height));
        }
        if (x1 >= 0 && d->refresh(x0, y0, x1 - x0, y1 - y0)) {
            changed = true;
            *changedAt = seen;
            if (d->trace) {
                static int shot = 0;
                std::fprintf(stderr, "  change %d at %.1f ms: %d,%d %dx%d\n", shot,
                             double(seen % 100000000000LL) / 1e6, x0, y0, x1 - x0, y1 - y0);
                if (const char *dir = std::getenv("VELTRANE_X11_TRACE_SHOTS"))
                    writePpm({0, 0, d->width, d->height},
                             std::string(dir) + "/" + std::to_string(shot) + ".ppm");
                ++shot;
            }
        }
    }
    return changed;
}

void Session::forgetChanges()
{
    XSync(d->dpy, False);
    std::int64_t ignored = 0;
    readChanges(&ignored);
}

std::int64_t Session::waitSettled(std::int64_t since, int quietMs,
                                  const std::function<bool()> &ready, int timeoutMs,
                                  const char *what)
{
    const std::int64_t quiet = std::int64_t(quietMs) * 1000000;
    const std::int64_t deadline = since + std::int64_t(timeoutMs) * 1000000;
    std::int64_t last = 0; // the last counted change
    std::int64_t stillFrom = nowNs();
    const int fd = ConnectionNumber(d->dpy);
    for (;;) {
        std::int64_t at = 0;
        if (readChanges(&at)) {
            last = at;
            stillFrom = at;
        }
        const std::int64_t now = nowNs();
        if (now - stillFrom >= quiet) {
            if (ready()) {
                // ready() talked to the server: anything drawn meanwhile counts.
                XSync(d->dpy, False);
                if (!readChanges(&at))
                    return last;
                last = at;
                stillFrom = at;
                continue;
            }
            stillFrom = now - quiet + 20000000; // look again in 20 ms
        }
        if (now > deadline)
            die(std::string("timed out waiting for ") + what);
        const std::int64_t wait =
            std::max<std::int64_t>(1, (stillFrom + quiet - now) / 1000000 + 1);
        pollfd pfd{fd, POLLIN, 0};
        XFlush(d->dpy);
        poll(&pfd, 1, int(std::min<std::int64_t>(wait, 1000)));
    }
}

bool Session::savePpm(const Rect &area, const std::string &path)
{
    forgetChanges();
    return writePpm(area, path);
}

bool Session::writePpm(const Rect &area, const std::string &path) const
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::fprintf(f, "P6\n%d %d\n255\n", area.width, area.height);
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x) {
            const std::uint32_t p = d->screen[std::size_t(y) * d->width + x];
            const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                                          static_cast<unsigned char>(p >> 8),
                                          static_cast<unsigned char>(p)};
            std::fwrite(rgb, 1, 3, f);
        }
    return std::fclose(f) == 0;
}

} // namespace X11Harness
