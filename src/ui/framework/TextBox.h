#pragma once

#include <QString>

class QWidget;

// A detail box, single-line (QLineEdit) or multi-line (QPlainTextEdit), used as
// one kind of thing. The text goes through the widget's user property, as Qt's
// data widget mapper reads and writes any editor; what differs by kind is kept
// here and nowhere else.
namespace TextBox {

QString text(const QWidget *box);
// Shows the text from its start.
void setText(QWidget *box, const QString &text);
bool isReadOnly(const QWidget *box);
void setReadOnly(QWidget *box, bool readOnly);
QString selectedText(const QWidget *box);
// Selects from where the selection starts (or the caret stands) to the end of
// the text: all of it when the caret stands at the start.
void selectToEnd(QWidget *box);

} // namespace TextBox
