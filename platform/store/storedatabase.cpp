/*
 * Opens a pair of SQLite files, a main file and a companion attached as "edt", checks that they
 * form one store, and then serves a cursor over its records. open checks, in order: both files
 * exist, the connection is hardened, each schema and application id matches, the journal settings,
 * the format version, the pair marks, the key, and the account record; it then upgrades a version
 * 1 store or checks a version 2 manifest and nonces. The cursor cur_ holds a seq. rowAt and
 * loadRows keep a batch of rows, with their bytes in batch_ and per-part offsets in CachedRow::at,
 * and invalidate must run after any write. read opens sealed values with associated data built
 * from uid and field, and fetches long values from edt.words on each call.
 */
#include "store/storedatabase.h"

#include "store/passwordform.h"
#include "store/privatestore.h"
#include "store/storesql.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace yz {

using namespace storeformat;
using namespace storesql;

// Makes the path absolute and percent-encodes every byte outside letters, digits and "/-_.~". This
// keeps characters such as "?", "#" and "%" in file names from being read as URI syntax. Example:
// "/a b" with mode "ro" becomes "file:/a%20b?mode=ro".
QByteArray sqliteUri(const QString& path, const char* mode)
{
    const QByteArray abs = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    QByteArray out("file:");
    static const char hex[] = "0123456789ABCDEF";
    for (unsigned char c : abs) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-'
            || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    out += "?mode=";
    out += mode;
    return out;
}

// ---- connection ---------------------------------------------------------------------------

StoreDatabase::StoreDatabase(PrivateStore* owner) : owner_(owner)
{ }

StoreDatabase::~StoreDatabase()
{
    close();
}

// Always returns false, so callers can return its result. It appends SQLite's message when the
// connection holds an error, and reports the status to the owner when there is one.
bool StoreDatabase::fail(StoreStatus s, const QString& what)
{
    error_ = what;
    if (db_ && sqlite3_errcode(db_) != SQLITE_OK)
        error_ += QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db_));
    if (owner_)
        owner_->setError(s, error_);
    return false;
}

// Prepared statements are cached per sql argument with the persistent flag and reused, so callers
// must reset them, which Reset does. A failed prepare caches nothing, so the next call tries
// again.
sqlite3_stmt* StoreDatabase::stmt(const char* sql)
{
    auto it = stmts_.find(sql);
    if (it != stmts_.end())
        return it->second;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        return nullptr;
    }
    stmts_.emplace(sql, s);
    return s;
}

bool StoreDatabase::exec(const char* sql)
{
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Rolls back any open transaction, clears the nesting depth and saved state, and finalizes every
// cached statement before closing. If sqlite3_close still fails, db_ stays set and false is
// returned.
bool StoreDatabase::close()
{
    if (!db_)
        return true;
    if (!sqlite3_get_autocommit(db_))
        exec("ROLLBACK");
    depth_ = 0;
    saved_.clear();
    for (auto& [sql, s] : stmts_)
        sqlite3_finalize(s);
    stmts_.clear();
    // Any statement still alive would keep the old file open behind our back; refuse to
    // pretend the store is closed then.
    if (sqlite3_close(db_) != SQLITE_OK)
        return false;
    db_ = nullptr;
    // -1 means no current record and no known account record; rowAt refuses negative seqs.
    cur_ = firstSeq_ = -1;
    invalidate();
    return true;
}

// Integer values are returned as decimal text, so callers parse them with toLongLong, for example
// the generation.
std::optional<QByteArray> StoreDatabase::metaValue(const char* sql, const char* key)
{
    sqlite3_stmt* s = stmt(sql);
    if (!s)
        return std::nullopt;
    Reset r{s};
    sqlite3_bind_text(s, 1, key, -1, SQLITE_STATIC);
    if (sqlite3_step(s) != SQLITE_ROW)
        return std::nullopt;
    if (sqlite3_column_type(s, 0) == SQLITE_INTEGER)
        return QByteArray::number(sqlite3_column_int64(s, 0));
    return columnBytes(s, 0);
}

// The returned reader captures this and calls metaValue, so it must not outlive this object.
MetaReader StoreDatabase::metaReader()
{
    return [this](MetaFile file, const char* key) {
        return metaValue(file == MetaFile::Main ? kMainMetaSql : kCompanionMetaSql, key);
    };
}

// The main file's format version its schema is, entry for entry; 0 when it is neither.
StoreStatus StoreDatabase::checkSchema(const char* schemaName, int* version)
{
    // A companion schema only matches version 2, and a main schema is matched against version 2
    // first and then version 1; any other schema gives NotAStore.
    int error = SQLITE_ERROR;
    const auto got = readSchema(db_, schemaName, &error);
    if (!got)
        return statusOfError(error);
    *version = 0;
    if (std::string_view(schemaName) == "edt")
        *version = *got == expectedCompanionSchema() ? 2 : 0;
    else if (*got == expectedMainSchema(2))
        *version = 2;
    else if (*got == expectedMainSchema(1))
        *version = 1;
    return *version ? StoreStatus::Ok : StoreStatus::NotAStore;
}

StoreStatus StoreDatabase::open(const StorePaths& paths, const QByteArray& password, Mode mode)
{
    // Every failure during open also closes, so a failed open never leaves a half-opened
    // connection.
    auto failWith = [&](StoreStatus st, const QString& what) {
        fail(st, what);
        close();
        return st;
    };
    if (!ensureSodium())
        return failWith(StoreStatus::IoError, QStringLiteral("libsodium unavailable"));
    if (db_)
        return failWith(StoreStatus::InvalidArgument, QStringLiteral("already open"));
    const bool ro = mode == Mode::ReadOnly;
    auto appIdIs = [&](const char* sql, int want) {
        sqlite3_stmt* s = stmt(sql);
        Reset r{s};
        return s && sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int(s, 0) == want;
    };
    if (!QFileInfo(paths.mainFile).isFile())
        return failWith(StoreStatus::Missing, QStringLiteral("main file missing"));
    if (!QFileInfo(paths.companionFile).isFile())
        return failWith(StoreStatus::CompanionMissing, QStringLiteral("companion file missing"));

    // Never CREATE: a missing file must fail, not come back empty.
    const int flags = (ro ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(sqliteUri(paths.mainFile, ro ? "ro" : "rw").constData(), &db_, flags, nullptr) != SQLITE_OK)
        return failWith(StoreStatus::IoError, QStringLiteral("cannot open main file"));
    // Extended codes are why sqliteCheck masks with 0xff before comparing.
    sqlite3_extended_result_codes(db_, 1);
    // Backup files come from wherever the user points: treat them as hostile.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // With a zero timeout, a store locked by another connection fails at once instead of waiting.
    sqlite3_busy_timeout(db_, 0);
    exec("PRAGMA cell_size_check=ON");
    // Lists walk every record: keep the records' pages (about 300 bytes a record) in memory
    // rather than asking the system for them on each walk.
    exec("PRAGMA main.cache_size=-16384");

    // The first read rolls back a hot journal left by a crash, before anything else looks.
    int schemaVersion = 0, companionSchema = 0;
    StoreStatus st = checkSchema("main", &schemaVersion);
    if (st != StoreStatus::Ok)
        return failWith(st, QStringLiteral("main file is not a store"));
    // (Statements are reset before a failure closes the connection.)
    if (!appIdIs("PRAGMA main.application_id", kMainAppId))
        return failWith(StoreStatus::NotAStore, QStringLiteral("main file is not a store"));
    bool attached = false;
    {
        // SQLITE_TRANSIENT makes SQLite copy the URI, since uri is destroyed at the end of this
        // block.
        sqlite3_stmt* s = stmt("ATTACH DATABASE ?1 AS edt");
        Reset r{s};
        const QByteArray uri = sqliteUri(paths.companionFile, ro ? "ro" : "rw");
        if (s)
            sqlite3_bind_text(s, 1, uri.constData(), static_cast<int>(uri.size()), SQLITE_TRANSIENT);
        attached = s && sqlite3_step(s) == SQLITE_DONE;
    }
    // The file is checked again, because it may have disappeared after the first check; in that
    // case CompanionMissing is reported instead of the SQLite error.
    if (!attached)
        return failWith(!QFileInfo(paths.companionFile).isFile() ? StoreStatus::CompanionMissing
                                                                 : statusOfError(sqlite3_extended_errcode(db_)),
            QStringLiteral("cannot attach companion"));
    st = checkSchema("edt", &companionSchema);
    if (st != StoreStatus::Ok)
        return failWith(st, QStringLiteral("companion is not a store companion"));
    if (!appIdIs("PRAGMA edt.application_id", kCompanionAppId))
        return failWith(StoreStatus::NotAStore, QStringLiteral("companion is not a store companion"));
    // Read-only and HeaderOnly opens change no settings; HeaderOnly closes right after reading the
    // pair marks.
    if (!ro && mode != Mode::HeaderOnly) {
        // A rollback journal per file with full sync: the two files commit together through
        // SQLite's super-journal, which WAL would not give.
        if (!exec("PRAGMA main.journal_mode=DELETE") || !exec("PRAGMA edt.journal_mode=DELETE")
            || !exec("PRAGMA main.synchronous=FULL") || !exec("PRAGMA edt.synchronous=FULL")
            || !exec("PRAGMA main.secure_delete=ON") || !exec("PRAGMA edt.secure_delete=ON"))
            return failWith(StoreStatus::IoError, QStringLiteral("cannot set journal mode"));
    }

    const MetaReader meta = metaReader();
    const int version = formatVersion(meta);
    // The format named in the meta tables must match the schema found. For example, meta saying 2
    // over a version 1 schema is refused.
    if (version == 0 || version != schemaVersion)
        return failWith(StoreStatus::NotAStore, QStringLiteral("unknown store format"));
    version_ = version;
    const PairMarks marks = readPairMarks(meta);
    if (!marks.agree() || marks.pair->size() != static_cast<qsizetype>(kPairBytes))
        return failWith(StoreStatus::NotAPair, QStringLiteral("main file and companion do not belong together"));
    const QByteArray pair = *marks.pair;
    pair_ = pair;
    // pair_ is kept, but the connection is closed and Ok is returned, so callers get only the pair
    // identity.
    if (mode == Mode::HeaderOnly) {
        error_.clear();
        close();
        return StoreStatus::Ok;
    }

    const auto header = readKeyHeader(meta);
    if (!header)
        return failWith(StoreStatus::NotAStore, QStringLiteral("store header incomplete"));
    if (!keyCostAccepted(header->cost))
        return failWith(StoreStatus::NotAStore, QStringLiteral("store key cost out of range"));
    // The key is derived only after the cost has been checked against the accepted range, and the
    // key check then tells a wrong password (WrongKey) apart from other failures.
    if (!keys_.derive(password, header->salt, header->cost))
        return failWith(StoreStatus::IoError, QStringLiteral("key derivation failed"));
    if (!keys_.opensKeyCheck(header->check, pair, version_))
        return failWith(StoreStatus::WrongKey, QStringLiteral("the access password does not open the store"));

    {
        // The record with the lowest seq is the account record, both here and in recordBytes'
        // account flag.
        sqlite3_stmt* s = stmt("SELECT min(seq) FROM main.records");
        Reset r{s};
        if (s && sqlite3_step(s) == SQLITE_ROW && sqlite3_column_type(s, 0) != SQLITE_NULL)
            firstSeq_ = sqlite3_column_int64(s, 0);
    }
    if (firstSeq_ < 0)
        return failWith(StoreStatus::Corrupt, QStringLiteral("account record missing"));

    // A version 1 store opened read-only is neither upgraded nor checked here, and read then takes
    // its version 1 paths.
    if (version_ == 1 && !ro) {
        st = upgradeFromV1(pair);
        if (st != StoreStatus::Ok)
            return failWith(st, error_.isEmpty() ? QStringLiteral("the store cannot be upgraded") : error_);
    } else if (version_ == 2) {
        // The manifest is accepted only when it was sealed for the current generation. The check
        // then compares the long value nonces, counts and tag sum, without opening short values.
        const auto generation = metaValue(kMainMetaSql, metakey::kGeneration);
        if (!loadManifest(pair, generation ? generation->toLongLong() : -1))
            return failWith(StoreStatus::Corrupt, QStringLiteral("the store's manifest is missing or damaged"));
        QString why;
        st = checkRecords(false, LongValues::Nonces, &why);
        if (st != StoreStatus::Ok)
            return failWith(st, why);
    }

    // The account record must hold its three values: a missing one is damage, never an
    // empty account.
    cur_ = firstSeq_;
    const CachedRow* account = rowAt(firstSeq_);
    // Bits 0 to 2 of present are sealed values 0 to 2, so 0x7 requires the three values
    // checkRecords also demands of the account record. Each value is then opened to prove the key
    // reads it.
    if (!account || account->damaged || (account->present & 0x7) != 0x7 || !read(Field::bz) || !read(Field::user)
        || !read(Field::password))
        return failWith(StoreStatus::Corrupt, QStringLiteral("account record unreadable"));
    error_.clear();
    return StoreStatus::Ok;
}

// Opens the sealed manifest with associated data derived from the pair and decodes it. On any
// failure, including a generation mismatch, manifest_ is left unchanged and false is returned.
bool StoreDatabase::loadManifest(const QByteArray& pair, int64_t generation)
{
    const auto sealed = metaValue(kMainMetaSql, metakey::kManifest);
    if (!sealed)
        return false;
    const auto plain = keys_.open(*sealed, manifestAd(pair));
    if (!plain)
        return false;
    const auto m = Manifest::decode(*plain);
    // The generation inside the seal ties the manifest to this moment of the pair: an older
    // manifest put back does not fit.
    if (!m || m->generation != generation)
        return false;
    manifest_ = *m;
    return true;
}

// ---- position -----------------------------------------------------------------------------

int StoreDatabase::recordCount()
{
    // The count is cached until invalidate; a failed query returns 0 and caches nothing.
    if (cachedCount_ >= 0)
        return cachedCount_;
    sqlite3_stmt* s = stmt("SELECT count(*) FROM main.records");
    if (!s)
        return 0;
    Reset r{s};
    if (sqlite3_step(s) != SQLITE_ROW)
        return 0;
    cachedCount_ = sqlite3_column_int(s, 0);
    return cachedCount_;
}

void StoreDatabase::invalidate()
{
    rows_.clear();
    batch_.clear();
    hint_ = 0;
    rowsReachEnd_ = false;
    cachedCount_ = -1;
}

bool StoreDatabase::loadRows(int64_t from, bool inclusive)
{
    // Replaces the whole cache with the rows from seq from onward (inclusive) or after it. Fewer
    // than kBatch rows means this batch reaches the last record.
    constexpr int kBatch = 256;
    rows_.clear();
    batch_.clear();
    hint_ = 0;
    rowsReachEnd_ = false;
    sqlite3_stmt* s = stmt(recordsSql(version_, true, inclusive));
    if (!s)
        return false;
    Reset reset{s};
    sqlite3_bind_int64(s, 1, from);
    const bool tagged = version_ >= 2;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const RecordBytes r = recordBytes(s, 0);
        // A row starts as not damaged; it becomes damaged on a tag mismatch, a bad uid, or a short
        // value that is neither a blob nor NULL.
        CachedRow row{r.seq, r.deleted != 0, false, {}, 0};
        if (tagged) {
            const ByteSpan stored = columnSpan(s, kTagColumn);
            unsigned char tag[kTagBytes];
            keys_.recordTag(r, tag);
            row.damaged =
                stored.type != SQLITE_BLOB || stored.size != kTagBytes || !StoreKeys::sameTag(tag, stored.data);
        }
        row.damaged = row.damaged || r.uid.type != SQLITE_BLOB || r.uid.size != kUidBytes;
        auto append = [&](const ByteSpan& b) {
            if (b.size)
                batch_.insert(batch_.end(), b.data, b.data + b.size);
        };
        // Offsets into batch_: at[0] is the uid, at[1] to at[5] the sealed values, at[6] the word
        // nonce and at[7] the end, so part p spans at[p] to at[p+1]. An absent value adds no
        // bytes, so its two offsets are equal.
        row.at[0] = static_cast<uint32_t>(batch_.size());
        append(r.uid);
        for (size_t i = 0; i < 5; ++i) {
            row.at[i + 1] = static_cast<uint32_t>(batch_.size());
            // A short value of any other storage class is not one this store wrote.
            if (r.sealed[i].type == SQLITE_BLOB) {
                row.present |= static_cast<uint8_t>(1u << i);
                append(r.sealed[i]);
            } else if (r.sealed[i].type != SQLITE_NULL) {
                row.damaged = true;
            }
        }
        row.at[6] = static_cast<uint32_t>(batch_.size());
        if (r.wordNonce.type != SQLITE_NULL) {
            // Bit 5 marks a named long value, after bits 0 to 4 for the sealed values.
            row.present |= 1u << 5;
            append(r.wordNonce);
        }
        row.at[7] = static_cast<uint32_t>(batch_.size());
        rows_.push_back(row);
    }
    // A step error leaves the cache empty rather than holding a partial batch.
    if (rc != SQLITE_DONE) {
        rows_.clear();
        batch_.clear();
        return false;
    }
    rowsReachEnd_ = rows_.size() < static_cast<size_t>(kBatch);
    return true;
}

QByteArray StoreDatabase::rowPart(const CachedRow& r, int part) const
{
    // Part p runs from at[p] to at[p+1], so p may be 0 to 6.
    const uint32_t from = r.at[static_cast<size_t>(part)], to = r.at[static_cast<size_t>(part) + 1];
    return QByteArray(reinterpret_cast<const char*>(batch_.data()) + from, static_cast<qsizetype>(to - from));
}

const StoreDatabase::CachedRow* StoreDatabase::rowAt(int64_t seq)
{
    // Checks the cached row at hint_ and the one after it, then does a binary search, which relies
    // on rows_ being in seq order. On a miss a new batch is loaded starting at seq and searched
    // once more, which replaces every earlier pointer into rows_.
    if (seq < 0)
        return nullptr;
    auto find = [&]() -> const CachedRow* {
        // A walk asks for the row after the last one found: try that before searching.
        for (size_t i : {hint_, hint_ + 1})
            if (i < rows_.size() && rows_[i].seq == seq) {
                hint_ = i;
                return &rows_[i];
            }
        auto it =
            std::lower_bound(rows_.begin(), rows_.end(), seq, [](const CachedRow& r, int64_t v) { return r.seq < v; });
        if (it == rows_.end() || it->seq != seq)
            return nullptr;
        hint_ = static_cast<size_t>(it - rows_.begin());
        return &*it;
    };
    if (const CachedRow* r = find())
        return r;
    if (!loadRows(seq, true))
        return nullptr;
    return find();
}

void StoreDatabase::first()
{
    cur_ = firstSeq_;
}

void StoreDatabase::skip()
{
    // Moves to the next cached row when there is one. At the end of a batch that reached the last
    // record, the walk ends with -1. Otherwise, including when cur_ is no longer found, it loads
    // the rows after cur_.
    if (cur_ < 0)
        return;
    if (const CachedRow* row = rowAt(cur_)) {
        const size_t i = static_cast<size_t>(row - rows_.data());
        if (i + 1 < rows_.size()) {
            cur_ = rows_[i + 1].seq;
            hint_ = i + 1;
            return;
        }
        if (rowsReachEnd_) {
            cur_ = -1;
            return;
        }
    }
    if (!loadRows(cur_, false) || rows_.empty()) {
        cur_ = -1;
        return;
    }
    cur_ = rows_.front().seq;
}

bool StoreDatabase::find(const std::function<bool(PrivateStore&)>& cond)
{
    if (cur_ < 0 || !cond)
        return false;
    // cur_ is set to the candidate before and after cond, because cond runs on the owner and may
    // move the cursor; the walk then goes on from the candidate.
    int64_t at = cur_;
    for (;;) {
        cur_ = at;
        if (cond(*owner_)) {
            cur_ = at;
            return true;
        }
        cur_ = at;
        skip();
        if (cur_ < 0)
            return false;
        at = cur_;
    }
}

int StoreDatabase::currentNumber()
{
    // A 1-based position, counted as the records with seq up to cur_. Example: seqs 3, 7 and 9
    // with cur_ at 7 give 2. It returns 0 with no current record or on error.
    if (cur_ < 0)
        return 0;
    sqlite3_stmt* s = stmt("SELECT count(*) FROM main.records WHERE seq<=?1");
    if (!s)
        return 0;
    Reset r{s};
    sqlite3_bind_int64(s, 1, cur_);
    return sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : 0;
}

QByteArray StoreDatabase::currentUid()
{
    const CachedRow* row = rowAt(cur_);
    return row ? rowPart(*row, 0) : QByteArray();
}

std::optional<std::vector<int64_t>> StoreDatabase::allSeqs()
{
    // Listed in seq order and returned whole, or nullopt if the listing fails partway.
    sqlite3_stmt* s = stmt("SELECT seq FROM main.records ORDER BY seq");
    if (!s)
        return std::nullopt;
    Reset r{s};
    std::vector<int64_t> v;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        v.push_back(sqlite3_column_int64(s, 0));
    if (rc != SQLITE_DONE)
        return std::nullopt;
    return v;
}

// ---- reading ------------------------------------------------------------------------------

std::optional<QByteArray> StoreDatabase::read(Field f)
{
    // Fails as InvalidArgument with no current record, and as Corrupt when the row is gone or
    // damaged, before any value is opened.
    if (cur_ < 0) {
        fail(StoreStatus::InvalidArgument, QStringLiteral("no current record"));
        return std::nullopt;
    }
    const CachedRow* row = rowAt(cur_);
    if (!row) {
        fail(StoreStatus::Corrupt, QStringLiteral("current record vanished"));
        return std::nullopt;
    }
    if (row->damaged) {
        fail(StoreStatus::Corrupt, QStringLiteral("record %1 is damaged").arg(row->seq));
        return std::nullopt;
    }
    const unsigned char* uid = batch_.data() + row->at[0];
    unsigned char ad[kMaxAdBytes];
    const size_t adSize = valueAdInto(ad, uid, kUidBytes, f);
    // Short fields use the Field value as the sealed index, so bit i of present and parts i+1 to
    // i+2 belong to field i.
    if (f != Field::word) {
        const int i = static_cast<int>(f);
        if (!(row->present & (1u << i)))
            return QByteArray(); // never written: the blank value (the record's tag says so)
        auto plain = keys_.open(batch_.data() + row->at[static_cast<size_t>(i) + 1],
            row->at[static_cast<size_t>(i) + 2] - row->at[static_cast<size_t>(i) + 1], ad, adSize);
        if (!plain)
            fail(StoreStatus::Corrupt, QStringLiteral("a stored value failed its seal check"));
        return plain;
    }
    const bool named = row->present & (1u << 5);
    // In version 2 a record without a nonce never had a long value, so no query is made.
    if (version_ >= 2 && !named)
        return QByteArray(); // never written
    const QByteArray nonce = version_ >= 2 ? rowPart(*row, 6) : QByteArray();
    const QByteArray uidBytes = rowPart(*row, 0);
    sqlite3_stmt* s = stmt("SELECT data FROM edt.words WHERE uid=?1");
    if (!s) {
        fail(StoreStatus::IoError, QStringLiteral("cannot read"));
        return std::nullopt;
    }
    Reset r{s};
    bindBytes(s, 1, uidBytes);
    const int rc = sqlite3_step(s);
    // In version 1 a missing long value reads as blank; in version 2 the record names one, so its
    // absence counts as Corrupt.
    if (rc == SQLITE_DONE || (rc == SQLITE_ROW && sqlite3_column_type(s, 0) == SQLITE_NULL)) {
        if (version_ < 2)
            return QByteArray(); // never written: the blank value
        fail(StoreStatus::Corrupt, QStringLiteral("a stored value is missing"));
        return std::nullopt;
    }
    if (rc != SQLITE_ROW) {
        fail(StoreStatus::IoError, QStringLiteral("cannot read"));
        return std::nullopt;
    }
    const ByteSpan data = columnSpan(s, 0);
    // The record names the long value it was last given: an older one put back is refused.
    if (data.type != SQLITE_BLOB
        || (version_ >= 2
            && (data.size < kNonceBytes || std::memcmp(data.data, nonce.constData(), kNonceBytes) != 0))) {
        fail(StoreStatus::Corrupt, QStringLiteral("a stored value is not the one written last"));
        return std::nullopt;
    }
    // Opened with the AD for Field::word and this uid, so a long value copied from another record
    // fails.
    auto plain = keys_.open(data.data, data.size, ad, adSize);
    if (!plain)
        fail(StoreStatus::Corrupt, QStringLiteral("a stored value failed its seal check"));
    return plain;
}

std::optional<bool> StoreDatabase::isDeleted()
{
    // Returns nullopt when there is no current row or the row is damaged, so damage is never read
    // as "not deleted".
    const CachedRow* row = rowAt(cur_);
    if (!row || row->damaged)
        return std::nullopt;
    return row->deleted;
}

} // namespace yz
