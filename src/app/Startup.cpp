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

} // namespace Startup
