#include "ui/lookup/RunQuery.h"

#include "ui/framework/BoundRecordView.h"
#include "ui/framework/Forms.h"
#include "ui/lookup/frmSeek.h"

#include <QApplication>

void RunQuery(const QString &sql)
{
    frmSeek::runQuery(sql);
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
