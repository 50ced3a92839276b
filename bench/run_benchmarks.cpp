// Runs every benchmark and prints one table: figure, median, floor, ratio,
// target, verdict. Start-up and memory run in fresh processes; the queries and
// the editing operations run here, through the program's own windows.
//   run_benchmarks [--quick] [startup] [memory] [queries] [editing] [growth] [million]
//                  [opcodemap]
// With no part named, all of them run; --quick repeats each fewer times.
#include "BenchSupport.h"
#include "LargeMain.h"
#include "app/Startup.h"

#include "app/Application.h"
#include "app/IdleWork.h"
#include "data/engine/Database.h"
#include "data/engine/QueryCatalogue.h"
#include "data/instructions/OpcodeDecoder.h"
#include "data/instructions/OpcodeMap.h"
#include "ui/editing/frmAddCmd.h"
#include "ui/framework/BoundRecordView.h"
#include "ui/framework/DataGrid.h"
#include "ui/framework/Form.h"
#include "ui/framework/Forms.h"
#include "ui/framework/Messages.h"
#include "ui/framework/mdlMain.h"
#include "ui/lookup/frmMain.h"
#include "ui/lookup/frmOpcodeMap.h"
#include "ui/lookup/frmSeek.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <functional>

using Bench::median;
using Bench::nowNs;

namespace {

// Repetition counts for each part; main replaces them all with smaller ones when --quick is given.
struct Reps
{
    // Timed turns of the three start-up programs, after one untimed warm-up run of each.
    int startup = 15;
    // Repetitions for the shipped database's queries, and also for the opcode map and the Access
    // import.
    int shipped = 21;
    // Repetitions for the large database's queries, the first-query figure and the browse-all
    // growth figures.
    int large = 9;
    int editing = 9;
    // Fresh bench_memory processes per database; each reports one peak.
    int memory = 3;
    // bench_million processes; each runs kRounds browses, so one process gives one first-browse
    // figure and three later ones.
    int million = 4; // fresh processes, each browsing all several times
};

using Bench::Line;

// Rows of the final table, appended in the order the parts run and printed once at the end of
// main.
QList<Line> g_lines;
// Counts the MISSED verdicts; verdict is its only writer.
int g_missed = 0;

// Two decimals below 10 ms and one above, so 3.14159 gives "3.14 ms" and 12.345 gives "12.3 ms".
QString ms(double v)
{
    return QString::number(v, 'f', v < 10 ? 2 : 1) + QStringLiteral(" ms");
}

// A ratio such as 1.234 prints as "1.23x".
QString ratio(double v)
{
    return QString::number(v, 'f', 2) + QStringLiteral("x");
}

// Has a side effect as well as returning text: every failed call adds one to g_missed, so it is
// called only for figures that have a target.
QString verdict(bool met)
{
    if (!met)
        ++g_missed;
    return met ? QStringLiteral("met") : QStringLiteral("MISSED");
}

void progress(const QString &text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

// Ends the whole run with status 1 through std::exit; the table is not printed.
[[noreturn]] void die(const QString &text)
{
    std::fprintf(stderr, "run_benchmarks: %s\n", qPrintable(text));
    std::exit(1);
}

// The helper programs are looked up in the directory of this executable, not on the PATH.
QString sibling(const char *name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name);
}

// Milliseconds from starting the program to the moment it reports its first paint.
double startupOnce(const QString &program)
{
    // Only stdout is read back; the child's stderr passes straight through to this process's
    // stderr.
    QProcess p;
    p.setProgram(program);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Taken right before start(), so the figure includes creating the process.
    const std::int64_t started = nowNs();
    p.start();
    // A child that runs past 60 s stops the whole run instead of returning a figure.
    if (!p.waitForFinished(60000))
        die(program + QStringLiteral(" did not finish"));
    const QByteArray out = p.readAllStandardOutput().trimmed();
    if (!out.startsWith("painted "))
        die(program + QStringLiteral(" reported no paint: ") + QString::fromUtf8(out));
    // Skips the 8 characters of "painted " and reads the rest as nanoseconds; the start taken here
    // is subtracted from it, so the child's number has to come from the same clock as nowNs.
    return double(out.mid(8).toLongLong() - started) / 1e6;
}

// Compares this program's start-up with two reference programs, each reporting the moment of its
// first paint.
void benchStartup(const Reps &reps)
{
    progress(QStringLiteral("start-up ..."));
    std::vector<double> app, minimal, text;
    // Once each to warm the file cache, then in turns, so that a slow spell of
    // the machine falls on all three alike.
    startupOnce(sibling("bench_startup_veltrane"));
    startupOnce(sibling("bench_startup_minimal"));
    startupOnce(sibling("bench_startup_text"));
    for (int i = 0; i < reps.startup; ++i) {
        app.push_back(startupOnce(sibling("bench_startup_veltrane")));
        minimal.push_back(startupOnce(sibling("bench_startup_minimal")));
        text.push_back(startupOnce(sibling("bench_startup_text")));
    }
    // The target compares with the one-label window: for a median of 200 ms there, start-up passes
    // at 260 ms or less.
    const double a = median(app), m = median(minimal), t = median(text);
    g_lines.append({QStringLiteral("start-up to main window painted"), ms(a), ms(t), ratio(a / t),
                    QStringLiteral("<= 1.3x one-label window"), verdict(a <= 1.3 * t)});
    // Reference rows have an empty target and verdict, so they never count as missed.
    g_lines.append({QStringLiteral("  (reference: empty window + one label in one CJK family)"),
                    ms(t), ms(m), ratio(t / m), QString(), QString()});
    g_lines.append({QStringLiteral("  (start-up vs the empty window)"), ms(a), ms(m), ratio(a / m),
                    QString(), QString()});
}

// Runs bench_memory once on one directory and returns the peak resident KiB it printed.
long memoryOnce(const QString &dir, int count)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(sibling("bench_memory"), {dir, QString::number(count)});
    // A timeout after 180 s and a non-zero exit status both end the run.
    if (!p.waitForFinished(180000) || p.exitCode() != 0)
        die(QStringLiteral("bench_memory failed on ") + dir);
    const QByteArray out = p.readAllStandardOutput().trimmed();
    if (!out.startsWith("vmhwm "))
        die(QStringLiteral("bench_memory reported nothing"));
    // Skips the 6 characters of "vmhwm ".
    return out.mid(6).toLong();
}

void benchMemory(const Reps &reps, const QString &largeDir, const QString &emptyDir)
{
    progress(QStringLiteral("memory ..."));
    // Reads the whole large table once, here, for two things: the row count the child must wait
    // for and the size of the text the result holds.
    Bench::RawResult all;
    {
        // The connection lives only in this block, so it is closed before any child process opens
        // the same file.
        Bench::RawConnection raw(largeDir + QStringLiteral("/Main.mdb"));
        all = raw.query(QStringLiteral("SELECT * FROM Main"));
    }
    std::vector<double> large, empty;
    // Large and empty alternate, so that a slow spell of the machine falls on both alike.
    for (int i = 0; i < reps.memory; ++i) {
        large.push_back(double(memoryOnce(largeDir, all.rows)));
        empty.push_back(double(memoryOnce(emptyDir, 0)));
    }
    const double l = median(large), e = median(empty);
    // The target compares the growth above the empty case with the raw text: 30 MiB above for 12
    // MiB of text gives 2.5x, which meets "<= 3x".
    const double textKiB = double(all.textBytes) / 1024;
    const double above = l - e;
    auto mib = [](double kib) {
        return QString::number(kib / 1024, 'f', 1) + QStringLiteral(" MiB");
    };
    g_lines.append({QStringLiteral("peak memory, empty result (VmHWM)"), mib(e), QString(),
                    QString(), QString(), QString()});
    g_lines.append({QStringLiteral("peak memory, browse all %1 rows (VmHWM)").arg(all.rows), mib(l),
                    QString(), QString(), QString(), QString()});
    g_lines.append({QStringLiteral("  above empty, vs the result's text"), mib(above), mib(textKiB),
                    ratio(above / textKiB), QStringLiteral("<= 3x the text"),
                    verdict(above <= 3 * textKiB)});
}

// Browse all on a million records, in fresh processes: the first browse of a
// process and the later ones (each right after the results window was closed),
// each against the raw read of the same rows right before it; and the resident
// memory a while after the last close against that before the first browse.
// Resident KiB of a bench_million process on a small database a while after
// it browsed all and closed the window: what the same steps cost without a
// large result (the code read in, the caches of fonts and pages).
double residentAfterSmallBrowse(const QString &dir)
{
    // The child must wait for exactly the row count the raw read finds, so the count is taken here
    // from the same file.
    Bench::RawConnection raw(dir + QStringLiteral("/Main.mdb"));
    const int count = raw.query(QStringLiteral("SELECT * FROM Main")).rows;
    QProcess proc;
    proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // One round is enough here; only the rss_later figure is used.
    proc.start(sibling("bench_million"), {dir, QString::number(count), QStringLiteral("1")});
    if (!proc.waitForFinished(120000) || proc.exitCode() != 0)
        die(QStringLiteral("bench_million failed on ") + dir);
    // Scans every output line for rss_later; a line without a second field gives value(1) empty,
    // which reads as 0.
    for (const QByteArray &line : proc.readAllStandardOutput().split('\n'))
        if (line.startsWith("rss_later "))
            return line.simplified().split(' ').value(1).toDouble();
    die(QStringLiteral("bench_million reported no memory on ") + dir);
}

// Runs reps.million bench_million processes on the million-record file and turns their lines into
// four figures and one reference row.
void benchMillion(const Reps &reps, const QString &dir, int count, const QString &smallDir)
{
    progress(QStringLiteral("browse all on %1 records ...").arg(count));
    // Passed to each child and checked against the rounds it reports.
    constexpr int kRounds = 4;
    std::vector<double> first, firstRatio, later, laterRatio, raws, kept, keptAnon, keptKiB;
    for (int p = 0; p < reps.million; ++p) {
        QProcess proc;
        proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc.start(sibling("bench_million"),
                   {dir, QString::number(count), QString::number(kRounds)});
        if (!proc.waitForFinished(900000) || proc.exitCode() != 0)
            die(QStringLiteral("bench_million failed"));
        // Each process's output is parsed on its own; before and beforeAnon reset with it, so its
        // ratios use its own starting memory.
        const QList<QByteArray> lines = proc.readAllStandardOutput().trimmed().split('\n');
        int round = 0;
        double before = 0, beforeAnon = 0;
        for (const QByteArray &line : lines) {
            // simplified() folds runs of spaces, so the field counts checked below hold for the
            // child's single-space format.
            const QList<QByteArray> f = line.simplified().split(' ');
            if (f.value(0) == "rss_before" && f.size() == 3) {
                before = f[1].toDouble();
                beforeAnon = f[2].toDouble();
            } else if (f.value(0) == "round" && f.size() == 6) {
                const double raw = f[1].toDouble(), browse = f[2].toDouble();
                raws.push_back(raw);
                (round == 0 ? first : later).push_back(browse);
                (round == 0 ? firstRatio : laterRatio).push_back(browse / raw);
                ++round;
            } else if (f.value(0) == "rss_later" && f.size() == 3 && before > 0) {
                kept.push_back(f[1].toDouble() / before);
                keptKiB.push_back(f[1].toDouble());
                keptAnon.push_back(f[2].toDouble() - beforeAnon);
            }
        }
        // Each process must report all its rounds and add exactly one rss_later figure; anything
        // else ends the run.
        if (round != kRounds || int(kept.size()) != p + 1)
            die(QStringLiteral("bench_million reported %1 of %2 rounds").arg(round).arg(kRounds));
    }
    // One median over the raw reads of every round of every process serves as the floor for both
    // browse rows.
    const double raw = median(raws);
    g_lines.append({QStringLiteral("million: first browse all of a process (%1 rows)").arg(count),
                    ms(median(first)), ms(raw), ratio(median(firstRatio)),
                    QStringLiteral("<= 1.2x raw read"), verdict(median(firstRatio) <= 1.2)});
    g_lines.append({QStringLiteral("million: browse all again right after closing"),
                    ms(median(later)), ms(raw), ratio(median(laterRatio)),
                    QStringLiteral("<= 1.2x raw read"), verdict(median(laterRatio) <= 1.2)});
    // The worst process, not the median, is held to the 1.2x target, so one process that keeps its
    // memory is enough to miss it.
    const double worst = *std::max_element(kept.begin(), kept.end());
    g_lines.append({QStringLiteral("million: resident 7 s after closing vs before (worst)"),
                    ratio(worst), QString(), QString(), QStringLiteral("<= 1.2x before"),
                    verdict(worst <= 1.2)});
    // The rest of the growth is the program's code read in for the results
    // window (file-backed), not the result: the same steps on the shipped
    // database leave as much.
    g_lines.append(
        {QStringLiteral("  (anonymous memory added by then; worst)"),
         QString::number(*std::max_element(keptAnon.begin(), keptAnon.end()) / 1024, 'f', 1) +
             QStringLiteral(" MiB"),
         QString(), QString(), QString(), QString()});
    // The shipped database has few rows, so this measures what the same steps leave behind with no
    // large result.
    const double small = residentAfterSmallBrowse(smallDir);
    // The highest resident figure of the million-row processes, set beside the small run in the
    // row below.
    const double large = *std::max_element(keptKiB.begin(), keptKiB.end());
    auto mib = [](double kib) {
        return QString::number(kib / 1024, 'f', 1) + QStringLiteral(" MiB");
    };
    g_lines.append(
        {QStringLiteral("  (the same 7 s after closing, vs the steps on the shipped db)"),
         mib(large), mib(small), ratio(large / small), QString(), QString()});
}

// ---------------------------------------------------------------------------
// Queries and editing, in this process.

void drain()
{
    // A few passes of the event loop, for the paint and layout posted by the last step.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Polls done() between passes of the event loop; every wait shares a 120 s limit, after which the
// run ends with what in the message.
void waitUntil(const std::function<bool()> &done, const QString &what)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        QCoreApplication::processEvents();
        if (waited.elapsed() > 120000)
            die(QStringLiteral("timed out waiting for ") + what);
    }
}

// Unloads every loaded window, up to three passes, since one pass may not empty Forms::loaded();
// the deferred deletes are flushed in each pass.
void closeEverything()
{
    for (int round = 0; round < 3 && !Forms::loaded().isEmpty(); ++round) {
        for (Form *f : Forms::loaded())
            f->unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // A window still loaded after three passes ends the run.
    if (!Forms::loaded().isEmpty())
        die(QStringLiteral("a window refused to close"));
    // The next openMain then starts with no open database and an empty strSQL.
    Database::instance().close();
    strSQL.clear();
}

// The database is located before Forms::frmMain() is called, and the call returns only once the
// main window is active.
frmMain *openMain(const QString &dir)
{
    Startup::locateDatabase(dir);
    frmMain *main = Forms::frmMain();
    IdleWork::start(main);
    main->showForm();
    if (!QTest::qWaitForWindowActive(main))
        die(QStringLiteral("the main window did not become active"));
    return main;
}

// Flushing the deferred deletes here makes isLoaded<frmSeek>() false on return, so the next query
// loads the results window again.
void unloadResults()
{
    if (Forms::isLoaded<frmSeek>()) {
        Forms::frmSeek()->unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        drain();
    }
}

// One query the user can start from the main window, with the SQL that gives its raw read and row
// count.
struct Entry
{
    QString name;
    // Only the raw read runs this SQL; the window runs its own query for the same rows.
    QString sql;                            // for the floor; browse all reads the whole table
    std::function<void(frmMain *)> prepare; // untimed
    std::function<void(frmMain *)> trigger; // the user's action
    // Set only on the browse-all entry; runEntryOnce then unloads the results window first.
    bool browseAll = false;
};

QList<Entry> catalogue()
{
    QList<Entry> out;
    // Turns a getter of one of the main window's arrays of radio buttons, with an index, into a
    // trigger that clicks that button.
    auto click = [](QRadioButton *(frmMain::*array)(int) const, int i) {
        return [array, i](frmMain *m) { QTest::mouseClick((m->*array)(i), Qt::LeftButton); };
    };
    // optByte(0) to optByte(2) filter on 1, 2 and 3 bytes.
    for (int i = 0; i < 3; ++i)
        out.append({QStringLiteral("optByte(%1) %2 byte").arg(i).arg(i + 1),
                    QueryCatalogue::byBytes(i + 1), nullptr, click(&frmMain::optByte, i)});
    for (int i = 0; i < 4; ++i)
        out.append({QStringLiteral("optCycle(%1) %2 cycle").arg(i).arg(i + 1),
                    QueryCatalogue::byCycles(i + 1), nullptr, click(&frmMain::optCycle, i)});
    // The six categories are indexed as kCategories is, and the name shows each category's text.
    for (int i = 0; i < 6; ++i)
        out.append({QStringLiteral("optCmdType(%1) %2")
                        .arg(i)
                        .arg(QString::fromUtf8(QueryCatalogue::kCategories[i])),
                    QueryCatalogue::byCategory(i), nullptr, click(&frmMain::optCmdType, i)});
    // Box 0 is the keyword search and any other box the name search; the text is typed untimed,
    // and only the Return key falls in the timed part.
    auto search = [](int box, QString text) {
        return Entry{box == 0 ? QStringLiteral("keyword search \"%1\"").arg(text)
                              : QStringLiteral("name search \"%1\"").arg(text),
                     box == 0 ? QueryCatalogue::keywordSearch(text)
                              : QueryCatalogue::nameSearch(text),
                     [box, text](frmMain *m) { m->txtOperator(box)->setText(text); },
                     [box](frmMain *m) { QTest::keyClick(m->txtOperator(box), Qt::Key_Return); }};
    };
    out.append(search(0, QStringLiteral("DPTR")));
    out.append(search(1, QStringLiteral("累加器")));
    // The last entry in the list; browseAllMedian takes it by position.
    out.append({QStringLiteral("browse all (Command1(2))"), QStringLiteral("SELECT * FROM Main"),
                nullptr, [](frmMain *m) { QTest::mouseClick(m->Command1(2), Qt::LeftButton); },
                true});
    return out;
}

// From the user's action to the results window shown with its count in the
// caption and its grid holding that many rows, laid out and painted.
double runEntryOnce(frmMain *main, const Entry &e, int count)
{
    // Times one user action up to the results window shown with count rows in its caption and
    // grid, after the layout and paint that follow.
    if (e.browseAll)
        unloadResults(); // browse all shows the whole table only on a fresh load
    // The user comes back to the main window to pick the next filter.
    main->activate();
    if (!QTest::qWaitForWindowActive(main))
        die(QStringLiteral("the main window did not become active"));
    if (e.prepare)
        e.prepare(main);
    // With the same count twice in a row, the old caption would already match and end the wait at
    // once.
    if (Forms::isLoaded<frmSeek>())
        Forms::frmSeek()->setWindowTitle(QString()); // so that the wait sees the new caption
    drain();
    // Built before the clock starts, so the wait compares only with a ready string.
    const QString caption = frmSeek::countCaption(count);
    const std::int64_t t0 = nowNs();
    e.trigger(main);
    waitUntil(
        [&] {
            // The first query of a session loads the window on the way, so it may not be loaded
            // yet when the wait starts.
            if (!Forms::isLoaded<frmSeek>())
                return false;
            frmSeek *seek = Forms::frmSeek();
            // The caption alone is not enough; the grid's model must also hold every row, so a
            // view still filling in does not end the wait.
            return seek->isVisible() && seek->windowTitle() == caption &&
                   seek->DBGrid1()->model()->rowCount() == count;
        },
        e.name);
    drain();
    return double(nowNs() - t0) / 1e6;
}

// Times every catalogue entry, both as a raw read of its SQL and through the window, with the
// target chosen by large.
void benchQueries(const QString &label, const QString &dir, int reps, bool large)
{
    progress(QStringLiteral("queries on the %1 database ...").arg(label));
    const QString path = dir + QStringLiteral("/Main.mdb");
    Bench::RawConnection raw(path);
    frmMain *main = openMain(dir);
    for (const Entry &e : catalogue()) {
        // The raw read's row count is also the count the window must show; a mismatch leaves the
        // wait to time out.
        const int count = raw.query(e.sql).rows;
        std::vector<double> floor, app;
        for (int i = 0; i < reps; ++i) {
            const std::int64_t t0 = nowNs();
            raw.query(e.sql);
            floor.push_back(double(nowNs() - t0) / 1e6);
        }
        // An untimed run loads the results window and warms the caches, so the timed runs measure
        // the query alone.
        runEntryOnce(main, e, count); // loads the results window and warms the caches
        for (int i = 0; i < reps; ++i)
            app.push_back(runEntryOnce(main, e, count));
        const double a = median(app), f = median(floor);
        const QString figure = QStringLiteral("%1: %2 (%3 rows)").arg(label, e.name).arg(count);
        // On the large database the window may take three times the raw read; 20 ms of floor
        // allows 60 ms.
        if (large)
            g_lines.append({figure, ms(a), ms(f), ratio(a / f), QStringLiteral("<= 3x floor"),
                            verdict(a <= 3 * f)});
        else
            g_lines.append({figure, ms(a), ms(f), ratio(a / f), QStringLiteral("< 16.7 ms"),
                            verdict(a < 1000.0 / 60)});
    }
    closeEverything();
}

// The first query of a session loads the results window on the way; its view
// must not read its starting table, which the query replaces at once.
void benchFirstQuery(const QString &dir, int reps)
{
    // Every run starts with the results window unloaded, so each timed query includes loading it.
    progress(QStringLiteral("first query on the large database ..."));
    Bench::RawConnection raw(dir + QStringLiteral("/Main.mdb"));
    // Index 2 is optByte(2), the 3-byte filter.
    const Entry e = catalogue().at(2); // optByte(2): a small result
    const int count = raw.query(e.sql).rows;
    // Read only for the figure's name, which sets the small result against the whole table.
    const int all = raw.query(QStringLiteral("SELECT * FROM Main")).rows;
    std::vector<double> floor, app;
    for (int i = 0; i < reps; ++i) {
        const std::int64_t t0 = nowNs();
        raw.query(e.sql);
        floor.push_back(double(nowNs() - t0) / 1e6);
    }
    frmMain *main = openMain(dir);
    // reps + 1 runs; the first one warms up and is dropped.
    for (int i = 0; i <= reps; ++i) {
        unloadResults();
        const double t = runEntryOnce(main, e, count);
        if (i > 0)
            app.push_back(t);
    }
    closeEverything();
    const double a = median(app), f = median(floor);
    g_lines.append({QStringLiteral("large: %1, results window not loaded (%2 of %3 rows)")
                        .arg(e.name)
                        .arg(count)
                        .arg(all),
                    ms(a), ms(f), ratio(a / f), QStringLiteral("<= 3x floor"),
                    verdict(a <= 3 * f)});
}

// ---------------------------------------------------------------------------
// Editing in the add-instruction window.

QString recordCountCaption(int n)
{
    // The caption the add window's record view must show for n records, for example "共 122条记录" for
    // 122.
    return QStringLiteral("共 %1条记录").arg(n);
}

// Medians from benchEditing, in milliseconds, for benchGrowth.
struct EditFigures
{
    double add = 0, writeBack = 0, deleteRefresh = 0;
};

// With report false only the medians come back, for the growth figures.
EditFigures benchEditing(const QString &label, const QString &dir, int reps, bool large,
                         bool report = true)
{
    // Times Add, the write-back of an edited record and Delete with its refresh, each against the
    // same operation on a copy of the file.
    progress(QStringLiteral("editing on the %1 database ...").arg(label));
    const QString path = dir + QStringLiteral("/Main.mdb");
    std::vector<double> addFloor, writeFloor, deleteFloor;
    // The floors run on a copy of the file, each right before the window's own
    // operation: the disk's flush times drift over a run, and a floor taken in
    // a block of its own would compare one drift with another.
    const QString floorPath = dir + QStringLiteral("/Floor.mdb");
    QFile::remove(floorPath);
    if (!QFile::copy(path, floorPath))
        die(QStringLiteral("cannot copy %1 for the floors").arg(path));
    Bench::RawConnection raw(floorPath);
    // The row the floor's last INSERT made; the UPDATE and DELETE of the same round address it.
    long long floorId = 0;
    auto floorAdd = [&] {
        const std::int64_t t0 = nowNs();
        raw.exec(QStringLiteral("INSERT INTO Main DEFAULT VALUES"));
        addFloor.push_back(double(nowNs() - t0) / 1e6);
        floorId = raw.lastInsertRowId();
    };
    auto floorWrite = [&] {
        const std::int64_t t0 = nowNs();
        raw.exec(QStringLiteral("UPDATE Main SET NAME='基准修改' WHERE rowid=%1").arg(floorId));
        writeFloor.push_back(double(nowNs() - t0) / 1e6);
    };
    auto floorDelete = [&] {
        const std::int64_t t0 = nowNs();
        raw.exec(QStringLiteral("DELETE FROM Main WHERE rowid=%1").arg(floorId));
        // The DELETE is followed by a read of the whole table in rowid order, standing for the
        // refresh the window does after its Delete.
        raw.query(QStringLiteral("SELECT rowid, * FROM Main ORDER BY rowid"));
        deleteFloor.push_back(double(nowNs() - t0) / 1e6);
    };

    frmMain *main = openMain(dir);
    QTest::mouseClick(main->Command1(0), Qt::LeftButton);
    frmAddCmd *add = Forms::frmAddCmd();
    if (!QTest::qWaitForWindowActive(add))
        die(QStringLiteral("the add-instruction window did not become active"));
    BoundRecordView *data = add->Data1();
    // The count before any edit; every round adds one record and deletes one, so the count is n
    // again at the end of each round.
    const int n = data->recordCount();
    // The navigation buttons are found by object name; a missing one ends the run.
    auto *previous = data->findChild<QToolButton *>(QStringLiteral("previous"));
    auto *next = data->findChild<QToolButton *>(QStringLiteral("next"));
    auto *nameBox = qobject_cast<QLineEdit *>(add->txtOperator(2));
    if (!previous || !next || !nameBox)
        die(QStringLiteral("the add-instruction window lacks its controls"));

    std::vector<double> addTimes, writeTimes, deleteTimes;
    // reps + 1 rounds; the first round's window times and floors are both dropped.
    for (int i = 0; i <= reps; ++i) {
        drain();
        floorAdd();
        // Add: a new, empty record at the end, current, counted in the caption.
        std::int64_t t0 = nowNs();
        QTest::mouseClick(add->Command1(0), Qt::LeftButton);
        waitUntil(
            [&] {
                // The row is zero-based, so with n = 121 the new record is row 121 and the caption
                // counts 122.
                return data->caption() == recordCountCaption(n + 1) &&
                       data->records().currentRow() == n;
            },
            QStringLiteral("Add"));
        drain();
        const double tAdd = double(nowNs() - t0) / 1e6;

        // A write-back: the name typed into the new record is written when the
        // navigation bar leaves it.
        nameBox->setText(QStringLiteral("基准修改 %1").arg(i));
        drain();
        floorWrite();
        t0 = nowNs();
        // Leaving the record for row n - 1 is what writes the typed name; the wait also needs no
        // pending edits left.
        QTest::mouseClick(previous, Qt::LeftButton);
        waitUntil([&] { return data->records().currentRow() == n - 1 && !data->hasPendingEdits(); },
                  QStringLiteral("write-back"));
        drain();
        const double tWrite = double(nowNs() - t0) / 1e6;
        // Untimed check: going back to the new record must show the name just written.
        QTest::mouseClick(next, Qt::LeftButton);
        drain();
        if (data->records().currentRow() != n ||
            nameBox->text() != QStringLiteral("基准修改 %1").arg(i))
            die(QStringLiteral("the edited record was not written back"));

        // Delete with its refresh: back to the first record and the old count.
        floorDelete();
        t0 = nowNs();
        // After the Delete the view goes back to row 0 with the old count n in its caption.
        QTest::mouseClick(add->Command1(1), Qt::LeftButton);
        waitUntil(
            [&] {
                return data->caption() == recordCountCaption(n) &&
                       data->records().currentRow() == 0;
            },
            QStringLiteral("Delete"));
        drain();
        const double tDelete = double(nowNs() - t0) / 1e6;
        if (i > 0) { // the first round warms up
            addTimes.push_back(tAdd);
            writeTimes.push_back(tWrite);
            deleteTimes.push_back(tDelete);
        }
        // Back to the last record, where the next Add leaves the view (untimed).
        data->moveLast();
        drain();
    }
    closeEverything();
    // Each floor vector holds reps + 1 figures; dropping its first one leaves the same rounds as
    // the window's times.
    for (std::vector<double> *floor : {&addFloor, &writeFloor, &deleteFloor})
        floor->erase(floor->begin()); // the warm-up round, as for the window

    struct Op
    {
        QString name;
        std::vector<double> *app, *floor;
        bool wholeTable;
    };
    const Op ops[] = {
        {QStringLiteral("Add"), &addTimes, &addFloor, false},
        {QStringLiteral("write-back of one edited record"), &writeTimes, &writeFloor, false},
        {QStringLiteral("Delete with its refresh (%1 rows read)").arg(n), &deleteTimes,
         &deleteFloor, true}};
    for (const Op &op : ops) {
        const double a = median(*op.app), f = median(*op.floor);
        // With report false nothing is appended; on the shipped database the rows carry no target,
        // so no verdict is counted for them.
        if (report)
            g_lines.append({QStringLiteral("%1: edit window, %2").arg(label, op.name), ms(a), ms(f),
                            ratio(a / f), large ? QStringLiteral("<= 3x floor") : QString(),
                            large ? verdict(a <= 3 * f) : QString()});
    }
    // The medians come back whether reported or not; benchGrowth uses them.
    return {median(addTimes), median(writeTimes), median(deleteTimes)};
}

// Median time of browse all on one database, after one untimed warm-up run.
double browseAllMedian(const QString &dir, int reps)
{
    Bench::RawConnection raw(dir + QStringLiteral("/Main.mdb"));
    const Entry e = catalogue().constLast();
    const int count = raw.query(e.sql).rows;
    frmMain *main = openMain(dir);
    std::vector<double> app;
    runEntryOnce(main, e, count);
    for (int i = 0; i < reps; ++i)
        app.push_back(runEntryOnce(main, e, count));
    closeEverything();
    return median(app);
}

// How the cost grows with the table: an operation on every record may grow as
// the records do (x4 from 25,000 to 100,000), one on a single record not at all.
void benchGrowth(const Reps &reps, const QString &quarterDir, const QString &largeDir,
                 const EditFigures &shipped, const EditFigures &large)
{
    progress(QStringLiteral("growth ..."));
    // The quarter database's edits are timed only for these figures and print no rows of their
    // own.
    const double allQuarter = browseAllMedian(quarterDir, reps.large);
    const double allLarge = browseAllMedian(largeDir, reps.large);
    const EditFigures quarter =
        benchEditing(QStringLiteral("quarter"), quarterDir, reps.editing, false, false);
    // big and small go to the median and floor columns, and big passes when it is at most limit
    // times small.
    auto line = [](const QString &figure, double big, double small, double limit,
                   const QString &target) {
        g_lines.append({figure, ms(big), ms(small), ratio(big / small), target,
                        verdict(big <= limit * small)});
    };
    // Rows grow x4 from 25,000 to 100,000, so a linear cost would give 4x; the target allows 6x.
    const QString linear = QStringLiteral("<= 6x (rows x4)");
    line(QStringLiteral("growth: browse all, 100,000 vs 25,000 rows"), allLarge, allQuarter, 6,
         linear);
    line(QStringLiteral("growth: Delete with its refresh, 100,000 vs 25,000 rows"),
         large.deleteRefresh, quarter.deleteRefresh, 6, linear);
    // Add and write-back touch one row, so the large database may take at most three times the
    // shipped one.
    const QString flat = QStringLiteral("<= 3x (one row)");
    line(QStringLiteral("growth: Add, 100,000 vs 121 rows"), large.add, shipped.add, 3, flat);
    line(QStringLiteral("growth: write-back, 100,000 vs 121 rows"), large.writeBack,
         shipped.writeBack, 3, flat);
}

// ---------------------------------------------------------------------------
// The opcode map: read and built from the records, a thousand bytes decoded,
// and the window from F2 to painted, here in this process.

// A thousand bytes of every kind, the same in every run.
QString thousandBytes()
{
    // The fixed seed gives the same bytes in every run, so the decoded line count is the same too.
    QRandomGenerator random(1000);
    QStringList bytes;
    for (int i = 0; i < 1000; ++i)
        bytes.append(QStringLiteral("%1").arg(random.bounded(256), 2, 16, QLatin1Char('0')));
    return QStringLiteral("0100: ") + bytes.join(QLatin1Char(' '));
}

void benchOpcodeMap(const QString &dir, int reps)
{
    progress(QStringLiteral("opcode map on the shipped database ..."));
    const QString path = dir + QStringLiteral("/Main.mdb");
    std::vector<double> read, decode, f2, typed;
    OpcodeMap map;
    QString error;
    const QString hex = thousandBytes();
    int lines = 0;
    // reps + 1 rounds; the first round's read and decode are dropped as warm-up.
    for (int i = 0; i <= reps; ++i) {
        std::int64_t t0 = nowNs();
        if (!OpcodeMap::read(path, &map, &error))
            die(error);
        const double r = double(nowNs() - t0) / 1e6;
        t0 = nowNs();
        const OpcodeDecoder::Input in = OpcodeDecoder::parse(hex);
        // The decoded line count is kept as the count the window's list must reach below.
        lines = int(OpcodeDecoder::decode(map, in.bytes, in.start).size());
        const double d = double(nowNs() - t0) / 1e6;
        if (i > 0) {
            read.push_back(r);
            decode.push_back(d);
        }
    }
    // The shared database is closed before openMain locates it again.
    Database::instance().close();

    frmMain *main = openMain(dir);
    for (int i = 0; i <= reps; ++i) {
        main->activate();
        if (!QTest::qWaitForWindowActive(main))
            die(QStringLiteral("the main window did not become active"));
        drain();
        std::int64_t t0 = nowNs();
        // F2 goes to the main window, which was made active just before.
        QTest::keyClick(main, Qt::Key_F2);
        waitUntil(
            [] { return Forms::isLoaded<frmOpcodeMap>() && Forms::frmOpcodeMap()->isVisible(); },
            QStringLiteral("the opcode map"));
        drain();
        const double tF2 = double(nowNs() - t0) / 1e6;
        frmOpcodeMap *window = Forms::frmOpcodeMap();
        t0 = nowNs();
        window->txtHex()->setText(hex);
        // Putting the text in the box starts the decode; the list holding as many lines as the
        // direct decode marks the end.
        waitUntil([&] { return window->lstDecoded()->count() == lines; },
                  QStringLiteral("the decoded lines"));
        drain();
        const double tTyped = double(nowNs() - t0) / 1e6;
        // Unloaded and deleted at once, so each F2 loads the window again.
        window->unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        drain();
        if (i > 0) { // the first round loads the faces and the code
            f2.push_back(tF2);
            typed.push_back(tTyped);
        }
    }
    closeEverything();
    g_lines.append({QStringLiteral("opcode map: read and built from the shipped db"),
                    ms(median(read)), QString(), QString(), QString(), QString()});
    g_lines.append({QStringLiteral("opcode map: decode 1000 bytes (%1 lines)").arg(lines),
                    ms(median(decode)), QString(), QString(), QStringLiteral("< 16.7 ms"),
                    verdict(median(decode) < 1000.0 / 60)});
    g_lines.append({QStringLiteral("opcode map: F2 to the map painted, shipped db"), ms(median(f2)),
                    QString(), QString(), QStringLiteral("<= 100 ms"), verdict(median(f2) <= 100)});
    g_lines.append({QStringLiteral("opcode map: 1000 bytes put in the box, listed and painted"),
                    ms(median(typed)), QString(), QString(), QStringLiteral("< 16.7 ms"),
                    verdict(median(typed) < 1000.0 / 60)});
}

// The start that imports the earlier program's Access Main.mdb (the shipped
// data, 130 records) against one that finds its database in place: the reader
// process, the new file, the data update and the renames.
void benchAccessImport(int reps)
{
    progress(QStringLiteral("import of an Access Main.mdb ..."));
    // The path is fixed at build time from the source tree's directory.
    const QString fixture =
        QStringLiteral(VELTRANE_SOURCE_DIR "/tests/fixtures/access/Main-jet4.mdb");
    AccessImport::Options options;
    options.reader = QCoreApplication::applicationDirPath() + QStringLiteral("/../veltrane");
    std::vector<double> import, plain;
    for (int i = 0; i <= reps; ++i) {
        // Fresh directories every round, removed at the end of each pass, so every first start
        // finds only the Access file.
        QTemporaryDir dir, user;
        if (!QFile::copy(fixture, dir.filePath(QStringLiteral("Main.mdb"))))
            die(QStringLiteral("cannot copy ") + fixture);
        QFile::setPermissions(dir.filePath(QStringLiteral("Main.mdb")),
                              QFile::ReadOwner | QFile::WriteOwner);
        std::int64_t t0 = nowNs();
        DatabaseLocation::Choice c = DatabaseLocation::choose(dir.path(), user.path());
        DatabaseLocation::importAccess(&c, options);
        const double withImport = double(nowNs() - t0) / 1e6;
        // Only the first start must import; a failed import ends the run.
        if (c.accessImport.kind != AccessImport::Outcome::Imported)
            die(QStringLiteral("the import failed: ") + c.accessImport.error);
        t0 = nowNs();
        // The second start in the same directories finds the database the first one left, which
        // gives the time of a start with no import.
        c = DatabaseLocation::choose(dir.path(), user.path());
        DatabaseLocation::importAccess(&c, options);
        const double without = double(nowNs() - t0) / 1e6;
        if (i > 0) {
            import.push_back(withImport);
            plain.push_back(without);
        }
    }
    // The target is on the time added, not a ratio: 700 ms against 150 ms adds 550 ms and misses.
    const double added = median(import) - median(plain);
    g_lines.append({QStringLiteral("start that imports an Access Main.mdb (130 records)"),
                    ms(median(import)), ms(median(plain)), ratio(median(import) / median(plain)),
                    QStringLiteral("adds <= 500 ms"), verdict(added <= 500)});
}

} // namespace

int main(int argc, char *argv[])
{
    // A platform already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // children inherit it
    QApplication app(argc, argv);
    Reps reps;
    if (app.arguments().contains(QStringLiteral("--quick")))
        reps = {5, 5, 3, 3, 1, 1};
    Application::setUp();
    frmMain::setAsMainWindow();
    // Any message the program would show stops the run, since a benchmark has no one to answer it.
    Messages::setHandler(
        [](const QString &text) { die(QStringLiteral("the program reported: ") + text); });
    // The quit handler is replaced with one that does nothing; the main window is unloaded and
    // reopened many times in this one process.
    Forms::setQuitHandler([] {});

    // The databases all live in this directory, removed when main returns.
    QTemporaryDir tmp;
    const QString shippedDir = tmp.path() + QStringLiteral("/shipped");
    const QString largeDir = tmp.path() + QStringLiteral("/large");
    const QString emptyDir = tmp.path() + QStringLiteral("/empty");
    for (const QString &d : {shippedDir, largeDir, emptyDir})
        QDir().mkpath(d);
    progress(QStringLiteral("building the databases in %1 ...").arg(tmp.path()));
    // The shipped database comes first: the large and empty ones and, later, the quarter and
    // million ones are built from it.
    Bench::buildShippedDatabase(shippedDir + QStringLiteral("/Main.mdb"));
    QString error;
    if (!LargeMain::generate(shippedDir + QStringLiteral("/Main.mdb"),
                             largeDir + QStringLiteral("/Main.mdb"), LargeMain::kDefaultRows,
                             &error))
        die(error);
    Bench::buildEmptyDatabase(shippedDir + QStringLiteral("/Main.mdb"),
                              emptyDir + QStringLiteral("/Main.mdb"));

    // Every argument but --quick names a part; an empty list runs them all.
    QStringList parts = app.arguments().mid(1);
    parts.removeAll(QStringLiteral("--quick"));
    auto wanted = [&parts](const char *part) {
        return parts.isEmpty() || parts.contains(QLatin1String(part));
    };
    // The processes first, while this one is still small.
    if (wanted("startup"))
        benchStartup(reps);
    if (wanted("memory"))
        benchMemory(reps, largeDir, emptyDir);
    if (wanted("queries")) {
        benchQueries(QStringLiteral("shipped"), shippedDir, reps.shipped, false);
        benchQueries(QStringLiteral("large"), largeDir, reps.large, true);
        benchFirstQuery(largeDir, reps.large);
    }
    EditFigures editShipped, editLarge;
    // Growth needs both editing medians, so the editing runs whenever growth is wanted; their rows
    // print only when editing was asked for.
    if (wanted("editing") || wanted("growth")) {
        const bool report = wanted("editing");
        editShipped =
            benchEditing(QStringLiteral("shipped"), shippedDir, reps.editing, false, report);
        editLarge = benchEditing(QStringLiteral("large"), largeDir, reps.editing, true, report);
    }
    if (wanted("million")) {
        const QString millionDir = tmp.path() + QStringLiteral("/million");
        QDir().mkpath(millionDir);
        progress(QStringLiteral("building a database of a million records ..."));
        // Ten times the default row count, built only when the million part runs.
        if (!LargeMain::generate(shippedDir + QStringLiteral("/Main.mdb"),
                                 millionDir + QStringLiteral("/Main.mdb"),
                                 10 * LargeMain::kDefaultRows, &error))
            die(error);
        benchMillion(reps, millionDir, 10 * LargeMain::kDefaultRows, shippedDir);
        // The largest file is removed as soon as its figures are in.
        QFile::remove(millionDir + QStringLiteral("/Main.mdb"));
    }
    if (wanted("opcodemap"))
        benchOpcodeMap(shippedDir, reps.shipped);
    if (wanted("import"))
        benchAccessImport(reps.shipped);
    if (wanted("growth")) {
        const QString quarterDir = tmp.path() + QStringLiteral("/quarter");
        QDir().mkpath(quarterDir);
        // A quarter of the default row count: the 25,000 rows set against 100,000 in the growth
        // figures.
        if (!LargeMain::generate(shippedDir + QStringLiteral("/Main.mdb"),
                                 quarterDir + QStringLiteral("/Main.mdb"),
                                 LargeMain::kDefaultRows / 4, &error))
            die(error);
        benchGrowth(reps, quarterDir, largeDir, editShipped, editLarge);
    }

    // A header with the time and the platform, since offscreen and a real display give different
    // paint times.
    std::printf("Veltrane benchmarks, %s, QT_QPA_PLATFORM=%s; medians of repeated runs\n\n",
                qPrintable(QDateTime::currentDateTime().toString(Qt::ISODate)),
                qgetenv("QT_QPA_PLATFORM").constData());
    Bench::printTable({QStringLiteral("figure"), QStringLiteral("median"), QStringLiteral("floor"),
                       QStringLiteral("ratio"), QStringLiteral("target"),
                       QStringLiteral("verdict")},
                      g_lines);
    // The count of missed targets is printed, but main still returns 0.
    std::printf("\n%d target(s) missed\n", g_missed);
    return 0;
}
