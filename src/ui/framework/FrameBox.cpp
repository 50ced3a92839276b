/*
 * Draws the group's etched frame lowered to the caption's middle, with the caption painted over
 * its top line.
 */
#include "ui/framework/FrameBox.h"

#include <QPainter>

void FrameBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QFontMetrics fm(font());
    // Half the text height places the frame's top edge through the caption's middle.
    const int lineY = fm.height() / 2;
    const QRect box = rect().adjusted(0, lineY, -1, -1);
    // An etched line: dark, with a light line just inside it.
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(box.adjusted(0, 0, -1, -1));
    p.setPen(palette().color(QPalette::Light));
    p.drawRect(box.adjusted(1, 1, 0, 0));
    if (title().isEmpty())
        return;
    const int textWidth = fm.horizontalAdvance(title());
    // Starts 8 px in and is 4 px wider than the text; filling it with the window colour hides the
    // frame line behind the caption.
    const QRect textRect(8, 0, textWidth + 4, fm.height());
    p.fillRect(textRect, palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(textRect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, title());
}
