#include "ui/lookup/RunQuery.h"

#include "app/Forms.h"
#include "app/mdlMain.h"
#include "data/BoundRecordView.h"
#include "ui/lookup/frmSeek.h"

void RunQuery()
{
    frmSeek *seek = Forms::frmSeek();
    BoundRecordView *data = seek->Data1();
    const QString previous = data->records().recordSource();
    data->setDatabasePath(DatabasePath());
    data->setRecordSource(strSQL);
    if (data->refresh()) {
        if (data->recordCount() != 0) {
            data->moveLast();
            data->moveFirst();
        }
        seek->showForm();
        return;
    }
    // The view keeps the records it showed; keep the source they came from too
    // (a view that has shown nothing yet reads it at the next activation).
    data->setRecordSource(previous);
    seek->showForm();
}
