#pragma once

#include <QEvent>
#include <functional>

class QObject;

// Handlers that act on an event of a control and then let the control handle
// it as usual: a key handler never consumes its key.
namespace Events {

void on(QObject *target, QEvent::Type type, std::function<void(QEvent *)> handler);

} // namespace Events
