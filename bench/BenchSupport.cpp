#include "BenchSupport.h"

#include "data/engine/JetLike.h"
#include "data/instructions/DatabaseBuilder.h"
#include "ui/framework/DataGrid.h"
#include "ui/framework/Forms.h"
#include "ui/lookup/frmSeek.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sqlite3.h>

namespace Bench {

std::int64_t nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

long statusKiB(const char *key)
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    const size_t len = std::strlen(key);
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, len) == 0) {
            kib = std::strtol(line + len, nullptr, 10);
            break;
        }
    std::fclose(f);
    return kib;
}

long peakResidentKiB()
{
    return statusKiB("VmHWM:");
}

long residentKiB()
{
    return statusKiB("VmRSS:");
}

void printTable(const QStringList &head, const QList<Line> &lines)
{
    QList<int> width;
    for (const QString &h : head)
        width.append(int(h.size()));
    auto cells = [](const Line &l) {
        return QStringList{l.figure, l.value, l.floor, l.ratio, l.target, l.verdict};
    };
    auto columns = [](const QString &s) {
        int w = 0;
        for (QChar c : s)
            w += c.unicode() >= 0x2e80 ? 2 : 1;
        return w;
    };
    for (const Line &l : lines) {
        const QStringList c = cells(l);
        for (int i = 0; i < c.size(); ++i)
            width[i] = qMax(width[i], columns(c[i]));
    }
    auto row = [&](const QStringList &c) {
        QString out = QStringLiteral("|");
        for (int i = 0; i < c.size(); ++i) {
            const bool right = i >= 1 && i <= 3;
            const QString pad(width[i] - columns(c[i]), QLatin1Char(' '));
            out += QLatin1Char(' ') + (right ? pad + c[i] : c[i] + pad) + QStringLiteral(" |");
        }
        std::printf("%s\n", out.toUtf8().constData());
    };
    row(head);
    QStringList rule;
    for (int i = 0; i < head.size(); ++i)
        rule.append(QString(width[i], QLatin1Char('-')));
    row(rule);
    for (const Line &l : lines)
        row(cells(l));
}

bool waitForResults(int count, int timeoutMs)
{
    const QString caption = frmSeek::countCaption(count);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() <= timeoutMs) {
        QCoreApplication::processEvents();
        if (Forms::isLoaded<frmSeek>()) {
            frmSeek *seek = Forms::frmSeek();
            if (seek->isVisible() && seek->windowTitle() == caption &&
                seek->DBGrid1()->model()->rowCount() == count)
                return true;
        }
    }
    return false;
}

RawConnection::RawConnection(const QString &path)
{
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE,
                        nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "bench: cannot open %s\n", qPrintable(path));
        std::exit(1);
    }
    JetLike::registerOn(m_db);
}

RawConnection::~RawConnection()
{
    sqlite3_close_v2(m_db);
}

RawResult RawConnection::query(const QString &sql)
{
    RawResult r;
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "bench: %s: %s\n", utf8.constData(), sqlite3_errmsg(m_db));
        std::exit(1);
    }
    const int columns = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++r.rows;
        for (int c = 0; c < columns; ++c) {
            const unsigned char *text = sqlite3_column_text(st, c);
            if (text)
                r.textBytes += sqlite3_column_bytes(st, c);
        }
    }
    sqlite3_finalize(st);
    return r;
}

void RawConnection::exec(const QString &sql)
{
    char *msg = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &msg) != SQLITE_OK) {
        std::fprintf(stderr, "bench: %s: %s\n", qPrintable(sql), msg);
        std::exit(1);
    }
}

long long RawConnection::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

void buildShippedDatabase(const QString &outPath)
{
    QString error;
    if (!DatabaseBuilder::build(QStringLiteral(VELTRANE_SOURCE_DIR "/db"), outPath, &error)) {
        std::fprintf(stderr, "bench: cannot build the shipped database: %s\n", qPrintable(error));
        std::exit(1);
    }
}

void buildEmptyDatabase(const QString &from, const QString &outPath)
{
    QFile::remove(outPath);
    if (!QFile::copy(from, outPath)) {
        std::fprintf(stderr, "bench: cannot copy %s\n", qPrintable(from));
        std::exit(1);
    }
    QFile(outPath).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    RawConnection db(outPath);
    db.exec(QStringLiteral("DELETE FROM Main"));
    db.exec(QStringLiteral("VACUUM"));
}

} // namespace Bench
