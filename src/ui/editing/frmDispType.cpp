#include "ui/editing/frmDispType.h"

#include "app/Forms.h"
#include "app/mdlMain.h"
#include "data/BoundRecordView.h"
#include "ui/editing/frmAddCmd.h"

frmDispType::frmDispType()
    : Form("frmDispType", Frame::FixedTool, 2640, 2610, QStringLiteral("提示")),
      m_data(new BoundRecordView(this))
{
    m_data->setRecordSource(QStringLiteral("CommandType"));
    m_data->setKind(RecordSet::Dynaset);
}

void frmDispType::loadSteps()
{
    MakeTopmost(this);
    Form *add = Forms::frmAddCmd();
    setTop(float(double(add->Top()) + 345.0));
    const float width = add->Width();
    const float left = add->Left();
    setLeft(float((double(left) + double(width)) + 10.0));
    blnTypeListOpen = true;
    m_data->setDatabasePath(DatabasePath());
    m_data->refresh();
}

void frmDispType::unloadSteps()
{
    blnTypeListOpen = false;
}
