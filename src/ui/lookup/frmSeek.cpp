#include "ui/lookup/frmSeek.h"

#include "data/instructions/MainFields.h"
#include "ui/editing/DetailPanel.h"
#include "ui/editing/frmAddCmd.h"
#include "ui/framework/BoundRecordView.h"
#include "ui/framework/Controls.h"
#include "ui/framework/DataGrid.h"
#include "ui/framework/Events.h"
#include "ui/framework/Forms.h"
#include "ui/framework/TextBox.h"
#include "ui/framework/Twips.h"
#include "ui/framework/mdlMain.h"
#include "ui/lookup/WindowSizes.h"
#include "ui/lookup/frmOpcodeMap.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

VELTRANE_FORM_ACCESSOR(frmSeek)

namespace {

const QString kCaption = QStringLiteral("查询结果(ESC键可直接返回)");

// The client area of the layout, the least the window is ever given.
constexpr int kWidth = 8535, kHeight = 5295;
constexpr int kGrid[4] = {120, 3480, 8325, 1755};
constexpr int kOperation = 4, kUsage = 7;

const QColor kBlack(0, 0, 0);

// Box i shows field MainFields::kNames[i]: format, category, name, function,
// operation, bytes, cycles, usage. The category field keeps the window's font.
const DetailPanel::Layout kDetails = {
    {{1230, 60, 4875, 345, false, QColor(0, 0, 255), false},
     {7200, 60, 1155, 345, false, kBlack, true},
     {1230, 432, 7125, 345, false, QColor(255, 0, 0), false},
     {1230, 804, 7125, 1035, true, QColor(0, 128, 0), false},
     {1230, 1866, 7125, 345, false, kBlack, false},
     {1230, 2238, 2955, 345, false, kBlack, false},
     {5400, 2238, 2955, 345, false, kBlack, false},
     {1230, 2610, 7125, 825, true, kBlack, false}},
    {{0, "指令格式：", 240, 142},
     {7, "所属类别：", 6270, 142},
     {1, "指令名称：", 240, 525},
     {2, "指令功能：", 240, 810},
     {3, "操作内容：", 240, 1935},
     {4, "字节数：", 420, 2320},
     {5, "周期数：", 4590, 2320},
     {6, "使用说明：", 240, 2610}},
    true, // opaque labels
};

} // namespace

QFont frmSeek::gridFont()
{
    return Controls::song(9);
}

QString frmSeek::countCaption(int count)
{
    return kCaption + QStringLiteral("  查到满足条件的指令共 ") + QString::number(count) +
           QStringLiteral(" 条");
}

frmSeek::frmSeek()
    : Form("frmSeek", Frame::FixedTool, kWidth, kHeight, kCaption),
      m_data(new BoundRecordView(this))
{
    m_data->setRecordSource(QStringLiteral("Main"));
    m_data->setKind(RecordSet::Dynaset);
    m_data->setDisplayNames(MainFields::displayNames());
    Controls::place(m_data, 5130, 4620, 3255, 345);
    createDetailBoxes();
    createGridAndButton();
    setFocusOrder();
    // The user may enlarge it, for more of the long usage notes and more rows.
    setMinimumSize(Twips::size(kWidth, kHeight));
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    frmOpcodeMap::openOnF2(this, &frmSeek::runQuery);
    // Only the window's own background switches the mode: a double-click that a
    // label passes on arrives here too, over the label.
    Events::on(this, QEvent::MouseButtonDblClick, [this](QEvent *e) {
        const QPoint at = static_cast<QMouseEvent *>(e)->position().toPoint();
        if (!childAt(at))
            switchEditMode();
    });
}

void frmSeek::createDetailBoxes()
{
    m_details = new DetailPanel(this, m_data, kDetails, DetailPanel::ListUse::ReferenceOnly,
                                &frmAddCmd::categoryListOwner);
    for (int i = 0; i < 8; ++i) {
        m_txtOperator[i] = m_details->box(i);
        m_data->setLocked(m_txtOperator[i], true);
    }
    // The list stands open for reference only while the boxes are unlocked: its
    // double-click writes into the add-instruction window, not here.
    m_details->setEditing([this] { return isEditMode(); });
}

void frmSeek::createGridAndButton()
{
    m_command = Controls::button(this, QStringLiteral("Command1"), QStringLiteral("返回"), 180,
                                 1230, 945, 480);
    m_command->setToolTip(QStringLiteral("返  回 (<Esc>)"));
    // Enter on the focused button presses it, as Space does.
    m_command->setAutoDefault(true);
    Controls::setCancelButton(this, m_command);
    connect(m_command, &QPushButton::clicked, this, [this] { unload(); });

    // The grid's columns: the name comes before the category.
    using namespace MainFields;
    const struct
    {
        int field, width;
    } kColumns[] = {
        {kFormat, 1875},          {kName, 1875},      {kCmdType, 1875},      {kFunction, 1875},
        {kOperatorContent, 2415}, {kByteNumber, 795}, {kMachineCycle, 1005}, {kUseDirection, 6015}};
    QList<DataGrid::Column> columns;
    for (const auto &c : kColumns)
        columns.append({QLatin1String(kNames[c.field]), title(c.field), c.width});
    m_grid = new DataGrid(m_data, columns, this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    Controls::place(m_grid, kGrid[0], kGrid[1], kGrid[2], kGrid[3]);
    const QFont font = gridFont();
    m_grid->setFont(font);
    m_grid->horizontalHeader()->setFont(font);
    m_grid->setFrameShape(QFrame::NoFrame);
    QPalette p = m_grid->palette();
    p.setColor(QPalette::Text, QColor(0, 0, 255));
    m_grid->setPalette(p);
    m_details->setAfterLast(m_grid);
    const int line = QFontMetrics(font).height() + 4;
    m_grid->verticalHeader()->setDefaultSectionSize(line);
    m_grid->horizontalHeader()->setFixedHeight(line + 2);
}

void frmSeek::setFocusOrder()
{
    QWidget *previous = m_grid;
    for (QWidget *box : m_txtOperator) {
        setTabOrder(previous, box);
        previous = box;
    }
    setTabOrder(previous, m_command);
    m_grid->setFocus();
}

void frmSeek::placeGrowingControls()
{
    // Whatever the window has beyond its layout: the operation and usage boxes
    // take all the width, the usage box and the grid below it half the height
    // each. Every other control keeps its place and size.
    const QSize extra = size() - Twips::size(kWidth, kHeight);
    const int usageTaller = extra.height() / 2;
    const DetailPanel::Box &operation = kDetails.boxes[kOperation];
    const DetailPanel::Box &usage = kDetails.boxes[kUsage];
    m_txtOperator[kOperation]->setGeometry(
        Twips::rect(operation.left, operation.top, operation.width, operation.height)
            .adjusted(0, 0, extra.width(), 0));
    m_txtOperator[kUsage]->setGeometry(Twips::rect(usage.left, usage.top, usage.width, usage.height)
                                           .adjusted(0, 0, extra.width(), usageTaller));
    m_grid->setGeometry(Twips::rect(kGrid[0], kGrid[1], kGrid[2], kGrid[3])
                            .adjusted(0, usageTaller, extra.width(), extra.height()));
}

void frmSeek::resizeEvent(QResizeEvent *event)
{
    Form::resizeEvent(event);
    placeGrowingControls();
}

void frmSeek::restoreSize()
{
    const QSize twips = WindowSizes::remembered(objectName());
    if (!twips.isValid())
        return;
    // On this screen now: it may be smaller, or scaled, since the size was chosen.
    const QSize available = screen() ? screen()->availableGeometry().size() : twips;
    resize(
        Twips::size(twips.width(), twips.height()).boundedTo(available).expandedTo(minimumSize()));
}

void frmSeek::unloadSteps()
{
    WindowSizes::remember(objectName(),
                          QSize(qRound(Twips::fromPx(width())), qRound(Twips::fromPx(height()))));
}

void frmSeek::loadSteps()
{
    MakeTopmost(this);
    restoreSize();
    PlaceBesideMain(this);
    // The view reads its table when the window is first shown, unless a query
    // run right after the load has replaced it by then.
    m_data->setDatabasePath(DatabasePath());
}

void frmSeek::activationSteps()
{
    m_txtOperator[1]->setToolTip(TextBox::text(m_txtOperator[1]));
    setWindowTitle(countCaption(m_data->recordCount()));
}

bool frmSeek::isEditMode() const
{
    return !m_data->isLocked(m_txtOperator[0]);
}

void frmSeek::switchEditMode()
{
    const bool entering = !isEditMode();
    // Leaving writes the record's edits first: a box locked over a text that can
    // never be stored would hold the user on the record with no way to correct it.
    if (!entering && !m_data->canLeaveRecord())
        return;
    // Said before anything is typed: a file that takes no writes would lose it.
    if (entering && !m_data->canEdit())
        return;
    for (QWidget *box : m_txtOperator)
        m_data->setLocked(box, !entering);
    if (entering) {
        strSavedCaption = windowTitle();
        setWindowTitle(QStringLiteral("修改状态"));
    } else {
        setWindowTitle(strSavedCaption);
    }
    m_txtOperator[0]->setFocus(Qt::OtherFocusReason);
}

bool frmSeek::queryUnload()
{
    return m_data->canLeaveRecord();
}

void frmSeek::runQuery(const QString &sql)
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
