#include "notebookmain.h"

#include "documents.h"
#include "globals.h"
#include "mainwindow.h"
#include "windows.h"

#include "store/PasswordForm.h"

#include <QtGlobal>

static void initNotebookResources() { Q_INIT_RESOURCE(notebook); }

namespace yz::notebook {

void registerNotebookWindows() {
    registerDocumentWindows();
    registerMainWindow();
    registerLoginWindow();
    registerAccountWindow();
    registerSplashWindow();
}

int notebookMain(gui::RunOptions options) {
    initNotebookResources();
    ensureSodium();
    registerNotebookWindows();
    if (options.defaultTitle.isEmpty()) options.defaultTitle = QString::fromUtf8(kProductTitle);
    std::function<void()> testInit = std::move(options.init);
    options.init = [testInit] {
        initNotebookGlobals();
        if (testInit) testInit();
    };
    options.exitRoutine = releaseNotebookGlobals;
    return gui::runProgram(QString::fromUtf8(kMainWindow), std::move(options));
}

}  // namespace yz::notebook
