#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

// Tells which activations the platform reports are the user's moves between
// the program's windows. A window that the program activates runs its
// activation steps when it asks; its own next activation event then must not
// run them again. Each request belongs to one window and is consumed only by
// that window's activation. Returning from another application is no move
// within the program either.
class ActivationTracker : public QObject
{
    Q_OBJECT
public:
    static ActivationTracker &instance();

    // The program is about to activate window.
    void request(QWidget *window);
    // Called at each activation of window: true when it is the user's move
    // from one of the program's windows to this one.
    bool takeActivation(QWidget *window);
    // The program's windows have lost the activation to another application.
    void noteApplicationLeft() { m_outside = true; }
    // Back to the state at start; for tests.
    void reset();

private:
    ActivationTracker();
    QList<QPointer<QWidget>> m_requested;
    bool m_outside = true;
};
