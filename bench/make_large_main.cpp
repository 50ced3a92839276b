// Writes a large Main.mdb for trying the program by hand:
//   bench_make_large_main <shipped Main.mdb> <out Main.mdb> [rows]
#include "LargeMain.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3 || args.size() > 4) {
        std::fprintf(stderr, "usage: %s <shipped Main.mdb> <out Main.mdb> [rows]\n", argv[0]);
        return 2;
    }
    const int rows = args.size() == 4 ? args[3].toInt() : LargeMain::kDefaultRows;
    QString error;
    if (rows <= 0 || !LargeMain::generate(args[1], args[2], rows, &error)) {
        std::fprintf(stderr, "bench_make_large_main: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%s: %d records\n", qPrintable(args[2]), rows);
    return 0;
}
