/*
 * Tests that build the instruction database from text sources, both by running the mkdb program as
 * a child process and by calling DatabaseBuilder::build directly. Small helpers read one value
 * from a built file, run mkdb with a time limit, and write source files. One test checks that
 * --if-missing leaves an existing file alone, keeping the user's deletion, while --replace
 * restores the shipped record count. Another checks how record blocks, indented continuation lines
 * and empty fields become rows. The last checks that each malformed source fails, names the file
 * in its error and leaves the earlier output byte for byte.
 */
#include "data/engine/Connection.h"
#include "data/engine/Statement.h"
#include "data/instructions/DatabaseBuilder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

namespace {

// Opens the file read-only and returns the first column of the first row, or an empty string when
// the statement yields no row.
QString scalar(const QString &path, const char *sql)
{
    sqlite3 *raw = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    Connection db(raw);
    Statement st(db.get(), sql);
    return st.step() ? st.columnText(0) : QString();
}

// Runs mkdb from the test binary's own folder and returns its exit code, or -1 when it does not
// finish within 30 seconds, so a hang fails the comparison instead of blocking the test.
int mkdb(const QStringList &args)
{
    QProcess p;
    p.start(QCoreApplication::applicationDirPath() + "/mkdb", args);
    return p.waitForFinished(30000) ? p.exitCode() : -1;
}

void write(const QString &path, const QByteArray &text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write(text);
}

} // namespace

class TestDatabaseBuild : public QObject
{
    Q_OBJECT
private slots:
    void aRebuildKeepsTheUsersEdits();
    void recordBlocksBecomeRows();
    void brokenSourcesLeaveNoHalfBuiltFile();
};

void TestDatabaseBuild::aRebuildKeepsTheUsersEdits()
{
    QTemporaryDir dir;
    const QString out = dir.filePath("Main.mdb");
    QCOMPARE(mkdb({"--if-missing", VELTRANE_SOURCE_DIR "/db", out}), 0);
    const QString shipped = scalar(out, "SELECT count(*) FROM Main");
    QVERIFY(shipped.toInt() > 111);
    {
        // Closed before the rebuild looks at the file.
        sqlite3 *raw = nullptr;
        sqlite3_open(QFile::encodeName(out).constData(), &raw);
        Connection db(raw);
        sqlite3_exec(db.get(), "DELETE FROM Main WHERE ID=1", nullptr, nullptr, nullptr);
    }
    // The file exists now, so this run must keep it: the count stays one below the shipped count.
    QCOMPARE(mkdb({"--if-missing", VELTRANE_SOURCE_DIR "/db", out}), 0);
    QCOMPARE(scalar(out, "SELECT count(*) FROM Main").toInt(), shipped.toInt() - 1);
    QCOMPARE(mkdb({"--replace", VELTRANE_SOURCE_DIR "/db", out}), 0);
    QCOMPARE(scalar(out, "SELECT count(*) FROM Main"), shipped);
}

void TestDatabaseBuild::recordBlocksBecomeRows()
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("src/main"));
    QFile::copy(VELTRANE_SOURCE_DIR "/db/schema.sql", dir.filePath("src/schema.sql"));
    // The indented line continues USE_DIRECTION and is joined with a newline, without its leading
    // spaces. The empty BYTE_NUMBER and the FUNCTION that is never given both come out as NULL, as
    // the typeof check shows.
    write(dir.filePath("src/main/a.txt"),
          "# a comment\n"
          "FORMAT: NOP\nCMD_TYPE: 控制转移类指令\nBYTE_NUMBER: 1\nUSE_DIRECTION: 机器码：00H\n"
          "  例：NOP\n\n\n"
          "FORMAT: ORG\nBYTE_NUMBER:\nNAME: 起始地址\n");
    write(dir.filePath("src/command_types.txt"), "KZ 控制转移类指令\n");
    QString error;
    const QString out = dir.filePath("Main.mdb");
    QVERIFY2(DatabaseBuilder::build(dir.filePath("src"), out, &error), qPrintable(error));
    QCOMPARE(scalar(out, "SELECT count(*) FROM Main"), QStringLiteral("2"));
    QCOMPARE(scalar(out, "SELECT USE_DIRECTION FROM Main WHERE FORMAT='NOP'"),
             QStringLiteral("机器码：00H\n例：NOP"));
    QCOMPARE(
        scalar(out, "SELECT typeof(BYTE_NUMBER) || typeof(FUNCTION) FROM Main WHERE FORMAT='ORG'"),
        QStringLiteral("nullnull"));
    QCOMPARE(scalar(out, "SELECT Name FROM CommandType WHERE Code='kz'"),
             QStringLiteral("控制转移类指令"));
}

void TestDatabaseBuild::brokenSourcesLeaveNoHalfBuiltFile()
{
    // Each source is broken in its own way: a non-numeric BYTE_NUMBER, a field repeated within one
    // block, a continuation line with no field before it, and an unknown field name.
    const QList<QByteArray> broken = {"FORMAT: NOP\nBYTE_NUMBER: one\n",
                                      "FORMAT: NOP\nFORMAT: RET\n", "  continuation first\n",
                                      "OPCODE: 00H\n"};
    for (const QByteArray &text : broken) {
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath("src/main"));
        QFile::copy(VELTRANE_SOURCE_DIR "/db/schema.sql", dir.filePath("src/schema.sql"));
        write(dir.filePath("src/main/a.txt"), text);
        const QString out = dir.filePath("Main.mdb");
        // Gives the output known bytes beforehand, so any write by the failed build would show in
        // the comparison below.
        write(out, "previous");
        QString error;
        QVERIFY2(!DatabaseBuilder::build(dir.filePath("src"), out, &error), text.constData());
        QVERIFY(error.contains("a.txt:"));
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("previous"));
        QVERIFY(!QFile::exists(out + ".building"));
    }
}

QTEST_GUILESS_MAIN(TestDatabaseBuild)
#include "tst_databasebuild.moc"
