// The 文件 menu's commands on an entry that reaches the program's own files outside yzlib: the
// backup pairs in databak (under any name) and the programs and modules in the run folder and
// beside the running program, however the entry names them. Each command fails as for a file
// that is not there and nothing moves; media files elsewhere, whatever their names, stay
// reachable.
#include "player_fixture.h"

#include "playlist.h"

#include <QCoreApplication>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace playertest;
using namespace yz::notebook;
using yz::gui::Answer;
using yz::gui::Buttons;
using yz::gui::Icon;
using yz::gui::test::msg;

void answerFileMenu(Harness& h)
{
    // Every command in this menu first shows this warning, so each test registers a Yes to it
    // before running the command.
    h.answer(msg(QStringLiteral("这里的文件操作是：直接操作实际文件而非列表中的文件，请慎用！"), Buttons::YesNo,
                 Icon::Warning)
                 .withTitle(QStringLiteral("敬告")),
        Answer::Yes);
}

void chooseFromFileMenu(Harness& h, Win& w, const char* item)
{
    // This button opens the menu whose items the commands choose from.
    w.unit(QStringLiteral("按钮7")).click();
    h.choosePopup(QString::fromUtf8(item));
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as "<missing>", so a vanished file never compares equal
    // to one that was read.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

struct ProgramFileCase {
    const char* what;
    // Makes what the entry reaches and returns the entry.
    std::function<QString(PlayerRun&)> entry;
};

// A link at `at` to `to`.
QString linked(const QString& to, const QString& at)
{
    // Makes the link's parent folder first, because the link is created at a path that may not
    // exist yet.
    QDir().mkpath(QFileInfo(at).absolutePath());
    // A failed link only fails this expectation; the lstat assertion in the test then stops the
    // case.
    EXPECT_TRUE(QFile::link(to, at));
    return at;
}

TEST(PlayListProgramFiles, TheCommandsLeaveTheBackupsAndTheProgramsAlone)
{
    // Builds a path inside the run folder, where the test writes the program and its backup files.
    auto run = [](PlayerRun& r, const QString& rel) { return r.runFolder() + QLatin1Char('/') + rel; };
    const std::vector<ProgramFileCase> cases = {
        {"a backup", [&](PlayerRun& r) { return run(r, QStringLiteral("databak/x.bak")); }},
        {"a backup's companion", [&](PlayerRun& r) { return run(r, QStringLiteral("databak/x.bak.edt")); }},
        {"a backup named like a song", [&](PlayerRun& r) { return run(r, QStringLiteral("databak/歌.mp3")); }},
        {"a backup through \"..\"",
            [](PlayerRun& r) {
                QDir().mkpath(r.path(QStringLiteral("sub")));
                // The sub folder is created so each component of this path exists and the lstat
                // assertion below can succeed.
                return r.path(QStringLiteral("sub/../../databak/x.bak"));
            }},
        {"a link to a backup",
            [&](PlayerRun& r) {
                return linked(run(r, QStringLiteral("databak/x.bak")), r.path(QStringLiteral("x.mp3")));
            }},
        {"a backup through a linked folder",
            [&](PlayerRun& r) {
                linked(run(r, QStringLiteral("databak")), r.path(QStringLiteral("bak")));
                return r.path(QStringLiteral("bak/x.bak"));
            }},
        {"the program", [&](PlayerRun& r) { return run(r, QStringLiteral("yzbox")); }},
        {"the web-engine module", [&](PlayerRun& r) { return run(r, QStringLiteral("libyzwebengine.so")); }},
        {"the multimedia module", [&](PlayerRun& r) { return run(r, QStringLiteral("libyzmultimedia.so")); }},
        {"a link to the running program",
            [](PlayerRun& r) {
                // The link's target is the test binary that is currently running.
                return linked(QCoreApplication::applicationFilePath(), r.path(QStringLiteral("running.mp3")));
            }},
    };
    struct Command {
        const char* item;
        const char* failure; // "" = nothing shown
    };
    const Command commands[] = {{"删除", ""}, {"复制", "复制失败"}, {"移动", "移动失败"}, {"重命名", "重命名失败"}};
    for (const ProgramFileCase& c : cases) {
        for (const Command& cmd : commands) {
            SCOPED_TRACE(std::string(c.what) + " / " + cmd.item);
            // Each case and command gets a fresh run, so a file changed by one combination cannot
            // hide a change made by another.
            PlayerRun r;
            // Each program file is written with its own relative name as contents, so a file that
            // was swapped or overwritten shows up as a content mismatch.
            for (const QString& f : {QStringLiteral("databak/x.bak"), QStringLiteral("databak/x.bak.edt"),
                     QStringLiteral("databak/歌.mp3"), QStringLiteral("databak/歌.mp3.edt"), QStringLiteral("yzbox"),
                     QStringLiteral("libyzwebengine.so"), QStringLiteral("libyzmultimedia.so")})
                writeFile(run(r, f), f.toUtf8());
            const QString entry = c.entry(r);
            struct stat before { };
            // lstat does not follow links, so for a linked entry the inode and later checks are
            // about the link itself, not its target.
            ASSERT_EQ(::lstat(QFile::encodeName(entry).constData(), &before), 0);
            const QByteArray bytes = readAll(entry);
            // Answers are registered before r.run, where the dialogs appear.
            answerFileMenu(r.harness());
            if (*cmd.failure)
                r.harness().answer(msg(QString::fromUtf8(cmd.failure)), Answer::Ok);
            r.run([&](Harness& h, Win& w) {
                appendPlayListEntry(entry);
                w.unit(name(kPlayListBox)).select(0);
                chooseFromFileMenu(h, w, cmd.item);
                // No rename dialog may open, not even for the rename command.
                EXPECT_FALSE(yz::gui::window(QString::fromUtf8(kRenameWindow)));
                // The playlist entry stays in place.
                EXPECT_EQ(playListCount(), 1);
            });
            struct stat after { };
            EXPECT_EQ(::lstat(QFile::encodeName(entry).constData(), &after), 0) << "the entry's file is gone";
            // The same inode rules out a file that was replaced by a copy with the same contents.
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(readAll(entry), bytes);
            // The backup's companion must also be unchanged, whichever entry was acted on.
            EXPECT_EQ(readAll(run(r, QStringLiteral("databak/x.bak.edt"))), "databak/x.bak.edt");
        }
    }
}

// Names like the program's files, in other places: they are the user's and are deleted.
TEST(PlayListProgramFiles, MediaFilesNamedLikeTheProgramsFilesStayReachable)
{
    PlayerRun r;
    // These names match the program's files but lie outside the run folder, or in a subfolder of
    // it, so deleting them must succeed.
    const QStringList files = {r.path(QStringLiteral("yzbox")), r.path(QStringLiteral("databak/x.bak")),
        r.runFolder() + QStringLiteral("/多媒体文件/libyzmultimedia.so")};
    for (const QString& f : files) {
        writeFile(f, "a song");
        answerFileMenu(r.harness());
        r.harness()
            .answer(msg(QStringLiteral("确定要删除这个文件吗？\n") + QFileInfo(f).canonicalFilePath(), Buttons::YesNo,
                        Icon::Warning)
                        .withTitle(QStringLiteral("删除文件")),
                Answer::Yes)
            .answer(
                msg(QStringLiteral("删除成功"), Buttons::Ok, Icon::Information).withTitle(QStringLiteral("删除文件")),
                Answer::Ok);
    }
    // All three deletions run in one session, consuming the answers queued above in file order.
    r.run([&](Harness& h, Win& w) {
        for (const QString& f : files) {
            SCOPED_TRACE(f.toStdString());
            appendPlayListEntry(f);
            w.unit(name(kPlayListBox)).select(0);
            chooseFromFileMenu(h, w, "删除");
            // The delete succeeded only if the file is really gone from disk.
            EXPECT_FALSE(QFileInfo::exists(f));
        }
    });
}

} // namespace
