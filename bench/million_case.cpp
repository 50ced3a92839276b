// Browse all on a very large database, in one fresh process, as a user does it
// again and again: the raw read of the same rows, then the click on browse all
// until the results window shows every record, then the window closed. Prints
// one line per round and the resident memory before the first browse:
//   bench_million <dir holding Main.mdb> <count> <rounds>
//   rss_before <resident KiB> <of which anonymous>
//   round <raw ms> <browse ms> <resident when shown> <resident after close> <of which anonymous>
//   rss_later <resident KiB seven seconds after the last close> <of which anonymous>
#include "BenchSupport.h"
#include "app/Startup.h"

#include "app/Application.h"
#include "app/IdleWork.h"
#include "ui/framework/Forms.h"
#include "ui/framework/Messages.h"
#include "ui/framework/mdlMain.h"
#include "ui/lookup/frmMain.h"
#include "ui/lookup/frmSeek.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <cstdio>

namespace {

[[noreturn]] void die(const char *what)
{
    std::fprintf(stderr, "bench_million: %s\n", what);
    std::_Exit(1);
}

void drain()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

void idleFor(int ms)
{
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        QThread::msleep(20);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <dir> <count> <rounds>\n", argv[0]);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const int count = QString::fromLocal8Bit(argv[2]).toInt();
    const int rounds = QString::fromLocal8Bit(argv[3]).toInt();
    Application::setUp();
    frmMain::setAsMainWindow();
    Startup::locateDatabase(dir);
    Messages::setHandler([](const QString &text) {
        std::fprintf(stderr, "bench_million: %s\n", qPrintable(text));
        std::_Exit(1);
    });
    frmMain *main = Forms::frmMain();
    IdleWork::start(main);
    main->showForm();
    if (!QTest::qWaitForWindowActive(main))
        die("the main window did not become active");
    // As a user, who clicks once the window has settled: what the program
    // prepares meanwhile for its first query is done by then.
    idleFor(1000);
    std::printf("rss_before %ld %ld\n", Bench::residentKiB(), Bench::statusKiB("RssAnon:"));
    for (int r = 0; r < rounds; ++r) {
        std::int64_t t0 = Bench::nowNs();
        {
            Bench::RawConnection raw(dir + QStringLiteral("/Main.mdb"));
            if (raw.query(QStringLiteral("SELECT * FROM Main")).rows != count)
                die("the raw read found another count");
        }
        const double rawMs = double(Bench::nowNs() - t0) / 1e6;

        main->activate();
        if (!QTest::qWaitForWindowActive(main))
            die("the main window did not become active");
        drain();
        t0 = Bench::nowNs();
        QTest::mouseClick(main->Command1(2), Qt::LeftButton);
        if (!Bench::waitForResults(count, 600000))
            die("the results window never showed every record");
        drain();
        const double browseMs = double(Bench::nowNs() - t0) / 1e6;
        const long shown = Bench::residentKiB();

        // Closed as its close button does; the window is deleted later.
        Forms::frmSeek()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        drain();
        if (Forms::isLoaded<frmSeek>())
            die("the results window stayed loaded after closing");
        std::printf("round %.1f %.1f %ld %ld %ld\n", rawMs, browseMs, shown, Bench::residentKiB(),
                    Bench::statusKiB("RssAnon:"));
        std::fflush(stdout);
    }
    // A closed result's memory goes back to the system a few seconds later.
    idleFor(7000);
    std::printf("rss_later %ld %ld\n", Bench::residentKiB(), Bench::statusKiB("RssAnon:"));
    std::fflush(stdout);
    std::_Exit(0);
}
