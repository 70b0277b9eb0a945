// One open store: its SQLite connection (main file plus the ATTACHed companion), its keys and
// its current record. Internal to the store library.
#pragma once

#include "store/storeformat.h"
#include "store/storekeys.h"
#include "store/storetypes.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace yz {

class PrivateStore;

// URI for sqlite3_open_v2/ATTACH with the mode given ("ro", "rw" or "rwc").
QByteArray sqliteUri(const QString& path, const char* mode);

class StoreDatabase {
public:
    // HeaderOnly: everything that needs no key (files, SQLite header, schema, marks, format,
    // pair), then closed again; a hot journal is rolled back as by a writable open.
    enum class Mode { ReadWrite, ReadOnly, HeaderOnly };

    explicit StoreDatabase(PrivateStore* owner);
    ~StoreDatabase();

    StoreStatus open(const StorePaths& paths, const QByteArray& password, Mode mode);
    bool close(); // finalises every statement; true when sqlite3_close succeeded
    bool isOpen() const { return db_ != nullptr; }

    int recordCount();
    void first();
    void skip();
    bool find(const std::function<bool(PrivateStore&)>& cond);
    bool addBlank();
    std::optional<QByteArray> read(Field f);
    bool write(
        const std::vector<std::pair<Field, std::variant<QByteArray, std::function<std::optional<QByteArray>()>>>>&
            writes);
    bool markCurrent();
    bool setMarkWhere(const std::function<bool(PrivateStore&)>& cond, bool mark);
    std::optional<bool> isDeleted();
    bool pack();
    int currentNumber();
    QByteArray currentUid();

    // Everything: SQLite's integrity check on both files, the pair marks, the manifest, every
    // record tag and every sealed value, short and long.
    StoreStatus integrity(QString* detail);
    // What the open at start adds to every open: SQLite's quick check on both files and every
    // short value opened, so that no list later meets a damaged name.
    StoreStatus openCheck(QString* detail);

    // Nested write scopes: the outermost is a transaction, inner ones savepoints.
    bool beginWrite();
    bool endWrite(bool ok);
    int writeDepth() const { return depth_; }

    QString lastError() const { return error_; }

private:
    // One record copied out of the main file, for the write paths.
    struct OwnedRecord {
        int64_t seq = -1;
        QByteArray uid;
        int64_t deleted = 0;
        int deletedType = SQLITE_INTEGER;
        std::array<QByteArray, 5> sealed;
        std::array<int, 5> sealedType{};
        QByteArray fnTag;
        int fnTagType = SQLITE_NULL;
        QByteArray wordNonce;
        int wordNonceType = SQLITE_NULL;
        QByteArray tag;
        int tagType = SQLITE_NULL;
    };
    enum class Check { SqliteQuick, SqliteFull };

    sqlite3_stmt* stmt(const char* sql);
    bool exec(const char* sql);
    std::optional<std::vector<int64_t>> allSeqs();
    bool fail(StoreStatus s, const QString& what);
    bool writeOne(const OwnedRecord& rec, Field f, const QByteArray& value);
    // The schema of "main" or "edt" whole; *version the format it is of (the companion's is
    // the same for both), NotAStore for none.
    StoreStatus checkSchema(const char* schemaName, int* version);
    std::optional<QByteArray> metaValue(const char* sql, const char* key);
    storeformat::MetaReader metaReader();
    StoreStatus sqliteCheck(Check how, QString* detail);
    enum class LongValues { Skip, Nonces, Open };
    StoreStatus checkRecords(bool openShortValues, LongValues longValues, QString* detail);
    StoreStatus upgradeFromV1(const QByteArray& pair);
    bool loadManifest(const QByteArray& pair, int64_t generation);

    RecordBytes recordBytes(sqlite3_stmt* s, int firstColumn) const;
    RecordBytes recordBytes(const OwnedRecord& r) const;
    std::optional<OwnedRecord> loadRecord(int64_t seq);
    // The record as it is, after checking its tag: a damaged record is never written over, so
    // that no write can make damage look whole.
    std::optional<OwnedRecord> checkedRecord(int64_t seq);
    // Writes the record's new tag and moves the manifest sum from the old tag to the new.
    bool retag(int64_t seq, const QByteArray& oldTag);

    PrivateStore* owner_;
    sqlite3* db_ = nullptr;
    std::map<const char*, sqlite3_stmt*> stmts_;
    StoreKeys keys_;
    int version_ = 2; // the open pair's format version (1 only while read-only)
    QByteArray pair_;
    Manifest manifest_;
    int64_t cur_ = -1; // seq of the current record, -1 when none
    int64_t firstSeq_ = -1;
    // Rows read ahead in store order, so that a walk or a find costs one query per batch
    // instead of several per record. Dropped by every change made through this connection
    // (the lock file keeps other writers away). The bytes of a batch live in one buffer.
    struct CachedRow {
        int64_t seq;
        bool deleted;
        bool damaged; // the record's tag does not match: every read of it fails
        // Offsets into batch_: uid, the five short values, the long value's nonce, end.
        std::array<uint32_t, 8> at;
        uint8_t present; // bit i: short value i was written; bit 5: the long value was
    };
    const CachedRow* rowAt(int64_t seq);
    bool loadRows(int64_t from, bool inclusive);
    void invalidate();
    QByteArray rowPart(const CachedRow& r, int part) const;
    std::vector<CachedRow> rows_;
    std::vector<unsigned char> batch_;
    size_t hint_ = 0; // index in rows_ of the last row found
    bool rowsReachEnd_ = false;
    int cachedCount_ = -1;
    int depth_ = 0;
    struct Saved {
        int64_t pos;
        Manifest manifest;
    };
    std::vector<Saved> saved_;
    QString error_;
};

} // namespace yz
