// Another program on the same database file, for the tests of exclusive use.
//   dbprobe read <path>   exit 0 when Main can be read, 3 when the file is locked
//   dbprobe write <path>  exit 0 when a record can be written, 3 when the file is locked
//   dbprobe hold <path>   hold the file exclusively, say "locked", wait for a line on stdin
#include <cstdio>
#include <cstring>
#include <sqlite3.h>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(argv[2], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 2;
    sqlite3_busy_timeout(db, 200);
    if (std::strcmp(argv[1], "hold") == 0) {
        if (sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
            return 1;
        std::printf("locked\n");
        std::fflush(stdout);
        char line[16];
        std::fgets(line, sizeof line, stdin);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return 0;
    }
    const char *sql = std::strcmp(argv[1], "write") == 0
                          ? "UPDATE Main SET NAME=NAME WHERE ID=(SELECT min(ID) FROM Main)"
                          : "SELECT count(*) FROM Main";
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    std::printf("%s\n", sqlite3_errmsg(db));
    sqlite3_close(db);
    if (rc == SQLITE_OK)
        return 0;
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED ? 3 : 1;
}
