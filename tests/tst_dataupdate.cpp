#include "app/Startup.h"
#include "data/engine/Connection.h"
#include "data/engine/Statement.h"
#include "data/instructions/DataHistory.h"
#include "data/instructions/DataUpdate.h"
#include "data/instructions/DatabaseBuilder.h"
#include "data/instructions/DatabaseLocation.h"
#include "data/instructions/InstructionData.h"
#include "support/Fixture.h"
#include "support/Holder.h"
#include "support/WriteProtection.h"
#include "ui/framework/BoundRecordView.h"
#include "ui/framework/Forms.h"
#include "ui/framework/mdlMain.h"
#include "ui/lookup/frmMain.h"
#include "ui/lookup/frmSeek.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <sqlite3.h>

#include <algorithm>

// An older database brought up to the program's data: the user's own changes
// stay, shipped texts the user never touched follow the data.
class TestDataUpdate : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void updateFollowsTheDataAndKeepsTheUsersChanges_data();
    void updateFollowsTheDataAndKeepsTheUsersChanges();
    void aShippedDatabaseTakesTheNewTextsAndKeepsTheUsersEdit_data();
    void aShippedDatabaseTakesTheNewTextsAndKeepsTheUsersEdit();
    void aKilledUpdateLeavesTheOldFileOrTheNewOne();
    void shippedHistoryEndsWithTheDataInTheSources();
    void startUpTellsOnceWhatWasUpdated();
    void startUpWaitsForNoOtherCopy();
    void readOnlyInstallGivesEveryUserAnEditableCopy();
    void aCopyThatCannotBeMadeIsNeverUsed();
    void userCopyIsToldOnceAndKept();
    void copiesHoldWhatTheWriteAheadLogHolds();
};

namespace {

// The engine's file system with its sleep counted: the busy wait on a file
// another program holds sleeps, and nothing else in the program does.
int g_sleeps = 0;
sqlite3_vfs g_countingVfs;
int (*g_sleep)(sqlite3_vfs *, int) = nullptr;

int countedSleep(sqlite3_vfs *vfs, int microseconds)
{
    ++g_sleeps;
    return g_sleep(vfs, microseconds);
}

void countSleeps()
{
    sqlite3_vfs *system = sqlite3_vfs_find(nullptr);
    g_countingVfs = *system;
    g_countingVfs.zName = "counted-sleep";
    g_countingVfs.pNext = nullptr;
    g_sleep = system->xSleep;
    g_countingVfs.xSleep = countedSleep;
    if (sqlite3_vfs_register(&g_countingVfs, 1) != SQLITE_OK)
        qFatal("cannot register the counting file system");
}

struct Rec
{
    QString format, name, usage;
};
using Codes = QList<QPair<QString, QString>>;

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A db/ source folder with these records and category codes.
void writeSources(const QString &dir, const QList<Rec> &records, const Codes &codes)
{
    QByteArray main;
    for (const Rec &r : records)
        main += "FORMAT: " + r.format.toUtf8() +
                "\nCMD_TYPE: 控制转移类指令\nNAME: " + r.name.toUtf8() +
                "\nBYTE_NUMBER: 2\nMACHINE_CYCLE: 2\nUSE_DIRECTION: " + r.usage.toUtf8() + "\n\n";
    writeFile(dir + "/main/a.txt", main);
    QByteArray types;
    for (const auto &[code, name] : codes)
        types += code.toUtf8() + ' ' + name.toUtf8() + '\n';
    writeFile(dir + "/command_types.txt", types);
    QFile::copy(VELTRANE_SOURCE_DIR "/db/schema.sql", dir + "/schema.sql");
}

// Records each source folder in turn as the next shipped version into every
// folder's history.txt.
void recordVersions(const QStringList &dirs)
{
    DataHistory history;
    QString error;
    for (const QString &dir : dirs) {
        InstructionData::Set set;
        if (!InstructionData::read(dir, &set, &error))
            qFatal("%s", qPrintable(error));
        history.record(set, dir);
    }
    for (const QString &dir : dirs)
        writeFile(dir + "/history.txt", history.text().toUtf8());
}

struct Db
{
    Connection conn;
    explicit Db(const QString &path)
    {
        sqlite3 *raw = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        conn.reset(raw);
        sqlite3_busy_timeout(raw, 2000);
    }
    void exec(const QString &sql)
    {
        if (sqlite3_exec(conn.get(), sql.toUtf8().constData(), nullptr, nullptr, nullptr) !=
            SQLITE_OK)
            qFatal("%s: %s", qPrintable(sql), sqlite3_errmsg(conn.get()));
    }
    QStringList rows(const char *sql)
    {
        QStringList out;
        Statement st(conn.get(), sql);
        while (st.step()) {
            QStringList fields;
            for (int c = 0; c < st.columnCount(); ++c)
                fields << (st.columnIsNull(c) ? QStringLiteral("<null>") : st.columnText(c));
            out << fields.join('|');
        }
        if (!st.isDone())
            qFatal("%s: %s", sql, qPrintable(st.errorMessage()));
        return out;
    }
    // Everything a user sees, and the version: what "the same database" means here.
    QStringList content()
    {
        return rows("SELECT FORMAT, CMD_TYPE, NAME, FUNCTION, OPERATOR_CONTENT, BYTE_NUMBER, "
                    "MACHINE_CYCLE, USE_DIRECTION FROM Main ORDER BY ID") +
               rows("SELECT Code, Name FROM CommandType ORDER BY Code") +
               rows("PRAGMA user_version");
    }
};

// Three shipped versions, a database made from the first, and the user's changes to it.
struct ThreeVersions
{
    QTemporaryDir dir;
    QString v1 = dir.filePath("v1"), v2 = dir.filePath("v2"), v3 = dir.filePath("v3");
    QString db = dir.filePath("Main.mdb");

    explicit ThreeVersions(bool recordsVersion)
    {
        const Codes codesV1 = {{"KZ", "控制转移类指令"}, {"SC", "数据传送类指令"}};
        writeSources(v1,
                     {{"NOP", "空操作", "旧说明"},
                      {"RET", "子程序返回", "不变"},
                      {"RETI", "中断返回", "旧说明"},
                      {"SJMP rel", "短转移", "旧说明"},
                      {"AJMP addr11", "绝对转移", "不变"},
                      {"LJMP addr16", "长转移", "不变"}},
                     codesV1);
        writeSources(v2,
                     {{"NOP", "空操作", "中间说明"},
                      {"RET", "子程序返回", "不变"},
                      {"RETI", "中断返回", "新说明"},
                      {"SJMP rel", "短转移", "新说明"},
                      {"AJMP addr11", "绝对转移", "不变"},
                      {"LJMP addr16", "长转移", "不变"}},
                     codesV1);
        writeSources(
            v3,
            {{"NOP", "空操作", "新说明"},
             {"RET", "子程序返回", "不变"},
             {"RETI", "中断返回", "新说明"},
             {"SJMP rel", "短转移", "新说明"},
             {"LJMP addr16", "长转移", "不变"},
             {"ACALL addr11", "绝对调用", "新增"}},
            {{"KZ", "控制转移类指令"}, {"SC", "数据传送类指令（新）"}, {"WC", "伪操作类指令"}});
        recordVersions({v1, v2, v3});
        // The database as the first version's build made it, before version 2
        // was known to anyone.
        const QString onlyV1 = dir.filePath("v1-alone");
        QDir().mkpath(onlyV1);
        writeSources(onlyV1, {}, {});
        QFile::remove(onlyV1 + "/main/a.txt");
        QFile::remove(onlyV1 + "/command_types.txt");
        QFile::copy(v1 + "/main/a.txt", onlyV1 + "/main/a.txt");
        QFile::copy(v1 + "/command_types.txt", onlyV1 + "/command_types.txt");
        recordVersions({onlyV1});
        QString error;
        if (!DatabaseBuilder::build(onlyV1, db, &error))
            qFatal("%s", qPrintable(error));
        Db d(db);
        if (!recordsVersion)
            d.exec("PRAGMA user_version=0");
        d.exec("UPDATE Main SET NAME='我的中断返回' WHERE FORMAT='RETI'");
        d.exec("DELETE FROM Main WHERE FORMAT='SJMP rel'");
        d.exec("UPDATE Main SET USE_DIRECTION='我的说明' WHERE FORMAT='LJMP addr16'");
        d.exec("INSERT INTO Main (FORMAT, NAME) VALUES ('MYOP', '自己的指令')");
        d.exec("UPDATE CommandType SET Name='控制转移（我的）' WHERE Code='KZ'");
    }

    DataUpdate::Outcome update(const std::function<void()> &step = {})
    {
        InstructionData::Set current;
        DataHistory history;
        QString error;
        if (!InstructionData::read(v3, &current, &error) ||
            !history.read(v3 + "/history.txt", &error))
            qFatal("%s", qPrintable(error));
        return DataUpdate::update(db, current, history, step);
    }
};

} // namespace

void TestDataUpdate::initTestCase()
{
    countSleeps();
}

void TestDataUpdate::updateFollowsTheDataAndKeepsTheUsersChanges_data()
{
    QTest::addColumn<bool>("recordsVersion");
    QTest::newRow("database of version 1") << true;
    QTest::newRow("database from before versions were recorded") << false;
}

void TestDataUpdate::updateFollowsTheDataAndKeepsTheUsersChanges()
{
    QFETCH(bool, recordsVersion);
    ThreeVersions t(recordsVersion);
    const QStringList before = Db(t.db).content();

    const DataUpdate::Outcome out = t.update();
    QCOMPARE(out.kind, DataUpdate::Outcome::Updated);
    QCOMPARE(out.fromVersion, recordsVersion ? 1 : 0);
    QCOMPARE(out.toVersion, 3);
    QCOMPARE(Db(out.backupPath).content(), before);
    QVERIFY(out.backupPath.startsWith(t.db));

    Db d(t.db);
    // Each record of the user's file afterwards, field by field, in the file's order.
    const QStringList expected = {
        "NOP|控制转移类指令|空操作|<null>|<null>|2|2|新说明",        // untouched: follows the data
        "RET|控制转移类指令|子程序返回|<null>|<null>|2|2|不变",      // untouched, unchanged
        "RETI|控制转移类指令|我的中断返回|<null>|<null>|2|2|旧说明", // the user's edit stays
        // SJMP rel: deleted by the user, stays deleted although the data changed it
        // AJMP addr11: no longer shipped and never touched: goes
        "LJMP addr16|控制转移类指令|长转移|<null>|<null>|2|2|我的说明", // edited: stays
        "MYOP|<null>|自己的指令|<null>|<null>|<null>|<null>|<null>",    // the user's own record
        "ACALL addr11|控制转移类指令|绝对调用|<null>|<null>|2|2|新增",  // new in the data
    };
    QCOMPARE(d.rows("SELECT FORMAT, CMD_TYPE, NAME, FUNCTION, OPERATOR_CONTENT, BYTE_NUMBER, "
                    "MACHINE_CYCLE, USE_DIRECTION FROM Main ORDER BY ID"),
             expected);
    QCOMPARE(d.rows("SELECT Code, Name FROM CommandType ORDER BY Code"),
             QStringList({"KZ|控制转移（我的）", "SC|数据传送类指令（新）", "WC|伪操作类指令"}));
    QCOMPARE(d.rows("PRAGMA user_version"), QStringList{"3"});
    QCOMPARE(out.records.updated, 1);
    QCOMPARE(out.records.added, 1);
    QCOMPARE(out.records.removed, 1);
    QCOMPARE(out.records.kept, 3);
    QCOMPARE(out.categories.kept, 1);

    // Once current, opening it again changes nothing and says nothing.
    const QByteArray updated = readFile(t.db);
    QCOMPARE(t.update().kind, DataUpdate::Outcome::Current);
    QCOMPARE(readFile(t.db), updated);
    QVERIFY(Startup::report(t.update()).isEmpty());
}

// Earlier shipped versions of the real data, each with two of its records as
// that version shipped them: today's text with one passage as it read then.
// The update must bring the first to today's texts and leave the second, which
// the user edited, as the user has it. A pass over the texts that ships a new
// version adds a row for the version before it.
void TestDataUpdate::aShippedDatabaseTakesTheNewTextsAndKeepsTheUsersEdit_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("untouched"); // FORMAT of the record the user left alone
    QTest::addColumn<QString>("untouchedNow");
    QTest::addColumn<QString>("untouchedThen");
    QTest::addColumn<QString>("edited"); // FORMAT of the record whose NAME the user changed
    QTest::addColumn<QString>("editedNow");
    QTest::addColumn<QString>("editedThen");
    QTest::newRow("version 6") << 6 << "USING"
                               << QStringLiteral("把08H单元（第1组的R0）的内容压入堆栈")
                               << QStringLiteral("压入08H单元") << "ORG"
                               << QStringLiteral("它们之后存放的各段程序或数据所占的地址不能重叠；"
                                                 "各ORG按地址从小到大排列只是习惯写法，并非必须。")
                               << QStringLiteral("但它们规定的地址应从小到大排列，各段不能重叠。");
    QTest::newRow("version 5")
        << 5 << "RL A"
        << QStringLiteral("影响标志：无（各位只改变位置，1的个数的奇偶性不变，P也不变）。")
        << QStringLiteral("影响标志：无。") << "JNB bit,rel"
        << QStringLiteral("\n说明：所测试的位在P0～P3口中（如P3.2）时，读的是引脚电平。读引脚前须先"
                          "向口锁存器的相应位写1（复位后各口锁存器都是1），否则引脚被内部拉低，"
                          "读到的总是0。")
        << QString();
}

void TestDataUpdate::aShippedDatabaseTakesTheNewTextsAndKeepsTheUsersEdit()
{
    QFETCH(int, version);
    QFETCH(QString, untouched);
    QFETCH(QString, untouchedNow);
    QFETCH(QString, untouchedThen);
    QFETCH(QString, edited);
    QFETCH(QString, editedNow);
    QFETCH(QString, editedThen);
    InstructionData::Set current;
    DataHistory history;
    QString error;
    QVERIFY2(DataUpdate::loadShippedData(&current, &error), qPrintable(error));
    QVERIFY2(DataUpdate::loadShippedHistory(&history, &error), qPrintable(error));
    QVERIFY(version < history.latest());

    // A record as the data ships it now, and its usage text as that version
    // shipped it, checked against the history.
    constexpr int kName = 2, kUse = MainFields::kCount - 1;
    QCOMPARE(QLatin1String(MainFields::kNames[kName]), QLatin1String("NAME"));
    QCOMPARE(QLatin1String(MainFields::kNames[kUse]), QLatin1String("USE_DIRECTION"));
    auto asShipped = [&](const QString &format, const QString &now, const QString &then,
                         const InstructionData::MainRecord **record, QString *use) {
        const auto r =
            std::find_if(current.main.cbegin(), current.main.cend(),
                         [&](const InstructionData::MainRecord &m) { return m.key() == format; });
        if (r == current.main.cend())
            return QStringLiteral("no record %1 in the shipped data").arg(format);
        if (r->values[kUse].count(now) != 1)
            return QStringLiteral("%1 no longer says \"%2\": this row needs the record's text "
                                  "as version %3 shipped it")
                .arg(format, now)
                .arg(version);
        QString values[MainFields::kCount];
        std::copy(std::begin(r->values), std::end(r->values), values);
        values[kUse].replace(now, then);
        if (history.keyOf(DataHistory::Main, InstructionData::digest(values)) != format)
            return QStringLiteral("%1 with \"%2\" is no text that was ever shipped")
                .arg(format, then);
        *record = &*r;
        *use = values[kUse];
        return QString();
    };
    const InstructionData::MainRecord *untouchedRecord = nullptr, *editedRecord = nullptr;
    QString untouchedUse, editedUse;
    error = asShipped(untouched, untouchedNow, untouchedThen, &untouchedRecord, &untouchedUse);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    error = asShipped(edited, editedNow, editedThen, &editedRecord, &editedUse);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    // The database as that version made it, with the user's edit.
    QTemporaryDir dir;
    const QString db = dir.filePath("Main.mdb");
    BUILD_SHIPPED_DATABASE(db);
    {
        Db d(db);
        for (const auto &[format, use] :
             {qMakePair(untouched, untouchedUse), qMakePair(edited, editedUse)}) {
            Statement st(d.conn.get(), "UPDATE Main SET USE_DIRECTION=? WHERE FORMAT=?");
            st.bindText(1, use);
            st.bindText(2, format);
            QVERIFY2(st.run() && sqlite3_changes(d.conn.get()) == 1, qPrintable(st.errorMessage()));
        }
        d.exec("UPDATE Main SET NAME='我改过的名称' WHERE FORMAT='" + edited + "'");
        d.exec(QStringLiteral("PRAGMA user_version=%1").arg(version));
    }

    const DataUpdate::Outcome out = DataUpdate::update(db, current, history);
    QCOMPARE(out.kind, DataUpdate::Outcome::Updated);
    QCOMPARE(out.fromVersion, version);
    QCOMPARE(out.toVersion, history.latest());
    QCOMPARE(out.records.updated, 1);
    QCOMPARE(out.records.kept, 1);
    QCOMPARE(out.records.added, 0);
    QCOMPARE(out.records.removed, 0);
    QCOMPARE(out.backupPath, QStringLiteral("%1.v%2.bak").arg(db).arg(version));

    // The record the user left alone reads as shipped now; the edited one as
    // the user left it, over the older text.
    Db d(db);
    auto row = [&](const QString &format) {
        return d.rows(
            qPrintable("SELECT NAME, USE_DIRECTION FROM Main WHERE FORMAT='" + format + "'"));
    };
    QCOMPARE(row(untouched),
             QStringList{untouchedRecord->values[kName] + '|' + untouchedRecord->values[kUse]});
    QCOMPARE(row(edited), QStringList{QStringLiteral("我改过的名称|") + editedUse});
    QVERIFY(editedUse != editedRecord->values[kUse]);
    QCOMPARE(d.rows("PRAGMA user_version"), QStringList{QString::number(history.latest())});
}

void TestDataUpdate::aKilledUpdateLeavesTheOldFileOrTheNewOne()
{
    // What the file holds after an update that runs to its end.
    QStringList updated;
    {
        ThreeVersions t(true);
        QCOMPARE(t.update().kind, DataUpdate::Outcome::Updated);
        updated = Db(t.db).content();
    }
    QRandomGenerator random(0x19u);
    int killedBefore = 0, killedAfter = 0;
    for (int round = 0; round < 12; ++round) {
        ThreeVersions t(true);
        const QStringList old = Db(t.db).content();
        QProcess child;
        child.start(QStringLiteral(VELTRANE_UPDATEDB), {t.db, t.v3, QStringLiteral("3000")});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(10000));
        // The update takes about eight pauses of 3 ms: killed somewhere among them.
        QThread::usleep(random.bounded(30000));
        child.kill();
        QVERIFY(child.waitForFinished(10000));
        const QStringList now = Db(t.db).content(); // rolls an interrupted transaction back
        QCOMPARE(Db(t.db).rows("PRAGMA integrity_check"), QStringList{"ok"});
        if (now == old)
            ++killedBefore;
        else if (now == updated)
            ++killedAfter;
        else
            QFAIL(qPrintable(QStringLiteral("round %1: a mix of old and new:\n").arg(round) +
                             now.join('\n')));
    }
    // Both ends were seen, so the kills did land inside the update.
    QVERIFY2(killedBefore > 0, "no kill came before the update committed");
}

void TestDataUpdate::shippedHistoryEndsWithTheDataInTheSources()
{
    InstructionData::Set sources, carried;
    DataHistory history, carriedHistory;
    QString error;
    QVERIFY2(InstructionData::read(VELTRANE_SOURCE_DIR "/db", &sources, &error), qPrintable(error));
    QVERIFY2(history.read(VELTRANE_SOURCE_DIR "/db/history.txt", &error), qPrintable(error));
    QVERIFY2(history.versionOf(sources) == history.latest(),
             "db/ holds data that db/history.txt does not record as its latest version: run "
             "`build/mkdb --record db db/history.txt <label>`");
    // The program carries the same data and history.
    QVERIFY2(DataUpdate::loadShippedData(&carried, &error), qPrintable(error));
    QVERIFY2(DataUpdate::loadShippedHistory(&carriedHistory, &error), qPrintable(error));
    QCOMPARE(carriedHistory.text(), history.text());
    QCOMPARE(carriedHistory.versionOf(carried), history.latest());
    // Every earlier version is told apart from the latest one.
    QVERIFY(history.latest() >= 5);
}

void TestDataUpdate::startUpTellsOnceWhatWasUpdated()
{
    Fixture fx;
    BUILD_SHIPPED_DATABASE(fx.path());
    // A database of version 3, which had no SET; the user changed one record.
    {
        Db d(fx.path());
        d.exec("DELETE FROM Main WHERE FORMAT='SET'");
        d.exec("UPDATE Main SET NAME='我的名称' WHERE FORMAT='NOP'");
        d.exec("PRAGMA user_version=3");
    }
    frmMain *main = openMain();
    Startup::run(main, fx.location());
    QCOMPARE(fx.messages.size(), 1);
    const QString text = fx.messages[0];
    QVERIFY2(text.contains(QStringLiteral("新增了 1 条指令")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("你修改过或自己添加的 1 条指令")), qPrintable(text));
    QVERIFY2(text.contains(QDir::toNativeSeparators(fx.path() + ".v3.bak")), qPrintable(text));
    QCOMPARE(fx.count("FORMAT='SET'"), 1);
    QCOMPARE(fx.column("SELECT NAME FROM Main WHERE FORMAT='NOP'"), QStringList{"我的名称"});

    // The next start finds it current and says nothing.
    Startup::run(main, fx.location());
    QCOMPARE(fx.messages.size(), 1);
}

// A second copy of the program starts while the first holds the file (its add
// window open): the start finds the file held without waiting for it and
// leaves the update for a later start; the first action that needs the file
// says who holds it.
void TestDataUpdate::startUpWaitsForNoOtherCopy()
{
    Fixture fx;
    BUILD_SHIPPED_DATABASE(fx.path());
    {
        Db d(fx.path());
        d.exec("DELETE FROM Main WHERE FORMAT='SET'");
        d.exec("PRAGMA user_version=3");
    }
    const QByteArray before = readFile(fx.path());
    Holder holder;
    QVERIFY(holder.hold(fx.path()));

    frmMain *main = openMain();
    g_sleeps = 0;
    Startup::run(main, fx.location());
    QCOMPARE(g_sleeps, 0);
    QCOMPARE(fx.messages.size(), 0);

    QTest::mouseClick(main->optByte(0), Qt::LeftButton);
    QCOMPARE(fx.messages.size(), 1);
    QVERIFY2(fx.messages[0].contains(QStringLiteral("另一个 Veltrane")),
             qPrintable(fx.messages[0]));

    QVERIFY(holder.release());
    QCOMPARE(readFile(fx.path()), before);
    // The next start, the file free, brings it up to date.
    resetProgram();
    Startup::run(openMain(), fx.location());
    QCOMPARE(fx.messages.size(), 2);
    QCOMPARE(fx.count("FORMAT='SET'"), 1);
}

void TestDataUpdate::readOnlyInstallGivesEveryUserAnEditableCopy()
{
    QTemporaryDir program, alice, bob;
    const QString shipped = program.filePath("Main.mdb");
    BUILD_SHIPPED_DATABASE(shipped);

    // Writable in place: the file beside the program, as always.
    auto choice = DatabaseLocation::choose(program.path(), alice.path());
    QCOMPARE(choice.path, shipped);
    QVERIFY(!choice.userCopy);
    QVERIFY(!QFile::exists(alice.filePath("Main.mdb")));

    WriteProtection protection;
    if (!protection.apply(shipped))
        QSKIP("this file system cannot write-protect a file against its owner");
    const QByteArray pristine = readFile(shipped);
    const QStringList content = Db(shipped).content();
    // A leftover of a copy that was interrupted is never taken for the database.
    writeFile(alice.filePath("Main.mdb.Xq3fTz"), pristine.left(pristine.size() / 2));

    for (const QString &user : {alice.path(), bob.path()}) {
        choice = DatabaseLocation::choose(program.path(), user);
        QCOMPARE(choice.path, QDir(user).filePath("Main.mdb"));
        QVERIFY(choice.userCopy && choice.copiedNow);
        QCOMPARE(Db(choice.path).content(), content);
        // The copy takes an edit; the shipped file stays as it came.
        Db d(choice.path);
        d.exec("UPDATE Main SET NAME='" + user + "' WHERE FORMAT='NOP'");
        QCOMPARE(d.rows("SELECT NAME FROM Main WHERE FORMAT='NOP'"), QStringList{user});
    }
    QCOMPARE(readFile(shipped), pristine);
    // The second start uses the copy it made, with the user's edit.
    choice = DatabaseLocation::choose(program.path(), alice.path());
    QVERIFY(choice.userCopy && !choice.copiedNow);
    QCOMPARE(Db(choice.path).rows("SELECT NAME FROM Main WHERE FORMAT='NOP'"),
             QStringList{alice.path()});
}

void TestDataUpdate::aCopyThatCannotBeMadeIsNeverUsed()
{
    QTemporaryDir program, home;
    const QString shipped = program.filePath("Main.mdb");
    BUILD_SHIPPED_DATABASE(shipped);
    WriteProtection protection;
    if (!protection.apply(shipped))
        QSKIP("this file system cannot write-protect a file against its owner");
    // A file where the data folder should be: no folder, no copy.
    const QString userDir = home.filePath("data");
    writeFile(userDir, "not a folder");
    const auto choice = DatabaseLocation::choose(program.path(), userDir);
    QCOMPARE(choice.path, shipped);
    QVERIFY(!choice.userCopy);
    QVERIFY(!choice.copyError.isEmpty());
    QCOMPARE(QDir(home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{"data"});
}

// The start that makes the user's own copy says so once, with both places;
// later starts say nothing. A copy that holds the user's edits stays the file
// in use when the shipped file becomes writable later; one that holds none
// gives way to it.
void TestDataUpdate::userCopyIsToldOnceAndKept()
{
    Fixture fx;
    BUILD_SHIPPED_DATABASE(fx.path());
    const QString own = QDir(fx.userDir()).filePath("Main.mdb");
    auto start = [&fx] {
        resetProgram();
        fx.locate();
        frmMain *main = openMain();
        Startup::run(main, fx.location());
        return main;
    };
    {
        WriteProtection protection;
        if (!protection.apply(fx.path()))
            QSKIP("this file system cannot write-protect a file against its owner");
        start();
        QCOMPARE(DatabasePath(), own);
        QCOMPARE(fx.messages.size(), 1);
        QVERIFY2(fx.messages[0].contains(QDir::toNativeSeparators(own)) &&
                     fx.messages[0].contains(QDir::toNativeSeparators(fx.path())),
                 qPrintable(fx.messages[0]));
        start();
        QCOMPARE(DatabasePath(), own);
        QCOMPARE(fx.messages.size(), 1);
    }

    // The shipped file writable now, the copy as it was made: nothing is lost
    // by going back to the shipped file.
    start();
    QCOMPARE(DatabasePath(), fx.path());

    // An edit in the copy keeps it in use, and the user finds the edit.
    Db(own).exec("UPDATE Main SET NAME='我的名称' WHERE FORMAT='NOP'");
    frmMain *main = start();
    QCOMPARE(DatabasePath(), own);
    main->txtOperator(1)->setFocus();
    main->txtOperator(1)->setText(QStringLiteral("我的名称"));
    QTest::keyClick(main->txtOperator(1), Qt::Key_Return);
    QTRY_VERIFY(Forms::isLoaded<frmSeek>() && Forms::frmSeek()->Data1()->recordCount() == 1);
    QCOMPARE(fx.messages.size(), 1);
    QCOMPARE(fx.count("NAME='我的名称'"), 0); // the shipped file is untouched
}

// A database in write-ahead-log mode keeps its latest committed changes in its
// -wal file until a checkpoint: the update's backup and the user's copy hold
// them all the same.
void TestDataUpdate::copiesHoldWhatTheWriteAheadLogHolds()
{
    ThreeVersions t(true);
    // Held open, so that nothing checkpoints the log into the file.
    Db writer(t.db);
    writer.exec("PRAGMA journal_mode=WAL");
    writer.exec("PRAGMA wal_autocheckpoint=0");
    writer.exec("UPDATE Main SET NAME='只在日志中' WHERE FORMAT='NOP'");
    writer.exec("INSERT INTO Main (FORMAT, NAME) VALUES ('LOGOP', '日志中的指令')");
    QVERIFY(QFileInfo(t.db + "-wal").size() > 0);
    const QStringList before = writer.content();

    const DataUpdate::Outcome out = t.update();
    QCOMPARE(out.kind, DataUpdate::Outcome::Updated);
    QCOMPARE(Db(out.backupPath).content(), before);

    // The user's copy of a shipped file in that state.
    QTemporaryDir user;
    const QStringList updated = writer.content();
    QVERIFY(updated != before);
    auto choice = DatabaseLocation::choose(t.dir.path(), user.path());
    QVERIFY(!choice.userCopy); // writable in place: no copy
    WriteProtection protection;
    if (!protection.apply(t.db))
        QSKIP("this file system cannot write-protect a file against its owner");
    choice = DatabaseLocation::choose(t.dir.path(), user.path());
    QVERIFY2(choice.userCopy && choice.copiedNow, qPrintable(choice.copyError));
    QCOMPARE(Db(choice.path).content(), updated);
}

QTEST_MAIN(TestDataUpdate)
#include "tst_dataupdate.moc"
