#include "support/Fixture.h"

#include "app/Application.h"
#include "app/IdleWork.h"
#include "app/Startup.h"
#include "data/engine/Connection.h"
#include "data/engine/Database.h"
#include "data/engine/Statement.h"
#include "data/instructions/DatabaseBuilder.h"
#include "ui/framework/ActivationTracker.h"
#include "ui/framework/Form.h"
#include "ui/framework/Forms.h"
#include "ui/framework/Messages.h"
#include "ui/framework/mdlMain.h"
#include "ui/lookup/WindowSizes.h"
#include "ui/lookup/frmMain.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <sqlite3.h>

namespace {

QString readSchema()
{
    QFile f(QStringLiteral(VELTRANE_SOURCE_DIR "/db/schema.sql"));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read db/schema.sql");
    return QString::fromUtf8(f.readAll());
}

// The offscreen platform cannot raise windows and says so at every activation.
QtMessageHandler g_previousHandler = nullptr;

void quietRaiseWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("does not support raise()")))
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

Fixture::Fixture()
{
    static const bool quiet = [] {
        g_previousHandler = qInstallMessageHandler(quietRaiseWarnings);
        return true;
    }();
    Q_UNUSED(quiet);
    Application::setUp();
    frmMain::setAsMainWindow();
    locate();
    WindowSizes::setFileForTesting(m_settingsDir.filePath("Veltrane.ini"));
    Messages::setHandler([this](const QString &text) { messages.append(text); });
    Forms::setQuitHandler([this] { ++quitRequests; });
}

qsizetype RecordedMessages::size() const
{
    Messages::deliverPending();
    return m_texts.size();
}

const QString &RecordedMessages::operator[](qsizetype i) const
{
    Messages::deliverPending();
    return m_texts[i];
}

QString RecordedMessages::join(const QString &separator) const
{
    Messages::deliverPending();
    return m_texts.join(separator);
}

const DatabaseLocation::Choice &Fixture::locate()
{
    m_location = Startup::locateDatabase(m_dir.path(), m_userDir.path());
    return m_location;
}

void Fixture::blockUserCopy()
{
    const QString notAFolder = m_userDir.filePath("data");
    QFile f(notAFolder);
    if (!f.open(QIODevice::WriteOnly) || f.write("not a folder") <= 0)
        qFatal("cannot write %s", qPrintable(notAFolder));
    m_location = Startup::locateDatabase(m_dir.path(), notAFolder);
}

void Fixture::showMessagesAsBoxes(QWidget *fallback)
{
    QPointer<QWidget> afterwards = fallback;
    Messages::setHandler([this, afterwards](const QString &text) {
        messages.append(text);
        QWidget box;
        box.setWindowTitle(QStringLiteral("Veltrane"));
        box.show();
        box.activateWindow();
        if (!QTest::qWaitForWindowActive(&box))
            qWarning("the stand-in message box did not become active");
        QCoreApplication::processEvents();
        box.hide();
        if (afterwards)
            afterwards->activateWindow();
    });
}

Fixture::~Fixture()
{
    resetProgram();
    Messages::setHandler(nullptr);
    Forms::setQuitHandler([] {});
}

void Fixture::create(std::initializer_list<Row> rows)
{
    create(QList<Row>(rows));
}

void Fixture::create(const QList<Row> &rows)
{
    QFile::remove(path());
    exec(readSchema());
    exec(QStringLiteral(
        "INSERT INTO CommandType VALUES ('SC','数据传送类指令'),('SY','算术运算类指令'),"
        "('LJ','逻辑运算及移位类指令'),('KZ','控制转移类指令'),"
        "('BE','布尔变量操作类指令'),('WC','伪操作类指令')"));
    sqlite3 *raw = nullptr;
    sqlite3_open(QFile::encodeName(path()).constData(), &raw);
    Connection db(raw);
    // One transaction for all rows: one sync of the file instead of one per row.
    sqlite3_exec(db.get(), "BEGIN", nullptr, nullptr, nullptr);
    {
        Statement st(db.get(),
                     "INSERT INTO Main (FORMAT, CMD_TYPE, NAME, FUNCTION, OPERATOR_CONTENT, "
                     "BYTE_NUMBER, MACHINE_CYCLE, USE_DIRECTION) VALUES (?,?,?,?,?,?,?,?)");
        for (const Row &r : rows) {
            const QString texts[] = {r.format, r.type, r.name, r.function, r.operation};
            for (int i = 0; i < 5; ++i)
                st.bindText(i + 1, texts[i]);
            r.bytes ? st.bindInt(6, r.bytes) : st.bindNull(6);
            r.cycles ? st.bindInt(7, r.cycles) : st.bindNull(7);
            st.bindText(8, r.usage);
            st.run();
            if (!st.isDone())
                qFatal("fixture insert failed: %s", qPrintable(st.errorMessage()));
            // A finished statement takes no new values until it is reset.
            sqlite3_reset(st.handle());
        }
    }
    if (sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("fixture commit failed: %s", sqlite3_errmsg(db.get()));
}

QList<Fixture::Row> Fixture::sampleRows()
{
    const QString dt = QStringLiteral("数据传送类指令"), ar = QStringLiteral("算术运算类指令"),
                  lg = QStringLiteral("逻辑运算及移位类指令"),
                  ct = QStringLiteral("控制转移类指令"), bo = QStringLiteral("布尔变量操作类指令"),
                  ps = QStringLiteral("伪操作类指令");
    return {
        {"MOV A,Rn", dt, "寄存器内容送累加器", "把Rn送入A。", "(A)←(Rn)", 1, 1, "机器码：11101rrr"},
        {"MOV A,#data", dt, "立即数送累加器", "把立即数送入A。", "(A)←#data", 2, 1, "机器码：74H"},
        {"MOV DPTR,#data16", dt, "16位立即数送数据指针", "装入DPTR。", "(DPTR)←#data16", 3, 2,
         "机器码：90H"},
        {"MOVX A,@DPTR", dt, "外部RAM送累加器", "读外部RAM。", "(A)←((DPTR))", 1, 2, "机器码：E0H"},
        {"ADD A,Rn", ar, "不带进位加法", "A加Rn。", "(A)←(A)+(Rn)", 1, 1,
         "影响标志：CY、AC、OV、P"},
        {"MUL AB", ar, "乘法", "A乘B。", "(B)(A)←(A)×(B)", 1, 4, "影响标志：CY、OV、P"},
        {"ANL A,Rn", lg, "逻辑与", "A与Rn。", "(A)←(A)∧(Rn)", 1, 1, "机器码：01011rrr"},
        {"LJMP addr16", ct, "长转移", "转到addr16。", "(PC)←addr16", 3, 2, "机器码：02H"},
        {"NOP", ct, "空操作", "什么也不做。", "(PC)←(PC)+1", 1, 1, "机器码：00H"},
        {"JC rel", bo, "进位为1转移", "CY为1时转移。", "若(CY)=1，(PC)←(PC)+rel", 2, 2,
         "机器码：40H"},
        {"ORG", ps, "起始地址", "规定程序的起始地址。", "", 0, 0, "例：ORG 0000H"},
        {"DB", ps, "定义字节", "在程序存储器中定义字节数据。", "", 0, 0, "例：TAB: DB 12H,'A'"},
    };
}

void Fixture::exec(const QString &sql) const
{
    sqlite3 *raw = nullptr;
    sqlite3_open(QFile::encodeName(path()).constData(), &raw);
    Connection db(raw);
    char *msg = nullptr;
    if (sqlite3_exec(db.get(), sql.toUtf8().constData(), nullptr, nullptr, &msg) != SQLITE_OK)
        qFatal("fixture SQL failed: %s", msg);
}

QStringList Fixture::column(const QString &sql) const
{
    sqlite3 *raw = nullptr;
    sqlite3_open_v2(QFile::encodeName(path()).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    Connection db(raw);
    sqlite3_busy_timeout(db.get(), 2000);
    QStringList out;
    Statement st(db.get(), sql.toUtf8());
    if (!st.isPrepared())
        qFatal("fixture query failed: %s", qPrintable(st.errorMessage()));
    while (st.step())
        out.append(st.columnText(0));
    return out;
}

int Fixture::count(const QString &where) const
{
    return column("SELECT count(*) FROM Main" + (where.isEmpty() ? QString() : " WHERE " + where))
        .value(0)
        .toInt();
}

frmMain *openMain()
{
    frmMain *main = Forms::frmMain();
    IdleWork::start(main);
    main->showForm();
    if (!QTest::qWaitForWindowActive(main))
        qWarning("main window not active");
    return main;
}

void resetProgram()
{
    for (int round = 0; round < 3 && !Forms::loaded().isEmpty(); ++round) {
        for (Form *f : Forms::loaded()) {
            // Leave nothing pending that would refuse the unload.
            f->unload();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    for (Form *f : Forms::loaded()) { // refused to unload: tear it down anyway
        Forms::detail::forget(f);
        delete f;
    }
    Messages::deliverPending();
    Database::instance().close();
    ActivationTracker::instance().reset();
    strSQL.clear();
    blnTypeListOpen = false;
}

bool buildShippedDatabase(const QString &path, QString *error)
{
    return DatabaseBuilder::build(QStringLiteral(VELTRANE_SOURCE_DIR "/db"), path, error);
}
