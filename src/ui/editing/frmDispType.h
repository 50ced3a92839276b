#pragma once

#include "ui/framework/Form.h"

#include <QPoint>
#include <QPointer>

class BoundRecordView;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTimer;

// The category code list: every CommandType row as "Code | name", standing
// beside the window it serves (its owner) while a category field is being
// edited. A click on a line hands the activation back to the owner; a
// double-click writes the line's category name into the owner's category field.
class frmDispType : public Form
{
    Q_OBJECT
public:
    frmDispType();
    BoundRecordView *Data1() const { return m_data; }
    QListWidget *List1() const { return m_list; }

    struct Category
    {
        QString code;
        QString name;
    };
    // One line per row, in the order given.
    void showCategories(const QList<Category> &rows);

    // Stands beside owner, clear of its category field, and hands chosen lines
    // to that field while the owner is on the screen.
    void serve(Form *owner, QLineEdit *field);

    // Showing the list takes the activation from the window that opened it,
    // which takes it back at once. On X11 a window is activated only once it is
    // mapped, after the opener has asked for the activation back: the list then
    // hands it back itself, the first time it becomes active.
    void handBackActivationTo(QWidget *opener);
    // Stands 10 twips right of the owner and 345 twips below its top wherever
    // that fits the screen; otherwise as far to the owner's left; where neither
    // fits, beside field itself. Never over field, the category field being
    // edited, and always on the screen.
    void placeClearOf(const QWidget *field);
    // Standing beside field, the list overlaps the window it serves,
    // which raises itself each time it takes the activation back: the list
    // then goes back above it, where its codes can be read.
    void stayAbove(QWidget *opener);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void loadSteps() override;
    void unloadSteps() override;
    void movedOntoScreen() override;
    void moveEvent(QMoveEvent *event) override;

private:
    void onLineChosen();
    void onLineDoubleClicked(const QListWidgetItem *line);
    void moveBackToPlace();
    // The owner while it is on the screen; a list that outlives it, or that
    // serves the results window, has nobody to hand a line to.
    Form *shownOwner() const;

    BoundRecordView *m_data;
    QListWidget *m_list;
    QPointer<Form> m_owner;
    QPointer<QLineEdit> m_ownerField;
    QPointer<QWidget> m_handBackTo;
    QPointer<QWidget> m_stayAbove;
    // The window stands where it was placed at load: the user cannot move it.
    // The window manager moves it for the user, so it is put back once the
    // drag has ended; a manager that keeps refusing the place is given in to.
    QPoint m_placed;
    QTimer *m_moveBack;
    int m_movesBack = 0;
};
