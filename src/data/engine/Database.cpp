#include "data/engine/Database.h"

#include "data/engine/JetLike.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <sqlite3.h>

namespace {

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// An Access (Jet or ACE) file carries its engine's name at offset 4.
bool looksLikeAccessFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(32);
    return head.mid(4).startsWith("Standard Jet DB") || head.mid(4).startsWith("Standard ACE DB");
}

QString movedMessage(const QString &where)
{
    return QStringLiteral("数据库文件“%1”在程序运行期间被移动、删除或替换了。").arg(where);
}

} // namespace

Database &Database::instance()
{
    static Database db;
    return db;
}

Database::~Database()
{
    close();
}

bool Database::open(const QString &path)
{
    m_error.clear();
    if (m_db && path == m_path) {
        FileIdentity now;
        if (FileIdentity::of(path, &now) && now == m_identity)
            return true;
        // The file was moved, deleted or replaced: the next read must see the file
        // there now. Until that opens, the old connection stays, so that a write
        // through it reports the move instead of finding no connection at all.
        if (m_exclusiveHolders > 0) {
            m_error = movedMessage(nativePath(path)) +
                      QStringLiteral("\n新增指令窗口仍在使用原来的文件，请关闭它后再试。");
            return false;
        }
    }
    Connection db = connect(path);
    if (!db)
        return false;
    close();
    m_db = std::move(db);
    m_path = path;
    FileIdentity::of(path, &m_identity);
    return true;
}

Connection Database::connect(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        m_error = QStringLiteral("找不到数据库文件：\n%1\n\n请把 Main.mdb 放在程序所在的目录中。")
                      .arg(nativePath(path));
        return {};
    }
    if (!info.isFile()) {
        m_error = QStringLiteral("“%1”不是文件，无法作为数据库打开。").arg(nativePath(path));
        return {};
    }
    if (!info.isReadable()) {
        m_error = QStringLiteral("没有读取数据库文件的权限：\n%1").arg(nativePath(path));
        return {};
    }
    if (info.size() == 0) {
        // SQLite would take it for an empty database and write a header into it.
        m_error = QStringLiteral("数据库文件“%1”是空的（0 字节），其中没有指令数据。\n"
                                 "请换用随程序提供的 Main.mdb。")
                      .arg(nativePath(path));
        return {};
    }
    sqlite3 *raw = nullptr;
    // READWRITE without CREATE: a missing file is never silently replaced by an empty one.
    // SQLite takes file names in UTF-8 on every system (not the ANSI code page on Windows).
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    Connection db(raw); // closed on every way out, even when the open failed
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(raw, 1);
        sqlite3_busy_timeout(raw, kBusyTimeoutMs);
        // Without the dialect's Like every search would silently find nothing.
        if (!JetLike::registerOn(raw)) {
            m_error = QStringLiteral("无法在数据库连接上注册查询所需的 Like 函数：%1")
                          .arg(QString::fromUtf8(sqlite3_errmsg(raw)));
            return {};
        }
        // Reading the schema now tells a foreign or damaged file apart at once.
        rc = sqlite3_exec(raw, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        m_error = describe(raw, path, rc);
        return {};
    }
    return db;
}

void Database::close()
{
    m_db.reset();
    m_path.clear();
    m_exclusiveHolders = 0;
}

bool Database::isReadOnly() const
{
    return m_db && sqlite3_db_readonly(m_db.get(), "main") == 1;
}

QString Database::whyNotWritable() const
{
    if (!m_db)
        return QString();
    const QString where = nativePath(m_path);
    if (isReadOnly())
        return QStringLiteral("数据库文件“%1”是只读的，只能查看，不能修改。").arg(where);
    // Every write begins with a journal file beside the database.
    QTemporaryFile probe(QFileInfo(m_path).absolutePath() + "/.veltrane-probe-XXXXXX");
    if (!probe.open())
        return QStringLiteral("数据库文件“%1”所在的文件夹不允许写入，只能查看，不能修改。\n"
                              "保存修改时需要在这个文件夹中建立临时日志文件。")
            .arg(where);
    return QString();
}

bool Database::exec(const char *sql)
{
    char *msg = nullptr;
    const int rc = sqlite3_exec(m_db.get(), sql, nullptr, nullptr, &msg);
    sqlite3_free(msg);
    if (rc != SQLITE_OK) {
        m_error = describeError(rc);
        return false;
    }
    return true;
}

bool Database::acquireExclusive()
{
    if (!m_db)
        return false;
    if (m_exclusiveHolders > 0) {
        ++m_exclusiveHolders;
        return true;
    }
    // In exclusive locking mode SQLite takes the file lock at the first write and
    // keeps it; an empty exclusive transaction is that first write.
    if (!exec("PRAGMA locking_mode=EXCLUSIVE") || !exec("BEGIN EXCLUSIVE")) {
        exec("PRAGMA locking_mode=NORMAL");
        return false;
    }
    if (!exec("COMMIT")) {
        exec("ROLLBACK");
        exec("PRAGMA locking_mode=NORMAL");
        return false;
    }
    m_exclusiveHolders = 1;
    return true;
}

bool Database::releaseExclusive()
{
    if (!m_db || m_exclusiveHolders == 0)
        return true;
    if (--m_exclusiveHolders > 0)
        return true;
    // The lock goes only at the next access of the file after the mode is back to normal.
    const QString keep = m_error;
    const bool released =
        exec("PRAGMA locking_mode=NORMAL") && exec("SELECT count(*) FROM sqlite_master");
    m_error = keep;
    if (!released) {
        const QString path = m_path;
        close();
        m_path = path;
    }
    return released;
}

QString Database::describeError(int code) const
{
    return describe(m_db.get(), m_path, code);
}

QString Database::describe(sqlite3 *db, const QString &path, int code)
{
    const QString where = nativePath(path);
    const QString detail = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
    switch (code & 0xff) {
    case SQLITE_NOTADB:
        if (looksLikeAccessFile(path))
            return QStringLiteral(
                       "“%1”是 Microsoft Access 格式的数据库。\n本程序使用 SQLite 格式的 "
                       "Main.mdb，请换用随程序提供的数据库文件。")
                .arg(where);
        return QStringLiteral("“%1”不是本程序能读取的数据库文件，文件可能已损坏。").arg(where);
    case SQLITE_CORRUPT:
        return QStringLiteral("数据库文件“%1”已损坏，无法读取。").arg(where);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        // Within the program the views share one connection and never lock
        // each other out: the holder is another process, most often another
        // copy of this program with its add-instruction window open.
        return QStringLiteral("数据库文件“%1”正被另一个程序占用，通常是同时运行的另一个 Veltrane "
                              "打开了“新增指令”窗口。\n请关闭那个窗口（或占用它的程序）后再试。")
            .arg(where);
    case SQLITE_READONLY:
        if (code == SQLITE_READONLY_DBMOVED)
            return movedMessage(where) +
                   QStringLiteral("\n这次修改没有保存；重新查询或重新打开窗口后，"
                                  "看到的将是现在的文件。");
        if (code == SQLITE_READONLY_DIRECTORY)
            return QStringLiteral("数据库文件“%1”所在的文件夹不允许写入，修改无法保存。\n"
                                  "保存时需要在这个文件夹中建立临时日志文件。")
                .arg(where);
        return QStringLiteral("数据库文件“%1”是只读的，修改无法保存。").arg(where);
    case SQLITE_CANTOPEN:
        return QStringLiteral("无法打开数据库文件“%1”。").arg(where);
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("没有访问数据库文件“%1”的权限。").arg(where);
    case SQLITE_FULL:
        return QStringLiteral("磁盘已满，数据库文件“%1”无法写入。").arg(where);
    case SQLITE_IOERR:
        return QStringLiteral("读写数据库文件“%1”时出错：%2").arg(where, detail);
    default:
        break;
    }
    if (detail.startsWith(QLatin1String("no such table: ")))
        return QStringLiteral("数据库中缺少表“%1”。").arg(detail.mid(15));
    if (detail.startsWith(QLatin1String("no such column: ")))
        return QStringLiteral("数据库中缺少字段“%1”。").arg(detail.mid(16));
    if (detail.contains(QLatin1String("syntax error")))
        return QStringLiteral("查询语句有误，无法执行：%1").arg(detail);
    if (const QString own = JetLike::ownMessage(detail); code == SQLITE_ERROR && !own.isNull())
        return own;
    return QStringLiteral("数据库出错：%1").arg(detail);
}
