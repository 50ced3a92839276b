/*
 * Shows a bound record view's records in a read-only table and keeps the grid's current row in
 * step with the view's current record, in both directions. The constructor takes its model from
 * the view. followView moves the grid to the view's row whenever the view repositions or the model
 * resets. currentChanged sends a row the user picks to BoundRecordView::moveTo. The m_following
 * flag is set while the grid moves itself, so that currentChanged does not echo that move back to
 * the view.
 */
#include "ui/framework/DataGrid.h"

#include "data/engine/RecordSetModel.h"
#include "ui/framework/BoundRecordView.h"
#include "ui/framework/Twips.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Rows are parted by inset lines (a dark line over a light one), columns by
// dark grey lines. The current cell looks like a small edit field with a
// caret, though typing changes nothing; the other cells are plain text.
class CurrentCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt(option);
        // Selection and focus states are cleared so the style draws no highlight; the current cell
        // gets its own look below.
        opt.state &= ~QStyle::State_Selected;
        opt.state &= ~QStyle::State_HasFocus;
        auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
        const bool current = view && view->currentIndex() == index;
        if (current)
            painter->fillRect(option.rect, option.palette.color(QPalette::Base));
        QStyledItemDelegate::paint(painter, opt, index);
        const QRect r = option.rect;
        painter->save();
        painter->setPen(option.palette.color(QPalette::Dark));
        // The row divider is a dark line one pixel above the cell's bottom edge and a light one on
        // that edge, which gives the inset look.
        painter->drawLine(r.left(), r.bottom() - 1, r.right(), r.bottom() - 1);
        painter->setPen(option.palette.color(QPalette::Light));
        painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        painter->setPen(QColor(128, 128, 128));
        painter->drawLine(r.right(), r.top(), r.right(), r.bottom());
        painter->restore();
        if (current) {
            painter->save();
            painter->setPen(option.palette.color(QPalette::Shadow));
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
            if (view->hasFocus()) {
                const int x = option.rect.left() + 3;
                painter->setPen(option.palette.color(QPalette::Text));
                painter->drawLine(x, option.rect.top() + 3, x, option.rect.bottom() - 3);
            }
            painter->restore();
        }
    }
};

} // namespace

DataGrid::DataGrid(BoundRecordView *view, const QList<Column> &columns, QWidget *parent)
    : QTableView(parent), m_view(view)
{
    QList<RecordSetModel::Column> modelColumns;
    for (const Column &c : columns)
        modelColumns.append({c.field, c.header});
    // The model is parented to the view, not to the grid.
    m_model = view->createTableModel(modelColumns);
    setModel(m_model);
    setItemDelegate(new CurrentCellDelegate(this));

    setEditTriggers(NoEditTriggers);
    setSelectionMode(NoSelection);
    setTabKeyNavigation(false); // Tab leaves the grid for the next control
    setWordWrap(false);
    setShowGrid(false); // the delegate draws the dividers
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int i = 0; i < columns.size(); ++i)
        setColumnWidth(i, Twips::toPx(columns[i].widthTwips));

    connect(view, &BoundRecordView::repositioned, this, &DataGrid::followView);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::followView);
    followView();
}

void DataGrid::followView()
{
    const int row = m_view->records().currentRow();
    m_following = true;
    if (row < 0) {
        setCurrentIndex(QModelIndex());
    } else {
        // The column the user was in is kept across moves; with no current cell the first column
        // is taken.
        const int column = currentIndex().isValid() ? currentIndex().column() : 0;
        setCurrentIndex(m_model->index(row, column));
        scrollTo(currentIndex());
    }
    m_following = false;
    viewport()->update();
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Repainting the whole viewport clears the frame and caret from the cell that was current
    // before.
    viewport()->update();
    // A column change within the same row needs no move.
    if (m_following || !current.isValid() || current.row() == m_view->records().currentRow())
        return;
    // A refused write-back keeps the view on its record: follow it back.
    if (!m_view->moveTo(current.row()))
        followView();
}

void DataGrid::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy) && currentIndex().isValid()) {
        QApplication::clipboard()->setText(m_model->rowAsText(currentIndex().row()));
        return;
    }
    QTableView::keyPressEvent(event);
}
