#pragma once

#include <QString>
#include <QStringList>

// The faces this operating system offers for each style the windows name.
namespace Faces {

// In the order of Fonts::Face.
enum Style { Song, Kai, Times, Ui, StyleCount };

// The faces of one style, best first, and the name the layout gives them
// (empty for the interface face, which the layout does not name). `latin`,
// where given, holds the faces that draw the letters and digits in front of
// the face found among `candidates`.
struct Choice
{
    QString layoutName;
    QStringList candidates;
    QStringList latin;
};

const Choice &choice(Style style);

// Whether the system's own interface face, where installed, goes before the
// interface candidates.
bool systemInterfaceFaceFirst();

} // namespace Faces
