#pragma once

#include <QAbstractTableModel>
#include <QStringList>

class RecordSet;

// A read-only table over a record set: one row per record, the given fields as
// columns, found by name whenever the records are read anew.
class RecordSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column
    {
        QString field;
        QString header;
    };
    RecordSetModel(RecordSet *set, QList<Column> columns, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The record's fields as one tab-separated line, in column order.
    QString rowAsText(int row) const;

private:
    void resolveColumns();

    RecordSet *m_set;
    QList<Column> m_columns;
    QList<int> m_fieldOf; // column -> field index in the record set, -1 if absent
};
