#pragma once

#include "app/Form.h"

class BoundRecordView;

// The category code list: every CommandType row as "Code | name".
class frmDispType : public Form
{
    Q_OBJECT
public:
    frmDispType();
    BoundRecordView *Data1() const { return m_data; }

protected:
    void loadSteps() override;
    void unloadSteps() override;

private:
    BoundRecordView *m_data;
};
