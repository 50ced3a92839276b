#include "ui/editing/CategoryList.h"

#include "data/JetLike.h"
#include "data/SqlText.h"
#include "ui/common/BoundRecordView.h"
#include "ui/common/Forms.h"
#include "ui/editing/frmDispType.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>

void FillCategoryList()
{
    QWidget *opener = QApplication::activeWindow();
    frmDispType *list = Forms::frmDispType();
    // Called as the category field gets the focus: the field the list serves.
    QWidget *field = QApplication::focusWidget();
    if (field && opener && field->window() == opener)
        list->placeClearOf(field);
    list->Data1()->setReportTo(opener);
    list->handBackActivationTo(opener);
    list->stayAbove(opener);
    list->showForm();
    BoundRecordView *data = list->Data1();
    data->moveFirst();
    QListWidget *lines = list->List1();
    lines->clear();
    while (!data->isEOF()) {
        lines->addItem(data->field(0) + QStringLiteral(" | ") + data->field(1));
        data->moveNext();
    }
}

void ResolveCategoryCode(QLineEdit *field)
{
    BoundRecordView *data = Forms::frmDispType()->Data1();
    data->setReportTo(field->window());
    data->moveFirst();
    // The code is user text: quoted with its apostrophes doubled, it can only
    // ever be compared, never change the criterion.
    const QString criteria = QStringLiteral("Code=") + quotedLiteral(field->text().trimmed());
    if (data->findFirst(criteria))
        field->setText(data->field(1));
}
