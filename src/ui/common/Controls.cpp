#include "ui/common/Controls.h"

#include "app/Twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextCursor>

QFont Controls::song(double points)
{
    QFont f(QStringLiteral("宋体"));
    f.setPointSizeF(points);
    return f;
}

QFont Controls::kai(double points)
{
    QFont f(QStringLiteral("楷体_GB2312"));
    f.setPointSizeF(points);
    f.setBold(true);
    return f;
}

QString Controls::indexed(const char *name, int index)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

void Controls::place(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(Twips::rect(left, top, width, height));
}

void Controls::setTextColor(QWidget *w, const QColor &color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    p.setColor(QPalette::ButtonText, color);
    w->setPalette(p);
}

void Controls::setEmphasis(QWidget *w, const QColor &color, bool emphasised)
{
    setTextColor(w, color);
    QFont f = w->font();
    f.setItalic(emphasised);
    f.setUnderline(emphasised);
    w->setFont(f);
}

QLabel *Controls::label(QWidget *parent, const QString &name, const QString &caption, int left,
                        int top)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(name);
    l->move(Twips::point(left, top));
    l->adjustSize();
    return l;
}

QLineEdit *Controls::lineBox(QWidget *parent, const QString &name, int left, int top, int width,
                             int height)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    place(e, left, top, width, height);
    return e;
}

QPlainTextEdit *Controls::multiBox(QWidget *parent, const QString &name, int left, int top,
                                   int width, int height)
{
    auto *e = new QPlainTextEdit(parent);
    e->setObjectName(name);
    e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    e->setTabChangesFocus(true);
    place(e, left, top, width, height);
    return e;
}

QWidget *Controls::textBox(QWidget *parent, const QString &name, int left, int top, int width,
                           int height, bool multiLine)
{
    if (multiLine)
        return multiBox(parent, name, left, top, width, height);
    return lineBox(parent, name, left, top, width, height);
}

void Controls::selectToEnd(QWidget *box)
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

QPushButton *Controls::button(QWidget *parent, const QString &name, const QString &caption,
                              int left, int top, int width, int height)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    place(b, left, top, width, height);
    return b;
}

void Controls::setCancelButton(QWidget *window, QAbstractButton *button)
{
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    esc->setContext(Qt::WindowShortcut);
    QObject::connect(esc, &QShortcut::activated, button, &QAbstractButton::click);
}
