#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// Reads tables of an Access (Jet) file through libmdb, the one place of the
// program that knows that library. libmdb trusts the file it reads, so the
// program reads an Access file in a process of its own (serve), which sends
// what it read back as a byte string (encode, decode): a damaged file can then
// end that process, never the program.
namespace AccessReader {

enum class Kind {
    Text,    // Text and Memo
    Integer, // Byte, Integer, Long Integer
    Other,   // anything else: no column of the program's tables can take it
};

struct Column
{
    QString name;
    Kind kind = Kind::Other;
    int accessType = 0; // libmdb's type code, to name an unexpected kind
};

struct Table
{
    QString name;       // as asked for
    bool found = false; // the file has a table of that name (in any case)
    QList<Column> columns;
    // Each row's values in the order of columns: a null QVariant for NULL,
    // a QString for text and a qint64 for a number. Deleted rows are not read.
    QList<QVariantList> rows;
};

struct Result
{
    enum Status {
        Read,
        Unreadable, // libmdb cannot open the file or read its table list
    } status = Unreadable;
    QList<Table> tables;
};

// Reads the named tables of the Access file at path. libmdb takes the path
// in the system's narrow encoding: serve passes a name relative to the working
// directory, which holds no characters that encoding could lose.
Result read(const QString &path, const QStringList &tables);

QByteArray encode(const Result &result);
// False when the bytes are not a whole result.
bool decode(const QByteArray &bytes, Result *result);

// The reader process: <program> --read-access <file> <output> <table>...,
// which writes the encoded result of read(file, tables) to output and ends
// with 0 once it is written.
bool isServeCall(int argc, char **argv);
int serve(int argc, char **argv);
inline constexpr char kServeArgument[] = "--read-access";

} // namespace AccessReader
