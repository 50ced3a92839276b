// Imports the Access Main.mdb in a folder the way the program does at start,
// pausing between its steps, so that a test can kill it at any point:
//   importdb <folder> <user-data-folder> <reader program> <pause in microseconds>
// Prints "ready" before it starts and "done <kind>" at the end.
#include "data/instructions/DatabaseLocation.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    const unsigned long pause = args[4].toULong();
    std::puts("ready");
    std::fflush(stdout);
    DatabaseLocation::Choice choice = DatabaseLocation::choose(args[1], args[2]);
    DatabaseLocation::importAccess(&choice, {args[3], 30000, [pause] { QThread::usleep(pause); }});
    std::printf("done %d\n", int(choice.accessImport.kind));
    return choice.accessImport.kind == AccessImport::Outcome::Imported ? 0 : 1;
}
