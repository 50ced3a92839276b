#pragma once

#include <QTableView>

class BoundRecordView;
class RecordSetModel;

// A read-only grid over a bound record view: one row per record, the view's
// current record as the current row, and a row chosen here made current there.
// Ctrl+C copies the current row as tab-separated text.
class DataGrid : public QTableView
{
    Q_OBJECT
public:
    struct Column
    {
        QString field;
        QString header;
        int widthTwips;
    };
    // Shows the model over the view's records that the view hands it.
    DataGrid(BoundRecordView *view, const QList<Column> &columns, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void followView();

    BoundRecordView *m_view;
    RecordSetModel *m_model;
    bool m_following = false;
};
