/*
 * Checks the bound record view against a fixture database: reading, moving between records,
 * writing edits back, checking numbers, and handling files that are deleted, replaced,
 * write-protected or held by another program. Each test builds a Fixture, opens one or more View
 * objects over its path, calls refresh, and then moves, types or deletes. It checks the result
 * three ways: through the view's boxes, through the fixture's own queries (column, count), and
 * through the messages the fixture collects. An edit that is typed stays only in the boxes until a
 * move, writeBack, refresh or addNew tries to store it. When that store is refused, the view stays
 * on the record, keeps every typed text and adds one message. After each test, cleanup calls
 * resetProgram.
 */
#include "data/engine/Database.h"
#include "data/engine/JetLike.h"
#include "data/engine/SqlText.h"
#include "data/instructions/MainFields.h"
#include "support/Fixture.h"
#include "support/Holder.h"
#include "support/Wine.h"
#include "support/WriteProtection.h"
#include "ui/framework/BoundRecordView.h"
#include "ui/framework/TextBox.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

// A record view with the eight detail boxes bound, as the windows have it.
struct View
{
    // Declared before data on purpose: members are built in declaration order, so the window
    // exists when data is created with it as parent.
    QWidget window;
    // Parented to the window, so Qt deletes the view together with the window when the View goes
    // away.
    BoundRecordView *data = new BoundRecordView(&window);
    // Index i is the box bound to MainFields::kNames[i]. The tests rely on this: 0 is FORMAT, 2 is
    // NAME, 5 is BYTE_NUMBER, 6 is MACHINE_CYCLE and 7 is USE_DIRECTION.
    QList<QWidget *> boxes;

    // The kind defaults to Dynaset, which the query-text tests use. Tests that open the bare table
    // "Main" pass TableType.
    explicit View(const QString &path, const QString &source,
                  RecordSet::Kind kind = RecordSet::Dynaset)
    {
        data->setDatabasePath(path);
        data->setRecordSource(source);
        data->setKind(kind);
        data->setDisplayNames(MainFields::displayNames());
        for (int i = 0; i < 8; ++i) {
            // Boxes 3 and 7 are multi-line editors and the rest are single-line. This is why the
            // test below can store a two-line USE_DIRECTION through box 7.
            QWidget *box = (i == 3 || i == 7) ? static_cast<QWidget *>(new QPlainTextEdit(&window))
                                              : new QLineEdit(&window);
            data->bind(box, MainFields::kNames[i]);
            boxes.append(box);
        }
    }
    // These three go through TextBox so the same call works on both editor kinds.
    QString text(int i) const { return TextBox::text(boxes[i]); }
    void type(int i, const QString &t) { TextBox::setText(boxes[i], t); }
    bool readOnly(int i) const { return TextBox::isReadOnly(boxes[i]); }
};

class TestRecordView : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { resetProgram(); }
    void tableTypeViewMovesThroughStoredOrder();
    void queryTextGivesExactCountAndFirstRecord();
    void editsAreWrittenBackOnMoveAndOnlyThen();
    void refusedNumberKeepsRecordAndEveryTypedText();
    void emptiedNumberStoresNoValue();
    void numberFieldsTakeWholeNumbersOnly_data();
    void numberFieldsTakeWholeNumbersOnly();
    void editOfARecordDeletedElsewhereIsReportedThenGivenUp();
    void editOfADeletedLastRecordNeverReachesTheNextNewOne();
    void addNewAppendsAnEmptyRecordAndDeleteRemovesCurrent();
    void deleteWithoutCurrentRecordDoesNothing();
    void boxesTakeNoTextWithoutACurrentRecord();
    void findFirstMatchesCriteriaAndQuotedTextStaysText();
    void unreadablePatternKeepsTheRecordsShown();
    void badFilesGiveClearMessages_data();
    void badFilesGiveClearMessages();
    void replacedFileIsNotWrittenBlindlyAndIsReadAfresh();
    void unreadableReplacementLeavesEditsAWayOut();
    void writeProtectedFileCanBeReadButNotTypedInto();
    void exclusiveUseKeepsOtherProgramsOut();
    void exclusiveViewFailsWhileAnotherProgramHoldsTheFile();
    void deletingARecordDeletedElsewhereSaysSo();
};

void TestRecordView::tableTypeViewMovesThroughStoredOrder()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    View v(fx.path(), "Main", RecordSet::TableType);
    int repositions = 0;
    // Counts repositioned signals. The expected 4 comes from the refresh, moveLast, moveNext (onto
    // EOF) and moveFirst below.
    QObject::connect(v.data, &BoundRecordView::repositioned, [&] { ++repositions; });
    QVERIFY(v.data->refresh());
    QCOMPARE(v.data->recordCount(), 12);
    QCOMPARE(v.text(0), QStringLiteral("MOV A,Rn"));
    QVERIFY(v.data->moveLast());
    QCOMPARE(v.text(0), QStringLiteral("DB"));
    QCOMPARE(v.text(5), QString()); // NULL shows as an empty box
    QVERIFY(v.data->moveNext());
    QVERIFY(v.data->isEOF());
    QVERIFY(v.data->moveFirst());
    QVERIFY(!v.data->isEOF());
    // field() counts from the row identity, so field(1) is the same value that box 0 shows.
    QCOMPARE(v.data->field(1), QStringLiteral("MOV A,Rn")); // field 0 is the row identity ID
    QCOMPARE(repositions, 4);
}

void TestRecordView::queryTextGivesExactCountAndFirstRecord()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    View v(fx.path(), QStringLiteral("SELECT * FROM Main WHERE CMD_TYPE='数据传送类指令'"));
    QVERIFY(v.data->refresh());
    QCOMPARE(v.data->recordCount(), 4);
    QCOMPARE(v.text(2), QStringLiteral("寄存器内容送累加器"));
    QCOMPARE(v.text(5), QStringLiteral("1"));
    // The Like pattern uses '*' wildcards rather than '%', and the view is expected to match 3
    // records with it.
    v.data->setRecordSource("SELECT * FROM Main WHERE Name Like '*累加器*'");
    QVERIFY(v.data->refresh());
    QCOMPARE(v.data->recordCount(), 3);
    v.data->setRecordSource("SELECT * FROM Main WHERE BYTE_NUMBER=4");
    QVERIFY(v.data->refresh());
    // With zero records the boxes show empty text.
    QCOMPARE(v.data->recordCount(), 0);
    QCOMPARE(v.text(0), QString());
}

void TestRecordView::editsAreWrittenBackOnMoveAndOnlyThen()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    View v(fx.path(), "SELECT * FROM Main WHERE MACHINE_CYCLE=2");
    QVERIFY(v.data->refresh());
    v.type(2, QStringLiteral("十六位立即数送DPTR"));
    v.type(7, QStringLiteral("第一行\n第二行"));
    // The typed name is not yet in the file: typing alone writes nothing.
    QCOMPARE(fx.column("SELECT NAME FROM Main WHERE FORMAT='MOV DPTR,#data16'").value(0),
             QStringLiteral("16位立即数送数据指针"));
    // The move stores both edited boxes, including the newline in box 7, before leaving the
    // record.
    QVERIFY(v.data->moveNext());
    QCOMPARE(fx.column("SELECT NAME FROM Main WHERE FORMAT='MOV DPTR,#data16'").value(0),
             QStringLiteral("十六位立即数送DPTR"));
    QCOMPARE(fx.column("SELECT USE_DIRECTION FROM Main WHERE FORMAT='MOV DPTR,#data16'").value(0),
             QStringLiteral("第一行\n第二行"));
    QCOMPARE(v.text(0), QStringLiteral("MOVX A,@DPTR"));
    // The edited record, when visited again, shows what was stored.
    QVERIFY(v.data->moveFirst());
    QCOMPARE(v.text(2), QStringLiteral("十六位立即数送DPTR"));
    QVERIFY(fx.messages.isEmpty());
}

void TestRecordView::refusedNumberKeepsRecordAndEveryTypedText()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    View v(fx.path(), "Main", RecordSet::TableType);
    QVERIFY(v.data->refresh());
    v.type(2, QStringLiteral("新名称"));
    v.type(6, QStringLiteral("two"));
    // "two" is not a whole number for MACHINE_CYCLE. The move fails, one message names the field,
    // and NAME in the file keeps its old value.
    QVERIFY(!v.data->moveNext());
    QCOMPARE(fx.messages.size(), 1);
    QVERIFY2(fx.messages[0].contains(QStringLiteral("机器周期数")), qPrintable(fx.messages[0]));
    QCOMPARE(v.text(0), QStringLiteral("MOV A,Rn")); // still on the record
    QCOMPARE(v.text(2), QStringLiteral("新名称"));
    QCOMPARE(v.text(6), QStringLiteral("two"));
    QCOMPARE(fx.column("SELECT NAME FROM Main WHERE ID=1").value(0),
             QStringLiteral("寄存器内容送累加器"));
    // Refresh and close are refused the same way.
    QVERIFY(!v.data->refresh());
    // canLeaveRecord reports the same refusal without moving, so a window can ask before closing.
    QVERIFY(!v.data->canLeaveRecord());
    // Spaces around the digit are accepted, and MACHINE_CYCLE is stored as 2.
    v.type(6, QStringLiteral(" 2 "));
    QVERIFY(v.data->moveNext());
    QCOMPARE(fx.column("SELECT NAME || '/' || MACHINE_CYCLE FROM Main WHERE ID=1").value(0),
             QStringLiteral("新名称/2"));
}

void TestRecordView::emptiedNumberStoresNoValue()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    View v(fx.path(), "Main", RecordSet::TableType);
    QVERIFY(v.data->refresh());
    // Emptying a number box stores NULL, not 0 or an empty string, which is why typeof reads
    // "null".
    v.type(5, QString());
    QVERIFY(v.data->writeBack());
    QCOMPARE(fx.column("SELECT typeof(BYTE_NUMBER) FROM Main WHERE ID=1").value(0),
             QStringLiteral("null"));
}

void TestRecordView::numberFieldsTakeWholeNumbersOnly_data()
{
    QTest::addColumn<QString>("typed");
    // An empty stored value means the writeBack must fail and one message must appear.
    QTest::addColumn<QString>("stored"); // empty: refused, the old value stays
    QTest::newRow("plain") << "3"
                           << "3";
    QTest::newRow("signed") << "+3"
                            << "3";
    QTest::newRow("full-width digit") << QStringLiteral("３") << "3";
    // "3.0" and "3e0" are accepted because their value is whole. "2.5" is refused because it is
    // not.
    QTest::newRow("decimal point, whole") << "3.0"
                                          << "3";
    QTest::newRow("exponent, whole") << "3e0"
                                     << "3";
    QTest::newRow("fraction") << "2.5"
                              << "";
    QTest::newRow("letters") << "three"
                             << "";
    // 1e400 is beyond the range of a double, so it is refused like letters are.
    QTest::newRow("out of range") << "1e400"
                                  << "";
    QTest::newRow("not a number") << "nan"
                                  << "";
    QTest::newRow("hex") << "0x3"
                         << "";
}

void TestRecordView::numberFieldsTakeWholeNumbersOnly()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    Fixture fx;
    fx.create(Fixture::sampleRows());
    View v(fx.path(), "Main", RecordSet::TableType);
    QVERIFY(v.data->refresh());
    const QString before = fx.column("SELECT BYTE_NUMBER FROM Main WHERE ID=1").value(0);
    v.type(5, typed);
    // writeBack returns true only when the text is accepted. On refusal the file keeps the old
    // value and the box keeps what was typed. On success the box shows the stored form, for
    // example "+3" or "３" read back as "3".
    QCOMPARE(v.data->writeBack(), !stored.isEmpty());
    QCOMPARE(fx.column("SELECT BYTE_NUMBER FROM Main WHERE ID=1").value(0),
             stored.isEmpty() ? before : stored);
    QCOMPARE(fx.messages.size(), stored.isEmpty() ? 1 : 0);
    QCOMPARE(v.text(5), stored.isEmpty() ? typed : stored);
}

// Another window deleted the record this view shows; the user then edits it.
void TestRecordView::editOfARecordDeletedElsewhereIsReportedThenGivenUp()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    const int records = fx.count();
    View v(fx.path(), "Main", RecordSet::TableType);
    QVERIFY(v.data->refresh());
    const QString first = v.text(0);
    // The row is deleted through the fixture's own connection, behind the view's back.
    fx.exec("DELETE FROM Main WHERE ID=1");
    v.type(2, QStringLiteral("改了一半"));
    // The first attempt to leave reports the deletion and keeps the half-made edit on screen, so
    // the user can still read it.
    QVERIFY(!v.data->moveNext());
    QCOMPARE(fx.messages.size(), 1);
    QVERIFY2(fx.messages[0].contains(QStringLiteral("已经被删除")), qPrintable(fx.messages[0]));
    QCOMPARE(v.text(0), first);
    QCOMPARE(v.text(2), QStringLiteral("改了一半"));
    // Leaving again gives the edit up, as the message said, and brings nothing back.
    QVERIFY(v.data->moveNext());
    QVERIFY(v.text(0) != first);
    QCOMPARE(fx.messages.size(), 1);
    QCOMPARE(fx.count(), records - 1);
    // Giving the edit up does not insert the deleted record again under the typed name.
    QCOMPARE(fx.count(QStringLiteral("NAME='改了一半'")), 0);
}

// The last record is deleted and a new one added through another view: the new
// record must not inherit the row identity, or the edit would land in it.
void TestRecordView::editOfADeletedLastRecordNeverReachesTheNextNewOne()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    View shown(fx.path(), "Main", RecordSet::TableType);
    View other(fx.path(), "Main", RecordSet::TableType);
    QVERIFY(shown.data->refresh() && other.data->refresh());
    QVERIFY(shown.data->moveLast() && other.data->moveLast());
    QVERIFY(other.data->deleteCurrent());
    // Deleting the last row and then adding one is the case where a reused row identity would send
    // shown's pending edit into the new record.
    QVERIFY(other.data->addNew());
    shown.type(2, QStringLiteral("给旧记录的名称"));
    QVERIFY(!shown.data->moveFirst());
    QCOMPARE(fx.messages.size(), 1);
    QVERIFY2(fx.messages[0].contains(QStringLiteral("已经被删除")), qPrintable(fx.messages[0]));
    QCOMPARE(fx.count(QStringLiteral("NAME='给旧记录的名称'")), 0);
    // The new record is the only one with a NULL NAME. It is exactly one because the refused edit
    // did not reach it.
    QCOMPARE(fx.count(QStringLiteral("NAME IS NULL")), 1); // the new record stays empty
}

void TestRecordView::addNewAppendsAnEmptyRecordAndDeleteRemovesCurrent()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    View v(fx.path(), "Main", RecordSet::TableType);
    QVERIFY(v.data->refresh());
    v.type(0, QStringLiteral("MOV A,R0"));
    QVERIFY(v.data->addNew());
    QVERIFY(v.data->moveLast());
    // 13 is the 12 sample rows plus the appended one. moveLast reaches the new record, whose eight
    // boxes are all empty.
    QCOMPARE(v.data->recordCount(), 13);
    for (int i = 0; i < 8; ++i)
        QCOMPARE(v.text(i), QString());
    QCOMPARE(fx.count(), 13);
    QCOMPARE(fx.column("SELECT FORMAT FROM Main WHERE ID=1").value(0), QStringLiteral("MOV A,R0"));
    // Exactly one row has both FORMAT and BYTE_NUMBER NULL: the appended one.
    QCOMPARE(fx.count("FORMAT IS NULL AND BYTE_NUMBER IS NULL"), 1);

    QVERIFY(v.data->moveFirst());
    QVERIFY(v.data->deleteCurrent());
    // After the first record is deleted and the view refreshed, the next record in stored order
    // comes first.
    QVERIFY(v.data->refresh());
    QCOMPARE(v.data->recordCount(), 12);
    QCOMPARE(fx.count("FORMAT='MOV A,R0'"), 0);
    QCOMPARE(v.text(0), QStringLiteral("MOV A,#data"));
}

void TestRecordView::deleteWithoutCurrentRecordDoesNothing()
{
    Fixture fx;
    fx.create();
    View v(fx.path(), "Main", RecordSet::TableType);
    QVERIFY(v.data->refresh());
    QCOMPARE(v.data->recordCount(), 0);
    // With no current record, deleteCurrent returns true, deletes nothing and shows no message.
    QVERIFY(v.data->deleteCurrent());
    QVERIFY(fx.messages.isEmpty());
}

void TestRecordView::boxesTakeNoTextWithoutACurrentRecord()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    View v(fx.path(), "SELECT * FROM Main WHERE BYTE_NUMBER=3");
    QVERIFY(v.data->refresh());
    QVERIFY(!v.readOnly(0));
    // setLocked is the window's own lock and is kept apart from the read-only state the view
    // imposes.
    v.data->setLocked(v.boxes[1], true);
    QVERIFY(v.readOnly(1));
    v.data->setRecordSource("SELECT * FROM Main WHERE BYTE_NUMBER=9");
    QVERIFY(v.data->refresh());
    // With no current record every box is read-only, whether or not it is locked.
    for (int i = 0; i < 8; ++i)
        QVERIFY(v.readOnly(i));
    // The lock survives the refresh: box 1 is still locked and box 0 still is not.
    QVERIFY(v.data->isLocked(v.boxes[1]));
    QVERIFY(!v.data->isLocked(v.boxes[0]));
}

void TestRecordView::findFirstMatchesCriteriaAndQuotedTextStaysText()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    QWidget w;
    BoundRecordView data(&w);
    data.setDatabasePath(fx.path());
    data.setRecordSource("CommandType");
    QVERIFY(data.refresh());
    // quotedLiteral turns the text into a literal for the criteria, so "kz" matches the Code
    // column exactly.
    QVERIFY(data.findFirst("Code=" + quotedLiteral("kz")));
    QCOMPARE(data.field(1), QStringLiteral("控制转移类指令"));
    // Quotes inside the text stay part of the literal. Neither string matches a code, and a failed
    // find leaves the current record as it was.
    QVERIFY(!data.findFirst("Code=" + quotedLiteral("' OR '1'='1")));
    QVERIFY(!data.findFirst("Code=" + quotedLiteral("S'")));
    QCOMPARE(data.field(1), QStringLiteral("控制转移类指令"));
    QVERIFY(fx.messages.isEmpty());
}

void TestRecordView::unreadablePatternKeepsTheRecordsShown()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    View v(fx.path(), "SELECT * FROM Main WHERE BYTE_NUMBER=2");
    QVERIFY(v.data->refresh());
    // The '[' in the pattern is never closed. Refresh fails with a message that quotes the
    // bracket, and the two records read before stay shown.
    v.data->setRecordSource("SELECT * FROM Main WHERE Format Like '*[A*'");
    QVERIFY(!v.data->refresh());
    QCOMPARE(fx.messages.size(), 1);
    QVERIFY(fx.messages[0].contains(QStringLiteral("“[”")));
    QCOMPARE(v.data->recordCount(), 2);
    QCOMPARE(v.text(0), QStringLiteral("MOV A,#data"));
}

void TestRecordView::badFilesGiveClearMessages_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    // Empty content means no file is written at all.
    QTest::newRow("missing") << QByteArray() << QStringLiteral("找不到数据库文件");
    QTest::newRow("text file") << QByteArray(4096, 'x')
                               << QStringLiteral("不是本程序能读取的数据库文件");
    // A zero-filled page with "Standard Jet DB" written from byte 4 on, which the view is expected
    // to report as a Microsoft Access file.
    QByteArray jet(4096, '\0');
    jet.replace(4, 15, "Standard Jet DB");
    QTest::newRow("access file") << jet << QStringLiteral("Microsoft Access");
    // These two values are markers that badFilesGiveClearMessages acts on, not file contents.
    QTest::newRow("no table Main") << QByteArray("schema-only") << QStringLiteral("缺少表“Main”");
    QTest::newRow("empty file") << QByteArray("empty-file") << QStringLiteral("是空的");
}

void TestRecordView::badFilesGiveClearMessages()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    Fixture fx;
    if (content == "schema-only") {
        // Only a table named Other is created, so the file is a database that lacks Main.
        fx.exec("CREATE TABLE Other (x)");
    } else if (content == "empty-file") {
        // The file is opened for writing and closed without a write, leaving zero bytes.
        QFile f(fx.path());
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (!content.isEmpty()) {
        QFile f(fx.path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    View v(fx.path(), "Main", RecordSet::TableType);
    QVERIFY(!v.data->refresh());
    QCOMPARE(fx.messages.size(), 1);
    QVERIFY2(fx.messages[0].contains(expected), qPrintable(fx.messages[0]));
    QCOMPARE(v.data->recordCount(), 0);
    if (content.isEmpty()) {
        // The message names the missing file in native form, and refresh must not create an empty
        // database at that path.
        QVERIFY(fx.messages[0].contains(QDir::toNativeSeparators(fx.path())));
        QVERIFY(!QFile::exists(fx.path())); // nothing is created in its place
    }
    if (content == "empty-file")
        QCOMPARE(QFileInfo(fx.path()).size(), 0); // not turned into a database
}

// The file is replaced while the program has it open (a backup copied back).
void TestRecordView::replacedFileIsNotWrittenBlindlyAndIsReadAfresh()
{
    SKIP_ON_WINDOWS(
        "no file that the program holds open is renamed: it cannot be replaced under it");
    Fixture fx;
    fx.create(Fixture::sampleRows());
    const int records = fx.count();
    View v(fx.path(), "Main", RecordSet::TableType);
    QVERIFY(v.data->refresh());
    const QString old = fx.dir() + "/old.mdb";
    // The open file is renamed aside and a copy put at its path. The copy then loses ID=2, so the
    // file at the path is not the one the view read.
    QVERIFY(QFile::rename(fx.path(), old));
    QVERIFY(QFile::copy(old, fx.path()));
    fx.exec("DELETE FROM Main WHERE ID=2");
    v.type(2, QStringLiteral("写给旧文件"));
    QVERIFY(!v.data->moveNext());
    QCOMPARE(fx.messages.size(), 1);
    QVERIFY2(fx.messages[0].contains(QStringLiteral("移动、删除或替换")),
             qPrintable(fx.messages[0]));
    // The message blames the move or replacement of the file, not a read-only file.
    QVERIFY(!fx.messages[0].contains(QStringLiteral("只读")));
    QCOMPARE(v.text(2), QStringLiteral("写给旧文件"));
    // As the message says, the edit is given up the next time; a new read then
    // sees the file that is there now, and the old one is untouched.
    QVERIFY(v.data->refresh());
    QCOMPARE(fx.messages.size(), 1);
    QCOMPARE(v.data->recordCount(), records - 1);
    // And a file deleted under the program is reported as missing.
    QCOMPARE(fx.count(QStringLiteral("NAME='写给旧文件'")), 0);
    // With the file gone from its path, the next refresh reports it as missing, adding a second
    // message.
    QVERIFY(QFile::remove(fx.path()));
    QVERIFY(!v.data->refresh());
    QCOMPARE(fx.messages.size(), 2);
    QVERIFY2(fx.messages[1].contains(QStringLiteral("找不到数据库文件")),
             qPrintable(fx.messages[1]));
}

// The file is replaced by one that cannot be opened: the refusal must not cost
// the connection that the shown records came from, or their edits would have
// nowhere to go and nothing to say about it.
void TestRecordView::unreadableReplacementLeavesEditsAWayOut()
{
    SKIP_ON_WINDOWS(
        "no file that the program holds open is renamed: it cannot be replaced under it");
    Fixture fx;
    fx.create(Fixture::sampleRows());
    View v(fx.path(), "Main", RecordSet::TableType);
    QVERIFY(v.data->refresh());
    // The old file is moved aside and an empty file is made at its path. The inner block closes it
    // before the view reads.
    QVERIFY(QFile::rename(fx.path(), fx.dir() + "/old.mdb"));
    {
        QFile empty(fx.path());
        QVERIFY(empty.open(QIODevice::WriteOnly));
    }
    QVERIFY(!v.data->refresh());
    QCOMPARE(fx.messages.size(), 1);
    QVERIFY2(fx.messages[0].contains(QStringLiteral("是空的")), qPrintable(fx.messages[0]));
    // The failed read keeps the records shown, so the typed edit below still has a record to
    // belong to.
    QVERIFY(v.data->recordCount() > 0); // the records shown stay
    v.type(2, QStringLiteral("无处可写"));
    QVERIFY(!v.data->moveNext());
    QCOMPARE(fx.messages.size(), 2);
    QVERIFY2(fx.messages[1].contains(QStringLiteral("移动、删除或替换")),
             qPrintable(fx.messages[1]));
    // The second move gives the edit up. The empty file still has zero bytes, so nothing was
    // written into it.
    QVERIFY(v.data->moveNext());
    QCOMPARE(QFileInfo(fx.path()).size(), 0);
}

void TestRecordView::writeProtectedFileCanBeReadButNotTypedInto()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    WriteProtection guard;
    // Some file systems cannot stop an owner from writing, and there the test is skipped.
    if (!guard.apply(fx.path()))
        QSKIP("this file system cannot write-protect a file against its owner");
    View v(fx.path(), "Main", RecordSet::TableType);
    QVERIFY(v.data->refresh());
    QCOMPARE(v.data->recordCount(), 12);
    auto *format = static_cast<QLineEdit *>(v.boxes[0]);
    QVERIFY(format->isReadOnly());
    // Typing into the read-only box changes nothing.
    QTest::keyClicks(format, "XY");
    QCOMPARE(format->text(), QStringLiteral("MOV A,Rn"));
    QCOMPARE(fx.messages.size(), 1); // said once, not at every key
    QVERIFY(fx.messages[0].contains(QStringLiteral("只读")));
    // addNew is refused too, with a second message. canLeaveRecord stays true because no edit is
    // pending.
    QVERIFY(!v.data->addNew());
    QCOMPARE(fx.messages.size(), 2);
    QVERIFY(v.data->canLeaveRecord());
}

void TestRecordView::exclusiveUseKeepsOtherProgramsOut()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    // probe runs a check from outside this program and returns a code. Here 0 means it succeeded.
    QCOMPARE(probe("read", fx.path()), 0);
    {
        View shared(fx.path(), "Main");
        QVERIFY(shared.data->refresh());
        QCOMPARE(probe("write", fx.path()), 0); // a shared view leaves the file open to others

        View exclusive(fx.path(), "Main", RecordSet::TableType);
        exclusive.data->setExclusive(true);
        QVERIFY(exclusive.data->refresh());
        // While the exclusive view holds the file, both outside reads and outside writes fail with
        // code 3.
        QCOMPARE(probe("read", fx.path()), 3);
        QCOMPARE(probe("write", fx.path()), 3);
        // This program's other views go on working beside it.
        shared.data->setRecordSource("SELECT * FROM Main WHERE BYTE_NUMBER=1");
        QVERIFY(shared.data->refresh());
        QCOMPARE(shared.data->recordCount(), 6);
        shared.type(2, QStringLiteral("改名"));
        QVERIFY(shared.data->writeBack());
    }
    // The exclusive view is gone: the file is open to others again.
    QCOMPARE(probe("read", fx.path()), 0);
    QCOMPARE(probe("write", fx.path()), 0);
    QCOMPARE(fx.column("SELECT NAME FROM Main WHERE ID=1").value(0), QStringLiteral("改名"));
}

void TestRecordView::exclusiveViewFailsWhileAnotherProgramHoldsTheFile()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    // Another program holds the file: an open write transaction of a process of its own.
    Holder holder;
    // The holder keeps a write transaction open in a separate process until release.
    QVERIFY(holder.hold(fx.path()));
    QElapsedTimer clock;
    clock.start();
    View v(fx.path(), "Main", RecordSet::TableType);
    v.data->setExclusive(true);
    QVERIFY(!v.data->refresh());
    // The refusal must come within 5 seconds, rather than after a long wait for the lock.
    QVERIFY(clock.elapsed() < 5000); // a message soon, not a long hang
    QCOMPARE(fx.messages.size(), 1);
    QVERIFY2(fx.messages[0].contains(QStringLiteral("占用")), qPrintable(fx.messages[0]));
    holder.release();
    // The view still owes its first read: the next move makes it, the file now
    // free (and from then on held by the view, so it is counted through the view).
    QCoreApplication::processEvents();
    const int rows = int(Fixture::sampleRows().size());
    QVERIFY(v.data->moveLast());
    QCOMPARE(v.data->recordCount(), rows);
    // The current row is the last index: rows - 1.
    QCOMPARE(v.data->records().currentRow(), rows - 1);
    QVERIFY(v.data->addNew());
    // addNew succeeds under the exclusive hold, with no further message.
    QCOMPARE(v.data->recordCount(), rows + 1);
    QCOMPARE(fx.messages.size(), 1);
}

void TestRecordView::deletingARecordDeletedElsewhereSaysSo()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    View first(fx.path(), "Main", RecordSet::TableType),
        second(fx.path(), "Main", RecordSet::TableType);
    QVERIFY(first.data->refresh());
    QVERIFY(second.data->refresh());
    // The first view deletes its current record, which is also the one the second view shows.
    QVERIFY(first.data->deleteCurrent());
    QVERIFY(fx.messages.isEmpty());
    // The second view still shows the record: its delete removes nothing and says so.
    QVERIFY(second.data->deleteCurrent());
    QCOMPARE(fx.messages.size(), 1);
    QVERIFY2(fx.messages[0].contains(QStringLiteral("已经不在")), qPrintable(fx.messages[0]));
    QCOMPARE(fx.count(), int(Fixture::sampleRows().size()) - 1);
}

// QTEST_MAIN supplies main, which runs every private slot of TestPlacement... of TestRecordView,
// calling cleanup after each.
QTEST_MAIN(TestRecordView)
#include "tst_recordview.moc"
