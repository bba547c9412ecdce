#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vexo::cave {

// A fault of the cave file or a change it refuses; what() is the message the user is shown.
class CaveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A fault SQLite reports, with its result code, for the cave file to turn into a message.
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(int code, const std::string& message)
        : std::runtime_error(message)
        , m_code(code) {}
    int code() const { return m_code; } // the primary result code (SQLITE_CORRUPT, …)

private:
    int m_code;
};

// One prepared statement; values are always bound, never spliced into the SQL.
class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    ~Statement();

    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, double value);
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, std::span<const std::uint8_t> blob);
    Statement& bindNull(int index);

    // The next row: true while there is one.
    bool step();
    // Runs a statement that returns no rows.
    void run();

    bool isNull(int column) const;
    std::int64_t integer(int column) const;
    double real(int column) const;
    std::string text(int column) const;
    std::vector<std::uint8_t> blob(int column) const;

private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

// An SQLite connection that closes itself.
class Database {
public:
    enum class Mode { ReadWrite, ReadOnly, Create };
    Database(const std::filesystem::path& path, Mode mode);
    Database(Database&& other) noexcept;
    Database& operator=(Database&&) = delete;
    ~Database();

    Statement prepare(std::string_view sql) const { return Statement(m_db, sql); }
    // Statements without values: schema and pragmas.
    void exec(std::string_view sql) const;
    // The first column of the first row of a statement without values, as an integer.
    std::int64_t integer(std::string_view sql) const;
    std::int64_t lastInsertId() const;
    // Whether SQLite opened the file for reading only (a file the system lets no one write).
    bool readOnly() const;
    // A database in memory holding what this one holds, to change where the file cannot be.
    Database inMemoryCopy() const;

private:
    sqlite3* m_db = nullptr;
};

// Runs `body` in one transaction: committed when it returns, rolled back when it throws.
template <typename Body> void inTransaction(const Database& db, Body&& body) {
    db.exec("BEGIN IMMEDIATE");
    try {
        body();
    } catch (...) {
        db.exec("ROLLBACK");
        throw;
    }
    db.exec("COMMIT");
}

// Runs `body` in one read of a consistent state, also inside a transaction: its value.
template <typename Body> auto inSavepoint(const Database& db, Body&& body) {
    db.exec("SAVEPOINT snapshot");
    try {
        auto value = body();
        db.exec("RELEASE snapshot");
        return value;
    } catch (...) {
        db.exec("ROLLBACK TO snapshot");
        db.exec("RELEASE snapshot");
        throw;
    }
}

} // namespace vexo::cave
