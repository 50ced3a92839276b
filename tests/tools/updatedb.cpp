// Updates a database to the instruction data in a source folder the way the
// program does at start, slowly, so that a test can kill it at any point:
//   updatedb <database> <db-source-dir> <pause in microseconds after each step>
// Prints "ready" before it starts and "done <kind>" at the end.
#include "data/instructions/DataHistory.h"
#include "data/instructions/DataUpdate.h"
#include "data/instructions/InstructionData.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    InstructionData::Set current;
    DataHistory history;
    QString error;
    if (!InstructionData::read(args[2], &current, &error) ||
        !history.read(args[2] + "/history.txt", &error)) {
        std::fprintf(stderr, "updatedb: %s\n", qPrintable(error));
        return 1;
    }
    const unsigned long pause = args[3].toULong();
    std::puts("ready");
    std::fflush(stdout);
    const auto outcome =
        DataUpdate::update(args[1], current, history, [pause] { QThread::usleep(pause); });
    std::printf("done %d\n", int(outcome.kind));
    return outcome.kind == DataUpdate::Outcome::Updated ? 0 : 1;
}
