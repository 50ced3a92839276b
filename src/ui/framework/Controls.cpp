#include "ui/framework/Controls.h"

#include "ui/framework/Fonts.h"
#include "ui/framework/Twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextDocument>
#include <limits>

// The fonts name the installed family that stands for the layout's face: under
// the layout's own name, which is not installed here, Qt would first have
// fontconfig sort every installed face for each script before the substitute.
QFont Controls::song(double points)
{
    QFont f(Fonts::families(Fonts::Song));
    f.setPointSizeF(points);
    return f;
}

QFont Controls::kai(double points)
{
    QFont f(Fonts::families(Fonts::Kai));
    f.setPointSizeF(points);
    f.setBold(true);
    return f;
}

namespace {

// A single-line box whose selection start survives the focus, as the windows'
// focus rules expect: QLineEdit drops the selection when the focus leaves and
// keeps the caret at its far end, and it selects the whole text when entered
// by Tab or an access key while nothing is selected. Here leaving puts the
// caret back where the selection started, and entering changes nothing the
// window's own focus handler (an event filter, run first) has set.
class LineBox : public QLineEdit
{
public:
    explicit LineBox(QWidget *parent) : QLineEdit(parent)
    {
        // A stored text is shown and written back whole, however long it is.
        setMaxLength(std::numeric_limits<int>::max());
    }

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        const bool selected = hasSelectedText();
        const int start = selectionStart();
        const int length = int(selectedText().size());
        const int caret = cursorPosition();
        QLineEdit::focusInEvent(event);
        if (selected)
            setSelection(start, length);
        else
            setCursorPosition(caret);
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        const bool selected = hasSelectedText();
        const int start = selectionStart();
        QLineEdit::focusOutEvent(event);
        if (selected && !hasSelectedText())
            setCursorPosition(start);
    }
};

} // namespace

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
    auto *e = new LineBox(parent);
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
    // Half the usual inner margin: a line that mixes the Song face's Latin and
    // Chinese faces is a pixel taller than one in the Chinese face alone, and
    // the boxes were laid out for whole lines of that.
    e->document()->setDocumentMargin(2);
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
