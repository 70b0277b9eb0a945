// StoreDatabase: write scopes with the manifest that every commit seals, and the writing
// operations, each of which checks a record's tag before it changes the record.
#include "store/storedatabase.h"

#include "store/passwordform.h"
#include "store/privatestore.h"
#include "store/storesql.h"

namespace yz {

using namespace storeformat;
using namespace storesql;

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
        // The main file's statement serves its two keys in turn.
        auto set = [&](const char* sql, const char* key, const auto& bindValue) {
            sqlite3_stmt* s = stmt(sql);
            if (!s)
                return false;
            Reset r{s};
            bindValue(s);
            sqlite3_bind_text(s, 2, key, -1, SQLITE_STATIC);
            return sqlite3_step(s) == SQLITE_DONE && sqlite3_changes(db_) == 1;
        };
        auto generation = [&](sqlite3_stmt* s) { sqlite3_bind_int64(s, 1, next.generation); };
        const bool bumped = set(kSetMainMetaSql, metakey::kGeneration, generation)
            && set(kSetCompanionMetaSql, metakey::kGeneration, generation)
            && set(kSetMainMetaSql, metakey::kManifest, [&](sqlite3_stmt* s) { bindBytes(s, 1, sealed); });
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

bool StoreDatabase::writeOne(const OwnedRecord& rec, Field f, const QByteArray& value)
{
    sqlite3_stmt* s = stmt(updateColumnSql(f));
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
    sqlite3_stmt* n = stmt("UPDATE main.records SET word_nonce=?1 WHERE seq=?2");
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
    const std::vector<std::pair<Field, std::variant<QByteArray, std::function<std::optional<QByteArray>()>>>>& writes)
{
    if (cur_ < 0)
        return fail(StoreStatus::InvalidArgument, QStringLiteral("no current record"));
    if (!beginWrite())
        return false;
    const auto rec = checkedRecord(cur_);
    bool ok = rec.has_value();
    const bool hadWord = rec && rec->wordNonceType != SQLITE_NULL;
    bool wroteWord = false;
    for (const auto& [field, v] : writes) {
        if (!ok)
            break;
        std::optional<QByteArray> value;
        if (const auto* bytes = std::get_if<QByteArray>(&v))
            value = *bytes;
        else if (const auto& routine = std::get<1>(v))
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
    sqlite3_stmt* s = stmt("INSERT INTO main.records(uid) VALUES(?1)");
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
    sqlite3_stmt* s = stmt("UPDATE main.records SET deleted=?2 WHERE seq=?1");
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

bool StoreDatabase::setMarkWhere(const std::function<bool(PrivateStore&)>& cond, bool mark)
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
        sqlite3_stmt* s = stmt("UPDATE main.records SET deleted=?2 WHERE seq=?1");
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
        sqlite3_stmt* q = stmt("SELECT seq FROM main.records WHERE deleted<>0 AND seq<>?1 ORDER BY seq");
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
            manifest_.add(reinterpret_cast<const unsigned char*>(rec->tag.constData()));
            --manifest_.records;
            if (rec->wordNonceType != SQLITE_NULL) {
                --manifest_.words;
                ++words;
            }
        }
    }
    sqlite3_stmt* a = stmt("DELETE FROM edt.words WHERE uid IN "
                           "(SELECT uid FROM main.records WHERE deleted<>0 AND seq<>?1)");
    sqlite3_stmt* b = stmt("DELETE FROM main.records WHERE deleted<>0 AND seq<>?1");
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
