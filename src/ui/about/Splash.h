#pragma once

#include "ui/framework/Form.h"

class QFrame;
class QLabel;
class QPushButton;

// The about box: the title over its shadow, the picture, the version, the
// return button and two credit lines that open the maker's home page and a new
// mail to the author.
class Splash : public Form
{
    Q_OBJECT
public:
    Splash();

protected:
    void loadSteps() override;

private:
    void createControls();
    void connectEvents();

    void hoverMakerLine();
    void hoverAuthorLine();
    void restLines();

    QFrame *Frame1 = nullptr;
    QLabel *Label1[2] = {};
    QLabel *Image1 = nullptr;
    QLabel *Label5 = nullptr;
    QPushButton *Command1 = nullptr; // the array's only member, index 0
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
};
