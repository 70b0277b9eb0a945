/*
 * Creates the settings file and the two-file store in a run folder, and never overwrites anything
 * already there. installStore reads the settings file that installSettings writes, so settings
 * must be installed first. The store takes its access password and its default account from that
 * file. Each function returns a Result, and main turns its outcome into an exit code.
 */
#include "installer.h"

#include "core/settings.h"
#include "store/passwordform.h"
#include "store/storefiles.h"

#include <QDir>
#include <QFileInfo>

namespace yz::install {

Result installSettings(const QString& runFolder)
{
    const QString file = ImplSettings::filePathIn(runFolder);
    // Any existing file at this path counts as AlreadyThere; its content is not checked.
    if (QFileInfo::exists(file))
        return {Outcome::AlreadyThere, QStringLiteral("%1 exists; left as it is").arg(file)};
    if (!ImplSettings::defaults().writeNew(file))
        return {Outcome::Failed, QStringLiteral("cannot write %1").arg(file)};
    return {Outcome::Made, QStringLiteral("wrote %1").arg(file)};
}

Result installStore(const QString& runFolder, const QString& versionLabel)
{
    const StorePaths paths = StorePaths::forRunFolder(runFolder);
    const bool mainThere = QFileInfo::exists(paths.mainFile);
    const bool companionThere = QFileInfo::exists(paths.companionFile);
    if (mainThere && companionThere)
        return {Outcome::AlreadyThere, QStringLiteral("the store exists; left as it is")};
    // Exactly one file of the pair is present, so it is left untouched and nothing is added beside
    // it.
    if (mainThere || companionThere)
        return {Outcome::Refused,
            QStringLiteral("only one file of the store exists (%1); nothing written")
                .arg(mainThere ? paths.mainFile : paths.companionFile)};
    const QString settingsFile = ImplSettings::filePathIn(runFolder);
    if (!QFileInfo::exists(settingsFile))
        return {Outcome::Refused, QStringLiteral("%1 is missing; make it first").arg(settingsFile)};

    const ImplSettings settings = ImplSettings::load(settingsFile);
    const QByteArray account = settings.defaultAccount().toUtf8();
    // The account text is both the login name and the input hashed as the password; for account
    // "admin", the password is the hash of "admin".
    const auto hashed = hashLoginPassword(account);
    if (!hashed)
        return {Outcome::Failed, QStringLiteral("cannot hash the account password")};
    // Creates the main file's parent folder first; a folder that already exists is left as it is.
    QDir().mkpath(QFileInfo(paths.mainFile).absolutePath());
    QString detail;
    const StoreStatus st = createStorePair(paths, settings.accessPassword().toUtf8(),
        {account, *hashed, versionLabel.toUtf8()}, KdfCost::interactive(), &detail);
    // Only InvalidArgument counts as Refused, giving exit 1; every other failing status is Failed,
    // giving exit 3.
    if (st != StoreStatus::Ok)
        return {st == StoreStatus::InvalidArgument ? Outcome::Refused : Outcome::Failed,
            QStringLiteral("cannot make the store: %1 (%2)").arg(QString::fromLatin1(statusText(st)), detail)};
    return {Outcome::Made, QStringLiteral("wrote %1 and %2").arg(paths.mainFile, paths.companionFile)};
}

} // namespace yz::install
