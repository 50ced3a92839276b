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
    const bool neverOpened = data->isOpenPending();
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
    // The view keeps the records it showed; keep the source they came from too.
    data->setRecordSource(previous);
    seek->showForm();
    // A view that had shown nothing yet reads its source the next time the window
    // is brought forward, not now: the failure has just been reported.
    if (neverOpened)
        data->openWhenNeeded();
}
