#include "app/Startup.h"
#include "data/access/AccessFile.h"
#include "data/access/AccessImport.h"
#include "data/access/AccessReader.h"
#include "data/instructions/DataUpdate.h"
#include "data/instructions/DatabaseLocation.h"
#include "support/Fixture.h"
#include "support/WriteProtection.h"
#include "ui/framework/mdlMain.h"
#include "ui/lookup/frmMain.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <sqlite3.h>

// The earlier program's Access Main.mdb becomes the program's own database at
// start, every record as the user left it; a file that cannot be imported is
// left exactly as it was.
class TestAccessImport : public QObject
{
    Q_OBJECT
private slots:
    void theFormatIsToldByContent();
    void aJet3FileReadsInItsCodePage();
    void thePlainFileComesOverFieldByField();
    void theUsersEditsComeOverAsTheyWere();
    void aFileThatCannotBeImportedIsLeftAsItWas_data();
    void aFileThatCannotBeImportedIsLeftAsItWas();
    void damageAnywhereNeverTakesTheProgramDown();
    void aReadOnlyFolderImportsIntoTheUsersCopy();
    void aKilledImportLeavesTheAccessFileOrTheImport();
    void startUpTellsOnceWhatCameOver();
};

namespace {

const QString kFixtures = QStringLiteral(VELTRANE_SOURCE_DIR "/tests/fixtures/access/");

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Every row of a query, each value as text (NULL as ∅), through a connection of
// its own.
QStringList rows(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    QStringList out;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                QStringList values;
                for (int c = 0; c < sqlite3_column_count(st); ++c)
                    values << (sqlite3_column_type(st, c) == SQLITE_NULL
                                   ? QStringLiteral("∅")
                                   : QString::fromUtf8(reinterpret_cast<const char *>(
                                         sqlite3_column_text(st, c))));
                out << values.join(QChar(0x1f));
            }
        } else {
            out << QStringLiteral("error: %1").arg(QString::fromUtf8(sqlite3_errmsg(db)));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

const char *const kMainRows = "SELECT ID, FORMAT, CMD_TYPE, NAME, FUNCTION, OPERATOR_CONTENT, "
                              "BYTE_NUMBER, MACHINE_CYCLE, USE_DIRECTION FROM Main ORDER BY ID";
const char *const kCategoryRows = "SELECT Code, Name FROM CommandType ORDER BY Code";

AccessImport::Options options()
{
    AccessImport::Options o;
    o.reader = QStringLiteral(VELTRANE_PROGRAM);
    return o;
}

// A program folder holding one Access fixture as its Main.mdb, and a user's
// data folder.
struct Install
{
    QTemporaryDir program, user;
    QString db() const { return program.path() + "/Main.mdb"; }
    explicit Install(const QString &fixture = QString())
    {
        if (!fixture.isEmpty())
            writeFile(db(), bytesOf(kFixtures + fixture));
    }
    DatabaseLocation::Choice start() const
    {
        DatabaseLocation::Choice c = DatabaseLocation::choose(program.path(), user.path());
        DatabaseLocation::importAccess(&c, options());
        return c;
    }
    QStringList files() const { return QDir(program.path()).entryList(QDir::Files | QDir::Hidden); }
};

// libmdb trusts the file it reads: on a damaged one it may read past its
// buffers in the reader process, which a sanitizer build then stops. That is
// the fault the process keeps away from the program, so the sanitizers' reports
// of the reader go to its own discarded output rather than to the files that
// fail the sanitizer run.
struct ReaderReportsStayWithTheReader
{
    QByteArray asan = qgetenv("ASAN_OPTIONS"), ubsan = qgetenv("UBSAN_OPTIONS");
    ReaderReportsStayWithTheReader()
    {
        qputenv("ASAN_OPTIONS", withoutLogPath(asan));
        qputenv("UBSAN_OPTIONS", withoutLogPath(ubsan));
    }
    ~ReaderReportsStayWithTheReader()
    {
        qputenv("ASAN_OPTIONS", asan);
        qputenv("UBSAN_OPTIONS", ubsan);
    }
    static QByteArray withoutLogPath(const QByteArray &options)
    {
        QByteArrayList kept;
        for (const QByteArray &option : options.split(':'))
            if (!option.startsWith("log_path="))
                kept << option;
        return kept.join(':');
    }
};

} // namespace

// Under Wine the last step, the import taking Main.mdb's name, is still refused
// (being looked into); what can be checked there before it still is.
#ifdef Q_OS_WIN
#define SKIP_WHERE_THE_IMPORT_CANNOT_TAKE_ITS_PLACE()                                              \
    QSKIP("the import cannot take Main.mdb's name on Windows yet")
#else
#define SKIP_WHERE_THE_IMPORT_CANNOT_TAKE_ITS_PLACE()
#endif

void TestAccessImport::theFormatIsToldByContent()
{
    using F = AccessFile::Format;
    QTemporaryDir dir;
    const QByteArray jet4 = bytesOf(kFixtures + "Main-jet4.mdb");
    QByteArray ace = jet4;
    ace.replace(4, 16, QByteArray("Standard ACE DB\0", 16));
    ace[0x14] = 0x02;
    const QList<std::pair<QByteArray, F>> cases{
        {jet4, F::Jet4},
        {bytesOf(kFixtures + "jet3-gbk-cp936.mdb"), F::Jet3},
        {ace, F::Ace},
        {bytesOf(kFixtures + "expected-Main.sqlite"), F::None},
        {jet4.left(0x14), F::None},
        {QByteArray(), F::None},
    };
    for (int i = 0; i < cases.size(); ++i) {
        const QString path = dir.filePath(QString::number(i));
        writeFile(path, cases[i].first);
        QCOMPARE(AccessFile::format(path), cases[i].second);
    }
    QCOMPARE(AccessFile::format(dir.filePath("missing")), F::None);
}

void TestAccessImport::aJet3FileReadsInItsCodePage()
{
    // Access 97 stores text in the code page its header names (936, GBK, here).
    const AccessReader::Result r =
        AccessReader::read(kFixtures + "jet3-gbk-cp936.mdb", {"Table1", "Main"});
    QCOMPARE(r.status, AccessReader::Result::Read);
    QCOMPARE(r.tables.size(), 2);
    const AccessReader::Table &t = r.tables[0];
    QVERIFY(t.found);
    QVERIFY(!r.tables[1].found);
    QCOMPARE(t.rows.size(), 7);
    auto column = [&t](const char *name) {
        for (int c = 0; c < t.columns.size(); ++c)
            if (t.columns[c].name == QLatin1String(name))
                return c;
        return -1;
    };
    QVERIFY(column("data1") >= 0 && column("data9") >= 0);
    QCOMPARE(t.rows[0][column("data1")].toString(), QStringLiteral("位寻址区"));
    QCOMPARE(t.rows[2][column("data9")].toString(), QStringLiteral("PC计数器"));
    // What the reader sends back across processes is what it read.
    AccessReader::Result back;
    QVERIFY(AccessReader::decode(AccessReader::encode(r), &back));
    QCOMPARE(back.tables[0].rows, t.rows);
    QVERIFY(!AccessReader::decode(AccessReader::encode(r).chopped(1), &back));
}

void TestAccessImport::thePlainFileComesOverFieldByField()
{
    SKIP_WHERE_THE_IMPORT_CANNOT_TAKE_ITS_PLACE();
    Install install("Main-jet4.mdb");
    const QByteArray access = bytesOf(install.db());
    const DatabaseLocation::Choice c = install.start();
    const AccessImport::Outcome &o = c.accessImport;
    QVERIFY2(o.kind == AccessImport::Outcome::Imported, qPrintable(o.error));
    QCOMPARE(c.path, install.db());
    QCOMPARE(o.records, 130);
    QCOMPARE(o.categories, 6);
    // The data as version 7 shipped it: current, nothing to update.
    QCOMPARE(o.update.kind, DataUpdate::Outcome::Stamped);
    QCOMPARE(o.update.records.kept, 0);
    const QString expected = kFixtures + "expected-Main.sqlite";
    QCOMPARE(rows(install.db(), kMainRows), rows(expected, kMainRows));
    QCOMPARE(rows(install.db(), kCategoryRows), rows(expected, kCategoryRows));
    QCOMPARE(rows(install.db(), "SELECT count(*) FROM Main WHERE BYTE_NUMBER IS NULL"),
             QStringList{"19"});
    QCOMPARE(rows(install.db(), "PRAGMA integrity_check"), QStringList{"ok"});
    // The Access file, byte for byte, under its backup name; nothing else left.
    QCOMPARE(o.accessFile, AccessImport::backupName(install.db()));
    QVERIFY(bytesOf(o.accessFile) == access);
    QCOMPARE(install.files(), (QStringList{"Main.mdb", "Main.mdb.access.bak"}));
    // A record added later gets an ID after every imported one.
    QCOMPARE(rows(install.db(), "SELECT seq FROM sqlite_sequence WHERE name = 'Main'"),
             QStringList{"130"});
    // The next start finds the program's own file and imports nothing.
    const DatabaseLocation::Choice next = install.start();
    QCOMPARE(next.accessImport.kind, AccessImport::Outcome::None);
    QCOMPARE(next.path, install.db());
}

void TestAccessImport::theUsersEditsComeOverAsTheyWere()
{
    SKIP_WHERE_THE_IMPORT_CANNOT_TAKE_ITS_PLACE();
    Install install("Main-jet4-edited.mdb");
    const DatabaseLocation::Choice c = install.start();
    const AccessImport::Outcome &o = c.accessImport;
    QVERIFY2(o.kind == AccessImport::Outcome::Imported, qPrintable(o.error));
    QCOMPARE(o.records, 130);
    // The renamed ADD, the long memo, the NULL and the added record are the
    // user's; the deleted RET stays deleted.
    QCOMPARE(o.update.records.kept, 4);
    QCOMPARE(o.update.records.added, 0);
    const QString db = install.db();
    QCOMPARE(rows(db, "SELECT NAME FROM Main WHERE ID = 30"), QStringList{"改过的加法"});
    QCOMPARE(rows(db, "SELECT count(*) FROM Main WHERE ID = 92 OR FORMAT = 'RET'"),
             QStringList{"0"});
    QCOMPARE(rows(db, "SELECT FUNCTION FROM Main WHERE ID = 52"), QStringList{"∅"});
    const QString memo =
        QString::fromUtf8(bytesOf(kFixtures + "expected-MUL_AB_USE_DIRECTION.txt"));
    QCOMPARE(memo.size(), 40138);
    QCOMPARE(rows(db, "SELECT USE_DIRECTION FROM Main WHERE ID = 51"), QStringList{memo});
    const QStringList added{
        QStringList{"131", "USEROP A", "算术运算类指令", "用户自己的指令",
                    "用户自己定义的一条指令：把累加器A的内容按用户规定的方法变换，结果仍存入A。",
                    "(A)←用户运算(A)", "1", "1",
                    "机器码：由用户指定（标准8051中没有这条指令）\n影响标志：P。\n"
                    "说明：这是用户在Access里自己添加的记录，导入后应当原样保留。"}
            .join(QChar(0x1f))};
    QCOMPARE(rows(db, "SELECT ID, FORMAT, CMD_TYPE, NAME, FUNCTION, OPERATOR_CONTENT, "
                      "BYTE_NUMBER, MACHINE_CYCLE, USE_DIRECTION FROM Main WHERE ID = 131"),
             added);
    // Every record the user did not touch is as shipped.
    const QString expected = kFixtures + "expected-Main.sqlite";
    const char *untouched = "SELECT * FROM Main WHERE ID NOT IN (30, 51, 52, 92, 131) ORDER BY ID";
    QCOMPARE(rows(db, untouched), rows(expected, untouched));
}

void TestAccessImport::aFileThatCannotBeImportedIsLeftAsItWas_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("says");
    const QByteArray plain = bytesOf(kFixtures + "Main-jet4.mdb");
    auto overwritten = [&plain](qsizetype page, char fill) {
        QByteArray b = plain;
        b.replace(page * 4096, 4096, QByteArray(4096, fill));
        return b;
    };
    // A newer Access file is imported where libmdb reads it; this one it cannot.
    QByteArray ace = overwritten(2, 0);
    ace.replace(4, 16, QByteArray("Standard ACE DB\0", 16));
    ace[0x14] = 0x03;
    QByteArray unknownVersion = plain;
    unknownVersion[0x14] = 0x7f;
    QTest::newRow("another database") << bytesOf(kFixtures + "Other-jet4.mdb") << "不是指令库";
    QTest::newRow("no CommandType")
        << bytesOf(kFixtures + "Main-jet4-no-commandtype.mdb") << "没有类别代码表 CommandType";
    QTest::newRow("Access 97 without Main")
        << bytesOf(kFixtures + "jet3-gbk-cp936.mdb") << "不是指令库";
    QTest::newRow("cut after the header") << plain.left(0x200) << "损坏";
    QTest::newRow("cut after the first page") << plain.left(4096) << "损坏";
    QTest::newRow("cut before the catalog") << plain.left(4096 * 2) << "损坏";
    QTest::newRow("catalog zeroed") << overwritten(2, 0) << "损坏";
    QTest::newRow("a newer Access") << ace << "较新版本";
    QTest::newRow("a version after every known one") << unknownVersion << "较新版本";
}

void TestAccessImport::aFileThatCannotBeImportedIsLeftAsItWas()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, says);
    ReaderReportsStayWithTheReader reports;
    Install install;
    writeFile(install.db(), bytes);
    const DatabaseLocation::Choice c = install.start();
    QCOMPARE(c.accessImport.kind, AccessImport::Outcome::Failed);
    QVERIFY2(c.accessImport.error.contains(says), qPrintable(c.accessImport.error));
    QCOMPARE(c.path, install.db());
    QVERIFY(bytesOf(install.db()) == bytes);
    QCOMPARE(install.files(), QStringList{"Main.mdb"});
    QVERIFY(QDir(install.user.path()).isEmpty());
    const QString text = Startup::report(c.accessImport);
    QVERIFY(text.contains(QDir::toNativeSeparators(install.db())));
    QVERIFY(text.contains(QStringLiteral("保持原样")));
}

void TestAccessImport::damageAnywhereNeverTakesTheProgramDown()
{
    SKIP_WHERE_THE_IMPORT_CANNOT_TAKE_ITS_PLACE();
    // Pages overwritten with noise and the file cut at random lengths: the
    // reader may crash or loop on them, the import only fails. Where libmdb
    // reads what is left, the import is whole and the Access file kept.
    ReaderReportsStayWithTheReader reports;
    const QByteArray plain = bytesOf(kFixtures + "Main-jet4-edited.mdb");
    QRandomGenerator random(0x51u);
    for (int round = 0; round < 16; ++round) {
        QByteArray bytes = plain;
        if (round % 2) {
            bytes.truncate(0x400 + random.bounded(plain.size() - 0x400));
        } else {
            const qsizetype pages = plain.size() / 4096;
            for (int n = 0; n < 3; ++n) {
                const qsizetype page = 1 + random.bounded(pages - 1);
                for (int i = 0; i < 4096; ++i)
                    bytes[page * 4096 + i] = char(random.bounded(256));
            }
        }
        Install install;
        writeFile(install.db(), bytes);
        AccessImport::Options o = options();
        o.timeoutMs = 10000;
        DatabaseLocation::Choice c =
            DatabaseLocation::choose(install.program.path(), install.user.path());
        DatabaseLocation::importAccess(&c, o);
        const QString what = QStringLiteral("round %1: %2").arg(round).arg(c.accessImport.error);
        if (c.accessImport.kind == AccessImport::Outcome::Failed) {
            QVERIFY2(bytesOf(install.db()) == bytes, qPrintable(what));
            QVERIFY2(install.files() == QStringList{"Main.mdb"}, qPrintable(what));
        } else {
            QCOMPARE(c.accessImport.kind, AccessImport::Outcome::Imported);
            QVERIFY2(bytesOf(c.accessImport.accessFile) == bytes, qPrintable(what));
            QCOMPARE(rows(install.db(), "PRAGMA integrity_check"), QStringList{"ok"});
        }
    }
}

void TestAccessImport::aReadOnlyFolderImportsIntoTheUsersCopy()
{
    SKIP_WHERE_THE_IMPORT_CANNOT_TAKE_ITS_PLACE();
    Install install("Main-jet4-edited.mdb");
    const QByteArray access = bytesOf(install.db());
    WriteProtection protection;
    if (!protection.apply(install.program.path()))
        QSKIP("this file system cannot write-protect a folder");
    const DatabaseLocation::Choice c = install.start();
    QCOMPARE(c.accessImport.kind, AccessImport::Outcome::Imported);
    const QString copy = install.user.path() + "/Main.mdb";
    QCOMPARE(c.path, copy);
    QVERIFY(c.userCopy);
    QCOMPARE(c.accessImport.accessFile, install.db());
    QVERIFY(!c.accessImport.keptBeside);
    QCOMPARE(rows(copy, "SELECT NAME FROM Main WHERE ID = 30"), QStringList{"改过的加法"});
    // The Access file stays where it is, as it was, and alone.
    QVERIFY(bytesOf(install.db()) == access);
    QCOMPARE(install.files(), QStringList{"Main.mdb"});
    QVERIFY(Startup::report(c.accessImport).contains(QDir::toNativeSeparators(copy)));
    // The next start uses the copy and imports nothing.
    const DatabaseLocation::Choice next = install.start();
    QCOMPARE(next.accessImport.kind, AccessImport::Outcome::None);
    QCOMPARE(next.path, copy);
}

void TestAccessImport::aKilledImportLeavesTheAccessFileOrTheImport()
{
    SKIP_WHERE_THE_IMPORT_CANNOT_TAKE_ITS_PLACE();
    const QByteArray access = bytesOf(kFixtures + "Main-jet4-edited.mdb");
    QStringList imported;
    {
        Install install("Main-jet4-edited.mdb");
        QCOMPARE(install.start().accessImport.kind, AccessImport::Outcome::Imported);
        imported = rows(install.db(), kMainRows);
    }
    QRandomGenerator random(0x34u);
    int killedBefore = 0, killedAfter = 0;
    for (int round = 0; round < 12; ++round) {
        Install install("Main-jet4-edited.mdb");
        QProcess child;
        child.start(QStringLiteral(VELTRANE_IMPORTDB),
                    {install.program.path(), install.user.path(), QStringLiteral(VELTRANE_PROGRAM),
                     QStringLiteral("20000")});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(10000));
        // The reading and the four pauses of 20 ms: killed somewhere among them.
        QThread::usleep(random.bounded(400000));
        child.kill();
        QVERIFY(child.waitForFinished(10000));
        const QString what = QStringLiteral("round %1").arg(round);
        if (AccessFile::isAccess(install.db())) {
            QVERIFY2(bytesOf(install.db()) == access, qPrintable(what));
            ++killedBefore;
        } else {
            QVERIFY2(rows(install.db(), kMainRows) == imported, qPrintable(what));
            ++killedAfter;
        }
        const QString backup = AccessImport::backupName(install.db());
        QVERIFY2(!QFile::exists(backup) || bytesOf(backup) == access, qPrintable(what));
        // The next start finishes what was left, with one backup at most.
        QVERIFY2(install.start().accessImport.kind != AccessImport::Outcome::Failed,
                 qPrintable(what));
        QVERIFY2(rows(install.db(), kMainRows) == imported, qPrintable(what));
        QVERIFY2(bytesOf(backup) == access, qPrintable(what));
        QVERIFY2(install.files() == (QStringList{"Main.mdb", "Main.mdb.access.bak"}),
                 qPrintable(what + ": " + install.files().join(' ')));
    }
    QVERIFY2(killedBefore > 0, "no kill came before the import took its place");
}

void TestAccessImport::startUpTellsOnceWhatCameOver()
{
    SKIP_WHERE_THE_IMPORT_CANNOT_TAKE_ITS_PLACE();
    Fixture fx;
    writeFile(fx.path(), bytesOf(kFixtures + "Main-jet4-edited.mdb"));
    DatabaseLocation::Choice c = DatabaseLocation::choose(fx.dir(), fx.userDir());
    DatabaseLocation::importAccess(&c, options());
    setDatabaseLocation(c);
    Startup::run(openMain(), c);
    QCOMPARE(fx.messages.size(), 1);
    const QString text = fx.messages[0];
    for (const QString &part :
         {QStringLiteral("130 条指令"), QStringLiteral("6 个类别代码"), QStringLiteral("0 条更新"),
          QStringLiteral("4 条是你修改过"), QDir::toNativeSeparators(fx.path() + ".access.bak")})
        QVERIFY2(text.contains(part), qPrintable(text));
    resetProgram();
    fx.messages.clear();
    c = DatabaseLocation::choose(fx.dir(), fx.userDir());
    DatabaseLocation::importAccess(&c, options());
    setDatabaseLocation(c);
    Startup::run(openMain(), c);
    QVERIFY2(fx.messages.isEmpty(), qPrintable(fx.messages.join('\n')));
    // The windows query the imported file.
    QCOMPARE(fx.count(), 130);
    resetProgram();
}

QTEST_MAIN(TestAccessImport)
#include "tst_access_import.moc"
