#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// Building blocks for the windows' controls, placed in twips.
namespace Controls {

// "宋体" at the given size, regular, and "楷体_GB2312" bold: the names resolve
// through the font substitutions set up at start.
QFont song(double points = 10.5);
QFont kai(double points);

// The name a control of an indexed array carries: "txtOperator(3)".
QString indexed(const char *name, int index);

void place(QWidget *w, int left, int top, int width, int height);
void setTextColor(QWidget *w, const QColor &color);
// The hover look of a caption: its colour, and italics with underline on or off.
void setEmphasis(QWidget *w, const QColor &color, bool emphasised);

// A label that sizes itself to its text; Left and Top stay fixed.
QLabel *label(QWidget *parent, const QString &name, const QString &caption, int left, int top);
QLineEdit *lineBox(QWidget *parent, const QString &name, int left, int top, int width, int height);
// Multi-line, with a vertical scroll bar and no horizontal one (lines wrap).
QPlainTextEdit *multiBox(QWidget *parent, const QString &name, int left, int top, int width,
                         int height);
// A detail box: a single-line box, or a multi-line one with a vertical scroll bar.
QWidget *textBox(QWidget *parent, const QString &name, int left, int top, int width, int height,
                 bool multiLine);
QPushButton *button(QWidget *parent, const QString &name, const QString &caption, int left, int top,
                    int width, int height);

// Esc anywhere in the window presses the button (the window's Cancel button).
void setCancelButton(QWidget *window, QAbstractButton *button);

} // namespace Controls
