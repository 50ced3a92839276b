#include "ui/editing/DetailPanel.h"

#include "data/instructions/MainFields.h"
#include "ui/editing/frmDispType.h"
#include "ui/framework/BoundRecordView.h"
#include "ui/framework/Controls.h"
#include "ui/framework/Events.h"
#include "ui/framework/Form.h"
#include "ui/framework/Forms.h"
#include "ui/framework/TextBox.h"
#include "ui/framework/mdlMain.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace {
constexpr int kCategory = 1;
constexpr int kLast = 7;
} // namespace

DetailPanel::DetailPanel(Form *window, BoundRecordView *view, const Layout &layout, ListUse use,
                         CategoryListOwnerLookup listOwner)
    : QObject(window), m_window(window), m_view(view), m_use(use), m_listOwner(listOwner)
{
    for (int i = 0; i < 8; ++i) {
        const Label &l = layout.labels[i];
        QLabel *label = Controls::label(window, Controls::indexed("lblOperator", l.index),
                                        QString::fromUtf8(l.caption), l.left, l.top);
        label->setAutoFillBackground(layout.opaqueLabels);
        m_labels[l.index] = label;

        const Box &b = layout.boxes[i];
        QWidget *box = Controls::textBox(window, Controls::indexed("txtOperator", i), b.left, b.top,
                                         b.width, b.height, b.multiLine);
        if (!b.windowFont)
            box->setFont(Controls::song());
        Controls::setTextColor(box, b.color);
        m_boxes[i] = box;
        view->bind(box, QString::fromLatin1(MainFields::kNames[i]));

        Events::on(box, QEvent::KeyPress, [this, i](QEvent *e) {
            const int key = static_cast<QKeyEvent *>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                onEnter(i);
        });
        Events::on(box, QEvent::FocusIn, [this, i](QEvent *e) {
            // A context menu borrows the focus for a moment; the box has not been left.
            if (static_cast<QFocusEvent *>(e)->reason() != Qt::PopupFocusReason)
                onFocusIn(i);
        });
    }
    Events::on(m_boxes[kCategory], QEvent::FocusOut, [this](QEvent *e) {
        if (static_cast<QFocusEvent *>(e)->reason() != Qt::PopupFocusReason)
            onCategoryLeft();
    });
    connect(view, &BoundRecordView::aboutToWriteBack, this, &DetailPanel::resolveBeforeWriteBack);
}

QLineEdit *DetailPanel::categoryField() const
{
    return static_cast<QLineEdit *>(m_boxes[kCategory]);
}

bool DetailPanel::editing() const
{
    return !m_editing || m_editing();
}

void DetailPanel::onEnter(int index)
{
    // The key is not consumed: after the focus has moved on, the box still takes
    // the Enter, so a multi-line box gets its line break.
    QWidget *next = index == kLast ? m_afterLast : m_boxes[index + 1];
    if (next)
        next->setFocus(Qt::TabFocusReason);
}

void DetailPanel::onFocusIn(int index)
{
    // The focus that leaves or enters boxes while the window goes away is no
    // edit of the user's and must not reach the list window.
    if (m_window->isUnloading())
        return;
    if (index == kCategory && !blnTypeListOpen && editing()) {
        FillCategoryList(m_listOwner);
        if (m_use == ListUse::ReferenceOnly)
            Forms::frmDispType()->List1()->setEnabled(false);
        // Showing the list took the activation; the category field gets it back.
        m_window->activate();
    } else if (index != kCategory && blnTypeListOpen && Forms::isLoaded<frmDispType>()) {
        Forms::frmDispType()->unload();
    }
    TextBox::selectToEnd(m_boxes[index]);
}

void DetailPanel::onCategoryLeft()
{
    if (!m_window->isUnloading() && editing())
        ResolveCategoryCode(categoryField(), m_listOwner);
}

void DetailPanel::resolveBeforeWriteBack()
{
    QLineEdit *field = categoryField();
    if (field->isReadOnly() || !editing() || !m_view->isEdited(field))
        return;
    // Esc, the title bar's close and the navigation bar write the record back
    // without the field being left first. A list window loaded only for this
    // lookup goes again at once: it would serve no field.
    const bool listWasLoaded = Forms::isLoaded<frmDispType>();
    ResolveCategoryCode(field, m_listOwner);
    if (!listWasLoaded && Forms::isLoaded<frmDispType>() && !Forms::frmDispType()->isVisible())
        Forms::frmDispType()->unload();
}
