#include "support/Fixture.h"
#include "support/Holder.h"
#include "support/Lookup.h"
#include "support/Wine.h"
#include "support/WriteProtection.h"
#include "ui/editing/frmAddCmd.h"
#include "ui/editing/frmDispType.h"
#include "ui/framework/BoundRecordView.h"
#include "ui/framework/DataGrid.h"
#include "ui/framework/Forms.h"
#include "ui/framework/TextBox.h"
#include "ui/framework/Twips.h"
#include "ui/framework/mdlMain.h"
#include "ui/lookup/RunQuery.h"
#include "ui/lookup/frmMain.h"
#include "ui/lookup/frmSeek.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

QString box(frmSeek *seek, int i)
{
    return TextBox::text(seek->txtOperator(i));
}

bool unlocked(frmSeek *seek, int i)
{
    return !seek->Data1()->isLocked(seek->txtOperator(i));
}

// Runs a query into the results window as the main window does, and waits for its activation.
frmSeek *query(const QString &sql)
{
    RunQuery(sql);
    frmSeek *seek = Forms::frmSeek();
    if (!QTest::qWaitForWindowActive(seek))
        qWarning("results window not active");
    return seek;
}

// A real double-click (press, release, press, double-click, release) on the window.
void doubleClick(QWidget *window, QPoint at)
{
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
}

// Puts the focus into a box as a click would, and waits until the window has it
// back from a list window that the focus may have opened.
void focusBox(frmSeek *seek, int i)
{
    seek->txtOperator(i)->setFocus();
    QTRY_VERIFY(seek->isActiveWindow());
    QTRY_COMPARE(QApplication::focusWidget(), seek->txtOperator(i));
}

// Relative luminance and contrast ratio as the web's accessibility guidelines
// define them: 4.5:1 is the least for text to read easily.
double luminance(QColor c)
{
    auto channel = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(QColor a, QColor b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPoint background(frmSeek *seek)
{
    const QPoint at = Twips::point(60, 3000);
    return seek->childAt(at) ? QPoint(-1, -1) : at;
}

} // namespace

class TestEditMode : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { resetProgram(); }
    void doubleClickOnBackgroundSwitchesTheMode();
    void doubleClickOnAControlDoesNotSwitch();
    void categoryFieldOpensTheListOnlyInEditMode();
    void disabledListStaysLegible();
    void typedCodeBecomesItsNameAndIsStored();
    void enterInAMultiLineBoxLeavesALineBreak();
    void newQueryKeepsTheModeAndTheSavedCaption();
    void editsAreWrittenOnRowChangeAndOnClose();
    void refusedNumberKeepsTheWindowOpen();
    void noRecordMeansNoTyping();
    void readOnlyFileRefusesTheEditMode_data();
    void readOnlyFileRefusesTheEditMode();
    void contextMenuLeavesTheSelectionAlone();
    void returnFromAMessageIsNoActivation();
    void heldFileIsReportedOncePerAction();
    void gridShowsAWrittenBackEdit();
};

void TestEditMode::doubleClickOnBackgroundSwitchesTheMode()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    frmSeek *seek = query("SELECT * FROM Main WHERE BYTE_NUMBER=1");
    const QPoint at = background(seek);
    QVERIFY(at.x() >= 0);
    QCOMPARE(seek->windowTitle(), countCaption(6));
    doubleClick(seek, at);
    for (int i = 0; i < 8; ++i)
        QVERIFY(unlocked(seek, i));
    QCOMPARE(seek->windowTitle(), QStringLiteral("修改状态"));
    QCOMPARE(QApplication::focusWidget(), seek->txtOperator(0));
    auto *format = static_cast<QLineEdit *>(seek->txtOperator(0));
    QCOMPARE(format->selectedText(), format->text());
    doubleClick(seek, at);
    for (int i = 0; i < 8; ++i)
        QVERIFY(!unlocked(seek, i));
    QCOMPARE(seek->windowTitle(), countCaption(6));
    QCOMPARE(QApplication::focusWidget(), seek->txtOperator(0));
}

void TestEditMode::doubleClickOnAControlDoesNotSwitch()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    frmSeek *seek = query("SELECT * FROM Main");
    auto *label = seek->findChild<QLabel *>("lblOperator(3)");
    QVERIFY(label);
    doubleClick(seek, label->geometry().center());
    doubleClick(seek, seek->txtOperator(2)->geometry().center());
    QVERIFY(!unlocked(seek, 0));
    QCOMPARE(seek->windowTitle(), countCaption(12));
}

void TestEditMode::categoryFieldOpensTheListOnlyInEditMode()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    frmSeek *seek = query("SELECT * FROM Main WHERE BYTE_NUMBER=2");
    // Normal state: no list.
    seek->txtOperator(0)->setFocus();
    QTest::keyClick(seek->txtOperator(0), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), seek->txtOperator(1));
    QVERIFY(!blnTypeListOpen);

    doubleClick(seek, background(seek));
    QTest::keyClick(seek->txtOperator(0), Qt::Key_Tab);
    QVERIFY(blnTypeListOpen);
    frmDispType *list = Forms::frmDispType();
    QVERIFY(list->isVisible());
    QVERIFY(!list->List1()->isEnabled());
    QCOMPARE(list->List1()->count(), 6);
    QCOMPARE(list->List1()->item(0)->text(), QStringLiteral("SC | 数据传送类指令"));
    QTRY_VERIFY(seek->isActiveWindow());
    QTRY_COMPARE(QApplication::focusWidget(), seek->txtOperator(1));
    QCOMPARE(seek->windowTitle(), countCaption(2)); // the activation put the count back
    auto *category = static_cast<QLineEdit *>(seek->txtOperator(1));
    QCOMPARE(category->selectedText(), category->text());
    QVERIFY(unlocked(seek, 0));
    // The list stands beside where the add-instruction window is (loaded hidden for that).
    QVERIFY(Forms::isLoaded<frmAddCmd>());
    frmAddCmd *add = Forms::frmAddCmd();
    QVERIFY(!add->isVisible());
    QCOMPARE(list->frameGeometry().top(), add->frameGeometry().top() + Twips::toPx(345));
    // On to the name box: the list goes.
    QTest::keyClick(seek->txtOperator(1), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), seek->txtOperator(2));
    QVERIFY(!blnTypeListOpen);
    QVERIFY(!Forms::isLoaded<frmDispType>());
}

// Opened for the edit mode the list takes no click, but its lines read as
// easily as text should: from the colours it is drawn with, and on the screen.
void TestEditMode::disabledListStaysLegible()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    frmSeek *seek = query("SELECT * FROM Main WHERE BYTE_NUMBER=2");
    doubleClick(seek, background(seek));
    focusBox(seek, 1);
    QVERIFY(blnTypeListOpen);
    QListWidget *lines = Forms::frmDispType()->List1();
    QVERIFY(!lines->isEnabled());
    const QPalette p = lines->palette();
    const double drawn = contrast(p.color(QPalette::Disabled, QPalette::Text),
                                  p.color(QPalette::Disabled, QPalette::Base));
    QVERIFY2(drawn >= 4.5, qPrintable(QString::number(drawn)));

    // What the screen shows: the darkest point of the lines against the ground.
    const QImage shot = lines->grab().toImage();
    const QColor ground = shot.pixelColor(shot.width() - 8, shot.height() - 8);
    QCOMPARE(ground, QColor(149, 183, 200));
    QColor darkest = ground;
    const QRect firstLine = lines->visualItemRect(lines->item(0));
    for (int y = firstLine.top(); y <= firstLine.bottom(); ++y)
        for (int x = firstLine.left(); x <= firstLine.right(); ++x)
            if (luminance(shot.pixelColor(x, y)) < luminance(darkest))
                darkest = shot.pixelColor(x, y);
    QVERIFY2(contrast(darkest, ground) >= 4.5, qPrintable(QStringLiteral("%1 on %2: %3")
                                                              .arg(darkest.name(), ground.name())
                                                              .arg(contrast(darkest, ground))));

    // Still disabled: a click on a line selects nothing and changes nothing.
    const QString category = box(seek, 1);
    QTest::mouseClick(lines->viewport(), Qt::LeftButton, {}, firstLine.center());
    QVERIFY(lines->selectedItems().isEmpty());
    QVERIFY(!Forms::frmAddCmd()->isVisible());
    QCOMPARE(box(seek, 1), category);
}

void TestEditMode::typedCodeBecomesItsNameAndIsStored()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    frmSeek *seek = query("SELECT * FROM Main WHERE CMD_TYPE='伪操作类指令'");
    doubleClick(seek, background(seek));
    auto *category = static_cast<QLineEdit *>(seek->txtOperator(1));
    focusBox(seek, 1);
    QVERIFY(blnTypeListOpen);
    category->setText(QStringLiteral("  kz "));
    focusBox(seek, 2);
    QCOMPARE(category->text(), QStringLiteral("控制转移类指令"));
    // An unknown code, or one with an apostrophe, stays as typed.
    focusBox(seek, 1);
    category->setText(QStringLiteral("K'"));
    focusBox(seek, 2);
    QCOMPARE(category->text(), QStringLiteral("K'"));
    focusBox(seek, 1);
    category->setText(QStringLiteral("sy"));
    focusBox(seek, 0);
    QCOMPARE(category->text(), QStringLiteral("算术运算类指令"));
    QVERIFY(seek->Data1()->moveNext());
    // The add-instruction window that the list's placement loaded holds the file
    // until it goes; read the file once every window is closed.
    QVERIFY(Forms::isLoaded<frmAddCmd>());
    resetProgram();
    QCOMPARE(fx.column("SELECT CMD_TYPE FROM Main WHERE FORMAT='ORG'").value(0),
             QStringLiteral("算术运算类指令"));
    QVERIFY(fx.messages.isEmpty());
}

void TestEditMode::enterInAMultiLineBoxLeavesALineBreak()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    frmSeek *seek = query("SELECT * FROM Main WHERE BYTE_NUMBER=3");
    doubleClick(seek, background(seek));
    auto *function = static_cast<QPlainTextEdit *>(seek->txtOperator(3));
    function->setFocus();
    QTextCursor c = function->textCursor();
    c.setPosition(0);
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    function->setTextCursor(c);
    QTest::keyClick(function, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), seek->txtOperator(4));
    QCOMPARE(function->toPlainText(), QStringLiteral("\n"));
    // Single-line boxes keep their text.
    QTest::keyClick(seek->txtOperator(4), Qt::Key_Return);
    QCOMPARE(box(seek, 4), QStringLiteral("(DPTR)←#data16"));
}

void TestEditMode::newQueryKeepsTheModeAndTheSavedCaption()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    frmSeek *seek = query("SELECT * FROM Main WHERE BYTE_NUMBER=1");
    doubleClick(seek, background(seek));
    QCOMPARE(seek->windowTitle(), QStringLiteral("修改状态"));
    seek = query("SELECT * FROM Main WHERE BYTE_NUMBER=3");
    QVERIFY(unlocked(seek, 0));
    QCOMPARE(seek->windowTitle(), countCaption(2));
    doubleClick(seek, background(seek));
    QVERIFY(!unlocked(seek, 0));
    QCOMPARE(seek->windowTitle(), countCaption(6)); // the caption of when the mode was entered
}

void TestEditMode::editsAreWrittenOnRowChangeAndOnClose()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    frmSeek *seek = query("SELECT * FROM Main WHERE MACHINE_CYCLE=2");
    doubleClick(seek, background(seek));
    auto *name = static_cast<QLineEdit *>(seek->txtOperator(2));
    name->setFocus();
    name->setText(QStringLiteral("十六位数送DPTR"));
    DataGrid *grid = seek->DBGrid1();
    clickCell(grid, 1);
    QCOMPARE(box(seek, 0), QStringLiteral("MOVX A,@DPTR"));
    QVERIFY(unlocked(seek, 0));
    QCOMPARE(fx.count("NAME='十六位数送DPTR'"), 1);
    name->setText(QStringLiteral("读外部RAM"));
    QTest::keyClick(seek, Qt::Key_Escape);
    QVERIFY(!Forms::isLoaded<frmSeek>());
    QCOMPARE(fx.count("NAME='读外部RAM' AND FORMAT='MOVX A,@DPTR'"), 1);
    // Opened again, it starts locked.
    seek = query("SELECT * FROM Main");
    QVERIFY(!unlocked(seek, 0));
}

void TestEditMode::refusedNumberKeepsTheWindowOpen()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    frmSeek *seek = query("SELECT * FROM Main WHERE BYTE_NUMBER=2");
    doubleClick(seek, background(seek));
    auto *bytes = static_cast<QLineEdit *>(seek->txtOperator(5));
    auto *name = static_cast<QLineEdit *>(seek->txtOperator(2));
    name->setText(QStringLiteral("改过的名称"));
    bytes->setText(QStringLiteral("二"));
    QTest::keyClick(seek, Qt::Key_Escape);
    QVERIFY(Forms::isLoaded<frmSeek>());
    QVERIFY(seek->isVisible());
    QCOMPARE(fx.messages.size(), 1);
    QVERIFY(fx.messages[0].contains(QStringLiteral("字节数")));
    QCOMPARE(bytes->text(), QStringLiteral("二"));
    QCOMPARE(name->text(), QStringLiteral("改过的名称"));
    // Another row is refused the same way, and the grid stays on the record.
    DataGrid *grid = seek->DBGrid1();
    clickCell(grid, 1);
    QCOMPARE(fx.messages.size(), 2);
    QCOMPARE(grid->currentIndex().row(), 0);
    QCOMPARE(box(seek, 0), QStringLiteral("MOV A,#data"));
    // Leaving the edit mode is refused too: the boxes stay open for the correction.
    doubleClick(seek, background(seek));
    QCOMPARE(fx.messages.size(), 3);
    QVERIFY(!bytes->isReadOnly());
    QCOMPARE(seek->windowTitle(), QStringLiteral("修改状态"));
    bytes->setText(QStringLiteral("2"));
    doubleClick(seek, background(seek));
    QVERIFY(bytes->isReadOnly());
    QCOMPARE(fx.count("NAME='改过的名称'"), 1); // written when the mode was left
    seek->close();
    QVERIFY(!Forms::isLoaded<frmSeek>());
    QCOMPARE(fx.messages.size(), 3);
}

void TestEditMode::noRecordMeansNoTyping()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    frmSeek *seek = query("SELECT * FROM Main WHERE BYTE_NUMBER=9");
    QCOMPARE(seek->windowTitle(), countCaption(0));
    doubleClick(seek, background(seek));
    QVERIFY(unlocked(seek, 0));
    QTest::keyClicks(seek->txtOperator(0), QStringLiteral("MOV"));
    QCOMPARE(box(seek, 0), QString());
    QTest::keyClick(seek, Qt::Key_Escape);
    QVERIFY(!Forms::isLoaded<frmSeek>());
    QVERIFY(fx.messages.isEmpty());
}

void TestEditMode::readOnlyFileRefusesTheEditMode_data()
{
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("said");
    QTest::newRow("write-protected file") << false << QStringLiteral("是只读的");
    QTest::newRow("folder that takes no journal") << true << QStringLiteral("文件夹不允许写入");
}

// Where the file in use cannot be written (a read-only install whose copy for
// the user could not be made), asking for the edit mode says so at once and
// leaves the boxes locked: nothing is typed that could not be kept.
void TestEditMode::readOnlyFileRefusesTheEditMode()
{
    QFETCH(bool, folder);
    QFETCH(QString, said);
    Fixture fx;
    fx.create(Fixture::sampleRows());
    WriteProtection protection;
    if (!protection.apply(folder ? fx.dir() : fx.path()))
        QSKIP("this file system cannot write-protect a file against its owner");
    fx.blockUserCopy();
    frmSeek *seek = query("SELECT * FROM Main WHERE BYTE_NUMBER=2");
    QCOMPARE(seek->windowTitle(), countCaption(2));
    for (int ask = 1; ask <= 2; ++ask) {
        doubleClick(seek, background(seek));
        QCOMPARE(fx.messages.size(), ask);
        QVERIFY2(fx.messages[0].contains(said) &&
                     fx.messages[0].contains(QDir::toNativeSeparators(fx.path())),
                 qPrintable(fx.messages[0]));
        QVERIFY(!seek->isEditMode());
        for (int i = 0; i < 8; ++i)
            QVERIFY(!unlocked(seek, i));
        QCOMPARE(seek->windowTitle(), countCaption(2));
    }
    QVERIFY(!Forms::isLoaded<frmDispType>());
}

// A context menu takes the focus for a moment; copying or pasting through it
// works on the selection the user made, so the focus rules must not run.
void TestEditMode::contextMenuLeavesTheSelectionAlone()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    frmSeek *seek = query("SELECT * FROM Main WHERE BYTE_NUMBER=2");
    doubleClick(seek, background(seek));
    for (int i : {0, 1}) {
        auto *line = static_cast<QLineEdit *>(seek->txtOperator(i));
        line->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(line));
        line->setSelection(1, 2);
        const QString chosen = line->selectedText();
        QFocusEvent out(QEvent::FocusOut, Qt::PopupFocusReason);
        QApplication::sendEvent(line, &out);
        QFocusEvent in(QEvent::FocusIn, Qt::PopupFocusReason);
        QApplication::sendEvent(line, &in);
        QCOMPARE(line->selectedText(), chosen);
    }
}

// Some window managers hand the activation to the main window when a message
// box closes; the message then gives it back to the results window, which must
// not take that for an activation (its caption would lose "修改状态").
void TestEditMode::returnFromAMessageIsNoActivation()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    Forms::frmMain()->showForm();
    VERIFY_ACTIVATED(Forms::frmMain());
    frmSeek *seek = query("SELECT * FROM Main WHERE BYTE_NUMBER=2");
    doubleClick(seek, background(seek));
    QCOMPARE(seek->windowTitle(), QStringLiteral("修改状态"));
    fx.showMessagesAsBoxes(Forms::frmMain());
    auto *bytes = static_cast<QLineEdit *>(seek->txtOperator(5));
    bytes->setText(QStringLiteral("abc"));
    DataGrid *grid = seek->DBGrid1();
    clickCell(grid, 1);
    QCOMPARE(fx.messages.size(), 1);
    VERIFY_ACTIVATED(seek);
    QCoreApplication::processEvents();
    QCOMPARE(seek->windowTitle(), QStringLiteral("修改状态"));
    // A move of the user's own back to the window still counts.
    bytes->setText(QStringLiteral("2"));
    Forms::frmMain()->activateWindow();
    VERIFY_ACTIVATED(Forms::frmMain());
    seek->activateWindow();
    VERIFY_ACTIVATED(seek);
    QTRY_COMPARE(seek->windowTitle(), countCaption(2));
    QCOMPARE(fx.messages.size(), 1);
}

// The focus on the category field meets a held file several times over: the
// list window reading its codes, the list's first record, the lookup of the code
// when the field loses the focus to the list. The user hears of it once.
void TestEditMode::heldFileIsReportedOncePerAction()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    frmSeek *seek = query("SELECT * FROM Main WHERE BYTE_NUMBER=2");
    doubleClick(seek, background(seek));
    QVERIFY(unlocked(seek, 1));
    Holder holder;
    QVERIFY(holder.hold(fx.path()));

    seek->txtOperator(1)->setFocus();
    QTRY_VERIFY(seek->isActiveWindow());
    QCOMPARE(fx.messages.size(), 1);
    QVERIFY2(fx.messages[0].contains(QStringLiteral("占用")), qPrintable(fx.messages[0]));
    QVERIFY(Forms::isLoaded<frmDispType>());
    QCOMPARE(Forms::frmDispType()->List1()->count(), 0);
    // The list's view still owes its codes; the add window it was placed by holds nothing.
    QVERIFY(Forms::frmDispType()->Data1()->owesOpen());
    QVERIFY(Forms::frmAddCmd()->Data1()->owesOpen());

    QVERIFY(holder.release());
    // The next focus on the field, the file free again, lists every code.
    focusBox(seek, 2);
    QVERIFY(!Forms::isLoaded<frmDispType>());
    focusBox(seek, 1);
    QCOMPARE(Forms::frmDispType()->List1()->count(), 6);
    QCOMPARE(fx.messages.size(), 1);
}

// Grid and boxes read the same records: an edit written back from the boxes
// shows in the grid's row at once.
void TestEditMode::gridShowsAWrittenBackEdit()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    frmSeek *seek = query("SELECT * FROM Main WHERE BYTE_NUMBER=2");
    doubleClick(seek, background(seek));
    static_cast<QLineEdit *>(seek->txtOperator(2))->setText(QStringLiteral("新的名称"));
    DataGrid *grid = seek->DBGrid1();
    clickCell(grid, 1);
    QCOMPARE(grid->currentIndex().row(), 1);
    QCOMPARE(grid->model()->index(0, 1).data().toString(), QStringLiteral("新的名称"));
    QCOMPARE(fx.count("NAME='新的名称'"), 1);
    QVERIFY(fx.messages.isEmpty());
}

QTEST_MAIN(TestEditMode)
#include "tst_editmode.moc"
