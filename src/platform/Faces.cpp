#include "platform/Faces.h"

namespace Faces {

#ifdef Q_OS_WIN
const Choice &choice(Style style)
{
    // Windows has the faces the layout names: SimSun (宋体) and Times New Roman
    // everywhere, 楷体_GB2312 on older systems and KaiTi (楷体) on newer ones.
    // They draw their own letters and digits, as they were made to. The faces
    // of a Linux system come last, for Wine, which has none of them. The
    // interface face is the system's standard one where it is installed.
    static const Choice list[StyleCount] = {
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
    return list[style];
}

bool systemInterfaceFaceFirst()
{
    return true;
}
#else
const Choice &choice(Style style)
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
    static const Choice list[StyleCount] = {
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
    return list[style];
}

bool systemInterfaceFaceFirst()
{
    return false;
}
#endif

} // namespace Faces
