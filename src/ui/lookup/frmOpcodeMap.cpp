#include "ui/lookup/frmOpcodeMap.h"

#include "data/engine/QueryCatalogue.h"
#include "data/instructions/OpcodeDecoder.h"
#include "ui/framework/Controls.h"
#include "ui/framework/Events.h"
#include "ui/framework/Forms.h"
#include "ui/framework/Messages.h"
#include "ui/framework/mdlMain.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStaticText>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

VELTRANE_FORM_ACCESSOR(frmOpcodeMap)

namespace {

const QString kCaption = QStringLiteral("指令编码表(ESC键可直接返回)");

// Which record a cell or a line belongs to: an index into the map's sources,
// -1 for none.
constexpr int kSourceRole = Qt::UserRole;

const QColor kInk(0, 0, 0);
const QColor kUnusedInk(128, 128, 128);
const QColor kWarningInk(176, 0, 0);

QString opcodeText(int opcode)
{
    return QStringLiteral("%1H").arg(opcode, 2, 16, QLatin1Char('0')).toUpper();
}

// A cell's lines: the mnemonic, then the operands, broken after a comma where
// they are wider than `most`.
QStringList cellLines(const QString &form, const std::function<int(const QString &)> &width,
                      int most)
{
    const int blank = int(form.indexOf(QLatin1Char(' ')));
    QStringList lines{blank < 0 ? form : form.left(blank)};
    if (blank < 0)
        return lines;
    QString line;
    for (const QString &piece : form.mid(blank + 1).split(QLatin1Char(','))) {
        const QString next = line.isEmpty() ? piece : line + QLatin1Char(',') + piece;
        if (!line.isEmpty() && width(next) > most) {
            lines.append(line + QLatin1Char(','));
            line = piece;
        } else {
            line = next;
        }
    }
    lines.append(line);
    return lines;
}

// The cells as tiles: the form's mnemonic in bold over its operands, centred,
// cut short only where a record's format is longer than any cell. The item's
// text stays the whole form, as a screen reader reads it. Each distinct line
// (MOV, A,direct, addr11, ...) is laid out once, when the map is given, and
// drawn from that layout in every cell that shows it.
class CellDelegate : public QStyledItemDelegate
{
public:
    explicit CellDelegate(QTableWidget *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    // A line laid out in the grid's face, bold or not.
    QStaticText text(const QString &line, bool bold)
    {
        QHash<QString, QStaticText> &laidOut = m_laidOut[bold ? 1 : 0];
        auto it = laidOut.constFind(line);
        if (it != laidOut.constEnd())
            return *it;
        QFont font = m_grid->font();
        font.setBold(bold);
        QStaticText text(line);
        text.setTextFormat(Qt::PlainText);
        text.prepare(QTransform(), font);
        laidOut.insert(line, text);
        return text;
    }
    int width(const QString &line, bool bold)
    {
        return int(std::ceil(text(line, bold).size().width()));
    }

    // A cell's lines, the first in bold where `bold`.
    void setLines(int opcode, const QStringList &lines, bool bold)
    {
        Cell &cell = m_cells[opcode];
        cell = Cell{{}, bold};
        for (qsizetype i = 0; i < lines.size(); ++i)
            cell.lines.append(text(lines[i], bold && i == 0));
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        p->save();
        const QRect tile = option.rect.adjusted(1, 1, -1, -1);
        const QVariant fill = index.data(Qt::BackgroundRole);
        p->fillRect(tile, fill.isValid() ? fill.value<QBrush>() : option.palette.base());
        const QVariant ink = index.data(Qt::ForegroundRole);
        p->setPen(ink.isValid() ? ink.value<QBrush>().color() : kInk);

        const Cell &cell = m_cells[(index.row() * 16 + index.column()) & 0xFF];
        QFont head = option.font;
        head.setBold(cell.bold);
        const int step = option.fontMetrics.lineSpacing();
        const QRect inner = tile.adjusted(2, 0, -2, 0);
        int top = inner.top() + (inner.height() - step * int(cell.lines.size())) / 2;
        for (qsizetype i = 0; i < cell.lines.size(); ++i, top += step) {
            const QStaticText &line = cell.lines[i];
            p->setFont(i == 0 ? head : option.font);
            const int width = int(std::ceil(line.size().width()));
            if (width <= inner.width())
                p->drawStaticText(inner.left() + (inner.width() - width) / 2, top, line);
            else
                p->drawText(
                    QRect(inner.left(), top, inner.width(), step), Qt::AlignCenter,
                    p->fontMetrics().elidedText(line.text(), Qt::ElideRight, inner.width()));
        }
        if (option.state & (QStyle::State_Selected | QStyle::State_HasFocus)) {
            QPen frame(option.palette.color(QPalette::Highlight), 2);
            frame.setJoinStyle(Qt::MiterJoin);
            p->setPen(frame);
            p->setBrush(Qt::NoBrush);
            p->drawRect(QRectF(tile).adjusted(1, 1, -1, -1));
        }
        p->restore();
    }

private:
    struct Cell
    {
        QList<QStaticText> lines;
        bool bold = false;
    };
    QTableWidget *m_grid;
    QHash<QString, QStaticText> m_laidOut[2]; // plain, bold
    std::array<Cell, 256> m_cells;
};

// The grid draws every cell again only when the cells change. An item view
// redraws all of itself when its window is activated and when it takes the
// focus, both of which the map does right after its first paint; each would
// draw the whole grid and send it to the screen again. The cells look the
// same either way (the window has one palette, active or not): the focus
// redraws the current cell alone.
class CellGrid : public QTableWidget
{
public:
    using QTableWidget::QTableWidget;

protected:
    bool viewportEvent(QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
            return QAbstractScrollArea::viewportEvent(event);
        return QTableWidget::viewportEvent(event);
    }
    void focusInEvent(QFocusEvent *) override { updateCurrent(); }
    void focusOutEvent(QFocusEvent *) override { updateCurrent(); }

private:
    void updateCurrent()
    {
        if (currentIndex().isValid())
            viewport()->update(visualRect(currentIndex()));
    }
};

QLabel *swatch(const QString &caption, const QColor &colour, QWidget *parent)
{
    auto *l = new QLabel(caption, parent);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, colour);
    p.setColor(QPalette::WindowText, colour == Qt::white ? kUnusedInk : kInk);
    l->setPalette(p);
    l->setFrameShape(QFrame::Box);
    l->setMargin(2);
    return l;
}

// The colour of a category's cells: one of five, grey for any other category.
QColor categoryColour(const QString &category)
{
    static const QColor kColours[5] = {QColor(0xD4, 0xE6, 0xFF), QColor(0xD6, 0xF0, 0xCD),
                                       QColor(0xFF, 0xEE, 0xB8), QColor(0xFF, 0xD7, 0xCF),
                                       QColor(0xE5, 0xD9, 0xF5)};
    for (int i = 0; i < 5; ++i)
        if (category == QString::fromUtf8(QueryCatalogue::kCategories[i]))
            return kColours[i];
    return QColor(0xE4, 0xE4, 0xE4);
}

} // namespace

frmOpcodeMap::frmOpcodeMap() : Form("frmOpcodeMap", Frame::FixedTool, 12000, 9000, kCaption)
{
    // One look, active or not: the window is not drawn a second time when it
    // becomes the active window right after it is shown.
    QPalette one = palette();
    for (int role = 0; role < QPalette::NColorRoles; ++role)
        one.setBrush(QPalette::Inactive, QPalette::ColorRole(role),
                     one.brush(QPalette::Active, QPalette::ColorRole(role)));
    setPalette(one);
    auto *layout = new QVBoxLayout(this);
    const int margin = fontMetrics().averageCharWidth();
    layout->setContentsMargins(margin, margin, margin, margin);
    m_hint =
        new QLabel(QStringLiteral("行号是操作码的高 4 位，列号是低 4 位（如 E5H 在 E 行 5 列）。"
                                  "单击一格或按回车键，在查询结果窗口中查看这条指令。"),
                   this);
    m_hint->setObjectName(QStringLiteral("lblHint"));
    layout->addWidget(m_hint);
    createCells();
    layout->addWidget(m_cells, 1);
    layout->addWidget(createLegend());
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(createDecoder(), 3);
    bottom->addWidget(createNotes(), 2);
    layout->addLayout(bottom);

    setTabOrder(m_cells, m_hex);
    setTabOrder(m_hex, m_decoded);
    setTabOrder(m_decoded, m_problems);
    setTabOrder(m_problems, m_command);
    m_cells->setFocus();
}

void frmOpcodeMap::showEvent(QShowEvent *event)
{
    // A window shown before it was given a map shows the empty one.
    if (!m_hasMap)
        setMap(OpcodeMap());
    Form::showEvent(event);
}

void frmOpcodeMap::createCells()
{
    m_cells = new CellGrid(16, 16, this);
    m_cells->setObjectName(QStringLiteral("tblOpcodes"));
    m_cells->setAccessibleName(QStringLiteral("指令编码表"));
    m_cells->setFont(Controls::song(9));
    m_cells->setItemDelegate(new CellDelegate(m_cells));
    m_cells->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_cells->setSelectionMode(QAbstractItemView::SingleSelection);
    m_cells->setShowGrid(false);
    m_cells->setWordWrap(false);
    m_cells->setTabKeyNavigation(false); // Tab goes on to the hex box
    m_cells->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    QStringList nibbles;
    for (int i = 0; i < 16; ++i)
        nibbles.append(QString::number(i, 16).toUpper());
    m_cells->setHorizontalHeaderLabels(nibbles);
    m_cells->setVerticalHeaderLabels(nibbles);
    QFont headerFont = Controls::song(9);
    headerFont.setBold(true);
    for (QHeaderView *h : {m_cells->horizontalHeader(), m_cells->verticalHeader()}) {
        h->setFont(headerFont);
        h->setSectionResizeMode(QHeaderView::Fixed);
        h->setDefaultAlignment(Qt::AlignCenter);
        h->setHighlightSections(false);
    }
    m_cells->horizontalHeader()->setToolTip(QStringLiteral("操作码的低 4 位"));
    m_cells->verticalHeader()->setToolTip(QStringLiteral("操作码的高 4 位"));
    const QFontMetrics fm(headerFont);
    m_cells->verticalHeader()->setFixedWidth(fm.horizontalAdvance(QStringLiteral("0")) * 3);
    // The arrow keys start from 00H, where the focus frame shows at once.
    m_cells->setCurrentCell(0, 0, QItemSelectionModel::NoUpdate);

    connect(m_cells, &QTableWidget::cellClicked, this, [this](int row, int column) {
        openRecord(m_cells->item(row, column)->data(kSourceRole).toInt());
    });
    Events::on(m_cells, QEvent::KeyPress, [this](QEvent *e) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_cells->currentItem())
            openRecord(m_cells->currentItem()->data(kSourceRole).toInt());
    });
}

QWidget *frmOpcodeMap::createLegend()
{
    auto *legend = new QWidget(this);
    legend->setObjectName(QStringLiteral("fraLegend"));
    auto *row = new QHBoxLayout(legend);
    row->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 5; ++i) {
        const QString name = QString::fromUtf8(QueryCatalogue::kCategories[i]);
        row->addWidget(swatch(name, categoryColour(name), legend));
    }
    row->addWidget(swatch(QStringLiteral("未使用"), Qt::white, legend));
    row->addStretch(1);
    return legend;
}

QWidget *frmOpcodeMap::createDecoder()
{
    auto *panel = new QWidget(this);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    auto *line = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("机器码(&H)："), panel);
    m_hex = new QLineEdit(panel);
    m_hex->setObjectName(QStringLiteral("txtHex"));
    m_hex->setFont(Controls::song(10.5));
    m_hex->setPlaceholderText(QStringLiteral("十六进制，如 85 30 40 或 0100: 80 FE"));
    m_hex->setToolTip(QStringLiteral(
        "输入要解码的机器码：每个字节两位十六进制数，空格可有可无（如 853040）。\n"
        "前面可以写起始地址和冒号（如 0100: 80 FE），相对转移和 AJMP、ACALL 按它计算目标地址；\n"
        "不写时从 0000H 开始。"));
    label->setBuddy(m_hex);
    line->addWidget(label);
    line->addWidget(m_hex, 1);
    column->addLayout(line);
    m_hexNote = new QLabel(panel);
    m_hexNote->setObjectName(QStringLiteral("lblHexNote"));
    m_hexNote->setWordWrap(true);
    m_hexNote->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    column->addWidget(m_hexNote);
    m_decoded = new QListWidget(panel);
    m_decoded->setObjectName(QStringLiteral("lstDecoded"));
    m_decoded->setAccessibleName(QStringLiteral("解码结果"));
    m_decoded->setFont(Controls::song(10.5));
    m_decoded->setUniformItemSizes(true);
    const int step = QFontMetrics(m_decoded->font()).lineSpacing();
    m_decoded->setMinimumHeight(step * 5 + 2 * m_decoded->frameWidth());
    column->addWidget(m_decoded, 1);
    column->addStretch(0);

    connect(m_hex, &QLineEdit::textChanged, this, [this] { decode(); });
    connect(m_decoded, &QListWidget::itemClicked, this, &frmOpcodeMap::openItem);
    Events::on(m_decoded, QEvent::KeyPress, [this](QEvent *e) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            openItem(m_decoded->currentItem());
    });
    return panel;
}

QWidget *frmOpcodeMap::createNotes()
{
    auto *panel = new QWidget(this);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    m_summary = new QLabel(panel);
    m_summary->setObjectName(QStringLiteral("lblSummary"));
    m_summary->setWordWrap(true);
    m_summary->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    column->addWidget(m_summary);
    m_problems = new QListWidget(panel);
    m_problems->setObjectName(QStringLiteral("lstProblems"));
    m_problems->setAccessibleName(QStringLiteral("机器码行的问题"));
    m_problems->setWordWrap(true);
    m_problems->setMaximumHeight(QFontMetrics(m_problems->font()).lineSpacing() * 8);
    QPalette p = m_problems->palette();
    p.setColor(QPalette::Text, kWarningInk);
    m_problems->setPalette(p);
    column->addWidget(m_problems, 1);
    column->addStretch(0);
    m_command =
        Controls::button(panel, QStringLiteral("Command1"), QStringLiteral("返回"), 0, 0, 945, 480);
    m_command->setToolTip(QStringLiteral("返  回 (<Esc>)"));
    m_command->setAutoDefault(true);
    m_command->setMinimumSize(m_command->size());
    Controls::setCancelButton(this, m_command);
    column->addWidget(m_command, 0, Qt::AlignRight | Qt::AlignBottom);

    connect(m_command, &QPushButton::clicked, this, [this] { unload(); });
    connect(m_problems, &QListWidget::itemClicked, this, &frmOpcodeMap::openItem);
    Events::on(m_problems, QEvent::KeyPress, [this](QEvent *e) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            openItem(m_problems->currentItem());
    });
    return panel;
}

void frmOpcodeMap::openOnF2(QWidget *window, RecordsOpener openRecords)
{
    auto *f2 = new QShortcut(QKeySequence(Qt::Key_F2), window);
    f2->setContext(Qt::WindowShortcut);
    QObject::connect(f2, &QShortcut::activated, window,
                     [window, openRecords] { open(window, openRecords); });
}

void frmOpcodeMap::open(QWidget *from, RecordsOpener openRecords)
{
    if (Forms::isLoaded<frmOpcodeMap>()) {
        frmOpcodeMap *window = Forms::frmOpcodeMap();
        window->m_openRecords = openRecords;
        window->showForm();
        return;
    }
    OpcodeMap map;
    QString error;
    if (!OpcodeMap::read(DatabasePath(), &map, &error)) {
        Messages::warn(from, QStringLiteral("无法打开指令编码表。\n") + error);
        return;
    }
    frmOpcodeMap *window = Forms::frmOpcodeMap();
    window->m_openRecords = openRecords;
    window->setMap(map);
    window->showForm();
}

void frmOpcodeMap::loadSteps()
{
    MakeTopmost(this);
    centreOnScreen();
    setCentreWhenShown(true);
}

void frmOpcodeMap::setMap(const OpcodeMap &map)
{
    m_map = map;
    m_hasMap = true;
    {
        // The items are filled before they join the grid, and the grid is
        // drawn once for all of them: an item in the grid tells of each
        // change, after looking for its own place among all the items.
        const QSignalBlocker quiet(m_cells->model());
        for (int op = 0; op < 256; ++op)
            m_cells->setItem(op >> 4, op & 15, cellItem(op));
    }
    m_cells->viewport()->update();

    // Each column as wide as its widest line, the operands broken after a
    // comma beyond twelve characters' width; each row as high as its most
    // lines: the map fits a screen of 1280 x 1024 at 96 DPI.
    const QFontMetrics plain(m_cells->font());
    QFont boldFont = m_cells->font();
    boldFont.setBold(true);
    const QFontMetrics bold(boldFont);
    auto *delegate = static_cast<CellDelegate *>(m_cells->itemDelegate());
    const auto plainWidth = [delegate](const QString &line) {
        return delegate->width(line, false);
    };
    const int textWidth = plainWidth(QStringLiteral("R0,#data,rel"));
    const int air = plain.averageCharWidth(); // around the text of a cell
    const int pad = air + air / 3;
    int widths[16], lines[16];
    std::fill(std::begin(widths), std::end(widths), 0);
    std::fill(std::begin(lines), std::end(lines), 2);
    for (int op = 0; op < 256; ++op) {
        const OpcodeMap::Entry *e = m_map.entry(op);
        const QStringList cell = e ? cellLines(e->form(), plainWidth, textWidth)
                                   : QStringList{m_cells->item(op >> 4, op & 15)->text()};
        delegate->setLines(op, cell, e != nullptr);
        int width = 0;
        for (qsizetype i = 0; i < cell.size(); ++i)
            width = std::max(width, delegate->width(cell[i], e && i == 0));
        widths[op & 15] = std::max(widths[op & 15], std::min(width, textWidth));
        lines[op >> 4] = std::max(lines[op >> 4], int(cell.size()));
    }
    for (int i = 0; i < 16; ++i) {
        m_cells->setColumnWidth(i, widths[i] + pad);
        m_cells->setRowHeight(i, lines[i] * plain.lineSpacing() + air);
    }
    m_cells->horizontalHeader()->setFixedHeight(bold.height() + air);
    // Never more room than the cells take: a smaller screen makes the map scroll.
    int width = m_cells->verticalHeader()->width() + 2 * m_cells->frameWidth();
    int height = m_cells->horizontalHeader()->height() + 2 * m_cells->frameWidth();
    for (int i = 0; i < 16; ++i) {
        width += m_cells->columnWidth(i);
        height += m_cells->rowHeight(i);
    }
    m_cells->setMaximumSize(width, height);

    const int instructions = map.mappedRecords();
    const QList<int> unused = map.unusedOpcodes();
    QStringList unusedNames;
    for (int op : unused.mid(0, 4))
        unusedNames.append(opcodeText(op));
    if (unused.size() > 4)
        unusedNames.append(QStringLiteral("…"));
    QString summary = QStringLiteral("本表由 %1 条指令记录的机器码行生成：已使用 %2 个操作码")
                          .arg(instructions)
                          .arg(256 - unused.size());
    if (!unused.isEmpty())
        summary += QStringLiteral("，未使用 %1 个（%2）")
                       .arg(unused.size())
                       .arg(unusedNames.join(QChar(0x3001)));
    summary += map.problems().isEmpty() ? QStringLiteral("。")
                                        : QStringLiteral("。下列记录有问题，单击可查看并修改：");
    m_summary->setText(summary);
    m_problems->clear();
    for (const OpcodeMap::Problem &problem : map.problems()) {
        auto *item = new QListWidgetItem(problem.text, m_problems);
        item->setData(kSourceRole, problem.source);
        item->setToolTip(QStringLiteral("单击或按回车键，在查询结果窗口中查看这条记录"));
    }
    m_problems->setVisible(!map.problems().isEmpty());
    decode();
    fitToScreen();
}

QTableWidgetItem *frmOpcodeMap::cellItem(int opcode) const
{
    auto *item = new QTableWidgetItem;
    const OpcodeMap::Entry *e = m_map.entry(opcode);
    if (!e) {
        item->setText(QStringLiteral("未使用"));
        item->setData(kSourceRole, -1);
        item->setBackground(Qt::white);
        item->setForeground(kUnusedInk);
        item->setToolTip(QStringLiteral("%1：未使用的操作码").arg(opcodeText(opcode)));
        item->setData(Qt::AccessibleTextRole, item->toolTip());
        return item;
    }
    const OpcodeSource &s = m_map.sources().at(e->source);
    item->setText(e->form());
    item->setData(kSourceRole, e->source);
    item->setBackground(categoryColour(s.category));
    item->setForeground(e->alsoClaimedBy.isEmpty() ? kInk : kWarningInk);

    QStringList facts;
    if (!s.category.isEmpty())
        facts.append(s.category);
    if (s.bytes > 0)
        facts.append(QStringLiteral("%1 字节").arg(s.bytes));
    if (s.cycles > 0)
        facts.append(QStringLiteral("%1 个机器周期").arg(s.cycles));
    QString tip = opcodeText(opcode) + QStringLiteral("  ") + e->form();
    if (!facts.isEmpty())
        tip += QLatin1Char('\n') + facts.join(QStringLiteral("，"));
    for (const OpcodeMap::Operand &o : e->operands)
        if (o.kind == OpcodeMap::Operand::Addr11)
            tip += QStringLiteral("\n目标地址的 a10～a8 为 %1")
                       .arg(opcode >> 5, 3, 2, QLatin1Char('0'));
    for (int other : e->alsoClaimedBy)
        tip += QStringLiteral("\n另有“%1”也使用这个操作码").arg(m_map.sources().at(other).format);
    item->setData(Qt::AccessibleTextRole, tip);
    item->setToolTip(tip + QStringLiteral("\n单击或按回车键，在查询结果窗口中查看这条指令"));
    return item;
}

void frmOpcodeMap::fitToScreen()
{
    // Up to eight decoded lines show at once, the rest scroll; on a screen too
    // low for the whole window, the map keeps the room and the lines go down
    // to five. A window larger than the screen keeps all of its parts: the map
    // scrolls, with room for its scroll bar.
    const int step = QFontMetrics(m_decoded->font()).lineSpacing();
    const int frame = 2 * m_decoded->frameWidth();
    m_decoded->setMaximumHeight(step * 8 + frame);
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QSize room = screen->availableGeometry().size() - QSize(16, 48);
    QSize size = layout()->totalSizeHint();
    if (size.height() > room.height()) {
        m_decoded->setMaximumHeight(m_decoded->minimumHeight());
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_cells);
        m_cells->setMaximumWidth(m_cells->maximumWidth() + bar);
        size = layout()->totalSizeHint() + QSize(bar, 0);
    }
    setFixedSize(size.boundedTo(room));
}

void frmOpcodeMap::decode()
{
    const OpcodeDecoder::Input in = OpcodeDecoder::parse(m_hex->text());
    const QList<OpcodeDecoder::Line> lines = OpcodeDecoder::decode(m_map, in.bytes, in.start);
    m_decoded->clear();
    for (const OpcodeDecoder::Line &line : lines) {
        auto *item = new QListWidgetItem(line.listing(), m_decoded);
        const bool whole = line.kind == OpcodeDecoder::Line::Instruction;
        item->setData(kSourceRole, whole ? line.source : -1);
        if (!whole)
            item->setForeground(kWarningInk);
        else
            item->setToolTip(QStringLiteral("单击或按回车键，在查询结果窗口中查看“%1”")
                                 .arg(m_map.sources().at(line.source).format));
    }
    QPalette p = m_hexNote->palette();
    p.setColor(QPalette::WindowText,
               in.error.isEmpty() ? palette().color(QPalette::WindowText) : kWarningInk);
    m_hexNote->setPalette(p);
    if (!in.error.isEmpty())
        m_hexNote->setText(in.error);
    else if (in.bytes.isEmpty())
        m_hexNote->setText(QStringLiteral("输入机器码后，这里逐条列出它们所表示的指令。"));
    else
        m_hexNote->setText(QStringLiteral("%1 个字节，从 %2 开始，共 %3 行：")
                               .arg(in.bytes.size())
                               .arg(OpcodeDecoder::wordText(in.start))
                               .arg(lines.size()));
    if (m_decoded->count() > 0)
        m_decoded->setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

void frmOpcodeMap::openItem(QListWidgetItem *item)
{
    if (item)
        openRecord(item->data(kSourceRole).toInt());
}

void frmOpcodeMap::openRecord(int source)
{
    if (source < 0 || source >= m_map.sources().size() || !m_openRecords)
        return;
    m_openRecords(QueryCatalogue::byIdentity(m_map.sources().at(source).id));
}
