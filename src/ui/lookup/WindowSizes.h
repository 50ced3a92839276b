#pragma once

#include <QSize>
#include <QString>

// The sizes the user gave the windows that can be enlarged, kept for the next
// time. Read when such a window loads and written when it unloads, never at
// start.
namespace WindowSizes {

// The client size, in twips, the user last left the window named window at;
// invalid when there is none.
QSize remembered(const QString &window);
void remember(const QString &window, QSize twips);

// Tests keep the sizes in a file of their own.
void setFileForTesting(const QString &path);

} // namespace WindowSizes
