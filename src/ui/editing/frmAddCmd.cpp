#include "ui/editing/frmAddCmd.h"

#include "app/mdlMain.h"
#include "data/BoundRecordView.h"

frmAddCmd::frmAddCmd()
    : Form("frmAddCmd", Frame::FixedTool, 8460, 5220, QStringLiteral("新增指令窗口(ESC可直接返回)")),
      m_data(new BoundRecordView(this))
{
    m_data->setRecordSource(QStringLiteral("Main"));
    m_data->setKind(RecordSet::TableType);
    m_data->setExclusive(true);
}

void frmAddCmd::loadSteps()
{
    MakeTopmost(this);
    PlaceBesideMain(this);
    m_data->setDatabasePath(DatabasePath());
    m_data->refresh();
}

bool frmAddCmd::queryUnload()
{
    return m_data->canLeaveRecord();
}
