// The program as a user feels it: the real executable on a private X server
// with a window manager, timed from the exec or the synthetic click until the
// screen stops changing. Prints its own table; see RESULTS.md.
//   run_x11_benchmarks [--quick] [--reps N] [--warm N] [--quiet MS]
//                      [--program PATH]... [--shots DIR] [--map-only]
// --map-only times only the opcode map (F2 in the main window), for a quick look.
// --program times another build of the program (by default the one beside
// bench/); given more than once, the builds run in turns in the same rounds, so
// that before and after meet the same spells of the shared machine, and each
// gets its own table. --shots writes the settled main and results windows and
// the opcode map of each build's first round as PPM, for comparing looks pixel
// by pixel.
// VELTRANE_X11_TRACE=1 prints every counted change of the screen with its
// moment and area; VELTRANE_X11_TRACE_SHOTS=DIR also writes the screen after
// each change, to see what a figure is made of.
#include "BenchSupport.h"
#include "LargeMain.h"
#include "X11Harness.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

using X11Harness::nowNs;

namespace {

[[noreturn]] void die(const QString &text)
{
    std::fprintf(stderr, "run_x11_benchmarks: %s\n", qPrintable(text));
    std::exit(1);
}

void progress(const QString &text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

struct Options
{
    int reps = 10;
    int warm = 3;      // warm clicks in each process
    int quietMs = 250; // the screen counts as settled after this long unchanged
    QStringList programs;
    QString shots;
    QString wine; // a Windows build folder: time its programs under Wine instead
    bool mapOnly = false;
};

// Where the main window's controls are, in its client area: the twips of the
// layout at 15 twips a pixel (96 DPI).
constexpr int px(int twips)
{
    return twips / 15;
}
// The first category button, optCmdType(0): frame fra1 at 210,2550, the
// button at 180,270 inside it; aimed a little into its caption. The second,
// optCmdType(1), at 2820,270 in the same frame.
constexpr int kCategoryX = px(210 + 180 + 150), kCategoryY = px(2550 + 270 + 140);
constexpr int kCategory2X = px(210 + 2820 + 150);
// Browse all, Command1(2): 5910,1440, 2235 x 465; aimed at its middle.
constexpr int kBrowseX = px(5910 + 2235 / 2), kBrowseY = px(1440 + 465 / 2);

const std::string kMainTitle = "Veltrane V1.5";
const std::string kResultsTitle = "查询结果";
const std::string kMapTitle = "指令编码表";

double msBetween(std::int64_t from, std::int64_t to)
{
    return double(to - from) / 1e6;
}

class Runner
{
public:
    Runner(X11Harness::Session &x, const Options &o) : m_x(x), m_o(o) {}

    // From the exec to the last change of the screen with the window up.
    double startUp(const QString &program, const QStringList &args, const QString &dir, pid_t *pid)
    {
        std::vector<std::string> a;
        for (const QString &s : args)
            a.push_back(s.toStdString());
        m_x.forgetChanges();
        const std::int64_t t0 = nowNs();
        *pid = m_x.launch(program.toStdString(), a, dir.toStdString());
        const std::int64_t t = m_x.waitSettled(
            t0, m_o.quietMs, [this] { return m_x.findWindow(kMainTitle).id != 0; }, 60000,
            "the main window");
        if (t == 0)
            die(QStringLiteral("%1 drew nothing").arg(program));
        return msBetween(t0, t);
    }

    // A reference program: start-up only.
    double reference(const QString &program, const QStringList &args)
    {
        pid_t pid;
        const double t = startUp(program, args, QFileInfo(program).path(), &pid);
        m_x.kill(pid);
        return t;
    }

    // Untimed: the screen still again, whatever changed.
    void settle(const char *what)
    {
        m_x.waitSettled(
            nowNs(), m_o.quietMs, [] { return true; }, 60000, what);
    }

    // Timed: a click and the time until the screen settles with ready() true.
    double timedClick(int x, int y, const std::function<bool()> &ready, const char *what)
    {
        // The pointer rests on the target first, as the user's does before the
        // click, so that the hover highlight is not part of the figure.
        m_x.movePointer(x, y);
        settle("the hover highlight");
        m_x.forgetChanges();
        const std::int64_t t0 = nowNs();
        if (std::getenv("VELTRANE_X11_TRACE"))
            std::fprintf(stderr, "%s: click at %.1f ms\n", what, double(t0 % 100000000000LL) / 1e6);
        m_x.click(x, y);
        const std::int64_t t = m_x.waitSettled(t0, m_o.quietMs, ready, 60000, what);
        if (t == 0)
            die(QStringLiteral("nothing changed after %1").arg(QString::fromUtf8(what)));
        if (std::getenv("VELTRANE_X11_TRACE"))
            std::fprintf(stderr, "%s: settled %.1f ms after the click; results window: %s\n", what,
                         msBetween(t0, t), m_x.findWindow(kResultsTitle).title.c_str());
        return msBetween(t0, t);
    }

    // The user goes back to the main window by its title bar (untimed).
    void backToMain(const X11Harness::Window &main)
    {
        m_x.click(main.client.x + main.client.width / 2, main.client.y - 10);
        settle("the main window's activation");
        m_x.movePointer(main.client.x + 5, main.client.y + 5);
        settle("the pointer's move");
    }

    struct Session
    {
        double startUp = 0;
        double first = 0;
        std::vector<double> warm;       // the results window open, as the user leaves it
        std::vector<double> reload;     // the results window closed before the click
        std::vector<double> activation; // the window manager activating the results window
    };

    void moveResultsBeside(const X11Harness::Window &main)
    {
        const X11Harness::Window results = m_x.findWindow(kResultsTitle);
        const int x = main.client.x + main.client.width + 20;
        if (results.client.x >= x)
            return;
        m_x.requestMove(results.id, x, main.client.y);
        m_x.waitSettled(
            nowNs(), m_o.quietMs, [this, x] { return m_x.findWindow(kResultsTitle).client.x >= x; },
            60000, "the results window to move aside");
    }

    void closeResults()
    {
        m_x.requestClose(m_x.findWindow(kResultsTitle).id);
        m_x.waitSettled(
            nowNs(), m_o.quietMs, [this] { return m_x.findWindow(kResultsTitle).id == 0; }, 60000,
            "the results window to close");
    }

    // A category click, then several times: the other category with the
    // results window left open, as the user leaves it (warm), and the first
    // category with the window closed before, so that the click loads it again
    // as the first one did (later).
    Session categorySession(const QString &dir, const QString &shotPrefix)
    {
        Session s;
        pid_t pid;
        s.startUp = startUp(dir + QStringLiteral("/veltrane"), {}, dir, &pid);
        const X11Harness::Window main = m_x.findWindow(kMainTitle);
        if (!shotPrefix.isEmpty())
            m_x.savePpm(main.client, (shotPrefix + QStringLiteral("main.ppm")).toStdString());
        auto resultsUp = [this] { return m_x.findWindow(kResultsTitle).id != 0; };
        const int cx = main.client.x + kCategoryX, cy = main.client.y + kCategoryY;
        s.first = timedClick(cx, cy, resultsUp, "the first category click");
        if (!shotPrefix.isEmpty())
            m_x.savePpm(m_x.findWindow(kResultsTitle).client,
                        (shotPrefix + QStringLiteral("results.ppm")).toStdString());
        // The results window stays on top and opens over the category
        // buttons; the user drags it aside to click the next category.
        moveResultsBeside(main);
        for (int i = 0; i < m_o.warm; ++i) {
            backToMain(main);
            // The floor: the window manager raising and activating the results
            // window, which a warm click cannot do without.
            const X11Harness::Window results = m_x.findWindow(kResultsTitle);
            m_x.forgetChanges();
            const std::int64_t t0 = nowNs();
            m_x.requestActivate(results.id);
            const std::int64_t t = m_x.waitSettled(
                t0, m_o.quietMs, [] { return true; }, 60000, "the results window's activation");
            s.activation.push_back(t ? msBetween(t0, t) : 0);
            backToMain(main);
            // The other category: the same one again would redraw the same
            // pixels, and a refill that changes nothing on the screen cannot
            // be seen, however long it takes.
            s.warm.push_back(
                timedClick(main.client.x + kCategory2X, cy, resultsUp, "a warm category click"));
            closeResults();
            backToMain(main);
            s.reload.push_back(
                timedClick(cx, cy, resultsUp, "a category click loading the window again"));
            moveResultsBeside(main);
        }
        m_x.kill(pid);
        return s;
    }

    // Browse all, then the results window closed and browse all again: it
    // shows the whole table only on a fresh load.
    Session browseSession(const QString &dir)
    {
        Session s;
        pid_t pid;
        s.startUp = startUp(dir + QStringLiteral("/veltrane"), {}, dir, &pid);
        const X11Harness::Window main = m_x.findWindow(kMainTitle);
        auto resultsUp = [this] { return m_x.findWindow(kResultsTitle).id != 0; };
        const int bx = main.client.x + kBrowseX, by = main.client.y + kBrowseY;
        s.first = timedClick(bx, by, resultsUp, "the first browse all");
        for (int i = 0; i < m_o.warm; ++i) {
            closeResults();
            backToMain(main);
            s.warm.push_back(timedClick(bx, by, resultsUp, "a warm browse all"));
        }
        m_x.kill(pid);
        return s;
    }

    // Timed: a key and the time until the screen settles with ready() true.
    double timedKey(const char *key, const std::function<bool()> &ready, const char *what)
    {
        settle("the screen before the key");
        m_x.forgetChanges();
        const std::int64_t t0 = nowNs();
        if (std::getenv("VELTRANE_X11_TRACE"))
            std::fprintf(stderr, "%s: key at %.1f ms\n", what, double(t0 % 100000000000LL) / 1e6);
        m_x.pressKey(key);
        const std::int64_t t = m_x.waitSettled(t0, m_o.quietMs, ready, 60000, what);
        if (t == 0)
            die(QStringLiteral("nothing changed after %1").arg(QString::fromUtf8(what)));
        if (std::getenv("VELTRANE_X11_TRACE"))
            std::fprintf(stderr, "%s: settled %.1f ms after the key\n", what, msBetween(t0, t));
        return msBetween(t0, t);
    }

    // F2 in the main window, then several times: the map closed with Esc and
    // F2 again, which reads and builds it afresh (later).
    Session mapSession(const QString &dir, const QString &shotPrefix)
    {
        Session s;
        pid_t pid;
        s.startUp = startUp(dir + QStringLiteral("/veltrane"), {}, dir, &pid);
        const X11Harness::Window main = m_x.findWindow(kMainTitle);
        auto mapUp = [this] { return m_x.findWindow(kMapTitle).id != 0; };
        m_x.movePointer(main.client.x + 5, main.client.y + 5);
        s.first = timedKey("F2", mapUp, "the first F2");
        if (!shotPrefix.isEmpty())
            m_x.savePpm(m_x.findWindow(kMapTitle).client,
                        (shotPrefix + QStringLiteral("map.ppm")).toStdString());
        for (int i = 0; i < m_o.warm; ++i) {
            m_x.pressKey("Escape");
            m_x.waitSettled(
                nowNs(), m_o.quietMs, [this] { return m_x.findWindow(kMapTitle).id == 0; }, 60000,
                "the map to close");
            backToMain(main);
            s.reload.push_back(timedKey("F2", mapUp, "F2 again"));
        }
        m_x.kill(pid);
        return s;
    }

private:
    X11Harness::Session &m_x;
    const Options &m_o;
};

// ---------------------------------------------------------------------------
// The table.

using Bench::Line;

QList<Line> g_lines;
int g_missed = 0;

QString spread(const std::vector<double> &v)
{
    if (v.empty())
        return QString();
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    auto f = [](double x) { return QString::number(x, 'f', x < 10 ? 1 : 0); };
    return QStringLiteral("%1 ms (%2-%3)").arg(f(Bench::median(v)), f(*lo), f(*hi));
}

QString ratioSpread(const std::vector<double> &v)
{
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    return QStringLiteral("%1x (%2-%3)")
        .arg(QString::number(Bench::median(v), 'f', 2), QString::number(*lo, 'f', 2),
             QString::number(*hi, 'f', 2));
}

QString verdict(bool met)
{
    if (!met)
        ++g_missed;
    return met ? QStringLiteral("met") : QStringLiteral("MISSED");
}

// A figure against its floor, pair by pair (each pair from the same moment of
// the run); the verdict is on the median of the pairs' ratios.
void pairLine(const QString &figure, const std::vector<double> &value,
              const std::vector<double> &floor, double limit, const QString &target)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < value.size() && i < floor.size(); ++i)
        ratios.push_back(floor[i] > 0 ? value[i] / floor[i] : 0);
    const double r = Bench::median(ratios);
    g_lines.append({figure, spread(value), spread(floor), ratioSpread(ratios), target,
                    limit > 0 ? verdict(r <= limit) : QString()});
}

void absoluteLine(const QString &figure, const std::vector<double> &value,
                  const std::vector<double> &floor, double limitMs, const QString &target)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < value.size() && i < floor.size(); ++i)
        ratios.push_back(floor[i] > 0 ? value[i] / floor[i] : 0);
    g_lines.append({figure, spread(value), spread(floor), ratioSpread(ratios), target,
                    verdict(Bench::median(value) < limitMs)});
}

// The figures gathered in g_lines, as one table.
void printFigures(const QString &figureHeader)
{
    Bench::printTable({figureHeader, QStringLiteral("median (range)"),
                       QStringLiteral("paired with (range)"), QStringLiteral("ratio (range)"),
                       QStringLiteral("target"), QStringLiteral("verdict")},
                      g_lines);
}

template <typename T> std::vector<double> collect(const std::vector<T> &sessions, double T::*field)
{
    std::vector<double> out;
    for (const T &s : sessions)
        out.push_back(s.*field);
    return out;
}

// Each process's warm figure is the median of its warm clicks.
std::vector<double> warmMedians(const std::vector<Runner::Session> &sessions)
{
    std::vector<double> out;
    for (const Runner::Session &s : sessions)
        out.push_back(Bench::median(s.warm));
    return out;
}

std::vector<double> activationMedians(const std::vector<Runner::Session> &sessions)
{
    std::vector<double> out;
    for (const Runner::Session &s : sessions)
        out.push_back(Bench::median(s.activation));
    return out;
}

std::vector<double> reloadMedians(const std::vector<Runner::Session> &sessions)
{
    std::vector<double> out;
    for (const Runner::Session &s : sessions)
        out.push_back(Bench::median(s.reload));
    return out;
}

QString copyProgram(const QString &program, const QString &dir, const QString &database)
{
    QDir().mkpath(dir);
    const QString to = dir + QStringLiteral("/veltrane");
    // The program reads Main.mdb from its own directory, so each database gets
    // a copy of the executable beside it.
    if (!QFile::copy(program, to))
        die(QStringLiteral("cannot copy %1 to %2").arg(program, dir));
    QFile::setPermissions(to, QFile::permissions(program));
    if (!QFile::copy(database, dir + QStringLiteral("/Main.mdb")))
        die(QStringLiteral("cannot copy %1").arg(database));
    return dir;
}

// veltrane.exe under Wine against a one-label window built the same way (a
// static Qt, cross-built) and also run under Wine, start by start in turn. One
// Wine server stays up throughout, as it does on a desktop where any Windows
// program has run.
int wineStartUp(const Options &o)
{
    const QString exe = o.wine + QStringLiteral("/veltrane.exe");
    const QString label = o.wine + QStringLiteral("/bench/bench_startup_text.exe");
    for (const QString &p : {exe, label, o.wine + QStringLiteral("/Main.mdb")})
        if (!QFileInfo::exists(p))
            die(QStringLiteral("no %1: run ./dev.sh windows first").arg(p));
    const QString wine = QStandardPaths::findExecutable(QStringLiteral("wine"));
    if (wine.isEmpty())
        die(QStringLiteral("no wine on the path"));
    X11Harness::Session x(1920, 1080);
    progress(QStringLiteral("X server %1 with openbox; Wine; %2 rounds ...")
                 .arg(QString::fromStdString(x.displayName()))
                 .arg(o.reps));
    QProcess::execute(QStringLiteral("wineserver"), {QStringLiteral("-p")});
    Runner run(x, o);
    const QStringList stay = {label, QStringLiteral("--stay")};
    // One untimed round of each, to fill the caches.
    run.reference(wine, stay);
    run.reference(wine, {exe});
    std::vector<double> program, reference;
    for (int r = 0; r < o.reps; ++r) {
        progress(QStringLiteral("round %1 of %2").arg(r + 1).arg(o.reps));
        reference.push_back(run.reference(wine, stay));
        program.push_back(run.reference(wine, {exe}));
    }
    QProcess::execute(QStringLiteral("wineserver"), {QStringLiteral("-k")});
    std::printf(
        "Veltrane under Wine on X (Xvfb + openbox), %s; %d rounds, settled = %d ms unchanged\n",
        qPrintable(QDateTime::currentDateTime().toString(Qt::ISODate)), o.reps, o.quietMs);
    g_lines.clear();
    pairLine(QStringLiteral("Wine: start-up to settled main window, shipped db"), program,
             reference, 1.2, QStringLiteral("<= 1.2x one-label window"));
    printFigures(QStringLiteral("figure (Wine on X11, settled screen)"));
    std::printf("\n%d target(s) missed\n", g_missed);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Options o;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        auto value = [&] {
            if (i + 1 >= args.size())
                die(QStringLiteral("%1 needs a value").arg(a));
            return args[++i];
        };
        if (a == QLatin1String("--quick")) {
            o.reps = 3;
            o.warm = 2;
        } else if (a == QLatin1String("--reps"))
            o.reps = value().toInt();
        else if (a == QLatin1String("--warm"))
            o.warm = value().toInt();
        else if (a == QLatin1String("--quiet"))
            o.quietMs = value().toInt();
        else if (a == QLatin1String("--program"))
            o.programs.append(QFileInfo(value()).absoluteFilePath());
        else if (a == QLatin1String("--wine"))
            o.wine = QFileInfo(value()).absoluteFilePath();
        else if (a == QLatin1String("--map-only"))
            o.mapOnly = true;
        else if (a == QLatin1String("--shots"))
            o.shots = QFileInfo(value()).absoluteFilePath() + QLatin1Char('/');
        else
            die(QStringLiteral("unknown argument %1").arg(a));
    }
    if (o.reps < 1 || o.warm < 1 || o.quietMs < 50)
        die(QStringLiteral("--reps and --warm must be at least 1, --quiet at least 50"));
    if (!o.wine.isEmpty())
        return wineStartUp(o);
    const QString here = QCoreApplication::applicationDirPath();
    if (o.programs.isEmpty())
        o.programs.append(QDir::cleanPath(here + QStringLiteral("/../veltrane")));
    for (const QString &p : o.programs)
        if (!QFileInfo(p).isExecutable())
            die(QStringLiteral("no program at %1").arg(p));
    const QString label = here + QStringLiteral("/bench_startup_text");
    const QString empty = here + QStringLiteral("/bench_startup_minimal");

    QTemporaryDir tmp;
    progress(QStringLiteral("building the databases in %1 ...").arg(tmp.path()));
    const QString shippedDb = tmp.path() + QStringLiteral("/shipped.mdb");
    const QString largeDb = tmp.path() + QStringLiteral("/large.mdb");
    Bench::buildShippedDatabase(shippedDb);
    QString error;
    if (!LargeMain::generate(shippedDb, largeDb, LargeMain::kDefaultRows, &error))
        die(error);

    struct Build
    {
        QString program, shipped, large;
        std::vector<Runner::Session> catShipped, catLarge, browseShipped, browseLarge, mapShipped;
        std::vector<double> labelShipped, labelLarge;
    };
    std::vector<Build> builds;
    for (int i = 0; i < o.programs.size(); ++i) {
        Build b;
        b.program = o.programs[i];
        const QString base = tmp.path() + QStringLiteral("/build%1").arg(i);
        b.shipped = copyProgram(b.program, base + QStringLiteral("/shipped"), shippedDb);
        b.large = copyProgram(b.program, base + QStringLiteral("/large"), largeDb);
        builds.push_back(b);
    }
    if (!o.shots.isEmpty())
        QDir().mkpath(o.shots);

    // Wide enough for the results window beside the main window.
    X11Harness::Session x(1920, 1080);
    progress(QStringLiteral("X server %1 with openbox; %2 rounds ...")
                 .arg(QString::fromStdString(x.displayName()))
                 .arg(o.reps));
    Runner run(x, o);
    const QStringList stay = {QStringLiteral("--stay")};
    // One round of each, untimed, to fill the file cache.
    if (!o.mapOnly) {
        run.reference(label, stay);
        run.reference(empty, stay);
    }
    for (const Build &b : builds) {
        run.mapSession(b.shipped, QString());
        if (o.mapOnly)
            continue;
        run.categorySession(b.shipped, QString());
        run.browseSession(b.large);
    }

    std::vector<double> emptyTimes, labelForEmpty;
    // Every start of the program runs right after a run of the reference, so
    // that a slow spell of the shared machine falls on both of a pair.
    for (int r = 0; r < o.reps; ++r) {
        progress(QStringLiteral("round %1 of %2").arg(r + 1).arg(o.reps));
        if (!o.mapOnly) {
            labelForEmpty.push_back(run.reference(label, stay));
            emptyTimes.push_back(run.reference(empty, stay));
        }
        for (size_t i = 0; i < builds.size(); ++i) {
            Build &b = builds[i];
            const QString shots = r == 0 && !o.shots.isEmpty()
                                      ? o.shots + QStringLiteral("build%1-").arg(i)
                                      : QString();
            b.mapShipped.push_back(run.mapSession(b.shipped, shots));
            if (o.mapOnly)
                continue;
            b.labelShipped.push_back(run.reference(label, stay));
            b.catShipped.push_back(run.categorySession(b.shipped, shots));
            b.labelLarge.push_back(run.reference(label, stay));
            b.browseLarge.push_back(run.browseSession(b.large));
            b.catLarge.push_back(run.categorySession(b.large, QString()));
            b.browseShipped.push_back(run.browseSession(b.shipped));
        }
    }

    std::printf(
        "Veltrane on X (Xvfb + openbox), %s; %d rounds, %d later clicks a process, settled = %d ms "
        "unchanged\n",
        qPrintable(QDateTime::currentDateTime().toString(Qt::ISODate)), o.reps, o.warm, o.quietMs);
    using S = Runner::Session;
    for (const Build &b : builds) {
        g_lines.clear();
        auto mapLines = [&] {
            const QString mapTarget = QStringLiteral("<= 100 ms");
            const std::vector<double> mapFirst = collect(b.mapShipped, &S::first);
            const std::vector<double> mapLater = reloadMedians(b.mapShipped);
            g_lines.append({QStringLiteral("F2 to the settled opcode map, first after start-up"),
                            spread(mapFirst), QString(), QString(), mapTarget,
                            verdict(Bench::median(mapFirst) <= 100)});
            g_lines.append({QStringLiteral("F2 to the settled opcode map, closed and opened again"),
                            spread(mapLater), QString(), QString(), mapTarget,
                            verdict(Bench::median(mapLater) <= 100)});
        };
        if (o.mapOnly) {
            mapLines();
            std::printf("\n%s\n\n", qPrintable(b.program));
            printFigures(QStringLiteral("figure (X11, settled screen)"));
            continue;
        }
        const QString startTarget = QStringLiteral("<= 1.3x one-label window");
        pairLine(QStringLiteral("start-up to settled main window, shipped db"),
                 collect(b.catShipped, &S::startUp), b.labelShipped, 1.3, startTarget);
        pairLine(QStringLiteral("start-up to settled main window, 100,000 records"),
                 collect(b.browseLarge, &S::startUp), b.labelLarge, 1.3, startTarget);
        pairLine(QStringLiteral("  (reference: one-label window vs empty window)"), labelForEmpty,
                 emptyTimes, 0, QString());
        // The first click against the same click later in the same process,
        // the results window closed before it so that both load it: what is
        // left is what only the first time pays.
        const QString firstTarget = QStringLiteral("<= 1.3x same click later");
        pairLine(QStringLiteral("first category click after start-up, shipped db"),
                 collect(b.catShipped, &S::first), reloadMedians(b.catShipped), 1.3, firstTarget);
        pairLine(QStringLiteral("first browse all after start-up, 100,000 records"),
                 collect(b.browseLarge, &S::first), warmMedians(b.browseLarge), 1.3, firstTarget);
        pairLine(QStringLiteral("first category click after start-up, 100,000 records"),
                 collect(b.catLarge, &S::first), reloadMedians(b.catLarge), 1.3, firstTarget);
        pairLine(QStringLiteral("first browse all after start-up, shipped db"),
                 collect(b.browseShipped, &S::first), warmMedians(b.browseShipped), 1.3,
                 firstTarget);
        pairLine(QStringLiteral(
                     "  (first category click vs warm with the results window open), shipped db"),
                 collect(b.catShipped, &S::first), warmMedians(b.catShipped), 0, QString());
        absoluteLine(QStringLiteral("warm category click, shipped db (vs WM activation)"),
                     warmMedians(b.catShipped), activationMedians(b.catShipped), 1000.0 / 60,
                     QStringLiteral("< 16.7 ms"));
        pairLine(QStringLiteral("warm category click, 100,000 records (vs WM activation)"),
                 warmMedians(b.catLarge), activationMedians(b.catLarge), 0, QString());
        mapLines();
        std::printf("\n%s\n\n", qPrintable(b.program));
        printFigures(QStringLiteral("figure (X11, settled screen)"));
    }
    std::printf("\n%d target(s) missed\n", g_missed);
    return 0;
}
