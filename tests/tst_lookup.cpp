#include "app/Startup.h"
#include "data/engine/Database.h"
#include "support/Fixture.h"
#include "support/Holder.h"
#include "support/Lookup.h"
#include "support/Pointer.h"
#include "support/Wine.h"
#include "ui/framework/ActivationTracker.h"
#include "ui/framework/BoundRecordView.h"
#include "ui/framework/DataGrid.h"
#include "ui/framework/Forms.h"
#include "ui/framework/TextBox.h"
#include "ui/framework/Twips.h"
#include "ui/framework/mdlMain.h"
#include "ui/lookup/WindowSizes.h"
#include "ui/lookup/frmMain.h"
#include "ui/lookup/frmSeek.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QWindow>

namespace {

QString box(frmSeek *seek, int i)
{
    return TextBox::text(seek->txtOperator(i));
}

bool highlighted(QRadioButton *o)
{
    return o->font().underline() && o->font().italic() &&
           o->palette().color(QPalette::WindowText) == QColor(0, 127, 0);
}

bool plain(QRadioButton *o)
{
    return !o->font().underline() && !o->font().italic() &&
           o->palette().color(QPalette::WindowText) == QColor(0, 0, 0);
}

// Lines of a multi-line box drawn whole within its visible area.
int wholeLinesShown(QPlainTextEdit *box)
{
    int shown = 0;
    QTextCursor line(box->document());
    do {
        const QRect r = box->cursorRect(line);
        if (r.top() >= 0 && r.bottom() < box->viewport()->height())
            ++shown;
    } while (line.movePosition(QTextCursor::NextBlock));
    return shown;
}

void search(QLineEdit *box, const QString &text)
{
    box->setFocus();
    box->setText(text);
    QTest::keyClick(box, Qt::Key_Return);
}

} // namespace

class TestLookup : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { resetProgram(); }

    void startsWithTheMainWindowAloneAndNoDatabaseOpen();
    void filterButtonsRunTheirQuery_data();
    void filterButtonsRunTheirQuery();
    void searchesKeepBlanksAndReadPatterns_data();
    void searchesKeepBlanksAndReadPatterns();
    void blankSearchRunsNothing();
    void searchBoxesExplainTheWildcards();
    void apostropheIsSearchedFor();
    void nulIsSearchedFor();
    void refusedSearchOpensNoWindow_data();
    void refusedSearchOpensNoWindow();
    void refusedSearchKeepsTheOpenResult();
    void missingDatabaseIsReportedOncePerQuery();
    void queryThatCouldNotRunClaimsNoCount();
    void hoverHighlightsOneOptionUntilAFrameIsCrossed();
    void keyboardReachesBoxesAndButtons();
    void escAndExitButtonUnloadTheMainWindow();
    void captionAndTooltipChangeOnlyAtActivation();
    void activationByTheUserButNotOnReturnFromElsewhere();
    void browseAllShowsTableOrKeepsTheLastResult();
    void resultsWindowPlacedBesideMainOnlyAtLoad();
    void resultsWindowGrowsAndKeepsItsSize();
    void enterLeadsThroughTheBoxesToTheGrid();
    void gridRowBecomesTheCurrentRecord();
    void detailBoxesHoldTheirLinesAndColumns();
    void resultsWindowReturnsAndDestroysItself();
    void programEndsWhenNoWindowIsVisible();
    void placeBesideMainAndDatabasePath();
    void minimisedResultsWindowComesBack();
    void enterOnAFocusedButtonPressesIt();
    void activationRequestBelongsToItsWindow();
};

void TestLookup::startsWithTheMainWindowAloneAndNoDatabaseOpen()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    frmMain *main = openMain();
    QCOMPARE(Forms::loaded().size(), 1);
    QVERIFY(!Database::instance().isOpen());
    QCOMPARE(main->windowTitle(), QStringLiteral("Veltrane V1.5"));
    QCOMPARE(main->size(), Twips::size(8460, 5220));
    const QPoint screenCentre = main->screen()->availableGeometry().center();
    QVERIFY(qAbs(main->frameGeometry().center().x() - screenCentre.x()) <= 1);
    QVERIFY(qAbs(main->frameGeometry().center().y() - screenCentre.y()) <= 1);
    QCOMPARE(QApplication::focusWidget(), main->txtOperator(0));
    QVERIFY(!(main->windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(main->windowFlags() & Qt::WindowMaximizeButtonHint));

    // What the program prepares while it waits for the user opens nothing,
    // touches no database and takes neither the activation nor the focus.
    QTest::qWait(700);
    QCOMPARE(Forms::loaded().size(), 1);
    QVERIFY(!Database::instance().isOpen());
    QCOMPARE(QApplication::activeWindow(), main);
    QCOMPARE(QApplication::focusWidget(), main->txtOperator(0));
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY2(w == main || !w->isVisible(), qPrintable(w->objectName()));
}

void TestLookup::filterButtonsRunTheirQuery_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("where");
    for (int i = 0; i < 3; ++i)
        QTest::addRow("optByte(%d)", i)
            << QStringLiteral("optByte(%1)").arg(i)
            << QStringLiteral("SELECT * FROM Main WHERE BYTE_NUMBER=%1").arg(i + 1)
            << QStringLiteral("BYTE_NUMBER=%1").arg(i + 1);
    for (int i = 0; i < 4; ++i)
        QTest::addRow("optCycle(%d)", i)
            << QStringLiteral("optCycle(%1)").arg(i)
            << QStringLiteral("SELECT * FROM Main WHERE MACHINE_CYCLE=%1").arg(i + 1)
            << QStringLiteral("MACHINE_CYCLE=%1").arg(i + 1);
    const char *types[6] = {"数据传送类指令", "算术运算类指令",     "逻辑运算及移位类指令",
                            "控制转移类指令", "布尔变量操作类指令", "伪操作类指令"};
    for (int i = 0; i < 6; ++i)
        QTest::addRow("optCmdType(%d)", i)
            << QStringLiteral("optCmdType(%1)").arg(i)
            << QStringLiteral("SELECT * FROM Main WHERE CMD_TYPE='%1'")
                   .arg(QString::fromUtf8(types[i]))
            << QStringLiteral("CMD_TYPE='%1'").arg(QString::fromUtf8(types[i]));
}

void TestLookup::filterButtonsRunTheirQuery()
{
    QFETCH(QString, button);
    QFETCH(QString, sql);
    QFETCH(QString, where);
    Fixture fx;
    fx.create(Fixture::sampleRows());
    frmMain *main = openMain();
    auto *option = main->findChild<QRadioButton *>(button);
    QVERIFY(option);
    for (int click = 0; click < 2; ++click) {
        strSQL.clear();
        QTest::mouseClick(option, Qt::LeftButton);
        QCOMPARE(strSQL, sql);
        frmSeek *seek = seekIfLoaded();
        QVERIFY(seek && seek->isVisible());
        VERIFY_ACTIVATED(seek);
        const int expected = fx.count(where);
        QCOMPARE(seek->Data1()->recordCount(), expected);
        QCOMPARE(seek->windowTitle(), countCaption(expected));
        QCOMPARE(seek->DBGrid1()->model()->rowCount(), expected);
        for (auto *o : main->findChildren<QRadioButton *>())
            QVERIFY2(!o->isChecked(), qPrintable(o->objectName()));
        main->activate();
        VERIFY_ACTIVATED(main);
    }
}

void TestLookup::searchesKeepBlanksAndReadPatterns_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("keyword") << 0 << "dptr"
                             << "SELECT * FROM Main WHERE Format Like '*dptr*'"
                             << QStringList{"MOV DPTR,#data16", "MOVX A,@DPTR"};
    QTest::newRow("keyword blanks kept") << 0 << " A,R"
                                         << "SELECT * FROM Main WHERE Format Like '* A,R*'"
                                         << QStringList{"MOV A,Rn", "ADD A,Rn", "ANL A,Rn"};
    QTest::newRow("keyword blank in front")
        << 0 << " MOV"
        << "SELECT * FROM Main WHERE Format Like '* MOV*'" << QStringList{};
    QTest::newRow("star") << 0 << "MOV*data"
                          << "SELECT * FROM Main WHERE Format Like '*MOV*data*'"
                          << QStringList{"MOV A,#data", "MOV DPTR,#data16"};
    QTest::newRow("question") << 0 << "A?R"
                              << "SELECT * FROM Main WHERE Format Like '*A?R*'"
                              << QStringList{"MOV A,Rn", "ADD A,Rn", "ANL A,Rn"};
    QTest::newRow("hash is a digit") << 0 << "#"
                                     << "SELECT * FROM Main WHERE Format Like '*#*'"
                                     << QStringList{"MOV DPTR,#data16", "LJMP addr16"};
    QTest::newRow("hash before data is a digit too")
        << 0 << "#data"
        << "SELECT * FROM Main WHERE Format Like '*#data*'" << QStringList{};
    QTest::newRow("hash in brackets is itself")
        << 0 << "[#]data"
        << "SELECT * FROM Main WHERE Format Like '*[#]data*'"
        << QStringList{"MOV A,#data", "MOV DPTR,#data16"};
    QTest::newRow("name") << 1 << "累加器"
                          << "SELECT * FROM Main WHERE Name Like '*累加器*'"
                          << QStringList{"MOV A,Rn", "MOV A,#data", "MOVX A,@DPTR"};
    QTest::newRow("name not format")
        << 1 << "MOV"
        << "SELECT * FROM Main WHERE Name Like '*MOV*'" << QStringList{};
}

void TestLookup::searchesKeepBlanksAndReadPatterns()
{
    QFETCH(int, box);
    QFETCH(QString, text);
    QFETCH(QString, sql);
    QFETCH(QStringList, found);
    Fixture fx;
    fx.create(Fixture::sampleRows());
    frmMain *main = openMain();
    search(main->txtOperator(box), text);
    QCOMPARE(strSQL, sql);
    frmSeek *seek = seekIfLoaded();
    QVERIFY(seek && seek->isVisible());
    QStringList formats;
    for (int row = 0; row < seek->Data1()->recordCount(); ++row)
        formats.append(
            seek->Data1()->records().text(row, seek->Data1()->records().fieldIndex("FORMAT")));
    QCOMPARE(formats, found);
    VERIFY_ACTIVATED(seek);
    QCOMPARE(seek->windowTitle(), countCaption(found.size()));
    QCOMPARE(main->txtOperator(box)->text(), text); // the box keeps its text
    QVERIFY(fx.messages.isEmpty());
}

void TestLookup::blankSearchRunsNothing()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    frmMain *main = openMain();
    strSQL = QStringLiteral("earlier");
    search(main->txtOperator(0), QStringLiteral("   "));
    search(main->txtOperator(1), QStringLiteral("　")); // an ideographic space is blank too
    QCOMPARE(strSQL, QStringLiteral("earlier"));
    QVERIFY(!Forms::isLoaded<frmSeek>());
    // Other keys only edit the text.
    main->txtOperator(0)->clear();
    QTest::keyClicks(main->txtOperator(0), QStringLiteral("MOV"));
    QCOMPARE(main->txtOperator(0)->text(), QStringLiteral("MOV"));
    QVERIFY(!Forms::isLoaded<frmSeek>());
}

// Both boxes say what the pattern signs mean, and the way they give to search
// for a sign itself finds what it promises.
void TestLookup::searchBoxesExplainTheWildcards()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    frmMain *main = openMain();
    const QString fields[2] = {QStringLiteral("指令格式"), QStringLiteral("指令名称")};
    for (int i = 0; i < 2; ++i) {
        const QString tip = main->txtOperator(i)->toolTip();
        QVERIFY2(tip.contains(fields[i]), qPrintable(tip));
        for (const char *sign : {"*", "?", "#", "[!"})
            QVERIFY2(tip.contains(QLatin1String(sign)), sign);
    }
    const QRegularExpressionMatch example = QRegularExpression(QStringLiteral("(\\[#\\](\\w+))"))
                                                .match(main->txtOperator(0)->toolTip());
    QVERIFY(example.hasMatch());
    search(main->txtOperator(0), example.captured(1));
    frmSeek *seek = seekIfLoaded();
    QVERIFY(seek);
    QVERIFY(seek->Data1()->recordCount() > 0);
    const int format = seek->Data1()->records().fieldIndex("FORMAT");
    for (int row = 0; row < seek->Data1()->recordCount(); ++row)
        QVERIFY(seek->Data1()->records().text(row, format).contains("#" + example.captured(2)));
    QCOMPARE(seek->Data1()->recordCount(),
             fx.count("FORMAT LIKE '%#" + example.captured(2) + "%'"));
}

// A NUL pasted into a search box is a character like any other: the query
// runs whole and finds the records holding it.
void TestLookup::nulIsSearchedFor()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    frmMain *main = openMain();
    const QString withNul = QStringLiteral("MOV") + QChar(0) + QStringLiteral("A");
    search(main->txtOperator(0), withNul);
    QVERIFY2(fx.messages.isEmpty(), qPrintable(fx.messages.join('\n')));
    QCOMPARE(seekIfLoaded()->Data1()->recordCount(), 0);
    fx.exec(QStringLiteral("UPDATE Main SET FORMAT='MOV'||char(0)||'A,R0' WHERE FORMAT='NOP'"));
    search(main->txtOperator(0), withNul);
    QCOMPARE(seekIfLoaded()->Data1()->recordCount(), 1);
    QVERIFY(fx.messages.isEmpty());
}

void TestLookup::apostropheIsSearchedFor()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    frmMain *main = openMain();
    search(main->txtOperator(0), QStringLiteral("'"));
    QCOMPARE(strSQL, QStringLiteral("SELECT * FROM Main WHERE Format Like '*''*'"));
    QCOMPARE(seekIfLoaded()->Data1()->recordCount(), 0);
    // The name search finds the usage note's apostrophes only in names: none here.
    search(main->txtOperator(1), QStringLiteral("' OR ''='"));
    QCOMPARE(seekIfLoaded()->Data1()->recordCount(), 0);
    fx.exec("UPDATE Main SET NAME='定义字节（''A''）' WHERE FORMAT='DB'");
    search(main->txtOperator(1), QStringLiteral("'A'"));
    QCOMPARE(seekIfLoaded()->Data1()->recordCount(), 1);
    QCOMPARE(box(seekIfLoaded(), 0), QStringLiteral("DB"));
    QVERIFY(fx.messages.isEmpty());
}

void TestLookup::refusedSearchOpensNoWindow_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("said");
    QTest::newRow("bracket alone") << 0 << "["
                                   << "“[”";
    QTest::newRow("bracket left open") << 0 << "MOV [A"
                                       << "“[”";
    QTest::newRow("range backwards") << 0 << "[z-a]"
                                     << "[z-a]";
    QTest::newRow("name box") << 1 << "累加[器"
                              << "“[”";
}

// A text the dialect cannot read runs no query and opens no window: the
// message alone, and the user is back in the box to correct it.
void TestLookup::refusedSearchOpensNoWindow()
{
    QFETCH(int, box);
    QFETCH(QString, text);
    QFETCH(QString, said);
    Fixture fx;
    fx.create(Fixture::sampleRows());
    frmMain *main = openMain();
    fx.showMessagesAsBoxes();
    strSQL = QStringLiteral("earlier");
    const QPoint place = main->pos();
    search(main->txtOperator(box), text);
    QCOMPARE(fx.messages.size(), 1);
    QVERIFY2(fx.messages[0].contains(said), qPrintable(fx.messages[0]));
    QCOMPARE(strSQL, QStringLiteral("earlier"));
    QVERIFY(!Forms::isLoaded<frmSeek>());
    QCOMPARE(Forms::loaded().size(), 1);
    QVERIFY(!Database::instance().isOpen());
    QTRY_VERIFY(main->isActiveWindow());
    QTRY_COMPARE(QApplication::focusWidget(), main->txtOperator(box));
    QCOMPARE(main->txtOperator(box)->text(), text);
    QCOMPARE(main->pos(), place);

    // Corrected, the text runs as usual; browsing all then shows that result.
    main->txtOperator(box)->clear();
    search(main->txtOperator(box), box == 0 ? QStringLiteral("[#]data") : QStringLiteral("累加器"));
    frmSeek *seek = seekIfLoaded();
    QVERIFY(seek && seek->isVisible());
    const int found = box == 0 ? 2 : 3;
    QCOMPARE(seek->Data1()->recordCount(), found);
    QTest::mouseClick(main->Command1(2), Qt::LeftButton);
    VERIFY_ACTIVATED(seek);
    QCOMPARE(seek->windowTitle(), countCaption(found));
    QCOMPARE(fx.messages.size(), 1);
}

// With the results window open, a refused text leaves it as it was: its
// records, its current record, its caption and its place.
void TestLookup::refusedSearchKeepsTheOpenResult()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    frmMain *main = openMain();
    frmSeek *seek = resultsAfterClick(main->optByte(2));
    QVERIFY(seek);
    seek->Data1()->moveNext();
    const QString sql = strSQL;
    const QPoint place = seek->pos();
    main->activate();
    QTRY_VERIFY(main->isActiveWindow());
    // The stand-in message box hands the activation to the results window
    // when it goes, as some window managers do.
    fx.showMessagesAsBoxes(seek);
    search(main->txtOperator(0), QStringLiteral("[A"));
    QCOMPARE(fx.messages.size(), 1);
    QVERIFY(fx.messages[0].contains(QStringLiteral("[")));
    QCOMPARE(strSQL, sql);
    QCOMPARE(seek->Data1()->recordCount(), 2);
    QCOMPARE(box(seek, 0), QStringLiteral("LJMP addr16"));
    QCOMPARE(seek->windowTitle(), countCaption(2));
    QCOMPARE(seek->pos(), place);
    QVERIFY(seek->isVisible());
    QTRY_VERIFY(main->isActiveWindow());
    QTRY_COMPARE(QApplication::focusWidget(), main->txtOperator(0));
}

void TestLookup::missingDatabaseIsReportedOncePerQuery()
{
    Fixture fx; // no Main.mdb in the application directory
    frmMain *main = openMain();
    fx.showMessagesAsBoxes(main);
    QTest::mouseClick(main->optByte(0), Qt::LeftButton);
    QCOMPARE(fx.messages.size(), 1);
    QVERIFY2(fx.messages[0].contains(QDir::toNativeSeparators(fx.path())),
             qPrintable(fx.messages[0]));
    QVERIFY(!seekIfLoaded());
    QTRY_VERIFY(main->isActiveWindow());
    QVERIFY(!QFile::exists(fx.path()));
    // Browse all: the table cannot be opened either.
    QTest::mouseClick(main->Command1(2), Qt::LeftButton);
    QCOMPARE(fx.messages.size(), 2);
    QVERIFY(!seekIfLoaded());
    QTRY_VERIFY(main->isActiveWindow());
}

// A query that could not run found nothing, and no window says it found 0:
// the message alone, and the main window ready for the next try. A results
// window open from an earlier query keeps that result, in its place.
void TestLookup::queryThatCouldNotRunClaimsNoCount()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    frmMain *main = openMain();
    fx.showMessagesAsBoxes(main);
    Holder holder;

    QVERIFY(holder.hold(fx.path()));
    QTest::mouseClick(main->optByte(0), Qt::LeftButton);
    QCOMPARE(fx.messages.size(), 1);
    QVERIFY2(fx.messages[0].contains(QStringLiteral("占用")), qPrintable(fx.messages[0]));
    QVERIFY(!seekIfLoaded());
    QTRY_VERIFY(main->isActiveWindow());
    QVERIFY(holder.release());

    frmSeek *seek = resultsAfterClick(main->optByte(0));
    QVERIFY(seek);
    QCOMPARE(seek->windowTitle(), countCaption(6));
    const QPoint place = seek->pos();
    main->activate();
    QTRY_VERIFY(main->isActiveWindow());

    QVERIFY(holder.hold(fx.path()));
    search(main->txtOperator(1), QStringLiteral("累加器"));
    QCOMPARE(fx.messages.size(), 2);
    QCOMPARE(seek->Data1()->recordCount(), 6);
    QCOMPARE(box(seek, 0), QStringLiteral("MOV A,Rn"));
    QCOMPARE(seek->windowTitle(), countCaption(6));
    QCOMPARE(seek->pos(), place);
    QTRY_VERIFY(main->isActiveWindow());
    // Under Wine the window manager hands the focus on to the topmost results
    // window once the message has gone, after the program gave it back here.
    if (!runningUnderWine())
        QCOMPARE(QApplication::focusWidget(), main->txtOperator(1));
    QVERIFY(holder.release());

    // The same search, the file free again, runs into the window.
    search(main->txtOperator(1), QStringLiteral("累加器"));
    VERIFY_ACTIVATED(seek);
    QCOMPARE(seek->windowTitle(), countCaption(3));
    QCOMPARE(fx.messages.size(), 2);
}

void TestLookup::hoverHighlightsOneOptionUntilAFrameIsCrossed()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    frmMain *main = openMain();
    auto *fra2 = main->findChild<QGroupBox *>("fra2");
    QVERIFY(movePointer(main->optByte(0)));
    QVERIFY(highlighted(main->optByte(0)));
    // Across the empty part of the frame to the next button.
    QVERIFY(movePointer(fra2, QPoint(fra2->width() / 2 - 20, fra2->height() - 3)));
    QVERIFY(plain(main->optByte(0)));
    QVERIFY(movePointer(main->optByte(1)));
    QVERIFY(highlighted(main->optByte(1)));
    // Straight to a button of another frame: still only one highlight.
    QVERIFY(movePointer(main->optCycle(3)));
    QVERIFY(highlighted(main->optCycle(3)));
    QVERIFY(plain(main->optByte(1)));
    // The background, a box, a button and the title leave it on.
    QVERIFY(movePointer(main, QPoint(3, main->height() / 2)));
    QVERIFY(movePointer(main->txtOperator(1)));
    QVERIFY(movePointer(main->Command1(2)));
    QVERIFY(movePointer(main->Label1(0)));
    QVERIFY(highlighted(main->optCycle(3)));
    // A click keeps it; the frame's caption clears it.
    QTest::mouseClick(main->optCycle(3), Qt::LeftButton);
    QVERIFY(highlighted(main->optCycle(3)));
    // The results window that the click opened stands over the frame's caption.
    if (frmSeek *seek = seekIfLoaded())
        seek->unload();
    QVERIFY(highlighted(main->optCycle(3)));
    auto *fra1 = main->findChild<QGroupBox *>("fra1");
    QVERIFY(movePointer(fra1, QPoint(20, 3)));
    for (auto *o : main->findChildren<QRadioButton *>())
        QVERIFY(plain(o));
}

void TestLookup::keyboardReachesBoxesAndButtons()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    frmMain *main = openMain();
    main->Command1(0)->setFocus();
    QTest::keyClick(main, Qt::Key_N, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), main->txtOperator(1));
    QTest::keyClick(main, Qt::Key_W, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), main->txtOperator(0));
    // Tab leads through every control that takes the focus, each option button
    // on its own (none is ever selected), and back to the keyword box.
    QList<QWidget *> order = {main->txtOperator(1), main->Command1(0), main->Command1(1),
                              main->optByte(0),     main->optByte(1),  main->optByte(2),
                              main->optCycle(2),    main->optCycle(1), main->optCycle(0),
                              main->optCycle(3)};
    for (int i = 0; i < 6; ++i)
        order.append(main->optCmdType(i));
    order << main->Command1(2) << main->txtOperator(0);
    for (QWidget *next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    QVERIFY(!Forms::isLoaded<frmSeek>()); // reaching an option button runs no filter
    QTest::keyClick(main, Qt::Key_B, Qt::AltModifier);
    QTRY_VERIFY(Forms::isLoaded<frmSeek>() && Forms::frmSeek()->isVisible());
    frmSeek *seek = seekIfLoaded();
    QCOMPARE(seek->Data1()->recordCount(), 12); // browse all with no window loaded: the whole table
}

void TestLookup::escAndExitButtonUnloadTheMainWindow()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    frmMain *main = openMain();
    QTest::keyClick(main->txtOperator(0), Qt::Key_Escape);
    QVERIFY(!Forms::isLoaded<frmMain>());
    QTRY_COMPARE(fx.quitRequests, 1);
    main = openMain();
    QTest::keyClick(main, Qt::Key_X, Qt::AltModifier);
    QTRY_VERIFY(!Forms::isLoaded<frmMain>());
    QTRY_COMPARE(fx.quitRequests, 2);
}

void TestLookup::captionAndTooltipChangeOnlyAtActivation()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    frmMain *main = openMain();
    frmSeek *seek = resultsAfterClick(main->optCycle(1)); // four two-cycle records
    QVERIFY(seek);
    QCOMPARE(seek->windowTitle(), countCaption(4));
    QCOMPARE(seek->txtOperator(1)->toolTip(), QStringLiteral("数据传送类指令"));
    // Moving to a record of another category changes neither.
    seek->Data1()->moveLast();
    QCOMPARE(box(seek, 1), QStringLiteral("布尔变量操作类指令"));
    QCOMPARE(seek->txtOperator(1)->toolTip(), QStringLiteral("数据传送类指令"));
    seek->setWindowTitle(QStringLiteral("changed"));
    // Activating it again from within the program does.
    main->activate();
    VERIFY_ACTIVATED(main);
    seek->activate();
    VERIFY_ACTIVATED(seek);
    QCOMPARE(seek->txtOperator(1)->toolTip(), QStringLiteral("布尔变量操作类指令"));
    QCOMPARE(seek->windowTitle(), countCaption(4));
}

void TestLookup::activationByTheUserButNotOnReturnFromElsewhere()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    frmMain *main = openMain();
    frmSeek *seek = resultsAfterClick(main->optByte(2));
    QVERIFY(seek);
    // The user clicks the main window, then the results window.
    seek->setWindowTitle(QStringLiteral("x"));
    main->windowHandle()->requestActivate();
    QTRY_COMPARE(QApplication::activeWindow(), main);
    seek->windowHandle()->requestActivate();
    QTRY_COMPARE(QApplication::activeWindow(), seek);
    QCOMPARE(seek->windowTitle(), countCaption(2));
    // The user goes to another application and comes back to the results window.
    seek->setWindowTitle(QStringLiteral("x"));
    main->windowHandle()->requestActivate();
    QTRY_COMPARE(QApplication::activeWindow(), main);
    ActivationTracker::instance()
        .noteApplicationLeft(); // what the platform's application state change tells
    seek->windowHandle()->requestActivate();
    QTRY_COMPARE(QApplication::activeWindow(), seek);
    QCOMPARE(seek->windowTitle(), QStringLiteral("x"));
}

void TestLookup::browseAllShowsTableOrKeepsTheLastResult()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    frmMain *main = openMain();
    QTest::mouseClick(main->optCmdType(5), Qt::LeftButton);
    frmSeek *seek = seekIfLoaded();
    seek->Data1()->moveNext();
    const QString sql = strSQL;
    QTest::mouseClick(main->Command1(2), Qt::LeftButton);
    QCOMPARE(strSQL, sql);
    QCOMPARE(seek->Data1()->recordCount(), 2);
    QCOMPARE(box(seek, 0), QStringLiteral("DB")); // current record kept
    VERIFY_ACTIVATED(seek);
    QCOMPARE(seek->windowTitle(), countCaption(2));
    QTest::keyClick(seek, Qt::Key_Escape);
    QVERIFY(!Forms::isLoaded<frmSeek>());
    QTest::mouseClick(main->Command1(2), Qt::LeftButton);
    seek = seekIfLoaded();
    QCOMPARE(seek->Data1()->recordCount(), 12);
    QCOMPARE(box(seek, 0), QStringLiteral("MOV A,Rn"));
    VERIFY_ACTIVATED(seek);
    QCOMPARE(seek->windowTitle(), countCaption(12));
}

void TestLookup::resultsWindowPlacedBesideMainOnlyAtLoad()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    frmMain *main = openMain();
    main->move(main->pos() + QPoint(40, 30));
    QTest::mouseClick(main->optByte(0), Qt::LeftButton);
    frmSeek *seek = seekIfLoaded();
    const QPoint offset = Twips::point(345, 345);
    QCOMPARE(seek->frameGeometry().topLeft(), main->frameGeometry().topLeft() + offset);
    const QPoint placed = seek->frameGeometry().topLeft();
    main->move(main->pos() + QPoint(-100, 50));
    QTest::mouseClick(main->optByte(1), Qt::LeftButton);
    QCOMPARE(seek->frameGeometry().topLeft(), placed);
    QCOMPARE(seek->Data1()->recordCount(), fx.count("BYTE_NUMBER=2"));
    // Closed and opened again, it stands beside the main window where that now is.
    seek->unload();
    QTest::mouseClick(main->optByte(1), Qt::LeftButton);
    QCOMPARE(seekIfLoaded()->frameGeometry().topLeft(), main->frameGeometry().topLeft() + offset);
}

// The results window opens at its layout size and can be enlarged: the grid
// and the operation and usage boxes take the room, every other control keeps
// its place and size. The size the user chose is the next opening's.
void TestLookup::resultsWindowGrowsAndKeepsItsSize()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    frmMain *main = openMain();
    frmSeek *seek = resultsAfterClick(main->optByte(0));
    QVERIFY(seek);
    const QSize layout = Twips::size(8535, 5295);
    QCOMPARE(seek->size(), layout);
    QWidget *grid = seek->DBGrid1(), *operation = seek->txtOperator(4),
            *usage = seek->txtOperator(7);
    const QRect gridAt = grid->geometry(), operationAt = operation->geometry(),
                usageAt = usage->geometry();
    QHash<QWidget *, QRect> others;
    for (QWidget *w : seek->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w != grid && w != operation && w != usage)
            others.insert(w, w->geometry());
    QVERIFY(others.size() >= 15); // six more boxes, eight labels, the button

    const int wider = 200, taller = 160; // within the 800 x 600 test screen
    seek->resize(layout + QSize(wider, taller));
    QCOMPARE(seek->size(), layout + QSize(wider, taller));
    QCOMPARE(operation->geometry(), operationAt.adjusted(0, 0, wider, 0));
    QCOMPARE(usage->geometry(), usageAt.adjusted(0, 0, wider, taller / 2));
    QCOMPARE(grid->geometry(), gridAt.adjusted(0, taller / 2, wider, taller));
    for (auto it = others.cbegin(); it != others.cend(); ++it)
        QVERIFY2(it.key()->geometry() == it.value(), qPrintable(it.key()->objectName()));
    // The usage notes show more of their lines.
    auto *notes = static_cast<QPlainTextEdit *>(usage);
    notes->setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9"));
    QVERIFY(wholeLinesShown(notes) > 3);

    // Never smaller than its layout.
    seek->resize(layout - QSize(100, 100));
    QCOMPARE(seek->size(), layout);
    QCOMPARE(grid->geometry(), gridAt);

    // Closed at a size of the user's, it opens at that size again.
    seek->resize(layout + QSize(wider, taller));
    seek->unload();
    seek = resultsAfterClick(main->optByte(1));
    QVERIFY(seek);
    QCOMPARE(seek->size(), layout + QSize(wider, taller));
    QCOMPARE(seek->DBGrid1()->geometry(), gridAt.adjusted(0, taller / 2, wider, taller));

    // A size chosen on a larger screen is brought within this one.
    seek->unload();
    WindowSizes::remember(QStringLiteral("frmSeek"), QSize(40000, 30000));
    seek = resultsAfterClick(main->optByte(1));
    QVERIFY(seek);
    const QSize available = seek->screen()->availableGeometry().size();
    QVERIFY(seek->width() <= available.width() && seek->height() <= available.height());
}

void TestLookup::enterLeadsThroughTheBoxesToTheGrid()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    frmMain *main = openMain();
    frmSeek *seek = resultsAfterClick(main->optByte(0));
    QVERIFY(seek);
    QCOMPARE(QApplication::focusWidget(), seek->DBGrid1());
    QStringList before;
    for (int i = 0; i < 8; ++i)
        before.append(box(seek, i));
    seek->txtOperator(0)->setFocus();
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(QApplication::focusWidget(), seek->txtOperator(i));
        QTest::keyClick(seek->txtOperator(i), Qt::Key_Return);
    }
    QCOMPARE(QApplication::focusWidget(), seek->DBGrid1());
    for (int i = 0; i < 8; ++i)
        QCOMPARE(box(seek, i), before[i]); // locked boxes keep their text
    // Typing into a locked box changes nothing.
    QTest::keyClicks(seek->txtOperator(2), QStringLiteral("xyz"));
    QCOMPARE(box(seek, 2), before[2]);
    // Tab from the return button wraps to the grid.
    seek->Command1()->setFocus();
    QTest::keyClick(seek->Command1(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), seek->DBGrid1());
}

void TestLookup::gridRowBecomesTheCurrentRecord()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    frmMain *main = openMain();
    frmSeek *seek = resultsAfterClick(main->optByte(0));
    QVERIFY(seek);
    const QString caption = seek->windowTitle();
    DataGrid *grid = seek->DBGrid1();
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(seek->Data1()->records().currentRow(), 2);
    QCOMPARE(box(seek, 0), QStringLiteral("ADD A,Rn"));
    QCOMPARE(box(seek, 6), QStringLiteral("1"));
    clickCell(grid, 3, 1);
    QCOMPARE(box(seek, 0), QStringLiteral("MUL AB"));
    QCOMPARE(box(seek, 2), QStringLiteral("乘法"));
    QCOMPARE(seek->windowTitle(), caption);
    // The grid accepts no change, and Ctrl+C copies the row.
    QTest::keyClicks(grid, QStringLiteral("zz"));
    QCOMPARE(fx.count("NAME='乘法'"), 1);
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(
        QApplication::clipboard()->text(),
        QStringLiteral(
            "MUL AB\t乘法\t算术运算类指令\tA乘B。\t(B)(A)←(A)×(B)\t1\t4\t影响标志：CY、OV、P"));
}

// The Song face draws the codes in a Latin face in front of the Chinese one:
// its letters and digits must keep to half a Chinese character, so that the
// examples' comment columns line up as typed, and its lines must let each
// multi-line box show as many lines as the layout gave it.
void TestLookup::detailBoxesHoldTheirLinesAndColumns()
{
    SKIP_UNDER_WINE(
        "Wine has none of the Windows faces, and the stand-in's lines are of another height");
    Fixture fx;
    fx.create(
        {{"MOV A,@Ri", QStringLiteral("数据传送类指令"), QStringLiteral("间接寻址单元内容送累加器"),
          QStringLiteral("以R0或R1的内容为地址。\n第二行1l0O\n第三行\n第四行\n第五行"),
          "(A)←((Ri))", 1, 1,
          QStringLiteral("机器码：1110011i（E6H～E7H）\n影响标志：P。\n例：MOV R0,#40H\n"
                         "    MOV A,@R0   ; 取40H单元\n说明：只能访问内部RAM。")}});
    frmMain *main = openMain();
    frmSeek *seek = resultsAfterClick(main->Command1(2));
    QVERIFY(seek);
    auto *function = qobject_cast<QPlainTextEdit *>(seek->txtOperator(3));
    auto *usage = qobject_cast<QPlainTextEdit *>(seek->txtOperator(7));
    QVERIFY(function && usage);
    QCOMPARE(wholeLinesShown(function), 4);
    QCOMPARE(wholeLinesShown(usage), 3);

    const QFontMetricsF metrics(usage->font());
    const qreal half = metrics.horizontalAdvance(QStringLiteral("例")) / 2;
    for (char c = ' '; c <= '~'; ++c)
        QVERIFY2(qAbs(metrics.horizontalAdvance(QLatin1Char(c)) - half) < 0.05,
                 qPrintable(QStringLiteral("“%1” is %2 px wide, half a Chinese character is %3 px")
                                .arg(QLatin1Char(c))
                                .arg(metrics.horizontalAdvance(QLatin1Char(c)))
                                .arg(half)));
    // The continuation of the example starts under its first line's code.
    QTextCursor first(usage->document()->findBlockByNumber(2));
    QTextCursor second(usage->document()->findBlockByNumber(3));
    first.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, 2);
    second.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, 4);
    usage->verticalScrollBar()->setValue(usage->verticalScrollBar()->maximum());
    QCOMPARE(usage->cursorRect(first).left(), usage->cursorRect(second).left());
}

void TestLookup::resultsWindowReturnsAndDestroysItself()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    frmMain *main = openMain();
    QTest::mouseClick(main->optByte(0), Qt::LeftButton);
    frmSeek *seek = seekIfLoaded();
    QCOMPARE(seek->Command1()->toolTip(), QStringLiteral("返  回 (<Esc>)"));
    QTest::mouseClick(seek->Command1(), Qt::LeftButton);
    QVERIFY(!Forms::isLoaded<frmSeek>());
    QVERIFY(Forms::isLoaded<frmMain>());
    QCOMPARE(fx.quitRequests, 0);
}

void TestLookup::programEndsWhenNoWindowIsVisible()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    frmMain *main = openMain();
    QTest::mouseClick(main->optByte(0), Qt::LeftButton);
    main->close(); // the title bar's close box
    QVERIFY(!Forms::isLoaded<frmMain>());
    QCoreApplication::processEvents(); // the quit check runs once the handler is done
    QCOMPARE(fx.quitRequests, 0);      // the results window stays, usable
    frmSeek *seek = seekIfLoaded();
    QVERIFY(seek && seek->isVisible());
    // A reference to the main window now loads it hidden; closing the last
    // visible window unloads it and ends the program.
    Forms::frmMain();
    seek->unload();
    QTRY_COMPARE(fx.quitRequests, 1);
    QVERIFY(Forms::loaded().isEmpty());
}

void TestLookup::placeBesideMainAndDatabasePath()
{
    Fixture fx;
    QCOMPARE(DatabasePath(), fx.dir() + "/Main.mdb");
    Startup::locateDatabase(fx.dir() + "/", fx.userDir());
    QCOMPARE(DatabasePath(), fx.dir() + "/Main.mdb");
    fx.locate();
    frmMain *main = Forms::frmMain();
    main->move(101, 57);
    Form *seek = reinterpret_cast<Form *>(Forms::frmSeek());
    // 345 twips are 23 pixels at 96 dots per inch.
    QCOMPARE(seek->frameGeometry().topLeft(), QPoint(124, 80));
    QCOMPARE(seek->Left(), float(124 * 15));
    QVERIFY(!seek->isVisible());
}

// The window manager can minimise the results window, though it asks for no
// such button; it has no taskbar entry to come back from.
void TestLookup::minimisedResultsWindowComesBack()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    frmMain *main = openMain();
    QTest::mouseClick(main->optByte(0), Qt::LeftButton);
    frmSeek *seek = seekIfLoaded();
    QVERIFY(seek);
    seek->showMinimized();
    QVERIFY(seek->isMinimized());
    QTest::mouseClick(main->optByte(1), Qt::LeftButton);
    QVERIFY(!seek->isMinimized());
    VERIFY_ACTIVATED(seek);
    QCOMPARE(seek->windowTitle(), countCaption(fx.count("BYTE_NUMBER=2")));
    // With the main window gone, a minimised results window would leave the
    // program running out of reach: it comes back instead.
    seek->showMinimized();
    main->close();
    QTRY_VERIFY(!seek->isMinimized());
    QVERIFY(seek->isVisible());
    QCOMPARE(fx.quitRequests, 0);
    seek->unload();
    QTRY_COMPARE(fx.quitRequests, 1);
}

void TestLookup::enterOnAFocusedButtonPressesIt()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    frmMain *main = openMain();
    main->Command1(2)->setFocus();
    QTest::keyClick(main->Command1(2), Qt::Key_Return);
    frmSeek *seek = seekIfLoaded();
    QVERIFY(seek && seek->isVisible());
    QCOMPARE(seek->Data1()->recordCount(), fx.count());
    VERIFY_ACTIVATED(seek);
    seek->Command1()->setFocus();
    QTest::keyClick(seek->Command1(), Qt::Key_Enter);
    QVERIFY(!seekIfLoaded());
    QVERIFY(Forms::isLoaded<frmMain>());
}

// Asking an active window for the activation yields no activation event; the
// request must not swallow the next activation of another window.
void TestLookup::activationRequestBelongsToItsWindow()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    frmMain *main = openMain();
    frmSeek *seek = resultsAfterClick(main->optByte(2));
    QVERIFY(seek);
    main->windowHandle()->requestActivate();
    QTRY_COMPARE(QApplication::activeWindow(), main);
    main->activate(); // already active
    seek->setWindowTitle(QStringLiteral("x"));
    seek->windowHandle()->requestActivate(); // the user clicks the results window
    QTRY_COMPARE(QApplication::activeWindow(), seek);
    QCOMPARE(seek->windowTitle(), countCaption(2));
}

QTEST_MAIN(TestLookup)
#include "tst_lookup.moc"
