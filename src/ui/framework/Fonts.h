#pragma once

#include "platform/Faces.h"

#include <QList>
#include <QString>
#include <QStringList>

// The families the windows draw in, looked up once at start among the installed
// ones. The layout names its faces as a Chinese Windows system does ("宋体",
// "楷体_GB2312", "Times New Roman"), names this system has under others. A font
// that asks for a family that is not installed sends Qt to fontconfig for a
// fallback list (a sort of every installed face) for each such name and script
// before any substitute is tried; a font that names an installed family loads
// its face at once. So each name is resolved here to installed families of the
// same style.
//
// The Chinese faces of this system draw their Latin letters narrow and thin,
// with a "1" that reads as an "l": the machine codes, register transfers and
// examples, what users come to read, suffered most. Such a face takes its
// letters and digits from a Latin face in front of it: Qt draws each character
// in the first family of a font that has it.
namespace Fonts {

enum Face { Song = Faces::Song, Kai = Faces::Kai, Times = Faces::Times, Ui = Faces::Ui };

using Choice = Faces::Choice;
inline const Choice &choice(Face face)
{
    return Faces::choice(Faces::Style(face));
}

// Looks every face up once; needs the QApplication. Later calls change nothing.
void resolve();

// The installed family found for a face, or an empty string if no candidate is
// installed.
QString installed(Face face);

// The installed Latin face in front of a face, or an empty string where the
// face draws its letters itself or no Latin candidate is installed.
QString installedLatin(Face face);

// What a font should name for a face: the installed Latin face, if any, then
// the installed family; where no family is installed, the layout name (which
// Qt then searches for as it always did), or for the interface face every
// candidate.
QStringList families(Face face);

// The substitutes for a face's layout name: the installed families as above,
// or every candidate where none is installed.
QStringList substitutes(Face face);

} // namespace Fonts
