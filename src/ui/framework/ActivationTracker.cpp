#include "ui/framework/ActivationTracker.h"

#include <QGuiApplication>
#include <QWidget>

ActivationTracker &ActivationTracker::instance()
{
    static ActivationTracker *tracker = new ActivationTracker;
    return *tracker;
}

ActivationTracker::ActivationTracker()
{
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    if (state != Qt::ApplicationActive)
                        noteApplicationLeft();
                });
}

void ActivationTracker::request(QWidget *window)
{
    // An active window gets no activation event to consume the request with.
    if (!window || window->isActiveWindow() || m_requested.contains(window))
        return;
    m_requested.append(window);
}

bool ActivationTracker::takeActivation(QWidget *window)
{
    m_requested.removeAll(nullptr);
    const bool requested = m_requested.removeAll(window) > 0;
    const bool fromOutside = m_outside;
    m_outside = false;
    return !requested && !fromOutside;
}

void ActivationTracker::reset()
{
    m_requested.clear();
    m_outside = true;
}
