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
    // The view keeps the records it showed; keep the source they came from too.
    // A view that has shown nothing yet shows that source, as it would have
    // since its load, if it can be read; the failure has been reported already.
    data->setRecordSource(previous);
    if (!data->records().isOpen())
        data->openQuietly();
    seek->showForm();
}
