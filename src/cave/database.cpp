#include "database.h"

#include <sqlite3.h>

namespace vexo::cave {
namespace {

[[noreturn]] void raise(sqlite3* db, int code) {
    throw DatabaseError(code & 0xFF, db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
}

void check(sqlite3* db, int code) {
    if (code != SQLITE_OK)
        raise(db, code);
}

} // namespace

Statement::Statement(sqlite3* db, std::string_view sql)
    : m_db(db) {
    check(m_db, sqlite3_prepare_v2(m_db, sql.data(), static_cast<int>(sql.size()), &m_statement,
                                   nullptr));
}

Statement::Statement(Statement&& other) noexcept
    : m_db(other.m_db)
    , m_statement(other.m_statement) {
    other.m_statement = nullptr;
}

Statement::~Statement() {
    sqlite3_finalize(m_statement);
}

Statement& Statement::bind(int index, std::int64_t value) {
    check(m_db, sqlite3_bind_int64(m_statement, index, value));
    return *this;
}

Statement& Statement::bind(int index, double value) {
    check(m_db, sqlite3_bind_double(m_statement, index, value));
    return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
    check(m_db, sqlite3_bind_text64(m_statement, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                    SQLITE_UTF8));
    return *this;
}

Statement& Statement::bind(int index, std::span<const std::uint8_t> blob) {
    // A zero-length blob, not NULL: an empty name is still a name.
    check(m_db, blob.empty() ? sqlite3_bind_zeroblob(m_statement, index, 0)
                             : sqlite3_bind_blob64(m_statement, index, blob.data(), blob.size(),
                                                   SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bindNull(int index) {
    check(m_db, sqlite3_bind_null(m_statement, index));
    return *this;
}

bool Statement::step() {
    const int code = sqlite3_step(m_statement);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    raise(m_db, code);
}

void Statement::run() {
    while (step()) {
    }
    sqlite3_reset(m_statement);
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

std::int64_t Statement::integer(int column) const {
    return sqlite3_column_int64(m_statement, column);
}

double Statement::real(int column) const {
    return sqlite3_column_double(m_statement, column);
}

std::string Statement::text(int column) const {
    const auto* data = sqlite3_column_text(m_statement, column);
    const int size = sqlite3_column_bytes(m_statement, column);
    return data ? std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size))
                : std::string();
}

std::vector<std::uint8_t> Statement::blob(int column) const {
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(m_statement, column));
    const int size = sqlite3_column_bytes(m_statement, column);
    return data ? std::vector<std::uint8_t>(data, data + size) : std::vector<std::uint8_t>();
}

Database::Database(const std::filesystem::path& path, Mode mode) {
    const int flags = mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY
                      : mode == Mode::Create ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                                             : SQLITE_OPEN_READWRITE;
    // SQLite takes UTF-8 file names on every system.
    const auto name = path.u8string();
    const int code =
        sqlite3_open_v2(reinterpret_cast<const char*>(name.c_str()), &m_db, flags, nullptr);
    if (code != SQLITE_OK) {
        const std::string message = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(code);
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DatabaseError(code & 0xFF, message);
    }
    sqlite3_extended_result_codes(m_db, 0);
    // The window and vexo-cave may both have the file open.
    sqlite3_busy_timeout(m_db, 5000);
}

Database::Database(Database&& other) noexcept
    : m_db(other.m_db) {
    other.m_db = nullptr;
}

Database::~Database() {
    sqlite3_close(m_db);
}

void Database::exec(std::string_view sql) const {
    const std::string text(sql);
    check(m_db, sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, nullptr));
}

std::int64_t Database::integer(std::string_view sql) const {
    Statement s = prepare(sql);
    return s.step() ? s.integer(0) : 0;
}

std::int64_t Database::lastInsertId() const {
    return sqlite3_last_insert_rowid(m_db);
}

bool Database::readOnly() const {
    return sqlite3_db_readonly(m_db, "main") == 1;
}

Database Database::inMemoryCopy() const {
    Database copy(":memory:", Mode::Create);
    sqlite3_backup* backup = sqlite3_backup_init(copy.m_db, "main", m_db, "main");
    if (!backup)
        raise(copy.m_db, sqlite3_errcode(copy.m_db));
    sqlite3_backup_step(backup, -1);
    check(copy.m_db, sqlite3_backup_finish(backup));
    return copy;
}

} // namespace vexo::cave
