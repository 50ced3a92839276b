#include "ui/framework/TextBox.h"

#include <QLineEdit>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace {

// Wrapping at word boundaries searches each line's text for a break back from
// its end: over a long run without one that is quadratic in the run's length.
bool hasLongUnbrokenRun(const QString &text)
{
    constexpr qsizetype kLongRun = 2000;
    if (text.size() < kLongRun)
        return false;
    qsizetype run = 0;
    for (const QChar c : text) {
        run = c.isSpace() || c.unicode() >= 0x2e80 ? 0 : run + 1; // CJK text breaks anywhere
        if (run >= kLongRun)
            return true;
    }
    return false;
}

} // namespace

QString TextBox::text(const QWidget *box)
{
    return box->metaObject()->userProperty().read(box).toString();
}

void TextBox::setText(QWidget *box, const QString &text)
{
    if (auto *edit = qobject_cast<QPlainTextEdit *>(box)) {
        const auto wrap = hasLongUnbrokenRun(text) ? QTextOption::WrapAnywhere
                                                   : QTextOption::WrapAtWordBoundaryOrAnywhere;
        if (edit->wordWrapMode() != wrap) {
            edit->clear(); // the old text is not laid out again in the new mode
            edit->setWordWrapMode(wrap);
        }
    }
    box->metaObject()->userProperty().write(box, text);
    if (auto *line = qobject_cast<QLineEdit *>(box))
        line->setCursorPosition(0);
}

bool TextBox::isReadOnly(const QWidget *box)
{
    return box->property("readOnly").toBool();
}

void TextBox::setReadOnly(QWidget *box, bool readOnly)
{
    box->setProperty("readOnly", readOnly);
}

QString TextBox::selectedText(const QWidget *box)
{
    if (auto *line = qobject_cast<const QLineEdit *>(box))
        return line->selectedText();
    if (auto *edit = qobject_cast<const QPlainTextEdit *>(box))
        return edit->textCursor().selectedText();
    return QString();
}

void TextBox::selectToEnd(QWidget *box)
{
    if (auto *line = qobject_cast<QLineEdit *>(box)) {
        const int start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
        line->setSelection(start, int(line->text().size()) - start);
    } else if (auto *edit = qobject_cast<QPlainTextEdit *>(box)) {
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(cursor.selectionStart());
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        edit->setTextCursor(cursor);
    }
}
