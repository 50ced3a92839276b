#include "data/Database.h"
#include "data/JetLike.h"
#include "data/SqlText.h"
#include "support/Fixture.h"

#include <QTest>
#include <sqlite3.h>

class TestJetLike : public QObject
{
    Q_OBJECT
private slots:
    void matches_data();
    void matches();
    void unreadablePatterns_data();
    void unreadablePatterns();
    void quotedLiteralDoublesApostrophes();
    void connectionLikeUsesTheDialect();
    void unreadablePatternFailsTheQueryWithAMessage();
};

void TestJetLike::matches_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("expected");
    QTest::newRow("star contains") << "*MOV*" << "MOVX A,@DPTR" << true;
    QTest::newRow("star empty run") << "*MOV*" << "MOV" << true;
    QTest::newRow("whole value") << "MOV" << "MOVX" << false;
    QTest::newRow("letter case") << "*mov a*" << "MOV A,Rn" << true;
    QTest::newRow("chinese") << "*累加器*" << "寄存器内容送累加器" << true;
    QTest::newRow("question one char") << "MOV?A,Rn" << "MOV A,Rn" << true;
    QTest::newRow("question needs a char") << "MOV?" << "MOV" << false;
    QTest::newRow("question chinese") << "*加?法*" << "不带进位加法" << false;
    QTest::newRow("question chinese 2") << "*进?加法*" << "不带进位加法" << true;
    QTest::newRow("hash digit") << "*#*" << "MOV A,R7" << true;
    QTest::newRow("hash not the sign") << "*#*" << "MOV A,#data" << false;
    QTest::newRow("bracketed hash") << "*[#]*" << "MOV A,#data" << true;
    QTest::newRow("list") << "*R[0-7]" << "MOV A,R5" << true;
    QTest::newRow("list miss") << "*@R[23]" << "MOV A,@R1" << false;
    QTest::newRow("range case") << "[a-c]*" << "CJNE" << true;
    QTest::newRow("negated list") << "MOV[!X]*" << "MOV A,Rn" << true;
    QTest::newRow("negated list miss") << "MOV[!X]*" << "MOVX A,@DPTR" << false;
    QTest::newRow("bracketed star") << "*[*]*" << "a*b" << true;
    QTest::newRow("bracketed star miss") << "*[*]*" << "ab" << false;
    QTest::newRow("empty brackets") << "A[]B" << "AB" << true;
    QTest::newRow("blanks kept") << "* MOV *" << "MOV A,Rn" << false;
    QTest::newRow("blanks kept hit") << "* A,*" << "MOV A,Rn" << true;
    QTest::newRow("backtracking") << "*A*B*C" << "xAyBzAqBwC" << true;
    QTest::newRow("backtracking miss") << "*A*B*C" << "xAyBzAqCwB" << false;
    QTest::newRow("apostrophe literal") << "*'*" << "DB 'A'" << true;
    QTest::newRow("exclamation outside") << "!*" << "!x" << true;
    QTest::newRow("dash at list end") << "[a-]" << "-" << true;
}

void TestJetLike::matches()
{
    QFETCH(QString, pattern);
    QFETCH(QString, value);
    QFETCH(bool, expected);
    const JetLike like(pattern);
    QVERIFY(like.isValid());
    QCOMPARE(like.matches(value), expected);
}

void TestJetLike::unreadablePatterns_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::newRow("open bracket") << "*[abc*";
    QTest::newRow("lone bracket") << "*[*";
    QTest::newRow("reversed range") << "[z-a]";
}

void TestJetLike::unreadablePatterns()
{
    QFETCH(QString, pattern);
    const JetLike like(pattern);
    QVERIFY(!like.isValid());
    QVERIFY(!like.error().isEmpty());
    QVERIFY(!like.matches(QStringLiteral("[abc")));
}

void TestJetLike::quotedLiteralDoublesApostrophes()
{
    QCOMPARE(quotedLiteral("SC"), QStringLiteral("'SC'"));
    QCOMPARE(quotedLiteral("a'b"), QStringLiteral("'a''b'"));
    QCOMPARE(quotedLiteral("' OR '1'='1"), QStringLiteral("''' OR ''1''=''1'"));
}

// SQLite's own LIKE reads '*' as a plain character and would silently find nothing.
void TestJetLike::connectionLikeUsesTheDialect()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    QVERIFY(Database::instance().open(fx.path()));
    sqlite3_stmt *st = nullptr;
    QCOMPARE(sqlite3_prepare_v2(Database::instance().handle(),
                                "SELECT count(*) FROM Main WHERE Format Like '*mov*'", -1, &st,
                                nullptr),
             SQLITE_OK);
    QCOMPARE(sqlite3_step(st), SQLITE_ROW);
    QCOMPARE(sqlite3_column_int(st, 0), 4);
    sqlite3_finalize(st);
}

void TestJetLike::unreadablePatternFailsTheQueryWithAMessage()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    Database &db = Database::instance();
    QVERIFY(db.open(fx.path()));
    sqlite3_stmt *st = nullptr;
    QCOMPARE(sqlite3_prepare_v2(db.handle(), "SELECT * FROM Main WHERE Format Like '*[A*'", -1, &st,
                                nullptr),
             SQLITE_OK);
    const int rc = sqlite3_step(st);
    QCOMPARE(rc, SQLITE_ERROR);
    sqlite3_finalize(st);
    QVERIFY2(db.describeError(rc).contains(QStringLiteral("[")), qPrintable(db.describeError(rc)));
}

QTEST_MAIN(TestJetLike)
#include "tst_jetlike.moc"
