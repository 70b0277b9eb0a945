// The folder search behind AutoAddWindow: a walk of a whole tree for one file pattern.
#include "playlist.h"

#include <QDir>
#include <QFile>
#include <set>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace yz::notebook {

namespace {

using FolderId = std::pair<dev_t, ino_t>;

// The folder's identity on disk; false when it is no folder or cannot be reached.
bool folderId(const QString& folder, FolderId* id) {
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    *id = {st.st_dev, st.st_ino};
    return true;
}

}  // namespace

// An explicit stack instead of recursion: a tree deep enough could overflow the call stack.
// Sub-folders go on it in reverse name order, so they come off it in name order, each walked
// whole before the next.
void searchFolderForType(const QString& folder, const FolderSearch& search) {
    QString root = folder;
    if (!root.endsWith(QLatin1Char('/'))) root += QLatin1Char('/');
    const QStringList patterns{search.pattern};
    std::vector<QString> stack{root};
    std::set<FolderId> seen;
    while (!stack.empty()) {
        const QString f = std::move(stack.back());
        stack.pop_back();
        if (search.visiting && !search.visiting()) return;
        FolderId id;
        if (!folderId(f, &id) || !seen.insert(id).second) continue;
        const QDir dir(f);
        // Name filters match without regard to case, as names from Windows need.
        for (const QString& n : dir.entryList(patterns, QDir::Files | QDir::Hidden, QDir::Name)) search.found(f + n);
        const QStringList subs = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
        for (auto it = subs.crbegin(); it != subs.crend(); ++it)
            if (!it->startsWith(QLatin1Char('.'))) stack.push_back(f + *it + QLatin1Char('/'));
    }
}

}  // namespace yz::notebook
