#include "ui/lookup/frmMain.h"

#include "data/engine/QueryCatalogue.h"
#include "ui/about/Splash.h"
#include "ui/editing/frmAddCmd.h"
#include "ui/framework/Controls.h"
#include "ui/framework/Events.h"
#include "ui/framework/Forms.h"
#include "ui/framework/FrameBox.h"
#include "ui/framework/Messages.h"
#include "ui/framework/Resources.h"
#include "ui/framework/Twips.h"
#include "ui/framework/mdlMain.h"
#include "ui/lookup/RunQuery.h"
#include "ui/lookup/frmOpcodeMap.h"
#include "ui/lookup/frmSeek.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

VELTRANE_FORM_ACCESSOR(frmMain)

namespace {

const QColor kBlue(0, 0, 255);
const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);
const QColor kHoverGreen(0, 127, 0);

// The searches read their text as a pattern of the stored queries' dialect, in
// which the "#" of an 8051 format such as "#data" stands for a digit: the boxes
// say so, and how to search for the sign itself.
QString searchToolTip(const QString &field)
{
    return QStringLiteral("查找%1中含有所输入文字的指令，按回车键开始查找。\n"
                          "下列符号有特殊含义：\n"
                          "*  代表任意多个字符（也可以一个都没有）；\n"
                          "?  代表任意一个字符；\n"
                          "#  代表任意一个数字（0～9）；\n"
                          "[ ]  代表方括号中的任意一个字符，如 [AB]、[0-7]；"
                          "[!AB] 代表 A、B 以外的任意一个字符。\n"
                          "要查找这些符号本身，请把它放进方括号里：如 [#]data 查找“#data”，"
                          "[*]、[?]、[[] 分别查找 *、?、[。")
        .arg(field);
}

} // namespace

frmMain::frmMain()
    : Form("frmMain", Frame::FixedSingle, 8460, 5220, QStringLiteral("Veltrane V" VELTRANE_VERSION))
{
    setWindowIcon(Resources::appIcon());
    createTitle();
    createButtonsAndSearch();
    createFilters();
    setFocusOrder();
    frmOpcodeMap::openOnF2(this, &RunQuery);
}

void frmMain::setAsMainWindow()
{
    Forms::setMainWindow([]() -> Form * { return Forms::frmMain(); });
}

void frmMain::createTitle()
{
    // A white copy 30 twips higher, under the title, shows as a highlight along
    // the letters' upper edges.
    for (int i : {1, 0}) {
        QLabel *title = Controls::label(this, Controls::indexed("Label1", i),
                                        QStringLiteral("Veltrane"), 210, i == 1 ? 330 : 360);
        title->setFont(Controls::kai(24));
        title->adjustSize();
        m_label1[i] = title;
        Events::on(title, QEvent::MouseButtonRelease, [this, title](QEvent *e) {
            auto *me = static_cast<QMouseEvent *>(e);
            if (me->button() == Qt::LeftButton && title->rect().contains(me->position().toPoint()))
                Forms::Splash()->showForm();
        });
    }
    Controls::setTextColor(m_label1[1], kWhite);
    m_label1[1]->setAutoFillBackground(true); // opaque, in the window's colour
    m_label1[0]->setToolTip(QStringLiteral("关于本软件..."));
    m_label1[0]->setCursor(Resources::handCursor());
    m_label1[0]->raise();
}

void frmMain::createButtonsAndSearch()
{
    const QString captions[3] = {QStringLiteral("新  增  指  令(&A)"),
                                 QStringLiteral("退  出  系  统(&X)"),
                                 QStringLiteral("浏  览  全  部(&B)")};
    const int tops[3] = {90, 630, 1440};
    for (int i = 0; i < 3; ++i) {
        m_command[i] = Controls::button(this, Controls::indexed("Command1", i), captions[i], 5910,
                                        tops[i], 2235, 465);
        // Enter on the focused button presses it, as Space does.
        m_command[i]->setAutoDefault(true);
    }
    Controls::setCancelButton(this, m_command[1]);
    connect(m_command[0], &QPushButton::clicked, this,
            [] { Forms::frmAddCmd()->showForEditing(); });
    connect(m_command[1], &QPushButton::clicked, this, [this] { unload(); });
    connect(m_command[2], &QPushButton::clicked, this, [] { BrowseAll(); });

    // Two lines, dark over white, set the search off from the title.
    for (int i = 0; i < 2; ++i) {
        auto *line = new QWidget(this);
        line->setObjectName(Controls::indexed("Line1", i));
        line->setGeometry(Twips::toPx(150), Twips::toPx(1260 + 30 * i), Twips::toPx(8310 - 150), 1);
        line->setAutoFillBackground(true);
        QPalette p = line->palette();
        p.setColor(QPalette::Window, i == 0 ? palette().color(QPalette::WindowText) : kWhite);
        line->setPalette(p);
    }

    const QString labels[2] = {QStringLiteral("指令关键字(&W)："),
                               QStringLiteral("指令名称(&N)：")};
    const int labelLeft[2] = {330, 510}, labelTop[2] = {1620, 2085};
    const int boxTop[2] = {1538, 2010}, boxWidth[2] = {3315, 6615};
    for (int i = 0; i < 2; ++i) {
        m_txtOperator[i] = Controls::lineBox(this, Controls::indexed("txtOperator", i), 1650,
                                             boxTop[i], boxWidth[i], 345);
        m_txtOperator[i]->setFont(Controls::song());
        Controls::setTextColor(m_txtOperator[i], kBlue);
        m_txtOperator[i]->setToolTip(
            searchToolTip(i == 0 ? QStringLiteral("指令格式") : QStringLiteral("指令名称")));
        m_lblOperator[i] = Controls::label(this, Controls::indexed("lblOperator", i), labels[i],
                                           labelLeft[i], labelTop[i]);
        m_lblOperator[i]->setBuddy(m_txtOperator[i]);
        Events::on(m_txtOperator[i], QEvent::KeyPress, [this, i](QEvent *e) {
            const int key = static_cast<QKeyEvent *>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                searchOnEnter(i);
        });
    }
}

QGroupBox *frmMain::createFrame(const char *name, const QString &caption, int left, int top,
                                int width, int height)
{
    auto *frame = new FrameBox(caption, this);
    frame->setObjectName(QString::fromLatin1(name));
    Controls::place(frame, left, top, width, height);
    Controls::setTextColor(frame, kBlue);
    frame->setMouseTracking(true);
    // Movement over the frame itself, where no option button covers it, clears
    // the highlight; movement that an option button passes on is not the frame's.
    Events::on(frame, QEvent::MouseMove, [this, frame](QEvent *e) {
        const QPoint at = static_cast<QMouseEvent *>(e)->position().toPoint();
        if (!qobject_cast<QRadioButton *>(frame->childAt(at)))
            ResetOptionHighlight();
    });
    return frame;
}

QRadioButton *frmMain::createOption(QGroupBox *frame, const char *array, int index,
                                    const QString &caption, int left, int top, int width,
                                    int height)
{
    auto *option = new QRadioButton(caption, frame);
    option->setObjectName(Controls::indexed(array, index));
    Controls::place(option, left, top, width, height);
    option->setFont(Controls::song());
    Controls::setTextColor(option, kBlack);
    option->setCursor(Resources::handCursor());
    option->setMouseTracking(true);
    // In no group and not exclusive: no button ever stays selected, and Qt lets
    // Tab stop at only one button of a group, where every option is a tab stop.
    option->setAutoExclusive(false);
    Events::on(option, QEvent::MouseMove, [this, option](QEvent *) { highlight(option); });
    return option;
}

void frmMain::createFilters()
{
    m_fra[0] = createFrame("fra1", QStringLiteral("指令从属类别"), 210, 2550, 8055, 1035);
    m_fra[1] = createFrame("fra2", QStringLiteral("指令字节数"), 210, 3720, 8055, 615);
    m_fra[2] = createFrame("fra3", QStringLiteral("指令周期数"), 210, 4470, 8055, 615);

    struct Place
    {
        int left, top, width, height;
    };
    const Place types[6] = {{180, 270, 1785, 285}, {2820, 270, 1785, 285}, {5460, 270, 2415, 285},
                            {180, 630, 1785, 315}, {2820, 630, 2235, 315}, {5460, 630, 1785, 315}};
    for (int i = 0; i < 6; ++i) {
        const Place &p = types[i];
        m_optCmdType[i] = createOption(m_fra[0], "optCmdType", i,
                                       QString::fromUtf8(QueryCatalogue::kCategories[i]), p.left,
                                       p.top, p.width, p.height);
        connect(m_optCmdType[i], &QRadioButton::clicked, this,
                [this, i] { runFilter(m_optCmdType[i], QueryCatalogue::byCategory(i)); });
    }

    const int byteLeft[3] = {390, 3270, 6150};
    for (int i = 0; i < 3; ++i) {
        m_optByte[i] =
            createOption(m_fra[1], "optByte", i, QStringLiteral(" %1 字节指令").arg(i + 1),
                         byteLeft[i], 240, 1485, 255);
        connect(m_optByte[i], &QRadioButton::clicked, this,
                [this, i] { runFilter(m_optByte[i], QueryCatalogue::byBytes(i + 1)); });
    }

    const int cycleLeft[4] = {390, 2310, 4230, 6150};
    for (int i = 0; i < 4; ++i) {
        m_optCycle[i] =
            createOption(m_fra[2], "optCycle", i, QStringLiteral(" %1 周期指令").arg(i + 1),
                         cycleLeft[i], 240, 1455, 255);
        connect(m_optCycle[i], &QRadioButton::clicked, this,
                [this, i] { runFilter(m_optCycle[i], QueryCatalogue::byCycles(i + 1)); });
    }
}

void frmMain::setFocusOrder()
{
    QList<QWidget *> order = {m_txtOperator[0], m_txtOperator[1], m_command[0], m_command[1],
                              m_optByte[0],     m_optByte[1],     m_optByte[2], m_optCycle[2],
                              m_optCycle[1],    m_optCycle[0],    m_optCycle[3]};
    for (QRadioButton *o : m_optCmdType)
        order.append(o);
    order.append(m_command[2]);
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
    for (QLabel *l : m_label1)
        l->setFocusPolicy(Qt::NoFocus);
    m_txtOperator[0]->setFocus();
}

void frmMain::loadSteps()
{
    // Centred on the screen whenever it is loaded.
    centreOnScreen();
    setCentreWhenShown(true);
}

void frmMain::runFilter(QRadioButton *option, const QString &sql)
{
    strSQL = sql;
    // The buttons act as one-shot commands: none stays selected, so a second
    // click on the same button runs its filter again.
    option->setChecked(false);
    RunQuery(sql);
}

void frmMain::ResetOptionHighlight()
{
    for (QRadioButton *o : m_optCmdType)
        Controls::setEmphasis(o, kBlack, false);
    for (QRadioButton *o : m_optByte)
        Controls::setEmphasis(o, kBlack, false);
    for (QRadioButton *o : m_optCycle)
        Controls::setEmphasis(o, kBlack, false);
}

void frmMain::highlight(QRadioButton *option)
{
    ResetOptionHighlight();
    Controls::setEmphasis(option, kHoverGreen, true);
}

void frmMain::searchOnEnter(int box)
{
    const QString text = m_txtOperator[box]->text();
    if (text.trimmed().isEmpty())
        return;
    // A text the dialect cannot read runs nothing: the results window, open
    // or not, keeps what it showed, and the user corrects the text where it
    // was typed.
    const QString refusal = QueryCatalogue::whyUnsearchable(text);
    if (!refusal.isEmpty()) {
        Messages::warn(this, refusal);
        return;
    }
    strSQL = box == 0 ? QueryCatalogue::keywordSearch(text) : QueryCatalogue::nameSearch(text);
    RunQuery(strSQL);
}
