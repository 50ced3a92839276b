// Writes records into a Main.mdb until it is killed, the way the program's
// record set writes them: one connection opened read-write without create,
// the same busy timeout, autocommit, a new record as INSERT DEFAULT VALUES
// followed by an UPDATE of its fields in one statement, a delete by rowid.
//   killwriter <path> <seed> <first serial>
// Before each statement it prints what it is about to do, and after each
// "ok", so that whoever kills it knows which writes were committed:
//   ready
//   insert                  ok <rowid>
//   update <rowid> <serial> ok <rowid>
//   delete <rowid>          ok <rowid>
// An update writes the same text into every text field of the record: "t"
// followed by the serial and ";", repeated up to a few kilobytes, so that one
// record spans several pages. BYTE_NUMBER is serial % 3 + 1 and
// MACHINE_CYCLE serial % 4 + 1.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

// The program's Database::kBusyTimeoutMs.
constexpr int kBusyTimeoutMs = 1000;

void say(const std::string &line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

[[noreturn]] void fail(sqlite3 *db, const char *what)
{
    std::fprintf(stderr, "killwriter: %s: %s\n", what, sqlite3_errmsg(db));
    std::exit(1);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK)
        fail(db, "open");
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) !=
        SQLITE_OK)
        fail(db, "read schema");

    std::vector<std::int64_t> rows;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT rowid FROM \"Main\"", -1, &st, nullptr) != SQLITE_OK)
        fail(db, "prepare select");
    while (sqlite3_step(st) == SQLITE_ROW)
        rows.push_back(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);

    sqlite3_stmt *update = nullptr;
    if (sqlite3_prepare_v2(db,
                           "UPDATE \"Main\" SET \"FORMAT\"=?, \"CMD_TYPE\"=?, \"NAME\"=?, "
                           "\"FUNCTION\"=?, \"OPERATOR_CONTENT\"=?, \"BYTE_NUMBER\"=?, "
                           "\"MACHINE_CYCLE\"=?, \"USE_DIRECTION\"=? WHERE rowid=?",
                           -1, &update, nullptr) != SQLITE_OK)
        fail(db, "prepare update");

    std::mt19937 random(unsigned(std::strtoul(argv[2], nullptr, 10)));
    long long serial = std::strtoll(argv[3], nullptr, 10);
    say("ready");
    for (;;) {
        const unsigned dice = random() % 10;
        if (rows.empty() || dice < 3) {
            say("insert");
            if (sqlite3_exec(db, "INSERT INTO \"Main\" DEFAULT VALUES", nullptr, nullptr,
                             nullptr) != SQLITE_OK)
                fail(db, "insert");
            rows.push_back(sqlite3_last_insert_rowid(db));
            say("ok " + std::to_string(rows.back()));
            // A new record is filled in at once, as the add-instruction window does.
        } else if (dice == 3 && rows.size() > 3) {
            const size_t at = random() % rows.size();
            const std::int64_t row = rows[at];
            say("delete " + std::to_string(row));
            const std::string sql = "DELETE FROM \"Main\" WHERE rowid=" + std::to_string(row);
            if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
                fail(db, "delete");
            rows.erase(rows.begin() + long(at));
            say("ok " + std::to_string(row));
            continue;
        }
        const std::int64_t row = dice < 3 ? rows.back() : rows[random() % rows.size()];
        ++serial;
        const std::string unit = "t" + std::to_string(serial) + ";";
        std::string text;
        const size_t length = 200 + random() % 6000;
        while (text.size() < length)
            text += unit;
        say("update " + std::to_string(row) + " " + std::to_string(serial));
        for (int field : {1, 2, 3, 4, 5, 8})
            sqlite3_bind_text(update, field, text.data(), int(text.size()), SQLITE_STATIC);
        sqlite3_bind_int64(update, 6, serial % 3 + 1);
        sqlite3_bind_int64(update, 7, serial % 4 + 1);
        sqlite3_bind_int64(update, 9, row);
        if (sqlite3_step(update) != SQLITE_DONE)
            fail(db, "update");
        sqlite3_reset(update);
        say("ok " + std::to_string(row));
    }
}
