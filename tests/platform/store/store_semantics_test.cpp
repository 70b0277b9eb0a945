// Operation semantics of the store, one table: each row starts from the same store, runs a
// few operations and checks the result, the current record and every record afterwards.
#include "store_test_util.h"

#include <functional>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace yz;
using namespace yz::testutil;

namespace {

using Records = std::vector<std::pair<std::string, bool>>;

// record 1 account, then a, b, c (recycled), d
const Records kStart = {{"", false}, {"a", false}, {"b", false}, {"c", true}, {"d", false}};

// Moves to a 1-based record number by skipping from record 1; goTo(s, 1) does no skip, and a
// number past the count leaves the store past its end.
void goTo(PrivateStore& s, int number)
{
    s.storeFirst();
    for (int i = 1; i < number; ++i)
        s.storeSkip();
}

// run's result is compared with expect; current and records are checked afterwards, and records
// once more after a close and reopen.
struct Case {
    const char* name;
    std::function<bool(PrivateStore&)> run;
    bool expect;
    int current; // 1-based record number afterwards, 0 = past the end
    Records records;
};

// Rows whose expected records equal kStart require the store to be unchanged, even when the
// operation failed.
const Case kCases[] = {
    {"find includes the current record",
        [](PrivateStore& s) {
            goTo(s, 2);
            return s.storeFind(nameIs("a"));
        },
        true, 2, kStart},
    {"find does not look before the current record",
        [](PrivateStore& s) {
            goTo(s, 3);
            // From record 3, a lies behind the position, so the search runs off the end; that is
            // why current ends at 0.
            return s.storeFind(nameIs("a"));
        },
        false, 0, kStart},
    {"find includes recycled records",
        [](PrivateStore& s) {
            s.storeFirst();
            // c sits on recycled record 4 and is still found there; a marked record stays
            // searchable until a pack.
            return s.storeFind(nameIs("c"));
        },
        true, 4, kStart},
    {"a list fill leaves the store past its end and a find finds nothing from there",
        [](PrivateStore& s) {
            s.storeFirst();
            // As many skips from record 1 as there are records land past the end, as listRecords
            // does. Even an always-true condition finds nothing from there.
            for (int i = s.storeRecordCount(); i > 0; --i)
                s.storeSkip();
            return s.storeFind(nameIs("d")) || s.storeFind([](PrivateStore&) { return true; });
        },
        false, 0, kStart},
    {"skip past the end stays past the end",
        [](PrivateStore& s) {
            goTo(s, 5);
            // Record 5 is the last, so the first skip goes past the end and the second keeps
            // current at 0.
            s.storeSkip();
            s.storeSkip();
            return s.currentRecordNumber() == 0;
        },
        true, 0, kStart},
    {"the record count includes the account and recycled records",
        [](PrivateStore& s) { return s.storeRecordCount() == 5; }, true, 1, kStart},
    {"an appended blank record is current, last and empty",
        [](PrivateStore& s) {
            goTo(s, 2);
            // The new record becomes number 6, after all existing ones, although the row started
            // on record 2.
            return s.storeAddBlankRecord() && s.storeReadField(Field::fn).isEmpty()
                && s.storeReadField(Field::word).isEmpty() && s.storeReadField(Field::time).isEmpty()
                && !s.storeIsDeleted();
        },
        true, 6, {{"", false}, {"a", false}, {"b", false}, {"c", true}, {"d", false}, {"", false}}},
    {"pack removes every marked record at once and the later ones move up",
        [](PrivateStore& s) {
            goTo(s, 2);
            // The pack removes a and the already recycled c together. b and d move up to records 2
            // and 3, and current returns to record 1.
            return s.storeMarkDeleted() && s.storePack();
        },
        true, 1, {{"", false}, {"b", false}, {"d", false}}},
    {"record 1 cannot be marked",
        [](PrivateStore& s) {
            s.storeFirst();
            // The mark must fail, and record 1 must not read as deleted afterwards.
            return s.storeMarkDeleted() || s.storeIsDeleted();
        },
        false, 1, kStart},
    {"a condition matching everything marks every record but record 1; a pack keeps it",
        [](PrivateStore& s) {
            // After marking everything and packing, record 1's user field still reads back, so the
            // account survives intact.
            return s.storeMarkDeleted([](PrivateStore&) { return true; }) && s.storePack()
                && s.storeReadField(Field::user) == "yzmm";
        },
        true, 1, {{"", false}}},
    {"conditional mark acts on every record, wherever the position, and keeps it",
        [](PrivateStore& s) {
            goTo(s, 5);
            // The conditional form checks every record: a on record 2 is marked, and current stays
            // at record 5.
            return s.storeMarkDeleted(nameIs("a"));
        },
        true, 5, {{"", false}, {"a", true}, {"b", false}, {"c", true}, {"d", false}}},
    {"undelete clears the mark of every matching record",
        [](PrivateStore& s) {
            goTo(s, 2);
            // The mark on c, record 4, is cleared from record 2; the position does not move.
            return s.storeUndelete(nameIs("c"));
        },
        true, 2, {{"", false}, {"a", false}, {"b", false}, {"c", false}, {"d", false}}},
    {"writes, marks and reads past the end fail and touch nothing",
        [](PrivateStore& s) {
            goTo(s, 5);
            s.storeSkip();
            // The row expects false, so all four calls run and each must fail.
            return s.storeWriteField(Field::fn, QByteArray("x")) || s.storeMarkDeleted() || s.storeIsDeleted()
                || s.storeTryReadField(Field::fn).has_value();
        },
        false, 0, kStart},
    {"a name already carried by another record, recycled included, is refused",
        [](PrivateStore& s) {
            goTo(s, 3);
            // c exists only on a recycled record, yet b still may not take that name.
            return s.storeWriteField(Field::fn, QByteArray("c"));
        },
        false, 3, kStart},
    {"record 1 never gets a name",
        [](PrivateStore& s) {
            s.storeFirst();
            // Record 1 is the account record; its fn stays empty.
            return s.storeWriteField(Field::fn, QByteArray("x"));
        },
        false, 1, kStart},
    {"a failed value routine fails the whole multi-field write",
        [](PrivateStore& s) {
            goTo(s, 2);
            // The routine yields nullopt, and the fn value given in the same call is not kept
            // either, so the list stays at kStart.
            return s.storeWriteFields(
                {{Field::fn, QByteArray("z")}, {Field::word, PrivateStore::ValueRoutine([] { return std::nullopt; })}});
        },
        false, 2, kStart},
    {"a value routine runs at the moment of writing",
        [](PrivateStore& s) {
            goTo(s, 2);
            int calls = 0;
            const bool ok =
                s.storeWriteFields({{Field::fn, QByteArray("z")}, {Field::word, PrivateStore::ValueRoutine([&] {
                                                                       ++calls;
                                                                       return std::optional<QByteArray>("late");
                                                                   })}});
            return ok && calls == 1 && s.storeReadField(Field::word) == "late";
        },
        true, 2, {{"", false}, {"z", false}, {"b", false}, {"c", true}, {"d", false}}},
    {"a composite rolled back leaves no trace and the old position",
        [](PrivateStore& s) {
            goTo(s, 3);
            {
                // t is destroyed at the end of this block without a commit. That undoes the added
                // record, its name and the mark, and current returns to record 3.
                auto t = s.beginTransaction();
                if (!t.active() || !s.storeAddBlankRecord() || !s.storeWriteField(Field::fn, QByteArray("new")))
                    return false;
                s.storeMarkDeleted(nameIs("a"));
            }
            return true;
        },
        true, 3, kStart},
    {"a failed step inside a composite is undone alone; the commit keeps the rest",
        [](PrivateStore& s) {
            auto t = s.beginTransaction();
            const bool added = s.storeAddBlankRecord() && s.storeWriteField(Field::fn, QByteArray("e"));
            // The time value comes before the clashing name, yet the call fails as a whole and
            // time stays empty; the record and name added before it survive the commit.
            const bool dup = s.storeWriteFields({{Field::time, QByteArray("t")}, {Field::fn, QByteArray("a")}});
            return added && !dup && t.commit() && s.storeReadField(Field::time).isEmpty();
        },
        true, 6, {{"", false}, {"a", false}, {"b", false}, {"c", true}, {"d", false}, {"e", false}}},
    {"field values round-trip, bytes and empty alike",
        [](PrivateStore& s) {
            goTo(s, 4);
            // Holds a zero byte, 0x01, 0xff and a newline; the explicit length of 4 stops the
            // leading zero from ending the array.
            const QByteArray bin("\0\x01\xff\n", 4);
            // Written on recycled record 4: the name and recycled flag stay as they were.
            return s.storeWriteFields({{Field::word, bin}, {Field::time, QByteArray()}})
                && s.storeReadField(Field::word) == bin && s.storeReadField(Field::time).isEmpty()
                && s.storeReadField(Field::fn) == "c";
        },
        true, 4, kStart},
};

class StoreSemantics : public ::testing::Test {
protected:
    // The template store is made once for the suite; each row copies its two files instead of
    // seeding again.
    static void SetUpTestSuite()
    {
        templ_ = new TempRun;
        ASSERT_EQ(templ_->make({doc("a"), doc("b"), doc("c", true), doc("d")}), StoreStatus::Ok);
    }
    static void TearDownTestSuite() { delete templ_; }
    static TempRun* templ_;
};
TempRun* StoreSemantics::templ_ = nullptr;

TEST_F(StoreSemantics, OperationTable)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TempRun run;
        // Both files are copied, because a main file alone does not open as a pair.
        ASSERT_TRUE(QFile::copy(templ_->live.mainFile, run.live.mainFile));
        ASSERT_TRUE(QFile::copy(templ_->live.companionFile, run.live.companionFile));
        PrivateStore s;
        ASSERT_TRUE(s.storeOpen(run.live.mainFile, kAlias, kPassword));
        EXPECT_EQ(c.run(s), c.expect);
        EXPECT_EQ(s.currentRecordNumber(), c.current);
        EXPECT_EQ(listRecords(s), c.records);
        // The integrity check must pass after every row, including rows whose operation failed.
        EXPECT_EQ(s.integrityCheck(), StoreStatus::Ok);
        // What a write claimed is what a fresh open sees.
        ASSERT_TRUE(s.storeClose());
        ASSERT_TRUE(s.storeOpen(run.live.mainFile, kAlias, kPassword));
        EXPECT_EQ(listRecords(s), c.records);
    }
}

// An empty store still holds the account record, so the count is 1 and the open lands on it.
TEST(StoreBasics, EmptyStoreCountsOneAndOpensOnRecordOne)
{
    TempRun run;
    ASSERT_EQ(run.make(), StoreStatus::Ok);
    PrivateStore s;
    ASSERT_TRUE(s.storeOpen(run.live.mainFile, kAlias, kPassword));
    EXPECT_EQ(s.storeRecordCount(), 1);
    EXPECT_EQ(s.currentRecordNumber(), 1);
    EXPECT_EQ(s.storeReadText(Field::bz), QStringLiteral("v-test"));
    EXPECT_EQ(s.storeReadField(Field::user), "yzmm");
    EXPECT_TRUE(s.storeReadField(Field::fn).isEmpty());
}

// One object holds two aliases at once. The last opened is current, select switches by alias and
// refuses an unknown one, and close acts on the current alias, leaving the other one selectable.
TEST(StoreBasics, AliasesSelectAndClose)
{
    TempRun one, two;
    ASSERT_EQ(one.make({doc("a")}), StoreStatus::Ok);
    ASSERT_EQ(two.make(), StoreStatus::Ok);
    PrivateStore s;
    ASSERT_TRUE(s.storeOpen(one.live.mainFile, "data", kPassword));
    ASSERT_TRUE(s.storeOpen(two.live.mainFile, "other", kPassword));
    EXPECT_EQ(s.storeRecordCount(), 1); // the last opened is current
    EXPECT_TRUE(s.storeSelect("data"));
    EXPECT_EQ(s.storeRecordCount(), 2);
    EXPECT_FALSE(s.storeSelect("none"));
    EXPECT_TRUE(s.storeClose());
    // isOpen reports false here while the other alias is still open.
    EXPECT_FALSE(s.isOpen());
    EXPECT_TRUE(s.storeClose()); // nothing open: does nothing
    EXPECT_TRUE(s.storeSelect("other"));
    EXPECT_EQ(s.storeRecordCount(), 1);
}

// Close is refused while a transaction object is alive; once its scope ends uncommitted, close
// succeeds.
TEST(StoreBasics, CloseRefusedWhileACompositeIsOpen)
{
    TempRun run;
    ASSERT_EQ(run.make(), StoreStatus::Ok);
    PrivateStore s;
    ASSERT_TRUE(s.storeOpen(run.live.mainFile, kAlias, kPassword));
    {
        auto t = s.beginTransaction();
        EXPECT_TRUE(s.inTransaction());
        EXPECT_FALSE(s.storeClose());
    }
    EXPECT_FALSE(s.inTransaction());
    EXPECT_TRUE(s.storeClose());
}

// The id follows the record, not its name: after a is renamed and b takes the name a, finding a
// yields b's record with a different id.
TEST(StoreBasics, RecordIdStaysWithTheRecordAcrossRenames)
{
    TempRun run;
    ASSERT_EQ(run.make({doc("a"), doc("b")}), StoreStatus::Ok);
    PrivateStore s;
    ASSERT_TRUE(s.storeOpen(run.live.mainFile, kAlias, kPassword));
    s.storeFirst();
    ASSERT_TRUE(s.storeFind(nameIs("a")));
    const QByteArray idA = s.currentRecordId();
    ASSERT_TRUE(s.storeWriteField(Field::fn, QByteArray("x")));
    s.storeFirst();
    ASSERT_TRUE(s.storeFind(nameIs("b")));
    ASSERT_TRUE(s.storeWriteField(Field::fn, QByteArray("a")));
    s.storeFirst();
    ASSERT_TRUE(s.storeFind(nameIs("a")));
    EXPECT_NE(s.currentRecordId(), idA);
}

TEST(StoreBasics, FieldNamesComeFromTheFixedList)
{
    EXPECT_EQ(fieldFromName("word"), Field::word);
    EXPECT_EQ(fieldFromName("fn"), Field::fn);
    // Names with text appended or in another case give no field; only exact names from the list
    // resolve.
    EXPECT_FALSE(fieldFromName("fn; DROP TABLE records").has_value());
    EXPECT_FALSE(fieldFromName("FN").has_value());
}

// A save that the disk cannot hold fails as a whole: no blank or half record is left, and the
// store goes on working. The file size limit stands in for a full disk.
TEST(StoreFailure, ASaveTheDiskCannotHoldLeavesNothingBehind)
{
    TempRun run;
    ASSERT_EQ(run.make({doc("a"), doc("b")}), StoreStatus::Ok);
    // The size limit is set only in the child, so the runner is unaffected. Each failing check
    // exits with its own code, and the parent reads it back.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PrivateStore s;
        if (s.storeOpenPair(run.live, kAlias, kPassword) != StoreStatus::Ok)
            _exit(10);
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
        // child.
        std::signal(SIGXFSZ, SIG_IGN);
        // The larger file's size plus 64 KiB: for example, a 300 KiB file gives a 364 KiB limit,
        // room for small writes but not for a 2 MiB document.
        const rlim_t limit = static_cast<rlim_t>(
            std::max(QFileInfo(run.live.mainFile).size(), QFileInfo(run.live.companionFile).size()) + 64 * 1024);
        rlimit rl{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &rl) != 0)
            _exit(11);
        const int before = s.storeRecordCount();
        bool saved;
        {
            auto t = s.beginTransaction();
            // Some step must fail; the transaction then ends uncommitted, and the record count
            // must be back where it was.
            saved = s.storeAddBlankRecord()
                && s.storeWriteFields({{Field::fn, QByteArray("big")}, {Field::word, QByteArray(2 * 1024 * 1024, 'w')},
                    {Field::time, QByteArray("t")}})
                && t.commit();
        }
        if (saved)
            _exit(12);
        if (s.storeRecordCount() != before)
            _exit(13);
        // In place, too big: the old value stays.
        s.storeFirst();
        if (!s.storeFind(nameIs("a")))
            _exit(14);
        if (s.storeWriteFields({{Field::word, QByteArray(2 * 1024 * 1024, 'x')}, {Field::time, QByteArray("t2")}}))
            _exit(15);
        // "image of a" is the word doc() seeded for a, so the oversized rewrite left the old
        // value.
        if (s.storeReadField(Field::word) != "image of a")
            _exit(16);
        // Small writes still go through.
        if (!s.storeWriteField(Field::time, QByteArray("later")))
            _exit(17);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The parent reopens after the child has exited, so it checks what reached disk, not the
    // child's memory.
    PrivateStore s;
    ASSERT_EQ(s.storeOpenPair(run.live, kAlias, kPassword), StoreStatus::Ok);
    EXPECT_EQ(s.integrityCheck(), StoreStatus::Ok);
    // Only the account, a and b remain: no blank record and no "big" one.
    EXPECT_EQ(listRecords(s), (Records{{"", false}, {"a", false}, {"b", false}}));
    s.storeFirst();
    ASSERT_TRUE(s.storeFind(nameIs("a")));
    EXPECT_EQ(s.storeReadField(Field::word), "image of a");
    EXPECT_EQ(s.storeReadField(Field::time), "later");
}

} // namespace
