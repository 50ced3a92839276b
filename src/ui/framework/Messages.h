#pragma once

#include <QString>
#include <functional>

class QWidget;

// How the program tells the user that something went wrong. A failure is
// noted where it happens and shown once the handler of the user's action has
// returned: one box per action, the same text never twice in it. No box is
// ever opened from inside an event filter, a focus or close handler or a
// constructor, so no message can nest inside another or steal a focus change.
namespace Messages {

// Notes a failure concerning window `about` (or the active window).
void warn(QWidget *about, const QString &text);

// Notes news that is no failure (shown with the information icon, unless a
// failure is reported in the same box).
void inform(QWidget *about, const QString &text);

// Shows what has been noted now, without waiting for the event loop.
void deliverPending();

// Counts the user's actions as the reports see them: it advances each time
// the noted failures have been shown, so that a failure met twice within one
// action is met only once.
int currentAction();

// With a handler set, a report calls it instead of opening a box.
void setHandler(std::function<void(const QString &)> handler);

} // namespace Messages
