// AutoAddWindow's folder search, driven through the window from the player's 添加目录 button:
// the order of the entries it adds, what it skips, and its messages.
#include "player_fixture.h"

#include "globals.h"
#include "playlist.h"

#include <QTimer>
#include <sys/stat.h>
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

const QString kAutoAdd = QString::fromUtf8(kAutoAddWindow);

void touch(const QString& path)
{
    QDir().mkpath(path.left(path.lastIndexOf('/')));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

FileExpect folderDialog()
{
    FileExpect e;
    e.kind = DialogKind::Folder;
    e.title = QStringLiteral("请选择磁盘或目录：");
    return e;
}

QString added(qsizetype n)
{
    return n == 0 ? QStringLiteral("没找到任何文件") : QStringLiteral("共添加了%1个文件").arg(n);
}

// A tree with every type, files whose names only look alike, a hidden folder, a link back to
// the top and a link to a file.
class SearchTree {
public:
    SearchTree()
    {
        for (const char* f : {"a.mp3", "B.MP3", ".f.mp3", "z.wav", "v.rm", "w.wmv", "m.mpg", "a.mp3.bak", "mp3",
                 "x/b.wav", "x/c.mp3", "x/y/d.mid", "x/y/e.MID", ".cache/h.mp3", "x/.git/i.wav", "k/n.wmv"})
            touch(root() + '/' + f);
        QFile::link(root(), root() + QStringLiteral("/x/loop"));
        QFile::link(root() + QStringLiteral("/a.mp3"), root() + QStringLiteral("/k/linked.mp3"));
    }
    QString root() const { return dir_.path() + QStringLiteral("/tree"); }
    QString at(const QString& relative) const { return root() + '/' + relative; }

private:
    QTemporaryDir dir_;
};

// Every type ticked: all mp3 files of the tree first, then wmv, rm, mpg, wav and mid; in each
// walk a folder's files come before its sub-folders, both in name order.
const QStringList kEverything = {".f.mp3", "B.MP3", "a.mp3", "k/linked.mp3", "x/c.mp3", "w.wmv", "k/n.wmv", "v.rm",
    "m.mpg", "z.wav", "x/b.wav", "x/y/d.mid", "x/y/e.MID"};

struct SearchCase {
    const char* what;
    QStringList untick; // boxes unticked before 确定
    QStringList found; // relative to the tree
};

TEST(PlayListSearch, AddsEveryTickedTypeInItsOrder)
{
    const std::vector<SearchCase> cases = {
        {"every type", {}, kEverything},
        {"only wav and mp3, which are searched mp3 first", {"选择框2", "选择框3", "选择框4", "选择框6"},
            {".f.mp3", "B.MP3", "a.mp3", "k/linked.mp3", "x/c.mp3", "z.wav", "x/b.wav"}},
        {"only mid", {"选择框1", "选择框2", "选择框3", "选择框4", "选择框5"}, {"x/y/d.mid", "x/y/e.MID"}},
        {"nothing ticked", {"选择框1", "选择框2", "选择框3", "选择框4", "选择框5", "选择框6"}, {}},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.what);
        SearchTree tree;
        PlayerRun r;
        r.harness().onWindow(kAutoAdd, [&](Win& aw) {
            for (const char* box : {"选择框1", "选择框2", "选择框3", "选择框4", "选择框5", "选择框6"})
                EXPECT_TRUE(aw->unit(QString::fromUtf8(box)).checked()) << box;
            for (const QString& box : c.untick)
                aw.unit(box).click();
            aw.unit(QStringLiteral("按钮1")).click();
        });
        r.harness().fileDialog(folderDialog(), tree.root());
        r.harness().answer(msg(added(c.found.size()), Buttons::Ok, Icon::None).noTitle(), Answer::Ok);
        r.run([&](Harness&, Win& w) {
            appendPlayListEntry(QStringLiteral("/m/before.mp3"));
            w.unit(name(kPlayListBox)).select(0);
            w.unit(QStringLiteral("按钮3")).click();
            QStringList expected{QStringLiteral("/m/before.mp3")};
            for (const QString& f : c.found)
                expected << tree.at(f);
            EXPECT_EQ(entries(), expected);
            EXPECT_EQ(playListSelection(), 0);
            EXPECT_FALSE(yz::gui::window(kAutoAdd));
            EXPECT_TRUE(gAutoAddFoundFiles.isEmpty());
            EXPECT_EQ(gAutoAddFolder, tree.root());
            EXPECT_EQ(gAutoAdvanceSuspended, 1);
        });
    }
}

// Enter is 确定 and Escape 取消, as in every dialog window.
TEST(PlayListSearch, EnterStartsTheSearchAndEscapeCloses)
{
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Enter" : "Escape");
        SearchTree tree;
        PlayerRun r;
        r.harness().onWindow(kAutoAdd, [&](Win& aw) { ASSERT_TRUE(aw.unit(QStringLiteral("选择框1")).key(key)); });
        if (key == Qt::Key_Return) {
            r.harness().fileDialog(folderDialog(), tree.root());
            r.harness().answer(msg(added(kEverything.size()), Buttons::Ok, Icon::None).noTitle(), Answer::Ok);
        }
        r.run([&](Harness&, Win& w) {
            w.unit(QStringLiteral("按钮3")).click();
            EXPECT_FALSE(yz::gui::window(kAutoAdd));
            EXPECT_EQ(entries().size(), key == Qt::Key_Return ? kEverything.size() : 0);
        });
    }
}

// A folder given with its separator gets no second one; a second run adds everything again and
// counts only itself.
TEST(PlayListSearch, ASecondRunAddsDuplicatesAndCountsOnlyItself)
{
    SearchTree tree;
    PlayerRun r;
    for (int run = 0; run < 2; ++run) {
        r.harness().onWindow(kAutoAdd, [](Win& aw) { aw.unit(QStringLiteral("按钮1")).click(); });
        r.harness().fileDialog(folderDialog(), tree.root() + '/');
        r.harness().answer(msg(added(kEverything.size())), Answer::Ok);
    }
    r.run([&](Harness& h, Win& w) {
        w.unit(QStringLiteral("按钮3")).click();
        w.unit(QStringLiteral("按钮6")).click();
        h.choosePopup(QStringLiteral("目录"));
        ASSERT_EQ(playListCount(), 2 * kEverything.size());
        EXPECT_EQ(playListText(0), tree.at(kEverything[0]));
        EXPECT_EQ(playListText(int(kEverything.size())), tree.at(kEverything[0]));
        for (const QString& e : entries())
            EXPECT_FALSE(e.contains(QStringLiteral("//"))) << e.toStdString();
    });
}

TEST(PlayListSearch, ACancelledFolderDialogKeepsTheWindowForAnotherTry)
{
    SearchTree tree;
    PlayerRun r;
    r.harness().onWindow(kAutoAdd, [&](Win& aw) {
        aw.unit(QStringLiteral("按钮1")).click();
        EXPECT_TRUE(bool(aw));
        EXPECT_TRUE(aw->unit(QStringLiteral("按钮1")).visible());
        aw.unit(QStringLiteral("按钮2")).click();
    });
    r.harness().fileDialogCancel(folderDialog());
    r.run([&](Harness&, Win& w) {
        w.unit(QStringLiteral("按钮3")).click();
        EXPECT_EQ(playListCount(), 0);
        EXPECT_FALSE(yz::gui::window(kAutoAdd));
    });
}

// While it runs the window shows its status, hides its buttons and cannot be closed; the
// player window is painted in between (events run once per folder).
TEST(PlayListSearch, TheWindowDuringARun)
{
    SearchTree tree;
    PlayerRun r;
    int turns = 0;
    r.harness().onWindow(kAutoAdd, [&](Win& aw) {
        QTimer during;
        during.setInterval(0);
        QObject::connect(&during, &QTimer::timeout, [&] {
            if (++turns != 3)
                return;
            EXPECT_EQ(aw->unit(QStringLiteral("透明标签1")).caption(), QStringLiteral("正在搜索文件，请稍候......"));
            EXPECT_FALSE(aw->unit(QStringLiteral("按钮1")).visible());
            EXPECT_FALSE(aw->unit(QStringLiteral("按钮2")).visible());
            aw.close();
            EXPECT_TRUE(bool(aw));
        });
        during.start();
        aw.unit(QStringLiteral("按钮1")).click();
    });
    r.harness().fileDialog(folderDialog(), tree.root());
    r.harness().answer(msg(added(kEverything.size())), Answer::Ok);
    r.run([&](Harness&, Win& w) { w.unit(QStringLiteral("按钮3")).click(); });
    // Six walks of four folders each (the hidden ones and the link are not entered); events ran
    // at least once in each walk.
    EXPECT_GE(turns, 6);
}

// A deep chain, a folder that cannot be read and a folder that vanishes: the walk ends and
// adds what it can reach.
TEST(PlayListSearch, DeepAndUnreadableFolders)
{
    QTemporaryDir dir;
    QString deep = dir.path() + QStringLiteral("/t");
    for (int i = 0; i < 1000; ++i)
        deep += QStringLiteral("/d");
    touch(deep + QStringLiteral("/bottom.mp3"));
    touch(dir.path() + QStringLiteral("/t/top.mp3"));
    const QString locked = dir.path() + QStringLiteral("/t/locked");
    touch(locked + QStringLiteral("/hidden.mp3"));
    const bool asRoot = ::geteuid() == 0; // root reads every folder: that part is then not shown
    QFile::setPermissions(locked, QFileDevice::Permissions());
    PlayerRun r;
    r.harness().onWindow(kAutoAdd, [&](Win& aw) {
        for (const char* box : {"选择框2", "选择框3", "选择框4", "选择框5", "选择框6"})
            aw.unit(QString::fromUtf8(box)).click();
        aw.unit(QStringLiteral("按钮1")).click();
    });
    r.harness().fileDialog(folderDialog(), dir.path() + QStringLiteral("/t"));
    r.harness().answer(msg(added(asRoot ? 3 : 2)), Answer::Ok);
    r.run([&](Harness&, Win& w) {
        w.unit(QStringLiteral("按钮3")).click();
        QStringList expected{dir.path() + QStringLiteral("/t/top.mp3"), deep + QStringLiteral("/bottom.mp3")};
        if (asRoot)
            expected << locked + QStringLiteral("/hidden.mp3");
        EXPECT_EQ(entries(), expected);
    });
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(PlayListSearch, AFolderThatIsGoneAddsNothing)
{
    PlayerRun r;
    r.harness().onWindow(kAutoAdd, [](Win& aw) { aw.unit(QStringLiteral("按钮1")).click(); });
    r.harness().fileDialog(folderDialog(), r.runFolder() + QStringLiteral("/gone"));
    r.harness().answer(msg(added(0)), Answer::Ok);
    r.run([&](Harness&, Win& w) {
        w.unit(QStringLiteral("按钮3")).click();
        EXPECT_EQ(playListCount(), 0);
    });
}

// Names as a folder listing sorted by name orders and sees them: by their texts' UTF-16 code
// units (a character beyond U+FFFF before U+FF21, which their UTF-8 bytes would put the other way
// round), and by what an entry is rather than its name: a folder, a link to a folder, a dangling
// link and a pipe named like media files add nothing of their own.
TEST(PlayListSearch, NameOrderAndWhatCountsAsAFile)
{
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/t");
    const QString note = QStringLiteral("\U0001F3B5"); // 🎵
    const QString wide = QStringLiteral("\uFF21"); // Ａ
    for (const QString& f :
        {note + QStringLiteral(".mp3"), wide + QStringLiteral(".mp3"), QStringLiteral("é.mp3"), QStringLiteral("z.mp3"),
            note + QStringLiteral("/in.mp3"), wide + QStringLiteral("/in.mp3"), QStringLiteral("d.mp3/in.wav")})
        touch(root + '/' + f);
    QFile::link(root + QStringLiteral("/d.mp3"), root + QStringLiteral("/folderlink.mp3"));
    QFile::link(root + QStringLiteral("/gone"), root + QStringLiteral("/dangling.mp3"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + QStringLiteral("/pipe.mp3")).constData(), 0600), 0);
    const QStringList expected = {QStringLiteral("z.mp3"), QStringLiteral("é.mp3"), note + QStringLiteral(".mp3"),
        wide + QStringLiteral(".mp3"), note + QStringLiteral("/in.mp3"), wide + QStringLiteral("/in.mp3"),
        QStringLiteral("d.mp3/in.wav")};
    PlayerRun r;
    r.harness().onWindow(kAutoAdd, [](Win& aw) { aw.unit(QStringLiteral("按钮1")).click(); });
    r.harness().fileDialog(folderDialog(), root);
    r.harness().answer(msg(added(expected.size())), Answer::Ok);
    r.run([&](Harness&, Win& w) {
        w.unit(QStringLiteral("按钮3")).click();
        QStringList full;
        for (const QString& f : expected)
            full << root + '/' + f;
        EXPECT_EQ(entries().join('\n').toStdString(), full.join('\n').toStdString());
    });
}

} // namespace
