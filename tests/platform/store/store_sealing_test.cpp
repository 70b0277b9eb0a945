// What is on disk: nothing readable without the key, nothing changeable unnoticed.
#include "store_test_util.h"

#include "store/passwordform.h"

#include <sqlite3.h>

using namespace yz;
using namespace yz::testutil;

namespace {

// Sets one column of one row through plain SQLite, as an attacker or a bad disk would.
bool rawUpdate(const QString &file, const char *sql, const std::function<void(sqlite3_stmt *)> &bind)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(file).constData(), &db) != SQLITE_OK)
        return false;
    sqlite3_stmt *s = nullptr;
    bool ok = sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK;
    if (ok) {
        bind(s);
        ok = sqlite3_step(s) == SQLITE_DONE || sqlite3_step(s) == SQLITE_ROW;
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return ok;
}

QByteArray rawBlob(const QString &file, const char *sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(file).constData(), &db);
    sqlite3_stmt *s = nullptr;
    QByteArray out;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        out = QByteArray(static_cast<const char *>(sqlite3_column_blob(s, 0)), sqlite3_column_bytes(s, 0));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
}

TEST(StoreSealing, FilesHoldNoNameNoDocumentAndNoAccountInClear)
{
    TempRun run;
    const QByteArray secretDoc = "UNIQUEDOCUMENTBYTES-" + QByteArray(3000, 'Q') + "-END";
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
        ASSERT_TRUE(s.storeWriteField(Field::word, "REWRITTENDOCUMENT-" + QByteArray(2000, 'R')));
    }
    const QByteArray all = readAll(run.live.mainFile) + readAll(run.live.companionFile);
    ASSERT_FALSE(all.isEmpty());
    for (const QByteArray &needle :
         {QByteArray("SecretNameAlpha"), QByteArray("文档名称贝塔"), QByteArray("UNIQUEDOCUMENTBYTES"),
          QByteArray(64, 'Q'), QByteArray("REWRITTENDOCUMENT"), QByteArray(64, 'R'), QByteArray("LoginNameGamma"),
          QByteArray("PlainPasswordDelta"), QByteArray("VersionLabelEps"), QByteArray("2026-05-06"),
          QByteArray("word two"), kPassword})
        EXPECT_FALSE(all.contains(needle)) << needle.left(40).toStdString();
}

TEST(StoreSealing, WrongAccessPasswordFailsTheOpen)
{
    TempRun run;
    ASSERT_EQ(run.make({doc("a")}), StoreStatus::Ok);
    PrivateStore s;
    for (const QByteArray &wrong : {QByteArray("13579246800"), QByteArray(), QByteArray("13579246801 ")}) {
        EXPECT_EQ(s.storeOpenPair(run.live, kAlias, wrong), StoreStatus::WrongKey);
        EXPECT_FALSE(s.isOpen());
    }
    EXPECT_EQ(s.storeOpenPair(run.live, kAlias, kPassword), StoreStatus::Ok);
}

struct FlipCase {
    const char *what;
    bool companion;
    const char *sql; // sets ?1 on one row
    const char *readSql;
    Field field;
};

TEST(StoreSealing, AChangedValueIsDetectedNeverReturned)
{
    const FlipCase cases[] = {
        {"document bytes", true, "UPDATE words SET data=?1", "SELECT data FROM words", Field::word},
        {"name", false, "UPDATE records SET fn=?1 WHERE seq=2", "SELECT fn FROM records WHERE seq=2", Field::fn},
        {"time", false, "UPDATE records SET time=?1 WHERE seq=2", "SELECT time FROM records WHERE seq=2", Field::time},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TempRun run;
        ASSERT_EQ(run.make({doc("a")}), StoreStatus::Ok);
        const QString file = c.companion ? run.live.companionFile : run.live.mainFile;
        QByteArray sealed = rawBlob(file, c.readSql);
        ASSERT_FALSE(sealed.isEmpty());
        sealed[sealed.size() / 2] = static_cast<char>(sealed[sealed.size() / 2] ^ 0x01);
        ASSERT_TRUE(rawUpdate(file, c.sql, [&](sqlite3_stmt *s) {
            sqlite3_bind_blob(s, 1, sealed.constData(), static_cast<int>(sealed.size()), SQLITE_TRANSIENT);
        }));
        PrivateStore s;
        ASSERT_EQ(s.storeOpenPair(run.live, kAlias, kPassword), StoreStatus::Ok);
        s.storeFirst();
        s.storeSkip();
        EXPECT_FALSE(s.storeTryReadField(c.field).has_value());
        EXPECT_EQ(s.lastStatus(), StoreStatus::Corrupt);
        EXPECT_EQ(s.integrityCheck(), StoreStatus::Corrupt);
    }
}

TEST(StoreSealing, ValuesCannotBeSwappedBetweenRecordsOrFields)
{
    TempRun run;
    ASSERT_EQ(run.make({doc("a"), doc("b")}), StoreStatus::Ok);
    const QByteArray fnOfB = rawBlob(run.live.mainFile, "SELECT fn FROM records WHERE seq=3");
    const QByteArray timeOfA = rawBlob(run.live.mainFile, "SELECT time FROM records WHERE seq=2");
    ASSERT_TRUE(rawUpdate(run.live.mainFile, "UPDATE records SET fn=?1 WHERE seq=2", [&](sqlite3_stmt *s) {
        sqlite3_bind_blob(s, 1, fnOfB.constData(), static_cast<int>(fnOfB.size()), SQLITE_TRANSIENT);
    }));
    ASSERT_TRUE(rawUpdate(run.live.mainFile, "UPDATE records SET bz=?1 WHERE seq=2", [&](sqlite3_stmt *s) {
        sqlite3_bind_blob(s, 1, timeOfA.constData(), static_cast<int>(timeOfA.size()), SQLITE_TRANSIENT);
    }));
    PrivateStore s;
    ASSERT_EQ(s.storeOpenPair(run.live, kAlias, kPassword), StoreStatus::Ok);
    s.storeFirst();
    s.storeSkip();
    EXPECT_FALSE(s.storeTryReadField(Field::fn).has_value());
    EXPECT_FALSE(s.storeTryReadField(Field::bz).has_value());
}

TEST(StoreSealing, ADamagedAccountRecordFailsTheOpen)
{
    TempRun run;
    ASSERT_EQ(run.make(), StoreStatus::Ok);
    ASSERT_TRUE(rawUpdate(run.live.mainFile, "UPDATE records SET bz=x'00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff0011223344556677' WHERE seq=1",
                          [](sqlite3_stmt *) {}));
    PrivateStore s;
    EXPECT_EQ(s.storeOpenPair(run.live, kAlias, kPassword), StoreStatus::Corrupt);
}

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
    ASSERT_TRUE(writeAllBytes(run.live.mainFile, QByteArray()));
    EXPECT_EQ(s.storeOpenPair(run.live, kAlias, kPassword), StoreStatus::NotAStore);
    // A plain SQLite file of someone else's.
    QFile::remove(run.live.mainFile);
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(run.live.mainFile).constData(), &db);
    sqlite3_exec(db, "CREATE TABLE records(x); INSERT INTO records VALUES(1);", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(s.storeOpenPair(run.live, kAlias, kPassword), StoreStatus::NotAStore);
}

TEST(StoreSealing, CompanionOfAnotherStoreOrMomentIsNotAPair)
{
    TempRun run, other;
    ASSERT_EQ(run.make({doc("a")}), StoreStatus::Ok);
    ASSERT_EQ(other.make({doc("a")}), StoreStatus::Ok);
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

struct PasswordCase {
    const char *what;
    QByteArray stored;
    QByteArray typed;
    bool match;
};

TEST(PasswordForm, StoredValueAgainstTypedText)
{
    const QByteArray hashAbcd = hashLoginPassword("abcd").value();
    const QByteArray hashEmpty = hashLoginPassword("").value();
    const QByteArray hashChinese = hashLoginPassword("密码").value();
    EXPECT_TRUE(isHashedPasswordForm(hashAbcd));
    EXPECT_TRUE(hashAbcd.startsWith("$argon2id$"));
    EXPECT_NE(hashAbcd, hashLoginPassword("abcd").value()); // salted
    const PasswordCase cases[] = {
        {"plain equal", "abcd", "abcd", true},
        {"plain other case", "abcd", "ABCD", false},
        {"plain trailing blank", "abcd", "abcd ", false},
        {"plain prefix", "abcd", "abc", false},
        {"plain empty both", "", "", true},
        {"hash right", hashAbcd, "abcd", true},
        {"hash wrong", hashAbcd, "abce", false},
        {"hash text typed as is", hashAbcd, hashAbcd, false},
        {"hash of empty, empty typed", hashEmpty, "", true},
        {"hash of empty, text typed", hashEmpty, "a", false},
        {"hash of non-ASCII", hashChinese, "密码", true},
        {"malformed hash never matches", "$argon2id$x", "$argon2id$x", false},
        {"a 200-byte value is plain", QByteArray(200, 'p'), QByteArray(200, 'p'), true},
        {"a 200-byte hash-looking value", "$argon2id$" + QByteArray(190, 'p'), "$argon2id$" + QByteArray(190, 'p'), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(loginPasswordMatches(c.stored, c.typed), c.match);
    }
}

} // namespace
