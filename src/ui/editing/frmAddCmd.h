#pragma once

#include "app/Form.h"

class BoundRecordView;

// The add-instruction window: works directly on the table Main, with the file kept exclusive.
class frmAddCmd : public Form
{
    Q_OBJECT
public:
    frmAddCmd();
    BoundRecordView *Data1() const { return m_data; }

protected:
    void loadSteps() override;
    bool queryUnload() override;

private:
    BoundRecordView *m_data;
};
