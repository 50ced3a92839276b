#pragma once

#include "data/engine/Connection.h"
#include "platform/FileIdentity.h"

#include <QString>

struct sqlite3;

// The program's one connection to Main.mdb, shared by every record view.
// Opening never creates a file, registers the query dialect's Like on the
// connection, and waits at most about a second for a file another program holds.
class Database
{
public:
    static Database &instance();

    // Opens the connection on path; does nothing when it is already open on the
    // file that path names now (a file moved, deleted or replaced since is
    // opened afresh, unless a window holds exclusive use of the old one).
    // On failure returns false; errorMessage() says why, in words for the user.
    bool open(const QString &path);
    void close();
    bool isOpen() const { return bool(m_db); }
    QString path() const { return m_path; }
    sqlite3 *handle() const { return m_db.get(); }
    // The file could only be opened for reading (write-protected).
    bool isReadOnly() const;
    // Why a change to the open file could not be saved, in words for the user:
    // the file is write-protected, or its folder takes no journal beside it.
    // Empty when it takes writes.
    QString whyNotWritable() const;

    // Keeps other programs out of the file until released. Counted: the file is
    // shared again when every holder has released it.
    bool acquireExclusive();
    // False when the file could not be let go of through the connection; the
    // connection is then closed, which lets go of it, and opens afresh at the next use.
    bool releaseExclusive();
    bool isExclusive() const { return m_exclusiveHolders > 0; }

    // The last failure of this connection, as a message for the user.
    QString errorMessage() const { return m_error; }
    // Turns the connection's current SQLite error into a message for the user.
    QString describeError(int code) const;

    static constexpr int kBusyTimeoutMs = 1000;

private:
    Database() = default;
    ~Database();
    bool exec(const char *sql);
    // A connection on path, ready for the program's queries; null with
    // m_error set when the file cannot serve as the database.
    Connection connect(const QString &path);
    static QString describe(sqlite3 *db, const QString &path, int code);

    Connection m_db;
    QString m_path;
    FileIdentity m_identity; // of the file at m_path when it was opened
    QString m_error;
    int m_exclusiveHolders = 0;
};
