#pragma once

#include <QPoint>

class QWidget;

// Moves the pointer onto local of widget (its centre when null), as
// QTest::mouseMove does, and returns once the program has seen it there. On
// a desktop with a display server (Windows under Wine) the move reaches the
// windows through that server, after QTest::mouseMove has returned; false
// when it has not arrived within a few seconds.
bool movePointer(QWidget *widget, QPoint local = QPoint());
