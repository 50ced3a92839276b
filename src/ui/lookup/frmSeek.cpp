#include "ui/lookup/frmSeek.h"

#include "ui/common/Forms.h"
#include "ui/common/mdlMain.h"
#include "ui/common/BoundRecordView.h"
#include "data/MainFields.h"
#include "ui/common/Controls.h"
#include "ui/common/DataGrid.h"
#include "ui/common/Events.h"
#include "ui/common/Twips.h"
#include "ui/editing/DetailPanel.h"

#include <QFont>
#include <QImage>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

VELTRANE_FORM_ACCESSOR(frmSeek)

namespace {

const QString kCaption = QStringLiteral("查询结果(ESC键可直接返回)");

const QColor kBlack(0, 0, 0);

// The grid and its header; the warm-up draws in the same.
QFont gridFont()
{
    return Controls::song(9);
}

// Box i shows field MainFields::kByBox[i]: format, category, name, function,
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

QString frmSeek::countCaption(int count)
{
    return kCaption + QStringLiteral("  查到满足条件的指令共 ") + QString::number(count) +
           QStringLiteral(" 条");
}

frmSeek::frmSeek()
    : Form("frmSeek", Frame::FixedTool, 8535, 5295, kCaption), m_data(new BoundRecordView(this))
{
    m_data->setRecordSource(QStringLiteral("Main"));
    m_data->setKind(RecordSet::Dynaset);
    m_data->setDisplayNames(MainFields::displayNames());
    Controls::place(m_data, 5130, 4620, 3255, 345);
    createDetailBoxes();
    createGridAndButton();
    setFocusOrder();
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
    m_details = new DetailPanel(this, m_data, kDetails, DetailPanel::ListUse::ReferenceOnly);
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
    m_command = Controls::button(this, QStringLiteral("Command1"), QStringLiteral("返回"), 180, 1230,
                                 945, 480);
    m_command->setToolTip(QStringLiteral("返  回 (<Esc>)"));
    // Enter on the focused button presses it, as Space does.
    m_command->setAutoDefault(true);
    Controls::setCancelButton(this, m_command);
    connect(m_command, &QPushButton::clicked, this, [this] { unload(); });

    const QList<DataGrid::Column> columns = {
        {"FORMAT", QStringLiteral("指令格式"), 1875},       {"NAME", QStringLiteral("指令名称"), 1875},
        {"CMD_TYPE", QStringLiteral("所属类别"), 1875},     {"FUNCTION", QStringLiteral("指令功能"), 1875},
        {"OPERATOR_CONTENT", QStringLiteral("操作内容"), 2415}, {"BYTE_NUMBER", QStringLiteral("字节数"), 795},
        {"MACHINE_CYCLE", QStringLiteral("机器周期数"), 1005}, {"USE_DIRECTION", QStringLiteral("使用说明"), 6015}};
    m_grid = new DataGrid(m_data, columns, this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    Controls::place(m_grid, 120, 3480, 8325, 1755);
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

void frmSeek::loadSteps()
{
    MakeTopmost(this);
    PlaceBesideMain(this);
    // The view reads its table when the window is first shown, unless a query
    // run right after the load has replaced it by then.
    m_data->setDatabasePath(DatabasePath());
}

void frmSeek::activationSteps()
{
    m_txtOperator[1]->setToolTip(BoundRecordView::boxText(m_txtOperator[1]));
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

void frmSeek::warmUp()
{
    if (Forms::isLoaded<frmSeek>())
        return; // the user was quicker
    // What the window shows first, drawn once by the same kinds of widget into
    // an image that is never shown: the faces at the grid's and the boxes'
    // sizes, their shaping tables, the glyphs of the instruction texts' 300
    // commonest characters (most frequent first), and the code that draws a
    // grid and a text box. None of it is loaded before, and the first query
    // would wait for all of it.
    static const QString common = QStringLiteral("，：的。位器址内指地令←容入标加、数单志元存类例～接码写为机响或影移累把时不算直与作送一变（）中是运转字无进据用部值以相按说明操序则行寄口；号符节后即定逻辑能在式端条个被读程取目立改设段前置名当结传称表对下间低寻储汇编减果若该于由外—量执赋可格新本术和及件应高所仍清到伪始硬制随工只首等控引义布尔从反方“”脚出顺换而电平有常使带起修锁同第先栈保否回绝之两开循环次再借异区比较要成调留断法给交代这访问放∧≠∨达续源者上大分最固属如组特殊功也示针过串何向生通堆其除整些⊕配必须小返子依继末尾重每它基任产互↔压原左身并省略着输选信合复三多去差乘右域处非共周期束遍扫描空没意计查跳面都溢余需积总÷此来某偏替待");
    QWidget host;
    host.setAttribute(Qt::WA_DontShowOnScreen);
    host.resize(Twips::size(8460, 5900));
    auto *grid = new QTableWidget(8, 4, &host);
    grid->setFont(gridFont());
    grid->horizontalHeader()->setFont(gridFont());
    grid->setGeometry(0, 0, host.width(), host.height() / 2);
    const qsizetype cell = common.size() / 32 + 1;
    for (int i = 0; i < 32; ++i)
        grid->setItem(i / 4, i % 4,
                      new QTableWidgetItem(common.mid(i * cell, cell) + QStringLiteral(" MOV A,#data 0FFH")));
    auto *box = new QPlainTextEdit(common, &host);
    box->setFont(Controls::song());
    box->setGeometry(0, host.height() / 2, host.width(), host.height() / 4);
    auto *line = new QLineEdit(common, &host);
    line->setFont(Controls::song());
    line->setGeometry(0, host.height() * 3 / 4, host.width(), 30);
    QImage image(host.size(), QImage::Format_RGB32);
    host.render(&image);
}
