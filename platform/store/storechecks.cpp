// StoreDatabase: record tags, the checks of the open, the start and the full integrity check,
// and the upgrade of first-format stores.
#include "store/storedatabase.h"

#include "store/passwordform.h"
#include "store/privatestore.h"
#include "store/storesql.h"

#include <QHash>

#include <unordered_map>

namespace yz {

using namespace storeformat;
using namespace storesql;

// ---- record tags --------------------------------------------------------------------------

RecordBytes StoreDatabase::recordBytes(sqlite3_stmt* s, int c) const
{
    // Builds a view of one result row whose columns start at c, in the order seq, uid, deleted,
    // the five sealed short values, the name tag and the word nonce. The account flag is true only
    // for the row whose seq equals firstSeq_, the lowest seq found at open, so that flag is one of
    // the inputs keys_.recordTag receives.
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

// Fills the same fields from a record already copied out of SQLite. The uid is always passed as a
// blob, and every other span keeps the storage class saved by loadRecord, so tags computed on both
// paths see the same inputs.
RecordBytes StoreDatabase::recordBytes(const OwnedRecord& o) const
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
    // Uses the cached statement from stmt(), and Reset restores it on every return. A step that
    // ends with no row means no record has this seq, which counts as Corrupt. Any other failure of
    // the step counts as IoError.
    sqlite3_stmt* s = stmt("SELECT " YZ_RECORD_COLUMNS " FROM main.records WHERE seq=?1");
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
    // Copies each value and its storage class into owned arrays, so the record stays usable after
    // the statement is reset. The stored tag is kept as well, for checkedRecord to compare.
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
    // Recomputes the tag from the fields just loaded. The record is accepted only if the uid has
    // kUidBytes, the stored tag is a blob of exactly kTagBytes, and the two tags are equal; any
    // other case fails as Corrupt.
    unsigned char tag[kTagBytes];
    keys_.recordTag(recordBytes(*o), tag);
    if (o->uid.size() != static_cast<qsizetype>(kUidBytes) || o->tagType != SQLITE_BLOB
        || o->tag.size() != static_cast<qsizetype>(kTagBytes)
        || !StoreKeys::sameTag(tag, reinterpret_cast<const unsigned char*>(o->tag.constData()))) {
        fail(StoreStatus::Corrupt, QStringLiteral("record %1 is damaged").arg(seq));
        return std::nullopt;
    }
    return o;
}

bool StoreDatabase::retag(int64_t seq, const QByteArray& oldTag)
{
    // Computes the tag from the row exactly as it is now stored, so it must run after every change
    // to that row's fields has been written.
    const auto o = loadRecord(seq);
    if (!o)
        return false;
    // Left uninitialized because recordTag fills all kTagBytes before the bytes are bound.
    QByteArray tag(static_cast<qsizetype>(kTagBytes), Qt::Uninitialized);
    keys_.recordTag(recordBytes(*o), reinterpret_cast<unsigned char*>(tag.data()));
    sqlite3_stmt* s = stmt("UPDATE main.records SET tag=?1 WHERE seq=?2");
    if (!s)
        return fail(StoreStatus::IoError, QStringLiteral("cannot write"));
    Reset r{s};
    bindBytes(s, 1, tag);
    sqlite3_bind_int64(s, 2, seq);
    if (sqlite3_step(s) != SQLITE_DONE)
        return fail(StoreStatus::IoError, QStringLiteral("cannot write"));
    // The old tag goes to manifest_.add only when it has full length; upgradeFromV1 passes an
    // empty one, so only the new tag is added. invalidate then drops the cached rows, which still
    // hold the old tag.
    if (oldTag.size() == static_cast<qsizetype>(kTagBytes))
        manifest_.add(reinterpret_cast<const unsigned char*>(oldTag.constData()));
    manifest_.add(reinterpret_cast<const unsigned char*>(tag.constData()));
    invalidate();
    return true;
}

// ---- checks -------------------------------------------------------------------------------

StoreStatus StoreDatabase::sqliteCheck(Check how, QString* detail)
{
    // Runs quick_check by default and integrity_check for SqliteFull, first on the main file and
    // then on the attached edt file; the first file that does not pass ends the check.
    const char* sqls[2] = {"PRAGMA main.quick_check", "PRAGMA edt.quick_check"};
    if (how == Check::SqliteFull) {
        sqls[0] = "PRAGMA main.integrity_check";
        sqls[1] = "PRAGMA edt.integrity_check";
    }
    for (const char* sql : sqls) {
        Statement q(db_, sql);
        if (!q) {
            if (detail)
                *detail = QStringLiteral("cannot run SQLite's check");
            return StoreStatus::IoError;
        }
        // A healthy file yields exactly one row, "ok", so all rows are joined with newlines and
        // compared with "ok\n"; several complaint rows simply make the text differ.
        QByteArray all;
        int rc;
        while ((rc = sqlite3_step(q.s)) == SQLITE_ROW)
            all += columnBytes(q.s, 0) + '\n';
        if (rc != SQLITE_DONE || all != "ok\n") {
            if (detail)
                *detail = QString::fromUtf8(all.left(500));
            // A check that completed but reported problems counts as Corrupt, and so do
            // SQLITE_CORRUPT and SQLITE_NOTADB. The mask is needed because open turns on extended
            // codes: for example SQLITE_CORRUPT_INDEX keeps SQLITE_CORRUPT in its low byte. Every
            // other error is IoError.
            return rc == SQLITE_DONE || (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB
                ? StoreStatus::Corrupt
                : StoreStatus::IoError;
        }
    }
    return StoreStatus::Ok;
}

// Walks every record, and the long values as asked. Always: record tags, the record count and
// the manifest sum (version 2), the account record's place. Long values: Nonces checks that each
// belongs to its record and is the very value the record names (and their count); Open also
// opens each. On request: every short value opened.
StoreStatus StoreDatabase::checkRecords(bool openShortValues, LongValues longValues, QString* detail)
{
    auto bad = [&](StoreStatus st, const QString& why) {
        if (detail)
            *detail = why;
        return st;
    };
    // Record tags, word nonces and the manifest exist only from version 2, so a version 1 store is
    // checked for identities, the account record and seals only.
    const bool tagged = version_ >= 2;
    Statement q(db_, recordsSql(version_, false, false));
    if (!q)
        return bad(StoreStatus::IoError, QStringLiteral("cannot list records"));
    // Holds the nonce each record names for its long value. Later each long value is looked up
    // here, and its size is compared with the number of long values.
    std::unordered_map<QByteArray, QByteArray> wordOf; // uid -> nonce of its long value
    Manifest sum;
    bool firstRow = true;
    int rc;
    unsigned char ad[kMaxAdBytes];
    // The first row returned is taken as the account record. Every row adds its verified tag to
    // sum and counts toward sum.records.
    while ((rc = sqlite3_step(q.s)) == SQLITE_ROW) {
        const RecordBytes r = recordBytes(q.s, 0);
        if (r.uid.type != SQLITE_BLOB || r.uid.size != kUidBytes)
            return bad(StoreStatus::Corrupt, QStringLiteral("record %1: bad identity").arg(r.seq));
        if (tagged) {
            const ByteSpan stored = columnSpan(q.s, kTagColumn);
            unsigned char tag[kTagBytes];
            keys_.recordTag(r, tag);
            if (stored.type != SQLITE_BLOB || stored.size != kTagBytes || !StoreKeys::sameTag(tag, stored.data))
                return bad(StoreStatus::Corrupt, QStringLiteral("record %1 is damaged").arg(r.seq));
            sum.add(tag);
        }
        ++sum.records;
        if (firstRow) {
            // The account record must hold sealed values 0 to 2, must not be deleted, and must
            // have neither sealed value 3 nor a name tag.
            const bool accountWhole =
                r.sealed[0].type != SQLITE_NULL && r.sealed[1].type != SQLITE_NULL && r.sealed[2].type != SQLITE_NULL;
            if (r.deleted != 0 || r.sealed[3].type != SQLITE_NULL || r.fnTag.type != SQLITE_NULL || !accountWhole)
                return bad(StoreStatus::Corrupt, QStringLiteral("account record damaged"));
        }
        firstRow = false;
        // emplace keeps the first nonce if two records share a uid.
        if (tagged && r.wordNonce.type != SQLITE_NULL)
            wordOf.emplace(QByteArray(reinterpret_cast<const char*>(r.uid.data), static_cast<qsizetype>(r.uid.size)),
                QByteArray(reinterpret_cast<const char*>(r.wordNonce.data), static_cast<qsizetype>(r.wordNonce.size)));
        if (!openShortValues)
            continue;
        // Maps sealed index i to its field, so this order must match the order of the five sealed
        // columns.
        const Field cols[] = {Field::user, Field::password, Field::bz, Field::fn, Field::time};
        QByteArray fnPlain;
        for (size_t i = 0; i < 5; ++i) {
            const ByteSpan& v = r.sealed[i];
            if (v.type == SQLITE_NULL)
                continue;
            // The associated data is built from the uid and the field, so a sealed value moved to
            // another record or column fails to open.
            const size_t adSize = valueAdInto(ad, r.uid.data, r.uid.size, cols[i]);
            // A value stored as anything other than a blob is treated as a failed seal without
            // trying to open it.
            const auto plain = v.type == SQLITE_BLOB ? keys_.open(v.data, v.size, ad, adSize) : std::nullopt;
            if (!plain)
                return bad(StoreStatus::Corrupt,
                    QStringLiteral("record %1: field %2 fails its seal").arg(r.seq).arg(fieldName(cols[i])));
            if (cols[i] == Field::fn)
                fnPlain = *plain;
        }
        // The name tag must be NULL when fn is absent or opens to empty text; otherwise it must
        // equal keys_.nameTag of the opened name. For example, fn opening to "abc" with a NULL
        // name tag fails here.
        const bool tagNull = r.fnTag.type == SQLITE_NULL;
        const QByteArray fnTag = tagNull
            ? QByteArray()
            : QByteArray(reinterpret_cast<const char*>(r.fnTag.data), static_cast<qsizetype>(r.fnTag.size));
        if (fnPlain.isEmpty() ? !tagNull : (tagNull || fnTag != keys_.nameTag(fnPlain)))
            return bad(StoreStatus::Corrupt, QStringLiteral("record %1: name tag does not match").arg(r.seq));
    }
    // The loop also ends on a step error, which is reported here instead of as a clean end of the
    // listing.
    if (rc != SQLITE_DONE)
        return bad(statusOfError(rc), QStringLiteral("cannot list records"));
    // firstRow still true means the listing returned no rows at all.
    if (firstRow)
        return bad(StoreStatus::Corrupt, QStringLiteral("account record missing"));

    // With Skip no long values were counted, so only the record count and the tag sum are compared
    // with the manifest.
    if (longValues == LongValues::Skip) {
        if (tagged
            && (sum.records != manifest_.records
                || sodium_memcmp(sum.sum.data(), manifest_.sum.data(), kTagBytes) != 0))
            return bad(StoreStatus::Corrupt, QStringLiteral("records were removed or put back"));
        return StoreStatus::Ok;
    }

    // Long values: each belongs to a record, and (version 2) is the one its record names.
    // The nonce is read alone through incremental I/O, so a large store is not read whole.
    Statement w(db_,
        "SELECT w.rowid, w.uid, typeof(w.data), r.seq FROM edt.words w "
        "LEFT JOIN main.records r ON r.uid=w.uid");
    if (!w)
        return bad(StoreStatus::IoError, QStringLiteral("cannot list long values"));
    // One blob handle is opened on the first long value and reopened for each later row, and it is
    // closed once after the loop.
    sqlite3_blob* blob = nullptr;
    int64_t words = 0;
    StoreStatus result = StoreStatus::Ok;
    QString why;
    // Each failure sets result and breaks out, so rc keeps the last step code and the blob is
    // still closed below.
    while (result == StoreStatus::Ok && (rc = sqlite3_step(w.s)) == SQLITE_ROW) {
        ++words;
        const int64_t rowid = sqlite3_column_int64(w.s, 0);
        const QByteArray uid = columnBytes(w.s, 1);
        // Uses typeof text rather than the column type, because the data column itself is not
        // selected.
        const bool isBlob = qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(w.s, 2)), "blob") == 0;
        // The LEFT JOIN yields a NULL seq when no record has this uid.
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
            // Opens the blob read-only (flag 0) and reads only the first kNonceBytes, after
            // checking that the value is at least kSealOverhead long.
            const int brc = blob ? sqlite3_blob_reopen(blob, rowid)
                                 : sqlite3_blob_open(db_, "edt", "words", "data", rowid, 0, &blob);
            unsigned char nonce[kNonceBytes];
            const bool nonceOk = brc == SQLITE_OK && sqlite3_blob_bytes(blob) >= static_cast<int>(kSealOverhead)
                && sqlite3_blob_read(blob, nonce, static_cast<int>(kNonceBytes), 0) == SQLITE_OK;
            // Fails when the record names no nonce, when the read fails, when the named nonce has
            // the wrong length, or when the bytes differ.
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

    // A second pass that opens every long value that has a record. The AD uses Field::word, so a
    // value moved to another uid fails.
    if (longValues == LongValues::Open) {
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
        // Each long value matched an entry in wordOf, so a smaller count means some record names a
        // long value that is not there. For example, three named nonces against two long values
        // fails.
        if (words != static_cast<int64_t>(wordOf.size()))
            return bad(StoreStatus::Corrupt, QStringLiteral("a long value is missing"));
        // Here the long value count is compared too, which the Skip path above does not do.
        if (sum.records != manifest_.records || sum.words != manifest_.words
            || sodium_memcmp(sum.sum.data(), manifest_.sum.data(), kTagBytes) != 0)
            return bad(StoreStatus::Corrupt, QStringLiteral("records were removed or put back"));
    }
    return StoreStatus::Ok;
}

StoreStatus StoreDatabase::integrity(QString* detail)
{
    auto bad = [&](StoreStatus st, const QString& why) {
        if (detail)
            *detail = why;
        return st;
    };
    // Checks in order: the full SQLite check, agreement of the pair marks, the manifest on disk
    // (version 2), then every record and every long value opened.
    if (!db_)
        return bad(StoreStatus::InvalidArgument, QStringLiteral("not open"));
    StoreStatus st = sqliteCheck(Check::SqliteFull, detail);
    if (st != StoreStatus::Ok)
        return st;
    const PairMarks marks = readPairMarks(metaReader());
    if (!marks.agree())
        return bad(StoreStatus::NotAPair, QStringLiteral("pair marks differ"));
    if (version_ >= 2) {
        // The manifest on disk, not the one in memory: what the next open will see.
        const Manifest inMemory = manifest_;
        const bool manifestOk = loadManifest(*marks.pair, marks.generation->toLongLong());
        const bool same = manifestOk && manifest_.records == inMemory.records && manifest_.words == inMemory.words
            && manifest_.sum == inMemory.sum;
        manifest_ = inMemory;
        if (!same)
            return bad(StoreStatus::Corrupt, QStringLiteral("the store's manifest is missing or damaged"));
    }
    return checkRecords(true, LongValues::Open, detail);
}

StoreStatus StoreDatabase::openCheck(QString* detail)
{
    // A quick SQLite check plus opening every short value. The long value nonces are left to the
    // open path, as the comment below says.
    if (!db_)
        return StoreStatus::InvalidArgument;
    const StoreStatus st = sqliteCheck(Check::SqliteQuick, detail);
    if (st != StoreStatus::Ok)
        return st;
    // Every open has checked the long values' nonces already.
    return checkRecords(true, LongValues::Skip, detail);
}

// ---- upgrade ------------------------------------------------------------------------------

// Version 1 stores knew no tags: a value never written and a value removed looked the same.
// The upgrade checks the pair whole first, so that no damage is taken over as the new truth,
// then writes every tag and the manifest in one transaction.
StoreStatus StoreDatabase::upgradeFromV1(const QByteArray& pair)
{
    // Checks the whole pair with the version 1 rules (no tags) before anything is written; a
    // failure leaves the store untouched and the reason in error_.
    QString why;
    StoreStatus st = sqliteCheck(Check::SqliteFull, &why);
    if (st == StoreStatus::Ok)
        st = checkRecords(true, LongValues::Open, &why);
    if (st != StoreStatus::Ok) {
        error_ = why;
        return st;
    }
    if (!exec("BEGIN IMMEDIATE")) {
        error_ = QStringLiteral("cannot begin the upgrade");
        return StoreStatus::IoError;
    }
    // Adds the two version 2 columns. word_nonce is filled with the first 24 bytes of each
    // record's long value, and records with no long value get NULL.
    bool ok = exec("ALTER TABLE main.records ADD COLUMN word_nonce BLOB")
        && exec("ALTER TABLE main.records ADD COLUMN tag BLOB")
        && exec("UPDATE main.records SET word_nonce=(SELECT substr(w.data, 1, 24) FROM edt.words w "
                "WHERE w.uid=records.uid)");
    // Statements prepared before the schema change would see the old columns.
    for (auto& [sql, s] : stmts_)
        sqlite3_finalize(s);
    stmts_.clear();
    Manifest m;
    // Resets manifest_ so that retag's adds build the sum from nothing. The finished manifest is
    // copied into m, and its record count is set from the seqs listed.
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
    const auto gen = ok ? metaValue(kMainMetaSql, metakey::kGeneration) : std::nullopt;
    ok = ok && gen.has_value();
    if (ok) {
        // The manifest is sealed with the generation plus one, which is the value main.meta holds
        // after the increment below. For example, generation 7 seals 8, and the next open reads 8
        // and accepts it.
        m.generation = gen->toLongLong() + 1;
        // The key check is sealed for version 2, the version opensKeyCheck is later called with.
        const QByteArray check = keys_.sealKeyCheck(pair, 2);
        const QByteArray sealedManifest = keys_.seal(m.encode(), manifestAd(pair));
        // Formats go in as text, as a new pair has them.
        auto put = [&](const char* sql, const char* key, const QByteArray* blob, const char* text) {
            Statement s(db_, sql);
            const int vrc = !s ? SQLITE_ERROR
                : blob         ? bindBytes(s.s, 1, *blob)
                               : sqlite3_bind_text(s.s, 1, text, -1, SQLITE_STATIC);
            return vrc == SQLITE_OK && sqlite3_bind_text(s.s, 2, key, -1, SQLITE_STATIC) == SQLITE_OK
                && sqlite3_step(s.s) == SQLITE_DONE;
        };
        auto step = [&](const char* sql, const char* key) {
            Statement s(db_, sql);
            return s && sqlite3_bind_text(s.s, 1, key, -1, SQLITE_STATIC) == SQLITE_OK
                && sqlite3_step(s.s) == SQLITE_DONE;
        };
        // All of these writes and both generation increments happen inside the transaction begun
        // above, so COMMIT makes them visible together.
        ok = put(kSetMainMetaSql, metakey::kCheck, &check, nullptr)
            && put(kAddMainMetaSql, metakey::kManifest, &sealedManifest, nullptr)
            && put(kSetMainMetaSql, metakey::kFormat, nullptr, kMainFormat)
            && put(kSetCompanionMetaSql, metakey::kFormat, nullptr, kCompanionFormat)
            && step("UPDATE main.meta SET value=value+1 WHERE key=?1", metakey::kGeneration)
            && step("UPDATE edt.meta SET value=value+1 WHERE key=?1", metakey::kGeneration) && exec("COMMIT");
    }
    if (!ok) {
        error_ = QStringLiteral("the upgrade failed");
        // The SQLite message is read before ROLLBACK, which could replace it.
        if (db_ && sqlite3_errcode(db_) != SQLITE_OK)
            error_ += QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db_));
        if (!sqlite3_get_autocommit(db_))
            exec("ROLLBACK");
        invalidate();
        return StoreStatus::IoError;
    }
    // Adopted only after COMMIT succeeded; invalidate drops rows cached in the version 1 shape.
    manifest_ = m;
    version_ = 2;
    invalidate();
    return StoreStatus::Ok;
}

} // namespace yz
