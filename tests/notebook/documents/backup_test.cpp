// Backing up and restoring the store from MainWindow, driven through the test driver: the
// dialogs and messages, and what is on disk and in the open store afterwards, also when the
// chosen files are bad or the copy cannot be made.
#include "fixture.h"

#include "globals.h"
#include "mainwindow.h"

#include "gui/runtime.h"
#include "gui/units.h"
#include "gui/window.h"
#include "store/privatestore.h"
#include "store/storefiles.h"
#include "store/storefixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

namespace {

using namespace yz::gui;
using namespace yz::gui::test;
using namespace yz::notebook;
using yz::Field;
using yz::PrivateStore;
using yz::StorePaths;
using yz::StoreStatus;

const QString kMain = QString::fromUtf8(kMainWindow);
const QString kBackupTitle = QStringLiteral("备份");
const QString kRestoreTitle = QStringLiteral("恢复");

MessageExpect backedUp()
{
    return msg(QStringLiteral("备份成功！"), Buttons::Ok, Icon::Information).withTitle(kBackupTitle);
}
MessageExpect backupFailed()
{
    return msg(QStringLiteral("备份失败！"), Buttons::Ok, Icon::Stop).withTitle(kBackupTitle);
}
MessageExpect restored()
{
    return msg(QStringLiteral("恢复成功,请重启软件！"), Buttons::Ok, Icon::None).withTitle(kRestoreTitle);
}
MessageExpect restoreFailed()
{
    return msg(QStringLiteral("恢复失败！"), Buttons::Ok, Icon::Stop).withTitle(kRestoreTitle);
}
MessageExpect confirmRestore(const QString& chosen)
{
    return msg(QStringLiteral("此操作将丢失备份点后的所有数据，是否确定恢复？(当前所选数据备分时间：")
            + QFileInfo(chosen).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(")"),
        Buttons::YesNo, Icon::Warning)
        .withTitle(QStringLiteral("确认恢复"));
}

FileExpect backupDialog(const QString& runFolder)
{
    FileExpect e;
    e.kind = DialogKind::Save;
    e.title = QStringLiteral("备份数据");
    e.filter = QStringLiteral("备份文件|*.bak");
    e.folder = runFolder + QStringLiteral("/databak");
    return e;
}
FileExpect restoreDialog(const QString& runFolder)
{
    FileExpect e;
    e.kind = DialogKind::Open;
    e.title = QStringLiteral("恢复数据");
    e.filter = QStringLiteral("备份文件|*.bak");
    e.folder = runFolder + QStringLiteral("/databak");
    return e;
}

// The documents of a store in record order; a recycled one carries a trailing "*".
QStringList documentsOf(PrivateStore& s)
{
    QStringList names;
    s.storeFirst();
    const int count = s.storeRecordCount();
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            names << s.storeReadText(Field::fn) + (s.storeIsDeleted() ? QStringLiteral("*") : QString());
        s.storeSkip();
    }
    return names;
}

QStringList documentsOfPair(const StorePaths& pair)
{
    PrivateStore s;
    if (s.storeOpenPair(pair, QStringLiteral("check"), nbtest::kAccessPassword) != StoreStatus::Ok)
        return {QStringLiteral("<does not open>")};
    QStringList names = documentsOf(s);
    s.storeClose();
    return names;
}

bool appendDocument(PrivateStore& s, const char* name, bool recycled = false)
{
    yz::fixtures::FixtureDocument d;
    d.name = name;
    d.word = QByteArray("YZDOC body of ") + name;
    d.time = "2026-12-14 10:00:00";
    if (!yz::fixtures::appendDocument(s, d))
        return false;
    return !recycled || s.storeMarkDeleted();
}

// Whether the open store of the run still takes a save: a new document appended and read back.
bool storeTakesASave(const char* name)
{
    PrivateStore* s = store();
    if (!s || !s->storeSelect(QStringLiteral("data")))
        return false;
    if (!appendDocument(*s, name))
        return false;
    return s->storeReadText(Field::fn) == QString::fromUtf8(name);
}

// Files in a folder other than the ones named.
QStringList strayFiles(const QString& folder, const QStringList& expected)
{
    QStringList stray;
    for (const QString& f : QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
        if (!expected.contains(f))
            stray << f;
    return stray;
}

class BackupTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ensureApplication();
        PrivateStore s;
        ASSERT_TRUE(s.storeOpen(live().mainFile, QStringLiteral("prep"), nbtest::kAccessPassword));
        ASSERT_TRUE(appendDocument(s, "甲"));
        ASSERT_TRUE(appendDocument(s, "乙", true));
        s.storeClose();
    }

    std::unique_ptr<Harness> start()
    {
        auto h = std::make_unique<Harness>(folder.path());
        nbtest::scriptLogin(*h, QStringLiteral("alice"), QStringLiteral("s3cret"));
        nbtest::prepare(*h);
        return h;
    }

    StorePaths live() const { return StorePaths::forRunFolder(folder.path()); }
    QString bak(const QString& name) const { return folder.file(QStringLiteral("databak/") + name); }
    // A backup pair of the store as it is now, made before the run.
    void makeBackup(const QString& name)
    {
        ASSERT_TRUE(yz::backupStoreFiles(live(), StorePaths::forBackup(bak(name)), nullptr).ok());
    }
    CommonDialogUnit* dialog(Harness& h)
    {
        return h.win(kMain)->unitAs<CommonDialogUnit>(QStringLiteral("通用对话框1"));
    }

    nbtest::RunFolder folder;
    const QStringList liveDocuments{QStringLiteral("甲"), QStringLiteral("乙*")};
    const QStringList storeFiles{QStringLiteral("msdb32.dll"), QStringLiteral("msdb32.edt"),
        QStringLiteral("msdb32.lock"), QStringLiteral("yzbox.ini")};
};

// ---- backup --------------------------------------------------------------------------------

TEST_F(BackupTest, MenuAndToolbarBackupWriteAWholePairThatRestoresToTheSameDocuments)
{
    auto h = start();
    const QString first = bak(QStringLiteral("一.bak"));
    const QString second = bak(QStringLiteral("二.bak"));
    h->fileDialog(backupDialog(folder.path()), first).answer(backedUp(), Answer::Ok);
    h->fileDialog(backupDialog(folder.path()), second).answer(backedUp(), Answer::Ok);
    h->afterStart([&](Harness& h) {
        CommonDialogUnit* d = dialog(h);
        ASSERT_TRUE(d);
        // A property the backup does not own keeps what an earlier command left in it.
        d->props.suffix = QStringLiteral("bmp");
        EXPECT_TRUE(h.win(kMain).menu(QStringLiteral("工具/备份数据")));
        EXPECT_TRUE(h.win(kMain).clickToolbar(QStringLiteral("工具条1"), 6));
        EXPECT_EQ(d->props.suffix, QStringLiteral("bmp"));
        EXPECT_EQ(d->props.title, QStringLiteral("备份数据")); // later users of the dialog see it
        EXPECT_TRUE(d->props.fileName.isEmpty());
        EXPECT_TRUE(storeTakesASave("丙")) << "the store stays open and usable during and after a backup";
    });
    EXPECT_EQ(h->run(kMain), 0);

    for (const QString& main : {first, second}) {
        const StorePaths pair = StorePaths::forBackup(main);
        EXPECT_EQ(pair.companionFile, main + QStringLiteral(".edt"));
        EXPECT_EQ(yz::validateStorePair(pair, nbtest::kAccessPassword), StoreStatus::Ok) << main.toStdString();
        EXPECT_EQ(documentsOfPair(pair), liveDocuments);
        // Backups hold everything the user wrote: nobody else may read them.
        for (const QString& f : {pair.mainFile, pair.companionFile})
            EXPECT_EQ(QFileInfo(f).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }
    EXPECT_EQ(strayFiles(folder.file(QStringLiteral("databak")),
                  {QStringLiteral("一.bak"), QStringLiteral("一.bak.edt"), QStringLiteral("二.bak"),
                      QStringLiteral("二.bak.edt")}),
        QStringList());
}

// The picture exports share the dialog and leave their picture's path and their filter entry in
// it; a backup started on that file would write the store over the picture.
TEST_F(BackupTest, BackupAndRestoreProposeTheBackupFolderAndNoFileAnotherCommandChose)
{
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("图片输出")));
    const QString typed = folder.file(QStringLiteral("图片输出/pic"));
    const QString picture = typed + QStringLiteral(".jpg");
    const MessageExpect exported =
        msg(QStringLiteral("输出成功"), Buttons::Ok, Icon::Information).withTitle(QStringLiteral("图片输出"));
    const MessageExpect snapshot =
        msg(QStringLiteral("已成功写出"), Buttons::Ok, Icon::None).withTitle(QStringLiteral("输出图片文件"));
    FileExpect backup = backupDialog(folder.path());
    backup.fileName = QString();
    FileExpect restore = restoreDialog(folder.path());
    restore.fileName = QString();
    auto h = start();
    h->fileDialog(FileExpect{}, typed, 2).answer(exported, Answer::Ok); // 存为图片, JPG picked
    h->fileDialogCancel(backup);
    h->fileDialog(FileExpect{}, typed + QStringLiteral("-窗口")).answer(snapshot, Answer::Ok);
    h->fileDialogCancel(restore);
    h->fileDialog(FileExpect{}, typed).answer(exported, Answer::Ok); // 输出文件: pic.bmp
    h->fileDialog(backup, bak(QStringLiteral("新.bak"))).answer(backedUp(), Answer::Ok);
    h->afterStart([&](Harness& h) {
        Win main = h.win(kMain);
        EXPECT_TRUE(main.menu(QStringLiteral("文件/存为图片")));
        EXPECT_TRUE(main.menu(QStringLiteral("工具/备份数据")));
        EXPECT_TRUE(main.menu(QStringLiteral("工具/输出图片/输出窗口")));
        EXPECT_TRUE(main.menu(QStringLiteral("工具/恢复数据")));
        EXPECT_TRUE(main.menu(QStringLiteral("工具/输出图片/输出文件")));
        EXPECT_TRUE(main.clickToolbar(QStringLiteral("工具条1"), 6));
    });
    EXPECT_EQ(h->run(kMain), 0);
    for (const FileDialogRequest& r : h->fileDialogs()) {
        if (r.filter == QStringLiteral("备份文件|*.bak")) {
            EXPECT_EQ(r.filterIndex, 0) << "the backups' filter has one entry";
        }
    }
    for (const QString& p : {picture, typed + QStringLiteral("-窗口.bmp"), typed + QStringLiteral(".bmp")}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << p.toStdString();
        EXPECT_FALSE(QImage::fromData(f.readAll()).isNull()) << p.toStdString() << " is still a picture";
        EXPECT_FALSE(QFileInfo::exists(p + QStringLiteral(".edt")));
    }
    EXPECT_EQ(documentsOfPair(StorePaths::forBackup(bak(QStringLiteral("新.bak")))), liveDocuments);
}

TEST_F(BackupTest, CancelledBackupDialogDoesNothing)
{
    auto h = start();
    h->fileDialogCancel(backupDialog(folder.path()));
    h->afterStart([](Harness& h) { EXPECT_TRUE(h.win(kMain).menu(QStringLiteral("工具/备份数据"))); });
    const auto before = QDir(folder.file(QStringLiteral("databak"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    EXPECT_EQ(h->run(kMain), 0);
    EXPECT_EQ(QDir(folder.file(QStringLiteral("databak"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), before);
    ASSERT_EQ(h->messages().size(), 1u); // only the welcome of the login
}

// A backup, restore or repair killed mid-way leaves a whole copy of the store under a staging
// name; the next start removes those beside the store, the next backup those in its folder.
TEST_F(BackupTest, CopiesLeftByAKilledRunAreRemovedAtStartInBothFolders)
{
    const QByteArray copy = [&] {
        QFile f(live().mainFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const QStringList leftInYzlib{
        QStringLiteral(".msdb32-incoming.k9Xw2Q"), QStringLiteral(".msdb32-incoming-edt.P0aZ7m")};
    const QStringList leftInDatabak{QStringLiteral(".yzbak.aB3dE9"), QStringLiteral(".yzbak.Zz0000")};
    const QString foreign = QStringLiteral(".yzbak.mine.txt");
    auto put = [&](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(copy) == copy.size();
    };
    for (const QString& f : leftInYzlib)
        ASSERT_TRUE(put(folder.file(QStringLiteral("yzlib/") + f)));
    for (const QString& f : leftInDatabak + QStringList{foreign})
        ASSERT_TRUE(put(bak(f)));
    auto exists = [](const QString& path) { return QFileInfo::exists(path); };

    auto h = start();
    h->fileDialog(backupDialog(folder.path()), bak(QStringLiteral("新.bak"))).answer(backedUp(), Answer::Ok);
    h->afterStart([&](Harness& h) {
        for (const QString& f : leftInYzlib)
            EXPECT_FALSE(exists(folder.file(QStringLiteral("yzlib/") + f))) << f.toStdString();
        for (const QString& f : leftInDatabak)
            EXPECT_FALSE(exists(bak(f))) << f.toStdString();
        EXPECT_TRUE(exists(bak(foreign))); // not a name the store makes
        EXPECT_TRUE(h.win(kMain).menu(QStringLiteral("工具/备份数据")));
    });
    EXPECT_EQ(h->run(kMain), 0);
    EXPECT_TRUE(exists(bak(foreign)));
    EXPECT_EQ(yz::validateStorePair(StorePaths::forBackup(bak(QStringLiteral("新.bak"))), nbtest::kAccessPassword),
        StoreStatus::Ok);
}

struct BadBackupTarget {
    const char* what;
    const char* target; // relative to the run folder
};

// Every one fails honestly, leaves no file of a pair behind and leaves the live store whole.
const BadBackupTarget kBadBackupTargets[] = {
    {"a folder that does not exist", "databak/没有/x.bak"},
    {"a folder that is a file", "databak/plain/x.bak"},
    {"the live main file itself", "yzlib/msdb32.dll"},
    // A plain name gets ".bak" (yzlib/msdb32 writes msdb32.bak with msdb32.bak.edt), so no name
    // can make the companion the live one any more.
    {"the live companion file", "yzlib/msdb32.edt"},
};

TEST_F(BackupTest, BackupThatCannotBeWrittenOrWouldOverwriteTheStoreFailsAndLeavesNothing)
{
    QFile plain(folder.file(QStringLiteral("databak/plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    for (const BadBackupTarget& row : kBadBackupTargets) {
        SCOPED_TRACE(row.what);
        const QByteArray mainBefore = [&] {
            QFile f(live().mainFile);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        auto h = start();
        const QString target = folder.file(QString::fromUtf8(row.target));
        h->fileDialog(backupDialog(folder.path()), target).answer(backupFailed(), Answer::Ok);
        h->afterStart([&](Harness& h) {
            EXPECT_TRUE(h.win(kMain).menu(QStringLiteral("工具/备份数据")));
            EXPECT_TRUE(dialog(h)->props.fileName.isEmpty());
            ASSERT_TRUE(store()->storeSelect(QStringLiteral("data")));
            EXPECT_EQ(documentsOf(*store()), liveDocuments);
        });
        EXPECT_EQ(h->run(kMain), 0);
        EXPECT_EQ(strayFiles(folder.file(QStringLiteral("yzlib")), storeFiles), QStringList());
        EXPECT_EQ(strayFiles(folder.file(QStringLiteral("databak")), {QStringLiteral("plain")}), QStringList());
        EXPECT_EQ(yz::validateStorePair(live(), nbtest::kAccessPassword), StoreStatus::Ok);
        EXPECT_EQ(documentsOfPair(live()), liveDocuments);
        QFile f(live().mainFile);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), mainBefore);
    }
}

TEST_F(BackupTest, BackupOfAStoreWhoseCompanionIsGoneFailsAndWritesNoHalfPair)
{
    auto h = start();
    h->fileDialog(backupDialog(folder.path()), bak(QStringLiteral("x.bak"))).answer(backupFailed(), Answer::Ok);
    h->afterStart([&](Harness& h) {
        // The open store keeps its files open; only the name in the folder is gone.
        ASSERT_TRUE(QFile::rename(live().companionFile, live().companionFile + QStringLiteral(".away")));
        EXPECT_TRUE(h.win(kMain).menu(QStringLiteral("工具/备份数据")));
        ASSERT_TRUE(QFile::rename(live().companionFile + QStringLiteral(".away"), live().companionFile));
    });
    EXPECT_EQ(h->run(kMain), 0);
    EXPECT_EQ(strayFiles(folder.file(QStringLiteral("databak")), {}), QStringList());
}

// The same round trip through the real Qt dialogs and message boxes, answered by clicking them.
TEST_F(BackupTest, BackupAndRestoreThroughTheRealDialogs)
{
    const QString chosen = bak(QStringLiteral("真.bak"));
    auto h = start();
    h->useRealDialogs();
    h->fileDialog(backupDialog(folder.path()), chosen).answer(backedUp(), Answer::Ok);
    h->fileDialog(restoreDialog(folder.path()), chosen)
        .answer(anyMessage(), Answer::Yes)
        .answer(restored(), Answer::Ok);
    h->afterStart([&](Harness& h) {
        EXPECT_TRUE(h.win(kMain).menu(QStringLiteral("工具/备份数据")));
        ASSERT_TRUE(storeTakesASave("晚"));
        EXPECT_TRUE(h.win(kMain).menu(QStringLiteral("工具/恢复数据")));
        EXPECT_EQ(documentsOf(*store()), liveDocuments);
    });
    EXPECT_EQ(h->run(kMain), 0);
}

// ---- restore -------------------------------------------------------------------------------

TEST_F(BackupTest, RestoreAnsweredYesPutsTheBackupInPlaceAndTheStoreGoesOn)
{
    makeBackup(QStringLiteral("早.bak"));
    const QString chosen = bak(QStringLiteral("早.bak"));
    auto h = start();
    h->fileDialog(restoreDialog(folder.path()), chosen)
        .answer(confirmRestore(chosen), Answer::Yes)
        .answer(restored(), Answer::Ok);
    h->afterStart([&](Harness& h) {
        // Written after the backup point: the restore drops it, as the question says.
        ASSERT_TRUE(storeTakesASave("晚"));
        ASSERT_TRUE(store()->storeMarkDeleted(
            [](PrivateStore& s) { return s.storeReadText(Field::fn) == QStringLiteral("乙"); }));
        EXPECT_TRUE(h.win(kMain).menu(QStringLiteral("工具/恢复数据")));
        PrivateStore* s = store();
        ASSERT_TRUE(s->isOpen());
        EXPECT_EQ(s->currentRecordNumber(), 1);
        EXPECT_TRUE(dialog(h)->props.fileName.isEmpty());
        EXPECT_EQ(documentsOf(*s), liveDocuments) << "exactly the backup's records, the recycled one still recycled";
        EXPECT_TRUE(storeTakesASave("丁"));
    });
    EXPECT_EQ(h->run(kMain), 0);
    EXPECT_EQ(
        documentsOfPair(live()), (QStringList{QStringLiteral("甲"), QStringLiteral("乙*"), QStringLiteral("丁")}));
    EXPECT_EQ(yz::validateStorePair(live(), nbtest::kAccessPassword), StoreStatus::Ok);
    EXPECT_EQ(strayFiles(folder.file(QStringLiteral("yzlib")), storeFiles), QStringList());
    // The chosen backup is read, never changed.
    EXPECT_EQ(documentsOfPair(StorePaths::forBackup(chosen)), liveDocuments);
}

// After a failed restore that could not even reopen the old pair, a restore is the way back.
TEST_F(BackupTest, RestoreWorksWhenTheStoreIsNotOpen)
{
    makeBackup(QStringLiteral("早.bak"));
    const QString chosen = bak(QStringLiteral("早.bak"));
    auto h = start();
    h->fileDialog(restoreDialog(folder.path()), chosen)
        .answer(confirmRestore(chosen), Answer::Yes)
        .answer(restored(), Answer::Ok);
    h->afterStart([&](Harness& h) {
        ASSERT_TRUE(store()->storeClose(QStringLiteral("data")));
        EXPECT_TRUE(h.win(kMain).menu(QStringLiteral("工具/恢复数据")));
        ASSERT_TRUE(store()->isOpen());
        EXPECT_EQ(documentsOf(*store()), liveDocuments);
        EXPECT_TRUE(storeTakesASave("丙"));
    });
    EXPECT_EQ(h->run(kMain), 0);
}

TEST_F(BackupTest, RestoreAnsweredNoOrCancelledChangesNothing)
{
    makeBackup(QStringLiteral("早.bak"));
    const QString chosen = bak(QStringLiteral("早.bak"));
    auto h = start();
    h->fileDialogCancel(restoreDialog(folder.path()));
    h->fileDialog(restoreDialog(folder.path()), chosen).answer(confirmRestore(chosen), Answer::No);
    h->afterStart([&](Harness& h) {
        ASSERT_TRUE(storeTakesASave("晚"));
        EXPECT_TRUE(h.win(kMain).menu(QStringLiteral("工具/恢复数据"))); // cancelled: no question
        EXPECT_TRUE(h.win(kMain).menu(QStringLiteral("工具/恢复数据")));
        EXPECT_TRUE(dialog(h)->props.fileName.isEmpty());
        EXPECT_TRUE(storeTakesASave("丙"));
    });
    EXPECT_EQ(h->run(kMain), 0);
    EXPECT_EQ(documentsOfPair(live()),
        (QStringList{QStringLiteral("甲"), QStringLiteral("乙*"), QStringLiteral("晚"), QStringLiteral("丙")}));
}

// A chosen pair that must never become the live store, or a swap that cannot be made.
struct BadRestore {
    const char* what;
    // Makes the chosen files; none: the live main file itself is chosen.
    std::function<void(BackupTest&, const QString& chosen)> prepare;
};
void PrintTo(const BadRestore& r, std::ostream* os)
{
    *os << r.what;
}

void flipByteIn(const QString& path, qint64 offset)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(offset));
    char c = 0;
    ASSERT_TRUE(f.getChar(&c));
    ASSERT_TRUE(f.seek(offset));
    ASSERT_TRUE(f.putChar(char(c ^ 0x5A)));
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

const BadRestore kBadRestores[] = {
    {"companion missing",
        [](BackupTest& t, const QString& c) {
            t.makeBackup(QFileInfo(c).fileName());
            ASSERT_TRUE(QFile::remove(c + QStringLiteral(".edt")));
        }},
    {"corrupt main file",
        [](BackupTest& t, const QString& c) {
            t.makeBackup(QFileInfo(c).fileName());
            const qint64 size = QFileInfo(c).size();
            for (qint64 at = 100; at < size; at += 512)
                flipByteIn(c, at);
        }},
    {"truncated companion",
        [](BackupTest& t, const QString& c) {
            t.makeBackup(QFileInfo(c).fileName());
            ASSERT_TRUE(QFile::resize(c + QStringLiteral(".edt"), QFileInfo(c + QStringLiteral(".edt")).size() / 2));
        }},
    {"foreign files",
        [](BackupTest&, const QString& c) {
            writeFile(c, "这不是备份\n");
            writeFile(c + QStringLiteral(".edt"), "nor this\n");
        }},
    {"main file and companion from different backups",
        [](BackupTest& t, const QString& c) {
            t.makeBackup(QFileInfo(c).fileName());
            PrivateStore s;
            ASSERT_TRUE(s.storeOpen(t.live().mainFile, QStringLiteral("prep"), nbtest::kAccessPassword));
            ASSERT_TRUE(appendDocument(s, "后来"));
            s.storeClose();
            t.makeBackup(QStringLiteral("later.bak"));
            ASSERT_TRUE(QFile::remove(c + QStringLiteral(".edt")));
            ASSERT_TRUE(QFile::copy(t.bak(QStringLiteral("later.bak.edt")), c + QStringLiteral(".edt")));
        }},
    {"a store made with another access password",
        [](BackupTest&, const QString& c) {
            yz::AccountSeed seed{"alice", "s3cret", "V"};
            ASSERT_EQ(yz::fixtures::makeFixtureStore(StorePaths::forBackup(c), "00000000000", seed), StoreStatus::Ok);
        }},
    {"the live main file itself", nullptr},
    {"the live store cannot be moved aside",
        [](BackupTest& t, const QString& c) {
            t.makeBackup(QFileInfo(c).fileName());
            ASSERT_TRUE(QDir().mkpath(t.live().mainFile + QStringLiteral(".prev/keep")));
        }},
    {"the live companion cannot be moved aside",
        [](BackupTest& t, const QString& c) {
            t.makeBackup(QFileInfo(c).fileName());
            ASSERT_TRUE(QDir().mkpath(t.live().companionFile + QStringLiteral(".prev/keep")));
        }},
};

class BadRestoreTest : public BackupTest, public ::testing::WithParamInterface<BadRestore> { };

TEST_P(BadRestoreTest, SaysRestoreFailedAndKeepsTheLiveStoreOpenAndWhole)
{
    const BadRestore& row = GetParam();
    SCOPED_TRACE(row.what);
    const QString chosen = row.prepare ? bak(QStringLiteral("坏.bak")) : live().mainFile;
    if (row.prepare)
        row.prepare(*this, chosen);
    if (HasFatalFailure())
        return;
    const QStringList before = documentsOfPair(live());
    auto h = start();
    h->fileDialog(restoreDialog(folder.path()), chosen)
        .answer(confirmRestore(chosen), Answer::Yes)
        .answer(restoreFailed(), Answer::Ok);
    h->afterStart([&](Harness& h) {
        EXPECT_TRUE(h.win(kMain).menu(QStringLiteral("工具/恢复数据")));
        PrivateStore* s = store();
        ASSERT_TRUE(s->isOpen()) << "the old store is open again";
        EXPECT_EQ(s->currentRecordNumber(), 1);
        EXPECT_TRUE(dialog(h)->props.fileName.isEmpty());
        EXPECT_EQ(documentsOf(*s), before);
        EXPECT_TRUE(storeTakesASave("失败后"));
    });
    EXPECT_EQ(h->run(kMain), 0);
    EXPECT_EQ(yz::validateStorePair(live(), nbtest::kAccessPassword), StoreStatus::Ok);
    EXPECT_EQ(documentsOfPair(live()), before + QStringList{QStringLiteral("失败后")});
    QDir(live().mainFile + QStringLiteral(".prev")).removeRecursively();
    QDir(live().companionFile + QStringLiteral(".prev")).removeRecursively();
    EXPECT_EQ(strayFiles(folder.file(QStringLiteral("yzlib")), storeFiles), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Cases, BadRestoreTest, ::testing::ValuesIn(kBadRestores),
    [](const ::testing::TestParamInfo<BadRestore>& i) { return "case" + std::to_string(i.index); });

} // namespace
