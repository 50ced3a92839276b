#include "ui/editing/CategoryList.h"

#include "data/engine/SqlText.h"
#include "ui/editing/frmDispType.h"
#include "ui/framework/BoundRecordView.h"
#include "ui/framework/Forms.h"

#include <QApplication>
#include <QLineEdit>

namespace {

// The list window, loaded beside its owner when it is not loaded yet.
frmDispType *listWindow(CategoryListOwnerLookup owner)
{
    if (Forms::isLoaded<frmDispType>())
        return Forms::frmDispType();
    frmDispType *list = Forms::frmDispType();
    const CategoryListOwner o = owner();
    list->serve(o.window, o.field);
    return list;
}

} // namespace

void FillCategoryList(CategoryListOwnerLookup owner)
{
    QWidget *opener = QApplication::activeWindow();
    frmDispType *list = listWindow(owner);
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
    QList<frmDispType::Category> rows;
    while (!data->isEOF()) {
        rows.append({data->field(0), data->field(1)});
        data->moveNext();
    }
    list->showCategories(rows);
}

void ResolveCategoryCode(QLineEdit *field, CategoryListOwnerLookup owner)
{
    BoundRecordView *data = listWindow(owner)->Data1();
    data->setReportTo(field->window());
    data->moveFirst();
    // The code is user text: quoted with its apostrophes doubled, it can only
    // ever be compared, never change the criterion.
    const QString criteria = QStringLiteral("Code=") + quotedLiteral(field->text().trimmed());
    if (data->findFirst(criteria))
        field->setText(data->field(1));
}
