#include "app/Startup.h"

#include "ui/framework/Messages.h"
#include "ui/framework/mdlMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>
#include <QWidget>

namespace Startup {

DatabaseLocation::Choice locateDatabase(const QString &programDir, const QString &userDataDir)
{
    const QString dir = programDir.isEmpty() ? QCoreApplication::applicationDirPath() : programDir;
    const QString userDir = userDataDir.isEmpty()
                                ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                : userDataDir;
    DatabaseLocation::Choice location = DatabaseLocation::choose(dir, userDir);
    // Before any window can query it: the earlier program's Access file
    // becomes a database of this program's own.
    DatabaseLocation::importAccess(&location);
    setDatabaseLocation(location);
    return location;
}

void schedule(QWidget *mainWindow, const DatabaseLocation::Choice &location)
{
    QPointer<QWidget> about = mainWindow;
    QTimer::singleShot(0, mainWindow, [about, location] {
        if (about)
            run(about, location);
    });
}

void run(QWidget *mainWindow, const DatabaseLocation::Choice &location)
{
    const QString path = location.path;
    // The import has brought its database up to the program's data already;
    // one that failed left an Access file the update cannot read.
    if (location.accessImport.kind != AccessImport::Outcome::None) {
        Messages::inform(mainWindow, report(location.accessImport));
        return;
    }
    if (location.copiedNow)
        Messages::inform(mainWindow, copyNotice(location));
    DataHistory history;
    InstructionData::Set current;
    QString error;
    if (!DataUpdate::loadShippedHistory(&history, &error)) {
        // The data compiled into the program is broken: a build fault, which the
        // data tests catch; the user's file stays as it is.
        qWarning("shipped instruction data: %s", qPrintable(error));
        return;
    }
    // Most starts find the database current: a look at its version suffices.
    // A file that cannot be read now (another copy of the program holding it,
    // for one) is left to a later start; the views tell the user about it when
    // an action needs it.
    const int version = DataUpdate::recordedVersion(path);
    if (version < 0 || version >= history.latest())
        return;
    if (!DataUpdate::loadShippedData(&current, &error)) {
        qWarning("shipped instruction data: %s", qPrintable(error));
        return;
    }
    const QString text = report(DataUpdate::update(path, current, history));
    if (!text.isEmpty())
        Messages::inform(mainWindow, text);
}

QString copyNotice(const DatabaseLocation::Choice &location)
{
    return QStringLiteral(
               "随程序安装的指令库不能修改：\n%1\n\n"
               "所以已为你复制了一份自己的指令库，以后你所做的修改都保存在这份副本中：\n%2")
        .arg(QDir::toNativeSeparators(location.shippedPath),
             QDir::toNativeSeparators(location.path));
}

QString report(const DataUpdate::Outcome &o)
{
    using Kind = DataUpdate::Outcome::Kind;
    if (o.kind == Kind::Failed)
        return QStringLiteral("指令库没有更新到新版本的数据，数据库保持原样。\n%1").arg(o.error);
    if (o.kind != Kind::Updated)
        return QString();
    QStringList done;
    const auto &r = o.records;
    const auto &c = o.categories;
    if (r.updated)
        done << QStringLiteral("更正了 %1 条指令的说明").arg(r.updated);
    if (r.added)
        done << QStringLiteral("新增了 %1 条指令").arg(r.added);
    if (r.removed)
        done << QStringLiteral("删除了 %1 条不再提供的指令").arg(r.removed);
    if (c.updated || c.added || c.removed)
        done << QStringLiteral("更新了 %1 个类别代码").arg(c.updated + c.added + c.removed);
    QString text = QStringLiteral("指令库已更新为本程序所带的新版本数据：%1。")
                       .arg(done.join(QStringLiteral("，")));
    QStringList kept;
    if (r.kept)
        kept << QStringLiteral("%1 条指令").arg(r.kept);
    if (c.kept)
        kept << QStringLiteral("%1 个类别代码").arg(c.kept);
    if (!kept.isEmpty())
        text += QStringLiteral("\n你修改过或自己添加的 %1保持原样，没有改动。")
                    .arg(kept.join(QStringLiteral("和")));
    text += QStringLiteral("\n\n更新前的数据库已备份为：\n%1")
                .arg(QDir::toNativeSeparators(o.backupPath));
    return text;
}

QString report(const AccessImport::Outcome &o)
{
    const QString access = QDir::toNativeSeparators(o.accessFile);
    if (o.kind == AccessImport::Outcome::Failed)
        return QStringLiteral("“%1”是旧版程序的 Access 指令库，但不能导入：\n%2\n\n"
                              "这个文件保持原样，没有改动。")
            .arg(access, o.error);
    if (o.kind != AccessImport::Outcome::Imported)
        return QString();
    const auto &r = o.update.records;
    QString text = QStringLiteral("已把旧版程序的 Access 指令库导入本程序：共 %1 条指令、%2 "
                                  "个类别代码。")
                       .arg(o.records)
                       .arg(o.categories);
    text += QStringLiteral("\n其中 %1 条更新为本程序所带的新版数据，%2 "
                           "条是你修改过或自己添加的（或本程序不认识的），保持原样。")
                .arg(r.updated)
                .arg(o.update.kind == DataUpdate::Outcome::Unknown ? o.records : r.kept);
    if (r.added)
        text += QStringLiteral("\n另外新增了本程序所带的 %1 条指令。").arg(r.added);
    if (r.removed)
        text += QStringLiteral("\n删除了 %1 条不再提供、也没有改动过的指令。").arg(r.removed);
    if (o.keptBeside)
        text += QStringLiteral("\n\n原来的 Access 文件没有改动，保存为：\n%1").arg(access);
    else
        text += QStringLiteral("\n\n原来的 Access 文件没有改动，仍在：\n%1\n"
                               "导入的指令库是你自己的副本，以后的修改都保存在这里：\n%2")
                    .arg(access, QDir::toNativeSeparators(o.database));
    return text;
}

} // namespace Startup
