#include "data/engine/RecordSet.h"
#include "data/engine/RecordStore.h"
#include "support/Fixture.h"
#include "support/SystemMemory.h"

#include <QFile>
#include <QTest>
#include <array>
#include <utility>

// The record set keeps each record as one byte array cut into its fields. Every
// field must come out exactly as QString::fromUtf8 reads the stored bytes,
// with NULL apart from the empty text, and no field running into the next.
class TestRecordSetText : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { resetProgram(); }
    void fieldsReadAsFromUtf8_data();
    void fieldsReadAsFromUtf8();
    void nullAndEmptyStayApart();
    void storeKeepsEveryRecordAcrossItsBlocks();
    void droppedStoreGoesBackToTheSystem();
    void resultBeyondMemoryIsReportedAndTheRecordsKept();
};

void TestRecordSetText::fieldsReadAsFromUtf8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << QByteArray("MOV A,@R0");
    QTest::newRow("chinese") << QByteArray("寄存器内容送累加器");
    QTest::newRow("mixed lines") << QByteArray("机器码：E5H direct\n  影响标志：P。");
    QTest::newRow("byte order mark first") << QByteArray("\xEF\xBB\xBF"
                                                         "ORG");
    QTest::newRow("byte order mark inside") << QByteArray("A\xEF\xBB\xBF"
                                                          "B");
    QTest::newRow("four-byte character") << QByteArray("x\xF0\x9F\x98\x80y");
    QTest::newRow("invalid byte") << QByteArray("a\xFF"
                                                "b");
    QTest::newRow("lone continuation") << QByteArray("\x80\x80"
                                                     "c");
    QTest::newRow("overlong") << QByteArray("\xC0\xAF"
                                            "d");
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80"
                                                     "e");
    QTest::newRow("cut at the end") << QByteArray("数\xE6\x8D");
    QTest::newRow("beyond unicode") << QByteArray("\xF4\x90\x80\x80"
                                                  "f");
}

void TestRecordSetText::fieldsReadAsFromUtf8()
{
    QFETCH(QByteArray, bytes);
    Fixture fx;
    fx.create();
    // The same bytes in three text fields of one record, each followed by a
    // field of its own, so that a wrong cut shows in a neighbour.
    const QString hex = QString::fromLatin1(bytes.toHex());
    fx.exec(QStringLiteral(
                "INSERT INTO Main (FORMAT, CMD_TYPE, NAME, FUNCTION, BYTE_NUMBER, USE_DIRECTION) "
                "VALUES (CAST(X'%1' AS TEXT), 'tail', CAST(X'%1' AS TEXT), '', 2, "
                "CAST(X'%1' AS TEXT))")
                .arg(hex));
    RecordSet set;
    set.setDatabasePath(fx.path());
    set.setRecordSource(QStringLiteral("Main"));
    QVERIFY(set.refresh());
    QCOMPARE(set.recordCount(), 1);
    const QString expected = QString::fromUtf8(bytes);
    QCOMPARE(set.text(0, set.fieldIndex("FORMAT")), expected);
    QCOMPARE(set.text(0, set.fieldIndex("CMD_TYPE")), QStringLiteral("tail"));
    QCOMPARE(set.text(0, set.fieldIndex("NAME")), expected);
    QCOMPARE(set.text(0, set.fieldIndex("FUNCTION")), QString());
    QCOMPARE(set.text(0, set.fieldIndex("BYTE_NUMBER")), QStringLiteral("2"));
    QCOMPARE(set.text(0, set.fieldIndex("USE_DIRECTION")), expected);
}

void TestRecordSetText::nullAndEmptyStayApart()
{
    Fixture fx;
    fx.create();
    fx.exec(QStringLiteral("INSERT INTO Main (FORMAT, NAME, FUNCTION) VALUES ('', NULL, 'NOP')"));
    fx.exec(
        QStringLiteral("INSERT INTO Main (FORMAT, NAME, FUNCTION) VALUES (NULL, '空操作', NULL)"));
    RecordSet set;
    set.setDatabasePath(fx.path());
    set.setRecordSource(QStringLiteral("Main"));
    set.setKind(RecordSet::TableType);
    QVERIFY(set.refresh());
    QCOMPARE(set.recordCount(), 2);
    const int format = set.fieldIndex("FORMAT"), name = set.fieldIndex("NAME"),
              function = set.fieldIndex("FUNCTION");
    QVERIFY(!set.isNull(0, format));
    QVERIFY(set.isNull(0, name));
    QVERIFY(!set.isNull(0, function));
    QCOMPARE(set.text(0, function), QStringLiteral("NOP"));
    QVERIFY(set.isNull(1, format));
    QCOMPARE(set.text(1, format), QString());
    QCOMPARE(set.text(1, name), QStringLiteral("空操作"));
    QVERIFY(set.isNull(1, function));
}

namespace {

// Record i of the store test: texts of many lengths, so that records straddle
// the ends of blocks; a NULL now and then; one record larger than any block.
std::array<QByteArray, 3> recordFields(int i, int version)
{
    return {QByteArray(i % 700, char('a' + (i + version) % 26)),
            QByteArray::number(i) + "/" + QByteArray::number(version),
            i == 2500 ? QByteArray(9 << 20, 'z') : QByteArray("尾") + QByteArray::number(i)};
}

bool fieldIsNull(int i, int field)
{
    return field == 2 && i % 3 == 0 && i != 2500;
}

void appendRecord(RecordStore *store, int i, int version, bool replace)
{
    const std::array<QByteArray, 3> f = recordFields(i, version);
    const char *texts[3];
    int bytes[3];
    for (int c = 0; c < 3; ++c) {
        texts[c] = fieldIsNull(i, c) ? nullptr : f[c].constData();
        bytes[c] = int(f[c].size());
    }
    if (replace)
        store->replace(i, texts, bytes);
    else
        store->append(1000 + i, texts, bytes);
}

QString storeMismatch(const RecordStore &store, int i, int version)
{
    const std::array<QByteArray, 3> f = recordFields(i, version);
    if (store.rowid(i) != 1000 + i)
        return QStringLiteral("record %1: row identity %2").arg(i).arg(store.rowid(i));
    for (int c = 0; c < 3; ++c) {
        int bytes = -1;
        const char *data = store.data(i, c, &bytes);
        if (store.isNull(i, c) != fieldIsNull(i, c))
            return QStringLiteral("record %1 field %2: NULL mark").arg(i).arg(c);
        const QByteArray expected = fieldIsNull(i, c) ? QByteArray() : f[c];
        if (QByteArray(data, bytes) != expected)
            return QStringLiteral("record %1 field %2: %3 bytes").arg(i).arg(c).arg(bytes);
    }
    return QString();
}

} // namespace

// The store packs records into blocks and indexes rows in chunks: no record may
// run into another across a block's end, a chunk's end or a block of its own,
// and a replaced record must leave its neighbours alone.
void TestRecordSetText::storeKeepsEveryRecordAcrossItsBlocks()
{
    constexpr int kRecords = 5000;
    RecordStore store(3);
    for (int i = 0; i < kRecords; ++i)
        appendRecord(&store, i, 0, false);
    const QList<int> replaced = {0, 1023, 1024, 2500, kRecords - 1};
    for (int i : replaced)
        appendRecord(&store, i, 1, true);
    QCOMPARE(store.size(), kRecords);
    for (int i = 0; i < kRecords; ++i) {
        const QString wrong = storeMismatch(store, i, replaced.contains(i) ? 1 : 0);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    RecordStore moved(std::move(store));
    QCOMPARE(moved.size(), kRecords);
    QVERIFY(store.isEmpty());
    QVERIFY2(storeMismatch(moved, 2500, 1).isEmpty(), "the large record after a move");
    store = std::move(moved);
    QCOMPARE(store.size(), kRecords);
    QVERIFY2(storeMismatch(store, kRecords - 1, 1).isEmpty(), "the last record after a move back");
}

// A large result's memory must leave the process once the result is dropped,
// not stay with the allocator for as long as the program runs.
void TestRecordSetText::droppedStoreGoesBackToTheSystem()
{
    using SystemMemory::residentKiB;
    const long before = residentKiB();
    if (before < 0)
        QSKIP("this system does not tell the resident size");
    {
        RecordStore store(2);
        const QByteArray text(4000, 'x');
        const char *texts[2] = {text.constData(), "1"};
        const int bytes[2] = {int(text.size()), 1};
        for (int i = 0; i < 50000; ++i) // 200 MB
            store.append(i, texts, bytes);
        QVERIFY2(residentKiB() > before + 120 * 1024, "the records were never resident");
    }
    QTRY_VERIFY2_WITH_TIMEOUT(residentKiB() < before + 16 * 1024, "the records stayed resident",
                              15000);
}

// A result larger than the memory the system grants must not end the program:
// the read fails with the usual one message, and the records shown before stay.
void TestRecordSetText::resultBeyondMemoryIsReportedAndTheRecordsKept()
{
    if (!SystemMemory::canLimitAddressSpace())
        QSKIP("limits the address space, which Linux alone offers and AddressSanitizer forbids");
    Fixture fx;
    fx.create();
    fx.exec(QStringLiteral("INSERT INTO Main (FORMAT, NAME) VALUES ('NOP', '空操作')"));
    RecordSet set;
    set.setDatabasePath(fx.path());
    set.setRecordSource(QStringLiteral("Main"));
    QVERIFY(set.refresh());
    QCOMPARE(set.recordCount(), 1);

    // 400 MB of records against 96 MB of address space to spare.
    set.setRecordSource(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400000) "
        "SELECT i, hex(zeroblob(500)) FROM n"));
    const long mappedKiB = SystemMemory::statusKiB("VmSize:");
    QVERIFY(mappedKiB > 0);
    QVERIFY(SystemMemory::limitAddressSpace(qint64(mappedKiB + 96 * 1024) * 1024));
    const bool read = set.refresh();
    SystemMemory::restoreAddressSpace();

    QVERIFY(!read);
    QCOMPARE(set.errorMessage(), QStringLiteral("内存不足，无法容纳这次查询的结果。"));
    QVERIFY(!set.failedOnFile());
    QCOMPARE(set.recordCount(), 1);
    QCOMPARE(set.currentText(set.fieldIndex("FORMAT")), QStringLiteral("NOP"));
    // With memory again, the same source reads in full.
    set.setRecordSource(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
        "SELECT i, hex(zeroblob(500)) FROM n"));
    QVERIFY(set.refresh());
    QCOMPARE(set.recordCount(), 20000);
}

QTEST_MAIN(TestRecordSetText)
#include "tst_recordset_text.moc"
