#pragma once

#include "ui/editing/CategoryList.h"

#include <QColor>
#include <QObject>
#include <functional>

class BoundRecordView;
class Form;
class QLabel;
class QLineEdit;

// The eight detail boxes of an instruction record with their labels, as both
// editing windows have them: box i shows field MainFields::kNames[i] of the
// window's bound record view. The panel gives every box the same rules: Enter
// moves the focus on, a box that gets the focus selects from the caret to the
// end of its text, the category field (box 1) opens the category code list
// while it is being edited and turns a typed code into its category name when
// it is left and before its record is written back, whatever ends the edit.
class DetailPanel : public QObject
{
    Q_OBJECT
public:
    struct Box
    {
        int left, top, width, height;
        bool multiLine;
        QColor color;
        bool windowFont; // keeps the window's default font instead of 宋体
    };
    struct Label
    {
        int index; // the label's index in lblOperator; labels stand in box order
        const char *caption;
        int left, top;
    };
    struct Layout
    {
        Box boxes[8];
        Label labels[8];
        bool opaqueLabels;
    };
    // Usable: the list window takes clicks for this window; ReferenceOnly: it
    // stands open to be read and takes none.
    enum class ListUse { Usable, ReferenceOnly };

    DetailPanel(Form *window, BoundRecordView *view, const Layout &layout, ListUse use,
                CategoryListOwnerLookup listOwner);

    QWidget *box(int index) const { return m_boxes[index]; }
    QLabel *label(int index) const { return m_labels[index]; }
    QLineEdit *categoryField() const;

    // Where Enter in the last box sends the focus.
    void setAfterLast(QWidget *target) { m_afterLast = target; }
    // Whether the boxes are being edited now (the category field then opens the
    // list and resolves codes); always, unless set.
    void setEditing(std::function<bool()> editing) { m_editing = std::move(editing); }

private:
    bool editing() const;
    void onEnter(int index);
    void onFocusIn(int index);
    void onCategoryLeft();
    void resolveBeforeWriteBack();

    Form *m_window;
    BoundRecordView *m_view;
    ListUse m_use;
    CategoryListOwnerLookup m_listOwner;
    QWidget *m_boxes[8] = {};
    QLabel *m_labels[8] = {};
    QWidget *m_afterLast = nullptr;
    std::function<bool()> m_editing;
};
