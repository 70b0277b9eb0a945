#include "core/fileops.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <fcntl.h>
#include <unistd.h>

namespace yz {

bool fileExists(const QString& path)
{
    const QFileInfo fi(path);
    return fi.exists() && !fi.isDir();
}

bool folderExists(const QString& path)
{
    return QFileInfo(path).isDir();
}

bool makeFolder(const QString& path)
{
    return QDir().mkpath(path) && folderExists(path);
}

bool copyFileOverwrite(const QString& src, const QString& dst)
{
    QFile in(src);
    if (!QFileInfo(src).isFile() || !in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(dst);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    char buf[1 << 16];
    for (;;) {
        const qint64 n = in.read(buf, sizeof buf);
        if (n < 0) {
            out.cancelWriting();
            return false;
        }
        if (n == 0)
            break;
        if (out.write(buf, n) != n) {
            out.cancelWriting();
            return false;
        }
    }
    return out.commit();
}

bool moveFile(const QString& src, const QString& dst)
{
    if (!fileExists(src) || QFileInfo::exists(dst))
        return false;
    if (QFile::rename(src, dst))
        return true;
    // Another file system: copy, then remove the source only once the copy is complete.
    if (!copyFileOverwrite(src, dst))
        return false;
    if (!QFile::remove(src)) {
        QFile::remove(dst);
        return false;
    }
    return true;
}

bool renameFile(const QString& from, const QString& to)
{
    if (!QFileInfo::exists(from) || QFileInfo::exists(to))
        return false;
    return QFile::rename(from, to);
}

bool deleteFile(const QString& path)
{
    return fileExists(path) && QFile::remove(path);
}

QString dateTimeText(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString fileTimeText(const QString& path)
{
    const QFileInfo fi(path);
    return fi.exists() ? dateTimeText(fi.lastModified()) : QString();
}

QString writeExclusiveTempFile(const QString& namePrefix, const QString& suffix, const QByteArray& content)
{
    // QTemporaryFile creates with O_EXCL and mode 0600 under a random name.
    QTemporaryFile f(QDir::tempPath() + QLatin1Char('/') + namePrefix + QStringLiteral("XXXXXX") + suffix);
    f.setAutoRemove(false);
    if (!f.open())
        return QString();
    if (f.write(content) != content.size() || !f.flush()) {
        f.remove();
        return QString();
    }
    return f.fileName();
}

FileFinder::FileFinder(const QString& folder, const QString& pattern, Kind kind)
{
    QDir::Filters filters = QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    if (kind & Files)
        filters |= QDir::Files;
    if (kind & Folders)
        filters |= QDir::Dirs;
    // "*.*" means every name, also those without a point.
    const QString p = pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern;
    names_ = QDir(folder).entryList(QStringList{p}, filters, QDir::Name);
}

bool FileFinder::next(QString* name)
{
    if (pos_ >= names_.size())
        return false;
    *name = names_[pos_++];
    return true;
}

} // namespace yz
