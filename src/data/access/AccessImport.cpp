#include "data/access/AccessImport.h"

#include "data/access/AccessFile.h"
#include "data/access/AccessReader.h"
#include "data/engine/Connection.h"
#include "data/engine/Statement.h"
#include "data/instructions/MainFields.h"
#include "platform/FileIdentity.h"
#include "platform/FileMoves.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>

#include <sqlite3.h>

namespace AccessImport {

namespace {

using AccessReader::Kind;

const char *const kMain = "Main";
const char *const kCommandType = "CommandType";

struct Field
{
    const char *name;
    Kind kind;
};

// Every column the import takes, by name: the file may order them as it likes
// and hold others besides.
QList<Field> mainFields()
{
    QList<Field> fields{{"ID", Kind::Integer}};
    for (int i = 0; i < MainFields::kCount; ++i) {
        const bool number = i == MainFields::kByteNumber || i == MainFields::kMachineCycle;
        fields.append({MainFields::kNames[i], number ? Kind::Integer : Kind::Text});
    }
    return fields;
}

const QList<Field> kCategoryFields{{"Code", Kind::Text}, {"Name", Kind::Text}};

QString accessTypeName(int type)
{
    switch (type) {
    case 0x01:
        return QStringLiteral("是/否");
    case 0x02:
        return QStringLiteral("字节");
    case 0x03:
        return QStringLiteral("整型");
    case 0x04:
        return QStringLiteral("长整型");
    case 0x05:
        return QStringLiteral("货币");
    case 0x06:
        return QStringLiteral("单精度型");
    case 0x07:
        return QStringLiteral("双精度型");
    case 0x08:
        return QStringLiteral("日期/时间");
    case 0x09:
        return QStringLiteral("二进制");
    case 0x0a:
        return QStringLiteral("文本");
    case 0x0b:
        return QStringLiteral("OLE 对象");
    case 0x0c:
        return QStringLiteral("备注");
    case 0x0f:
        return QStringLiteral("同步复制 ID");
    case 0x10:
        return QStringLiteral("小数");
    default:
        return QStringLiteral("未知（%1）").arg(type);
    }
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Reads the two tables in a process of its own, which a damaged file may crash
// or hang: its end or its time limit is then this import's error.
bool readTables(const QString &access, const Options &options, AccessReader::Result *result,
                QString *error)
{
    const QString damaged =
        QStringLiteral("读取时出错：这个 Access 文件已损坏或不完整（也可能已加密）。");
    QTemporaryFile output(QDir::tempPath() + QStringLiteral("/veltrane-access-XXXXXX"));
    if (!output.open()) {
        *error = QStringLiteral("无法在临时文件夹“%1”中建立文件。").arg(native(QDir::tempPath()));
        return false;
    }
    output.close();
    const QFileInfo file(access);
    QProcess reader;
    reader.setProgram(options.reader.isEmpty() ? QCoreApplication::applicationFilePath()
                                               : options.reader);
    reader.setArguments({QString::fromLatin1(AccessReader::kServeArgument), file.fileName(),
                         output.fileName(), QString::fromLatin1(kMain),
                         QString::fromLatin1(kCommandType)});
    reader.setWorkingDirectory(file.absolutePath());
    reader.setStandardOutputFile(QProcess::nullDevice());
    reader.setStandardErrorFile(QProcess::nullDevice());
    reader.start();
    if (!reader.waitForStarted()) {
        *error =
            QStringLiteral("无法启动读取 Access 文件的程序“%1”。").arg(native(reader.program()));
        return false;
    }
    if (!reader.waitForFinished(options.timeoutMs)) {
        reader.kill();
        reader.waitForFinished();
        *error = QStringLiteral("读取 %1 秒后仍未读完：这个 Access 文件可能已损坏。")
                     .arg(options.timeoutMs / 1000);
        return false;
    }
    if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
        *error = damaged;
        return false;
    }
    QFile in(output.fileName());
    if (!in.open(QIODevice::ReadOnly) || !AccessReader::decode(in.readAll(), result)) {
        *error = damaged;
        return false;
    }
    return true;
}

const AccessReader::Table *table(const AccessReader::Result &result, const char *name)
{
    for (const AccessReader::Table &t : result.tables)
        if (t.found && t.name == QLatin1String(name))
            return &t;
    return nullptr;
}

// The position of each field's column in t, or an error that names the first
// one missing or of a kind the program's table cannot take.
bool mapColumns(const AccessReader::Table &t, const QList<Field> &fields, QList<int> *positions,
                QString *error)
{
    for (const Field &f : fields) {
        int found = -1;
        for (int c = 0; c < t.columns.size() && found < 0; ++c)
            if (t.columns[c].name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
                found = c;
        if (found < 0) {
            *error = QStringLiteral("%1 表中没有 %2 列。").arg(t.name, QLatin1String(f.name));
            return false;
        }
        const AccessReader::Column &col = t.columns[found];
        if (col.kind != f.kind) {
            *error = QStringLiteral("%1 表的 %2 列是“%3”类型，这一列应当是%4。")
                         .arg(t.name, col.name, accessTypeName(col.accessType),
                              f.kind == Kind::Text ? QStringLiteral("文本或备注")
                                                   : QStringLiteral("数字（整数）"));
            return false;
        }
        positions->append(found);
    }
    return true;
}

void bind(Statement &st, int index, const QVariant &value)
{
    if (value.isNull())
        st.bindNull(index);
    else if (value.typeId() == QMetaType::QString)
        st.bindText(index, value.toString());
    else
        st.bindInt(index, value.toLongLong());
}

bool insertRows(sqlite3 *db, const char *sql, const AccessReader::Table &t,
                const QList<int> &positions, QString *error)
{
    Statement st(db, sql);
    for (const QVariantList &row : t.rows) {
        for (int i = 0; i < positions.size(); ++i)
            bind(st, i + 1, row[positions[i]]);
        if (!st.run()) {
            *error = st.errorMessage();
            return false;
        }
        st.reset();
    }
    return true;
}

bool exec(sqlite3 *db, const QByteArray &sql, QString *error)
{
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    *error = QString::fromUtf8(sqlite3_errmsg(db));
    return false;
}

// Writes the program's own tables with the rows read, in one transaction,
// into the empty file at path; the file records no data version yet.
bool writeDatabase(const QString &path, const AccessReader::Table &main,
                   const QList<int> &mainColumns, const AccessReader::Table &categories,
                   const QList<int> &categoryColumns, QString *error)
{
    QFile schema(QStringLiteral(":/shipped-data/schema.sql"));
    if (!schema.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("程序缺少数据库的表结构。");
        return false;
    }
    sqlite3 *raw = nullptr;
    const int opened = sqlite3_open_v2(path.toUtf8().constData(), &raw,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    Connection db(raw);
    if (opened != SQLITE_OK) {
        *error = QString::fromUtf8(raw ? sqlite3_errmsg(raw) : "out of memory");
        return false;
    }
    static const QByteArray mainSql = "INSERT INTO Main (ID, " + MainFields::joined(", ") +
                                      ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
    return exec(raw, schema.readAll(), error) && exec(raw, "BEGIN", error) &&
           insertRows(raw, mainSql.constData(), main, mainColumns, error) &&
           insertRows(raw, "INSERT INTO CommandType (Code, Name) VALUES (?, ?)", categories,
                      categoryColumns, error) &&
           exec(raw, "COMMIT", error);
}

bool sameFile(const QString &a, const QString &b)
{
    FileIdentity x, y;
    if (FileIdentity::of(a, &x) && FileIdentity::of(b, &y) && x == y)
        return true;
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    while (!fa.atEnd())
        if (fa.read(1 << 20) != fb.read(1 << 20))
            return false;
    return true;
}

// Keeps the Access file under its backup name as well, while it goes on
// being Main.mdb: a second name for it where the file system has them, a
// copy of its bytes elsewhere. A backup an interrupted import left is used
// again. *made tells whether this call made it.
bool keepAccessFile(const QString &access, QString *backup, bool *made, QString *error)
{
    *made = false;
    QString name = QStringLiteral("%1.access.bak").arg(access);
    for (int n = 2; QFileInfo::exists(name); ++n) {
        if (sameFile(access, name)) {
            *backup = name;
            return true;
        }
        name = QStringLiteral("%1.access-%2.bak").arg(access).arg(n);
    }
    if (!FileMoves::link(access, name)) {
        QTemporaryFile part(name + QStringLiteral(".XXXXXX"));
        QFile source(access);
        bool copied = part.open() && source.open(QIODevice::ReadOnly);
        while (copied && !source.atEnd()) {
            const QByteArray block = source.read(1 << 20);
            copied = !block.isEmpty() && part.write(block) == block.size();
        }
        copied = copied && part.flush();
        part.close();
        if (!copied || !part.rename(name)) {
            *error = QStringLiteral("无法把原来的 Access 文件备份为“%1”。").arg(native(name));
            return false;
        }
        part.setAutoRemove(false);
    }
    *backup = name;
    *made = true;
    return true;
}

} // namespace

QString backupName(const QString &path)
{
    return path + QStringLiteral(".access.bak");
}

Outcome run(const QString &accessPath, const QString &databasePath, const Options &options)
{
    Outcome out;
    const AccessFile::Format format = AccessFile::format(accessPath);
    if (format == AccessFile::Format::None)
        return out;
    out.kind = Outcome::Failed;
    out.accessFile = accessPath;
    auto step = [&options] {
        if (options.step)
            options.step();
    };

    AccessReader::Result read;
    if (!readTables(accessPath, options, &read, &out.error))
        return out;
    if (read.status != AccessReader::Result::Read) {
        out.error =
            format == AccessFile::Format::Ace
                ? QStringLiteral("它是较新版本的 Access 数据库（Access 2007 "
                                 "或更高版本的格式），本程序只能导入 Access 97 和 "
                                 "Access 2000–2003 格式的文件。")
                : QStringLiteral("读不出其中的表：这个 Access 文件已损坏、不完整或已加密。");
        return out;
    }
    const AccessReader::Table *main = table(read, kMain);
    const AccessReader::Table *categories = table(read, kCommandType);
    if (!main && !categories) {
        out.error = QStringLiteral("其中既没有 Main 表也没有 CommandType 表：它不是指令库。");
        return out;
    }
    if (!main || !categories) {
        out.error = !main ? QStringLiteral("其中没有指令表 Main。")
                          : QStringLiteral("其中没有类别代码表 CommandType。");
        return out;
    }
    QList<int> mainColumns, categoryColumns;
    if (!mapColumns(*main, mainFields(), &mainColumns, &out.error) ||
        !mapColumns(*categories, kCategoryFields, &categoryColumns, &out.error))
        return out;

    const bool inPlace =
        QFileInfo(accessPath).absoluteFilePath() == QFileInfo(databasePath).absoluteFilePath();
    if (!inPlace && QFileInfo::exists(databasePath)) {
        out.error = QStringLiteral("“%1”已经存在。").arg(native(databasePath));
        return out;
    }
    // Beside its final name, so that the last step is a rename within one
    // folder. An import killed before that step left its file: never used,
    // it goes now.
    const QFileInfo target(databasePath);
    const QString partPrefix = target.fileName() + QStringLiteral(".import-");
    QDir folder = target.absoluteDir();
    for (const QString &left : folder.entryList({partPrefix + '*'}, QDir::Files | QDir::Hidden))
        folder.remove(left);
    QTemporaryFile part(folder.filePath(partPrefix + QStringLiteral("XXXXXX")));
    if (!part.open()) {
        out.error = QStringLiteral("无法在“%1”中建立文件。")
                        .arg(native(QFileInfo(databasePath).absolutePath()));
        return out;
    }
    part.close(); // SQLite writes it
    QString error;
    if (!writeDatabase(part.fileName(), *main, mainColumns, *categories, categoryColumns, &error)) {
        out.error = QStringLiteral("无法写入导入的指令库：%1").arg(error);
        return out;
    }
    step();

    InstructionData::Set current;
    DataHistory history;
    if (!DataUpdate::loadShippedData(&current, &error) ||
        !DataUpdate::loadShippedHistory(&history, &error)) {
        out.error = QStringLiteral("程序所带的指令数据有误：%1").arg(error);
        return out;
    }
    out.update = DataUpdate::update(part.fileName(), current, history, options.step,
                                    DataUpdate::Backup::None);
    if (out.update.kind == DataUpdate::Outcome::Failed ||
        out.update.kind == DataUpdate::Outcome::NotWritten) {
        out.error = QStringLiteral("导入后无法更新到本程序的数据：%1").arg(out.update.error);
        return out;
    }
    step();

    bool madeBackup = false;
    if (inPlace) {
        if (!keepAccessFile(accessPath, &out.accessFile, &madeBackup, &out.error))
            return out;
        step();
    }
    if (!FileMoves::replace(part.fileName(), databasePath)) {
        if (madeBackup)
            QFile::remove(out.accessFile);
        out.accessFile = accessPath;
        out.error = QStringLiteral("无法把导入的指令库命名为“%1”（文件可能正被其他程序使用）。")
                        .arg(native(databasePath));
        return out;
    }
    part.setAutoRemove(false); // it is the database now
    out.kind = Outcome::Imported;
    out.database = databasePath;
    out.keptBeside = inPlace;
    out.records = int(main->rows.size());
    out.categories = int(categories->rows.size());
    return out;
}

} // namespace AccessImport
