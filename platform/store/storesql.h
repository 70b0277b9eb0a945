// SQL and byte helpers shared by the files of StoreDatabase. Internal to the store library.
#pragma once

#include "store/storedatabase.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>

namespace yz::storesql {

using namespace storeformat;

// Every query that reads whole records names the columns in this order, so that
// recordBytes() can take them from any of them.
#define YZ_RECORD_COLUMNS "seq, uid, deleted, user, password, bz, fn, time, fn_tag, word_nonce, tag"
// A version 1 store has neither of the last two columns.
#define YZ_RECORD_COLUMNS_V1 "seq, uid, deleted, user, password, bz, fn, time, fn_tag, NULL, NULL"
// Index of tag in YZ_RECORD_COLUMNS, counting seq as 0.
constexpr int kTagColumn = 10;

// Picks one of six fixed queries. Below version 2, NULL stands in for word_nonce and tag, so both
// layouts have the same eleven columns. Without from, the query returns all records in seq order.
// With from, it returns a page of at most 256 records after ?1, and includes seq equal to ?1 only
// when inclusive: bound to 100 and not inclusive, it starts at the first seq above 100.
inline const char* recordsSql(int version, bool from, bool inclusive)
{
    if (version < 2) {
        if (!from)
            return "SELECT " YZ_RECORD_COLUMNS_V1 " FROM main.records ORDER BY seq";
        return inclusive ? "SELECT " YZ_RECORD_COLUMNS_V1 " FROM main.records WHERE seq>=?1 ORDER BY seq LIMIT 256"
                         : "SELECT " YZ_RECORD_COLUMNS_V1 " FROM main.records WHERE seq>?1 ORDER BY seq LIMIT 256";
    }
    if (!from)
        return "SELECT " YZ_RECORD_COLUMNS " FROM main.records ORDER BY seq";
    return inclusive ? "SELECT " YZ_RECORD_COLUMNS " FROM main.records WHERE seq>=?1 ORDER BY seq LIMIT 256"
                     : "SELECT " YZ_RECORD_COLUMNS " FROM main.records WHERE seq>?1 ORDER BY seq LIMIT 256";
}

// A NULL column and a zero-length blob both give an empty QByteArray, since sqlite3_column_blob
// returns null for either. The blob is fetched before its size so that the size matches the form
// returned.
inline QByteArray columnBytes(sqlite3_stmt* s, int col)
{
    const void* p = sqlite3_column_blob(s, col);
    const int n = sqlite3_column_bytes(s, col);
    return p ? QByteArray(static_cast<const char*>(p), n) : QByteArray();
}

// The span points into the statement's own memory and stays valid only until the statement steps,
// resets or is finalised. A NULL column returns with only its type set.
inline ByteSpan columnSpan(sqlite3_stmt* s, int col)
{
    ByteSpan out;
    out.type = sqlite3_column_type(s, col);
    if (out.type == SQLITE_NULL)
        return out;
    out.data = static_cast<const unsigned char*>(sqlite3_column_blob(s, col));
    out.size = static_cast<size_t>(sqlite3_column_bytes(s, col));
    return out;
}

// Borrows b's buffer, so b must outlive the span; with SQLITE_NULL, b is not read.
inline ByteSpan spanOf(const QByteArray& b, int type)
{
    ByteSpan out;
    out.type = type;
    if (type != SQLITE_NULL) {
        out.data = reinterpret_cast<const unsigned char*>(b.constData());
        out.size = static_cast<size_t>(b.size());
    }
    return out;
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, so b may go away once bound.
inline int bindBytes(sqlite3_stmt* s, int idx, const QByteArray& b)
{
    // A zero-length blob must stay a blob, not NULL.
    return sqlite3_bind_blob64(
        s, idx, b.isEmpty() ? "" : b.constData(), static_cast<sqlite3_uint64>(b.size()), SQLITE_TRANSIENT);
}

// Masks extended codes down to their primary code: SQLITE_BUSY_SNAPSHOT, 517, becomes 5,
// SQLITE_BUSY, and maps to Busy. Any code not listed maps to IoError.
inline StoreStatus statusOfError(int err)
{
    switch (err & 0xff) {
    case SQLITE_NOTADB: return StoreStatus::NotAStore;
    case SQLITE_CORRUPT: return StoreStatus::Corrupt;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return StoreStatus::Busy;
    default: return StoreStatus::IoError;
    }
}

// Resets the statement and clears its bindings on every way out of the scope, so its next use
// starts fresh; a null statement is left alone.
struct Reset {
    sqlite3_stmt* s;
    ~Reset()
    {
        if (s) {
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
        }
    }
};

// A statement of our own, finalised when it goes.
struct Statement {
    sqlite3_stmt* s = nullptr;
    // When preparing fails, s stays null, so operator bool reports false and finalising null does
    // nothing.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Statement() { sqlite3_finalize(s); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return s != nullptr; }
};

// The new value is bound to ?1 in every statement. fn also sets fn_tag from ?3. word instead
// inserts or replaces a row of edt.words keyed by uid, so there ?2 must hold the uid, not a seq.
inline const char* updateColumnSql(Field f)
{
    switch (f) {
    case Field::user: return "UPDATE main.records SET user=?1 WHERE seq=?2";
    case Field::password: return "UPDATE main.records SET password=?1 WHERE seq=?2";
    case Field::bz: return "UPDATE main.records SET bz=?1 WHERE seq=?2";
    case Field::fn: return "UPDATE main.records SET fn=?1, fn_tag=?3 WHERE seq=?2";
    case Field::time: return "UPDATE main.records SET time=?1 WHERE seq=?2";
    case Field::word:
        return "INSERT INTO edt.words(uid, data) VALUES(?2, ?1) "
               "ON CONFLICT(uid) DO UPDATE SET data=excluded.data";
    }
    // Reached only for a value outside the listed fields; callers get null.
    return nullptr;
}

} // namespace yz::storesql
