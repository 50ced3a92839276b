// The opcode map window as a user meets it: F2 in the main and the results
// window opens it once, Esc closes it; its cells hold the forms as text; a
// cell, a decoded line or a named record opens that one record in the results
// window; a broken machine-code line is named and its correction shows when
// the map is opened again.

#include "support/Fixture.h"
#include "support/Lookup.h"
#include "support/Wine.h"
#include "ui/framework/BoundRecordView.h"
#include "ui/framework/Forms.h"
#include "ui/framework/TextBox.h"
#include "ui/lookup/frmMain.h"
#include "ui/lookup/frmOpcodeMap.h"
#include "ui/lookup/frmSeek.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>

namespace {

const QString kMove = QStringLiteral("数据传送类指令");
const QString kControl = QStringLiteral("控制转移类指令");

frmOpcodeMap *mapIfLoaded()
{
    return Forms::isLoaded<frmOpcodeMap>() ? Forms::frmOpcodeMap() : nullptr;
}

// F2 in a window, and the map once it is the active window; null if none came.
frmOpcodeMap *pressF2(QWidget *window)
{
    QTest::keyClick(window, Qt::Key_F2);
    frmOpcodeMap *map = mapIfLoaded();
    return map && QTest::qWaitForWindowActive(map) ? map : nullptr;
}

void buildShipped(const Fixture &fx)
{
    QString error;
    if (!buildShippedDatabase(fx.path(), &error))
        qFatal("cannot build the shipped database: %s", qPrintable(error));
}

QTableWidgetItem *cell(frmOpcodeMap *map, int opcode)
{
    return map->tblOpcodes()->item(opcode >> 4, opcode & 15);
}

// Clicks a cell, scrolled into view first as the user would scroll to it.
void clickOpcode(frmOpcodeMap *map, int opcode)
{
    map->tblOpcodes()->scrollToItem(cell(map, opcode));
    clickCell(map->tblOpcodes(), opcode >> 4, opcode & 15);
}

// The results window once it is active with exactly one record, else null.
frmSeek *oneRecordShown()
{
    frmSeek *seek = seekIfLoaded();
    if (!seek || !QTest::qWaitForWindowActive(seek))
        return nullptr;
    return seek->windowTitle() == countCaption(1) ? seek : nullptr;
}

QString formatShown(frmSeek *seek)
{
    return TextBox::text(seek->txtOperator(0));
}

void clickItem(QListWidget *list, int row)
{
    list->scrollToItem(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(row)).center());
}

} // namespace

class TestOpcodeMapWindow : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { resetProgram(); }

    void f2OpensOneMapAndEscClosesIt();
    void cellsHoldTheFormsAsText();
    void aCellOpensItsOneRecord();
    void aDecodedLineOpensItsRecord();
    void typedHexIsDecodedOrExplained();
    void brokenLineIsNamedUntilCorrected();
    void missingDatabaseOpensNoMap();
    void mapStaysOnTheScreen();
};

void TestOpcodeMapWindow::f2OpensOneMapAndEscClosesIt()
{
    Fixture fx;
    buildShipped(fx);
    frmMain *main = openMain();
    QPointer<frmOpcodeMap> map = pressF2(main);
    QVERIFY(map && map->isVisible());
    QVERIFY(map->windowTitle().contains(QStringLiteral("指令编码表")));
    const int loaded = int(Forms::loaded().size());

    // F2 again, from the main window and from the results window: the same
    // map comes to the front.
    main->activate();
    VERIFY_ACTIVATED(main);
    QCOMPARE(pressF2(main), map.data());
    frmSeek *seek = resultsAfterClick(main->Command1(2));
    QVERIFY(seek);
    QCOMPARE(pressF2(seek), map.data());
    QCOMPARE(int(Forms::loaded().size()), loaded + 1);

    // Esc closes the map alone; the results window opens it anew.
    QTest::keyClick(map, Qt::Key_Escape);
    QTRY_VERIFY(!map);
    QVERIFY(seek->isVisible() && main->isVisible());
    QVERIFY(!Forms::isLoaded<frmOpcodeMap>());
    seek->activate();
    VERIFY_ACTIVATED(seek);
    map = pressF2(seek);
    QVERIFY(map);
    QTest::mouseClick(map->Command1(), Qt::LeftButton);
    QTRY_VERIFY(!map);
    QVERIFY(fx.messages.isEmpty());
    QCOMPARE(fx.quitRequests, 0);
}

void TestOpcodeMapWindow::cellsHoldTheFormsAsText()
{
    Fixture fx;
    buildShipped(fx);
    frmOpcodeMap *map = pressF2(openMain());
    QVERIFY(map);
    QTableWidget *cells = map->tblOpcodes();
    QCOMPARE(cells->rowCount(), 16);
    QCOMPARE(cells->columnCount(), 16);
    for (int i = 0; i < 16; ++i) {
        const QString nibble = QString::number(i, 16).toUpper();
        QCOMPARE(cells->horizontalHeaderItem(i)->text(), nibble);
        QCOMPARE(cells->verticalHeaderItem(i)->text(), nibble);
    }
    int unused = 0;
    for (int op = 0; op < 256; ++op) {
        const QString text = cell(map, op)->text();
        QVERIFY2(!text.isEmpty(), qPrintable(QString::number(op, 16)));
        unused += text == QStringLiteral("未使用");
    }
    QCOMPARE(unused, 1);
    QCOMPARE(cell(map, 0xA5)->text(), QStringLiteral("未使用"));
    QCOMPARE(cell(map, 0xE5)->text(), QStringLiteral("MOV A,direct"));
    QCOMPARE(cell(map, 0xEB)->text(), QStringLiteral("MOV A,R3"));
    QCOMPARE(cell(map, 0xF7)->text(), QStringLiteral("MOV @R1,A"));
    QCOMPARE(cell(map, 0x61)->text(), QStringLiteral("AJMP addr11"));

    // Length and cycles where the pointer rests, and for a screen reader.
    const QString tip = cell(map, 0xE5)->toolTip();
    for (const char *part : {"E5H", "MOV A,direct", "数据传送类指令", "2 字节", "1 个机器周期"})
        QVERIFY2(tip.contains(QString::fromUtf8(part)), qPrintable(tip));
    QVERIFY(cell(map, 0xE5)->data(Qt::AccessibleTextRole).toString().contains("2 字节"));
    QVERIFY(cell(map, 0xA5)->toolTip().contains(QStringLiteral("A5H")));

    // The category's colour: each category its own, one colour within one.
    const QColor transfer = cell(map, 0xE5)->background().color();
    QCOMPARE(cell(map, 0xE8)->background().color(), transfer);
    QSet<QRgb> colours;
    for (int op : {0xE5, 0x24, 0x54, 0x02, 0xD3})
        colours.insert(cell(map, op)->background().color().rgb());
    QCOMPARE(colours.size(), 5);
    QVERIFY(map->lstProblems()->isHidden());
    QVERIFY2(map->lblSummary()->text().contains(QStringLiteral("255")),
             qPrintable(map->lblSummary()->text()));
}

void TestOpcodeMapWindow::aCellOpensItsOneRecord()
{
    Fixture fx;
    fx.create({{"MOV A,direct", kMove, "直接地址单元内容送累加器", "", "(A)←(direct)", 2, 1,
                "机器码：E5H direct"},
               {"N'OP", kControl, "空操作", "", "", 1, 1, "机器码：00H"},
               {"MOV A,Rn", kMove, "寄存器内容送累加器", "", "(A)←(Rn)", 1, 1,
                "机器码：11101rrr（E8H～EFH），rrr为寄存器号0～7。"},
               {"MOV A,Rn", kMove, "同一格式的第二条", "", "", 1, 1, "影响标志：P。"}});
    frmMain *main = openMain();
    frmOpcodeMap *map = pressF2(main);
    QVERIFY(map);

    clickOpcode(map, 0xE5);
    frmSeek *seek = oneRecordShown();
    QVERIFY(seek);
    QCOMPARE(formatShown(seek), QStringLiteral("MOV A,direct"));

    // A format with an apostrophe opens its record all the same.
    map->activate();
    VERIFY_ACTIVATED(map);
    clickOpcode(map, 0x00);
    QVERIFY(oneRecordShown());
    QCOMPARE(formatShown(seek), QStringLiteral("N'OP"));

    // Enter on the current cell; of two records of one format, the one the
    // line belongs to.
    map->activate();
    VERIFY_ACTIVATED(map);
    map->tblOpcodes()->setCurrentCell(0xE, 0xC);
    QTest::keyClick(map->tblOpcodes(), Qt::Key_Return);
    QVERIFY(oneRecordShown());
    QCOMPARE(formatShown(seek), QStringLiteral("MOV A,Rn"));
    QCOMPARE(TextBox::text(seek->txtOperator(2)), QStringLiteral("寄存器内容送累加器"));

    // The unused opcode opens nothing.
    seek->unload();
    QTRY_VERIFY(!seekIfLoaded());
    map->activate();
    clickOpcode(map, 0xA5);
    QCoreApplication::processEvents();
    QVERIFY(!seekIfLoaded());
    QVERIFY(fx.messages.isEmpty());
}

void TestOpcodeMapWindow::aDecodedLineOpensItsRecord()
{
    Fixture fx;
    buildShipped(fx);
    frmOpcodeMap *map = pressF2(openMain());
    QVERIFY(map);
    map->txtHex()->setFocus();
    QTest::keyClicks(map->txtHex(), QStringLiteral("85 30 40 A5 80 FE"));
    QListWidget *lines = map->lstDecoded();
    QCOMPARE(lines->count(), 3);
    QCOMPARE(lines->item(0)->text(), QStringLiteral("0000  85 30 40  MOV 40H,30H"));

    clickItem(lines, 0);
    frmSeek *seek = oneRecordShown();
    QVERIFY(seek);
    QCOMPARE(formatShown(seek), QStringLiteral("MOV direct,direct"));

    // The unused opcode's line opens nothing; Enter on a line opens its record.
    map->activate();
    VERIFY_ACTIVATED(map);
    seek->setWindowTitle(QString());
    clickItem(lines, 1);
    QCoreApplication::processEvents();
    QVERIFY(seek->windowTitle().isEmpty());
    lines->setCurrentRow(2);
    QTest::keyClick(lines, Qt::Key_Enter);
    QVERIFY(oneRecordShown());
    QCOMPARE(formatShown(seek), QStringLiteral("SJMP rel"));
}

void TestOpcodeMapWindow::typedHexIsDecodedOrExplained()
{
    Fixture fx;
    buildShipped(fx);
    frmOpcodeMap *map = pressF2(openMain());
    QVERIFY(map);
    QLineEdit *hex = map->txtHex();
    hex->setFocus();
    QTest::keyClicks(hex, QStringLiteral("0100: 80 FE 02 12"));
    QListWidget *lines = map->lstDecoded();
    QCOMPARE(lines->count(), 2);
    QCOMPARE(lines->item(0)->text(), QStringLiteral("0100  80 FE     SJMP 0100H"));
    QVERIFY(lines->item(1)->text().contains(QStringLiteral("指令不完整")));
    QVERIFY(map->lblHexNote()->text().contains(QStringLiteral("0100H")));

    QTest::keyClicks(hex, QStringLiteral(" G"));
    QCOMPARE(lines->count(), 0);
    QVERIFY2(map->lblHexNote()->text().contains(QStringLiteral("“G” 不是十六进制数")),
             qPrintable(map->lblHexNote()->text()));
    QVERIFY(fx.messages.isEmpty());

    // A thousand bytes decode whole, the last line where the run ends.
    hex->setText(QStringLiteral("00 ").repeated(999) + QStringLiteral("22"));
    QCOMPARE(lines->count(), 1000);
    QCOMPARE(lines->item(999)->text(), QStringLiteral("03E7  22        RET"));
}

void TestOpcodeMapWindow::brokenLineIsNamedUntilCorrected()
{
    Fixture fx;
    fx.create({{"MOV A,direct", kMove, "直接地址单元内容送累加器", "", "", 2, 1,
                "机器码：E5H dirct\n影响标志：P。"},
               {"NOP", kControl, "空操作", "", "", 1, 1, "机器码：00H"}});
    frmMain *main = openMain();
    QPointer<frmOpcodeMap> map = pressF2(main);
    QVERIFY(map);
    QCOMPARE(cell(map, 0xE5)->text(), QStringLiteral("未使用"));
    QListWidget *problems = map->lstProblems();
    QVERIFY(problems->isVisible());
    QCOMPARE(problems->count(), 1);
    const QString named = problems->item(0)->text();
    QVERIFY2(named.contains(QStringLiteral("未能识别")) && named.contains("MOV A,direct"),
             qPrintable(named));

    // The named record opens, to be corrected.
    clickItem(problems, 0);
    frmSeek *seek = oneRecordShown();
    QVERIFY(seek);
    QCOMPARE(formatShown(seek), QStringLiteral("MOV A,direct"));

    fx.exec(QStringLiteral("UPDATE Main SET USE_DIRECTION='机器码：E5H direct' "
                           "WHERE FORMAT='MOV A,direct'"));
    // Open, the map keeps what it read; opened again, it reads the correction.
    QCOMPARE(pressF2(seek), map.data());
    QCOMPARE(cell(map, 0xE5)->text(), QStringLiteral("未使用"));
    map->unload();
    QTRY_VERIFY(!map);
    seek->activate();
    VERIFY_ACTIVATED(seek);
    map = pressF2(seek);
    QVERIFY(map);
    QCOMPARE(cell(map, 0xE5)->text(), QStringLiteral("MOV A,direct"));
    QCOMPARE(map->lstProblems()->count(), 0);
    QVERIFY(map->lstProblems()->isHidden());
}

void TestOpcodeMapWindow::missingDatabaseOpensNoMap()
{
    Fixture fx; // no Main.mdb
    frmMain *main = openMain();
    QTest::keyClick(main, Qt::Key_F2);
    QCOMPARE(fx.messages.size(), 1);
    QVERIFY2(fx.messages[0].contains(QStringLiteral("指令编码表")) &&
                 fx.messages[0].contains(QStringLiteral("Main.mdb")),
             qPrintable(fx.messages[0]));
    QVERIFY(!Forms::isLoaded<frmOpcodeMap>());
    QVERIFY(!QFile::exists(fx.path()));
}

void TestOpcodeMapWindow::mapStaysOnTheScreen()
{
    Fixture fx;
    buildShipped(fx);
    frmOpcodeMap *map = pressF2(openMain());
    QVERIFY(map);
    const QRect screen = map->screen()->availableGeometry();
    QVERIFY2(screen.contains(map->frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(map->frameGeometry().x())
                            .arg(map->frameGeometry().y())
                            .arg(map->frameGeometry().width())
                            .arg(map->frameGeometry().height())));
    // What does not fit scrolls: every cell can be brought into view.
    QTableWidget *cells = map->tblOpcodes();
    cells->scrollToItem(cell(map, 0xFF));
    QVERIFY(cells->viewport()->rect().contains(cells->visualItemRect(cell(map, 0xFF))));
}

QTEST_MAIN(TestOpcodeMapWindow)
#include "tst_opcodemap_window.moc"
