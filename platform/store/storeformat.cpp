/*
 * Implements the shared format pieces: the manifest's byte layout, the additional-data strings
 * that tie sealed values to their place, the schema check, the header readers and the writer of a
 * new pair. The readers work through a MetaReader, so the same checks run on any connection. The
 * expected schemas are built in an in-memory database from kCreateSchemaSql. writeNewStore
 * computes record 1's tag and the manifest from the same bytes it inserts.
 */
#include "store/storeformat.h"

#include "store/storefiles.h"
#include "store/storekeys.h"

#include <algorithm>
#include <variant>

namespace yz {

using namespace storeformat;

// ---- manifest -----------------------------------------------------------------------------

void Manifest::add(const unsigned char* tag)
{
    // XOR is its own inverse: adding the same tag again takes it back out, and the sum does not
    // depend on the order the tags are added in.
    for (size_t i = 0; i < sum.size(); ++i)
        sum[i] ^= tag[i];
}

QByteArray Manifest::encode() const
{
    // Layout: the 4-byte mark, then generation, records and words as 8-byte little-endian values,
    // then the tag sum. With 16-byte SipHash tags that is 44 bytes; generation 1 is the byte 01
    // followed by seven zero bytes.
    QByteArray out("yzm2");
    for (int64_t v : {generation, records, words})
        for (int i = 0; i < 8; ++i)
            out += static_cast<char>(static_cast<uint64_t>(v) >> (8 * i));
    out.append(reinterpret_cast<const char*>(sum.data()), static_cast<qsizetype>(sum.size()));
    return out;
}

std::optional<Manifest> Manifest::decode(const QByteArray& bytes)
{
    // Any length but the exact one, or a wrong mark, gives nullopt, so a truncated or padded blob
    // is never half read.
    if (bytes.size() != static_cast<qsizetype>(4 + 24 + kTagBytes) || !bytes.startsWith("yzm2"))
        return std::nullopt;
    Manifest m;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + 4;
    for (int64_t* v : {&m.generation, &m.records, &m.words}) {
        uint64_t x = 0;
        for (int i = 0; i < 8; ++i)
            x |= static_cast<uint64_t>(p[i]) << (8 * i);
        *v = static_cast<int64_t>(x);
        p += 8;
    }
    std::memcpy(m.sum.data(), p, kTagBytes);
    return m;
}

QByteArray valueAd(const QByteArray& uid, Field f)
{
    // These are the same bytes valueAdInto builds on the stack: the mark, the raw uid, a colon and
    // the field name, so each seal is bound to one record and one field.
    return QByteArray("yz1:") + uid + ':' + fieldName(f);
}

QByteArray manifestAd(const QByteArray& pair)
{
    return QByteArray("yz2:manifest:") + pair;
}

// ---- schema -------------------------------------------------------------------------------

namespace storeformat {

std::optional<SchemaEntries> readSchema(sqlite3* db, const char* schemaName, int* sqliteError)
{
    const QByteArray sql = QByteArray("SELECT type, name, tbl_name, sql FROM ") + schemaName + ".sqlite_schema";
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr);
    SchemaEntries out;
    // When prepare fails, s stays null, the loop is skipped and rc keeps the prepare error, so the
    // function reports failure below.
    while (s && (rc = sqlite3_step(s)) == SQLITE_ROW) {
        SchemaEntry e;
        for (int i = 0; i < 4; ++i)
            e[static_cast<size_t>(i)] =
                QByteArray(reinterpret_cast<const char*>(sqlite3_column_blob(s, i)), sqlite3_column_bytes(s, i));
        out.push_back(std::move(e));
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) {
        if (sqliteError)
            *sqliteError = sqlite3_extended_errcode(db);
        return std::nullopt;
    }
    std::sort(out.begin(), out.end());
    return out;
}

namespace {

struct ExpectedSchemas {
    SchemaEntries main[2]; // versions 1 and 2
    SchemaEntries companion;
};

// Made once from the very text a new pair is made with, so that the check cannot drift from it.
const ExpectedSchemas& expectedSchemas()
{
    static const ExpectedSchemas v = [] {
        ExpectedSchemas e;
        sqlite3* db = nullptr;
        // The companion is ATTACHed as edt before the script runs, because kCreateSchemaSql names
        // both schemas.
        if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) == SQLITE_OK
            && sqlite3_exec(db, "ATTACH DATABASE ':memory:' AS edt", nullptr, nullptr, nullptr) == SQLITE_OK
            && sqlite3_exec(db, kCreateSchemaSql, nullptr, nullptr, nullptr) == SQLITE_OK) {
            e.main[1] = readSchema(db, "main").value_or(SchemaEntries{});
            e.companion = readSchema(db, "edt").value_or(SchemaEntries{});
            // Version 1 differs only in the records table's SQL, so its list copies version 2's
            // with that text swapped, and is sorted again because the sql column is part of the
            // sort key.
            e.main[0] = e.main[1];
            for (SchemaEntry& entry : e.main[0])
                if (entry[0] == "table" && entry[1] == "records")
                    entry[3] = kRecordsV1Sql;
            std::sort(e.main[0].begin(), e.main[0].end());
        }
        sqlite3_close(db);
        return e;
    }();
    return v;
}

} // namespace

const SchemaEntries& expectedMainSchema(int version)
{
    return expectedSchemas().main[version == 1 ? 0 : 1];
}

const SchemaEntries& expectedCompanionSchema()
{
    return expectedSchemas().companion;
}

// ---- header -------------------------------------------------------------------------------

int formatVersion(const MetaReader& meta)
{
    const auto format = meta(MetaFile::Main, metakey::kFormat);
    const auto eformat = meta(MetaFile::Companion, metakey::kFormat);
    // Both files must name the same version. A version 2 main file beside a version 1 companion,
    // or a missing mark, gives 0.
    if (format && *format == kMainFormat && eformat && *eformat == kCompanionFormat)
        return 2;
    if (format && *format == kMainFormatV1 && eformat && *eformat == kCompanionFormatV1)
        return 1;
    return 0;
}

bool PairMarks::agree() const
{
    return pair && companionPair && generation && companionGeneration && *pair == *companionPair
        && *generation == *companionGeneration;
}

PairMarks readPairMarks(const MetaReader& meta)
{
    PairMarks m;
    m.pair = meta(MetaFile::Main, metakey::kPair);
    m.companionPair = meta(MetaFile::Companion, metakey::kPair);
    m.generation = meta(MetaFile::Main, metakey::kGeneration);
    m.companionGeneration = meta(MetaFile::Companion, metakey::kGeneration);
    return m;
}

std::optional<KeyHeader> readKeyHeader(const MetaReader& meta)
{
    const auto salt = meta(MetaFile::Main, metakey::kSalt);
    const auto ops = meta(MetaFile::Main, metakey::kKdfOps);
    const auto mem = meta(MetaFile::Main, metakey::kKdfMem);
    const auto check = meta(MetaFile::Main, metakey::kCheck);
    if (!salt || !ops || !mem || !check)
        return std::nullopt;
    // A cost that does not parse as a number becomes 0, which keyCostAccepted refuses because it
    // is below libsodium's minimum.
    return KeyHeader{*salt, KdfCost{ops->toULongLong(), static_cast<size_t>(mem->toULongLong())}, *check};
}

bool keyCostAccepted(const KdfCost& cost)
{
    // Each limit is bounded on both sides: below the minimum crypto_pwhash fails, and above twice
    // the interactive cost the file is refused before any derivation.
    return cost.opslimit >= crypto_pwhash_OPSLIMIT_MIN && cost.opslimit <= kMaxOpsLimit
        && cost.memlimit >= crypto_pwhash_MEMLIMIT_MIN && cost.memlimit <= kMaxMemLimit;
}

// ---- new pair -----------------------------------------------------------------------------

bool writeNewStore(sqlite3* db, const StoreKeys& keys, const QByteArray& salt, const KdfCost& cost,
    const QByteArray& pair, const QByteArray& uid, const AccountSeed& account)
{
    bool ok = true;
    // Once ok is false, every later exec and put does nothing, so the function returns false after
    // the first failure.
    auto exec = [&](const char* sql) { return ok && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; };
    const QByteArray appIds = QStringLiteral("PRAGMA main.application_id=%1; PRAGMA edt.application_id=%2;")
                                  .arg(kMainAppId)
                                  .arg(kCompanionAppId)
                                  .toLatin1();
    ok = exec(appIds.constData()) && exec(kCreateSchemaSql);

    using Value = std::variant<QByteArray, qint64, const char*>;
    auto put = [&](const char* sql, std::initializer_list<Value> vals) {
        if (!ok)
            return;
        sqlite3_stmt* s = nullptr;
        ok = sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK;
        int i = 1;
        for (const auto& v : vals) {
            if (!ok)
                break;
            if (const auto* b = std::get_if<QByteArray>(&v))
                ok = sqlite3_bind_blob64(s, i++, b->isEmpty() ? "" : b->constData(),
                         static_cast<sqlite3_uint64>(b->size()), SQLITE_TRANSIENT)
                    == SQLITE_OK;
            else if (const auto* n = std::get_if<qint64>(&v))
                ok = sqlite3_bind_int64(s, i++, *n) == SQLITE_OK;
            else
                ok = sqlite3_bind_text(s, i++, std::get<const char*>(v), -1, SQLITE_STATIC) == SQLITE_OK;
        }
        ok = ok && sqlite3_step(s) == SQLITE_DONE;
        sqlite3_finalize(s);
    };
    // The meta SQL takes the value as ?1 and the key as ?2, so the value is listed first.
    auto putMain = [&](const char* key, const Value& value) { put(kAddMainMetaSql, {value, key}); };
    auto putCompanion = [&](const char* key, const Value& value) { put(kAddCompanionMetaSql, {value, key}); };
    // Texts in meta are stored as text so that the reader compares them as such.
    putMain(metakey::kFormat, kMainFormat);
    putCompanion(metakey::kFormat, kCompanionFormat);
    putMain(metakey::kSalt, salt);
    putMain(metakey::kKdfOps, static_cast<qint64>(cost.opslimit));
    putMain(metakey::kKdfMem, static_cast<qint64>(cost.memlimit));
    putMain(metakey::kCheck, keys.sealKeyCheck(pair, 2));
    putMain(metakey::kPair, pair);
    putCompanion(metakey::kPair, pair);
    // Both files start at generation 1, the value the manifest below also carries, so
    // PairMarks::agree holds for the new pair.
    putMain(metakey::kGeneration, qint64(1));
    putCompanion(metakey::kGeneration, qint64(1));

    // The account record, its tag, and the manifest that names it as the only record.
    const QByteArray user = keys.seal(account.user, valueAd(uid, Field::user));
    const QByteArray password = keys.seal(account.password, valueAd(uid, Field::password));
    const QByteArray bz = keys.seal(account.bz, valueAd(uid, Field::bz));
    auto span = [](const QByteArray& b) {
        return ByteSpan{
            reinterpret_cast<const unsigned char*>(b.constData()), static_cast<size_t>(b.size()), SQLITE_BLOB};
    };
    RecordBytes record;
    record.seq = 1;
    record.account = true;
    record.uid = span(uid);
    // The spans point into the sealed buffers inserted below, so the tag covers exactly the stored
    // bytes. fn and time stay NULL spans, as their columns stay NULL.
    record.sealed = {span(user), span(password), span(bz), ByteSpan{}, ByteSpan{}};
    QByteArray tag(static_cast<qsizetype>(kTagBytes), Qt::Uninitialized);
    keys.recordTag(record, reinterpret_cast<unsigned char*>(tag.data()));
    Manifest manifest;
    manifest.generation = 1;
    manifest.records = 1;
    // Adding one tag to an all-zero sum makes the sum that tag; words stays 0 because record 1 has
    // no long value.
    manifest.add(reinterpret_cast<const unsigned char*>(tag.constData()));
    putMain(metakey::kManifest, keys.seal(manifest.encode(), manifestAd(pair)));
    put("INSERT INTO main.records(seq, uid, user, password, bz, tag) VALUES(?1, ?2, ?3, ?4, ?5, ?6)",
        {qint64(1), uid, user, password, bz, tag});
    return ok;
}

} // namespace storeformat

} // namespace yz
