/*
 * Shared helpers for the store tests: a temporary run folder with its store paths, fixture seeding
 * with the shared access key and default account, plain file reads and writes, a record lister, a
 * name condition, and direct SQLite access that reads or overwrites one stored column outside the
 * store's own checks. A test usually makes a store with TempRun::make and opens it through
 * PrivateStore. It then uses rawBlob and rawUpdate to inspect or alter the sealed bytes, and
 * finally expects the store to reject the change.
 */
#pragma once

#include "store/storefixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

#include <string>
#include <vector>

namespace yz::testutil {

inline const QByteArray kPassword("13579246801");
inline const QString kAlias("data");

inline AccountSeed defaultAccount()
{
    return {"yzmm", "yzmm", "v-test"};
}

inline fixtures::FixtureDocument doc(const char* name, bool recycled = false)
{
    // Every value carries the name: word is "image of " plus the name, and time is a fixed stamp
    // followed by the name, so the documents differ from one another in every field.
    return {name, QByteArray("image of ") + name, QByteArray("2026-01-01 10:00:00 ") + name, recycled};
}

// A run folder in a temporary directory with yzlib/ made.
struct TempRun {
    QTemporaryDir dir;
    StorePaths live;
    // The store files live under yzlib, so that folder is made here before any store is written
    // into the run folder.
    TempRun()
    {
        QDir(dir.path()).mkpath(QStringLiteral("yzlib"));
        live = StorePaths::forRunFolder(dir.path());
    }
    QString path(const QString& rel) const { return QDir(dir.path()).filePath(rel); }
    // Each call seeds the same path pair and returns the fixture maker's status; callers assert it
    // is Ok before touching the files.
    StoreStatus make(const std::vector<fixtures::FixtureDocument>& docs = {}, const AccountSeed& a = defaultAccount())
    {
        return fixtures::makeFixtureStore(live, kPassword, a, docs);
    }
};

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty array, which callers treat as a failed read.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeAllBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // Truncates first, and reports success only if every byte was written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// (fn, recycled) of every record in store order; leaves the store past its end.
inline std::vector<std::pair<std::string, bool>> listRecords(PrivateStore& s)
{
    std::vector<std::pair<std::string, bool>> out;
    s.storeFirst();
    // The count is read once on record 1; each step then reads the name and the deleted flag
    // before skipping, so n steps end past the last record.
    const int n = s.storeRecordCount();
    for (int i = 0; i < n; ++i) {
        out.emplace_back(s.storeReadField(Field::fn).toStdString(), s.storeIsDeleted());
        s.storeSkip();
    }
    return out;
}

inline PrivateStore::Condition nameIs(const char* name)
{
    // The lambda captures its own copy of the name, so the condition stays valid after the
    // caller's pointer is gone.
    return [n = QByteArray(name)](PrivateStore& s) { return s.storeReadField(Field::fn) == n; };
}

// Sets one column of one row through plain SQLite, as an attacker or a bad disk would.
inline bool rawUpdate(const QString& file, const char* sql, const std::function<void(sqlite3_stmt*)>& bind)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(file).constData(), &db) != SQLITE_OK)
        return false;
    sqlite3_stmt* s = nullptr;
    bool ok = sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK;
    if (ok) {
        bind(s);
        ok = sqlite3_step(s) == SQLITE_DONE || sqlite3_step(s) == SQLITE_ROW;
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return ok;
}

// Returns the first column of the first row as raw bytes, or an empty array if the statement does
// not prepare or yields no row.
inline QByteArray rawBlob(const QString& file, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(file).constData(), &db);
    sqlite3_stmt* s = nullptr;
    QByteArray out;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        out = QByteArray(static_cast<const char*>(sqlite3_column_blob(s, 0)), sqlite3_column_bytes(s, 0));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
}

} // namespace yz::testutil
