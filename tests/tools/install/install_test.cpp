// The install tool: settings file and installed store, never overwriting either.
#include "installer.h"

#include "core/settings.h"
#include "store/passwordform.h"
#include "store/privatestore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace yz;

namespace {

// Runs the built tool with a 60-second limit; a timeout or an abnormal exit gives -1, otherwise
// the exit code.
int runTool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(YZINSTALL_EXE), args);
    if (!p.waitForFinished(60000))
        return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

unsigned modeOf(const QString& path)
{
    struct stat st;
    // Keeps only the permission bits, so a regular file with mode 0100600 gives 0600; a missing
    // file gives 0.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// The command-line path runs settings first, then store. The settings file and both store files
// must be owner-only, and the store must open with the settings' key and hold only the account
// record.
TEST(Install, SettingsThenStoreMakeAStoreTheDefaultAccountOpens)
{
    QTemporaryDir run;
    const QString ini = ImplSettings::filePathIn(run.path());
    ASSERT_EQ(runTool({"settings", run.path()}), 0);
    EXPECT_EQ(modeOf(ini), 0600u);
    EXPECT_EQ(ImplSettings::load(ini).accessPassword(), QStringLiteral("13579246801"));
    ASSERT_EQ(runTool({"store", run.path()}), 0);

    const StorePaths paths = StorePaths::forRunFolder(run.path());
    EXPECT_EQ(modeOf(paths.mainFile), 0600u);
    EXPECT_EQ(modeOf(paths.companionFile), 0600u);
    PrivateStore s;
    ASSERT_EQ(s.storeOpenPair(paths, "data", "13579246801"), StoreStatus::Ok);
    EXPECT_EQ(s.storeRecordCount(), 1);
    s.storeFirst();
    EXPECT_EQ(s.storeReadField(Field::user), "yzmm");
    const QByteArray stored = s.storeReadField(Field::password);
    EXPECT_TRUE(isHashedPasswordForm(stored)) << "the installed password is never kept in clear";
    EXPECT_TRUE(loginPasswordMatches(stored, "yzmm"));
    EXPECT_FALSE(loginPasswordMatches(stored, "yzmm "));
    EXPECT_TRUE(s.storeReadText(Field::bz).startsWith('V'));
    EXPECT_TRUE(s.storeReadField(Field::fn).isEmpty());
    EXPECT_EQ(s.integrityCheck(), StoreStatus::Ok);
    // The default user name must not appear anywhere in the main file's raw bytes.
    EXPECT_FALSE(bytesOf(paths.mainFile).contains("yzmm"));
}

// The settings file decides both the access key and the default account, so the default key now
// fails with WrongKey.
TEST(Install, TheStoreFollowsTheSettingsFile)
{
    QTemporaryDir run;
    ImplSettings custom = ImplSettings::defaults();
    custom.setValue("store/accessPassword", "24680135799");
    custom.setValue("store/defaultAccount", "abcd");
    ASSERT_TRUE(custom.writeNew(ImplSettings::filePathIn(run.path())));
    ASSERT_EQ(install::installStore(run.path(), "V-test").outcome, install::Outcome::Made);
    PrivateStore s;
    const StorePaths paths = StorePaths::forRunFolder(run.path());
    EXPECT_EQ(s.storeOpenPair(paths, "data", "13579246801"), StoreStatus::WrongKey);
    ASSERT_EQ(s.storeOpenPair(paths, "data", "24680135799"), StoreStatus::Ok);
    EXPECT_EQ(s.storeReadField(Field::user), "abcd");
    // The login password is made equal to the account name, as with the default account.
    EXPECT_TRUE(loginPasswordMatches(s.storeReadField(Field::password), "abcd"));
    EXPECT_EQ(s.storeReadField(Field::bz), "V-test");
}

TEST(Install, NothingIsEverOverwritten)
{
    QTemporaryDir run;
    const QString ini = ImplSettings::filePathIn(run.path());
    const StorePaths paths = StorePaths::forRunFolder(run.path());
    // No settings file: the store is not made from guesses.
    EXPECT_EQ(install::installStore(run.path(), "V").outcome, install::Outcome::Refused);
    EXPECT_FALSE(QFile::exists(paths.mainFile));

    ASSERT_EQ(install::installSettings(run.path()).outcome, install::Outcome::Made);
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("\n; the user's own line\n");
    f.close();
    const QByteArray iniBytes = bytesOf(ini);
    // AlreadyThere leaves the file untouched, down to the line appended by hand.
    EXPECT_EQ(install::installSettings(run.path()).outcome, install::Outcome::AlreadyThere);
    EXPECT_EQ(bytesOf(ini), iniBytes);

    ASSERT_EQ(install::installStore(run.path(), "V").outcome, install::Outcome::Made);
    const QByteArray storeBytes = bytesOf(paths.mainFile) + bytesOf(paths.companionFile);
    // A second store run exits 0 and leaves both files byte for byte as they were.
    EXPECT_EQ(runTool({"store", run.path()}), 0);
    EXPECT_EQ(bytesOf(paths.mainFile) + bytesOf(paths.companionFile), storeBytes);

    // Half a store is the user's data too: refused, not completed.
    ASSERT_TRUE(QFile::remove(paths.companionFile));
    // Half a store gives exit code 1; the missing companion is not recreated, and yzlib holds only
    // the remaining main file and the settings file.
    EXPECT_EQ(runTool({"store", run.path()}), 1);
    EXPECT_FALSE(QFile::exists(paths.companionFile));
    EXPECT_EQ(
        QDir(run.path() + "/yzlib").entryList(QDir::Files | QDir::Hidden), QStringList({"msdb32.dll", "yzbox.ini"}));

    // An unknown command or no arguments at all exit with 2.
    EXPECT_EQ(runTool({"bogus", run.path()}), 2);
    EXPECT_EQ(runTool({}), 2);
}

} // namespace
