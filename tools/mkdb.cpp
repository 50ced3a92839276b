// Creates Main.mdb from the text sources in db/.
//   mkdb --if-missing <db-dir> <out>   leave an existing database alone (it holds the user's edits)
//   mkdb --replace <db-dir> <out>      build it anew
#include "data/DatabaseBuilder.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4 || (args[1] != "--if-missing" && args[1] != "--replace")) {
        std::fprintf(stderr, "usage: mkdb --if-missing|--replace <db-dir> <out>\n");
        return 2;
    }
    if (args[1] == "--if-missing" && QFile::exists(args[3]))
        return 0;
    QString error;
    if (!DatabaseBuilder::build(args[2], args[3], &error)) {
        std::fprintf(stderr, "mkdb: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("mkdb: created %s\n", qPrintable(args[3]));
    return 0;
}
