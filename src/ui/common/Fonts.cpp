#include "ui/common/Fonts.h"

#include <QFontDatabase>

#include <algorithm>

namespace Fonts {

namespace {

constexpr int kFaces = Ui + 1;
QString g_installed[kFaces];
QString g_latin[kFaces];
bool g_resolved = false;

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

#ifdef Q_OS_WIN
const Choice &choice(Face face)
{
    // Windows has the faces the layout names: SimSun (宋体) and Times New Roman
    // everywhere, 楷体_GB2312 on older systems and KaiTi (楷体) on newer ones.
    // They draw their own letters and digits, as they were made to. The faces
    // of a Linux system come last, for Wine, which has none of them. The
    // interface face is the system's standard one where resolve() finds it.
    static const Choice list[kFaces] = {
        {QStringLiteral("宋体"),
         {QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("NSimSun"),
          QStringLiteral("AR PL UMing CN"), QStringLiteral("WenQuanYi Micro Hei")},
         {}},
        {QStringLiteral("楷体_GB2312"),
         {QStringLiteral("楷体_GB2312"), QStringLiteral("KaiTi_GB2312"), QStringLiteral("KaiTi"),
          QStringLiteral("楷体"), QStringLiteral("AR PL KaitiM GB"), QStringLiteral("SimSun")},
         {}},
        {QStringLiteral("Times New Roman"),
         {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")},
         {}},
        {QString(),
         {QStringLiteral("Microsoft YaHei UI"), QStringLiteral("Microsoft YaHei"),
          QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei")},
         {}},
    };
    return list[face];
}
#else
const Choice &choice(Face face)
{
    // A Song (Ming) serif for 宋体, a Kai face for 楷体_GB2312, a face with the
    // metrics of Times New Roman, and a CJK sans for the interface.
    //
    // The Song boxes hold code: their Latin face is fixed-pitch at exactly half
    // the width of a Chinese character, so that the examples' comment columns
    // line up under Chinese text as they were typed. UMing goes first among the
    // Song faces because its shorter ascent keeps a line with Inconsolata in it
    // within a pixel of the height the boxes were laid out for (SungtiL would
    // add two). The Kai face only ever draws the title, in Latin letters: a
    // Times face in bold reads as a title should, where the Kai face's own
    // letters made "Veltrane" look like "Ve1trane".
    static const Choice list[kFaces] = {
        {QStringLiteral("宋体"),
         {QStringLiteral("AR PL UMing CN"), QStringLiteral("AR PL SungtiL GB"),
          QStringLiteral("Noto Serif CJK SC")},
         {QStringLiteral("Inconsolata")}},
        {QStringLiteral("楷体_GB2312"),
         {QStringLiteral("AR PL KaitiM GB"), QStringLiteral("AR PL UKai CN")},
         {QStringLiteral("Liberation Serif")}},
        {QStringLiteral("Times New Roman"),
         {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")},
         {}},
        {QString(),
         {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
          QStringLiteral("DejaVu Sans")},
         {}},
    };
    return list[face];
}
#endif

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
#ifdef Q_OS_WIN
    // The system's standard interface face, whichever language the system speaks.
    const QString system = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    if (all.contains(system, Qt::CaseInsensitive) &&
        !system.startsWith(QLatin1String("MS Shell Dlg")))
        g_installed[Ui] = system;
#endif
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
    if (installed(face).isEmpty())
        return installedLatin(face).isEmpty()
                   ? choice(face).candidates
                   : QStringList{installedLatin(face)} + choice(face).candidates;
    return families(face);
}

} // namespace Fonts
