#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The families the windows draw in, looked up once at start among the installed
// ones. The layout names its faces as a Chinese Windows system does ("宋体",
// "楷体_GB2312", "Times New Roman"), names this system has under others. A font
// that asks for a family that is not installed sends Qt to fontconfig for a
// fallback list (a sort of every installed face) for each such name and script
// before any substitute is tried; a font that names an installed family loads
// its face at once. So each name is resolved here to one installed family of
// the same style.
namespace Fonts {

enum Face { Song, Kai, Times, Ui };

// The faces of one style, best first, and the name the layout gives them
// (empty for the interface face, which the layout does not name).
struct Choice
{
    QString layoutName;
    QStringList candidates;
};

const Choice &choice(Face face);

// Looks every face up once; needs the QApplication. Later calls change nothing.
void resolve();

// The installed family found for a face, or an empty string if no candidate is
// installed.
QString installed(Face face);

// What a font should name for a face: the installed family alone; where none
// is installed, the layout name (which Qt then searches for as it always did),
// or for the interface face every candidate.
QStringList families(Face face);

// The substitutes for a face's layout name: the installed family alone, or
// every candidate where none is installed.
QStringList substitutes(Face face);

} // namespace Fonts
