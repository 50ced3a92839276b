#include "support/Lookup.h"

#include "ui/framework/Forms.h"
#include "ui/lookup/frmSeek.h"

#include <QAbstractButton>
#include <QTableView>
#include <QTest>

QString countCaption(int count)
{
    return QStringLiteral("查询结果(ESC键可直接返回)  查到满足条件的指令共 ") +
           QString::number(count) + QStringLiteral(" 条");
}

frmSeek *seekIfLoaded()
{
    return Forms::isLoaded<frmSeek>() ? Forms::frmSeek() : nullptr;
}

frmSeek *resultsAfterClick(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
    frmSeek *seek = seekIfLoaded();
    return seek && QTest::qWaitForWindowActive(seek) ? seek : nullptr;
}

void clickCell(QTableView *grid, int row, int column)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(row, column)).center());
}
