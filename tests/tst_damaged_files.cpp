#include "data/engine/Connection.h"
#include "support/Fixture.h"
#include "support/Holder.h"
#include "support/Wine.h"
#include "support/WriteProtection.h"
#include "ui/editing/frmAddCmd.h"
#include "ui/editing/frmDispType.h"
#include "ui/framework/BoundRecordView.h"
#include "ui/framework/Form.h"
#include "ui/framework/Forms.h"
#include "ui/framework/TextBox.h"
#include "ui/lookup/frmMain.h"
#include "ui/lookup/frmSeek.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <sqlite3.h>
#include <unistd.h>

namespace {

enum class Damage {
    Missing,
    EmptyFile,
    Garbage,
    Directory,
    AccessFile,
    Truncated,
    HotJournal,
    NoTableMain,
    NoTableCommandType,
    NoColumnCategory,
    NoColumnName,
    EmptyCommandType,
    HeldByAnotherProgram,
    ReadOnly,
    HugeField,
    InvalidUtf8,
    NulInField,
};

// What the user does on the damaged file, through the program's windows.
enum class Action {
    CategoryFilter,     // the first category option of the main window
    KeywordSearch,      // "MOV" and Enter in the main window's keyword box
    BrowseAll,          // the main window's browse-all button
    EnterCategoryField, // in the add-instruction window, Tab from the format box
};

const QString kFirstCategory = QStringLiteral("数据传送类指令");
constexpr qsizetype kHugeLength = 16 * 1024 * 1024;

// Every entry under dir with its content's hash, sorted: what the program may
// not change, in a form whose comparison names the entry that differs.
QStringList snapshot(const QString &dir)
{
    QStringList out;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(dir).relativeFilePath(path);
        QFile f(path);
        if (it.fileInfo().isDir()) {
            out.append(name + "/");
        } else if (!f.open(QIODevice::ReadOnly)) {
            out.append(name + " unreadable");
        } else {
            QCryptographicHash hash(QCryptographicHash::Sha256);
            hash.addData(&f);
            out.append(name + " " + QString::fromLatin1(hash.result().toHex()));
        }
    }
    out.sort();
    return out;
}

// Text that SQLite writes for its failures; none of it may reach the user.
bool showsEngineText(const QString &message, const QString &path)
{
    QString text = message;
    text.remove(QDir::toNativeSeparators(path));
    for (int code = 1; code <= 28; ++code)
        if (text.contains(QLatin1String(sqlite3_errstr(code)), Qt::CaseInsensitive))
            return true;
    // Any other English sentence, such as "no such table: Main".
    static const QRegularExpression english(QStringLiteral("[A-Za-z]+(?:[ /:]+[A-Za-z]+){2,}"));
    return english.match(text).hasMatch();
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The state a process killed in the middle of a transaction leaves behind: part
// of the transaction already in the database file, the journal that undoes it
// beside it. A transaction too large for the page cache spills its pages into
// the file before it commits; the two files are copied at that point.
void leaveHotJournal(const Fixture &fx)
{
    const QString work = fx.dir() + "/work.mdb";
    if (!QFile::copy(fx.path(), work))
        qFatal("cannot copy the database");
    {
        // Closed before its file is removed.
        sqlite3 *raw = nullptr;
        sqlite3_open_v2(QFile::encodeName(work).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        Connection db(raw);
        const char *sql = "PRAGMA journal_mode=DELETE; PRAGMA cache_size=10; BEGIN;"
                          "UPDATE Main SET CMD_TYPE='半途', USE_DIRECTION=upper(USE_DIRECTION);";
        char *error = nullptr;
        if (sqlite3_exec(db.get(), sql, nullptr, nullptr, &error) != SQLITE_OK)
            qFatal("cannot start the transaction: %s", error);
        QFile::remove(fx.path());
        if (!QFile::copy(work, fx.path()) ||
            !QFile::copy(work + "-journal", fx.path() + "-journal"))
            qFatal("cannot copy the interrupted transaction");
        sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    QFile::remove(work);
}

} // namespace

Q_DECLARE_METATYPE(Damage)
Q_DECLARE_METATYPE(Action)

class TestDamagedFiles : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { resetProgram(); }

    void damagedFileIsToldOnceAndLeftAsItWas_data();
    void damagedFileIsToldOnceAndLeftAsItWas();
};

void TestDamagedFiles::damagedFileIsToldOnceAndLeftAsItWas_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<Action>("action");
    // A fragment of the one message the action gives; empty: no message.
    QTest::addColumn<QString>("expected");
    // The format of the first record shown, with every record of the action;
    // empty: not checked.
    QTest::addColumn<QString>("firstFormat");
    // The records could be read: the results window shows them. Otherwise no
    // window claims a count of what was found.
    QTest::addColumn<bool>("read");

    const auto filter = Action::CategoryFilter;
    const auto search = Action::KeywordSearch;
    const auto browse = Action::BrowseAll;
    const auto category = Action::EnterCategoryField;
    const QString none;
    const QString first = QStringLiteral("MOV A,Rn");
    QTest::newRow("missing file") << Damage::Missing << filter << QStringLiteral("找不到数据库文件")
                                  << none << false;
    QTest::newRow("empty file") << Damage::EmptyFile << filter << QStringLiteral("是空的") << none
                                << false;
    QTest::newRow("garbage") << Damage::Garbage << filter
                             << QStringLiteral("不是本程序能读取的数据库文件") << none << false;
    QTest::newRow("directory") << Damage::Directory << filter << QStringLiteral("不是文件") << none
                               << false;
    QTest::newRow("access file") << Damage::AccessFile << filter
                                 << QStringLiteral("Microsoft Access") << none << false;
    QTest::newRow("truncated") << Damage::Truncated << filter << QStringLiteral("已损坏") << none
                               << false;
    QTest::newRow("hot journal") << Damage::HotJournal << filter << none << first << true;
    QTest::newRow("no table Main")
        << Damage::NoTableMain << filter << QStringLiteral("缺少表“Main”") << none << false;
    QTest::newRow("no table CommandType") << Damage::NoTableCommandType << category
                                          << QStringLiteral("缺少表“CommandType”") << none << true;
    QTest::newRow("no column CMD_TYPE") << Damage::NoColumnCategory << filter
                                        << QStringLiteral("缺少字段“CMD_TYPE”") << none << false;
    QTest::newRow("no column NAME")
        << Damage::NoColumnName << filter << QStringLiteral("缺少字段“NAME”") << none << true;
    QTest::newRow("empty CommandType")
        << Damage::EmptyCommandType << category << none << none << true;
    QTest::newRow("held by another program")
        << Damage::HeldByAnotherProgram << filter << QStringLiteral("占用") << none << false;
    QTest::newRow("held, keyword search")
        << Damage::HeldByAnotherProgram << search << QStringLiteral("占用") << none << false;
    QTest::newRow("held, browse all")
        << Damage::HeldByAnotherProgram << browse << QStringLiteral("占用") << none << false;
    QTest::newRow("access file, keyword search")
        << Damage::AccessFile << search << QStringLiteral("Microsoft Access") << none << false;
    QTest::newRow("access file, browse all")
        << Damage::AccessFile << browse << QStringLiteral("Microsoft Access") << none << false;
    QTest::newRow("truncated, keyword search")
        << Damage::Truncated << search << QStringLiteral("已损坏") << none << false;
    QTest::newRow("truncated, browse all")
        << Damage::Truncated << browse << QStringLiteral("已损坏") << none << false;
    QTest::newRow("read-only") << Damage::ReadOnly << filter << none << first << true;
    QTest::newRow("16 MB field") << Damage::HugeField << Action::BrowseAll << none << first << true;
    QTest::newRow("invalid UTF-8")
        << Damage::InvalidUtf8 << filter << none << QStringLiteral("M\uFFFD(O") << true;
    QTest::newRow("NUL in a field")
        << Damage::NulInField << filter << none
        << (QStringLiteral("MOV") + QChar(0) + QStringLiteral("A,R0")) << true;
}

void TestDamagedFiles::damagedFileIsToldOnceAndLeftAsItWas()
{
    QFETCH(Damage, damage);
    QFETCH(Action, action);
    QFETCH(QString, expected);
    QFETCH(QString, firstFormat);
    QFETCH(bool, read);

    Fixture fx;
    // Enough records that the table spans many pages, each category among them.
    fx.create(Fixture::sampleRows());
    fx.exec(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<300) "
            "INSERT INTO Main (FORMAT, CMD_TYPE, NAME, BYTE_NUMBER, MACHINE_CYCLE, USE_DIRECTION) "
            "SELECT 'MOV R' || i, CASE i % 2 WHEN 0 THEN '%1' ELSE '算术运算类指令' END, "
            "'填充记录' || i, 1, 1, hex(zeroblob(600)) FROM n")
            .arg(kFirstCategory));
    const int shown =
        action == Action::BrowseAll ? fx.count() : fx.count("CMD_TYPE='" + kFirstCategory + "'");
    QStringList expectedAfter;
    Holder holder;
    WriteProtection protection;

    switch (damage) {
    case Damage::Missing:
        QFile::remove(fx.path());
        break;
    case Damage::EmptyFile:
        writeFile(fx.path(), {});
        break;
    case Damage::Garbage: {
        QByteArray bytes(8192, Qt::Uninitialized);
        QRandomGenerator random(51);
        for (char &c : bytes)
            c = char(random.generate());
        writeFile(fx.path(), bytes);
        break;
    }
    case Damage::Directory:
        QFile::remove(fx.path());
        QVERIFY(QDir(fx.dir()).mkdir("Main.mdb"));
        break;
    case Damage::AccessFile: {
        QByteArray jet(4096, '\0');
        jet.replace(0, 19, QByteArray("\x00\x01\x00\x00Standard Jet DB", 19));
        writeFile(fx.path(), jet);
        break;
    }
    case Damage::Truncated: {
        QFile f(fx.path());
        QVERIFY(f.resize(f.size() / 2));
        break;
    }
    case Damage::HotJournal:
        // Rolling the interrupted transaction back is the one change allowed:
        // afterwards the file is what it was before that transaction.
        expectedAfter = snapshot(fx.dir());
        leaveHotJournal(fx);
        QVERIFY(snapshot(fx.dir()).filter("Main.mdb ") != expectedAfter.filter("Main.mdb "));
        QVERIFY(QFile(fx.path() + "-journal").size() > 0);
        break;
    case Damage::NoTableMain:
        fx.exec("DROP TABLE Main");
        break;
    case Damage::NoTableCommandType:
        fx.exec("DROP TABLE CommandType");
        break;
    case Damage::NoColumnCategory:
        fx.exec("ALTER TABLE Main DROP COLUMN CMD_TYPE");
        break;
    case Damage::NoColumnName:
        fx.exec("ALTER TABLE Main DROP COLUMN NAME");
        break;
    case Damage::EmptyCommandType:
        fx.exec("DELETE FROM CommandType");
        break;
    case Damage::HeldByAnotherProgram:
        QVERIFY(holder.hold(fx.path()));
        break;
    case Damage::ReadOnly:
        if (!protection.apply(fx.path()))
            QSKIP("this file system cannot write-protect a file against its owner");
        break;
    case Damage::HugeField:
        fx.exec(QStringLiteral("UPDATE Main SET USE_DIRECTION=hex(zeroblob(%1)) WHERE ID=1")
                    .arg(kHugeLength / 2));
        break;
    case Damage::InvalidUtf8:
        fx.exec("UPDATE Main SET FORMAT=CAST(x'4dc3284f' AS TEXT), NAME=CAST(x'e6b0' AS TEXT), "
                "USE_DIRECTION=CAST(x'ff41fe' AS TEXT) WHERE ID=1");
        break;
    case Damage::NulInField:
        fx.exec("UPDATE Main SET FORMAT='MOV'||char(0)||'A,R0', NAME=char(0) WHERE ID=1");
        break;
    }
    if (expectedAfter.isEmpty())
        expectedAfter = snapshot(fx.dir());

    frmMain *main = openMain();
    QCOMPARE(fx.messages.size(), 0);
    switch (action) {
    case Action::CategoryFilter:
    case Action::KeywordSearch:
    case Action::BrowseAll: {
        if (action == Action::KeywordSearch) {
            main->txtOperator(0)->setFocus();
            QTest::keyClicks(main->txtOperator(0), QStringLiteral("MOV"));
            QTest::keyClick(main->txtOperator(0), Qt::Key_Return);
        } else {
            QTest::mouseClick(action == Action::BrowseAll
                                  ? static_cast<QAbstractButton *>(main->Command1(2))
                                  : main->optCmdType(0),
                              Qt::LeftButton);
        }
        if (!read) {
            // Nothing could be read: no window claims a count of what was
            // found, and the main window is ready for the next try.
            QCOMPARE(fx.messages.size(), 1);
            QVERIFY(!Forms::isLoaded<frmSeek>());
            QTRY_VERIFY(main->isActiveWindow());
            break;
        }
        QTRY_VERIFY(Forms::isLoaded<frmSeek>() && Forms::frmSeek()->isVisible());
        frmSeek *seek = Forms::frmSeek();
        VERIFY_ACTIVATED(seek);
        if (!firstFormat.isEmpty()) {
            QCOMPARE(seek->Data1()->recordCount(), shown);
            QCOMPARE(TextBox::text(seek->txtOperator(0)), firstFormat);
        }
        if (damage == Damage::HugeField)
            QCOMPARE(TextBox::text(seek->txtOperator(7)).size(), kHugeLength);
        break;
    }
    case Action::EnterCategoryField: {
        QTest::mouseClick(main->Command1(0), Qt::LeftButton);
        frmAddCmd *add = Forms::frmAddCmd();
        VERIFY_ACTIVATED(add);
        QTRY_COMPARE(QApplication::focusWidget(), add->txtOperator(0));
        // Main itself is sound in these rows: opening the window is no failure.
        QVERIFY2(fx.messages.isEmpty(), qPrintable(fx.messages.join('\n')));
        QTest::keyClick(add->txtOperator(0), Qt::Key_Tab);
        QTRY_VERIFY(Forms::isLoaded<frmDispType>());
        QTRY_VERIFY(add->isActiveWindow());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(add->categoryField()));
        QCOMPARE(Forms::frmDispType()->List1()->count(), 0);
        QCOMPARE(add->categoryField()->text(), kFirstCategory);
        break;
    }
    }
    QCoreApplication::processEvents();
    QCOMPARE(fx.messages.size(), expected.isEmpty() ? 0 : 1);
    if (!expected.isEmpty()) {
        QVERIFY2(fx.messages[0].contains(expected), qPrintable(fx.messages[0]));
        QVERIFY2(!showsEngineText(fx.messages[0], fx.path()), qPrintable(fx.messages[0]));
    }

    // Every window can be closed, without a further message, and the program ends.
    QList<QPointer<Form>> forms;
    for (Form *form : Forms::loaded())
        forms.append(form);
    for (const QPointer<Form> &form : forms) {
        if (form && form->isVisible())
            QVERIFY2(form->close(), form->objectName().toUtf8().constData());
    }
    QTRY_COMPARE(fx.quitRequests, 1);
    QTRY_VERIFY(Forms::loaded().isEmpty());
    QCOMPARE(fx.messages.size(), expected.isEmpty() ? 0 : 1);

    holder.release();
    QCOMPARE(snapshot(fx.dir()), expectedAfter);
}

QTEST_MAIN(TestDamagedFiles)
#include "tst_damaged_files.moc"
