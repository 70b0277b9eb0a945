// The store's file format in one place: the marks, schema and meta keys of the two files, the
// additional data that binds sealed values, the manifest, the writer of a new pair and the
// reader of a pair's header. Whoever writes a key and whoever reads it take its name from here,
// so the two sides cannot drift apart. Internal to the store library.
#pragma once

#include "store/storetypes.h"

#include <QByteArray>
#include <QString>

#include <sodium.h>
#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace yz {

class StoreKeys;
struct AccountSeed;

namespace storeformat {
// Marks in the SQLite header of each file (PRAGMA application_id).
constexpr int kMainAppId = 0x597A5331; // "YzS1"
constexpr int kCompanionAppId = 0x597A4531; // "YzE1"
// Version 2: every record carries a keyed tag over its state and the main file a sealed
// manifest over all records, so that a removed, emptied or replayed value is noticed.
constexpr const char* kMainFormat = "yz-store-main-2";
constexpr const char* kCompanionFormat = "yz-store-companion-2";
// Version 1 had neither; such a pair is checked read-only as it is and upgraded by the first
// writable open.
constexpr const char* kMainFormatV1 = "yz-store-main-1";
constexpr const char* kCompanionFormatV1 = "yz-store-companion-1";
constexpr size_t kUidBytes = 16;
constexpr size_t kPairBytes = 16;
constexpr size_t kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr size_t kSealOverhead = kNonceBytes + crypto_aead_xchacha20poly1305_ietf_ABYTES;
// Record tags are SipHash-2-4 with a 128-bit output: a keyed PRF fast enough to check every
// record each time it is read (a list fill checks thousands).
constexpr size_t kTagBytes = crypto_shorthash_siphashx24_BYTES;
// The key cost is read from the file before anything in it is authenticated: accept at most
// twice what the installer writes, so that a crafted file cannot make every open eat the
// machine.
constexpr unsigned long long kMaxOpsLimit = 2ULL * crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t kMaxMemLimit = size_t(2) * crypto_pwhash_MEMLIMIT_INTERACTIVE;

// Keys of the meta tables. Both files carry the format, the pair mark and the generation; the
// main file alone the key derivation's salt and cost, the key check value and the manifest.
namespace metakey {
constexpr const char* kFormat = "format";
constexpr const char* kPair = "pair";
constexpr const char* kGeneration = "generation";
constexpr const char* kSalt = "salt";
constexpr const char* kKdfOps = "kdf_ops";
constexpr const char* kKdfMem = "kdf_mem";
constexpr const char* kCheck = "check";
constexpr const char* kManifest = "manifest";
} // namespace metakey

// One meta value by key (?1), in the main file and in the companion.
constexpr const char* kMainMetaSql = "SELECT value FROM main.meta WHERE key=?1";
constexpr const char* kCompanionMetaSql = "SELECT value FROM edt.meta WHERE key=?1";
// One meta value (?1) set or added under its key (?2).
constexpr const char* kSetMainMetaSql = "UPDATE main.meta SET value=?1 WHERE key=?2";
constexpr const char* kSetCompanionMetaSql = "UPDATE edt.meta SET value=?1 WHERE key=?2";
constexpr const char* kAddMainMetaSql = "INSERT INTO main.meta(key, value) VALUES(?2, ?1)";
constexpr const char* kAddCompanionMetaSql = "INSERT INTO edt.meta(key, value) VALUES(?2, ?1)";

// The tables of both files (the companion ATTACHed as edt) as a new pair gets them; an open
// accepts exactly these and nothing more.
constexpr const char* kCreateSchemaSql =
    "CREATE TABLE main.meta(key TEXT PRIMARY KEY, value NOT NULL);"
    "CREATE TABLE main.records(seq INTEGER PRIMARY KEY, uid BLOB NOT NULL UNIQUE,"
    " deleted INTEGER NOT NULL DEFAULT 0, user BLOB, password BLOB, bz BLOB, fn BLOB,"
    " time BLOB, fn_tag BLOB, word_nonce BLOB, tag BLOB);"
    "CREATE UNIQUE INDEX main.records_fn_tag ON records(fn_tag) WHERE fn_tag IS NOT NULL;"
    "CREATE TABLE edt.meta(key TEXT PRIMARY KEY, value NOT NULL);"
    "CREATE TABLE edt.words(uid BLOB PRIMARY KEY, data BLOB NOT NULL);";
// The records table as the first format made it; the upgrade's two added columns give it the
// text kCreateSchemaSql gives a new pair.
constexpr const char* kRecordsV1Sql = "CREATE TABLE records(seq INTEGER PRIMARY KEY, uid BLOB NOT NULL UNIQUE,"
                                      " deleted INTEGER NOT NULL DEFAULT 0, user BLOB, password BLOB, bz BLOB, fn BLOB,"
                                      " time BLOB, fn_tag BLOB)";
// One entry of a file's sqlite_schema, whole: type, name, table and the SQL that made it (empty
// for SQLite's own indexes). The page it starts at differs from copy to copy and is left out.
using SchemaEntry = std::array<QByteArray, 4>;
using SchemaEntries = std::vector<SchemaEntry>; // sorted
// Reads the entries of one schema ("main" or "edt") of db, sorted; nullopt when it cannot be read.
std::optional<SchemaEntries> readSchema(sqlite3* db, const char* schemaName, int* sqliteError = nullptr);
// The main file's entries of a store of the given format version (1 or 2), and the companion's:
// what kCreateSchemaSql makes, read back from a pair made in memory.
const SchemaEntries& expectedMainSchema(int version);
const SchemaEntries& expectedCompanionSchema();
} // namespace storeformat

// Bytes of one record as they lie in the main file, without copies: what its tag covers.
struct ByteSpan {
    const unsigned char* data = nullptr;
    size_t size = 0;
    int type = SQLITE_NULL; // the column's storage class; NULL means never written
};

struct RecordBytes {
    int64_t seq = 0;
    bool account = false; // the first record of the store
    ByteSpan uid;
    int64_t deleted = 0;
    int deletedType = SQLITE_INTEGER;
    std::array<ByteSpan, 5> sealed; // user, password, bz, fn, time
    ByteSpan fnTag;
    ByteSpan wordNonce; // the nonce of the long value in the companion, when there is one
};

// The sealed summary of the whole store, kept in the main file's meta and rewritten by every
// commit: the record and long-value counts and the XOR of every record tag. Each record tag is
// a keyed hash bound to its record, so only the key holder can make a set of records whose
// tags add up; a removed record, or an older record put back, changes the sum.
struct Manifest {
    int64_t generation = 0;
    int64_t records = 0;
    int64_t words = 0;
    std::array<unsigned char, storeformat::kTagBytes> sum{};

    void add(const unsigned char* tag);
    QByteArray encode() const;
    static std::optional<Manifest> decode(const QByteArray& bytes);
};

QByteArray valueAd(const QByteArray& uid, Field f);
// Additional data of the manifest; it names the format version, as the key check value's
// does (see StoreKeys), so a version 2 pair relabelled as version 1 no longer opens.
QByteArray manifestAd(const QByteArray& pair);

namespace storeformat {
// The additional data of a value, as valueAd() gives it, built on the stack: it is made for
// every value read.
inline size_t valueAdInto(unsigned char* out, const unsigned char* uid, size_t uidSize, Field f)
{
    size_t n = 0;
    std::memcpy(out, "yz1:", 4);
    n += 4;
    std::memcpy(out + n, uid, uidSize);
    n += uidSize;
    out[n++] = ':';
    const char* name = fieldName(f);
    const size_t len = std::strlen(name);
    std::memcpy(out + n, name, len);
    return n + len;
}

constexpr size_t kMaxAdBytes = 4 + kUidBytes + 1 + 8;

// ---- the header of a pair, as read before any key is used --------------------------------

enum class MetaFile { Main, Companion };
// Reads one meta value of either file; nullopt when it is not there (or not readable).
using MetaReader = std::function<std::optional<QByteArray>(MetaFile, const char* key)>;

// The format version both files name (2 or 1), 0 when they name none we know or not the same.
int formatVersion(const MetaReader& meta);

struct PairMarks {
    std::optional<QByteArray> pair, companionPair, generation, companionGeneration;
    // Both files carry the same pair mark and the same generation: they were copied together.
    bool agree() const;
};
PairMarks readPairMarks(const MetaReader& meta);

// What the key derivation needs, from the main file.
struct KeyHeader {
    QByteArray salt;
    KdfCost cost;
    QByteArray check; // the key check value, sealed
};
std::optional<KeyHeader> readKeyHeader(const MetaReader& meta);
// A cost this store's installer could have written (see kMaxOpsLimit).
bool keyCostAccepted(const KdfCost& cost);

// ---- the writer of a new pair -------------------------------------------------------------

// Writes into db (the new main file with the new companion ATTACHed as edt, inside the
// caller's transaction) the marks, the schema, the header and record 1 as the account. The
// pair and uid are fresh random bytes; keys are already derived from password and salt.
bool writeNewStore(sqlite3* db, const StoreKeys& keys, const QByteArray& salt, const KdfCost& cost,
    const QByteArray& pair, const QByteArray& uid, const AccountSeed& account);
} // namespace storeformat

} // namespace yz
