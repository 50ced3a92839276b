#pragma once

#include <QApplication>
#include <QTest>

#if defined(Q_OS_WIN)
#include <windows.h>
#endif

// True when this Windows build runs under Wine rather than on Windows.
inline bool runningUnderWine()
{
#if defined(Q_OS_WIN)
    const HMODULE ntdll = GetModuleHandleW(L"ntdll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
    return false;
#endif
}

// Skips a case whose subject Windows does not have; on Linux the case runs.
#if defined(Q_OS_WIN)
#define SKIP_ON_WINDOWS(why) QSKIP("on Windows: " why)
#else
#define SKIP_ON_WINDOWS(why)                                                                       \
    do {                                                                                           \
    } while (false)
#endif

// Skips a case whose subject Wine does not give as Windows does; on Windows
// and on Linux the case runs.
#define SKIP_UNDER_WINE(why)                                                                       \
    do {                                                                                           \
        if (runningUnderWine())                                                                    \
            QSKIP("under Wine: " why);                                                             \
    } while (false)

// Waits until the window is the active one. Driven without a user, Wine at
// times does not hand over the activation that a window asks for: there the
// case skips instead of failing; everywhere else it fails.
// The system may call a window active before the program has been told
// (Windows does, at once, for a window asked to come forward): the case waits
// until the program's own active window is that one.
#define VERIFY_ACTIVATED(target)                                                                   \
    do {                                                                                           \
        QWidget *const activated_ = (target);                                                      \
        if (!QTest::qWaitForWindowActive(activated_) || !QTest::qWaitFor([activated_] {            \
                return QApplication::activeWindow() == activated_->window();                       \
            })) {                                                                                  \
            SKIP_UNDER_WINE("the window was not activated");                                       \
            QFAIL("the window was not activated: " #target);                                       \
        }                                                                                          \
    } while (false)
