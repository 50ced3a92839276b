#include "ui/lookup/RunQuery.h"

#include "ui/common/BoundRecordView.h"
#include "ui/common/Forms.h"
#include "ui/common/mdlMain.h"
#include "ui/lookup/frmSeek.h"

#include <QApplication>

void RunQuery(const QString &sql)
{
    frmSeek *seek = Forms::frmSeek();
    BoundRecordView *data = seek->Data1();
    // Edits that cannot be written keep the user in the results window, where
    // they can be corrected.
    if (!data->canLeaveRecord()) {
        seek->showForm();
        return;
    }
    const QString previous = data->records().recordSource();
    data->setDatabasePath(DatabasePath());
    data->setRecordSource(sql);
    // A failure is the main window's to tell: the user goes on there.
    data->setReportTo(QApplication::activeWindow());
    const bool read = data->refresh();
    data->setReportTo(nullptr);
    if (read) {
        seek->showForm();
        return;
    }
    // Nothing was found, so no count is shown: a window that shows an earlier
    // result keeps it, source and all, and one loaded for this query goes.
    data->setRecordSource(previous);
    if (!seek->isVisible())
        seek->unload();
}

void BrowseAll()
{
    frmSeek *seek = Forms::frmSeek();
    if (!seek->isVisible()) {
        seek->Data1()->setReportTo(QApplication::activeWindow());
        const bool read = seek->Data1()->ensureOpen();
        seek->Data1()->setReportTo(nullptr);
        if (!read) {
            seek->unload();
            return;
        }
    }
    seek->showForm();
}
