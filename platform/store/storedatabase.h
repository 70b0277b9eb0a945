// One open store: its SQLite connection (main file plus the ATTACHed companion), its keys and
// its current record. Internal to the store library.
#pragma once

#include "store/storetypes.h"

#include <QByteArray>
#include <QString>

#include <sodium.h>
#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace yz {

class PrivateStore;

namespace storeformat {
// Marks in the SQLite header of each file (PRAGMA application_id).
constexpr int kMainAppId = 0x597A5331;      // "YzS1"
constexpr int kCompanionAppId = 0x597A4531; // "YzE1"
constexpr const char *kMainFormat = "yz-store-main-1";
constexpr const char *kCompanionFormat = "yz-store-companion-1";
constexpr size_t kUidBytes = 16;
constexpr size_t kPairBytes = 16;
// Limits accepted from a store's own header, so a crafted file cannot make the key
// derivation eat the machine.
constexpr unsigned long long kMaxOpsLimit = 16;
constexpr size_t kMaxMemLimit = size_t(1) << 30;
} // namespace storeformat

// Seals and opens field values. The additional data binds a value to its record and field,
// so values cannot be moved between records or fields unnoticed.
class StoreKeys {
public:
    StoreKeys();
    ~StoreKeys();
    StoreKeys(const StoreKeys &) = delete;
    StoreKeys &operator=(const StoreKeys &) = delete;

    bool derive(const QByteArray &password, const QByteArray &salt, const KdfCost &cost);
    QByteArray seal(const QByteArray &plain, const QByteArray &ad) const;
    std::optional<QByteArray> open(const QByteArray &sealed, const QByteArray &ad) const;
    // Keyed tag of a non-empty name: lets the database enforce unique names without holding
    // the names in clear.
    QByteArray nameTag(const QByteArray &name) const;

private:
    unsigned char *valueKey_; // guarded memory
    unsigned char *nameKey_;
};

QByteArray valueAd(const QByteArray &uid, Field f);
QByteArray checkAd(const QByteArray &pair);
extern const QByteArray kKeyCheckPlain;

// URI for sqlite3_open_v2/ATTACH with the mode given ("ro", "rw" or "rwc").
QByteArray sqliteUri(const QString &path, const char *mode);

class StoreDatabase {
public:
    enum class Mode { ReadWrite, ReadOnly };

    explicit StoreDatabase(PrivateStore *owner);
    ~StoreDatabase();

    StoreStatus open(const StorePaths &paths, const QByteArray &password, Mode mode);
    bool close(); // finalises every statement; true when sqlite3_close succeeded
    bool isOpen() const { return db_ != nullptr; }

    int recordCount();
    void first();
    void skip();
    bool find(const std::function<bool(PrivateStore &)> &cond);
    bool addBlank();
    std::optional<QByteArray> read(Field f);
    bool write(const std::vector<std::pair<Field, std::variant<QByteArray, std::function<std::optional<QByteArray>()>>>> &writes);
    bool markCurrent();
    bool setMarkWhere(const std::function<bool(PrivateStore &)> &cond, bool mark);
    std::optional<bool> isDeleted();
    bool pack();
    int currentNumber();
    QByteArray currentUid();
    StoreStatus integrity(QString *detail);
    StoreStatus quickCheck(QString *detail);

    // Nested write scopes: the outermost is a transaction, inner ones savepoints.
    bool beginWrite();
    bool endWrite(bool ok);
    int writeDepth() const { return depth_; }

    QString lastError() const { return error_; }

private:
    sqlite3_stmt *stmt(const char *sql);
    bool exec(const char *sql);
    std::optional<QByteArray> uidOf(int64_t seq);
    std::optional<std::vector<int64_t>> allSeqs();
    bool fail(StoreStatus s, const QString &what);
    bool writeOne(const QByteArray &uid, Field f, const QByteArray &value);
    StoreStatus checkSchema(const char *schemaName, const std::vector<std::pair<QString, QString>> &expected);
    std::optional<QByteArray> metaValue(const char *sql, const char *key);

    PrivateStore *owner_;
    sqlite3 *db_ = nullptr;
    std::map<const char *, sqlite3_stmt *> stmts_;
    StoreKeys keys_;
    int64_t cur_ = -1; // seq of the current record, -1 when none
    int64_t firstSeq_ = -1;
    // Rows read ahead in store order, so that a walk or a find costs one query per batch
    // instead of several per record. Dropped by every change made through this connection
    // (the lock file keeps other writers away).
    struct CachedRow {
        int64_t seq;
        QByteArray uid;
        bool deleted;
        std::array<std::optional<QByteArray>, 5> sealed; // user, password, bz, fn, time
    };
    const CachedRow *rowAt(int64_t seq);
    bool loadRows(int64_t from, bool inclusive);
    void invalidate();
    std::vector<CachedRow> rows_;
    bool rowsReachEnd_ = false;
    int cachedCount_ = -1;
    int depth_ = 0;
    std::vector<int64_t> savedPos_;
    QString error_;
};

} // namespace yz
