#pragma once

#include <utility>

struct sqlite3;

// Owns one SQLite connection and closes it when it goes.
class Connection
{
public:
    Connection() = default;
    explicit Connection(sqlite3 *db) : m_db(db) {}
    ~Connection() { reset(); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    Connection(Connection &&other) noexcept : m_db(std::exchange(other.m_db, nullptr)) {}
    Connection &operator=(Connection &&other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.m_db, nullptr));
        return *this;
    }

    sqlite3 *get() const { return m_db; }
    explicit operator bool() const { return m_db != nullptr; }
    // Closes the connection held, and holds db instead.
    void reset(sqlite3 *db = nullptr);

private:
    sqlite3 *m_db = nullptr;
};
