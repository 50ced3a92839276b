#include "data/instructions/FileCopy.h"

#include "data/engine/Connection.h"

#include <QDir>
#include <QTemporaryFile>
#include <sqlite3.h>

namespace {

QString why(int code)
{
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("文件正被其他程序占用");
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return QStringLiteral("文件已损坏");
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_READONLY:
        return QStringLiteral("无法打开或没有权限");
    case SQLITE_FULL:
        return QStringLiteral("磁盘已满");
    case SQLITE_NOMEM:
        return QStringLiteral("内存不足");
    default:
        return QStringLiteral("读写出错（错误代码 %1）").arg(code);
    }
}

Connection open(const QString &path, int flags, int *code)
{
    sqlite3 *raw = nullptr;
    // SQLite takes file names in UTF-8 on every system.
    *code = sqlite3_open_v2(path.toUtf8().constData(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    Connection db(raw);
    if (*code == SQLITE_OK)
        sqlite3_extended_result_codes(raw, 1);
    return db;
}

} // namespace

bool FileCopy::whole(const QString &from, const QString &to, QString *error)
{
    const QString source = QDir::toNativeSeparators(from);
    const QString target = QDir::toNativeSeparators(to);
    int code = SQLITE_OK;
    Connection in = open(from, SQLITE_OPEN_READONLY, &code);
    if (code != SQLITE_OK) {
        *error = QStringLiteral("无法读取“%1”：%2。").arg(source, why(code));
        return false;
    }
    QTemporaryFile part(to + QStringLiteral(".XXXXXX"));
    if (!part.open()) {
        *error = QStringLiteral("无法在“%1”旁边建立文件。").arg(target);
        return false;
    }
    part.close(); // the engine writes it; the name stays reserved until renamed or removed
    {
        Connection out = open(part.fileName(), SQLITE_OPEN_READWRITE, &code);
        if (code != SQLITE_OK) {
            *error = QStringLiteral("无法写入“%1”：%2。").arg(target, why(code));
            return false;
        }
        sqlite3_backup *backup = sqlite3_backup_init(out.get(), "main", in.get(), "main");
        if (!backup) {
            *error = QStringLiteral("无法复制“%1”：%2。")
                         .arg(source, why(sqlite3_extended_errcode(out.get())));
            return false;
        }
        // In one step: the source is read under one lock, as one state of it.
        const int stepped = sqlite3_backup_step(backup, -1);
        const int finished = sqlite3_backup_finish(backup);
        if (stepped != SQLITE_DONE || finished != SQLITE_OK) {
            *error = QStringLiteral("无法把“%1”复制到“%2”：%3。")
                         .arg(source, target, why(stepped != SQLITE_DONE ? stepped : finished));
            return false;
        }
    } // closed before it takes its name, with nothing left in a journal
    if (!part.rename(to)) {
        *error = QStringLiteral("无法把复制好的文件命名为“%1”。").arg(target);
        return false;
    }
    part.setAutoRemove(false); // it is the copy now, under its own name
    return true;
}
