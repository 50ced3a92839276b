#include "app/IdleWork.h"

#include "data/instructions/OpcodeMap.h"
#include "platform/Memory.h"
#include "ui/framework/Controls.h"
#include "ui/framework/Events.h"
#include "ui/framework/Form.h"
#include "ui/framework/Forms.h"
#include "ui/framework/Twips.h"
#include "ui/lookup/frmOpcodeMap.h"
#include "ui/lookup/frmSeek.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTimer>

#include <memory>

namespace {

// Once the main window is on the screen and the window manager is done with
// it: earlier, the work would hold up the window's own first frames.
constexpr int kWarmUpDelayMs = 400;

// What the results window shows first, drawn once by the same kinds of widget
// into an image that is never shown: the faces at the grid's and the boxes'
// sizes, their shaping tables, the glyphs of the instruction texts' 300
// commonest characters (most frequent first), and the code that draws a grid
// and a text box. None of it is loaded before, and the first query would wait
// for all of it.
void warmUpResults()
{
    if (Forms::isLoaded<frmSeek>())
        return; // the user was quicker
    static const QString common = QStringLiteral(
        "，：的。位器址内指地令←容入标加、数单志元存类例～接码写为机响或影移累把时不算直与作送一变"
        "（）中是运转字无进据用部值以相按说明操序则行寄口；号符节后即定逻辑能在式端条个被读程取目立"
        "改设段前置名当结传称表对下间低寻储汇编减果若该于由外—量执赋可格新本术和及件应高所仍清到伪"
        "始硬制随工只首等控引义布尔从反方“”脚出顺换而电平有常使带起修锁同第先栈保否回绝之两开循环次"
        "再借异区比较要成调留断法给交代这访问放∧≠∨达续源者上大分最固属如组特殊功也示针过串何向生通"
        "堆其除整些⊕配必须小返子依继末尾重每它基任产互↔压原左身并省略着输选信合复三多去差乘右域处非"
        "共周期束遍扫描空没意计查跳面都溢余需积总÷此来某偏替待");
    QWidget host;
    host.setAttribute(Qt::WA_DontShowOnScreen);
    host.resize(Twips::size(8460, 5900));
    auto *grid = new QTableWidget(8, 4, &host);
    grid->setFont(frmSeek::gridFont());
    grid->horizontalHeader()->setFont(frmSeek::gridFont());
    grid->setGeometry(0, 0, host.width(), host.height() / 2);
    const qsizetype cell = common.size() / 32 + 1;
    for (int i = 0; i < 32; ++i)
        grid->setItem(
            i / 4, i % 4,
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

// The opcode map's window, built over a few sample records and drawn once
// into an image: the bold face its cells use and no other window does, the
// glyphs of the forms, its grid, lists and layout. It reads no database.
void warmUpOpcodeMap()
{
    if (Forms::isLoaded<frmOpcodeMap>())
        return;
    const QString transfer = QStringLiteral("数据传送类指令");
    const QString control = QStringLiteral("控制转移类指令");
    const OpcodeMap sample = OpcodeMap::build({
        {1, QStringLiteral("MOV direct,#data"), transfer, 3, 2,
         QStringLiteral("机器码：75H direct data")},
        {2, QStringLiteral("CJNE @Ri,#data,rel"), control, 3, 2,
         QStringLiteral("机器码：1011011i data rel")},
        {3, QStringLiteral("AJMP addr11"), control, 2, 2,
         QStringLiteral("机器码：a10a9a8 00001 a7～a0")},
        {4, QStringLiteral("XCHD A,@Ri"), transfer, 1, 1, QStringLiteral("机器码：1101011i")},
        {5, QStringLiteral("SUBB A,Rn"), transfer, 1, 1, QStringLiteral("机器码：10011rrr")},
        {6, QStringLiteral("LCALL addr16"), control, 3, 2,
         QStringLiteral("机器码：12H addr15～8 addr7～0")},
    });
    auto window = std::make_unique<frmOpcodeMap>();
    window->setMap(sample);
    window->txtHex()->setText(QStringLiteral("0100: 75 F0 0F B6 3F FE 12 AB CD 80"));
    window->layout()->activate();
    QImage image(window->size(), QImage::Format_RGB32);
    window->render(&image);
}

// The grid of a window that showed a very large result leaves megabytes of
// freed memory that the allocator would keep for the process. The trim waits
// for the event loop (QObject::destroyed comes before the children are
// deleted), and is left out when little is free: the next window would only
// fault the same pages in again.
void trimAfterUnload(Form *window)
{
    if (!Memory::canTrimAllocator())
        return;
    QObject::connect(window, &QObject::destroyed, qApp, [] {
        QTimer::singleShot(0, qApp, [] {
            constexpr size_t kWorthTrimming = 4 * 1024 * 1024;
            Memory::trimAllocator(kWorthTrimming);
        });
    });
}

} // namespace

void IdleWork::start(Form *main)
{
    // Windows loaded from now on are followed as they are built.
    static bool following = false;
    if (!following) {
        following = true;
        Forms::setOnLoad(trimAfterUnload);
        trimAfterUnload(main);
    }
    auto firstPaint = std::make_shared<bool>(false);
    Events::on(main, QEvent::Paint, [main, firstPaint](QEvent *) {
        if (*firstPaint)
            return;
        *firstPaint = true;
        QTimer::singleShot(kWarmUpDelayMs, main, [] {
            warmUpResults();
            // Apart, so that a click waiting in between is handled first.
            QTimer::singleShot(0, qApp, warmUpOpcodeMap);
        });
    });
}
