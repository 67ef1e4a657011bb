#pragma once

#include "../common/errors.h"

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace sorvint {

// What a store failure says. A write that could not get the lock within the busy timeout is a
// busy store, told in words the user can act on.
inline StoreError storeFailure(int rc, const std::string& sqliteMessage) {
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        return StoreError("The records are busy in another window of the program; try again");
    return StoreError("Record store error: " + sqliteMessage);
}

// A prepared statement that finalises itself; every failure becomes a StoreError with SQLite's text.
class Statement {
  public:
    Statement(sqlite3* db, const std::string& sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK)
            fail();
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int i, std::int64_t v) { return check(sqlite3_bind_int64(stmt_, i, v)); }
    Statement& bind(int i, double v) { return check(sqlite3_bind_double(stmt_, i, v)); }
    Statement& bind(int i, std::string_view v) {
        return check(sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
    }

    Statement& bindNull(int i) { return check(sqlite3_bind_null(stmt_, i)); }
    // Ready to run again with new values.
    void reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

    // True while a row is available.
    bool step() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            fail();
        return false;
    }

    std::int64_t integer(int col) const { return sqlite3_column_int64(stmt_, col); }
    double real(int col) const { return sqlite3_column_double(stmt_, col); }
    int type(int col) const { return sqlite3_column_type(stmt_, col); }
    bool isNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
    std::string_view text(int col) const {
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
        return p ? std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, col)))
                 : std::string_view();
    }

  private:
    Statement& check(int rc) {
        if (rc != SQLITE_OK)
            fail();
        return *this;
    }
    [[noreturn]] void fail() { throw storeFailure(sqlite3_errcode(db_), sqlite3_errmsg(db_)); }

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

} // namespace sorvint
