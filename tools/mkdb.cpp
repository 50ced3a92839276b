// Creates Main.mdb from the text sources in db/, and keeps the record of the
// shipped versions of the data.
//   mkdb --if-missing <db-dir> <out>   leave an existing database alone (it holds the user's edits)
//   mkdb --replace <db-dir> <out>      build it anew
//   mkdb --record <db-dir> <history> <label>
//                                      add the data in <db-dir> to <history> as the next
//                                      shipped version, unless it is recorded already
#include "data/instructions/DataHistory.h"
#include "data/instructions/DatabaseBuilder.h"
#include "data/instructions/InstructionData.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <cstdio>

namespace {

int record(const QString &dbDir, const QString &historyPath, const QString &label)
{
    InstructionData::Set data;
    DataHistory history;
    QString error;
    if (!InstructionData::read(dbDir, &data, &error) || !history.read(historyPath, &error)) {
        std::fprintf(stderr, "mkdb: %s\n", qPrintable(error));
        return 1;
    }
    const int before = history.latest();
    const int version = history.record(data, label);
    if (version <= before) {
        std::printf("mkdb: the data is version %d already\n", version);
        return 0;
    }
    QSaveFile out(historyPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(history.text().toUtf8()) < 0 ||
        !out.commit()) {
        std::fprintf(stderr, "mkdb: cannot write %s: %s\n", qPrintable(historyPath),
                     qPrintable(out.errorString()));
        return 1;
    }
    std::printf("mkdb: recorded version %d (%s)\n", version, qPrintable(label));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == "--record")
        return record(args[2], args[3], args[4]);
    if (args.size() != 4 || (args[1] != "--if-missing" && args[1] != "--replace")) {
        std::fprintf(stderr, "usage: mkdb --if-missing|--replace <db-dir> <out>\n"
                             "       mkdb --record <db-dir> <history> <label>\n");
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
