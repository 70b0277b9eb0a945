#include "store/storedatabase.h"

#include "store/passwordform.h"
#include "store/privatestore.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace yz {

using namespace storeformat;

const QByteArray kKeyCheckPlain("yz-store key check v1");

namespace {

constexpr const char kKdfContext[crypto_kdf_CONTEXTBYTES + 1] = "yzstore1";
constexpr size_t kSealOverhead = kNonceBytes + crypto_aead_xchacha20poly1305_ietf_ABYTES;

// Every query that reads whole records names the columns in this order, so that
// recordBytes() can take them from any of them.
#define YZ_RECORD_COLUMNS "seq, uid, deleted, user, password, bz, fn, time, fn_tag, word_nonce, tag"
// A version 1 store has neither of the last two columns.
#define YZ_RECORD_COLUMNS_V1 "seq, uid, deleted, user, password, bz, fn, time, fn_tag, NULL, NULL"
constexpr int kTagColumn = 10;

const char *recordsSql(int version, bool from, bool inclusive)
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

QByteArray columnBytes(sqlite3_stmt *s, int col)
{
    const void *p = sqlite3_column_blob(s, col);
    const int n = sqlite3_column_bytes(s, col);
    return p ? QByteArray(static_cast<const char *>(p), n) : QByteArray();
}

ByteSpan columnSpan(sqlite3_stmt *s, int col)
{
    ByteSpan out;
    out.type = sqlite3_column_type(s, col);
    if (out.type == SQLITE_NULL)
        return out;
    out.data = static_cast<const unsigned char *>(sqlite3_column_blob(s, col));
    out.size = static_cast<size_t>(sqlite3_column_bytes(s, col));
    return out;
}

ByteSpan spanOf(const QByteArray &b, int type)
{
    ByteSpan out;
    out.type = type;
    if (type != SQLITE_NULL) {
        out.data = reinterpret_cast<const unsigned char *>(b.constData());
        out.size = static_cast<size_t>(b.size());
    }
    return out;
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

// A statement of our own, finalised when it goes.
struct Statement {
    sqlite3_stmt *s = nullptr;
    Statement(sqlite3 *db, const char *sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Statement() { sqlite3_finalize(s); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    explicit operator bool() const { return s != nullptr; }
};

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

// The additional data of a value, "yz1:" uid ':' field, built on the stack: it is made for
// every value read.
size_t valueAdInto(unsigned char *out, const unsigned char *uid, size_t uidSize, Field f)
{
    size_t n = 0;
    std::memcpy(out, "yz1:", 4);
    n += 4;
    std::memcpy(out + n, uid, uidSize);
    n += uidSize;
    out[n++] = ':';
    const char *name = fieldName(f);
    const size_t len = std::strlen(name);
    std::memcpy(out + n, name, len);
    return n + len;
}

constexpr size_t kMaxAdBytes = 4 + kUidBytes + 1 + 8;

// The bytes a record tag covers, in one fixed layout: every part with its storage class and
// length, so that no two different records give the same bytes.
class TagInput {
public:
    void byte(unsigned v) { buf_[n_++] = static_cast<unsigned char>(v); }
    void int64(int64_t v)
    {
        for (int i = 0; i < 8; ++i)
            byte(static_cast<unsigned>(static_cast<uint64_t>(v) >> (8 * i)) & 0xff);
    }
    // At most keep bytes of the span: a sealed value is identified by its random nonce, the
    // rest of it is covered by its own seal.
    void span(const ByteSpan &s, size_t keep)
    {
        byte(static_cast<unsigned>(s.type));
        if (s.type == SQLITE_NULL)
            return;
        int64(static_cast<int64_t>(s.size));
        const size_t n = std::min(s.size, keep);
        if (n)
            std::memcpy(buf_ + n_, s.data, n);
        n_ += n;
    }
    const unsigned char *data() const { return buf_; }
    size_t size() const { return n_; }

private:
    unsigned char buf_[512];
    size_t n_ = 0;
};

} // namespace

// ---- manifest -----------------------------------------------------------------------------

void Manifest::add(const unsigned char *tag)
{
    for (size_t i = 0; i < sum.size(); ++i)
        sum[i] ^= tag[i];
}

QByteArray Manifest::encode() const
{
    QByteArray out("yzm2");
    for (int64_t v : {generation, records, words})
        for (int i = 0; i < 8; ++i)
            out += static_cast<char>(static_cast<uint64_t>(v) >> (8 * i));
    out.append(reinterpret_cast<const char *>(sum.data()), static_cast<qsizetype>(sum.size()));
    return out;
}

std::optional<Manifest> Manifest::decode(const QByteArray &bytes)
{
    if (bytes.size() != static_cast<qsizetype>(4 + 24 + kTagBytes) || !bytes.startsWith("yzm2"))
        return std::nullopt;
    Manifest m;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData()) + 4;
    for (int64_t *v : {&m.generation, &m.records, &m.words}) {
        uint64_t x = 0;
        for (int i = 0; i < 8; ++i)
            x |= static_cast<uint64_t>(p[i]) << (8 * i);
        *v = static_cast<int64_t>(x);
        p += 8;
    }
    std::memcpy(m.sum.data(), p, kTagBytes);
    return m;
}

// ---- keys ---------------------------------------------------------------------------------

StoreKeys::StoreKeys() : valueKey_(nullptr), nameKey_(nullptr), tagKey_(nullptr)
{
    ensureSodium();
    // sodium_malloc needs the library initialised first.
    valueKey_ = static_cast<unsigned char *>(sodium_malloc(crypto_aead_xchacha20poly1305_ietf_KEYBYTES));
    nameKey_ = static_cast<unsigned char *>(sodium_malloc(crypto_generichash_KEYBYTES));
    tagKey_ = static_cast<unsigned char *>(sodium_malloc(crypto_shorthash_siphashx24_KEYBYTES));
    if (valueKey_)
        sodium_memzero(valueKey_, crypto_aead_xchacha20poly1305_ietf_KEYBYTES);
    if (nameKey_)
        sodium_memzero(nameKey_, crypto_generichash_KEYBYTES);
    if (tagKey_)
        sodium_memzero(tagKey_, crypto_shorthash_siphashx24_KEYBYTES);
}

StoreKeys::~StoreKeys()
{
    sodium_free(valueKey_);
    sodium_free(nameKey_);
    sodium_free(tagKey_);
}

bool StoreKeys::derive(const QByteArray &password, const QByteArray &salt, const KdfCost &cost)
{
    if (!ensureSodium() || !valueKey_ || !nameKey_ || !tagKey_ || salt.size() != crypto_pwhash_SALTBYTES)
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
    ok = ok
         && crypto_kdf_derive_from_key(tagKey_, crypto_shorthash_siphashx24_KEYBYTES, 3, kKdfContext, master) == 0;
    sodium_free(master);
    return ok;
}

QByteArray StoreKeys::seal(const QByteArray &plain, const QByteArray &ad) const
{
    constexpr size_t nb = kNonceBytes;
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

std::optional<QByteArray> StoreKeys::open(const unsigned char *sealed, size_t size, const unsigned char *ad,
                                          size_t adSize) const
{
    if (!sealed || size < kSealOverhead)
        return std::nullopt;
    QByteArray out(static_cast<qsizetype>(size - kSealOverhead), Qt::Uninitialized);
    unsigned long long mlen = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char *>(out.data()), &mlen, nullptr,
                                                   sealed + kNonceBytes,
                                                   static_cast<unsigned long long>(size - kNonceBytes), ad,
                                                   static_cast<unsigned long long>(adSize), sealed, valueKey_)
        != 0)
        return std::nullopt;
    return out;
}

std::optional<QByteArray> StoreKeys::open(const QByteArray &sealed, const QByteArray &ad) const
{
    return open(reinterpret_cast<const unsigned char *>(sealed.constData()), static_cast<size_t>(sealed.size()),
                reinterpret_cast<const unsigned char *>(ad.constData()), static_cast<size_t>(ad.size()));
}

QByteArray StoreKeys::nameTag(const QByteArray &name) const
{
    QByteArray out(crypto_generichash_BYTES, Qt::Uninitialized);
    crypto_generichash(reinterpret_cast<unsigned char *>(out.data()), crypto_generichash_BYTES,
                       reinterpret_cast<const unsigned char *>(name.constData()),
                       static_cast<unsigned long long>(name.size()), nameKey_, crypto_generichash_KEYBYTES);
    return out;
}

void StoreKeys::recordTag(const RecordBytes &r, unsigned char *out) const
{
    TagInput in;
    for (char c : {'y', 'z', '2', 'r'})
        in.byte(static_cast<unsigned char>(c));
    in.int64(r.seq);
    in.byte(r.account ? 1 : 0);
    in.byte(static_cast<unsigned>(r.deletedType));
    in.int64(r.deleted);
    in.span(r.uid, 32);
    for (const ByteSpan &v : r.sealed)
        in.span(v, kNonceBytes);
    in.span(r.fnTag, 32);
    in.span(r.wordNonce, kNonceBytes);
    crypto_shorthash_siphashx24(out, in.data(), in.size(), tagKey_);
}

bool StoreKeys::sameTag(const unsigned char *a, const unsigned char *b)
{
    return crypto_verify_16(a, b) == 0;
}

QByteArray valueAd(const QByteArray &uid, Field f)
{
    return QByteArray("yz1:") + uid + ':' + fieldName(f);
}

QByteArray checkAd(const QByteArray &pair, int version)
{
    return (version >= 2 ? QByteArray("yz2:check:") : QByteArray("yz1:check:")) + pair;
}

QByteArray manifestAd(const QByteArray &pair)
{
    return QByteArray("yz2:manifest:") + pair;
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
    saved_.clear();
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
    Statement q(db_, sql);
    if (!q)
        return statusOfError(sqlite3_extended_errcode(db_));
    std::vector<std::pair<QString, QString>> got;
    int rc;
    while ((rc = sqlite3_step(q.s)) == SQLITE_ROW)
        got.emplace_back(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q.s, 0))),
                         QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q.s, 1))));
    if (rc != SQLITE_DONE)
        return statusOfError(sqlite3_extended_errcode(db_));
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
    // Lists walk every record: keep the records' pages (about 300 bytes a record) in memory
    // rather than asking the system for them on each walk.
    exec("PRAGMA main.cache_size=-16384");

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
    if (format && *format == kMainFormat && eformat && *eformat == kCompanionFormat)
        version_ = 2;
    else if (format && *format == kMainFormatV1 && eformat && *eformat == kCompanionFormatV1)
        version_ = 1;
    else
        return failWith(StoreStatus::NotAStore, QStringLiteral("unknown store format"));
    const auto pair = metaValue(mainMeta, "pair");
    const auto epair = metaValue(edtMeta, "pair");
    const auto gen = metaValue(mainMeta, "generation");
    const auto egen = metaValue(edtMeta, "generation");
    if (!pair || !epair || !gen || !egen || pair->size() != static_cast<qsizetype>(kPairBytes) || *pair != *epair
        || *gen != *egen)
        return failWith(StoreStatus::NotAPair, QStringLiteral("main file and companion do not belong together"));
    pair_ = *pair;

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
    const auto opened = keys_.open(*check, checkAd(*pair, version_));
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

    if (version_ == 1 && !ro) {
        st = upgradeFromV1(*pair);
        if (st != StoreStatus::Ok)
            return failWith(st, error_.isEmpty() ? QStringLiteral("the store cannot be upgraded") : error_);
    } else if (version_ == 2) {
        const auto generation = metaValue(mainMeta, "generation");
        if (!loadManifest(*pair, generation ? generation->toLongLong() : -1))
            return failWith(StoreStatus::Corrupt, QStringLiteral("the store's manifest is missing or damaged"));
        QString why;
        st = checkRecords(false, false, &why);
        if (st != StoreStatus::Ok)
            return failWith(st, why);
    }

    // The account record must hold its three values: a missing one is damage, never an
    // empty account.
    cur_ = firstSeq_;
    const CachedRow *account = rowAt(firstSeq_);
    if (!account || account->damaged || (account->present & 0x7) != 0x7 || !read(Field::bz) || !read(Field::user)
        || !read(Field::password))
        return failWith(StoreStatus::Corrupt, QStringLiteral("account record unreadable"));
    error_.clear();
    return StoreStatus::Ok;
}

bool StoreDatabase::loadManifest(const QByteArray &pair, int64_t generation)
{
    const auto sealed = metaValue("SELECT value FROM main.meta WHERE key=?1", "manifest");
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

// ---- record tags --------------------------------------------------------------------------

RecordBytes StoreDatabase::recordBytes(sqlite3_stmt *s, int c) const
{
    RecordBytes r;
    r.seq = sqlite3_column_int64(s, c);
    r.account = r.seq == firstSeq_;
    r.uid = columnSpan(s, c + 1);
    r.deletedType = sqlite3_column_type(s, c + 2);
    r.deleted = sqlite3_column_int64(s, c + 2);
    for (int i = 0; i < 5; ++i)
        r.sealed[static_cast<size_t>(i)] = columnSpan(s, c + 3 + i);
    r.fnTag = columnSpan(s, c + 8);
    r.wordNonce = columnSpan(s, c + 9);
    return r;
}

RecordBytes StoreDatabase::recordBytes(const OwnedRecord &o) const
{
    RecordBytes r;
    r.seq = o.seq;
    r.account = o.seq == firstSeq_;
    r.uid = spanOf(o.uid, SQLITE_BLOB);
    r.deletedType = o.deletedType;
    r.deleted = o.deleted;
    for (size_t i = 0; i < 5; ++i)
        r.sealed[i] = spanOf(o.sealed[i], o.sealedType[i]);
    r.fnTag = spanOf(o.fnTag, o.fnTagType);
    r.wordNonce = spanOf(o.wordNonce, o.wordNonceType);
    return r;
}

std::optional<StoreDatabase::OwnedRecord> StoreDatabase::loadRecord(int64_t seq)
{
    sqlite3_stmt *s = stmt("SELECT " YZ_RECORD_COLUMNS " FROM main.records WHERE seq=?1");
    if (!s) {
        fail(StoreStatus::IoError, QStringLiteral("cannot read"));
        return std::nullopt;
    }
    Reset r{s};
    sqlite3_bind_int64(s, 1, seq);
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW) {
        fail(rc == SQLITE_DONE ? StoreStatus::Corrupt : StoreStatus::IoError, QStringLiteral("record not readable"));
        return std::nullopt;
    }
    OwnedRecord o;
    o.seq = sqlite3_column_int64(s, 0);
    o.uid = columnBytes(s, 1);
    o.deletedType = sqlite3_column_type(s, 2);
    o.deleted = sqlite3_column_int64(s, 2);
    for (size_t i = 0; i < 5; ++i) {
        o.sealedType[i] = sqlite3_column_type(s, 3 + static_cast<int>(i));
        o.sealed[i] = columnBytes(s, 3 + static_cast<int>(i));
    }
    o.fnTagType = sqlite3_column_type(s, 8);
    o.fnTag = columnBytes(s, 8);
    o.wordNonceType = sqlite3_column_type(s, 9);
    o.wordNonce = columnBytes(s, 9);
    o.tagType = sqlite3_column_type(s, kTagColumn);
    o.tag = columnBytes(s, kTagColumn);
    return o;
}

std::optional<StoreDatabase::OwnedRecord> StoreDatabase::checkedRecord(int64_t seq)
{
    auto o = loadRecord(seq);
    if (!o)
        return std::nullopt;
    unsigned char tag[kTagBytes];
    keys_.recordTag(recordBytes(*o), tag);
    if (o->uid.size() != static_cast<qsizetype>(kUidBytes) || o->tagType != SQLITE_BLOB
        || o->tag.size() != static_cast<qsizetype>(kTagBytes) || !StoreKeys::sameTag(tag, reinterpret_cast<const unsigned char *>(o->tag.constData()))) {
        fail(StoreStatus::Corrupt, QStringLiteral("record %1 is damaged").arg(seq));
        return std::nullopt;
    }
    return o;
}

bool StoreDatabase::retag(int64_t seq, const QByteArray &oldTag)
{
    const auto o = loadRecord(seq);
    if (!o)
        return false;
    QByteArray tag(static_cast<qsizetype>(kTagBytes), Qt::Uninitialized);
    keys_.recordTag(recordBytes(*o), reinterpret_cast<unsigned char *>(tag.data()));
    sqlite3_stmt *s = stmt("UPDATE main.records SET tag=?1 WHERE seq=?2");
    if (!s)
        return fail(StoreStatus::IoError, QStringLiteral("cannot write"));
    Reset r{s};
    bindBytes(s, 1, tag);
    sqlite3_bind_int64(s, 2, seq);
    if (sqlite3_step(s) != SQLITE_DONE)
        return fail(StoreStatus::IoError, QStringLiteral("cannot write"));
    if (oldTag.size() == static_cast<qsizetype>(kTagBytes))
        manifest_.add(reinterpret_cast<const unsigned char *>(oldTag.constData()));
    manifest_.add(reinterpret_cast<const unsigned char *>(tag.constData()));
    invalidate();
    return true;
}

// ---- checks -------------------------------------------------------------------------------

StoreStatus StoreDatabase::sqliteCheck(Check how, QString *detail)
{
    const char *sqls[2] = {"PRAGMA main.quick_check", "PRAGMA edt.quick_check"};
    if (how == Check::SqliteFull) {
        sqls[0] = "PRAGMA main.integrity_check";
        sqls[1] = "PRAGMA edt.integrity_check";
    }
    for (const char *sql : sqls) {
        Statement q(db_, sql);
        if (!q) {
            if (detail)
                *detail = QStringLiteral("cannot run SQLite's check");
            return StoreStatus::IoError;
        }
        QByteArray all;
        int rc;
        while ((rc = sqlite3_step(q.s)) == SQLITE_ROW)
            all += columnBytes(q.s, 0) + '\n';
        if (rc != SQLITE_DONE || all != "ok\n") {
            if (detail)
                *detail = QString::fromUtf8(all.left(500));
            return rc == SQLITE_DONE || (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB
                       ? StoreStatus::Corrupt
                       : StoreStatus::IoError;
        }
    }
    return StoreStatus::Ok;
}

// Walks every record and every long value. Always: record tags, counts and the manifest sum
// (version 2), the account record's place, and that each long value belongs to its record and
// is the very value the record names. On request: every short value opened, every long value
// opened.
StoreStatus StoreDatabase::checkRecords(bool openShortValues, bool openLongValues, QString *detail)
{
    auto bad = [&](StoreStatus st, const QString &why) {
        if (detail)
            *detail = why;
        return st;
    };
    const bool tagged = version_ >= 2;
    Statement q(db_, recordsSql(version_, false, false));
    if (!q)
        return bad(StoreStatus::IoError, QStringLiteral("cannot list records"));
    std::unordered_map<QByteArray, QByteArray> wordOf; // uid -> nonce of its long value
    Manifest sum;
    bool firstRow = true;
    int rc;
    unsigned char ad[kMaxAdBytes];
    while ((rc = sqlite3_step(q.s)) == SQLITE_ROW) {
        const RecordBytes r = recordBytes(q.s, 0);
        if (r.uid.type != SQLITE_BLOB || r.uid.size != kUidBytes)
            return bad(StoreStatus::Corrupt, QStringLiteral("record %1: bad identity").arg(r.seq));
        if (tagged) {
            const ByteSpan stored = columnSpan(q.s, kTagColumn);
            unsigned char tag[kTagBytes];
            keys_.recordTag(r, tag);
            if (stored.type != SQLITE_BLOB || stored.size != kTagBytes
                || !StoreKeys::sameTag(tag, stored.data))
                return bad(StoreStatus::Corrupt, QStringLiteral("record %1 is damaged").arg(r.seq));
            sum.add(tag);
        }
        ++sum.records;
        if (firstRow) {
            const bool accountWhole = r.sealed[0].type != SQLITE_NULL && r.sealed[1].type != SQLITE_NULL
                                      && r.sealed[2].type != SQLITE_NULL;
            if (r.deleted != 0 || r.sealed[3].type != SQLITE_NULL || r.fnTag.type != SQLITE_NULL || !accountWhole)
                return bad(StoreStatus::Corrupt, QStringLiteral("account record damaged"));
        }
        firstRow = false;
        if (tagged && r.wordNonce.type != SQLITE_NULL)
            wordOf.emplace(QByteArray(reinterpret_cast<const char *>(r.uid.data), static_cast<qsizetype>(r.uid.size)),
                           QByteArray(reinterpret_cast<const char *>(r.wordNonce.data),
                                      static_cast<qsizetype>(r.wordNonce.size)));
        if (!openShortValues)
            continue;
        const Field cols[] = {Field::user, Field::password, Field::bz, Field::fn, Field::time};
        QByteArray fnPlain;
        for (size_t i = 0; i < 5; ++i) {
            const ByteSpan &v = r.sealed[i];
            if (v.type == SQLITE_NULL)
                continue;
            const size_t adSize = valueAdInto(ad, r.uid.data, r.uid.size, cols[i]);
            const auto plain = v.type == SQLITE_BLOB ? keys_.open(v.data, v.size, ad, adSize) : std::nullopt;
            if (!plain)
                return bad(StoreStatus::Corrupt,
                           QStringLiteral("record %1: field %2 fails its seal").arg(r.seq).arg(fieldName(cols[i])));
            if (cols[i] == Field::fn)
                fnPlain = *plain;
        }
        const bool tagNull = r.fnTag.type == SQLITE_NULL;
        const QByteArray fnTag = tagNull ? QByteArray()
                                         : QByteArray(reinterpret_cast<const char *>(r.fnTag.data),
                                                      static_cast<qsizetype>(r.fnTag.size));
        if (fnPlain.isEmpty() ? !tagNull : (tagNull || fnTag != keys_.nameTag(fnPlain)))
            return bad(StoreStatus::Corrupt, QStringLiteral("record %1: name tag does not match").arg(r.seq));
    }
    if (rc != SQLITE_DONE)
        return bad(statusOfError(rc), QStringLiteral("cannot list records"));
    if (firstRow)
        return bad(StoreStatus::Corrupt, QStringLiteral("account record missing"));

    // Long values: each belongs to a record, and (version 2) is the one its record names.
    // The nonce is read alone through incremental I/O, so a large store is not read whole.
    Statement w(db_, "SELECT w.rowid, w.uid, typeof(w.data), r.seq FROM edt.words w "
                     "LEFT JOIN main.records r ON r.uid=w.uid");
    if (!w)
        return bad(StoreStatus::IoError, QStringLiteral("cannot list long values"));
    sqlite3_blob *blob = nullptr;
    int64_t words = 0;
    StoreStatus result = StoreStatus::Ok;
    QString why;
    while (result == StoreStatus::Ok && (rc = sqlite3_step(w.s)) == SQLITE_ROW) {
        ++words;
        const int64_t rowid = sqlite3_column_int64(w.s, 0);
        const QByteArray uid = columnBytes(w.s, 1);
        const bool isBlob = qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(w.s, 2)), "blob") == 0;
        if (sqlite3_column_type(w.s, 3) == SQLITE_NULL) {
            result = StoreStatus::Corrupt;
            why = QStringLiteral("a long value belongs to no record");
            break;
        }
        const int64_t seq = sqlite3_column_int64(w.s, 3);
        if (!isBlob) {
            result = StoreStatus::Corrupt;
            why = QStringLiteral("record %1: long value damaged").arg(seq);
            break;
        }
        if (tagged) {
            const auto it = wordOf.find(uid);
            const int brc = blob ? sqlite3_blob_reopen(blob, rowid)
                                 : sqlite3_blob_open(db_, "edt", "words", "data", rowid, 0, &blob);
            unsigned char nonce[kNonceBytes];
            const bool nonceOk = brc == SQLITE_OK && sqlite3_blob_bytes(blob) >= static_cast<int>(kSealOverhead)
                                 && sqlite3_blob_read(blob, nonce, static_cast<int>(kNonceBytes), 0) == SQLITE_OK;
            if (it == wordOf.end() || !nonceOk || it->second.size() != static_cast<qsizetype>(kNonceBytes)
                || std::memcmp(it->second.constData(), nonce, kNonceBytes) != 0) {
                result = StoreStatus::Corrupt;
                why = QStringLiteral("record %1: long value is not the one the record names").arg(seq);
                break;
            }
        }
    }
    if (blob)
        sqlite3_blob_close(blob);
    if (result != StoreStatus::Ok)
        return bad(result, why);
    if (rc != SQLITE_DONE)
        return bad(statusOfError(rc), QStringLiteral("cannot list long values"));

    if (openLongValues) {
        Statement v(db_, "SELECT w.uid, w.data, r.seq FROM edt.words w JOIN main.records r ON r.uid=w.uid");
        if (!v)
            return bad(StoreStatus::IoError, QStringLiteral("cannot list long values"));
        while ((rc = sqlite3_step(v.s)) == SQLITE_ROW) {
            const ByteSpan uid = columnSpan(v.s, 0);
            const ByteSpan data = columnSpan(v.s, 1);
            if (uid.size != kUidBytes)
                return bad(StoreStatus::Corrupt, QStringLiteral("a long value has a bad identity"));
            const size_t adSize = valueAdInto(ad, uid.data, uid.size, Field::word);
            if (!keys_.open(data.data, data.size, ad, adSize))
                return bad(StoreStatus::Corrupt,
                           QStringLiteral("record %1: long value fails its seal").arg(sqlite3_column_int64(v.s, 2)));
        }
        if (rc != SQLITE_DONE)
            return bad(statusOfError(rc), QStringLiteral("cannot list long values"));
    }

    if (tagged) {
        sum.words = words;
        if (words != static_cast<int64_t>(wordOf.size()))
            return bad(StoreStatus::Corrupt, QStringLiteral("a long value is missing"));
        if (sum.records != manifest_.records || sum.words != manifest_.words
            || sodium_memcmp(sum.sum.data(), manifest_.sum.data(), kTagBytes) != 0)
            return bad(StoreStatus::Corrupt, QStringLiteral("records were removed or put back"));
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
    StoreStatus st = sqliteCheck(Check::SqliteFull, detail);
    if (st != StoreStatus::Ok)
        return st;
    const char *mainMeta = "SELECT value FROM main.meta WHERE key=?1";
    const char *edtMeta = "SELECT value FROM edt.meta WHERE key=?1";
    const auto gen = metaValue(mainMeta, "generation");
    const auto egen = metaValue(edtMeta, "generation");
    const auto pair = metaValue(mainMeta, "pair");
    const auto epair = metaValue(edtMeta, "pair");
    if (!gen || !egen || *gen != *egen || !pair || !epair || *pair != *epair)
        return bad(StoreStatus::NotAPair, QStringLiteral("pair marks differ"));
    if (version_ >= 2) {
        // The manifest on disk, not the one in memory: what the next open will see.
        const Manifest inMemory = manifest_;
        const bool manifestOk = loadManifest(*pair, gen->toLongLong());
        const bool same = manifestOk && manifest_.records == inMemory.records && manifest_.words == inMemory.words
                          && manifest_.sum == inMemory.sum;
        manifest_ = inMemory;
        if (!same)
            return bad(StoreStatus::Corrupt, QStringLiteral("the store's manifest is missing or damaged"));
    }
    return checkRecords(true, true, detail);
}

StoreStatus StoreDatabase::openCheck(QString *detail)
{
    if (!db_)
        return StoreStatus::InvalidArgument;
    const StoreStatus st = sqliteCheck(Check::SqliteQuick, detail);
    if (st != StoreStatus::Ok)
        return st;
    return checkRecords(true, false, detail);
}

// ---- upgrade ------------------------------------------------------------------------------

// Version 1 stores knew no tags: a value never written and a value removed looked the same.
// The upgrade checks the pair whole first, so that no damage is taken over as the new truth,
// then writes every tag and the manifest in one transaction.
StoreStatus StoreDatabase::upgradeFromV1(const QByteArray &pair)
{
    QString why;
    StoreStatus st = sqliteCheck(Check::SqliteFull, &why);
    if (st == StoreStatus::Ok)
        st = checkRecords(true, true, &why);
    if (st != StoreStatus::Ok) {
        error_ = why;
        return st;
    }
    if (!exec("BEGIN IMMEDIATE")) {
        error_ = QStringLiteral("cannot begin the upgrade");
        return StoreStatus::IoError;
    }
    bool ok = exec("ALTER TABLE main.records ADD COLUMN word_nonce BLOB")
              && exec("ALTER TABLE main.records ADD COLUMN tag BLOB")
              && exec("UPDATE main.records SET word_nonce=(SELECT substr(w.data, 1, 24) FROM edt.words w "
                      "WHERE w.uid=records.uid)");
    // Statements prepared before the schema change would see the old columns.
    for (auto &[sql, s] : stmts_)
        sqlite3_finalize(s);
    stmts_.clear();
    Manifest m;
    const auto seqs = ok ? allSeqs() : std::nullopt;
    ok = ok && seqs.has_value();
    if (ok) {
        manifest_ = Manifest{};
        for (int64_t seq : *seqs)
            if (!(ok = retag(seq, {})))
                break;
        m = manifest_;
        m.records = static_cast<int64_t>(seqs->size());
    }
    if (ok) {
        Statement c(db_, "SELECT count(*) FROM edt.words");
        ok = c && sqlite3_step(c.s) == SQLITE_ROW;
        if (ok)
            m.words = sqlite3_column_int64(c.s, 0);
    }
    const auto gen = ok ? metaValue("SELECT value FROM main.meta WHERE key=?1", "generation") : std::nullopt;
    ok = ok && gen.has_value();
    if (ok) {
        m.generation = gen->toLongLong() + 1;
        const QByteArray check = keys_.seal(kKeyCheckPlain, checkAd(pair, 2));
        const QByteArray sealedManifest = keys_.seal(m.encode(), manifestAd(pair));
        auto put = [&](const char *sql, const QByteArray &value) {
            Statement s(db_, sql);
            return s && bindBytes(s.s, 1, value) == SQLITE_OK && sqlite3_step(s.s) == SQLITE_DONE;
        };
        ok = put("UPDATE main.meta SET value=?1 WHERE key='check'", check)
             && put("INSERT INTO main.meta(key, value) VALUES('manifest', ?1)", sealedManifest)
             && exec("UPDATE main.meta SET value='yz-store-main-2' WHERE key='format'")
             && exec("UPDATE edt.meta SET value='yz-store-companion-2' WHERE key='format'")
             && exec("UPDATE main.meta SET value=value+1 WHERE key='generation'")
             && exec("UPDATE edt.meta SET value=value+1 WHERE key='generation'") && exec("COMMIT");
    }
    if (!ok) {
        error_ = QStringLiteral("the upgrade failed");
        if (db_ && sqlite3_errcode(db_) != SQLITE_OK)
            error_ += QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db_));
        if (!sqlite3_get_autocommit(db_))
            exec("ROLLBACK");
        invalidate();
        return StoreStatus::IoError;
    }
    manifest_ = m;
    version_ = 2;
    invalidate();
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
    batch_.clear();
    hint_ = 0;
    rowsReachEnd_ = false;
    cachedCount_ = -1;
}

bool StoreDatabase::loadRows(int64_t from, bool inclusive)
{
    constexpr int kBatch = 256;
    rows_.clear();
    batch_.clear();
    hint_ = 0;
    rowsReachEnd_ = false;
    sqlite3_stmt *s = stmt(recordsSql(version_, true, inclusive));
    if (!s)
        return false;
    Reset reset{s};
    sqlite3_bind_int64(s, 1, from);
    const bool tagged = version_ >= 2;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const RecordBytes r = recordBytes(s, 0);
        CachedRow row{r.seq, r.deleted != 0, false, {}, 0};
        if (tagged) {
            const ByteSpan stored = columnSpan(s, kTagColumn);
            unsigned char tag[kTagBytes];
            keys_.recordTag(r, tag);
            row.damaged = stored.type != SQLITE_BLOB || stored.size != kTagBytes || !StoreKeys::sameTag(tag, stored.data);
        }
        row.damaged = row.damaged || r.uid.type != SQLITE_BLOB || r.uid.size != kUidBytes;
        auto append = [&](const ByteSpan &b) {
            if (b.size)
                batch_.insert(batch_.end(), b.data, b.data + b.size);
        };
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
            row.present |= 1u << 5;
            append(r.wordNonce);
        }
        row.at[7] = static_cast<uint32_t>(batch_.size());
        rows_.push_back(row);
    }
    if (rc != SQLITE_DONE) {
        rows_.clear();
        batch_.clear();
        return false;
    }
    rowsReachEnd_ = rows_.size() < static_cast<size_t>(kBatch);
    return true;
}

QByteArray StoreDatabase::rowPart(const CachedRow &r, int part) const
{
    const uint32_t from = r.at[static_cast<size_t>(part)], to = r.at[static_cast<size_t>(part) + 1];
    return QByteArray(reinterpret_cast<const char *>(batch_.data()) + from, static_cast<qsizetype>(to - from));
}

const StoreDatabase::CachedRow *StoreDatabase::rowAt(int64_t seq)
{
    if (seq < 0)
        return nullptr;
    auto find = [&]() -> const CachedRow * {
        // A walk asks for the row after the last one found: try that before searching.
        for (size_t i : {hint_, hint_ + 1})
            if (i < rows_.size() && rows_[i].seq == seq) {
                hint_ = i;
                return &rows_[i];
            }
        auto it = std::lower_bound(rows_.begin(), rows_.end(), seq,
                                   [](const CachedRow &r, int64_t v) { return r.seq < v; });
        if (it == rows_.end() || it->seq != seq)
            return nullptr;
        hint_ = static_cast<size_t>(it - rows_.begin());
        return &*it;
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
    if (const CachedRow *row = rowAt(cur_)) {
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

QByteArray StoreDatabase::currentUid()
{
    const CachedRow *row = rowAt(cur_);
    return row ? rowPart(*row, 0) : QByteArray();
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
    const CachedRow *row = rowAt(cur_);
    if (!row) {
        fail(StoreStatus::Corrupt, QStringLiteral("current record vanished"));
        return std::nullopt;
    }
    if (row->damaged) {
        fail(StoreStatus::Corrupt, QStringLiteral("record %1 is damaged").arg(row->seq));
        return std::nullopt;
    }
    const unsigned char *uid = batch_.data() + row->at[0];
    unsigned char ad[kMaxAdBytes];
    const size_t adSize = valueAdInto(ad, uid, kUidBytes, f);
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
    if (version_ >= 2 && !named)
        return QByteArray(); // never written
    const QByteArray nonce = version_ >= 2 ? rowPart(*row, 6) : QByteArray();
    const QByteArray uidBytes = rowPart(*row, 0);
    sqlite3_stmt *s = stmt("SELECT data FROM edt.words WHERE uid=?1");
    if (!s) {
        fail(StoreStatus::IoError, QStringLiteral("cannot read"));
        return std::nullopt;
    }
    Reset r{s};
    bindBytes(s, 1, uidBytes);
    const int rc = sqlite3_step(s);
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
    auto plain = keys_.open(data.data, data.size, ad, adSize);
    if (!plain)
        fail(StoreStatus::Corrupt, QStringLiteral("a stored value failed its seal check"));
    return plain;
}

std::optional<bool> StoreDatabase::isDeleted()
{
    const CachedRow *row = rowAt(cur_);
    if (!row || row->damaged)
        return std::nullopt;
    return row->deleted;
}

// ---- writing ------------------------------------------------------------------------------

bool StoreDatabase::beginWrite()
{
    if (!db_)
        return false;
    if (version_ < 2)
        return fail(StoreStatus::InvalidArgument, QStringLiteral("the store is open read-only"));
    if (depth_ == 0) {
        if (!exec("BEGIN IMMEDIATE"))
            return fail(StoreStatus::IoError, QStringLiteral("cannot begin a transaction"));
    } else if (!exec("SAVEPOINT w")) {
        return fail(StoreStatus::IoError, QStringLiteral("cannot begin a savepoint"));
    }
    saved_.push_back({cur_, manifest_});
    ++depth_;
    return true;
}

bool StoreDatabase::endWrite(bool ok)
{
    if (!db_ || depth_ == 0)
        return false;
    --depth_;
    Saved back = saved_.back();
    saved_.pop_back();
    const bool txnAlive = !sqlite3_get_autocommit(db_);
    invalidate();
    auto undone = [&] {
        cur_ = back.pos;
        manifest_ = back.manifest;
        return false;
    };
    if (!txnAlive) {
        // SQLite already rolled everything back (I/O error, disk full): every level fails and
        // the position and manifest go back to where the outermost level began.
        if (!saved_.empty())
            back = saved_.front();
        saved_.clear();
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
        // was not copied together. The manifest is sealed with it.
        Manifest next = manifest_;
        next.generation = manifest_.generation + 1;
        const QByteArray sealed = keys_.seal(next.encode(), manifestAd(pair_));
        sqlite3_stmt *a = stmt("UPDATE main.meta SET value=?1 WHERE key='generation'");
        sqlite3_stmt *b = stmt("UPDATE edt.meta SET value=?1 WHERE key='generation'");
        sqlite3_stmt *m = stmt("UPDATE main.meta SET value=?1 WHERE key='manifest'");
        bool bumped = a && b && m;
        if (bumped) {
            Reset ra{a}, rb{b}, rm{m};
            sqlite3_bind_int64(a, 1, next.generation);
            sqlite3_bind_int64(b, 1, next.generation);
            bindBytes(m, 1, sealed);
            bumped = sqlite3_step(a) == SQLITE_DONE && sqlite3_changes(db_) == 1 && sqlite3_step(b) == SQLITE_DONE
                     && sqlite3_changes(db_) == 1 && sqlite3_step(m) == SQLITE_DONE && sqlite3_changes(db_) == 1;
        }
        if (bumped && exec("COMMIT")) {
            manifest_ = next;
            return true;
        }
        fail(StoreStatus::IoError, QStringLiteral("commit failed"));
    }
    if (!sqlite3_get_autocommit(db_))
        exec("ROLLBACK");
    return undone();
}

bool StoreDatabase::writeOne(const OwnedRecord &rec, Field f, const QByteArray &value)
{
    sqlite3_stmt *s = stmt(updateColumnSql(f));
    if (!s)
        return fail(StoreStatus::IoError, QStringLiteral("cannot write"));
    Reset r{s};
    const QByteArray sealed = keys_.seal(value, valueAd(rec.uid, f));
    // Too big for SQLite: the write fails rather than storing nothing.
    if (bindBytes(s, 1, sealed) != SQLITE_OK)
        return fail(StoreStatus::InvalidArgument, QStringLiteral("value too large"));
    if (f == Field::word) {
        bindBytes(s, 2, rec.uid);
    } else {
        sqlite3_bind_int64(s, 2, rec.seq);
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
    if (f != Field::word)
        return true;
    // The record names its long value by nonce, so an older one put back is noticed.
    sqlite3_stmt *n = stmt("UPDATE main.records SET word_nonce=?1 WHERE seq=?2");
    if (!n)
        return fail(StoreStatus::IoError, QStringLiteral("cannot write"));
    Reset rn{n};
    bindBytes(n, 1, sealed.left(static_cast<qsizetype>(kNonceBytes)));
    sqlite3_bind_int64(n, 2, rec.seq);
    if (sqlite3_step(n) != SQLITE_DONE)
        return fail(StoreStatus::IoError, QStringLiteral("cannot write"));
    return true;
}

bool StoreDatabase::write(
    const std::vector<std::pair<Field, std::variant<QByteArray, std::function<std::optional<QByteArray>()>>>> &writes)
{
    if (cur_ < 0)
        return fail(StoreStatus::InvalidArgument, QStringLiteral("no current record"));
    if (!beginWrite())
        return false;
    const auto rec = checkedRecord(cur_);
    bool ok = rec.has_value();
    const bool hadWord = rec && rec->wordNonceType != SQLITE_NULL;
    bool wroteWord = false;
    for (const auto &[field, v] : writes) {
        if (!ok)
            break;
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
        ok = writeOne(*rec, field, *value);
        wroteWord = wroteWord || (ok && field == Field::word);
    }
    if (ok)
        ok = retag(rec->seq, rec->tag);
    if (ok && wroteWord && !hadWord)
        ++manifest_.words;
    return endWrite(ok) && ok;
}

bool StoreDatabase::addBlank()
{
    if (!beginWrite())
        return false;
    sqlite3_stmt *s = stmt("INSERT INTO main.records(uid) VALUES(?1)");
    bool ok = s != nullptr;
    int64_t seq = -1;
    if (ok) {
        Reset r{s};
        QByteArray uid(kUidBytes, Qt::Uninitialized);
        randombytes_buf(uid.data(), kUidBytes);
        bindBytes(s, 1, uid);
        ok = sqlite3_step(s) == SQLITE_DONE;
        invalidate();
        if (ok)
            seq = sqlite3_last_insert_rowid(db_);
    }
    ok = ok && retag(seq, {});
    if (ok) {
        ++manifest_.records;
        cur_ = seq;
    } else {
        fail(StoreStatus::IoError, QStringLiteral("cannot append a record"));
    }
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
    const auto rec = checkedRecord(cur_);
    sqlite3_stmt *s = stmt("UPDATE main.records SET deleted=?2 WHERE seq=?1");
    bool ok = rec && s != nullptr;
    if (ok) {
        Reset r{s};
        sqlite3_bind_int64(s, 1, cur_);
        sqlite3_bind_int(s, 2, 1);
        ok = sqlite3_step(s) == SQLITE_DONE;
        invalidate();
        if (!ok)
            fail(StoreStatus::IoError, QStringLiteral("cannot mark"));
    }
    ok = ok && retag(rec->seq, rec->tag);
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
        const auto rec = checkedRecord(seq);
        sqlite3_stmt *s = stmt("UPDATE main.records SET deleted=?2 WHERE seq=?1");
        if (!rec || !s) {
            ok = false;
            break;
        }
        Reset r{s};
        sqlite3_bind_int64(s, 1, seq);
        sqlite3_bind_int(s, 2, mark ? 1 : 0);
        const int rc = sqlite3_step(s);
        invalidate();
        if (rc != SQLITE_DONE) {
            ok = fail(StoreStatus::IoError, QStringLiteral("cannot change marks"));
            break;
        }
        if (!(ok = retag(seq, rec->tag)))
            break;
    }
    cur_ = saved;
    const bool committed = endWrite(ok) && ok;
    cur_ = saved;
    return committed;
}

bool StoreDatabase::pack()
{
    if (!beginWrite())
        return false;
    bool ok = true;
    int64_t words = 0;
    {
        // Every record that goes is checked first: a damaged one is not thrown away unseen.
        sqlite3_stmt *q = stmt("SELECT seq FROM main.records WHERE deleted<>0 AND seq<>?1 ORDER BY seq");
        std::vector<int64_t> going;
        ok = q != nullptr;
        if (ok) {
            Reset r{q};
            sqlite3_bind_int64(q, 1, firstSeq_);
            int rc;
            while ((rc = sqlite3_step(q)) == SQLITE_ROW)
                going.push_back(sqlite3_column_int64(q, 0));
            ok = rc == SQLITE_DONE;
        }
        for (int64_t seq : going) {
            if (!ok)
                break;
            const auto rec = checkedRecord(seq);
            if (!(ok = rec.has_value()))
                break;
            manifest_.add(reinterpret_cast<const unsigned char *>(rec->tag.constData()));
            --manifest_.records;
            if (rec->wordNonceType != SQLITE_NULL) {
                --manifest_.words;
                ++words;
            }
        }
    }
    sqlite3_stmt *a = stmt("DELETE FROM edt.words WHERE uid IN "
                           "(SELECT uid FROM main.records WHERE deleted<>0 AND seq<>?1)");
    sqlite3_stmt *b = stmt("DELETE FROM main.records WHERE deleted<>0 AND seq<>?1");
    ok = ok && a && b;
    if (ok) {
        Reset ra{a}, rb{b};
        sqlite3_bind_int64(a, 1, firstSeq_);
        sqlite3_bind_int64(b, 1, firstSeq_);
        ok = sqlite3_step(a) == SQLITE_DONE && sqlite3_changes(db_) == words && sqlite3_step(b) == SQLITE_DONE;
        if (!ok)
            fail(StoreStatus::IoError, QStringLiteral("cannot pack"));
    }
    invalidate();
    const bool committed = endWrite(ok) && ok;
    cur_ = firstSeq_;
    return committed;
}

} // namespace yz
