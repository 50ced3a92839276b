// One memory case in a fresh process: the program's main window, then browse
// all on the database in <dir>, waited for until the results window shows
// <count> records in its caption and grid; prints the peak resident memory.
//   bench_memory <dir holding Main.mdb> <count>
#include "BenchSupport.h"
#include "app/Startup.h"

#include "app/Application.h"
#include "app/IdleWork.h"
#include "ui/framework/Forms.h"
#include "ui/framework/Messages.h"
#include "ui/framework/mdlMain.h"
#include "ui/lookup/frmMain.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <dir> <count>\n", argv[0]);
        return 2;
    }
    const int count = QString::fromLocal8Bit(argv[2]).toInt();
    Application::setUp();
    frmMain::setAsMainWindow();
    Startup::locateDatabase(QString::fromLocal8Bit(argv[1]));
    Messages::setHandler([](const QString &text) {
        std::fprintf(stderr, "bench_memory: %s\n", qPrintable(text));
        std::exit(1);
    });
    frmMain *main = Forms::frmMain();
    IdleWork::start(main);
    main->showForm();
    if (!QTest::qWaitForWindowExposed(main))
        return 1;
    QTest::mouseClick(main->Command1(2), Qt::LeftButton);
    if (!Bench::waitForResults(count, 120000)) {
        std::fprintf(stderr, "bench_memory: the results window never showed %d records\n", count);
        return 1;
    }
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    std::printf("vmhwm %ld\n", Bench::peakResidentKiB());
    std::fflush(stdout);
    std::_Exit(0);
}
