#pragma once

#include "ui/common/Form.h"

#include <QPoint>
#include <QPointer>

class BoundRecordView;
class QListWidget;
class QTimer;

// The category code list: every CommandType row as "Code | name", standing
// beside the add-instruction window while a category field is being edited.
// A click on a line hands the activation back to the add-instruction window;
// a double-click writes the line's category name into its category field.
class frmDispType : public Form
{
    Q_OBJECT
public:
    frmDispType();
    BoundRecordView *Data1() const { return m_data; }
    QListWidget *List1() const { return m_list; }

    // Showing the list takes the activation from the window that opened it,
    // which takes it back at once. On X11 a window is activated only once it is
    // mapped, after the opener has asked for the activation back: the list then
    // hands it back itself, the first time it becomes active.
    void handBackActivationTo(QWidget *opener);
    // Stands 10 twips right of the add-instruction window and 345 twips below
    // its top wherever that fits the screen; otherwise as far to that window's
    // left; where neither fits, beside field itself. Never over field, the
    // category field being edited, and always on the screen.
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
    void onLineDoubleClicked(const QString &line);
    void moveBackToPlace();

    BoundRecordView *m_data;
    QListWidget *m_list;
    QPointer<QWidget> m_handBackTo;
    QPointer<QWidget> m_stayAbove;
    // The window stands where it was placed at load: the user cannot move it.
    // The window manager moves it for the user, so it is put back once the
    // drag has ended; a manager that keeps refusing the place is given in to.
    QPoint m_placed;
    QTimer *m_moveBack;
    int m_movesBack = 0;
};
