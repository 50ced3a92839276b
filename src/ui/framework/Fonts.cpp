/*
 * Finds, once per face and on first use, the first installed family among the face's candidates
 * and among its Latin candidates, spelled as the font database spells it. Every accessor calls
 * resolve first, so the cached arrays are filled before any read. families and substitutes then
 * build ordered lists from those two results: the Latin face first, then the face itself.
 */
#include "ui/framework/Fonts.h"

#include <QFontDatabase>

#include <algorithm>

namespace Fonts {

namespace {

constexpr int kFaces = Faces::StyleCount;
QString g_installed[kFaces];
QString g_latin[kFaces];
// Set before the lookup runs, so each later call returns at once and the arrays are filled only
// once.
bool g_resolved = false;

// Candidates are tried in their own order and matched case-insensitively. The installed spelling
// is returned, so a candidate "dejavu sans" yields "DejaVu Sans". An empty string means no
// candidate is installed.
QString firstInstalled(const QStringList &all, const QStringList &candidates)
{
    for (const QString &candidate : candidates) {
        const auto it = std::find_if(all.cbegin(), all.cend(), [&](const QString &name) {
            return name.compare(candidate, Qt::CaseInsensitive) == 0;
        });
        if (it != all.cend())
            return *it;
    }
    return {};
}

} // namespace

void resolve()
{
    if (g_resolved)
        return;
    g_resolved = true;
    // One pass over the family list Qt reads from fontconfig anyway; no
    // fontconfig query of its own.
    const QStringList all = QFontDatabase::families();
    for (int f = 0; f < kFaces; ++f) {
        g_installed[f] = firstInstalled(all, choice(Face(f)).candidates);
        g_latin[f] = firstInstalled(all, choice(Face(f)).latin);
    }
    if (Faces::systemInterfaceFaceFirst()) {
        // The system's standard interface face, whichever language the system speaks.
        const QString system = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        // The system face replaces the Ui result only if it is installed and is not an "MS Shell
        // Dlg" alias.
        if (all.contains(system, Qt::CaseInsensitive) &&
            !system.startsWith(QLatin1String("MS Shell Dlg")))
            g_installed[Ui] = system;
    }
}

QString installed(Face face)
{
    resolve();
    return g_installed[face];
}

QString installedLatin(Face face)
{
    resolve();
    return g_latin[face];
}

// With Latin face "L" and installed face "S", the result is {"L", "S"}. With nothing installed,
// only the layout name is listed, or for Ui every candidate.
QStringList families(Face face)
{
    const QString found = installed(face);
    QStringList out;
    if (!installedLatin(face).isEmpty())
        out.append(installedLatin(face));
    if (!found.isEmpty())
        out.append(found);
    else if (face == Ui)
        out.append(choice(face).candidates);
    else
        out.append(choice(face).layoutName);
    return out;
}

QStringList substitutes(Face face)
{
    // When the face itself is missing, every candidate follows the installed Latin face, if there
    // is one.
    if (installed(face).isEmpty())
        return installedLatin(face).isEmpty()
                   ? choice(face).candidates
                   : QStringList{installedLatin(face)} + choice(face).candidates;
    return families(face);
}

} // namespace Fonts
