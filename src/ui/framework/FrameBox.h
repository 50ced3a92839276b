#pragma once

#include <QGroupBox>

// A framed group whose caption sits on the frame's top line, as the windows'
// layouts expect: child positions count from the frame's outer top-left corner
// and the first row of options stands just below the caption's middle.
class FrameBox : public QGroupBox
{
    Q_OBJECT
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent *event) override;
};
