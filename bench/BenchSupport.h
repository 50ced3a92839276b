#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

struct sqlite3;

// Small helpers shared by the benchmark programs: a monotonic clock that
// several processes can compare, medians, peak memory, and the raw-SQLite
// floor that a query through the program is measured against.
namespace Bench {

// CLOCK_MONOTONIC in nanoseconds: the same clock in every process, so a child
// can report a moment that its parent compares with its own.
std::int64_t nowNs();

double median(std::vector<double> values);

// Peak resident memory of this process (VmHWM), in KiB.
long peakResidentKiB();
// Resident memory of this process now (VmRSS), in KiB.
long residentKiB();
// A line of /proc/self/status in KiB, such as "RssAnon:"; -1 if absent.
long statusKiB(const char *key);

struct RawResult
{
    int rows = 0;
    long long textBytes = 0; // every column of every row, as the text SQLite gives
};

// The floor of a query: the same text through the plain sqlite3 C API, with the
// query dialect's Like registered, reading every column of every row as text.
class RawConnection
{
public:
    explicit RawConnection(const QString &path);
    ~RawConnection();
    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;

    RawResult query(const QString &sql);
    // Runs a statement that returns no rows; aborts the benchmark on failure.
    void exec(const QString &sql);
    long long lastInsertRowId() const;

private:
    sqlite3 *m_db = nullptr;
};

// One line of a results table: figure, median, what it is paired with, ratio,
// target, verdict.
struct Line
{
    QString figure, value, floor, ratio, target, verdict;
};

// Prints a table of six columns in Markdown under the given heads: the three
// number columns aligned right, Chinese characters taking two columns as in a
// terminal.
void printTable(const QStringList &head, const QList<Line> &lines);

// Processes events until the results window is shown with <count> records in
// its caption and its grid; false after <timeoutMs>.
bool waitForResults(int count, int timeoutMs);

// Builds the shipped Main.mdb from the text sources in db/.
void buildShippedDatabase(const QString &outPath);
// Copies a database and leaves its table Main empty (the schema and codes stay).
void buildEmptyDatabase(const QString &from, const QString &outPath);

} // namespace Bench
