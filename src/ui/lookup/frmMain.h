#pragma once

#include "app/Form.h"

// The main window: the hub every lookup starts from.
class frmMain : public Form
{
    Q_OBJECT
public:
    frmMain();

protected:
    void loadSteps() override;
};
