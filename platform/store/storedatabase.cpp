#include "store/storedatabase.h"

#include "store/passwordform.h"
#include "store/privatestore.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace yz {

using namespace storeformat;

const QByteArray kKeyCheckPlain("yz-store key check v1");

namespace {

constexpr const char kKdfContext[crypto_kdf_CONTEXTBYTES + 1] = "yzstore1";

QByteArray columnBytes(sqlite3_stmt *s, int col)
{
    const void *p = sqlite3_column_blob(s, col);
    const int n = sqlite3_column_bytes(s, col);
    return p ? QByteArray(static_cast<const char *>(p), n) : QByteArray();
}

int bindBytes(sqlite3_stmt *s, int idx, const QByteArray &b)
{
    // A zero-length blob must stay a blob, not NULL.
    return sqlite3_bind_blob64(s, idx, b.isEmpty() ? "" : b.constData(),
                               static_cast<sqlite3_uint64>(b.size()), SQLITE_TRANSIENT);
}

StoreStatus statusOfError(int err)
{
    switch (err & 0xff) {
    case SQLITE_NOTADB: return StoreStatus::NotAStore;
    case SQLITE_CORRUPT: return StoreStatus::Corrupt;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return StoreStatus::Busy;
    default: return StoreStatus::IoError;
    }
}

struct Reset {
    sqlite3_stmt *s;
    ~Reset()
    {
        if (s) {
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
        }
    }
};

const char *selectColumnSql(Field f)
{
    switch (f) {
    case Field::user: return "SELECT user FROM main.records WHERE seq=?1";
    case Field::password: return "SELECT password FROM main.records WHERE seq=?1";
    case Field::bz: return "SELECT bz FROM main.records WHERE seq=?1";
    case Field::fn: return "SELECT fn FROM main.records WHERE seq=?1";
    case Field::time: return "SELECT time FROM main.records WHERE seq=?1";
    case Field::word: return "SELECT data FROM edt.words WHERE uid=?1";
    }
    return nullptr;
}

const char *updateColumnSql(Field f)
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
    return nullptr;
}

const std::vector<std::pair<QString, QString>> &expectedMainSchema()
{
    static const std::vector<std::pair<QString, QString>> v = {
        {"table", "meta"},
        {"table", "records"},
        {"index", "records_fn_tag"},
        {"index", "sqlite_autoindex_meta_1"},
        {"index", "sqlite_autoindex_records_1"},
    };
    return v;
}

const std::vector<std::pair<QString, QString>> &expectedCompanionSchema()
{
    static const std::vector<std::pair<QString, QString>> v = {
        {"table", "meta"},
        {"table", "words"},
        {"index", "sqlite_autoindex_meta_1"},
        {"index", "sqlite_autoindex_words_1"},
    };
    return v;
}

} // namespace

// ---- keys ---------------------------------------------------------------------------------

StoreKeys::StoreKeys() : valueKey_(nullptr), nameKey_(nullptr)
{
    ensureSodium();
    // sodium_malloc needs the library initialised first.
    valueKey_ = static_cast<unsigned char *>(sodium_malloc(crypto_aead_xchacha20poly1305_ietf_KEYBYTES));
    nameKey_ = static_cast<unsigned char *>(sodium_malloc(crypto_generichash_KEYBYTES));
    if (valueKey_)
        sodium_memzero(valueKey_, crypto_aead_xchacha20poly1305_ietf_KEYBYTES);
    if (nameKey_)
        sodium_memzero(nameKey_, crypto_generichash_KEYBYTES);
}


StoreKeys::~StoreKeys()
{
    sodium_free(valueKey_);
    sodium_free(nameKey_);
}

bool StoreKeys::derive(const QByteArray &password, const QByteArray &salt, const KdfCost &cost)
{
    if (!ensureSodium() || !valueKey_ || !nameKey_ || salt.size() != crypto_pwhash_SALTBYTES)
        return false;
    unsigned char *master = static_cast<unsigned char *>(sodium_malloc(crypto_kdf_KEYBYTES));
    if (!master)
        return false;
    bool ok = crypto_pwhash(master, crypto_kdf_KEYBYTES, password.constData(),
                            static_cast<unsigned long long>(password.size()),
                            reinterpret_cast<const unsigned char *>(salt.constData()), cost.opslimit,
                            cost.memlimit, crypto_pwhash_ALG_ARGON2ID13) == 0;
    ok = ok && crypto_kdf_derive_from_key(valueKey_, crypto_aead_xchacha20poly1305_ietf_KEYBYTES, 1,
                                          kKdfContext, master) == 0;
    ok = ok && crypto_kdf_derive_from_key(nameKey_, crypto_generichash_KEYBYTES, 2, kKdfContext, master) == 0;
    sodium_free(master);
    return ok;
}

QByteArray StoreKeys::seal(const QByteArray &plain, const QByteArray &ad) const
{
    constexpr size_t nb = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    QByteArray out(static_cast<qsizetype>(nb + static_cast<size_t>(plain.size())
                                          + crypto_aead_xchacha20poly1305_ietf_ABYTES),
                   Qt::Uninitialized);
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    randombytes_buf(o, nb);
    unsigned long long clen = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        o + nb, &clen, reinterpret_cast<const unsigned char *>(plain.constData()),
        static_cast<unsigned long long>(plain.size()), reinterpret_cast<const unsigned char *>(ad.constData()),
        static_cast<unsigned long long>(ad.size()), nullptr, o, valueKey_);
    return out;
}

std::optional<QByteArray> StoreKeys::open(const QByteArray &sealed, const QByteArray &ad) const
{
    constexpr size_t nb = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    constexpr size_t ab = crypto_aead_xchacha20poly1305_ietf_ABYTES;
    if (static_cast<size_t>(sealed.size()) < nb + ab)
        return std::nullopt;
    const auto *s = reinterpret_cast<const unsigned char *>(sealed.constData());
    QByteArray out(static_cast<qsizetype>(static_cast<size_t>(sealed.size()) - nb - ab), Qt::Uninitialized);
    unsigned long long mlen = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char *>(out.data()), &mlen, nullptr, s + nb,
            static_cast<unsigned long long>(static_cast<size_t>(sealed.size()) - nb),
            reinterpret_cast<const unsigned char *>(ad.constData()), static_cast<unsigned long long>(ad.size()), s,
            valueKey_) != 0)
        return std::nullopt;
    return out;
}

QByteArray StoreKeys::nameTag(const QByteArray &name) const
{
    QByteArray out(crypto_generichash_BYTES, Qt::Uninitialized);
    crypto_generichash(reinterpret_cast<unsigned char *>(out.data()), crypto_generichash_BYTES,
                       reinterpret_cast<const unsigned char *>(name.constData()),
                       static_cast<unsigned long long>(name.size()), nameKey_, crypto_generichash_KEYBYTES);
    return out;
}

QByteArray valueAd(const QByteArray &uid, Field f)
{
    return QByteArray("yz1:") + uid + ':' + fieldName(f);
}

QByteArray checkAd(const QByteArray &pair)
{
    return QByteArray("yz1:check:") + pair;
}

QByteArray sqliteUri(const QString &path, const char *mode)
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

StoreDatabase::StoreDatabase(PrivateStore *owner) : owner_(owner) {}

StoreDatabase::~StoreDatabase()
{
    close();
}

bool StoreDatabase::fail(StoreStatus s, const QString &what)
{
    error_ = what;
    if (db_ && sqlite3_errcode(db_) != SQLITE_OK)
        error_ += QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db_));
    if (owner_)
        owner_->setError(s, error_);
    return false;
}

sqlite3_stmt *StoreDatabase::stmt(const char *sql)
{
    auto it = stmts_.find(sql);
    if (it != stmts_.end())
        return it->second;
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        return nullptr;
    }
    stmts_.emplace(sql, s);
    return s;
}

bool StoreDatabase::exec(const char *sql)
{
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool StoreDatabase::close()
{
    if (!db_)
        return true;
    if (!sqlite3_get_autocommit(db_))
        exec("ROLLBACK");
    depth_ = 0;
    savedPos_.clear();
    for (auto &[sql, s] : stmts_)
        sqlite3_finalize(s);
    stmts_.clear();
    // Any statement still alive would keep the old file open behind our back; refuse to
    // pretend the store is closed then.
    if (sqlite3_close(db_) != SQLITE_OK)
        return false;
    db_ = nullptr;
    cur_ = firstSeq_ = -1;
    invalidate();
    return true;
}

std::optional<QByteArray> StoreDatabase::metaValue(const char *sql, const char *key)
{
    sqlite3_stmt *s = stmt(sql);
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

StoreStatus StoreDatabase::checkSchema(const char *sql, const std::vector<std::pair<QString, QString>> &expected)
{
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        return statusOfError(sqlite3_extended_errcode(db_));
    }
    std::vector<std::pair<QString, QString>> got;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        got.emplace_back(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0))),
                         QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 1))));
    const int err = sqlite3_extended_errcode(db_);
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE)
        return statusOfError(err);
    std::sort(got.begin(), got.end());
    auto want = expected;
    std::sort(want.begin(), want.end());
    return got == want ? StoreStatus::Ok : StoreStatus::NotAStore;
}

StoreStatus StoreDatabase::open(const StorePaths &paths, const QByteArray &password, Mode mode)
{
    auto failWith = [&](StoreStatus st, const QString &what) {
        fail(st, what);
        close();
        return st;
    };
    if (!ensureSodium())
        return failWith(StoreStatus::IoError, QStringLiteral("libsodium unavailable"));
    if (db_)
        return failWith(StoreStatus::InvalidArgument, QStringLiteral("already open"));
    const bool ro = mode == Mode::ReadOnly;
    auto appIdIs = [&](const char *sql, int want) {
        sqlite3_stmt *s = stmt(sql);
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
    sqlite3_extended_result_codes(db_, 1);
    // Backup files come from wherever the user points: treat them as hostile.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_busy_timeout(db_, 0);
    exec("PRAGMA cell_size_check=ON");

    // The first read rolls back a hot journal left by a crash, before anything else looks.
    StoreStatus st = checkSchema("SELECT type, name FROM main.sqlite_schema", expectedMainSchema());
    if (st != StoreStatus::Ok)
        return failWith(st, QStringLiteral("main file is not a store"));
    // (Statements are reset before a failure closes the connection.)
    if (!appIdIs("PRAGMA main.application_id", kMainAppId))
        return failWith(StoreStatus::NotAStore, QStringLiteral("main file is not a store"));
    bool attached = false;
    {
        sqlite3_stmt *s = stmt("ATTACH DATABASE ?1 AS edt");
        Reset r{s};
        const QByteArray uri = sqliteUri(paths.companionFile, ro ? "ro" : "rw");
        if (s)
            sqlite3_bind_text(s, 1, uri.constData(), static_cast<int>(uri.size()), SQLITE_TRANSIENT);
        attached = s && sqlite3_step(s) == SQLITE_DONE;
    }
    if (!attached)
        return failWith(!QFileInfo(paths.companionFile).isFile() ? StoreStatus::CompanionMissing
                                                                  : statusOfError(sqlite3_extended_errcode(db_)),
                        QStringLiteral("cannot attach companion"));
    st = checkSchema("SELECT type, name FROM edt.sqlite_schema", expectedCompanionSchema());
    if (st != StoreStatus::Ok)
        return failWith(st, QStringLiteral("companion is not a store companion"));
    if (!appIdIs("PRAGMA edt.application_id", kCompanionAppId))
        return failWith(StoreStatus::NotAStore, QStringLiteral("companion is not a store companion"));
    if (!ro) {
        // A rollback journal per file with full sync: the two files commit together through
        // SQLite's super-journal, which WAL would not give.
        if (!exec("PRAGMA main.journal_mode=DELETE") || !exec("PRAGMA edt.journal_mode=DELETE")
            || !exec("PRAGMA main.synchronous=FULL") || !exec("PRAGMA edt.synchronous=FULL")
            || !exec("PRAGMA main.secure_delete=ON") || !exec("PRAGMA edt.secure_delete=ON"))
            return failWith(StoreStatus::IoError, QStringLiteral("cannot set journal mode"));
    }

    const char *mainMeta = "SELECT value FROM main.meta WHERE key=?1";
    const char *edtMeta = "SELECT value FROM edt.meta WHERE key=?1";
    const auto format = metaValue(mainMeta, "format");
    const auto eformat = metaValue(edtMeta, "format");
    if (!format || *format != kMainFormat || !eformat || *eformat != kCompanionFormat)
        return failWith(StoreStatus::NotAStore, QStringLiteral("unknown store format"));
    const auto pair = metaValue(mainMeta, "pair");
    const auto epair = metaValue(edtMeta, "pair");
    const auto gen = metaValue(mainMeta, "generation");
    const auto egen = metaValue(edtMeta, "generation");
    if (!pair || !epair || !gen || !egen || pair->size() != static_cast<qsizetype>(kPairBytes) || *pair != *epair
        || *gen != *egen)
        return failWith(StoreStatus::NotAPair, QStringLiteral("main file and companion do not belong together"));

    const auto salt = metaValue(mainMeta, "salt");
    const auto ops = metaValue(mainMeta, "kdf_ops");
    const auto mem = metaValue(mainMeta, "kdf_mem");
    const auto check = metaValue(mainMeta, "check");
    if (!salt || !ops || !mem || !check)
        return failWith(StoreStatus::NotAStore, QStringLiteral("store header incomplete"));
    KdfCost cost{ops->toULongLong(), static_cast<size_t>(mem->toULongLong())};
    if (cost.opslimit < crypto_pwhash_OPSLIMIT_MIN || cost.opslimit > kMaxOpsLimit
        || cost.memlimit < crypto_pwhash_MEMLIMIT_MIN || cost.memlimit > kMaxMemLimit)
        return failWith(StoreStatus::NotAStore, QStringLiteral("store key cost out of range"));
    if (!keys_.derive(password, *salt, cost))
        return failWith(StoreStatus::IoError, QStringLiteral("key derivation failed"));
    const auto opened = keys_.open(*check, checkAd(*pair));
    if (!opened || *opened != kKeyCheckPlain)
        return failWith(StoreStatus::WrongKey, QStringLiteral("the access password does not open the store"));

    {
        sqlite3_stmt *s = stmt("SELECT min(seq) FROM main.records");
        Reset r{s};
        if (s && sqlite3_step(s) == SQLITE_ROW && sqlite3_column_type(s, 0) != SQLITE_NULL)
            firstSeq_ = sqlite3_column_int64(s, 0);
    }
    if (firstSeq_ < 0)
        return failWith(StoreStatus::Corrupt, QStringLiteral("account record missing"));
    cur_ = firstSeq_;
    if (!read(Field::bz) || !read(Field::user) || !read(Field::password))
        return failWith(StoreStatus::Corrupt, QStringLiteral("account record unreadable"));
    error_.clear();
    return StoreStatus::Ok;
}

// ---- position -----------------------------------------------------------------------------

int StoreDatabase::recordCount()
{
    if (cachedCount_ >= 0)
        return cachedCount_;
    sqlite3_stmt *s = stmt("SELECT count(*) FROM main.records");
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
    rowsReachEnd_ = false;
    cachedCount_ = -1;
}

bool StoreDatabase::loadRows(int64_t from, bool inclusive)
{
    constexpr int kBatch = 256;
    rows_.clear();
    rowsReachEnd_ = false;
    sqlite3_stmt *s = stmt(inclusive ? "SELECT seq, uid, deleted, user, password, bz, fn, time FROM main.records "
                                       "WHERE seq>=?1 ORDER BY seq LIMIT 256"
                                     : "SELECT seq, uid, deleted, user, password, bz, fn, time FROM main.records "
                                       "WHERE seq>?1 ORDER BY seq LIMIT 256");
    if (!s)
        return false;
    Reset r{s};
    sqlite3_bind_int64(s, 1, from);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        CachedRow row{sqlite3_column_int64(s, 0), columnBytes(s, 1), sqlite3_column_int(s, 2) != 0, {}};
        for (int i = 0; i < 5; ++i)
            if (sqlite3_column_type(s, 3 + i) != SQLITE_NULL)
                row.sealed[static_cast<size_t>(i)] = columnBytes(s, 3 + i);
        rows_.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        rows_.clear();
        return false;
    }
    rowsReachEnd_ = rows_.size() < static_cast<size_t>(kBatch);
    return true;
}

const StoreDatabase::CachedRow *StoreDatabase::rowAt(int64_t seq)
{
    if (seq < 0)
        return nullptr;
    auto find = [&]() -> const CachedRow * {
        auto it = std::lower_bound(rows_.begin(), rows_.end(), seq,
                                   [](const CachedRow &r, int64_t v) { return r.seq < v; });
        return it != rows_.end() && it->seq == seq ? &*it : nullptr;
    };
    if (const CachedRow *r = find())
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
    if (cur_ < 0)
        return;
    auto it = std::lower_bound(rows_.begin(), rows_.end(), cur_,
                               [](const CachedRow &r, int64_t v) { return r.seq < v; });
    if (it != rows_.end() && it->seq == cur_) {
        if (std::next(it) != rows_.end()) {
            cur_ = std::next(it)->seq;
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

bool StoreDatabase::find(const std::function<bool(PrivateStore &)> &cond)
{
    if (cur_ < 0 || !cond)
        return false;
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
    if (cur_ < 0)
        return 0;
    sqlite3_stmt *s = stmt("SELECT count(*) FROM main.records WHERE seq<=?1");
    if (!s)
        return 0;
    Reset r{s};
    sqlite3_bind_int64(s, 1, cur_);
    return sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : 0;
}

std::optional<QByteArray> StoreDatabase::uidOf(int64_t seq)
{
    const CachedRow *row = rowAt(seq);
    if (!row)
        return std::nullopt;
    return row->uid;
}

QByteArray StoreDatabase::currentUid()
{
    return uidOf(cur_).value_or(QByteArray());
}

std::optional<std::vector<int64_t>> StoreDatabase::allSeqs()
{
    sqlite3_stmt *s = stmt("SELECT seq FROM main.records ORDER BY seq");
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
    if (cur_ < 0) {
        fail(StoreStatus::InvalidArgument, QStringLiteral("no current record"));
        return std::nullopt;
    }
    const auto uid = uidOf(cur_);
    if (!uid) {
        fail(StoreStatus::Corrupt, QStringLiteral("current record vanished"));
        return std::nullopt;
    }
    if (f != Field::word) {
        const CachedRow *row = rowAt(cur_);
        const auto &sealed = row->sealed[static_cast<size_t>(f)];
        if (!sealed)
            return QByteArray(); // never written: the blank value
        auto plain = keys_.open(*sealed, valueAd(*uid, f));
        if (!plain)
            fail(StoreStatus::Corrupt, QStringLiteral("a stored value failed its seal check"));
        return plain;
    }
    sqlite3_stmt *s = stmt(selectColumnSql(f));
    if (!s) {
        fail(StoreStatus::IoError, QStringLiteral("cannot read"));
        return std::nullopt;
    }
    Reset r{s};
    bindBytes(s, 1, *uid);
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE || (rc == SQLITE_ROW && sqlite3_column_type(s, 0) == SQLITE_NULL))
        return QByteArray(); // never written: the blank value
    if (rc != SQLITE_ROW) {
        fail(StoreStatus::IoError, QStringLiteral("cannot read"));
        return std::nullopt;
    }
    auto plain = keys_.open(columnBytes(s, 0), valueAd(*uid, f));
    if (!plain)
        fail(StoreStatus::Corrupt, QStringLiteral("a stored value failed its seal check"));
    return plain;
}

std::optional<bool> StoreDatabase::isDeleted()
{
    const CachedRow *row = rowAt(cur_);
    if (!row)
        return std::nullopt;
    return row->deleted;
}

// ---- writing ------------------------------------------------------------------------------

bool StoreDatabase::beginWrite()
{
    if (!db_)
        return false;
    if (depth_ == 0) {
        if (!exec("BEGIN IMMEDIATE"))
            return fail(StoreStatus::IoError, QStringLiteral("cannot begin a transaction"));
    } else if (!exec("SAVEPOINT w")) {
        return fail(StoreStatus::IoError, QStringLiteral("cannot begin a savepoint"));
    }
    savedPos_.push_back(cur_);
    ++depth_;
    return true;
}

bool StoreDatabase::endWrite(bool ok)
{
    if (!db_ || depth_ == 0)
        return false;
    --depth_;
    const int64_t pos = savedPos_.back();
    savedPos_.pop_back();
    const bool txnAlive = !sqlite3_get_autocommit(db_);
    invalidate();
    int64_t restoreTo = pos;
    auto undone = [&] {
        cur_ = restoreTo;
        return false;
    };
    if (!txnAlive) {
        // SQLite already rolled everything back (I/O error, disk full): every level fails and
        // the position goes back to where the outermost level began.
        if (!savedPos_.empty())
            restoreTo = savedPos_.front();
        savedPos_.clear();
        depth_ = 0;
        fail(StoreStatus::IoError, QStringLiteral("the transaction was rolled back"));
        return undone();
    }
    if (depth_ > 0) {
        if (ok)
            return exec("RELEASE w") || undone();
        exec("ROLLBACK TO w");
        exec("RELEASE w");
        return undone();
    }
    if (ok) {
        // Both files carry the same generation after every commit: a pair whose marks differ
        // was not copied together.
        sqlite3_stmt *a = stmt("UPDATE main.meta SET value=value+1 WHERE key='generation'");
        sqlite3_stmt *b = stmt("UPDATE edt.meta SET value=value+1 WHERE key='generation'");
        bool bumped = a && b;
        if (bumped) {
            Reset ra{a}, rb{b};
            bumped = sqlite3_step(a) == SQLITE_DONE && sqlite3_step(b) == SQLITE_DONE;
        }
        if (bumped && exec("COMMIT"))
            return true;
        fail(StoreStatus::IoError, QStringLiteral("commit failed"));
    }
    if (!sqlite3_get_autocommit(db_))
        exec("ROLLBACK");
    return undone();
}

bool StoreDatabase::writeOne(const QByteArray &uid, Field f, const QByteArray &value)
{
    sqlite3_stmt *s = stmt(updateColumnSql(f));
    if (!s)
        return fail(StoreStatus::IoError, QStringLiteral("cannot write"));
    Reset r{s};
    const QByteArray sealed = keys_.seal(value, valueAd(uid, f));
    // Too big for SQLite: the write fails rather than storing nothing.
    if (bindBytes(s, 1, sealed) != SQLITE_OK)
        return fail(StoreStatus::InvalidArgument, QStringLiteral("value too large"));
    if (f == Field::word) {
        bindBytes(s, 2, uid);
    } else {
        sqlite3_bind_int64(s, 2, cur_);
        if (f == Field::fn) {
            if (value.isEmpty())
                sqlite3_bind_null(s, 3);
            else
                bindBytes(s, 3, keys_.nameTag(value));
        }
    }
    const int rc = sqlite3_step(s);
    invalidate();
    if (rc != SQLITE_DONE) {
        if ((rc & 0xff) == SQLITE_CONSTRAINT)
            return fail(StoreStatus::InvalidArgument, QStringLiteral("another record has this name"));
        return fail(StoreStatus::IoError, QStringLiteral("cannot write"));
    }
    return true;
}

bool StoreDatabase::write(
    const std::vector<std::pair<Field, std::variant<QByteArray, std::function<std::optional<QByteArray>()>>>> &writes)
{
    if (cur_ < 0)
        return fail(StoreStatus::InvalidArgument, QStringLiteral("no current record"));
    const auto uid = uidOf(cur_);
    if (!uid)
        return fail(StoreStatus::Corrupt, QStringLiteral("current record vanished"));
    const QByteArray id = *uid;
    if (!beginWrite())
        return false;
    bool ok = true;
    for (const auto &[field, v] : writes) {
        std::optional<QByteArray> value;
        if (const auto *bytes = std::get_if<QByteArray>(&v))
            value = *bytes;
        else if (const auto &routine = std::get<1>(v))
            value = routine();
        if (!value) {
            ok = fail(StoreStatus::InvalidArgument, QStringLiteral("no value to write"));
            break;
        }
        if (field == Field::fn && cur_ == firstSeq_ && !value->isEmpty()) {
            ok = fail(StoreStatus::InvalidArgument, QStringLiteral("the account record has no name"));
            break;
        }
        if (!writeOne(id, field, *value)) {
            ok = false;
            break;
        }
    }
    return endWrite(ok) && ok;
}

bool StoreDatabase::addBlank()
{
    if (!beginWrite())
        return false;
    sqlite3_stmt *s = stmt("INSERT INTO main.records(uid) VALUES(?1)");
    bool ok = s != nullptr;
    if (ok) {
        Reset r{s};
        QByteArray uid(kUidBytes, Qt::Uninitialized);
        randombytes_buf(uid.data(), kUidBytes);
        bindBytes(s, 1, uid);
        ok = sqlite3_step(s) == SQLITE_DONE;
        invalidate();
        if (ok)
            cur_ = sqlite3_last_insert_rowid(db_);
    }
    if (!ok)
        fail(StoreStatus::IoError, QStringLiteral("cannot append a record"));
    return endWrite(ok) && ok;
}

bool StoreDatabase::markCurrent()
{
    if (cur_ < 0)
        return fail(StoreStatus::InvalidArgument, QStringLiteral("no current record"));
    if (cur_ == firstSeq_)
        return fail(StoreStatus::InvalidArgument, QStringLiteral("the account record cannot be marked"));
    if (!beginWrite())
        return false;
    sqlite3_stmt *s = stmt("UPDATE main.records SET deleted=?2 WHERE seq=?1");
    bool ok = s != nullptr;
    if (ok) {
        Reset r{s};
        sqlite3_bind_int64(s, 1, cur_);
        sqlite3_bind_int(s, 2, 1);
        ok = sqlite3_step(s) == SQLITE_DONE;
        invalidate();
    }
    if (!ok)
        fail(StoreStatus::IoError, QStringLiteral("cannot mark"));
    return endWrite(ok) && ok;
}

bool StoreDatabase::setMarkWhere(const std::function<bool(PrivateStore &)> &cond, bool mark)
{
    if (!cond)
        return false;
    const auto seqs = allSeqs();
    if (!seqs)
        return fail(StoreStatus::IoError, QStringLiteral("cannot list records"));
    const int64_t saved = cur_;
    if (!beginWrite())
        return false;
    bool ok = true;
    for (int64_t seq : *seqs) {
        cur_ = seq;
        if (!cond(*owner_))
            continue;
        if (mark && seq == firstSeq_)
            continue; // the account record never goes to the bin
        sqlite3_stmt *s = stmt("UPDATE main.records SET deleted=?2 WHERE seq=?1");
        if (!s) {
            ok = false;
            break;
        }
        Reset r{s};
        sqlite3_bind_int64(s, 1, seq);
        sqlite3_bind_int(s, 2, mark ? 1 : 0);
        const int rc = sqlite3_step(s);
        invalidate();
        if (rc != SQLITE_DONE) {
            ok = false;
            break;
        }
    }
    cur_ = saved;
    if (!ok)
        fail(StoreStatus::IoError, QStringLiteral("cannot change marks"));
    const bool committed = endWrite(ok) && ok;
    cur_ = saved;
    return committed;
}

bool StoreDatabase::pack()
{
    if (!beginWrite())
        return false;
    sqlite3_stmt *a = stmt("DELETE FROM edt.words WHERE uid IN "
                           "(SELECT uid FROM main.records WHERE deleted<>0 AND seq<>?1)");
    sqlite3_stmt *b = stmt("DELETE FROM main.records WHERE deleted<>0 AND seq<>?1");
    bool ok = a && b;
    if (ok) {
        Reset ra{a}, rb{b};
        sqlite3_bind_int64(a, 1, firstSeq_);
        sqlite3_bind_int64(b, 1, firstSeq_);
        ok = sqlite3_step(a) == SQLITE_DONE && sqlite3_step(b) == SQLITE_DONE;
    }
    invalidate();
    if (!ok)
        fail(StoreStatus::IoError, QStringLiteral("cannot pack"));
    const bool committed = endWrite(ok) && ok;
    cur_ = firstSeq_;
    return committed;
}

// ---- checks -------------------------------------------------------------------------------

StoreStatus StoreDatabase::quickCheck(QString *detail)
{
    for (const char *sql : {"PRAGMA main.quick_check", "PRAGMA edt.quick_check"}) {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK) {
            sqlite3_finalize(s);
            return StoreStatus::IoError;
        }
        QByteArray all;
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            all += columnBytes(s, 0) + '\n';
        sqlite3_finalize(s);
        if (rc != SQLITE_DONE || all != "ok\n") {
            if (detail)
                *detail = QString::fromUtf8(all.left(500));
            return StoreStatus::Corrupt;
        }
    }
    return StoreStatus::Ok;
}

StoreStatus StoreDatabase::integrity(QString *detail)
{
    auto bad = [&](StoreStatus st, const QString &why) {
        if (detail)
            *detail = why;
        return st;
    };
    if (!db_)
        return bad(StoreStatus::InvalidArgument, QStringLiteral("not open"));
    for (const char *sql : {"PRAGMA main.integrity_check", "PRAGMA edt.integrity_check"}) {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK) {
            sqlite3_finalize(s);
            return bad(StoreStatus::IoError, QStringLiteral("cannot run the integrity check"));
        }
        QByteArray all;
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            all += columnBytes(s, 0) + '\n';
        sqlite3_finalize(s);
        if (rc != SQLITE_DONE || all != "ok\n")
            return bad(StoreStatus::Corrupt, QString::fromUtf8(all.left(500)));
    }
    const auto gen = metaValue("SELECT value FROM main.meta WHERE key=?1", "generation");
    const auto egen = metaValue("SELECT value FROM edt.meta WHERE key=?1", "generation");
    const auto pair = metaValue("SELECT value FROM main.meta WHERE key=?1", "pair");
    const auto epair = metaValue("SELECT value FROM edt.meta WHERE key=?1", "pair");
    if (!gen || !egen || *gen != *egen || !pair || !epair || *pair != *epair)
        return bad(StoreStatus::NotAPair, QStringLiteral("pair marks differ"));

    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db_,
                       "SELECT seq, uid, deleted, user, password, bz, fn, time, fn_tag FROM main.records "
                       "ORDER BY seq",
                       -1, &s, nullptr);
    if (!s)
        return bad(StoreStatus::IoError, QStringLiteral("cannot list records"));
    StoreStatus result = StoreStatus::Ok;
    QString why;
    bool firstRow = true;
    int rc;
    while (result == StoreStatus::Ok && (rc = sqlite3_step(s)) == SQLITE_ROW) {
        const int64_t seq = sqlite3_column_int64(s, 0);
        const QByteArray uid = columnBytes(s, 1);
        if (uid.size() != static_cast<qsizetype>(kUidBytes)) {
            result = StoreStatus::Corrupt;
            why = QStringLiteral("record %1: bad identity").arg(seq);
            break;
        }
        QByteArray fnPlain;
        const Field cols[] = {Field::user, Field::password, Field::bz, Field::fn, Field::time};
        for (int i = 0; i < 5; ++i) {
            if (sqlite3_column_type(s, 3 + i) == SQLITE_NULL)
                continue;
            const auto v = keys_.open(columnBytes(s, 3 + i), valueAd(uid, cols[i]));
            if (!v) {
                result = StoreStatus::Corrupt;
                why = QStringLiteral("record %1: field %2 fails its seal").arg(seq).arg(fieldName(cols[i]));
                break;
            }
            if (cols[i] == Field::fn)
                fnPlain = *v;
        }
        if (result != StoreStatus::Ok)
            break;
        const bool tagNull = sqlite3_column_type(s, 8) == SQLITE_NULL;
        if (fnPlain.isEmpty() ? !tagNull : (tagNull || columnBytes(s, 8) != keys_.nameTag(fnPlain))) {
            result = StoreStatus::Corrupt;
            why = QStringLiteral("record %1: name tag does not match").arg(seq);
        }
        if (firstRow && (sqlite3_column_int(s, 2) != 0 || !fnPlain.isEmpty())) {
            result = StoreStatus::Corrupt;
            why = QStringLiteral("account record damaged");
        }
        firstRow = false;
    }
    sqlite3_finalize(s);
    if (result != StoreStatus::Ok)
        return bad(result, why);
    if (firstRow)
        return bad(StoreStatus::Corrupt, QStringLiteral("account record missing"));

    sqlite3_prepare_v2(db_,
                       "SELECT w.uid, w.data, r.seq FROM edt.words w LEFT JOIN main.records r ON r.uid=w.uid",
                       -1, &s, nullptr);
    if (!s)
        return bad(StoreStatus::IoError, QStringLiteral("cannot list long values"));
    while (result == StoreStatus::Ok && (rc = sqlite3_step(s)) == SQLITE_ROW) {
        const QByteArray uid = columnBytes(s, 0);
        if (sqlite3_column_type(s, 2) == SQLITE_NULL) {
            result = StoreStatus::Corrupt;
            why = QStringLiteral("a long value belongs to no record");
        } else if (!keys_.open(columnBytes(s, 1), valueAd(uid, Field::word))) {
            result = StoreStatus::Corrupt;
            why = QStringLiteral("record %1: long value fails its seal").arg(sqlite3_column_int64(s, 2));
        }
    }
    sqlite3_finalize(s);
    return result == StoreStatus::Ok ? StoreStatus::Ok : bad(result, why);
}

} // namespace yz
