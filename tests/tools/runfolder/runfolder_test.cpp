// tools/make-run-folder.sh, as `bash tools/yz run` calls it: every folder the programs use under
// the run folder is there (git keeps no empty folder, and the programs make none), the shipped
// files with them, and the modules the notebook loads from its own folder beside it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(RunFolderScript, LaysOutEveryFolderTheProgramsUse)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A build tree without programs: the layout alone.
    const QString build = dir.filePath(QStringLiteral("build"));
    const QString run = dir.filePath(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkpath(build));
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    script.start(QStringLiteral("bash"),
        {QStringLiteral(YZ_SOURCE_DIR) + QStringLiteral("/tools/make-run-folder.sh"), build, run});
    ASSERT_TRUE(script.waitForFinished(30000));
    ASSERT_EQ(script.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(script.exitCode(), 0);

    const struct {
        const char* path;
        const char* usedBy;
    } folders[] = {
        {"yzlib", "settings, store and the calculator"},
        {"yzlib/arther", "the weather page"},
        {"yzlib/bgimg", "the editor's background pictures"},
        {"databak", "backup and restore of the store"},
        {"图片输出", "picture exports"},
        {"语音输出", "speech output"},
        {"pley", "play-list files"},
        {"多媒体文件", "the player's media"},
    };
    for (const auto& f : folders) {
        SCOPED_TRACE(f.usedBy);
        EXPECT_TRUE(QFileInfo(QDir(run).filePath(QString::fromUtf8(f.path))).isDir()) << f.path;
    }
    for (const char* file : {"yzlib/bgimg/3.bmp", "yzlib/do-not-del.bmp"})
        EXPECT_TRUE(QFileInfo(QDir(run).filePath(QString::fromUtf8(file))).isFile()) << file;
}

// The notebook loads its web engine and Qt Multimedia from its own folder: the script puts the
// modules the build made beside it.
TEST(RunFolderScript, PutsTheNotebooksModulesBesideIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString build = dir.filePath(QStringLiteral("build"));
    const QString run = dir.filePath(QStringLiteral("run"));
    const char* built[] = {"notebook/yzbox", "notebook/libyzwebengine.so", "notebook/libyzmultimedia.so"};
    for (const char* file : built) {
        const QString path = QDir(build).filePath(QString::fromUtf8(file));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file);
        f.close();
        ASSERT_TRUE(f.setPermissions(f.permissions() | QFile::ExeOwner));
    }
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    script.start(QStringLiteral("bash"),
        {QStringLiteral(YZ_SOURCE_DIR) + QStringLiteral("/tools/make-run-folder.sh"), build, run});
    ASSERT_TRUE(script.waitForFinished(30000));
    ASSERT_EQ(script.exitCode(), 0);
    for (const char* file : built) {
        QFile placed(QDir(run).filePath(QFileInfo(QString::fromUtf8(file)).fileName()));
        ASSERT_TRUE(placed.open(QIODevice::ReadOnly)) << placed.fileName().toStdString();
        EXPECT_EQ(placed.readAll(), QByteArray(file)) << file;
    }
}

} // namespace
