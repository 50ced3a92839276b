/*
 * Stress-tests the crash safety of an SQLite file by starting a separate writer process on the
 * fixture database thirty times, letting it report a random number of committed writes, then
 * killing it. The writer's stdout ("ready", then "insert", "update <row> <serial>" or "delete
 * <row>", each followed by "ok <row>" once committed) is replayed into an expected rowid-to-serial
 * map. readRecords then checks the file's integrity and each record's own consistency against that
 * map. What the file holds after each kill becomes the baseline for the next round.
 */
#include "data/engine/Connection.h"
#include "data/engine/Statement.h"
#include "support/Fixture.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>
#include <optional>
#include <sqlite3.h>

// A writer killed at any moment leaves the file whole: each record holds either
// all of a write or none of it, and every write that was committed stays.
class TestKillWrite : public QObject
{
    Q_OBJECT
private slots:
    void killedWriterLeavesEveryRecordWhole();
};

namespace {

// One write the writer announced; row and serial are read only for updates and deletes, since an
// insert learns its rowid from the later "ok" line.
struct Op
{
    enum Kind { Insert, Update, Delete } kind;
    qint64 row = 0;
    qint64 serial = 0;
};

// rowid -> serial of the last update; 0 for a record inserted and not yet filled.
using Records = QMap<qint64, qint64>;

// Reads the file as a new connection of the program would, after the writer died.
// Fails the test on a damaged file or a record whose fields disagree.
std::optional<Records> readRecords(const QString &path, QString *why)
{
    Records found;
    // Sets *why in every case; an empty problem means success and yields the records gathered so
    // far.
    auto done = [&](const QString &problem) -> std::optional<Records> {
        *why = problem;
        if (problem.isEmpty())
            return found;
        return std::nullopt;
    };
    sqlite3 *raw = nullptr;
    const int opened =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    // Wrapped before the open result is checked, so the failure branch can still read
    // sqlite3_errmsg through it.
    Connection db(raw);
    if (opened != SQLITE_OK)
        return done(QStringLiteral("open: ") + sqlite3_errmsg(db.get()));
    // Waits up to a second on a lock instead of failing at once.
    sqlite3_busy_timeout(db.get(), 1000);
    QStringList integrity;
    {
        Statement st(db.get(), "PRAGMA integrity_check");
        while (st.step())
            integrity << st.columnText(0);
        // A step that stops before the end adds its error, so a check that could not finish never
        // reads as "ok".
        if (!st.isDone())
            integrity << st.errorMessage();
    }
    // Anything other than the single row "ok" counts as damage.
    if (integrity != QStringList{QStringLiteral("ok")})
        return done(QStringLiteral("integrity_check: ") + integrity.join('\n'));

    Statement st(db.get(), "SELECT rowid, FORMAT, CMD_TYPE, NAME, FUNCTION, OPERATOR_CONTENT, "
                           "USE_DIRECTION, BYTE_NUMBER, MACHINE_CYCLE FROM Main");
    if (st.code() != SQLITE_OK)
        return done(QStringLiteral("select: ") + st.errorMessage());
    const auto bytesOf = [&st](int column) {
        int size = 0;
        const char *data = st.columnUtf8(column, &size);
        return QByteArray(data, size);
    };
    QString problem;
    while (problem.isEmpty() && st.step()) {
        const qint64 row = st.columnInt(0);
        int nulls = 0;
        for (int c = 1; c <= 8; ++c)
            nulls += st.columnIsNull(c);
        // All eight fields null: a record inserted but never filled, kept with serial 0.
        if (nulls == 8) {
            found[row] = 0;
            continue;
        }
        // A filled record repeats one unit "t<serial>;" in FORMAT. For example, serial 7 gives
        // "t7;t7;...", the same text in the next five columns, BYTE_NUMBER 7%3+1 = 2 and
        // MACHINE_CYCLE 7%4+1 = 4. A field cut short or left from another write breaks one of
        // these checks.
        const QByteArray text = bytesOf(1);
        const qsizetype unitEnd = text.indexOf(';');
        // unitEnd > 1 needs at least one character between 't' and ';'; a missing ';' (indexOf
        // gives -1) fails it too.
        bool ok = nulls == 0 && text.startsWith('t') && unitEnd > 1;
        const qint64 serial = ok ? text.mid(1, unitEnd - 1).toLongLong(&ok) : 0;
        const QByteArray unit = text.left(unitEnd + 1);
        // The whole text must be a whole number of copies of the unit, so a truncated tail is
        // caught.
        ok = ok && text.size() % unit.size() == 0 &&
             text == unit.repeated(text.size() / unit.size());
        for (int c = 2; ok && c <= 6; ++c)
            ok = bytesOf(c) == text;
        ok = ok && st.columnInt(7) == serial % 3 + 1 && st.columnInt(8) == serial % 4 + 1;
        if (!ok)
            problem = QStringLiteral("record %1 is half-written").arg(row);
        found[row] = serial;
    }
    // A step that stopped early is an error, not the end of the table.
    if (problem.isEmpty() && !st.isDone())
        problem = QStringLiteral("reading Main: ") + st.errorMessage();
    return done(problem);
}

} // namespace

void TestKillWrite::killedWriterLeavesEveryRecordWhole()
{
    Fixture fx;
    fx.create();
    Records known;
    // A fixed seed: a failure can be replayed.
    QRandomGenerator random(0x51u);
    int committed = 0, killedMidWrite = 0, commitsAsked = 0;
    for (int round = 0; round < 30; ++round) {
        const QString where = QStringLiteral("round %1: ").arg(round);
        QProcess child;
        child.start(QStringLiteral(VELTRANE_KILLWRITER),
                    {fx.path(), QString::number(random.generate()),
                     QString::number(qint64(round) * 1000000)});
        QVERIFY2(child.waitForStarted(), qPrintable(where + child.errorString()));

        // Let it commit a few writes, then kill it a moment later, mostly in the middle
        // of the next one.
        const int commitsBeforeKill = random.bounded(6);
        // Each round adds 0 to 5 to the commits required.
        commitsAsked += commitsBeforeKill;
        QList<QByteArray> lines;
        int oks = 0;
        bool ready = false;
        // Reads until "ready" and the required number of "ok" lines have arrived; with 0 required
        // it still waits for "ready".
        while (!ready || oks < commitsBeforeKill) {
            if (!child.canReadLine() && !child.waitForReadyRead(10000))
                QFAIL(qPrintable(where + "the writer stopped: " + child.readAllStandardError()));
            while (child.canReadLine()) {
                const QByteArray line = child.readLine().trimmed();
                lines << line;
                ready = ready || line == "ready";
                oks += line.startsWith("ok ");
            }
        }
        // 0 to 3 ms more, so the kill lands at varied points of the next write.
        QThread::usleep(random.bounded(3000));
        child.kill();
        QVERIFY(child.waitForFinished(10000));
        // CrashExit shows the kill ended the writer, not a normal exit.
        QVERIFY2(child.exitStatus() == QProcess::CrashExit,
                 qPrintable(where + "the writer ended by itself: " + child.readAllStandardError()));
        // Trimmed as the lines above: a Windows writer ends its lines with CR LF.
        for (const QByteArray &line : child.readAllStandardOutput().split('\n'))
            lines << line.trimmed();

        // What the writer said it committed, and the write it had begun when it died.
        Records expected = known;
        // The last announced write with no "ok" after it; if still set after the loop, the kill
        // came mid-write.
        std::optional<Op> pending;
        for (const QByteArray &line : std::as_const(lines)) {
            const QList<QByteArray> words = line.split(' ');
            if (words[0] == "insert") {
                pending = Op{Op::Insert, 0, 0};
            } else if (words[0] == "update") {
                pending = Op{Op::Update, words.value(1).toLongLong(), words.value(2).toLongLong()};
            } else if (words[0] == "delete") {
                pending = Op{Op::Delete, words.value(1).toLongLong(), 0};
            } else if (words[0] == "ok") {
                // An "ok" with no announced write before it fails the round.
                QVERIFY(pending);
                const qint64 row = words.value(1).toLongLong();
                if (pending->kind == Op::Delete)
                    expected.remove(row);
                else
                    expected[row] = pending->kind == Op::Update ? pending->serial : 0;
                pending.reset();
                ++committed;
            }
        }
        killedMidWrite += pending.has_value();

        QString why;
        const std::optional<Records> found = readRecords(fx.path(), &why);
        QVERIFY2(found, qPrintable(where + why));
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const qint64 row = it.key();
            // Only the write in flight may have landed: its row may be gone (delete) or hold the
            // new serial (update).
            const bool mayBeGone = pending && pending->kind == Op::Delete && pending->row == row;
            const bool mayBeNewer = pending && pending->kind == Op::Update && pending->row == row;
            if (!found->contains(row)) {
                QVERIFY2(mayBeGone,
                         qPrintable(where + QStringLiteral("record %1 was lost").arg(row)));
                continue;
            }
            const qint64 serial = found->value(row);
            QVERIFY2(serial == it.value() || (mayBeNewer && serial == pending->serial),
                     qPrintable(where + QStringLiteral("record %1 holds write %2, not %3")
                                            .arg(row)
                                            .arg(serial)
                                            .arg(it.value())));
        }
        int unknown = 0;
        for (auto it = found->cbegin(); it != found->cend(); ++it) {
            if (expected.contains(it.key()))
                continue;
            ++unknown;
            // At most one unknown record is allowed, and only an empty one from an insert in
            // flight.
            QVERIFY2(
                pending && pending->kind == Op::Insert && it.value() == 0 && unknown == 1,
                qPrintable(where + QStringLiteral("record %1 was never written").arg(it.key())));
        }
        // Whatever the file holds, including a write that landed without its "ok", becomes the
        // next round's baseline.
        known = *found;
    }
    // Each round waits for at least commitsBeforeKill "ok" lines, so the total meets or exceeds
    // the sum required.
    QVERIFY(committed >= commitsAsked);
    qInfo("%d writes committed, %d of 30 kills in the middle of a write", committed,
          killedMidWrite);
}

QTEST_MAIN(TestKillWrite)
#include "tst_killwrite.moc"
