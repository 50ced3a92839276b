#include "data/engine/Database.h"
#include "data/engine/Statement.h"
#include "support/Fixture.h"
#include "support/Holder.h"
#include "support/Wine.h"
#include "support/WriteProtection.h"
#include "ui/editing/CategoryList.h"
#include "ui/editing/frmAddCmd.h"
#include "ui/editing/frmDispType.h"
#include "ui/framework/BoundRecordView.h"
#include "ui/framework/Forms.h"
#include "ui/framework/TextBox.h"
#include "ui/framework/Twips.h"
#include "ui/framework/mdlMain.h"
#include "ui/lookup/frmMain.h"

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

const QString kTransfer = QStringLiteral("数据传送类指令");
const QString kArith = QStringLiteral("算术运算类指令");
const QString kLogic = QStringLiteral("逻辑运算及移位类指令");
const QString kControl = QStringLiteral("控制转移类指令");
const QString kBoolean = QStringLiteral("布尔变量操作类指令");
const QString kPseudo = QStringLiteral("伪操作类指令");

frmAddCmd *add()
{
    return Forms::frmAddCmd();
}
QWidget *box(int i)
{
    return add()->txtOperator(i);
}
QString text(int i)
{
    return TextBox::text(box(i));
}
QPushButton *button(int i)
{
    return add()->Command1(i);
}
QLineEdit *category()
{
    return add()->categoryField();
}

QString selectedText(QWidget *w)
{
    return TextBox::selectedText(w);
}

bool isReadOnly(QWidget *w)
{
    return TextBox::isReadOnly(w);
}

// Text as a Chinese input method hands it to the box.
void commit(QWidget *w, const QString &t)
{
    QInputMethodEvent e;
    e.setCommitString(t);
    QApplication::sendEvent(w, &e);
}

// Replaces the whole text of the focused box as a user does: select all, then type.
void retype(QWidget *w, const QString &t)
{
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_Delete);
    commit(w, t);
}

QToolButton *navButton(const char *name)
{
    return add()->Data1()->findChild<QToolButton *>(QLatin1String(name));
}

QListWidget *listBox()
{
    return Forms::frmDispType()->List1();
}

QStringList listLines()
{
    QStringList out;
    for (int i = 0; i < listBox()->count(); ++i)
        out << listBox()->item(i)->text();
    return out;
}

QPoint lineCentre(int row)
{
    return listBox()->visualItemRect(listBox()->item(row)).center();
}

// A real double click (press, release, double-click press, release) on a line.
void doubleClickLine(int row)
{
    QWidget *viewport = listBox()->viewport();
    QWindow *window = viewport->window()->windowHandle();
    const QPoint at = viewport->mapTo(viewport->window(), lineCentre(row));
    QTest::mouseDClick(window, Qt::LeftButton, {}, at);
}

// While the add window is open it holds the file exclusively, so what has been
// written is read back through the program's own connection; once the window is
// closed the fixture's separate connection reads the file itself.
QStringList stored(const QString &sql)
{
    QStringList out;
    Statement st(Database::instance().handle(), sql.toUtf8());
    if (!st.isPrepared())
        qFatal("query failed: %s", qPrintable(st.errorMessage()));
    while (st.step())
        out.append(st.columnText(0));
    return out;
}

QString storedValue(const QString &sql)
{
    return stored(sql).value(0);
}

int storedCount(const QString &where = QString())
{
    return storedValue("SELECT count(*) FROM Main" +
                       (where.isEmpty() ? QString() : " WHERE " + where))
        .toInt();
}

void destroyUnloadedWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

// Opens the add-instruction window as the main window's add button does and
// waits until it is the active window, with the focus in the format box.
#define OPEN_ADD_WINDOW()                                                                          \
    do {                                                                                           \
        add()->showForm();                                                                         \
        VERIFY_ACTIVATED(add());                                                                   \
        QTRY_COMPARE(QApplication::focusWidget(), box(0));                                         \
    } while (0)

// Counts the activations of a window, so that a test can wait until the list
// window has taken the activation and handed it back.
class ActivationCount : public QObject
{
    Q_OBJECT
public:
    explicit ActivationCount(QWidget *window) : QObject(window)
    {
        window->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate)
            ++count;
        return false;
    }
};

int activations(QWidget *window)
{
    auto *counter = window->findChild<ActivationCount *>();
    if (!counter)
        counter = new ActivationCount(window);
    return counter->count;
}

// Puts the focus into the category field by Tab and waits until the list window,
// shown by that, has handed the activation back.
#define ENTER_CATEGORY_FIELD()                                                                     \
    do {                                                                                           \
        box(0)->setFocus();                                                                        \
        QTRY_COMPARE(QApplication::focusWidget(), box(0));                                         \
        const int before = activations(add());                                                     \
        QTest::keyClick(box(0), Qt::Key_Tab);                                                      \
        QVERIFY(Forms::isLoaded<frmDispType>());                                                   \
        QTRY_VERIFY(activations(add()) > before);                                                  \
        QTRY_VERIFY(add()->isActiveWindow());                                                      \
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(category()));                 \
    } while (0)

class TestEditing : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { resetProgram(); }

    // The add-instruction window
    void controlsStandAsDesigned();
    void openingShowsTheFirstRecordWithItsCount();
    void tabLeadsThroughTheBoxesToTheButtons();
    void enteredBoxSelectsFromTheCaretToTheEnd_data();
    void enteredBoxSelectsFromTheCaretToTheEnd();
    void selectionStartSurvivesLeavingTheBox();
    void longTextsAreShownAndWrittenBackWhole();
    void addAppendsEmptyRecordsAndEditsStayWithTheirRecord();
    void deleteRemovesTheCurrentRecordAtOnce();
    void enterMovesOnAndLineBreaksStayInMultiLineBoxes();
    void returnWritesBackAndShowsTheMainWindow_data();
    void returnWritesBackAndShowsTheMainWindow();
    void returnBringsBackAClosedMainWindow();
    void closingWithTheFocusInTheCategoryFieldLetsGoOfTheFile();
    void listOutlivesTheAddWindow();

    // The category code list
    void listStandsBesideTheWindowWithEveryCode();
    void clickOnALineHandsTheFocusBackAndWritesNothing();
    void doubleClickWritesTheCategoryName();
    void typedCodeBecomesItsName_data();
    void typedCodeBecomesItsName();
    void lookupWithoutAListLoadsItHidden();
    void closedListOpensAgainAtTheNextFocus();
    void listForTheResultsWindowStandsWhereTheAddWindowWillAppear();

    // Faulty inputs
    void emptyCommandTypeGivesAnEmptyListAndNoReplacement();
    void deleteOnAnEmptyTableDoesNothing();
    void boxesTakeNoTextWithoutACurrentRecord();
    void refusedNumberKeepsTheWindowAndEveryText_data();
    void refusedNumberKeepsTheWindowAndEveryText();
    void anotherProgramCannotWriteWhileTheWindowIsOpen();
    void readOnlyFileOpensNoAddWindow();
    void missingCodeTableIsOneMessageAndTheProgramEnds();
};

void TestEditing::controlsStandAsDesigned()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    OPEN_ADD_WINDOW();
    QCOMPARE(add()->windowTitle(), QStringLiteral("新增指令窗口(ESC可直接返回)"));
    QCOMPARE(add()->size(), Twips::size(8460, 5220));
    QVERIFY(add()->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(add()->windowFlags() & Qt::Tool); // no taskbar entry

    struct Expected
    {
        const char *name;
        QString caption; // label or button text
        int left, top, width, height;
    };
    const Expected controls[] = {
        {"txtOperator(0)", {}, 1230, 150, 4875, 345},
        {"txtOperator(1)", {}, 7200, 150, 1155, 345},
        {"txtOperator(2)", {}, 1230, 678, 7125, 345},
        {"txtOperator(3)", {}, 1230, 1206, 7125, 1035},
        {"txtOperator(4)", {}, 1230, 2424, 7125, 345},
        {"txtOperator(5)", {}, 1230, 2952, 2955, 345},
        {"txtOperator(6)", {}, 5400, 2952, 2955, 345},
        {"txtOperator(7)", {}, 1230, 3480, 7125, 1035},
        {"Command1(0)", QStringLiteral("增  加(&A)"), 3960, 4680, 1305, 405},
        {"Command1(1)", QStringLiteral("删  除(&D)"), 5520, 4680, 1305, 405},
        {"Command1(2)", QStringLiteral("返  回(&R)"), 7080, 4680, 1305, 405},
        {"Data1", {}, 60, 4680, 3795, 405},
        {"lblOperator(0)", QStringLiteral("指令格式："), 240, 232, 0, 0},
        {"lblOperator(7)", QStringLiteral("所属类别："), 6270, 232, 0, 0},
        {"lblOperator(1)", QStringLiteral("指令名称："), 240, 760, 0, 0},
        {"lblOperator(2)", QStringLiteral("指令功能："), 240, 1206, 0, 0},
        {"lblOperator(3)", QStringLiteral("操作内容："), 240, 2506, 0, 0},
        {"lblOperator(4)", QStringLiteral("字节数："), 420, 3034, 0, 0},
        {"lblOperator(5)", QStringLiteral("周期数："), 4590, 3034, 0, 0},
        {"lblOperator(6)", QStringLiteral("使用说明："), 240, 3480, 0, 0},
    };
    for (const Expected &c : controls) {
        auto *w = add()->findChild<QWidget *>(QLatin1String(c.name));
        QVERIFY2(w, c.name);
        QVERIFY2(w->isVisible(), c.name);
        if (c.width) {
            QCOMPARE(w->geometry(), Twips::rect(c.left, c.top, c.width, c.height));
        } else { // labels size themselves to their text
            QCOMPARE(w->pos(), Twips::point(c.left, c.top));
            QCOMPARE(w->size(), w->sizeHint());
        }
        if (auto *l = qobject_cast<QLabel *>(w))
            QCOMPARE(l->text(), c.caption);
        if (auto *b = qobject_cast<QPushButton *>(w))
            QCOMPARE(b->text(), c.caption);
    }
    for (int i = 0; i < 8; ++i) {
        // Drawn in the face that stands for 宋体 here.
        QCOMPARE(QFontInfo(box(i)->font()).family(),
                 QFontInfo(QFont(QStringLiteral("宋体"))).family());
        QCOMPARE(box(i)->font().pointSizeF(), 10.5);
        QCOMPARE(box(i)->palette().color(QPalette::Text), QColor(0, 0, 255));
        QCOMPARE(qobject_cast<QPlainTextEdit *>(box(i)) != nullptr, i == 3 || i == 7);
        QVERIFY(!isReadOnly(box(i)));
    }
    QCOMPARE(add()->Data1()->focusPolicy(), Qt::NoFocus);
}

void TestEditing::openingShowsTheFirstRecordWithItsCount()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    OPEN_ADD_WINDOW();
    QCOMPARE(add()->Data1()->caption(), QStringLiteral("共 12条记录"));
    QCOMPARE(text(0), QStringLiteral("MOV A,Rn"));
    QCOMPARE(selectedText(box(0)), QStringLiteral("MOV A,Rn"));
    QCOMPARE(text(5), QStringLiteral("1"));
    // The category field's tooltip is its text at the activation...
    QCOMPARE(category()->toolTip(), kTransfer);
    // ...and stays so while the records change, until the next activation.
    QTest::mouseClick(navButton("last"), Qt::LeftButton);
    QCOMPARE(text(0), QStringLiteral("DB"));
    QCOMPARE(add()->Data1()->caption(), QStringLiteral("共 12条记录"));
    QCOMPARE(category()->toolTip(), kTransfer);
    Forms::frmMain()->showForm();
    VERIFY_ACTIVATED(Forms::frmMain());
    add()->activate();
    VERIFY_ACTIVATED(add());
    QCOMPARE(category()->toolTip(), kPseudo);
    QVERIFY(fx.messages.isEmpty());
}

void TestEditing::tabLeadsThroughTheBoxesToTheButtons()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    OPEN_ADD_WINDOW();
    const QList<QWidget *> order = {box(1), box(2),    box(3),    box(4),    box(5), box(6),
                                    box(7), button(0), button(1), button(2), box(0)};
    for (QWidget *next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(add()->isActiveWindow());
        QTRY_COMPARE(QApplication::focusWidget(), next);
        // The list stands open exactly while the category field has the focus.
        QCOMPARE(blnTypeListOpen, next == box(1));
        if (next != box(0) && qobject_cast<QPushButton *>(next) == nullptr)
            QCOMPARE(selectedText(next), text(order.indexOf(next) + 1)); // caret was at the start
    }
    QVERIFY(fx.messages.isEmpty());
    QCOMPARE(storedCount(), 12); // Tab presses nothing
}

void TestEditing::enteredBoxSelectsFromTheCaretToTheEnd_data()
{
    QTest::addColumn<int>("caret"); // -1: at the end
    QTest::addColumn<bool>("backward");
    QTest::newRow("start, Tab") << 0 << false;
    QTest::newRow("start, Shift+Tab") << 0 << true;
    QTest::newRow("middle, Tab") << 2 << false;
    QTest::newRow("middle, Shift+Tab") << 2 << true;
    QTest::newRow("end, Tab") << -1 << false;
    QTest::newRow("end, Shift+Tab") << -1 << true;
}

void TestEditing::enteredBoxSelectsFromTheCaretToTheEnd()
{
    QFETCH(int, caret);
    QFETCH(bool, backward);
    Fixture fx;
    fx.create(Fixture::sampleRows());
    OPEN_ADD_WINDOW();
    auto *operation = static_cast<QLineEdit *>(box(4));
    const QString all = operation->text();
    QVERIFY(all.size() > 2);
    const int at = caret < 0 ? int(all.size()) : caret;
    operation->setCursorPosition(at);
    QWidget *from = backward ? box(5) : box(3);
    from->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), from);
    QTest::keyClick(from, Qt::Key_Tab, backward ? Qt::ShiftModifier : Qt::NoModifier);
    QTRY_COMPARE(QApplication::focusWidget(), box(4));
    QCOMPARE(operation->selectedText(), all.mid(at));
    QCOMPARE(operation->cursorPosition(), int(all.size()));
}

// Leaving a box and coming back selects what was selected from the same start:
// the whole text again, or nothing after the user typed at the end.
void TestEditing::selectionStartSurvivesLeavingTheBox()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    OPEN_ADD_WINDOW();
    auto *format = static_cast<QLineEdit *>(box(0));
    QCOMPARE(QApplication::focusWidget(), box(0));
    QCOMPARE(format->selectedText(), format->text());
    QTest::keyClick(format, Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), box(1));
    QTest::keyClick(box(1), Qt::Key_Tab, Qt::ShiftModifier);
    QTRY_COMPARE(QApplication::focusWidget(), box(0));
    QCOMPARE(format->selectedText(), format->text());
    QTest::keyClick(format, Qt::Key_End);
    QTest::keyClicks(format, QStringLiteral("Z"));
    QTest::keyClick(format, Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), box(1));
    QTest::keyClick(box(1), Qt::Key_Tab, Qt::ShiftModifier);
    QTRY_COMPARE(QApplication::focusWidget(), box(0));
    QCOMPARE(format->selectedText(), QString());
    QVERIFY(format->text().endsWith(QLatin1Char('Z')));
    QCOMPARE(format->cursorPosition(), int(format->text().size()));
}

void TestEditing::longTextsAreShownAndWrittenBackWhole()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    fx.exec(
        "UPDATE Main SET FORMAT = 'MOV ' || replace(hex(zeroblob(20000)), '0', 'A') WHERE ID=1");
    // A megabyte without a break in the multi-line usage box, as a paste leaves it.
    fx.exec("UPDATE Main SET USE_DIRECTION = replace(hex(zeroblob(524288)), '0', 'x') WHERE ID=1");
    OPEN_ADD_WINDOW();
    QCOMPARE(text(0).size(), 40004);
    QCOMPARE(text(7).size(), 1048576);
    QTest::keyClick(box(0), Qt::Key_End);
    QTest::keyClicks(box(0), QStringLiteral("Z"));
    QTest::mouseClick(navButton("next"), Qt::LeftButton);
    QCOMPARE(storedValue("SELECT length(FORMAT) FROM Main WHERE ID=1"), QStringLiteral("40005"));
    QCOMPARE(storedValue("SELECT length(USE_DIRECTION) FROM Main WHERE ID=1"),
             QStringLiteral("1048576"));
    QTest::mouseClick(navButton("previous"), Qt::LeftButton);
    QCOMPARE(text(7).size(), 1048576);
    QVERIFY(fx.messages.isEmpty());
}

void TestEditing::addAppendsEmptyRecordsAndEditsStayWithTheirRecord()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    OPEN_ADD_WINDOW();
    // Edits typed into the first record, then Add.
    retype(box(0), QStringLiteral("MOV A,R7"));
    box(6)->setFocus();
    retype(box(6), QStringLiteral("2"));
    QTest::mouseClick(button(0), Qt::LeftButton);
    QCOMPARE(storedValue("SELECT FORMAT || '/' || MACHINE_CYCLE FROM Main WHERE ID=1"),
             QStringLiteral("MOV A,R7/2"));
    QCOMPARE(storedCount(), 13);
    QCOMPARE(add()->Data1()->caption(), QStringLiteral("共 13条记录"));
    for (int i = 0; i < 8; ++i)
        QCOMPARE(text(i), QString());
    QTRY_COMPARE(QApplication::focusWidget(), box(0));

    // Add again at once, by its access key: a second empty record.
    QTest::keyClick(box(0), Qt::Key_A, Qt::AltModifier);
    QTRY_COMPARE(storedCount(), 14); // an access key presses its button with a short animation
    QCOMPARE(
        storedCount("FORMAT IS NULL AND CMD_TYPE IS NULL AND NAME IS NULL AND FUNCTION IS NULL "
                    "AND OPERATOR_CONTENT IS NULL AND BYTE_NUMBER IS NULL "
                    "AND MACHINE_CYCLE IS NULL AND USE_DIRECTION IS NULL"),
        2);
    QCOMPARE(add()->Data1()->caption(), QStringLiteral("共 14条记录"));

    // What is typed into the new record belongs to it, and is written when the view leaves it.
    commit(box(0), QStringLiteral("XCH A,Rn"));
    QTest::mouseClick(navButton("first"), Qt::LeftButton);
    QCOMPARE(storedValue("SELECT FORMAT FROM Main ORDER BY ID DESC LIMIT 1"),
             QStringLiteral("XCH A,Rn"));
    QCOMPARE(storedCount("FORMAT IS NULL"), 1);
    QCOMPARE(text(0), QStringLiteral("MOV A,R7"));

    // The file itself holds all of it once the window has let go of it.
    QTest::mouseClick(button(2), Qt::LeftButton);
    destroyUnloadedWindows();
    QCOMPARE(fx.count(), 14);
    QCOMPARE(fx.count("FORMAT IS NULL"), 1);
    QCOMPARE(fx.count("FORMAT='XCH A,Rn'"), 1);
    QCOMPARE(fx.column("SELECT FORMAT FROM Main WHERE ID=1").value(0), QStringLiteral("MOV A,R7"));
    QVERIFY(fx.messages.isEmpty());
}

void TestEditing::deleteRemovesTheCurrentRecordAtOnce()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    OPEN_ADD_WINDOW();
    QTest::mouseClick(navButton("next"), Qt::LeftButton);
    QTest::mouseClick(navButton("next"), Qt::LeftButton);
    QCOMPARE(text(0), QStringLiteral("MOV DPTR,#data16"));
    QTest::mouseClick(button(1), Qt::LeftButton);
    QCOMPARE(storedCount(), 11);
    QCOMPARE(storedCount("FORMAT='MOV DPTR,#data16'"), 0);
    QCOMPARE(add()->Data1()->caption(), QStringLiteral("共 11条记录"));
    QCOMPARE(text(0), QStringLiteral("MOV A,Rn")); // back on the first record
    QVERIFY(fx.messages.isEmpty());                // nothing asked, nothing reported

    // By its access key, from a box: the first record goes.
    box(2)->setFocus();
    QTest::keyClick(box(2), Qt::Key_D, Qt::AltModifier);
    QTRY_COMPARE(storedCount(), 10); // an access key presses its button with a short animation
    QCOMPARE(storedCount("FORMAT='MOV A,Rn'"), 0);
    QCOMPARE(add()->Data1()->caption(), QStringLiteral("共 10条记录"));
    QCOMPARE(text(0), QStringLiteral("MOV A,#data"));
    QVERIFY(add()->isVisible());
}

void TestEditing::enterMovesOnAndLineBreaksStayInMultiLineBoxes()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    OPEN_ADD_WINDOW();
    QStringList before;
    for (int i = 0; i < 8; ++i)
        before << text(i);
    for (int i = 0; i < 8; ++i) {
        QWidget *next = i < 7 ? box(i + 1) : static_cast<QWidget *>(button(0));
        QTest::keyClick(box(i), Qt::Key_Return);
        QTRY_VERIFY(add()->isActiveWindow());
        QTRY_COMPARE(QApplication::focusWidget(), next);
    }
    // Each multi-line box had its whole text selected when the Enter came, so
    // the line break took the text's place; the single-line boxes kept theirs.
    for (int i = 0; i < 8; ++i)
        QCOMPARE(text(i), (i == 3 || i == 7) ? QStringLiteral("\n") : before[i]);
    QCOMPARE(storedCount(), 12); // the add button got the focus, not a press

    // With the caret at the end, the line break is added there.
    box(7)->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), box(7));
    commit(box(7), QStringLiteral("第一行"));
    QTest::keyClick(box(7), Qt::Key_Return);
    QCOMPARE(text(7), QStringLiteral("\n第一行\n"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(button(0)));

    // Enter on the focused add button presses it; the edits go to their record.
    QTest::keyClick(button(0), Qt::Key_Return);
    QCOMPARE(storedCount(), 13);
    QCOMPARE(storedValue("SELECT USE_DIRECTION FROM Main WHERE ID=1"),
             QStringLiteral("\n第一行\n"));
    QCOMPARE(storedValue("SELECT FUNCTION FROM Main WHERE ID=1"), QStringLiteral("\n"));
}

void TestEditing::returnWritesBackAndShowsTheMainWindow_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("showsMain");
    QTest::newRow("return button") << "click" << true;
    QTest::newRow("Alt+R") << "alt" << true;
    QTest::newRow("Esc in a box") << "esc" << true;
    QTest::newRow("close button") << "close" << false;
}

void TestEditing::returnWritesBackAndShowsTheMainWindow()
{
    QFETCH(QString, how);
    QFETCH(bool, showsMain);
    Fixture fx;
    fx.create(Fixture::sampleRows());
    OPEN_ADD_WINDOW();
    QTest::mouseClick(navButton("next"), Qt::LeftButton);
    box(4)->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), box(4));
    retype(box(4), QStringLiteral("(A)←#data（已改）"));
    if (how == "click")
        QTest::mouseClick(button(2), Qt::LeftButton);
    else if (how == "alt") {
        const QPointer<frmAddCmd> window = add();
        QTest::keyClick(box(4), Qt::Key_R, Qt::AltModifier);
        // An access key presses its button with a short animation.
        QTRY_VERIFY(!window || !window->isVisible());
    } else if (how == "esc")
        QTest::keyClick(box(4), Qt::Key_Escape);
    else
        add()->close();
    destroyUnloadedWindows();
    QVERIFY(!Forms::isLoaded<frmAddCmd>());
    QCOMPARE(fx.column("SELECT OPERATOR_CONTENT FROM Main WHERE ID=2").value(0),
             QStringLiteral("(A)←#data（已改）"));
    QCOMPARE(Forms::isLoaded<frmMain>() && Forms::frmMain()->isVisible(), showsMain);
    if (showsMain)
        VERIFY_ACTIVATED(Forms::frmMain());
    QVERIFY(fx.messages.isEmpty());
}

void TestEditing::returnBringsBackAClosedMainWindow()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    Forms::frmMain()->showForm();
    VERIFY_ACTIVATED(Forms::frmMain());
    OPEN_ADD_WINDOW();
    QVERIFY(Forms::frmMain()->unload());
    destroyUnloadedWindows();
    QVERIFY(!Forms::isLoaded<frmMain>());
    QVERIFY(add()->isVisible()); // the add window stays when the main window closes
    QTest::mouseClick(button(2), Qt::LeftButton);
    destroyUnloadedWindows();
    QVERIFY(Forms::isLoaded<frmMain>());
    VERIFY_ACTIVATED(Forms::frmMain());
    QCOMPARE(fx.quitRequests, 0);
}

void TestEditing::closingWithTheFocusInTheCategoryFieldLetsGoOfTheFile()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    OPEN_ADD_WINDOW();
    ENTER_CATEGORY_FIELD();
    QVERIFY(Forms::frmDispType()->close()); // the list's own close button
    destroyUnloadedWindows();
    QVERIFY(!Forms::isLoaded<frmDispType>());
    retype(category(), QStringLiteral("KZ"));
    add()->close(); // the title bar's close button: the field is not left first
    destroyUnloadedWindows();
    // The window is gone for good: its field losing the focus on the way out
    // must not load a list, and through it a fresh add window keeping the file locked.
    QVERIFY(!Forms::isLoaded<frmAddCmd>());
    QVERIFY(!Forms::isLoaded<frmDispType>());
    QVERIFY(!blnTypeListOpen);
    QCOMPARE(probe("write", fx.path()), 0);
    // A code still standing in the field is stored as its category name, so
    // that the category filters find the record.
    QCOMPARE(fx.column("SELECT CMD_TYPE FROM Main WHERE ID=1").value(0), kControl);
    QVERIFY(fx.messages.isEmpty());
}

void TestEditing::listOutlivesTheAddWindow()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    Forms::frmMain()->showForm();
    OPEN_ADD_WINDOW();
    ENTER_CATEGORY_FIELD();
    QTest::mouseClick(button(2), Qt::LeftButton);
    destroyUnloadedWindows();
    QVERIFY(!Forms::isLoaded<frmAddCmd>());
    QVERIFY(Forms::isLoaded<frmDispType>());
    QVERIFY(Forms::frmDispType()->isVisible());
    QVERIFY(blnTypeListOpen);
    // With nobody to hand a line to, clicks in the list change nothing and load nothing.
    Forms::frmDispType()->activate();
    VERIFY_ACTIVATED(Forms::frmDispType());
    QTest::mouseClick(listBox()->viewport(), Qt::LeftButton, {}, lineCentre(1));
    doubleClickLine(2);
    QCoreApplication::processEvents();
    QVERIFY(!Forms::isLoaded<frmAddCmd>());
    QVERIFY(Forms::frmDispType()->isActiveWindow());
    QCOMPARE(fx.column("SELECT CMD_TYPE FROM Main WHERE ID=1").value(0), kTransfer);
    QVERIFY(fx.messages.isEmpty());
}

void TestEditing::listStandsBesideTheWindowWithEveryCode()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    OPEN_ADD_WINDOW();
    // Far enough left for the list to fit the screen beside it.
    add()->move(20, 200);
    QTRY_COMPARE(add()->frameGeometry().topLeft(), QPoint(20, 200));
    const int outerWidth = add()->frameGeometry().width();
    ENTER_CATEGORY_FIELD();

    frmDispType *list = Forms::frmDispType();
    QVERIFY(list->isVisible());
    QVERIFY(blnTypeListOpen);
    // 10 twips (2/3 of a pixel, rounded up) right of the outer edge, 345 twips (23 px) lower.
    QCOMPARE(list->frameGeometry().topLeft(), QPoint(20 + outerWidth + 1, 200 + 23));
    QCOMPARE(list->windowTitle(), QStringLiteral("提示"));
    QCOMPARE(list->size(), Twips::size(2640, 2610));
    QVERIFY(list->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(list->palette().color(QPalette::Window), QColor(0, 0, 0));
    QCOMPARE(listBox()->geometry(), Twips::rect(0, 0, 2625, 2580));
    QCOMPARE(listBox()->palette().color(QPalette::Base), QColor(149, 183, 200));
    QCOMPARE(QFontInfo(listBox()->font()).family(),
             QFontInfo(QFont(QStringLiteral("宋体"))).family());
    QCOMPARE(listBox()->selectionMode(), QAbstractItemView::SingleSelection);
    QVERIFY(listBox()->isEnabled());
    QCOMPARE(listLines(), (QStringList{"SC | " + kTransfer, "SY | " + kArith, "LJ | " + kLogic,
                                       "KZ | " + kControl, "BE | " + kBoolean, "WC | " + kPseudo}));
    // The focus came back to the category field with its text selected.
    QCOMPARE(category()->selectedText(), kTransfer);
    QCOMPARE(category()->text(), kTransfer);

    // Another box getting the focus closes the list.
    QTest::keyClick(category(), Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), box(2));
    QVERIFY(!blnTypeListOpen);
    QVERIFY(!Forms::isLoaded<frmDispType>());
    QVERIFY(fx.messages.isEmpty());
}

void TestEditing::clickOnALineHandsTheFocusBackAndWritesNothing()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    OPEN_ADD_WINDOW();
    ENTER_CATEGORY_FIELD();
    QTest::mouseClick(listBox()->viewport(), Qt::LeftButton, {}, lineCentre(2));
    QCOMPARE(listBox()->currentRow(), 2);
    QTRY_VERIFY(add()->isActiveWindow());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(category()));
    QCOMPARE(category()->text(), kTransfer);

    // An arrow key in the list is a click on the next line: the focus goes back at once.
    Forms::frmDispType()->activate();
    VERIFY_ACTIVATED(Forms::frmDispType());
    QTest::keyClick(listBox(), Qt::Key_Down);
    QCOMPARE(listBox()->currentRow(), 3);
    QTRY_VERIFY(add()->isActiveWindow());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(category()));
    QCOMPARE(category()->text(), kTransfer);
    QVERIFY(!add()->Data1()->hasPendingEdits());
    QVERIFY(blnTypeListOpen);
}

void TestEditing::doubleClickWritesTheCategoryName()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    OPEN_ADD_WINDOW();
    ENTER_CATEGORY_FIELD();
    doubleClickLine(3);
    QCOMPARE(category()->text(), kControl);
    QTRY_VERIFY(add()->isActiveWindow());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(category()));
    QCOMPARE(category()->toolTip(), kControl); // the activation afterwards shows the chosen name
    // Written to the record when the view leaves it.
    QTest::mouseClick(navButton("next"), Qt::LeftButton);
    QCOMPARE(storedValue("SELECT CMD_TYPE FROM Main WHERE ID=1"), kControl);
    QVERIFY(fx.messages.isEmpty());
}

void TestEditing::typedCodeBecomesItsName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("code") << "KZ" << kControl;
    QTest::newRow("blanks around, other case") << "  sy " << kArith;
    QTest::newRow("a name stays") << kBoolean << kBoolean;
    QTest::newRow("unknown code stays") << "XX"
                                        << "XX";
    QTest::newRow("empty stays") << ""
                                 << "";
    QTest::newRow("apostrophe") << "S'"
                                << "S'";
    QTest::newRow("apostrophe closing the code") << "SC'"
                                                 << "SC'";
    QTest::newRow("criterion trick") << "' OR '1'='1"
                                     << "' OR '1'='1";
    QTest::newRow("comment trick") << "SC' --"
                                   << "SC' --";
}

void TestEditing::typedCodeBecomesItsName()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    Fixture fx;
    fx.create(Fixture::sampleRows());
    OPEN_ADD_WINDOW();
    ENTER_CATEGORY_FIELD();
    retype(category(), typed);
    QTest::keyClick(category(), Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), box(2));
    QCOMPARE(category()->text(), expected);
    QTest::mouseClick(navButton("next"), Qt::LeftButton);
    QCOMPARE(storedValue("SELECT CMD_TYPE FROM Main WHERE ID=1"), expected);
    QVERIFY2(fx.messages.isEmpty(), qPrintable(fx.messages.join('\n')));
    QCOMPARE(storedValue("SELECT count(*) FROM CommandType"), QStringLiteral("6"));
}

void TestEditing::lookupWithoutAListLoadsItHidden()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    OPEN_ADD_WINDOW();
    retype(box(0), QStringLiteral(" wc"));
    ResolveCategoryCode(static_cast<QLineEdit *>(box(0)), &frmAddCmd::categoryListOwner);
    QCOMPARE(text(0), kPseudo);
    QVERIFY(Forms::isLoaded<frmDispType>());
    QVERIFY(!Forms::frmDispType()->isVisible());
    QVERIFY(blnTypeListOpen);
    // While that hidden list is loaded, the category field opens no list...
    category()->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(category()));
    QVERIFY(!Forms::frmDispType()->isVisible());
    // ...the next other box unloads it, and from then on the list opens as usual.
    QTest::keyClick(category(), Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), box(2));
    QVERIFY(!Forms::isLoaded<frmDispType>());
    QVERIFY(!blnTypeListOpen);
    QTest::keyClick(box(2), Qt::Key_Backtab);
    QTRY_VERIFY(Forms::isLoaded<frmDispType>() && Forms::frmDispType()->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(category()));
    QCOMPARE(listBox()->count(), 6);
}

void TestEditing::closedListOpensAgainAtTheNextFocus()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    OPEN_ADD_WINDOW();
    ENTER_CATEGORY_FIELD();
    QVERIFY(Forms::frmDispType()->close()); // its title bar's close button
    destroyUnloadedWindows();
    QVERIFY(!blnTypeListOpen);
    // A code typed now still turns into its name when the field is left.
    retype(category(), QStringLiteral("LJ"));
    QTest::keyClick(category(), Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), box(2));
    QCOMPARE(category()->text(), kLogic);
    QVERIFY(!blnTypeListOpen);
    QTest::keyClick(box(2), Qt::Key_Backtab);
    QTRY_VERIFY(Forms::isLoaded<frmDispType>() && Forms::frmDispType()->isVisible());
    QCOMPARE(listBox()->count(), 6);
}

void TestEditing::listForTheResultsWindowStandsWhereTheAddWindowWillAppear()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    Forms::frmMain()->showForm();
    VERIFY_ACTIVATED(Forms::frmMain());
    // Far enough left for the list to fit the screen beside the add window.
    Forms::frmMain()->move(10, 60);
    QTRY_COMPARE(Forms::frmMain()->frameGeometry().topLeft(), QPoint(10, 60));
    const QPoint mainAt = Forms::frmMain()->frameGeometry().topLeft();
    FillCategoryList(&frmAddCmd::categoryListOwner); // as the results window's edit mode calls it
    QVERIFY(Forms::isLoaded<frmAddCmd>());
    QVERIFY(!add()->isVisible());
    const QPoint addAt = add()->pos();
    QCOMPARE(addAt, mainAt + QPoint(23, 23));
    QCOMPARE(Forms::frmDispType()->pos(),
             QPoint(addAt.x() + add()->frameGeometry().width() + 1, addAt.y() + 23));
    QCOMPARE(listBox()->count(), 6);
    // The list took the activation when it was shown, and hands it back to the
    // window that was active, even when that window does not ask for it.
    activations(Forms::frmDispType());
    QTRY_VERIFY(activations(Forms::frmDispType()) > 0);
    QTRY_VERIFY(Forms::frmMain()->isActiveWindow());
    QVERIFY(Forms::frmDispType()->isVisible());

    // With the add window not on the screen, the list has nobody to hand a line to.
    Forms::frmDispType()->activate();
    VERIFY_ACTIVATED(Forms::frmDispType());
    QTest::mouseClick(listBox()->viewport(), Qt::LeftButton, {}, lineCentre(1));
    doubleClickLine(4);
    QCoreApplication::processEvents();
    QVERIFY(!add()->isVisible());
    // Loaded but hidden, the add window has read nothing and holds nothing.
    QCOMPARE(category()->text(), QString());
    QVERIFY(!add()->Data1()->hasPendingEdits());
    QCOMPARE(probe("write", fx.path()), 0);

    // The add button later shows that window where it was placed, reading Main
    // and holding the file from then on; its format box getting the focus closes the list.
    add()->showForm();
    VERIFY_ACTIVATED(add());
    QCOMPARE(add()->pos(), addAt);
    QCOMPARE(category()->text(), kTransfer);
    QCOMPARE(add()->Data1()->caption(),
             QStringLiteral("共 %1条记录").arg(Fixture::sampleRows().size()));
    QVERIFY(probe("write", fx.path()) != 0);
    QTRY_VERIFY(!Forms::isLoaded<frmDispType>());
    QVERIFY(!blnTypeListOpen);
    QVERIFY(fx.messages.isEmpty());
}

void TestEditing::emptyCommandTypeGivesAnEmptyListAndNoReplacement()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    fx.exec("DELETE FROM CommandType");
    OPEN_ADD_WINDOW();
    ENTER_CATEGORY_FIELD();
    QVERIFY(Forms::frmDispType()->isVisible());
    QCOMPARE(listBox()->count(), 0);
    retype(category(), QStringLiteral("SC"));
    QTest::keyClick(category(), Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), box(2));
    QCOMPARE(category()->text(), QStringLiteral("SC"));
    QVERIFY2(fx.messages.isEmpty(), qPrintable(fx.messages.join('\n')));
}

void TestEditing::deleteOnAnEmptyTableDoesNothing()
{
    Fixture fx;
    fx.create();
    OPEN_ADD_WINDOW();
    QCOMPARE(add()->Data1()->caption(), QStringLiteral("共 0条记录"));
    QTest::mouseClick(button(1), Qt::LeftButton);
    QTest::keyClick(box(0), Qt::Key_D, Qt::AltModifier);
    QVERIFY(button(1)->isDown());
    QTRY_VERIFY(!button(1)->isDown()); // pressed and released
    QCOMPARE(storedCount(), 0);
    QCOMPARE(add()->Data1()->caption(), QStringLiteral("共 0条记录"));
    QVERIFY(add()->isVisible());
    QVERIFY2(fx.messages.isEmpty(), qPrintable(fx.messages.join('\n')));
}

void TestEditing::boxesTakeNoTextWithoutACurrentRecord()
{
    Fixture fx;
    fx.create({{"NOP", kControl, "空操作", "", "", 1, 1, ""}});
    OPEN_ADD_WINDOW();
    // Deleting the only record leaves no current record: nothing typed can be taken.
    QTest::mouseClick(button(1), Qt::LeftButton);
    QCOMPARE(storedCount(), 0);
    for (int i = 0; i < 8; ++i)
        QVERIFY(isReadOnly(box(i)));
    box(0)->setFocus();
    QTest::keyClicks(box(0), "MOV A,R1");
    QCOMPARE(text(0), QString());
    ENTER_CATEGORY_FIELD();
    QTest::keyClicks(category(), "SC");
    QCOMPARE(category()->text(), QString());
    // A double-click in the list has no record to write to either, and says so.
    doubleClickLine(0);
    QCOMPARE(category()->text(), QString());
    QCOMPARE(fx.messages.size(), 1);
    QVERIFY(fx.messages[0].contains(QStringLiteral("没有当前记录")));
    QTRY_VERIFY(add()->isActiveWindow());

    // Add gives a record to type into.
    QTest::mouseClick(button(0), Qt::LeftButton);
    QVERIFY(!isReadOnly(box(0)));
    QTest::keyClicks(box(0), "MOV A,R1");
    QTest::mouseClick(button(2), Qt::LeftButton);
    destroyUnloadedWindows();
    QVERIFY(!Forms::isLoaded<frmAddCmd>());
    QCOMPARE(fx.column("SELECT FORMAT FROM Main").value(0), QStringLiteral("MOV A,R1"));
    QCOMPARE(fx.messages.size(), 1);
}

void TestEditing::refusedNumberKeepsTheWindowAndEveryText_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("next record") << "next";
    QTest::newRow("add") << "add";
    QTest::newRow("delete") << "delete";
    QTest::newRow("return button") << "return";
    QTest::newRow("Esc") << "esc";
    QTest::newRow("close button") << "close";
}

void TestEditing::refusedNumberKeepsTheWindowAndEveryText()
{
    QFETCH(QString, how);
    Fixture fx;
    fx.create(Fixture::sampleRows());
    Forms::frmMain()->showForm();
    VERIFY_ACTIVATED(Forms::frmMain());
    OPEN_ADD_WINDOW();
    retype(box(0), QStringLiteral("MOV A,R5"));
    box(7)->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), box(7));
    retype(box(7), QStringLiteral("新的说明"));
    box(5)->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), box(5));
    retype(box(5), QStringLiteral("two"));
    auto trigger = [&] {
        if (how == "next")
            QTest::mouseClick(navButton("next"), Qt::LeftButton);
        else if (how == "add")
            QTest::mouseClick(button(0), Qt::LeftButton);
        else if (how == "delete")
            QTest::mouseClick(button(1), Qt::LeftButton);
        else if (how == "return")
            QTest::mouseClick(button(2), Qt::LeftButton);
        else if (how == "esc")
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            add()->close();
        destroyUnloadedWindows();
    };
    trigger();
    QCOMPARE(fx.messages.size(), 1);
    QVERIFY2(fx.messages[0].contains(QStringLiteral("字节数")), qPrintable(fx.messages[0]));
    // The window stays, on the same record, with every typed text.
    QVERIFY(Forms::isLoaded<frmAddCmd>());
    QVERIFY(add()->isVisible());
    VERIFY_ACTIVATED(add()); // not handed over to the main window
    QCOMPARE(text(0), QStringLiteral("MOV A,R5"));
    QCOMPARE(text(5), QStringLiteral("two"));
    QCOMPARE(text(7), QStringLiteral("新的说明"));
    QCOMPARE(text(2), QStringLiteral("寄存器内容送累加器"));
    QCOMPARE(add()->Data1()->caption(), QStringLiteral("共 12条记录"));
    // The file is untouched.
    QCOMPARE(storedCount(), 12);
    const QString firstRecord = QStringLiteral(
        "SELECT FORMAT || '/' || BYTE_NUMBER || '/' || USE_DIRECTION FROM Main WHERE ID=1");
    QCOMPARE(storedValue(firstRecord), QStringLiteral("MOV A,Rn/1/机器码：11101rrr"));

    // Once corrected, the same step goes through and takes every edit along.
    box(5)->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), box(5));
    retype(box(5), QStringLiteral("2"));
    trigger();
    QCOMPARE(fx.messages.size(), 1);
    if (how == "delete") {
        QCOMPARE(storedCount(), 11);
        QCOMPARE(storedCount("ID=1"), 0);
        return;
    }
    const bool closes = how == "return" || how == "esc" || how == "close";
    QCOMPARE(Forms::isLoaded<frmAddCmd>(), !closes);
    QCOMPARE(closes ? fx.column(firstRecord).value(0) : storedValue(firstRecord),
             QStringLiteral("MOV A,R5/2/新的说明"));
}

void TestEditing::anotherProgramCannotWriteWhileTheWindowIsOpen()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    QCOMPARE(probe("write", fx.path()), 0);
    OPEN_ADD_WINDOW();
    retype(box(2), QStringLiteral("改过的名称"));
    QCOMPARE(probe("write", fx.path()), 3);
    QCOMPARE(probe("read", fx.path()), 3);
    // The list window's view of the same file goes on working beside it.
    ENTER_CATEGORY_FIELD();
    QCOMPARE(listBox()->count(), 6);
    QTest::mouseClick(button(2), Qt::LeftButton);
    destroyUnloadedWindows();
    QVERIFY(!Forms::isLoaded<frmAddCmd>());
    QCOMPARE(probe("write", fx.path()), 0);
    QCOMPARE(fx.column("SELECT NAME FROM Main WHERE ID=1").value(0), QStringLiteral("改过的名称"));
    QVERIFY(fx.messages.isEmpty());
}

// The add-instruction window is for changing the file: where the file in use
// cannot be written, its button says so at once and opens nothing to type into.
void TestEditing::readOnlyFileOpensNoAddWindow()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    WriteProtection protection;
    if (!protection.apply(fx.path()))
        QSKIP("this file system cannot write-protect a file against its owner");
    fx.blockUserCopy();
    const QStringList before = fx.column("SELECT FORMAT FROM Main ORDER BY ID");
    frmMain *main = openMain();
    for (int ask = 1; ask <= 2; ++ask) {
        QTest::mouseClick(main->Command1(0), Qt::LeftButton);
        QCOMPARE(fx.messages.size(), ask);
        QVERIFY2(fx.messages[0].contains(QStringLiteral("只读")) &&
                     fx.messages[0].contains(QDir::toNativeSeparators(fx.path())),
                 qPrintable(fx.messages[0]));
        QVERIFY(!Forms::isLoaded<frmAddCmd>());
        QTRY_VERIFY(main->isActiveWindow());
    }
    QCOMPARE(fx.column("SELECT FORMAT FROM Main ORDER BY ID"), before);
}

// A failure met by every focus change around the category field is told once
// per user action, and never keeps the user from closing every window.
void TestEditing::missingCodeTableIsOneMessageAndTheProgramEnds()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    fx.exec("DROP TABLE CommandType");
    Forms::frmMain()->showForm();
    OPEN_ADD_WINDOW();
    QTest::keyClick(box(0), Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), box(1));
    QTRY_COMPARE(QApplication::activeWindow(), add());
    QCOMPARE(fx.messages.size(), 1);
    QVERIFY2(fx.messages[0].contains(QStringLiteral("CommandType")), qPrintable(fx.messages[0]));
    // The activation coming back to the field brings no further message.
    Forms::frmMain()->windowHandle()->requestActivate();
    QTRY_COMPARE(QApplication::activeWindow(), Forms::frmMain());
    add()->windowHandle()->requestActivate();
    QTRY_COMPARE(QApplication::activeWindow(), add());
    QCOMPARE(fx.messages.size(), 1);
    // Esc closes the add window, Esc the main window: the program ends.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!Forms::isLoaded<frmAddCmd>());
    QTRY_COMPARE(QApplication::activeWindow(), Forms::frmMain());
    QTest::keyClick(Forms::frmMain(), Qt::Key_Escape);
    if (Forms::isLoaded<frmDispType>())
        Forms::frmDispType()->close();
    QTRY_COMPARE(fx.quitRequests, 1);
    QCOMPARE(fx.messages.size(), 1);
}

QTEST_MAIN(TestEditing)
#include "tst_editing.moc"
