/*
 * Drives the JetLike pattern matcher through Qt Test, where each data slot lists patterns, values
 * and expected answers and each test slot builds a JetLike and checks isValid, matches or error.
 * The patterns use * for any run, ? for one character, # for one digit, and bracketed lists or
 * ranges with ! for negation. Letters compare without case, and Chinese text counts one character
 * at a time. Other slots cap the work counter that matches reports for near-miss inputs, compare
 * fold with QString's UTF-8 decoding and case folding, check that quotedLiteral doubles
 * apostrophes, and open a fixture database to show that SQL Like uses the same pattern rules and
 * reports broken patterns.
 */
#include "data/engine/Database.h"
#include "data/engine/JetLike.h"
#include "data/engine/SqlText.h"
#include "data/engine/Statement.h"
#include "support/Fixture.h"

#include <QTest>
#include <sqlite3.h>

// Qt Test runs each *_data slot before the slot of the same name without the suffix, then calls
// that slot once per row, and QFETCH reads the row's columns by name.
class TestJetLike : public QObject
{
    Q_OBJECT
private slots:
    void matches_data();
    void matches();
    void unreadablePatterns_data();
    void unreadablePatterns();
    void reversedRangeQuotedAsTyped_data();
    void reversedRangeQuotedAsTyped();
    void workStaysNearTheValueLength_data();
    void workStaysNearTheValueLength();
    void foldReadsBytesAsQtDoes_data();
    void foldReadsBytesAsQtDoes();
    void quotedLiteralDoublesApostrophes();
    void connectionLikeUsesTheDialect();
    void unreadablePatternFailsTheQueryWithAMessage();
};

void TestJetLike::matches_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("expected");
    QTest::newRow("star contains") << "*MOV*"
                                   << "MOVX A,@DPTR" << true;
    QTest::newRow("star empty run") << "*MOV*"
                                    << "MOV" << true;
    QTest::newRow("whole value") << "MOV"
                                 << "MOVX" << false;
    QTest::newRow("letter case") << "*mov a*"
                                 << "MOV A,Rn" << true;
    QTest::newRow("chinese") << "*累加器*"
                             << "寄存器内容送累加器" << true;
    QTest::newRow("question one char") << "MOV?A,Rn"
                                       << "MOV A,Rn" << true;
    QTest::newRow("question needs a char") << "MOV?"
                                           << "MOV" << false;
    // ? takes exactly one character, and 加 is followed directly by 法, so this fails. In the next
    // row 位 fills the ? between 进 and 加法.
    QTest::newRow("question chinese") << "*加?法*"
                                      << "不带进位加法" << false;
    QTest::newRow("question chinese 2") << "*进?加法*"
                                        << "不带进位加法" << true;
    QTest::newRow("hash digit") << "*#*"
                                << "MOV A,R7" << true;
    // # takes only a digit, so a literal '#' in the value does not satisfy it. Inside brackets, as
    // in the next row, it stands for itself.
    QTest::newRow("hash not the sign") << "*#*"
                                       << "MOV A,#data" << false;
    QTest::newRow("bracketed hash") << "*[#]*"
                                    << "MOV A,#data" << true;
    QTest::newRow("list") << "*R[0-7]"
                          << "MOV A,R5" << true;
    QTest::newRow("list miss") << "*@R[23]"
                               << "MOV A,@R1" << false;
    // The range is checked after case folding, so C falls inside [a-c].
    QTest::newRow("range case") << "[a-c]*"
                                << "CJNE" << true;
    QTest::newRow("negated list") << "MOV[!X]*"
                                  << "MOV A,Rn" << true;
    QTest::newRow("negated list miss") << "MOV[!X]*"
                                       << "MOVX A,@DPTR" << false;
    QTest::newRow("bracketed star") << "*[*]*"
                                    << "a*b" << true;
    QTest::newRow("bracketed star miss") << "*[*]*"
                                         << "ab" << false;
    // An empty list takes no character, so A[]B reads as AB.
    QTest::newRow("empty brackets") << "A[]B"
                                    << "AB" << true;
    // Blanks in the pattern must appear in the value. No blank precedes MOV here.
    QTest::newRow("blanks kept") << "* MOV *"
                                 << "MOV A,Rn" << false;
    QTest::newRow("blanks kept hit") << "* A,*"
                                     << "MOV A,Rn" << true;
    QTest::newRow("backtracking") << "*A*B*C"
                                  << "xAyBzAqBwC" << true;
    QTest::newRow("backtracking miss") << "*A*B*C"
                                       << "xAyBzAqCwB" << false;
    QTest::newRow("apostrophe literal") << "*'*"
                                        << "DB 'A'" << true;
    // Outside brackets, ! is an ordinary character. A dash that ends a list, as in the next row,
    // is also literal.
    QTest::newRow("exclamation outside") << "!*"
                                         << "!x" << true;
    QTest::newRow("dash at list end") << "[a-]"
                                      << "-" << true;
    // The leading and trailing a must each take their own character, so the value needs at least
    // two.
    QTest::newRow("ends may not overlap") << "a*a"
                                          << "a" << false;
    QTest::newRow("ends meet") << "a*a"
                               << "aa" << true;
    QTest::newRow("middle leaves room for the end") << "*ab*b"
                                                    << "ab" << false;
    QTest::newRow("middle then end") << "*ab*b"
                                     << "abb" << true;
    // After "aa" meets the third a and fails, the scan must retry from the second a to find "aab".
    QTest::newRow("restart inside a partial match") << "*aab*"
                                                    << "aaab" << true;
    QTest::newRow("restart inside a partial class match") << "*a?b*"
                                                          << "aaab" << true;
    QTest::newRow("class run after a false start") << "*#x#*"
                                                   << "1x1" << true;
    QTest::newRow("class run miss") << "*#x#*"
                                    << "1xx1" << false;
    QTest::newRow("same list twice") << "*[ab]c[ba]*"
                                     << "xxbca" << true;
    // Ranges compare code points, so [丁-丙] holds 丙. The [甲-乙] row below is rejected as reversed.
    QTest::newRow("chinese list") << "*[丁-丙]乙*"
                                  << "丙乙" << true;
    QTest::newRow("chinese negated list") << "*[!甲]乙*"
                                          << "甲乙" << false;
    // The 70 ? and the X need 71 characters, and the value has only 70.
    QTest::newRow("long class run")
        << "*" + QString(70, '?') + "X" << QString(69, 'y') + "x" << false;
    // With 71 y before x, the x has the 70 characters it needs in front of it.
    QTest::newRow("long class run hit")
        << "*" + QString(70, '?') + "X*" << QString(71, 'y') + "xz" << true;
    // The c has 80 a/b characters before it, enough for 65 lists. With "ab" repeated 32 times in
    // the next row, only 64 precede c, so it misses.
    QTest::newRow("long run with many lists")
        << "*" + QString("[ab]").repeated(65) + "c" << QString("ab").repeated(40) + "c" << true;
    QTest::newRow("long run with many lists miss")
        << "*" + QString("[ab]").repeated(65) + "c" << QString("ab").repeated(32) + "c" << false;
    // 70 中 plus ? need 71 characters, which is exactly the value's length.
    QTest::newRow("long run with many letters")
        << "*" + QString(70, QChar(0x4E2D)) + "?*" << QString(71, QChar(0x4E2D)) << true;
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
    // An invalid matcher answers false for any value, even one that reads like the broken pattern.
    QVERIFY(!like.matches(QStringLiteral("[abc")));
}

void TestJetLike::reversedRangeQuotedAsTyped_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("lower case") << "*[z-a]*"
                                << "[z-a]";
    // Z sorts before a by code point, but after folding z comes after a. The error must still
    // quote the range as typed.
    QTest::newRow("reversed only when folded") << "[Z-a]"
                                               << "[Z-a]";
    QTest::newRow("upper end") << "x[b-A]"
                               << "[b-A]";
    QTest::newRow("chinese") << "[甲-乙]"
                             << "[甲-乙]";
}

void TestJetLike::reversedRangeQuotedAsTyped()
{
    QFETCH(QString, pattern);
    QFETCH(QString, quoted);
    const JetLike like(pattern);
    QVERIFY(!like.isValid());
    // Only the bracketed range is quoted, not the whole pattern, and in curly quotes. For example,
    // "*[z-a]*" gives “[z-a]”.
    QVERIFY2(like.error().contains(QStringLiteral("“") + quoted + QStringLiteral("”")),
             qPrintable(like.error()));
}

// The texts that made a search run for seconds: a long search text against a long
// field that almost matches it everywhere. The bound allows one pass over the
// value per 64 tokens of a run, far below pattern length times value length.
void TestJetLike::workStaysNearTheValueLength_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("expected");
    // Whether the answer needs a look at every character of the value.
    QTest::addColumn<bool>("readsAll");
    const QString a(200000, 'a');
    const QString zhong(200000, QChar(0x4E2D));
    QTest::newRow("literal run") << "*" + QString(2000, 'a') + "b*" << a << false << true;
    QTest::newRow("literal run hit") << "*" + QString(2000, 'a') + "b*" << a + "b" << true << true;
    // Without a star the pattern must cover the whole value, so 2000 a's against 200000 can fail
    // without a full read. False here only drops the lower check.
    QTest::newRow("no star") << QString(2000, 'a') << a << false << false;
    QTest::newRow("many stars") << QString("*a").repeated(1000) + "*b" << a << false << false;
    QTest::newRow("many stars hit")
        << QString("*a").repeated(1000) + "*b" << a + "b" << true << false;
    QTest::newRow("one any") << "*" + QString(1000, 'a') + "?" + QString(1000, 'a') + "b*" << a
                             << false << true;
    QTest::newRow("many lists") << "*" + QString("[!b]").repeated(1000) + "b*" << a << false
                                << true;
    QTest::newRow("many lists chinese")
        << "*" + QString("[!甲]").repeated(1000) + "乙*" << zhong << false << true;
    QTest::newRow("many letters chinese")
        << "*" + QString(1000, QChar(0x4E2D)) + "?乙*" << zhong << false << true;
    QTest::newRow("digits") << "*" + QString(1000, '#') + "x*" << QString(200000, '7') << false
                            << true;
}

void TestJetLike::workStaysNearTheValueLength()
{
    QFETCH(QString, pattern);
    QFETCH(QString, value);
    QFETCH(bool, expected);
    QFETCH(bool, readsAll);
    const JetLike like(pattern);
    QVERIFY(like.isValid());
    // The work counter comes from the overload that takes pre-folded UTF-32, so the value is
    // folded once here. As a result, n counts code points, and each 中 counts once although UTF-8
    // spends three bytes on it.
    std::u32string folded;
    const QByteArray utf8 = value.toUtf8();
    JetLike::fold(utf8.constData(), int(utf8.size()), folded);
    std::size_t work = 0;
    QCOMPARE(like.matches(folded, &work), expected);
    const std::size_t n = folded.size(), m = std::size_t(pattern.size());
    // For "literal run", m is 2003 and n is 200000, so the bound is 4 * 202003 * (31 + 2) =
    // 26,664,396 steps. That is well below m * n, about 400 million.
    const std::size_t bound = 4 * (n + m) * (m / 64 + 2);
    QVERIFY2(work <= bound, qPrintable(QStringLiteral("%1 steps, bound %2").arg(work).arg(bound)));
    // The lower check stops a counter that stays small only because the matcher skipped the value.
    if (readsAll)
        QVERIFY2(work >= n, qPrintable(QStringLiteral("%1 steps").arg(work)));
}

// A value read from the file decodes as the grid shows it, broken bytes included.
void TestJetLike::foldReadsBytesAsQtDoes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << QByteArray("MOV A,@R0");
    QTest::newRow("chinese") << QByteArray("累加器Ä");
    QTest::newRow("four bytes") << QByteArray("x\xF0\x9F\x98\x80y");
    QTest::newRow("byte order mark first") << QByteArray("\xEF\xBB\xBFMOV");
    QTest::newRow("byte order mark inside") << QByteArray("MOV\xEF\xBB\xBF");
    QTest::newRow("embedded nul") << QByteArray("a\0b", 3);
    // The literal is split so that b is not read as a further hex digit of the \x80 escape.
    QTest::newRow("lone continuation") << QByteArray("a\x80\x80"
                                                     "b");
    QTest::newRow("cut short") << QByteArray("\xE4\xB8");
    QTest::newRow("cut short before ascii") << QByteArray("\xE4\xB8x");
    QTest::newRow("overlong") << QByteArray("\xC0\x80\xE0\x80\x80");
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80");
    QTest::newRow("beyond unicode") << QByteArray("\xF4\x90\x80\x80");
    QTest::newRow("invalid lead") << QByteArray("\xFF\xF5\x80");
}

void TestJetLike::foldReadsBytesAsQtDoes()
{
    QFETCH(QByteArray, bytes);
    std::u32string folded;
    JetLike::fold(bytes.constData(), int(bytes.size()), folded);
    // Whatever QString::fromUtf8 does with a byte order mark, a NUL or a malformed sequence, fold
    // must yield the same case-folded code points.
    const QList<uint> expected = QString::fromUtf8(bytes).toCaseFolded().toUcs4();
    QCOMPARE(QList<uint>(folded.begin(), folded.end()), expected);
}

void TestJetLike::quotedLiteralDoublesApostrophes()
{
    QCOMPARE(quotedLiteral("SC"), QStringLiteral("'SC'"));
    QCOMPARE(quotedLiteral("a'b"), QStringLiteral("'a''b'"));
    // Every apostrophe in the text is doubled, and one more pair wraps the whole result.
    QCOMPARE(quotedLiteral("' OR '1'='1"), QStringLiteral("''' OR ''1''=''1'"));
}

// SQLite's own LIKE reads '*' as a plain character and would silently find nothing.
void TestJetLike::connectionLikeUsesTheDialect()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    QVERIFY(Database::instance().open(fx.path()));
    Statement st(Database::instance().handle(),
                 "SELECT count(*) FROM Main WHERE Format Like '*mov*'");
    QCOMPARE(st.code(), SQLITE_OK);
    st.step();
    QCOMPARE(st.code(), SQLITE_ROW);
    // The expected count comes from the rows that Fixture::sampleRows writes.
    QCOMPARE(st.columnInt(0), 4);
}

void TestJetLike::unreadablePatternFailsTheQueryWithAMessage()
{
    Fixture fx;
    fx.create(Fixture::sampleRows());
    Database &db = Database::instance();
    QVERIFY(db.open(fx.path()));
    int rc = SQLITE_OK;
    {
        // The connection keeps the message once the failed statement is gone.
        Statement st(db.handle(), "SELECT * FROM Main WHERE Format Like '*[A*'");
        // Preparing succeeds because the pattern is only read when a row is tested. The failure
        // shows up at step.
        QCOMPARE(st.code(), SQLITE_OK);
        st.step();
        rc = st.code();
        QCOMPARE(rc, SQLITE_ERROR);
    }
    // The text for the code comes from the connection and still carries the matcher's message,
    // which names the bracket.
    QVERIFY2(db.describeError(rc).contains(QStringLiteral("[")), qPrintable(db.describeError(rc)));
}

// QTEST_MAIN supplies main. The moc include is needed because a Q_OBJECT class is declared in this
// .cpp file.
QTEST_MAIN(TestJetLike)
#include "tst_jetlike.moc"
