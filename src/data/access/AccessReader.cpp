#include "data/access/AccessReader.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QIODevice>
#include <cstring>
#include <memory>
#include <vector>

// Debian's libmdb 1.0.0 includes GLib inside its extern "C" block, where GLib's
// C++ parts cannot be; the Windows build's libmdb brings its own small GLib.
#if __has_include(<glib.h>)
#include <glib.h>
#endif
#include <mdbtools.h>

namespace AccessReader {

namespace {

// No memo of the instruction data comes near this; a larger length read from
// a file is damage, and would have libmdb allocate it.
constexpr quint32 kLongestValue = 64u << 20;
constexpr quint32 kStreamMagic = 0x56414331; // "VAC1"

struct CloseHandle
{
    void operator()(MdbHandle *mdb) const { mdb_close(mdb); }
};
struct FreeTable
{
    void operator()(MdbTableDef *table) const { mdb_free_tabledef(table); }
};

Kind kindOf(int type)
{
    switch (type) {
    case MDB_TEXT:
    case MDB_MEMO:
        return Kind::Text;
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
        return Kind::Integer;
    default:
        return Kind::Other;
    }
}

QVariant integerAt(MdbHandle *mdb, int type, int start)
{
    switch (type) {
    case MDB_BYTE:
        return qint64(mdb_get_byte(mdb->pg_buf, start));
    case MDB_INT:
        return qint64(qint16(mdb_get_int16(mdb->pg_buf, start)));
    default:
        return qint64(qint32(mdb_get_int32(mdb->pg_buf, start)));
    }
}

// libmdb converts a value into a buffer of its bind size and cuts what does
// not fit. A memo's length is in its first four bytes: the buffer is made
// large enough for it as UTF-8 (at most two bytes for each byte stored, be it
// UCS-2 or a code page), and set back for the short values.
bool textAt(MdbHandle *mdb, MdbColumn *col, const MdbField &field, QVariant *value)
{
    size_t bind = MDB_BIND_SIZE;
    if (col->col_type == MDB_MEMO) {
        if (field.siz < MDB_MEMO_OVERHEAD)
            return false;
        const quint32 length = quint32(mdb_get_int32(mdb->pg_buf, field.start)) & 0x3fffffff;
        if (length > kLongestValue)
            return false;
        bind = qMax<size_t>(bind, size_t(length) * 2 + 16);
    }
    mdb_set_bind_size(mdb, bind);
    char *text = mdb_col_to_string(mdb, mdb->pg_buf, field.start, col->col_type, field.siz);
    mdb_set_bind_size(mdb, MDB_BIND_SIZE);
    if (!text)
        return false;
    *value = QString::fromUtf8(text);
    g_free(text);
    return true;
}

// The values of the row that mdb_fetch_row has just read, still on the current
// page. Its own binding tells no NULL from an empty text, so the row is split
// into its fields again here.
bool readRow(MdbTableDef *table, QVariantList *row)
{
    MdbHandle *mdb = table->entry->mdb;
    int start = 0;
    size_t size = 0;
    if (table->cur_row == 0 || mdb_find_row(mdb, int(table->cur_row) - 1, &start, &size) != 0)
        return false;
    std::vector<MdbField> fields(table->num_cols);
    const int count = mdb_crack_row(table, start & 0x1fff, size, fields.data());
    if (count < 0 || unsigned(count) < table->num_cols)
        return false;
    row->resize(table->num_cols);
    for (unsigned i = 0; i < table->num_cols; ++i) {
        const MdbField &field = fields[i];
        if (field.colnum < 0 || unsigned(field.colnum) >= table->num_cols)
            return false;
        auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, field.colnum));
        QVariant &value = (*row)[field.colnum];
        const Kind kind = kindOf(col->col_type);
        if (kind == Kind::Other || field.is_null)
            continue;
        if (kind == Kind::Integer)
            value = integerAt(mdb, col->col_type, field.start);
        else if (!textAt(mdb, col, field, &value))
            return false;
    }
    return true;
}

bool readTable(MdbCatalogEntry *entry, Table *out)
{
    std::unique_ptr<MdbTableDef, FreeTable> table(mdb_read_table(entry));
    if (!table || !mdb_read_columns(table.get()))
        return false;
    for (unsigned i = 0; i < table->num_cols; ++i) {
        auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, i));
        out->columns.append({QString::fromUtf8(col->name), kindOf(col->col_type), col->col_type});
    }
    while (mdb_fetch_row(table.get())) {
        QVariantList row;
        if (!readRow(table.get(), &row))
            return false;
        out->rows.append(row);
    }
    return true;
}

} // namespace

Result read(const QString &path, const QStringList &tables)
{
    Result result;
    std::unique_ptr<MdbHandle, CloseHandle> mdb(
        mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS));
    if (!mdb || !mdb_read_catalog(mdb.get(), MDB_TABLE))
        return result;
    for (const QString &name : tables) {
        Table table;
        table.name = name;
        for (unsigned i = 0; i < mdb->num_catalog; ++i) {
            auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
            if (!mdb_is_user_table(entry) ||
                QString::fromUtf8(entry->object_name).compare(name, Qt::CaseInsensitive) != 0)
                continue;
            table.found = true;
            if (!readTable(entry, &table))
                return result;
            break;
        }
        result.tables.append(table);
    }
    result.status = Result::Read;
    return result;
}

QByteArray encode(const Result &result)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kStreamMagic << qint32(result.status) << qint32(result.tables.size());
    for (const Table &t : result.tables) {
        out << t.name << t.found << qint32(t.columns.size());
        for (const Column &c : t.columns)
            out << c.name << qint32(c.kind) << qint32(c.accessType);
        out << qint64(t.rows.size());
        for (const QVariantList &row : t.rows)
            out << row;
    }
    out << kStreamMagic; // the end: a cut stream lacks it
    return bytes;
}

bool decode(const QByteArray &bytes, Result *result)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    qint32 status = 0, tables = 0;
    in >> magic >> status >> tables;
    if (magic != kStreamMagic || (status != Result::Read && status != Result::Unreadable) ||
        tables < 0)
        return false;
    Result r;
    r.status = Result::Status(status);
    for (qint32 i = 0; i < tables && in.status() == QDataStream::Ok; ++i) {
        Table t;
        qint32 columns = 0;
        in >> t.name >> t.found >> columns;
        for (qint32 c = 0; c < columns && in.status() == QDataStream::Ok; ++c) {
            Column col;
            qint32 kind = 0;
            in >> col.name >> kind >> col.accessType;
            if (kind < int(Kind::Text) || kind > int(Kind::Other))
                return false;
            col.kind = Kind(kind);
            t.columns.append(col);
        }
        qint64 rows = 0;
        in >> rows;
        for (qint64 n = 0; n < rows && in.status() == QDataStream::Ok; ++n) {
            QVariantList row;
            in >> row;
            if (row.size() != t.columns.size())
                return false;
            t.rows.append(row);
        }
        r.tables.append(t);
    }
    in >> magic;
    if (in.status() != QDataStream::Ok || magic != kStreamMagic || !in.atEnd())
        return false;
    *result = r;
    return true;
}

bool isServeCall(int argc, char **argv)
{
    return argc > 1 && std::strcmp(argv[1], kServeArgument) == 0;
}

int serve(int argc, char **argv)
{
    // The arguments as the system passed them, whatever its narrow encoding.
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 4)
        return 2;
    const QByteArray bytes = encode(read(args[2], args.mid(4)));
    QFile out(args[3]);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() ||
        !out.flush())
        return 3;
    return 0;
}

} // namespace AccessReader
