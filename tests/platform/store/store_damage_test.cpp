// Damage as an attacker with plain SQLite or a failing disk would make it: every case must be
// reported by the open at start, the plain open, the check of a chosen backup pair and the
// reads. Nothing damaged may read back as an empty value with success, and no damage may let
// anyone log in without the password.
#include "store_test_util.h"

#include "store/passwordform.h"

#include <map>
#include <random>

using namespace yz;
using namespace yz::testutil;

namespace {

// The store every case starts from: the installed account (plain password), a document
// rewritten once, one in the bin and one untouched. Values written before the last changes
// are kept so that cases can put them back.
struct Damageable {
    TempRun run;
    QByteArray oldFnOfA, oldWordOfA, oldTimeOfA, oldRecordOfA;
    QByteArray oldManifest;
    QByteArray oldWordRowUid;

    Damageable()
    {
        EXPECT_EQ(run.make({doc("a"), doc("b", true), doc("c")}), StoreStatus::Ok);
        oldFnOfA = rawBlob(run.live.mainFile, "SELECT fn FROM records WHERE seq=2");
        oldTimeOfA = rawBlob(run.live.mainFile, "SELECT time FROM records WHERE seq=2");
        oldWordOfA = rawBlob(run.live.companionFile,
            "SELECT data FROM words ORDER BY rowid LIMIT 1"); // a's, written first
        oldManifest = rawBlob(run.live.mainFile, "SELECT value FROM meta WHERE key='manifest'");
        PrivateStore s;
        EXPECT_TRUE(s.storeOpen(run.live.mainFile, kAlias, kPassword));
        s.storeFirst();
        EXPECT_TRUE(s.storeFind(nameIs("a")));
        EXPECT_TRUE(
            s.storeWriteFields({{Field::fn, QByteArray("a2")}, {Field::word, QByteArray("image of a, second version")},
                {Field::time, QByteArray("2026-02-02 10:00:00")}}));
    }
    const StorePaths& live() const { return run.live; }
};

// What a whole, undamaged read of the store gives: (fn, time, word, deleted) per record and the
// account values.
using Snapshot = std::vector<std::tuple<QByteArray, QByteArray, QByteArray, bool>>;

struct ReadResult {
    Snapshot values;
    int failed = 0;
};

// Reads every field of every record; a failed read is counted, never taken as a value.
ReadResult readEverything(PrivateStore& s)
{
    ReadResult out;
    s.storeFirst();
    const int n = s.storeRecordCount();
    for (int i = 0; i < n; ++i) {
        auto fn = s.storeTryReadField(Field::fn);
        auto time = s.storeTryReadField(Field::time);
        auto word = s.storeTryReadField(Field::word);
        if (!fn || !time || !word) {
            ++out.failed;
            out.values.emplace_back(QByteArray("<failed>"), QByteArray(), QByteArray(), false);
        } else {
            out.values.emplace_back(*fn, *time, *word, s.storeIsDeleted());
        }
        s.storeSkip();
    }
    s.storeFirst();
    for (Field f : {Field::user, Field::password, Field::bz}) {
        auto v = s.storeTryReadField(f);
        if (!v)
            ++out.failed;
        out.values.emplace_back(v.value_or("<failed>"), QByteArray(), QByteArray(), false);
    }
    return out;
}

Snapshot snapshotOf(const StorePaths& paths)
{
    PrivateStore s;
    EXPECT_EQ(s.storeOpenPair(paths, kAlias, kPassword), StoreStatus::Ok);
    const ReadResult r = readEverything(s);
    EXPECT_EQ(r.failed, 0);
    return r.values;
}

// The login as the login window does it: the typed name against the stored one, then the
// password. Only a store that opened and read whole gets this far.
bool logsInWith(PrivateStore& s, const QByteArray& user, const QByteArray& password)
{
    s.storeFirst();
    const auto storedUser = s.storeTryReadField(Field::user);
    const auto storedPassword = s.storeTryReadField(Field::password);
    return storedUser && storedPassword && *storedUser == user && loginPasswordMatches(*storedPassword, password);
}

struct DamageCase {
    const char* what;
    std::function<bool(Damageable&)> damage;
    // The open at start checks structure, tags, the manifest and every short value; a long
    // value's own bytes are checked when it is read (and by the full check of a restore).
    bool caughtAtStart = true;
};

bool deleteWhere(const QString& file, const char* sql)
{
    return rawUpdate(file, sql, [](sqlite3_stmt*) {});
}

bool setBlob(const QString& file, const char* sql, const QByteArray& value)
{
    return rawUpdate(file, sql, [&](sqlite3_stmt* s) {
        sqlite3_bind_blob(s, 1, value.constData(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    });
}

QByteArray uidOfSeq(const QString& mainFile, int seq)
{
    const QByteArray sql = "SELECT uid FROM records WHERE seq=" + QByteArray::number(seq);
    return rawBlob(mainFile, sql.constData());
}

const std::vector<DamageCase>& damageCases()
{
    static const std::vector<DamageCase> cases = {
        {"account name and password set to NULL",
            [](Damageable& d) {
                return deleteWhere(d.live().mainFile, "UPDATE records SET user=NULL, password=NULL WHERE seq=1");
            }},
        {"account password set to NULL",
            [](Damageable& d) {
                return deleteWhere(d.live().mainFile, "UPDATE records SET password=NULL WHERE seq=1");
            }},
        {"account password set to an empty blob",
            [](Damageable& d) {
                return deleteWhere(d.live().mainFile, "UPDATE records SET password=x'' WHERE seq=1");
            }},
        {"account record deleted",
            [](Damageable& d) { return deleteWhere(d.live().mainFile, "DELETE FROM records WHERE seq=1"); }},
        {"a document's name set to NULL",
            [](Damageable& d) {
                return deleteWhere(d.live().mainFile, "UPDATE records SET fn=NULL, fn_tag=NULL WHERE seq=3");
            }},
        {"a document's time set to NULL",
            [](Damageable& d) { return deleteWhere(d.live().mainFile, "UPDATE records SET time=NULL WHERE seq=4"); }},
        {"a document's name stored as text",
            [](Damageable& d) {
                return deleteWhere(d.live().mainFile, "UPDATE records SET fn=CAST(fn AS TEXT) WHERE seq=4");
            }},
        {"a document record deleted with its text",
            [](Damageable& d) {
                const QByteArray uid = uidOfSeq(d.live().mainFile, 4);
                return deleteWhere(d.live().mainFile, "DELETE FROM records WHERE seq=4")
                    && setBlob(d.live().companionFile, "DELETE FROM words WHERE uid=?1", uid);
            }},
        {"a document record deleted, its text left",
            [](Damageable& d) { return deleteWhere(d.live().mainFile, "DELETE FROM records WHERE seq=3"); }},
        {"only a document's text deleted",
            [](Damageable& d) {
                return setBlob(
                    d.live().companionFile, "DELETE FROM words WHERE uid=?1", uidOfSeq(d.live().mainFile, 2));
            }},
        {"every document text deleted",
            [](Damageable& d) { return deleteWhere(d.live().companionFile, "DELETE FROM words"); }},
        {"a document's text set to NULL-like empty blob",
            [](Damageable& d) {
                return setBlob(
                    d.live().companionFile, "UPDATE words SET data=x'' WHERE uid=?1", uidOfSeq(d.live().mainFile, 2));
            }},
        {"an older name put back",
            [](Damageable& d) {
                return setBlob(d.live().mainFile, "UPDATE records SET fn=?1 WHERE seq=2", d.oldFnOfA);
            }},
        {"an older time put back",
            [](Damageable& d) {
                return setBlob(d.live().mainFile, "UPDATE records SET time=?1 WHERE seq=2", d.oldTimeOfA);
            }},
        {"an older text put back",
            [](Damageable& d) {
                return rawUpdate(d.live().companionFile, "UPDATE words SET data=?1 WHERE uid=?2", [&](sqlite3_stmt* s) {
                    const QByteArray uid = uidOfSeq(d.live().mainFile, 2);
                    sqlite3_bind_blob(
                        s, 1, d.oldWordOfA.constData(), static_cast<int>(d.oldWordOfA.size()), SQLITE_TRANSIENT);
                    sqlite3_bind_blob(s, 2, uid.constData(), static_cast<int>(uid.size()), SQLITE_TRANSIENT);
                });
            }},
        {"an older manifest put back",
            [](Damageable& d) {
                return setBlob(d.live().mainFile, "UPDATE meta SET value=?1 WHERE key='manifest'", d.oldManifest);
            }},
        {"the manifest deleted",
            [](Damageable& d) { return deleteWhere(d.live().mainFile, "DELETE FROM meta WHERE key='manifest'"); }},
        {"a recycled document taken out of the bin",
            [](Damageable& d) { return deleteWhere(d.live().mainFile, "UPDATE records SET deleted=0 WHERE seq=3"); }},
        {"a document put into the bin",
            [](Damageable& d) { return deleteWhere(d.live().mainFile, "UPDATE records SET deleted=1 WHERE seq=4"); }},
        {"two documents' places swapped",
            [](Damageable& d) {
                return deleteWhere(d.live().mainFile, "UPDATE records SET seq=100 WHERE seq=2")
                    && deleteWhere(d.live().mainFile, "UPDATE records SET seq=2 WHERE seq=4")
                    && deleteWhere(d.live().mainFile, "UPDATE records SET seq=4 WHERE seq=100");
            }},
        {"relabelled as the older format without tags",
            [](Damageable& d) {
                return deleteWhere(d.live().mainFile, "UPDATE meta SET value='yz-store-main-1' WHERE key='format'")
                    && deleteWhere(
                        d.live().companionFile, "UPDATE meta SET value='yz-store-companion-1' WHERE key='format'");
            }},
        {"a crafted key cost: many passes",
            [](Damageable& d) {
                return deleteWhere(d.live().mainFile, "UPDATE meta SET value=16 WHERE key='kdf_ops'");
            }},
        {"a crafted key cost: a gigabyte",
            [](Damageable& d) {
                return deleteWhere(d.live().mainFile, "UPDATE meta SET value=1073741824 WHERE key='kdf_mem'");
            }},
        {"a flipped bit inside a document's sealed text",
            [](Damageable& d) {
                QByteArray v = rawBlob(d.live().companionFile, "SELECT data FROM words ORDER BY rowid DESC LIMIT 1");
                v[v.size() - 20] = static_cast<char>(v[v.size() - 20] ^ 0x10);
                return setBlob(
                    d.live().companionFile, "UPDATE words SET data=?1 WHERE rowid=(SELECT max(rowid) FROM words)", v);
            },
            false},
        {"a flipped bit inside a document's sealed name",
            [](Damageable& d) {
                QByteArray v = rawBlob(d.live().mainFile, "SELECT fn FROM records WHERE seq=4");
                v[v.size() - 3] = static_cast<char>(v[v.size() - 3] ^ 0x01);
                return setBlob(d.live().mainFile, "UPDATE records SET fn=?1 WHERE seq=4", v);
            }},
    };
    return cases;
}

TEST(StoreDamage, EveryCaseIsReportedByTheOpenTheReadsAndTheRestore)
{
    for (const DamageCase& c : damageCases()) {
        SCOPED_TRACE(c.what);
        Damageable d;
        const Snapshot whole = snapshotOf(d.live());
        ASSERT_TRUE(c.damage(d));

        // The open at start: the lock, the open and its check.
        {
            PrivateStore s;
            StoreLock lock(d.run.path("yzlib/msdb32.lock"));
            const StoreStatus st = openInstalledStore(s, lock, d.live(), kAlias, kPassword);
            if (c.caughtAtStart) {
                EXPECT_NE(st, StoreStatus::Ok);
                EXPECT_NE(st, StoreStatus::Busy);
                EXPECT_FALSE(s.isOpen());
            }
        }
        // A chosen backup pair with this damage is refused before it replaces anything.
        EXPECT_NE(validateStorePair(d.live(), kPassword), StoreStatus::Ok);

        // The plain open either refuses, or what it lets through fails where it is damaged:
        // never an empty value with success, never an account without a password.
        PrivateStore s;
        if (s.storeOpenPair(d.live(), kAlias, kPassword) != StoreStatus::Ok)
            continue;
        const ReadResult r = readEverything(s);
        EXPECT_GT(r.failed, 0) << "the damage read back as values";
        for (size_t i = 0; i < r.values.size() && i < whole.size(); ++i) {
            if (std::get<0>(r.values[i]) != "<failed>") {
                EXPECT_EQ(r.values[i], whole[i]) << "record " << i + 1 << " read back changed";
            }
        }
        EXPECT_FALSE(logsInWith(s, "", ""));
        EXPECT_FALSE(logsInWith(s, "yzmm", ""));
        EXPECT_NE(s.integrityCheck(), StoreStatus::Ok);
    }
}

TEST(StoreDamage, AnUndamagedStoreReadsWholeAndLogsInOnlyWithThePassword)
{
    Damageable d;
    PrivateStore s;
    StoreLock lock(d.run.path("yzlib/msdb32.lock"));
    ASSERT_EQ(openInstalledStore(s, lock, d.live(), kAlias, kPassword), StoreStatus::Ok);
    const ReadResult r = readEverything(s);
    EXPECT_EQ(r.failed, 0);
    ASSERT_EQ(r.values.size(), 4u + 3u);
    EXPECT_EQ(std::get<0>(r.values[1]), "a2");
    EXPECT_EQ(std::get<2>(r.values[1]), "image of a, second version");
    EXPECT_TRUE(std::get<3>(r.values[2]));
    EXPECT_EQ(std::get<2>(r.values[0]), ""); // never written: blank, with success
    EXPECT_TRUE(logsInWith(s, "yzmm", "yzmm"));
    EXPECT_FALSE(logsInWith(s, "yzmm", ""));
    EXPECT_EQ(s.integrityCheck(), StoreStatus::Ok);
    EXPECT_EQ(validateStorePair(d.live(), kPassword), StoreStatus::Ok);
}

// A damaged record is never written over: a write would give the damage a fresh tag.
TEST(StoreDamage, WritesRefuseADamagedRecordAndNothingIsMendedSilently)
{
    Damageable d;
    PrivateStore s;
    ASSERT_EQ(s.storeOpenPair(d.live(), kAlias, kPassword), StoreStatus::Ok);
    ASSERT_TRUE(deleteWhere(d.live().mainFile, "UPDATE records SET time=NULL WHERE seq=4"));
    // The open connection keeps no page cache across statements of another writer; the
    // lock is what keeps others out in real use, this stands for a failing disk.
    s.storeFirst();
    ASSERT_TRUE(s.storeFind(nameIs("c")) || s.lastStatus() == StoreStatus::Corrupt);
    s.storeFirst();
    for (int i = 0; i < 3; ++i)
        s.storeSkip();
    EXPECT_FALSE(s.storeWriteField(Field::word, QByteArray("new text")));
    EXPECT_FALSE(s.storeMarkDeleted());
    EXPECT_NE(s.integrityCheck(), StoreStatus::Ok);
    s.storeClose();
    PrivateStore again;
    EXPECT_NE(again.storeOpenPair(d.live(), kAlias, kPassword), StoreStatus::Ok);
}

// A byte flipped in every page of a small pair, at several places in each page: whatever the
// flip hits, the damage is reported or the store reads exactly as before.
TEST(StoreDamage, AFlippedByteInAnyPageIsReportedOrHarmless)
{
    Damageable d;
    const Snapshot whole = snapshotOf(d.live());
    const QByteArray mainBytes = readAll(d.live().mainFile), compBytes = readAll(d.live().companionFile);
    ASSERT_EQ(mainBytes.size() % 4096, 0);
    ASSERT_EQ(compBytes.size() % 4096, 0);
    std::mt19937 rng(20261214);
    int flips = 0, reported = 0;
    for (bool companion : {false, true}) {
        const QByteArray& bytes = companion ? compBytes : mainBytes;
        for (qsizetype page = 0; page < bytes.size() / 4096; ++page) {
            // Free space is zeroed (secure delete): aim at bytes in use.
            std::vector<qsizetype> used;
            for (qsizetype i = page * 4096; i < (page + 1) * 4096; ++i)
                if (bytes[i] != 0)
                    used.push_back(i);
            for (int k = 0; k < 6 && !used.empty(); ++k) {
                const qsizetype at = used[rng() % used.size()];
                SCOPED_TRACE((companion ? "companion byte " : "main byte ") + std::to_string(at));
                QByteArray damaged = bytes;
                damaged[at] = static_cast<char>(damaged[at] ^ (1 << (rng() % 8)));
                TempRun copy;
                ASSERT_TRUE(writeAllBytes(copy.live.mainFile, companion ? mainBytes : damaged));
                ASSERT_TRUE(writeAllBytes(copy.live.companionFile, companion ? damaged : compBytes));
                ++flips;
                bool caught = false;
                {
                    PrivateStore s;
                    StoreLock lock(copy.path("yzlib/msdb32.lock"));
                    caught = openInstalledStore(s, lock, copy.live, kAlias, kPassword) != StoreStatus::Ok;
                    if (!caught) {
                        const ReadResult r = readEverything(s);
                        caught = r.failed > 0;
                        if (caught) {
                            EXPECT_NE(s.integrityCheck(), StoreStatus::Ok);
                        } else {
                            EXPECT_EQ(r.values, whole);
                        }
                        EXPECT_FALSE(logsInWith(s, "yzmm", ""));
                    }
                }
                if (validateStorePair(copy.live, kPassword) == StoreStatus::Ok) {
                    // A pair accepted for a restore reads whole.
                    PrivateStore s;
                    ASSERT_EQ(s.storeOpenPair(copy.live, kAlias, kPassword), StoreStatus::Ok);
                    const ReadResult r = readEverything(s);
                    EXPECT_EQ(r.failed, 0);
                    EXPECT_EQ(r.values, whole);
                }
                reported += caught;
            }
        }
    }
    // Most bytes in use matter; a few (counters, slack in headers) do not.
    EXPECT_GT(reported, flips / 2);
}

// Stores made before records carried tags: checked as they are, upgraded by the first
// writable open, and from then on protected like any other.
TEST(StoreUpgrade, AnOlderStoreIsCheckedUpgradedAndThenProtected)
{
    const QString dataDir = QStringLiteral(YZ_STORE_TEST_DATA);
    TempRun run;
    ASSERT_TRUE(QFile::copy(dataDir + "/v1-store.dll", run.live.mainFile));
    ASSERT_TRUE(QFile::copy(dataDir + "/v1-store.edt", run.live.companionFile));
    QFile::setPermissions(run.live.mainFile, QFile::ReadOwner | QFile::WriteOwner);
    QFile::setPermissions(run.live.companionFile, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(validateStorePair(run.live, kPassword), StoreStatus::Ok);
    const Snapshot expected = {
        {"", "", "", false},
        {"first", "2026-01-01 10:00:00", "image of first", false},
        {"第二篇", "2026-01-02 11:00:00", QByteArray(5000, 'x'), true},
        {"third", "2026-01-03 12:00:00", "image of third, rewritten", false},
        {"", "", "", false},
        {"yzmm", "", "", false},
        {"yzmm", "", "", false},
        {"v-old", "", "", false},
    };
    {
        PrivateStore s;
        StoreLock lock(run.path("yzlib/msdb32.lock"));
        ASSERT_EQ(openInstalledStore(s, lock, run.live, kAlias, kPassword), StoreStatus::Ok);
        const ReadResult r = readEverything(s);
        EXPECT_EQ(r.failed, 0);
        EXPECT_EQ(r.values, expected);
        EXPECT_EQ(s.integrityCheck(), StoreStatus::Ok);
        EXPECT_TRUE(logsInWith(s, "yzmm", "yzmm"));
        // Writes go on as before.
        s.storeFirst();
        ASSERT_TRUE(s.storeFind(nameIs("first")));
        EXPECT_TRUE(s.storeWriteField(Field::word, QByteArray("first, edited")));
    }
    EXPECT_EQ(rawBlob(run.live.mainFile, "SELECT value FROM meta WHERE key='format'"), "yz-store-main-2");
    EXPECT_EQ(validateStorePair(run.live, kPassword), StoreStatus::Ok);
    ASSERT_TRUE(deleteWhere(run.live.mainFile, "UPDATE records SET password=NULL WHERE seq=1"));
    PrivateStore s;
    EXPECT_EQ(s.storeOpenPair(run.live, kAlias, kPassword), StoreStatus::Corrupt);
}

TEST(StoreUpgrade, ADamagedOlderStoreIsNotUpgradedIntoAWholeOne)
{
    const QString dataDir = QStringLiteral(YZ_STORE_TEST_DATA);
    TempRun run;
    ASSERT_TRUE(QFile::copy(dataDir + "/v1-store.dll", run.live.mainFile));
    ASSERT_TRUE(QFile::copy(dataDir + "/v1-store.edt", run.live.companionFile));
    QFile::setPermissions(run.live.mainFile, QFile::ReadOwner | QFile::WriteOwner);
    QFile::setPermissions(run.live.companionFile, QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray before = readAll(run.live.mainFile);
    ASSERT_TRUE(deleteWhere(run.live.mainFile, "UPDATE records SET user=NULL WHERE seq=1"));
    const QByteArray damaged = readAll(run.live.mainFile);
    ASSERT_NE(before, damaged);
    PrivateStore s;
    EXPECT_EQ(s.storeOpenPair(run.live, kAlias, kPassword), StoreStatus::Corrupt);
    EXPECT_EQ(readAll(run.live.mainFile), damaged); // left as it was, for the repair
    EXPECT_NE(validateStorePair(run.live, kPassword), StoreStatus::Ok);
}

} // namespace

namespace {

// Runs statements through plain SQLite on one file, as an attacker would.
bool rawExec(const QString& file, const char* sql)
{
    sqlite3* db = nullptr;
    const bool ok = sqlite3_open(QFile::encodeName(file).constData(), &db) == SQLITE_OK
        && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// A schema entry changed while its name stays: a table with a column more, an index that no
// longer keeps names unique. Each is another file than the store writes, told before the key.
TEST(StoreSchema, AnEntryChangedUnderItsOwnNameIsNotAStore)
{
    struct Case {
        const char* what;
        bool companion;
        const char* sql;
    };
    const Case cases[] = {
        {"a column added to the records", false, "ALTER TABLE records ADD COLUMN extra BLOB"},
        {"the unique name index replaced by a plain one", false,
            "DROP INDEX records_fn_tag; CREATE INDEX records_fn_tag ON records(fn_tag)"},
        {"the name index unique over live documents only", false,
            "DROP INDEX records_fn_tag; CREATE UNIQUE INDEX records_fn_tag ON records(fn_tag)"
            " WHERE fn_tag IS NOT NULL AND deleted=0"},
        {"a column added to the long values", true, "ALTER TABLE words ADD COLUMN extra BLOB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempRun run;
        ASSERT_EQ(run.make({doc("a"), doc("b", true)}), StoreStatus::Ok);
        ASSERT_TRUE(rawExec(c.companion ? run.live.companionFile : run.live.mainFile, c.sql));
        EXPECT_EQ(precheckStorePair(run.live), StoreStatus::NotAStore);
        EXPECT_EQ(validateStorePair(run.live, kPassword), StoreStatus::NotAStore);
        PrivateStore s;
        StoreLock lock(run.path("yzlib/msdb32.lock"));
        EXPECT_EQ(openInstalledStore(s, lock, run.live, kAlias, kPassword), StoreStatus::NotAStore);
        EXPECT_FALSE(s.isOpen());
    }
}

// The check without the key tells what is not this store's pair at all; it says nothing of
// records, so a pair damaged inside passes it and is caught by the open.
TEST(StorePrecheck, ForeignMissingOrMismatchedFilesAreToldWithoutTheKey)
{
    Damageable d;
    EXPECT_EQ(precheckStorePair(d.live()), StoreStatus::Ok);
    TempRun other;
    ASSERT_EQ(other.make(), StoreStatus::Ok);
    struct Case {
        const char* what;
        std::function<void(const StorePaths&)> damage;
        StoreStatus want;
    };
    const Case cases[] = {
        {"main file missing", [](const StorePaths& p) { QFile::remove(p.mainFile); }, StoreStatus::Missing},
        {"companion missing", [](const StorePaths& p) { QFile::remove(p.companionFile); },
            StoreStatus::CompanionMissing},
        {"main file overwritten", [](const StorePaths& p) { writeAllBytes(p.mainFile, QByteArray(8192, 'x')); },
            StoreStatus::NotAStore},
        {"companion truncated", [](const StorePaths& p) { writeAllBytes(p.companionFile, {}); },
            StoreStatus::NotAStore},
        {"companion of another store",
            [&](const StorePaths& p) { writeAllBytes(p.companionFile, readAll(other.live.companionFile)); },
            StoreStatus::NotAPair},
        {"a record emptied inside",
            [](const StorePaths& p) { deleteWhere(p.mainFile, "UPDATE records SET fn=NULL WHERE seq=2"); },
            StoreStatus::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempRun run;
        ASSERT_TRUE(writeAllBytes(run.live.mainFile, readAll(d.live().mainFile)));
        ASSERT_TRUE(writeAllBytes(run.live.companionFile, readAll(d.live().companionFile)));
        c.damage(run.live);
        EXPECT_EQ(precheckStorePair(run.live), c.want);
    }
}

TEST(StorePrecheck, TheHeldOpenNeedsTheLock)
{
    Damageable d;
    StoreLock lock(d.run.path("yzlib/msdb32.lock"));
    PrivateStore s;
    EXPECT_EQ(openHeldStore(s, lock, d.live(), kAlias, kPassword), StoreStatus::Busy);
    EXPECT_FALSE(s.isOpen());
    ASSERT_EQ(lock.acquire(), StoreLock::Result::Acquired);
    EXPECT_EQ(openHeldStore(s, lock, d.live(), kAlias, kPassword), StoreStatus::Ok);
    EXPECT_EQ(s.currentRecordNumber(), 1);
}

} // namespace
