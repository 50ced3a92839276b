#pragma once

#include "data/instructions/DatabaseLocation.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <initializer_list>

class QWidget;

// The messages the program has shown. Reading them first shows what is still
// waiting for the event loop, as it would be once the user's action has been
// handled, so that a test sees every report of the action it has just made.
class RecordedMessages
{
public:
    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }
    const QString &operator[](qsizetype i) const;
    QString join(const QString &separator) const;
    QString join(QChar separator) const { return join(QString(separator)); }
    void append(const QString &text) { m_texts.append(text); }
    void clear() { m_texts.clear(); }

private:
    QStringList m_texts;
};

// A small Main.mdb of a test's own, in a temporary directory that DatabasePath
// points at, with messages to the user recorded instead of shown and the end
// of the program recorded instead of carried out.
class Fixture
{
public:
    struct Row
    {
        QString format, type, name, function, operation;
        int bytes = 0, cycles = 0; // 0 stores no value
        QString usage;
    };

    Fixture();
    ~Fixture();

    // The schema of db/schema.sql, the six category codes, and these rows.
    void create(std::initializer_list<Row> rows = {});
    void create(const QList<Row> &rows);
    // Rows that cover every catalogue entry at least once.
    static QList<Row> sampleRows();

    QString dir() const { return m_dir.path(); }
    QString path() const { return m_dir.path() + "/Main.mdb"; }
    // The user's data folder, where the program keeps its own copy of a
    // Main.mdb it cannot write in place.
    QString userDir() const { return m_userDir.path(); }
    // Puts a file where the user's data folder should be, so that no copy of
    // a Main.mdb that cannot be written in place can be made.
    void blockUserCopy();
    // Decides where the database lives, as a start of the program does, from
    // the fixture's folder and user data folder (the constructor does it
    // first, before any file is there); later starts, after a test has
    // changed the files, decide again.
    const DatabaseLocation::Choice &locate();
    const DatabaseLocation::Choice &location() const { return m_location; }

    // Runs SQL on the file through a connection of its own (not the program's).
    void exec(const QString &sql) const;
    // First column of every row of a query, through a connection of its own.
    QStringList column(const QString &sql) const;
    int count(const QString &where = QString()) const;

    // Each message also behaves as a modal box does: a window of its own takes
    // the activation and runs an event loop while it is up, and when it goes,
    // the window manager hands the activation to `fallback` (when given), as
    // some managers do rather than to the window the message was about.
    void showMessagesAsBoxes(QWidget *fallback = nullptr);

    RecordedMessages messages;
    int quitRequests = 0;

private:
    DatabaseLocation::Choice m_location;
    QTemporaryDir m_dir;
    QTemporaryDir m_userDir;
    QTemporaryDir m_settingsDir; // the window sizes the user chose
};

// Closes every window and the program's connection, so that the next test starts clean.
void resetProgram();

class frmMain;
// Loads and shows the main window and waits for its activation, as at start.
frmMain *openMain();

// Builds the database the program ships, from db/, at path: false with *error
// saying why where it cannot.
bool buildShippedDatabase(const QString &path, QString *error);
// The same inside a test function, which fails where it cannot.
#define BUILD_SHIPPED_DATABASE(path)                                                               \
    do {                                                                                           \
        QString shippedError_;                                                                     \
        QVERIFY2(buildShippedDatabase(path, &shippedError_), qPrintable(shippedError_));           \
    } while (false)
