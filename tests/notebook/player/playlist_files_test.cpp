// Play-list files loaded and saved through the player's 列表 menu, and the 文件 menu's copy,
// move, delete and rename of the real file behind an entry, with their refusals.
#include "player_fixture.h"

#include "playlist.h"

#include "core/textcodec.h"

#include <QFileInfo>
#include <QStorageInfo>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace playertest;
using namespace yz::notebook;
using yz::gui::Answer;
using yz::gui::Buttons;
using yz::gui::DialogKind;
using yz::gui::Icon;
using yz::gui::test::FileExpect;
using yz::gui::test::msg;

const QString kFileWarning = QStringLiteral("这里的文件操作是：直接操作实际文件而非列表中的文件，请慎用！");

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // An absent or unreadable file reads as "<missing>", so one comparison covers both content and
    // absence. A file that really held that text would look the same.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    // Parent folders are made first, so a path under a new folder works. The ASSERT below only
    // returns from this helper, not from the test.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A literal with the zero bytes in it.
template <std::size_t N> QByteArray bytes(const char (&s)[N])
{
    // N counts the terminating zero, and N - 1 drops only that one. Zero bytes inside the literal
    // are kept, whereas building from a plain char pointer would stop at the first of them.
    return QByteArray(s, N - 1);
}

bool runsAsRoot()
{
    // An effective uid of 0 ignores permission bits, so tests that rely on a read-only folder skip
    // themselves when it is 0.
    return ::geteuid() == 0;
}

// ---------------------------------------------------------------- play-list files

TEST(PlayListFiles, SaveWritesUtf8LinesAndLoadReadsThemBack)
{
    PlayerRun r;
    const QString target = r.runFolder() + QStringLiteral("/pley/我的列表.pey");
    writeAll(target, "1\r\n2\r\n3\r\n4\r\n5\r\n"); // five lines, to be replaced by three
    const QStringList list = {
        r.path("曲目 一.mp3"), r.path("b.wav") + invalidEntryMarker(), QStringLiteral("D:\\旧\\c.mid")};
    // Queued in call order: the save dialog returning the name without ".pey", the success box,
    // then the open dialog for the reload.
    r.harness()
        .fileDialog(peyDialog(r, DialogKind::Save), target.chopped(4)) // ".pey" is added
        .answer(msg(QStringLiteral("保存成功")).noTitle(), Answer::Ok)
        .fileDialog(peyDialog(r, DialogKind::Open), target);
    r.run([&](Harness& h, Win& w) {
        for (const QString& e : list)
            appendPlayListEntry(e);
        chooseFromListMenu(h, w, "保存");
        QByteArray expected;
        // Each entry is written as UTF-8 with its own CR LF, the last one included. Markers and
        // backslash paths are kept verbatim.
        for (const QString& e : list)
            expected += e.toUtf8() + "\r\n";
        EXPECT_EQ(readAll(target), expected);
        EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".pey")));
        // 按钮2 clears the list first, so after the reload entries() holds only what the file gave
        // back.
        w.unit(QStringLiteral("按钮2")).click();
        chooseFromListMenu(h, w, "打开");
        EXPECT_EQ(entries(), list);
    });
}

// A first entry that begins with U+FEFF (a list loaded from a file with two byte-order marks
// keeps the second) must not be taken for the byte-order mark of the saved file.
TEST(PlayListFiles, AFirstEntryBeginningWithAByteOrderMarkLoadsBackWhole)
{
    PlayerRun r;
    const QString target = r.runFolder() + QStringLiteral("/pley/标记.pey");
    QDir().mkpath(r.runFolder() + QStringLiteral("/pley"));
    // The second entry is the mark character alone, so an entry that is nothing but U+FEFF must
    // also come back.
    const QStringList list = {QChar(0xFEFF) + r.path("a.mp3"), QString(QChar(0xFEFF)), r.path("b.wav")};
    r.harness()
        .fileDialog(peyDialog(r, DialogKind::Save), target)
        .answer(msg(QStringLiteral("保存成功")).noTitle(), Answer::Ok)
        .fileDialog(peyDialog(r, DialogKind::Open), target);
    r.run([&](Harness& h, Win& w) {
        for (const QString& e : list)
            appendPlayListEntry(e);
        chooseFromListMenu(h, w, "保存");
        w.unit(QStringLiteral("按钮2")).click();
        chooseFromListMenu(h, w, "打开");
        // Names that begin with U+FEFF are relative: they come back read against the list's folder.
        const QString folder = QFileInfo(target).absolutePath() + QLatin1Char('/');
        // Neither of the first two entries begins with '/', so both are joined to the list's
        // folder. The third is absolute and stays as it is.
        EXPECT_EQ(entries(), QStringList({folder + list[0], folder + list[1], list[2]}));
    });
}

TEST(PlayListFiles, SaveKeepsANameThatEndsInPeyAndRefusesWhatItCannotStore)
{
    struct Case {
        const char* what;
        QStringList list;
        QString chosen; // relative to pley
        QString message;
        bool written;
    };
    // A chosen ".pey" in any case is kept as it is. The three refusals differ: an empty list and
    // an entry holding a line break give 保存失败, while a folder that does not exist gives 保存文件失败！.
    const std::vector<Case> cases = {
        {"a chosen .pey name is not doubled", {"/m/a.mp3"}, "a.pey", "保存成功", true},
        {"upper-case .PEY too", {"/m/a.mp3"}, "b.PEY", "保存成功", true},
        {"an empty list leaves the old file", {}, "old.pey", "保存失败", false},
        {"an entry with a line break cannot be stored", {"/m/a.mp3", "/m/b\nc.mp3"}, "old.pey", "保存失败", false},
        {"a folder that does not exist", {"/m/a.mp3"}, "nowhere/x.pey", "保存文件失败！", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerRun r;
        const QString pley = r.runFolder() + QStringLiteral("/pley/");
        // old.pey must read "keep" afterwards in every case, including the refusals that could
        // otherwise have replaced it.
        writeAll(pley + "old.pey", "keep\r\n");
        r.harness()
            .fileDialog(peyDialog(r, DialogKind::Save), pley + c.chosen)
            .answer(msg(c.message).noTitle(), Answer::Ok);
        r.run([&](Harness& h, Win& w) {
            for (const QString& e : c.list)
                appendPlayListEntry(e);
            chooseFromListMenu(h, w, "保存");
            if (c.written) {
                // Entries joined by CR LF with a final CR LF, the same layout as a normal save.
                EXPECT_EQ(readAll(pley + c.chosen), c.list.join("\r\n").toUtf8() + "\r\n");
            }
            EXPECT_EQ(readAll(pley + "old.pey"), "keep\r\n");
            // One file (old.pey) when the save was refused, two when it succeeded. Any extra file
            // would be something left over from writing.
            EXPECT_EQ(QDir(pley).entryList(QDir::Files | QDir::Hidden).size(), c.written ? 2 : 1)
                << "no temporary file left";
        });
    }
}

struct LoadCase {
    const char* what;
    QByteArray bytes;
    QStringList loaded; // appended after the entry "/m/first.mp3"
};

TEST(PlayListFiles, LoadAppendsWhatIsValidAndKeepsTheSelection)
{
    // The name part alone is kPlayListEntryCap characters, so with "/m/" and ".mp3" the line is 7
    // past the cap.
    const QByteArray overlong = "/m/" + QByteArray(kPlayListEntryCap, 'x') + ".mp3";
    const std::vector<LoadCase> cases = {
        {"UTF-8 with CR LF", "/m/甲.mp3\r\n/m/b.wav\r\n", {"/m/甲.mp3", "/m/b.wav"}},
        {"GB18030 from the old program", yz::encodeGb18030(QStringLiteral("D:\\音乐\\当我遇上你.mp3\r\nD:\\b.wav\r\n")),
            {QStringLiteral("D:\\音乐\\当我遇上你.mp3"), "D:\\b.wav"}},
        {"LF only, no break after the last line", "/m/a.mp3\n/m/b.mp3", {"/m/a.mp3", "/m/b.mp3"}},
        {"reading stops at the first empty line", "/m/a.mp3\r\n\r\n/m/b.mp3\r\n", {"/m/a.mp3"}},
        {"an empty first line loads nothing", "\r\n/m/a.mp3\r\n", {}},
        {"an empty file", "", {}},
        {"an overlong line is left out", "/m/a.mp3\r\n" + overlong + "\r\n/m/b.mp3\r\n", {"/m/a.mp3", "/m/b.mp3"}},
        {"binary lines are left out", bytes("/m/a.mp3\r\n\x01\x02\xff\xfe\x00zz\r\n/m/b.mp3\r\n"),
            {"/m/a.mp3", "/m/b.mp3"}},
        {"names that do not exist load as they are", "/nowhere/x.mp3\r\n", {"/nowhere/x.mp3"}},
        {"a byte-order mark at the very start is the encoding's", "\xEF\xBB\xBF/m/a.mp3\r\n/m/b.mp3\r\n",
            {"/m/a.mp3", "/m/b.mp3"}},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerRun r;
        const QString file = r.runFolder() + QStringLiteral("/pley/l.pey");
        writeAll(file, c.bytes);
        r.harness().fileDialog(peyDialog(r, DialogKind::Open), file);
        r.run([&](Harness& h, Win& w) {
            // Two entries, with the second selected, before the load. The loaded entries must
            // follow them, and the selection must stay at 1.
            appendPlayListEntry("/m/first.mp3");
            appendPlayListEntry("/m/second.mp3");
            w.unit(name(kPlayListBox)).select(1);
            chooseFromListMenu(h, w, "打开");
            EXPECT_EQ(entries(), QStringList({"/m/first.mp3", "/m/second.mp3"}) + c.loaded);
            EXPECT_EQ(playListSelection(), 1);
        });
    }
}

TEST(PlayListFiles, AFileThatCannotBeOpenedLeavesTheList)
{
    PlayerRun r;
    // none.pey does not exist. The first 打开 shows the failure box, and the second is cancelled in
    // its dialog. Neither adds to the list.
    r.harness()
        .fileDialog(peyDialog(r, DialogKind::Open), r.runFolder() + QStringLiteral("/pley/none.pey"))
        .answer(msg(QStringLiteral("打开文件失败！原文件已损坏")).noTitle(), Answer::Ok)
        .fileDialogCancel();
    r.run([&](Harness& h, Win& w) {
        appendPlayListEntry("/m/a.mp3");
        chooseFromListMenu(h, w, "打开");
        chooseFromListMenu(h, w, "打开");
        EXPECT_EQ(entries(), QStringList{"/m/a.mp3"});
    });
}

// A name may begin with U+FEFF, the character a byte-order mark is made of. When the first
// entry does, the file starts with a mark of its own before it, so that reading (which takes a
// leading mark for the encoding's) gives the entry back whole; other files have no mark.
TEST(PlayListFiles, AFirstEntryBeginningWithTheByteOrderMarkCharacterSurvivesSaveAndLoad)
{
    PlayerRun r;
    const QString folder = r.runFolder() + QStringLiteral("/pley/");
    QDir().mkpath(folder);
    // A QString holding only U+FEFF.
    const QString bom = QString(QChar(0xFEFF));
    const QStringList list = {bom + QStringLiteral("曲目.mp3"), QStringLiteral("/m/") + bom + QStringLiteral("b.mp3")};
    // Read beside the list, the first entry names the file whose name begins with U+FEFF there.
    const QStringList loaded = {folder + list[0], list[1]};
    r.harness()
        .fileDialog(peyDialog(r, DialogKind::Save), folder + QStringLiteral("a.pey"))
        .answer(msg(QStringLiteral("保存成功")).noTitle(), Answer::Ok)
        .fileDialog(peyDialog(r, DialogKind::Open), folder + QStringLiteral("a.pey"))
        .fileDialog(peyDialog(r, DialogKind::Save), folder + QStringLiteral("b.pey"))
        .answer(msg(QStringLiteral("保存成功")).noTitle(), Answer::Ok)
        .fileDialog(peyDialog(r, DialogKind::Open), folder + QStringLiteral("b.pey"));
    r.run([&](Harness& h, Win& w) {
        for (const QString& e : list)
            appendPlayListEntry(e);
        chooseFromListMenu(h, w, "保存");
        // Because the first entry begins with U+FEFF, the file starts with the UTF-8 mark bytes EF
        // BB BF before the entries.
        EXPECT_EQ(readAll(folder + QStringLiteral("a.pey")), "\xEF\xBB\xBF" + list.join("\r\n").toUtf8() + "\r\n");
        w.unit(QStringLiteral("按钮2")).click();
        chooseFromListMenu(h, w, "打开");
        EXPECT_EQ(entries(), loaded);
        // Saved again (the first entry now begins with the folder): no mark, and the same entries.
        chooseFromListMenu(h, w, "保存");
        // Now the first entry begins with the folder path, so the file is written without a mark.
        EXPECT_EQ(readAll(folder + QStringLiteral("b.pey")), loaded.join("\r\n").toUtf8() + "\r\n");
        w.unit(QStringLiteral("按钮2")).click();
        chooseFromListMenu(h, w, "打开");
        EXPECT_EQ(entries(), loaded);
    });
}

// A relative entry names a file beside the list that holds it, never one in the program's
// working folder; paths of another system stay as they are (they name nothing here).
TEST(PlayListFiles, RelativeEntriesAreReadAgainstTheListsOwnFolder)
{
    PlayerRun r;
    const QString folder = r.runFolder() + QStringLiteral("/pley/sub/");
    // Three relative names in different forms, followed by an absolute path, a drive path and a
    // UNC path.
    writeAll(folder + QStringLiteral("l.pey"),
        "a.mp3\r\nmusic/b.mp3\r\n../c.mp3\r\n/abs/d.mp3\r\nD:\\x\\e.mp3\r\n\\\\server\\f.mp3\r\n");
    r.harness().fileDialog(peyDialog(r, DialogKind::Open), folder + QStringLiteral("l.pey"));
    r.run([&](Harness& h, Win& w) {
        chooseFromListMenu(h, w, "打开");
        // The three relative entries get the list's folder in front, with ".." left unresolved.
        // The other three are kept character for character.
        EXPECT_EQ(entries(),
            QStringList({folder + "a.mp3", folder + "music/b.mp3", folder + "../c.mp3", "/abs/d.mp3", "D:\\x\\e.mp3",
                "\\\\server\\f.mp3"}));
    });
}

// Stands in for a writer at a FIFO for as long as it lives: if anything opens the FIFO for
// reading (which waits for a writer), the writer shows up, notes it and closes, so that the
// reader gets an empty file instead of waiting for ever. Any other path is not watched.
class FifoWatch {
public:
    // The path is turned into local 8-bit bytes once, for the system calls below.
    explicit FifoWatch(const QString& path) : path_(QFile::encodeName(path))
    {
        struct stat st { };
        // lstat does not follow a link, so only a FIFO itself gets a watching thread. For any
        // other path no thread starts, and someoneOpenedIt stays false.
        if (::lstat(path_.constData(), &st) != 0 || !S_ISFIFO(st.st_mode))
            return;
        thread_ = std::thread([this] {
            while (!done_) {
                // A non-blocking open for writing succeeds only while some process has the FIFO
                // open for reading. Closing it at once gives that reader end of file.
                const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    opened_ = true;
                    ::close(fd);
                }
                // The FIFO is tried every 20 ms until the destructor sets done_.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    ~FifoWatch()
    {
        // done_ is read at the top of each loop, so join waits at most about one 20 ms sleep plus
        // one open attempt.
        done_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    bool someoneOpenedIt() const { return opened_; }

private:
    QByteArray path_;
    // Both flags are atomic because the watching thread and the test thread read and write them.
    std::atomic<bool> done_{false};
    std::atomic<bool> opened_{false};
    std::thread thread_;
};

// Only a regular file is read as a play list: a FIFO would block the program until something
// writes to it, a device may never end, a folder is no list.
TEST(PlayListFiles, WhatIsNoRegularFileIsRefusedAtOnceAndLeavesTheList)
{
    struct Case {
        const char* what;
        std::function<QString(const QString& pley)> make;
    };
    const std::vector<Case> cases = {
        {"a named pipe",
            [](const QString& pley) {
                // A FIFO with owner-only access. Opening it for reading would wait for a writer.
                EXPECT_EQ(::mkfifo(QFile::encodeName(pley + "pipe.pey").constData(), 0600), 0);
                return pley + "pipe.pey";
            }},
        {"a device", [](const QString&) { return QStringLiteral("/dev/zero"); }},
        {"a folder",
            [](const QString& pley) {
                QDir().mkpath(pley + "folder.pey");
                return pley + "folder.pey";
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerRun r;
        const QString pley = r.runFolder() + QStringLiteral("/pley/");
        QDir().mkpath(pley);
        const QString chosen = c.make(pley);
        // The watch starts before the run, so a read of the pipe inside run() would end instead of
        // hanging the test.
        FifoWatch watch(chosen);
        r.harness()
            .fileDialog(peyDialog(r, DialogKind::Open), chosen)
            .answer(msg(QStringLiteral("打开文件失败！原文件已损坏")).noTitle(), Answer::Ok);
        r.run([&](Harness& h, Win& w) {
            appendPlayListEntry("/m/a.mp3");
            chooseFromListMenu(h, w, "打开");
            EXPECT_EQ(entries(), QStringList{"/m/a.mp3"});
            // For the pipe case this checks that the refusal came before any open for reading.
            EXPECT_FALSE(watch.someoneOpenedIt()) << "the pipe was opened for reading";
        });
    }
}

// ---------------------------------------------------------------- the real files

void answerFileMenu(Harness& h)
{
    // Answers Yes to the warning that every click on 按钮7 raises, so the menu pops. Each menu use
    // needs its own call, queued in order.
    h.answer(msg(kFileWarning, Buttons::YesNo, Icon::Warning).withTitle(QStringLiteral("敬告")), Answer::Yes);
}

void chooseFromFileMenu(Harness& h, Win& w, const char* item)
{
    // 按钮7 raises the warning and then pops the menu, and choosePopup picks the item by its text.
    w.unit(QStringLiteral("按钮7")).click();
    h.choosePopup(QString::fromUtf8(item));
}

// The question before 删除 and 移动: the whole path of the file, its folder's links and ".."
// resolved, so an entry that seems to name one place cannot act on another.
yz::gui::test::MessageExpect wholePathQuestion(const char* item, const QString& path)
{
    // Only 删除 is told apart. Every other item, 移动 in the callers here, gets the move question and
    // title. The path is appended after a line break.
    const bool del = QString::fromUtf8(item) == QStringLiteral("删除");
    return msg((del ? QStringLiteral("确定要删除这个文件吗？\n") : QStringLiteral("确定要移动这个文件吗？\n")) + path,
        Buttons::YesNo, Icon::Warning)
        .withTitle(del ? QStringLiteral("删除文件") : QStringLiteral("移动文件"));
}

QString canonical(const QString& path)
{
    // canonicalFilePath resolves links and ".." and returns an empty string for a file that does
    // not exist, so callers take it while the file is still there.
    return QFileInfo(path).canonicalFilePath();
}

struct FileOpCase {
    const char* what;
    const char* item; // 复制 or 移动
    // When the typed name has no extension, the file's ".mp3" is added. Both 新歌 and 新歌.mp3 end up
    // at 新歌.mp3.
    QString target; // chosen in the dialog, relative to the fixture's "out" folder
    bool targetExists; // a file "other" is there already
    // The source file is deleted after it is selected and before the menu command runs.
    bool sourceVanishes;
    bool succeeds;
};

TEST(PlayListFileOperations, CopyAndMoveWithTheirRefusals)
{
    const std::vector<FileOpCase> cases = {
        {"copy to a new name", "复制", "新歌", false, false, true},
        {"copy with the extension typed", "复制", "新歌.mp3", false, false, true},
        {"copy onto an existing file", "复制", "新歌", true, false, false},
        {"copy of a vanished file", "复制", "新歌", false, true, false},
        {"move to a new name", "移动", "新歌", false, false, true},
        {"move onto an existing file", "移动", "新歌", true, false, false},
        {"move of a vanished file", "移动", "新歌", false, true, false},
    };
    for (const FileOpCase& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerRun r;
        const bool copy = QString::fromUtf8(c.item) == QStringLiteral("复制");
        const QString source = r.medium("song.mp3");
        // The fixed content "the song" lets readAll show where the file ended up and whether it
        // was overwritten.
        writeAll(source, "the song");
        const QString out = r.runFolder() + QStringLiteral("/out/");
        const QString final = out + QStringLiteral("新歌.mp3");
        if (c.targetExists)
            writeAll(final, "other");
        QDir().mkpath(out);
        FileExpect e;
        e.fileName = QStringLiteral("song");
        e.filter = QStringLiteral("*.mp3|*.mp3");
        // The dialogs open in different places: copy in the run folder's 多媒体文件 folder, move in the
        // home folder.
        e.folder = copy ? r.runFolder() + QStringLiteral("/多媒体文件/") : QDir::homePath() + QStringLiteral("/");
        answerFileMenu(r.harness());
        // A file that is gone fails at once, before any question or dialog.
        if (!copy && !c.sourceVanishes)
            r.harness().answer(wholePathQuestion("移动", canonical(source)), Answer::Yes);
        if (!c.sourceVanishes)
            r.harness().fileDialog(e, out + c.target);
        // Before its result, a copy shows a box whose text is the target's full path.
        if (copy && !c.sourceVanishes)
            r.harness().answer(msg(final).noTitle(), Answer::Ok);
        const QString result =
            QString::fromUtf8(c.item) + (c.succeeds ? QStringLiteral("成功") : QStringLiteral("失败"));
        r.harness().answer(msg(result).noTitle(), Answer::Ok);
        r.run([&](Harness& h, Win& w) {
            appendPlayListEntry(r.medium("other.mp3"));
            appendPlayListEntry(source);
            w.unit(name(kPlayListBox)).select(1);
            if (c.sourceVanishes)
                QFile::remove(source);
            chooseFromFileMenu(h, w, c.item);
            // A failed copy or move must not overwrite an existing "other", and must not leave a
            // new file when there was none.
            EXPECT_EQ(readAll(final), c.succeeds ? "the song" : c.targetExists ? "other" : "<missing>");
            EXPECT_EQ(readAll(source), c.sourceVanishes || (c.succeeds && !copy) ? "<missing>" : "the song");
            const bool removed = c.succeeds && !copy;
            // Only a successful move drops the entry. A copy or a failure leaves both entries in
            // place.
            const QStringList left =
                removed ? QStringList{r.path("other.mp3")} : QStringList{r.path("other.mp3"), source};
            EXPECT_EQ(entries(), left);
            // After a move the selection goes to the entry before the one that played (none).
            if (removed) {
                // Nothing was played, so "the entry before the one that played" is none, which
                // gives -1.
                EXPECT_EQ(playListSelection(), -1);
            }
            // With no leftover temporary file, out holds one file when the operation succeeded or
            // a target was already there, and none otherwise.
            EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), c.succeeds || c.targetExists ? 1 : 0)
                << "no temporary file left";
        });
    }
}

TEST(PlayListFileOperations, CopyOntoItselfLeavesTheFileWhole)
{
    PlayerRun r;
    const QString folder = r.runFolder() + QStringLiteral("/多媒体文件/");
    const QString source = folder + QStringLiteral("a.mp3");
    writeAll(source, "the song");
    answerFileMenu(r.harness());
    // Typing "a" gives a.mp3 once the extension is added, which is the source itself. The program
    // shows that path and then 复制失败.
    r.harness()
        .fileDialog(FileExpect{}, folder + QStringLiteral("a"))
        .answer(msg(source), Answer::Ok)
        .answer(msg(QStringLiteral("复制失败")), Answer::Ok);
    r.run([&](Harness& h, Win& w) {
        appendPlayListEntry(source);
        w.unit(name(kPlayListBox)).select(0);
        chooseFromFileMenu(h, w, "复制");
        EXPECT_EQ(readAll(source), "the song");
    });
}

// A dotted folder does not make the extension: the dialog proposes the base name and filters
// by the file's own extension.
TEST(PlayListFileOperations, TheDialogsUseTheFileNamesOwnParts)
{
    struct Case {
        const char* entry;
        const char* base;
        const char* filter;
    };
    // The extension starts at the first dot of the file name, not of the path. So a.b.wav proposes
    // "a" with filter "*.b.wav", and a name with no dot gets "*|*".
    const std::vector<Case> cases = {
        {"/home/u/My.Music/song.mp3", "song", "*.mp3|*.mp3"},
        {"/home/u/.local/a.b.wav", "a", "*.b.wav|*.b.wav"},
        {"/home/u/noext", "noext", "*|*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        PlayerRun r;
        // The file is made in the fixture: a copy is offered only for a file that is there.
        const QString entry = r.runFolder() + QString::fromUtf8(c.entry);
        writeAll(entry, "the song");
        FileExpect e;
        e.fileName = QString::fromUtf8(c.base);
        e.filter = QString::fromUtf8(c.filter);
        answerFileMenu(r.harness());
        r.harness().fileDialogCancel(e);
        r.run([&](Harness& h, Win& w) {
            appendPlayListEntry(entry);
            w.unit(name(kPlayListBox)).select(0);
            chooseFromFileMenu(h, w, "复制");
        });
    }
}

TEST(PlayListFileOperations, WithoutASelectionNothingIsTouched)
{
    // 删除 is not in this loop. Each of the other three items answers the missing selection with the
    // same error box.
    for (const char* item : {"复制", "移动", "重命名"}) {
        SCOPED_TRACE(item);
        PlayerRun r;
        answerFileMenu(r.harness());
        r.harness().answer(msg(QStringLiteral("您没有选中文件！"), Buttons::Ok, Icon::Information)
                               .withTitle(QStringLiteral("错误信息")),
            Answer::Ok);
        r.run([&](Harness& h, Win& w) {
            // The entry exists but is never selected, so the command has nothing to act on.
            appendPlayListEntry(r.medium("a.mp3"));
            chooseFromFileMenu(h, w, item);
            EXPECT_EQ(playListCount(), 1);
            EXPECT_FALSE(yz::gui::window(QString::fromUtf8(kRenameWindow)));
        });
    }
}

TEST(PlayListFileOperations, MoveAcrossFileSystemsCopiesThenRemoves)
{
    const QString other = QStringLiteral("/dev/shm");
    PlayerRun r;
    // /dev/shm serves as the second file system only if it is writable and on a different device
    // from the run folder.
    if (!QFileInfo(other).isWritable() || QStorageInfo(other).device() == QStorageInfo(r.runFolder()).device())
        GTEST_SKIP() << "no second writable file system here";
    QTemporaryDir elsewhere(other + QStringLiteral("/playlist-XXXXXX"));
    const QString source = r.medium("a.mp3");
    // 300000 bytes are copied whole, so a move across devices must copy all of the data before it
    // removes the source.
    writeAll(source, QByteArray(300000, 'm'));
    answerFileMenu(r.harness());
    r.harness()
        .answer(wholePathQuestion("移动", canonical(source)), Answer::Yes)
        .fileDialog(FileExpect{}, elsewhere.path() + QStringLiteral("/b"))
        .answer(msg(QStringLiteral("移动成功")), Answer::Ok);
    r.run([&](Harness& h, Win& w) {
        appendPlayListEntry(source);
        w.unit(name(kPlayListBox)).select(0);
        chooseFromFileMenu(h, w, "移动");
        EXPECT_EQ(readAll(elsewhere.path() + QStringLiteral("/b.mp3")), QByteArray(300000, 'm'));
        EXPECT_FALSE(QFileInfo::exists(source));
        // A successful move drops its entry, which leaves the list empty.
        EXPECT_EQ(playListCount(), 0);
    });
}

TEST(PlayListFileOperations, ARefusedWriteLeavesNothingBehind)
{
    if (runsAsRoot())
        GTEST_SKIP() << "as root every folder is writable";
    PlayerRun r;
    const QString locked = r.runFolder() + QStringLiteral("/locked");
    QDir().mkpath(locked);
    const QString source = r.medium("a.mp3");
    writeAll(source, "the song");
    ::chmod(QFile::encodeName(locked).constData(), 0555);
    answerFileMenu(r.harness());
    // The copy shows its target path and then fails. The second warning leads to the move, which
    // asks, gets Yes, and fails in the same read-only folder.
    r.harness()
        .fileDialog(FileExpect{}, locked + QStringLiteral("/b"))
        .answer(msg(locked + QStringLiteral("/b.mp3")), Answer::Ok)
        .answer(msg(QStringLiteral("复制失败")), Answer::Ok);
    answerFileMenu(r.harness());
    r.harness()
        .answer(wholePathQuestion("移动", canonical(source)), Answer::Yes)
        .fileDialog(FileExpect{}, locked + QStringLiteral("/b"))
        .answer(msg(QStringLiteral("移动失败")), Answer::Ok);
    r.run([&](Harness& h, Win& w) {
        appendPlayListEntry(source);
        w.unit(name(kPlayListBox)).select(0);
        chooseFromFileMenu(h, w, "复制");
        chooseFromFileMenu(h, w, "移动");
        // Neither attempt may leave a partial or temporary file in the read-only folder.
        EXPECT_TRUE(QDir(locked).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        EXPECT_EQ(readAll(source), "the song");
        EXPECT_EQ(playListCount(), 1);
    });
    ::chmod(QFile::encodeName(locked).constData(), 0755);
}

TEST(PlayListFileOperations, DeleteRemovesExactlyTheEntrysFile)
{
    PlayerRun r;
    // A file with the same name in another folder must survive. Only the selected entry's own file
    // may go.
    const QString keep = r.runFolder() + QStringLiteral("/other/a.mp3");
    writeAll(keep, "same name elsewhere");
    const QString gone = r.medium("a.mp3");
    answerFileMenu(r.harness());
    r.harness()
        .answer(wholePathQuestion("删除", canonical(gone)), Answer::Yes)
        .answer(msg(QStringLiteral("删除成功"), Buttons::Ok, Icon::Information).withTitle(QStringLiteral("删除文件")),
            Answer::Ok);
    answerFileMenu(r.harness()); // the second delete finds no file: nothing is shown
    r.run([&](Harness& h, Win& w) {
        appendPlayListEntry(r.medium("b.mp3"));
        appendPlayListEntry(gone);
        appendPlayListEntry(keep);
        appendPlayListEntry(r.missing("c.mp3"));
        // b at index 0 plays, so after the delete the selection goes to the entry before b, of
        // which there is none.
        w.unit(name(kPlayListBox)).doubleClick(0); // b plays: the selection goes before it
        w.unit(name(kPlayListBox)).select(1);
        chooseFromFileMenu(h, w, "删除");
        EXPECT_FALSE(QFileInfo::exists(gone));
        EXPECT_EQ(readAll(keep), "same name elsewhere");
        EXPECT_EQ(entries(), QStringList({r.path("b.mp3"), keep, r.path("c.mp3")}));
        EXPECT_EQ(playListSelection(), -1);
        // Index 2 is now c, which r.missing made. Deleting it leaves all three entries.
        w.unit(name(kPlayListBox)).select(2);
        chooseFromFileMenu(h, w, "删除");
        EXPECT_EQ(playListCount(), 3);
    });
}

// What the 文件 menu's commands never touch, whatever a play list from elsewhere names: the
// program's own files under yzlib (named directly, through "..", through a linked folder or by a
// link), anything that is no regular file, and a relative entry (which would be read against
// the program's working folder). Each command fails as for a file that is not there, and
// nothing moves.
struct UntouchableCase {
    const char* what;
    // Builds the entry for the case in the given run. An empty result means that case is skipped.
    std::function<QString(PlayerRun&)> entry; // "" when the case cannot be made here
};

TEST(PlayListFileOperations, TheCommandsLeaveAloneWhatIsNoUserFile)
{
    const std::vector<UntouchableCase> cases = {
        {"the store", [](PlayerRun& r) { return r.runFolder() + QStringLiteral("/yzlib/msdb32.dll"); }},
        {"the store's companion", [](PlayerRun& r) { return r.runFolder() + QStringLiteral("/yzlib/msdb32.edt"); }},
        {"the settings", [](PlayerRun& r) { return r.runFolder() + QStringLiteral("/yzlib/yzbox.ini"); }},
        {"the store through \"..\"",
            [](PlayerRun& r) {
                QDir().mkpath(r.path(QStringLiteral("sub")));
                // r.path names a folder one level below the run folder, so "sub/.." comes back to
                // it and the next ".." reaches the run folder's yzlib.
                return r.path(QStringLiteral("sub/../../yzlib/msdb32.dll"));
            }},
        {"the store through a linked folder",
            [](PlayerRun& r) {
                // A folder link named lib points at yzlib, so lib/msdb32.dll reaches the store
                // without ".." in the path.
                EXPECT_TRUE(QFile::link(r.runFolder() + QStringLiteral("/yzlib"), r.path(QStringLiteral("lib"))));
                return r.path(QStringLiteral("lib/msdb32.dll"));
            }},
        {"a link to the store",
            [](PlayerRun& r) {
                EXPECT_TRUE(
                    QFile::link(r.runFolder() + QStringLiteral("/yzlib/msdb32.dll"), r.path(QStringLiteral("x.mp3"))));
                return r.path(QStringLiteral("x.mp3"));
            }},
        {"a named pipe",
            [](PlayerRun& r) {
                EXPECT_EQ(::mkfifo(QFile::encodeName(r.path(QStringLiteral("pipe.mp3"))).constData(), 0600), 0);
                return r.path(QStringLiteral("pipe.mp3"));
            }},
        {"a device node",
            [](PlayerRun& r) {
                const QString p = r.path(QStringLiteral("null.mp3"));
                // Like /dev/null, made in the fixture so that nothing real is at stake.
                return ::mknod(QFile::encodeName(p).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0 ? p : QString();
            }},
        {"a relative entry",
            [](PlayerRun& r) {
                writeAll(r.path(QStringLiteral("rel.mp3")), "the song");
                // This relative text names the file just written only when read against the run
                // folder, which becomes the working folder just before run().
                return QStringLiteral("media/rel.mp3");
            }},
    };
    struct Command {
        const char* item;
        const char* failure; // "" = nothing shown
    };
    // 删除 shows no box when it refuses. Each other command shows its own failure text.
    const Command commands[] = {{"删除", ""}, {"复制", "复制失败"}, {"移动", "移动失败"}, {"重命名", "重命名失败"}};
    for (const UntouchableCase& c : cases) {
        for (const Command& cmd : commands) {
            SCOPED_TRACE(std::string(c.what) + " / " + cmd.item);
            PlayerRun r;
            // The store and its companion are written afresh in every run, so each combination
            // starts from the same content.
            writeAll(r.runFolder() + QStringLiteral("/yzlib/msdb32.dll"), "the store");
            writeAll(r.runFolder() + QStringLiteral("/yzlib/msdb32.edt"), "its companion");
            const QString entry = c.entry(r);
            if (entry.isEmpty())
                continue; // a device node needs root
            // Relative entries are resolved against the run folder, so the lstat below looks at
            // the same file the working folder would give.
            const QString onDisk = QDir(r.runFolder()).absoluteFilePath(entry);
            struct stat before { };
            // lstat does not follow links, so for the link cases the link itself is recorded, not
            // the store it points to.
            ASSERT_EQ(::lstat(QFile::encodeName(onDisk).constData(), &before), 0);
            const QByteArray settings = readAll(r.runFolder() + QStringLiteral("/yzlib/yzbox.ini"));
            answerFileMenu(r.harness());
            if (*cmd.failure)
                r.harness().answer(msg(QString::fromUtf8(cmd.failure)), Answer::Ok);
            const QString workingFolder = QDir::currentPath();
            // The working folder is changed so that a relative entry would hit a real file if the
            // program read it against that folder. It is restored after the run.
            QDir::setCurrent(r.runFolder());
            r.run([&](Harness& h, Win& w) {
                appendPlayListEntry(entry);
                w.unit(name(kPlayListBox)).select(0);
                chooseFromFileMenu(h, w, cmd.item);
                EXPECT_FALSE(yz::gui::window(QString::fromUtf8(kRenameWindow)));
            });
            QDir::setCurrent(workingFolder);
            struct stat after { };
            EXPECT_EQ(::lstat(QFile::encodeName(onDisk).constData(), &after), 0) << "the entry's file is gone";
            // The same inode shows the entry's file was neither replaced nor moved away and back.
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(readAll(r.runFolder() + QStringLiteral("/yzlib/msdb32.dll")), "the store");
            EXPECT_EQ(readAll(r.runFolder() + QStringLiteral("/yzlib/msdb32.edt")), "its companion");
            EXPECT_EQ(readAll(r.runFolder() + QStringLiteral("/yzlib/yzbox.ini")), settings);
        }
    }
}

// Nor does a copy or a move put anything into yzlib, however the target is named.
TEST(PlayListFileOperations, NothingIsCopiedOrMovedIntoTheProgramsLibrary)
{
    PlayerRun r;
    const QString source = r.medium("a.mp3");
    writeAll(source, "the song");
    const QString library = r.runFolder() + QStringLiteral("/yzlib");
    QDir().mkpath(library);
    // The same library reached through ".." from the media folder.
    const QString viaDots = r.path(QStringLiteral("../yzlib/b"));
    answerFileMenu(r.harness());
    r.harness()
        .fileDialog(FileExpect{}, library + QStringLiteral("/b"))
        .answer(msg(library + QStringLiteral("/b.mp3")), Answer::Ok)
        .answer(msg(QStringLiteral("复制失败")), Answer::Ok);
    answerFileMenu(r.harness());
    r.harness()
        .answer(wholePathQuestion("移动", canonical(source)), Answer::Yes)
        .fileDialog(FileExpect{}, viaDots)
        .answer(msg(QStringLiteral("移动失败")), Answer::Ok);
    r.run([&](Harness& h, Win& w) {
        appendPlayListEntry(source);
        w.unit(name(kPlayListBox)).select(0);
        chooseFromFileMenu(h, w, "复制");
        chooseFromFileMenu(h, w, "移动");
        EXPECT_FALSE(QFileInfo::exists(library + QStringLiteral("/b.mp3")));
        EXPECT_EQ(readAll(source), "the song");
        EXPECT_EQ(entries(), QStringList{source});
    });
}

TEST(PlayListFileOperations, DeleteAndMoveFirstAskNamingTheWholePath)
{
    PlayerRun r;
    const QString file = r.medium("a.mp3");
    writeAll(file, "the song");
    QDir().mkpath(r.path(QStringLiteral("sub")));
    // The entry goes through "sub/..", while the question must show canonical(file), the resolved
    // path.
    const QString entry = r.path(QStringLiteral("sub/../a.mp3"));
    const QString whole = canonical(file);
    answerFileMenu(r.harness());
    r.harness().answer(wholePathQuestion("删除", whole), Answer::No);
    answerFileMenu(r.harness());
    // No to the move question ends the command before any dialog, so none is queued.
    r.harness().answer(wholePathQuestion("移动", whole), Answer::No); // no dialog follows
    answerFileMenu(r.harness());
    // The third menu use deletes, with the resolved path in the question and a success box after
    // it.
    r.harness()
        .answer(wholePathQuestion("删除", whole), Answer::Yes)
        .answer(msg(QStringLiteral("删除成功"), Buttons::Ok, Icon::Information).withTitle(QStringLiteral("删除文件")),
            Answer::Ok);
    r.run([&](Harness& h, Win& w) {
        appendPlayListEntry(entry);
        w.unit(name(kPlayListBox)).select(0);
        chooseFromFileMenu(h, w, "删除");
        chooseFromFileMenu(h, w, "移动");
        // Both No answers leave the file and the entry untouched.
        EXPECT_EQ(readAll(file), "the song");
        EXPECT_EQ(entries(), QStringList{entry});
        chooseFromFileMenu(h, w, "删除");
        EXPECT_FALSE(QFileInfo::exists(file));
        EXPECT_EQ(playListCount(), 0);
    });
}

// ---------------------------------------------------------------- RenameWindow

struct RenameCase {
    const char* what;
    QString typed;
    bool succeeds;
};

TEST(PlayListRename, RenameWindowRenamesTheFileAndTheEntry)
{
    // Each refused name must leave every file in place. The side-effect checks after the run cover
    // ".." and the links.
    const std::vector<RenameCase> cases = {
        {"a new name", QStringLiteral("新名字"), true},
        {"a name that leaves the folder", QStringLiteral("../up"), false},
        {"a name with a separator", QStringLiteral("sub/x"), false},
        {"parent folder", QStringLiteral(".."), false},
        {"an empty name", QString(), false},
        {"the name of an existing file", QStringLiteral("other"), false},
        {"the same name", QStringLiteral("song"), false},
        // A name taken in any form is refused: renaming onto a dangling link would write the
        // file's bytes to wherever the link points.
        {"the name of a dangling link", QStringLiteral("dangling"), false},
        {"the name of a link to a file", QStringLiteral("link"), false},
        {"the name of a folder", QStringLiteral("folder"), false},
    };
    for (const RenameCase& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerRun r;
        const QString source = r.medium("song.mp3");
        writeAll(source, "the song");
        const QString other = r.medium("other.mp3");
        writeAll(other, "other");
        const QString elsewhere = r.runFolder() + QStringLiteral("/elsewhere/");
        QDir().mkpath(elsewhere);
        // A link to a file that does not exist, inside the otherwise empty elsewhere folder.
        ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("target.mp3"), r.path(QStringLiteral("dangling.mp3"))));
        ASSERT_TRUE(QFile::link(other, r.path(QStringLiteral("link.mp3"))));
        QDir().mkpath(r.path(QStringLiteral("folder.mp3")));
        // The expected target is the typed name plus ".mp3", beside the source in the same folder.
        const QString target = r.path(c.typed + QStringLiteral(".mp3"));
        answerFileMenu(r.harness());
        // Runs when the rename window opens, while the 文件 menu command waits for it.
        r.harness().onWindow(QString::fromUtf8(kRenameWindow), [&](Win& rw) {
            EXPECT_EQ(rw->caption(), QStringLiteral("重命名---当前文件类型为：.mp3"));
            EXPECT_EQ(rw->unit(QStringLiteral("编辑框1")).text(), QStringLiteral("song"));
            // The second box shows the folder, which is r.path with an empty name.
            EXPECT_EQ(rw->unit(QStringLiteral("超级编辑框1")).text(), r.path(QString()));
            // Four backspaces erase "song" (4 characters) before the new name is typed.
            rw.unit(QStringLiteral("编辑框1")).type(QString(4, QChar('\b')) + c.typed);
            rw.unit(QStringLiteral("按钮1")).click();
        });
        if (c.succeeds)
            r.harness().answer(
                msg(QStringLiteral("重命名成功"), Buttons::Ok, Icon::Information).withTitle(QStringLiteral("重命名")),
                Answer::Ok);
        else
            r.harness().answer(msg(QStringLiteral("重命名失败")).withTitle(QStringLiteral("重命名")), Answer::Ok);
        r.run([&](Harness& h, Win& w) {
            appendPlayListEntry(other);
            appendPlayListEntry(source);
            w.unit(name(kPlayListBox)).select(1);
            chooseFromFileMenu(h, w, "重命名");
            // Success or failure, the rename window is closed by the time the command returns.
            EXPECT_FALSE(yz::gui::window(QString::fromUtf8(kRenameWindow)));
            EXPECT_EQ(readAll(other), "other");
            EXPECT_EQ(readAll(c.succeeds ? target : source), "the song");
            if (c.succeeds) {
                EXPECT_FALSE(QFileInfo::exists(source));
            }
            EXPECT_EQ(entries(), QStringList({other, c.succeeds ? target : source}));
            // The media folder survives the "../up" and ".." names, and no up.mp3 appears in the
            // run folder.
            EXPECT_TRUE(QDir(r.runFolder()).exists(QStringLiteral("media")));
            EXPECT_FALSE(QFileInfo::exists(r.runFolder() + QStringLiteral("/up.mp3")));
            EXPECT_TRUE(QDir(elsewhere).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
            EXPECT_TRUE(QFileInfo(r.path(QStringLiteral("dangling.mp3"))).isSymLink());
            EXPECT_TRUE(QFileInfo(r.path(QStringLiteral("link.mp3"))).isSymLink());
            EXPECT_TRUE(QFileInfo(r.path(QStringLiteral("folder.mp3"))).isDir());
        });
    }
}

TEST(PlayListRename, EnterInTheNameBoxRenames)
{
    PlayerRun r;
    const QString source = r.medium("song.mp3");
    writeAll(source, "the song");
    answerFileMenu(r.harness());
    r.harness().onWindow(QString::fromUtf8(kRenameWindow), [&](Win& rw) {
        rw.unit(QStringLiteral("编辑框1")).type(QString(4, QChar('\b')) + QStringLiteral("新名字"));
        // key() returns whether the key was taken. Return must rename without a click on 按钮1.
        ASSERT_TRUE(rw.unit(QStringLiteral("编辑框1")).key(Qt::Key_Return));
    });
    r.harness().answer(
        msg(QStringLiteral("重命名成功"), Buttons::Ok, Icon::Information).withTitle(QStringLiteral("重命名")),
        Answer::Ok);
    r.run([&](Harness& h, Win& w) {
        appendPlayListEntry(source);
        w.unit(name(kPlayListBox)).select(0);
        chooseFromFileMenu(h, w, "重命名");
        EXPECT_TRUE(QFileInfo::exists(r.path(QStringLiteral("新名字.mp3"))));
        EXPECT_FALSE(QFileInfo::exists(source));
    });
}

TEST(PlayListRename, TheHintShowsAtTheScreenCornerAndCloseDoesNothing)
{
    PlayerRun r;
    answerFileMenu(r.harness());
    r.harness().onWindow(QString::fromUtf8(kRenameWindow), [&](Win& rw) {
        // Pressing the left button in the name box shows one balloon.
        rw.unit(QStringLiteral("编辑框1")).pressLeft();
        ASSERT_EQ(r.harness().balloons().shown.size(), 1u);
        const auto& b = r.harness().balloons().shown.back().request;
        EXPECT_EQ(b.text, QStringLiteral("请输入新文件名！"));
        // The balloon sits at screen width minus window width and screen height minus window
        // height.
        EXPECT_EQ(b.x, r.harness().screen().width() - rw->width());
        EXPECT_EQ(b.y, r.harness().screen().height() - rw->height());
        // 按钮2 leaves the window open, so the test closes it itself and the entry and file stay as
        // they were.
        rw.unit(QStringLiteral("按钮2")).click();
        EXPECT_TRUE(bool(rw));
        rw.close();
    });
    r.run([&](Harness& h, Win& w) {
        const QString source = r.medium("song.mp3");
        appendPlayListEntry(source);
        w.unit(name(kPlayListBox)).select(0);
        chooseFromFileMenu(h, w, "重命名");
        EXPECT_EQ(entries(), QStringList{source});
        EXPECT_TRUE(QFileInfo::exists(source));
    });
}

} // namespace
