#pragma once

#include "app/Form.h"

// The about box.
class Splash : public Form
{
    Q_OBJECT
public:
    Splash();

protected:
    void loadSteps() override;
};
