#pragma once

#include <QString>
#include <functional>

class QWidget;

// How the program tells the user that something went wrong: a warning box
// over the window concerned. Tests replace the box by a recorder.
namespace Messages {

void warn(QWidget *parent, const QString &text);

// With a handler set, warn() calls it instead of opening a box.
void setHandler(std::function<void(const QString &)> handler);

} // namespace Messages
