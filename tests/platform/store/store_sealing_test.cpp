// What is on disk: nothing readable without the key, nothing changeable unnoticed.
#include "store_test_util.h"

#include "store/passwordform.h"
#include "store/storefiles.h"

#include <sqlite3.h>

using namespace yz;
using namespace yz::testutil;

namespace {

// Seeds distinctive texts, a long run of one letter, a non-ASCII name and account values, then
// rewrites one document, and searches the raw bytes of both files for each of them; a single hit
// fails the test.
TEST(StoreSealing, FilesHoldNoNameNoDocumentAndNoAccountInClear)
{
    TempRun run;
    const QByteArray secretDoc = "UNIQUEDOCUMENTBYTES-" + QByteArray(3000, 'Q') + "-END";
    // The second document is recycled, so the scan covers both live and recycled records; the last
    // list is the account seed.
    ASSERT_EQ(run.make({{"SecretNameAlpha", secretDoc, "2026-05-06 07:08:09", false},
                           {"文档名称贝塔", "word two", "2026-05-06 07:08:10", true}},
                  {"LoginNameGamma", "PlainPasswordDelta", "VersionLabelEps"}),
        StoreStatus::Ok);
    {
        // A later write too: the new value, and what secure delete left of the old one.
        PrivateStore s;
        ASSERT_TRUE(s.storeOpen(run.live.mainFile, kAlias, kPassword));
        s.storeFirst();
        ASSERT_TRUE(s.storeFind(nameIs("SecretNameAlpha")));
        // The block ends before the files are read, so this store object is gone by the time its
        // bytes are scanned.
        ASSERT_TRUE(s.storeWriteField(Field::word, "REWRITTENDOCUMENT-" + QByteArray(2000, 'R')));
    }
    // Main and companion bytes are searched as one; an empty result would pass every search, hence
    // the check that follows.
    const QByteArray all = readAll(run.live.mainFile) + readAll(run.live.companionFile);
    ASSERT_FALSE(all.isEmpty());
    // The 64-byte runs of 'Q' and 'R' would find a document body even apart from its unique
    // prefix; the access password is searched for as well.
    for (const QByteArray& needle : {QByteArray("SecretNameAlpha"), QByteArray("文档名称贝塔"),
             QByteArray("UNIQUEDOCUMENTBYTES"), QByteArray(64, 'Q'), QByteArray("REWRITTENDOCUMENT"),
             QByteArray(64, 'R'), QByteArray("LoginNameGamma"), QByteArray("PlainPasswordDelta"),
             QByteArray("VersionLabelEps"), QByteArray("2026-05-06"), QByteArray("word two"), kPassword})
        EXPECT_FALSE(all.contains(needle)) << needle.left(40).toStdString();
}

// Each wrong key must give WrongKey and leave nothing open; the right key afterwards shows the
// failed tries left the object and files usable.
TEST(StoreSealing, WrongAccessPasswordFailsTheOpen)
{
    TempRun run;
    ASSERT_EQ(run.make({doc("a")}), StoreStatus::Ok);
    PrivateStore s;
    // A near miss in the last digit, the empty key, and the right key with a trailing blank: none
    // may get in through trimming or a prefix match.
    for (const QByteArray& wrong : {QByteArray("13579246800"), QByteArray(), QByteArray("13579246801 ")}) {
        EXPECT_EQ(s.storeOpenPair(run.live, kAlias, wrong), StoreStatus::WrongKey);
        EXPECT_FALSE(s.isOpen());
    }
    EXPECT_EQ(s.storeOpenPair(run.live, kAlias, kPassword), StoreStatus::Ok);
}

// One tamper case: which file holds the column, the UPDATE that writes the altered blob, the
// SELECT that first reads the sealed blob, and the field whose read must then fail.
struct FlipCase {
    const char* what;
    bool companion;
    const char* sql; // sets ?1 on one row
    const char* readSql;
    Field field;
};

// Each case builds its own store, flips one bit of one stored value, and requires Corrupt at open
// or at read, never a returned value.
TEST(StoreSealing, AChangedValueIsDetectedNeverReturned)
{
    const FlipCase cases[] = {
        {"document bytes", true, "UPDATE words SET data=?1", "SELECT data FROM words", Field::word},
        {"name", false, "UPDATE records SET fn=?1 WHERE seq=2", "SELECT fn FROM records WHERE seq=2", Field::fn},
        {"time", false, "UPDATE records SET time=?1 WHERE seq=2", "SELECT time FROM records WHERE seq=2", Field::time},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempRun run;
        ASSERT_EQ(run.make({doc("a")}), StoreStatus::Ok);
        // Document bytes sit in the companion's words table; name and time sit in the main file's
        // records table.
        const QString file = c.companion ? run.live.companionFile : run.live.mainFile;
        QByteArray sealed = rawBlob(file, c.readSql);
        ASSERT_FALSE(sealed.isEmpty());
        // Flips the low bit of the middle byte. For example, a 60-byte blob has byte 30 altered.
        // The length stays the same, so only the content check can notice.
        sealed[sealed.size() / 2] = static_cast<char>(sealed[sealed.size() / 2] ^ 0x01);
        ASSERT_TRUE(rawUpdate(file, c.sql, [&](sqlite3_stmt* s) {
            sqlite3_bind_blob(s, 1, sealed.constData(), static_cast<int>(sealed.size()), SQLITE_TRANSIENT);
        }));
        // A flip in the value's nonce breaks its record's tag and fails the open; one in the
        // rest fails its own seal when read.
        PrivateStore s;
        // If the open refuses, the only status accepted is Corrupt, and the read checks are
        // skipped for this case.
        const StoreStatus st = s.storeOpenPair(run.live, kAlias, kPassword);
        if (st != StoreStatus::Ok) {
            EXPECT_EQ(st, StoreStatus::Corrupt);
            continue;
        }
        // First plus one skip lands on record 2, the only document, because record 1 is the
        // account.
        s.storeFirst();
        s.storeSkip();
        // A failed read comes back as an empty optional; lastStatus gives the reason, and the full
        // integrity check must agree with it.
        EXPECT_FALSE(s.storeTryReadField(c.field).has_value());
        EXPECT_EQ(s.lastStatus(), StoreStatus::Corrupt);
        EXPECT_EQ(s.integrityCheck(), StoreStatus::Corrupt);
    }
}

// Each moved value is a valid seal copied byte for byte: b's name into a's name, and a's time into
// a's bz. The store must still refuse both.
TEST(StoreSealing, ValuesCannotBeSwappedBetweenRecordsOrFields)
{
    TempRun run;
    ASSERT_EQ(run.make({doc("a"), doc("b")}), StoreStatus::Ok);
    // seq 2 and seq 3 are the first and second documents, with seq 1 the account record.
    const QByteArray fnOfB = rawBlob(run.live.mainFile, "SELECT fn FROM records WHERE seq=3");
    const QByteArray timeOfA = rawBlob(run.live.mainFile, "SELECT time FROM records WHERE seq=2");
    ASSERT_TRUE(rawUpdate(run.live.mainFile, "UPDATE records SET fn=?1 WHERE seq=2", [&](sqlite3_stmt* s) {
        sqlite3_bind_blob(s, 1, fnOfB.constData(), static_cast<int>(fnOfB.size()), SQLITE_TRANSIENT);
    }));
    ASSERT_TRUE(rawUpdate(run.live.mainFile, "UPDATE records SET bz=?1 WHERE seq=2", [&](sqlite3_stmt* s) {
        sqlite3_bind_blob(s, 1, timeOfA.constData(), static_cast<int>(timeOfA.size()), SQLITE_TRANSIENT);
    }));
    // The record's tag names the values it was given: the open refuses the record.
    PrivateStore s;
    EXPECT_EQ(s.storeOpenPair(run.live, kAlias, kPassword), StoreStatus::Corrupt);
    // Under the older format (no tags) the seals alone refuse them when read.
    TempRun v1;
    ASSERT_TRUE(QFile::copy(QStringLiteral(YZ_STORE_TEST_DATA) + "/v1-store.dll", v1.live.mainFile));
    ASSERT_TRUE(QFile::copy(QStringLiteral(YZ_STORE_TEST_DATA) + "/v1-store.edt", v1.live.companionFile));
    // Gives the owner read and write on the copied older-format main file before rawUpdate opens
    // it.
    QFile::setPermissions(v1.live.mainFile, QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray fnOfThird = rawBlob(v1.live.mainFile, "SELECT fn FROM records WHERE seq=4");
    ASSERT_TRUE(rawUpdate(v1.live.mainFile, "UPDATE records SET fn=?1 WHERE seq=2", [&](sqlite3_stmt* s) {
        sqlite3_bind_blob(s, 1, fnOfThird.constData(), static_cast<int>(fnOfThird.size()), SQLITE_TRANSIENT);
    }));
    // Both the standalone pair validation and the open must report Corrupt for the moved name.
    EXPECT_EQ(validateStorePair(v1.live, kPassword), StoreStatus::Corrupt);
    EXPECT_EQ(s.storeOpenPair(v1.live, kAlias, kPassword), StoreStatus::Corrupt);
}

TEST(StoreSealing, ADamagedAccountRecordFailsTheOpen)
{
    TempRun run;
    ASSERT_EQ(run.make(), StoreStatus::Ok);
    // Replaces the account record's bz with bytes that were never sealed by this store; damage
    // there must fail the whole open, not just a later read.
    ASSERT_TRUE(rawUpdate(run.live.mainFile,
        "UPDATE records SET bz=x'00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff0011223344556677' "
        "WHERE seq=1",
        [](sqlite3_stmt*) {}));
    PrivateStore s;
    EXPECT_EQ(s.storeOpenPair(run.live, kAlias, kPassword), StoreStatus::Corrupt);
}

// Walks one run folder through these states: no files, main without companion, a junk companion,
// an empty main, and a foreign SQLite main. Each state has its own status, and no open creates a
// missing file.
TEST(StoreSealing, ForeignAndMissingFilesFailTheOpenWithoutBeingCreated)
{
    TempRun run;
    PrivateStore s;
    EXPECT_EQ(s.storeOpenPair(run.live, kAlias, kPassword), StoreStatus::Missing);
    EXPECT_FALSE(QFile::exists(run.live.mainFile));
    ASSERT_EQ(run.make(), StoreStatus::Ok);
    ASSERT_TRUE(QFile::remove(run.live.companionFile));
    EXPECT_EQ(s.storeOpenPair(run.live, kAlias, kPassword), StoreStatus::CompanionMissing);
    EXPECT_FALSE(QFile::exists(run.live.companionFile));
    ASSERT_TRUE(writeAllBytes(run.live.companionFile, QByteArray(4096, 'x')));
    EXPECT_EQ(s.storeOpenPair(run.live, kAlias, kPassword), StoreStatus::NotAStore);
    // A zero-length main file is refused as NotAStore rather than treated as a fresh store.
    ASSERT_TRUE(writeAllBytes(run.live.mainFile, QByteArray()));
    EXPECT_EQ(s.storeOpenPair(run.live, kAlias, kPassword), StoreStatus::NotAStore);
    // A plain SQLite file of someone else's.
    QFile::remove(run.live.mainFile);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(run.live.mainFile).constData(), &db);
    // The foreign database even has a records table with a row, so the refusal has to rest on more
    // than the table's name.
    sqlite3_exec(db, "CREATE TABLE records(x); INSERT INTO records VALUES(1);", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(s.storeOpenPair(run.live, kAlias, kPassword), StoreStatus::NotAStore);
}

// Two mismatches must both give NotAPair. One is this store's companion from before a record was
// added; the other is a separate store's companion with the same documents. So a companion is tied
// to one store and one moment.
TEST(StoreSealing, CompanionOfAnotherStoreOrMomentIsNotAPair)
{
    TempRun run, other;
    ASSERT_EQ(run.make({doc("a")}), StoreStatus::Ok);
    ASSERT_EQ(other.make({doc("a")}), StoreStatus::Ok);
    // Taken before the blank record is added, so it records an earlier state of this same store.
    const QByteArray oldCompanion = readAll(run.live.companionFile);
    {
        PrivateStore s;
        ASSERT_TRUE(s.storeOpen(run.live.mainFile, kAlias, kPassword));
        ASSERT_TRUE(s.storeAddBlankRecord());
    }
    PrivateStore s;
    ASSERT_TRUE(writeAllBytes(run.live.companionFile, oldCompanion)); // same store, older moment
    EXPECT_EQ(s.storeOpenPair(run.live, kAlias, kPassword), StoreStatus::NotAPair);
    ASSERT_TRUE(writeAllBytes(run.live.companionFile, readAll(other.live.companionFile)));
    EXPECT_EQ(s.storeOpenPair(run.live, kAlias, kPassword), StoreStatus::NotAPair);
}

// stored is what the account record holds, typed is what the user enters, and match is the
// expected result of loginPasswordMatches.
struct PasswordCase {
    const char* what;
    QByteArray stored;
    QByteArray typed;
    bool match;
};

TEST(PasswordForm, StoredValueAgainstTypedText)
{
    // value() throws if hashing yields nothing, which ends the test; each hash is made once and
    // reused across the cases.
    const QByteArray hashAbcd = hashLoginPassword("abcd").value();
    const QByteArray hashEmpty = hashLoginPassword("").value();
    const QByteArray hashChinese = hashLoginPassword("密码").value();
    EXPECT_TRUE(isHashedPasswordForm(hashAbcd));
    EXPECT_TRUE(hashAbcd.startsWith("$argon2id$"));
    // Two hashes of the same text differ, so a stored hash can only be checked by verifying it,
    // never by comparing bytes.
    EXPECT_NE(hashAbcd, hashLoginPassword("abcd").value()); // salted
    // Plain values compare exactly, and an empty plain value never matches. A short value with the
    // hash prefix that does not parse never matches even itself, yet the 200-byte value with that
    // prefix matches itself as plain text.
    const PasswordCase cases[] = {
        {"plain equal", "abcd", "abcd", true},
        {"plain other case", "abcd", "ABCD", false},
        {"plain trailing blank", "abcd", "abcd ", false},
        {"plain prefix", "abcd", "abc", false},
        {"plain empty both: an empty stored password is damage", "", "", false},
        {"hash right", hashAbcd, "abcd", true},
        {"hash wrong", hashAbcd, "abce", false},
        {"hash text typed as is", hashAbcd, hashAbcd, false},
        {"hash of empty, empty typed", hashEmpty, "", true},
        {"hash of empty, text typed", hashEmpty, "a", false},
        {"hash of non-ASCII", hashChinese, "密码", true},
        {"malformed hash never matches", "$argon2id$x", "$argon2id$x", false},
        {"a 200-byte value is plain", QByteArray(200, 'p'), QByteArray(200, 'p'), true},
        {"a 200-byte hash-looking value", "$argon2id$" + QByteArray(190, 'p'), "$argon2id$" + QByteArray(190, 'p'),
            true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(loginPasswordMatches(c.stored, c.typed), c.match);
    }
}

} // namespace
