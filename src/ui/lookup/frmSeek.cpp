#include "ui/lookup/frmSeek.h"

#include "app/mdlMain.h"
#include "data/BoundRecordView.h"

frmSeek::frmSeek()
    : Form("frmSeek", Frame::FixedTool, 8535, 5295, QStringLiteral("查询结果(ESC键可直接返回)")),
      m_data(new BoundRecordView(this))
{
    m_data->setRecordSource(QStringLiteral("Main"));
    m_data->setKind(RecordSet::Dynaset);
}

void frmSeek::loadSteps()
{
    MakeTopmost(this);
    PlaceBesideMain(this);
    m_data->setDatabasePath(DatabasePath());
    m_data->refresh();
}

bool frmSeek::queryUnload()
{
    return m_data->canLeaveRecord();
}
