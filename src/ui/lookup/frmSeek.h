#pragma once

#include "app/Form.h"

class BoundRecordView;

// The results window: the records of the last query in a grid and eight detail boxes.
class frmSeek : public Form
{
    Q_OBJECT
public:
    frmSeek();
    BoundRecordView *Data1() const { return m_data; }

protected:
    void loadSteps() override;
    bool queryUnload() override;

private:
    BoundRecordView *m_data;
};
