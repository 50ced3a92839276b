#include "ui/common/Fonts.h"

#include <QFontDatabase>

#include <algorithm>

namespace Fonts {

namespace {

constexpr int kFaces = Ui + 1;
QString g_installed[kFaces];
bool g_resolved = false;

} // namespace

const Choice &choice(Face face)
{
    // A Song (Ming) serif for 宋体, a Kai face for 楷体_GB2312, a face with the
    // metrics of Times New Roman, and a CJK sans for the interface.
    static const Choice list[kFaces] = {
        {QStringLiteral("宋体"),
         {QStringLiteral("AR PL SungtiL GB"), QStringLiteral("AR PL UMing CN"),
          QStringLiteral("Noto Serif CJK SC")}},
        {QStringLiteral("楷体_GB2312"), {QStringLiteral("AR PL KaitiM GB"), QStringLiteral("AR PL UKai CN")}},
        {QStringLiteral("Times New Roman"), {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")}},
        {QString(),
         {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
          QStringLiteral("DejaVu Sans")}},
    };
    return list[face];
}

void resolve()
{
    if (g_resolved)
        return;
    g_resolved = true;
    // One pass over the family list Qt reads from fontconfig anyway; no
    // fontconfig query of its own.
    const QStringList all = QFontDatabase::families();
    for (int f = 0; f < kFaces; ++f)
        for (const QString &candidate : choice(Face(f)).candidates) {
            const auto it = std::find_if(all.cbegin(), all.cend(), [&](const QString &name) {
                return name.compare(candidate, Qt::CaseInsensitive) == 0;
            });
            if (it != all.cend()) {
                g_installed[f] = *it;
                break;
            }
        }
}

QString installed(Face face)
{
    resolve();
    return g_installed[face];
}

QStringList families(Face face)
{
    const QString found = installed(face);
    if (!found.isEmpty())
        return {found};
    return face == Ui ? choice(face).candidates : QStringList{choice(face).layoutName};
}

QStringList substitutes(Face face)
{
    const QString found = installed(face);
    return found.isEmpty() ? choice(face).candidates : QStringList{found};
}

} // namespace Fonts
