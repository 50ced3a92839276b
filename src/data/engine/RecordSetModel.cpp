/*
 * Presents a RecordSet to Qt views as a flat, read-only table whose columns are the fields listed
 * in m_columns. resolveColumns maps each listed field to a field index in the record set. The
 * constructor ties the set's signals to the model protocol: aboutToReset and reset bracket a model
 * reset with a fresh mapping in between, rowChanged repaints one row, and rowAppended announces a
 * new last row.
 */
#include "data/engine/RecordSetModel.h"

#include "data/engine/RecordSet.h"

RecordSetModel::RecordSetModel(RecordSet *set, QList<Column> columns, QObject *parent)
    : QAbstractTableModel(parent), m_set(set), m_columns(std::move(columns))
{
    resolveColumns();
    connect(set, &RecordSet::aboutToReset, this, [this] { beginResetModel(); });
    connect(set, &RecordSet::reset, this, [this] {
        // Field positions can change with a new read, so columns are found by name again before
        // views reread.
        resolveColumns();
        endResetModel();
    });
    connect(set, &RecordSet::rowChanged, this,
            [this](int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); });
    connect(set, &RecordSet::rowAppended, this, [this](int row) {
        // The record set has already grown when this fires. Since rowCount reads recordCount live,
        // an empty begin/end pair is enough.
        beginInsertRows({}, row, row);
        endInsertRows();
    });
}

void RecordSetModel::resolveColumns()
{
    m_fieldOf.clear();
    // A listed field the record set lacks maps to -1, and its column shows blank cells.
    for (const Column &c : m_columns)
        m_fieldOf.append(m_set->fieldIndex(c.field));
}

int RecordSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_set->recordCount();
}

int RecordSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RecordSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int field = m_fieldOf.value(index.column(), -1);
    if (field < 0)
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        // One text line a row: a multi-line value shows its lines side by side.
        QString text = m_set->text(index.row(), field);
        text.replace('\n', ' ');
        return text;
    }
    if (role == Qt::TextAlignmentRole)
        return m_set->isNumericField(field) ? int(Qt::AlignRight | Qt::AlignVCenter)
                                            : int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

QVariant RecordSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Sections beyond the listed columns fall back to the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_columns.size())
        return m_columns[section].header;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags RecordSetModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QString RecordSetModel::rowAsText(int row) const
{
    QStringList cells;
    for (int c = 0; c < m_columns.size(); ++c) {
        const int field = m_fieldOf.value(c, -1);
        QString cell = field < 0 ? QString() : m_set->text(row, field);
        // One line of tab-separated cells: line breaks and tabs inside a value become blanks.
        cell.replace('\n', ' ').replace('\t', ' ');
        cells.append(cell);
    }
    return cells.join('\t');
}
