#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// The windows are laid out in twips (1/1440 inch); these convert at the
// screen's logical DPI, so 15 twips are one pixel at 96 DPI.
namespace Twips {

double dpi();
int toPx(double twips);
double fromPx(int px);

inline QPoint point(int left, int top)
{
    return {toPx(left), toPx(top)};
}
inline QSize size(int width, int height)
{
    return {toPx(width), toPx(height)};
}
inline QRect rect(int left, int top, int width, int height)
{
    return {point(left, top), size(width, height)};
}

} // namespace Twips
