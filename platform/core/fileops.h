#pragma once
// File and folder operations the programs use. Each reports success honestly; none follows the
// user's input outside the paths it is given.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

namespace yz {

bool fileExists(const QString& path); // a file (not a folder)
bool folderExists(const QString& path);
bool makeFolder(const QString& path); // with its parents; true when it exists afterwards

// Replaces dst when present. The copy is written beside dst under a temporary name, flushed and
// renamed, so dst is never left half written.
bool copyFileOverwrite(const QString& src, const QString& dst);
// Fails when dst exists. Renames when possible, else copies and then removes src.
bool moveFile(const QString& src, const QString& dst);
bool renameFile(const QString& from, const QString& to); // fails when `to` exists
bool deleteFile(const QString& path);

// "yyyy-MM-dd HH:mm:ss", local time: the one date-time text form of the programs.
QString dateTimeText(const QDateTime& when);
// The last-modified time of a file as dateTimeText, or "" when it does not exist.
QString fileTimeText(const QString& path);

// A new file in the temporary folder, created exclusively (never an existing one, never through
// a link), holding `content`. Returns its path, or "" on failure.
QString writeExclusiveTempFile(const QString& namePrefix, const QString& suffix, const QByteArray& content);

// Walks the entries of one folder whose names match a wildcard pattern ("*.mp3", "*.*"),
// in name order. Each finder keeps its own position, so searches nest freely.
class FileFinder {
public:
    enum Kind { Files = 1, Folders = 2, Both = 3 };
    FileFinder(const QString& folder, const QString& pattern, Kind kind = Files);
    // The next matching name (not the path); false when there is none left.
    bool next(QString* name);

private:
    QStringList names_;
    qsizetype pos_ = 0;
};

} // namespace yz
