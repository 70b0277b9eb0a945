#include "globals.h"

#include "core/runfolder.h"
#include "core/settings.h"
#include "store/privatestore.h"
#include "store/storelock.h"
#include "store/storetypes.h"

#include <vector>

namespace yz::notebook {

int gLoggedIn = 0;
int gFailedLogins = 0;
QString gOpenModeFlag;
int gReportErrorMode = 0;
QString gVersionText;
QString gCurrentDocumentName;
QStringList gChosenMediaFiles;
QStringList gAutoAddFoundFiles;

namespace {
std::unique_ptr<PrivateStore> gStore;
std::unique_ptr<StoreLock> gStoreLock;
std::unique_ptr<ImplSettings> gSettings;
int gReleaseCount = 0;
bool gAlive = false;

std::vector<GlobalsStep>& steps() {
    static std::vector<GlobalsStep> s;
    return s;
}

void resetValues() {
    gLoggedIn = 0;
    gFailedLogins = 0;
    gOpenModeFlag.clear();
    gReportErrorMode = 0;
    gVersionText.clear();
    gCurrentDocumentName.clear();
    gChosenMediaFiles.clear();
    gAutoAddFoundFiles.clear();
}
}  // namespace

PrivateStore* store() { return gStore.get(); }
StoreLock* storeLock() { return gStoreLock.get(); }

const ImplSettings& settings() {
    static const ImplSettings fallback = ImplSettings::defaults();
    return gSettings ? *gSettings : fallback;
}

void addGlobalsStep(GlobalsStep step) {
    for (auto& s : steps()) {
        if (s.name == step.name) {
            s = std::move(step);
            return;
        }
    }
    steps().push_back(std::move(step));
}

void initNotebookGlobals() {
    resetValues();
    gReleaseCount = 0;
    gSettings = std::make_unique<ImplSettings>(ImplSettings::load(ImplSettings::filePathIn(runFolder())));
    gStore = std::make_unique<PrivateStore>();
    gStoreLock = std::make_unique<StoreLock>(StorePaths::lockFileForRunFolder(runFolder()));
    for (auto& s : steps())
        if (s.create) s.create();
    gAlive = true;
}

void releaseNotebookGlobals() {
    ++gReleaseCount;
    if (!gAlive) return;
    gAlive = false;
    auto& all = steps();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (it->release) it->release();
    // Closing rolls back anything unfinished; the store files stay consistent.
    if (gStore) gStore->storeClose(QStringLiteral("data"));
    gStore.reset();
    if (gStoreLock) gStoreLock->release();
    gStoreLock.reset();
    gSettings.reset();
    resetValues();
}

int releaseCount() { return gReleaseCount; }

}  // namespace yz::notebook
