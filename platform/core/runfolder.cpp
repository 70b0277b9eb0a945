#include "core/runfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

namespace yz {
namespace {
QString& overrideSlot()
{
    static QString folder;
    return folder;
}
} // namespace

QString runFolder()
{
    if (!overrideSlot().isEmpty())
        return overrideSlot();
    const QString env = qEnvironmentVariable("YZ_RUN_FOLDER");
    if (!env.isEmpty())
        return QDir::cleanPath(env);
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

void setRunFolderOverride(const QString& folder)
{
    overrideSlot() = folder.isEmpty() ? QString() : QDir::cleanPath(folder);
}

QString runPathIn(const QString& folder, const QString& fixedPath)
{
    QString p = fixedPath;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString out = folder;
    while (out.size() > 1 && out.endsWith(QLatin1Char('/')))
        out.chop(1);
    for (const QString& part : parts) {
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return QString();
        out += QLatin1Char('/');
        out += part;
    }
    return out;
}

QString runPath(const QString& fixedPath)
{
    return runPathIn(runFolder(), fixedPath);
}

} // namespace yz
