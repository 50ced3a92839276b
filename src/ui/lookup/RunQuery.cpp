#include "ui/lookup/RunQuery.h"

#include "ui/common/BoundRecordView.h"
#include "ui/common/Forms.h"
#include "ui/common/mdlMain.h"
#include "ui/lookup/frmSeek.h"

void RunQuery(const QString &sql)
{
    frmSeek *seek = Forms::frmSeek();
    BoundRecordView *data = seek->Data1();
    const QString previous = data->records().recordSource();
    data->setDatabasePath(DatabasePath());
    data->setRecordSource(sql);
    if (data->refresh()) {
        seek->showForm();
        return;
    }
    // The view keeps the records it showed; keep the source they came from too.
    // A view that has shown nothing yet reads that source when the window is
    // shown, unless the file itself failed in this action.
    data->setRecordSource(previous);
    seek->showForm();
}
