// Launchers whose windows do not exist in this program yet: every menu item and toolbar entry
// of MainWindow can be used and nothing happens beyond the notices.
#include "fixture.h"

#include "globals.h"
#include "mainwindow.h"
#include "windows.h"

#include "gui/runtime.h"
#include "gui/window.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

using namespace yz::gui;
using namespace yz::gui::test;
using namespace yz::notebook;

// Routines that end the program or open a window this program already has.
bool skipped(const QString& routine) {
    return routine == QStringLiteral("exitFromMenu") || routine == QStringLiteral("exitWithSaveQuestion") ||
           routine == QStringLiteral("openAccountWindow") || routine == QStringLiteral("exitFromTray") ||
           QStringList{"newDocument", "openDocument", "saveDocument", "saveDocumentAs", "closeDocument",
                       "insertOleObject", "openFileManager", "openRecycleBin", "backupStore", "restoreStore"}
               .contains(routine);
}

void collect(const std::vector<MenuEntry>& entries, const QString& prefix, QStringList& paths) {
    for (const MenuEntry& e : entries) {
        if (e.separator || e.hidden) continue;
        const QString path = prefix.isEmpty() ? e.caption : prefix + QLatin1Char('/') + e.caption;
        if (!e.items.empty())
            collect(e.items, path, paths);
        else if (!skipped(e.routine))
            paths << path;
    }
}

TEST(Launchers, MissingWindowsAndRoutinesAreNoOps) {
    ensureApplication();
    nbtest::RunFolder folder;
    Harness h(folder.path());
    nbtest::scriptLogin(h, QStringLiteral("alice"), QStringLiteral("s3cret"));
    auto notice = [&h](const char* text) {
        h.answer(msg(QString::fromUtf8(text), Buttons::Ok, Icon::Information).withTitle(QStringLiteral("说明")), Answer::Ok);
    };
    notice("大家好！本版本不提供详细的帮助说明！");   // 帮助/说明
    notice("本版本暂不支持");                       // toolbar 16
    nbtest::prepare(h);
    h.afterStart([](Harness& h) {
        Win main = h.win(QString::fromUtf8(kMainWindow));
        QStringList paths;
        collect(mainMenuTable(), QString(), paths);
        for (const QString& path : paths) EXPECT_TRUE(main.menu(path)) << path.toStdString();
        const auto& bar = mainToolbarTable();
        for (int i = 0; i < int(bar.size()); ++i)
            if (!bar[std::size_t(i)].separator && !skipped(bar[std::size_t(i)].routine))
                main.clickToolbar(QStringLiteral("工具条1"), i);
        EXPECT_TRUE(main->visible());
        EXPECT_FALSE(exiting());
        EXPECT_TRUE(Runtime::current().faults().isEmpty()) << Runtime::current().faults().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(Runtime::current().windows().size(), 1u);
        EXPECT_TRUE(gOpenModeFlag.isEmpty());
        EXPECT_EQ(gReportErrorMode, 0);
    });
    EXPECT_EQ(h.run(QString::fromUtf8(kMainWindow)), 0);
    EXPECT_EQ(h.processes().started.size(), 2u);   // the calculator and the browser
}

// The random draw picks the picture; the third shows for three of the five draws.
TEST(Splash, DrawPicksThePicture) {
    ensureApplication();
    Harness h;
    nbtest::prepare(h);   // loads the notebook's built-in pictures
    const struct {
        int draw;
        int picture;
        QSize size;
    } table[] = {{1, 1, {500, 360}}, {2, 2, {500, 360}}, {3, 3, {400, 429}}, {4, 3, {400, 429}}, {5, 3, {400, 429}}};
    for (const auto& row : table) {
        const QString path = splashPictureFor(row.draw);
        EXPECT_EQ(path, splashPictureFor(row.picture)) << row.draw;
        EXPECT_EQ(QImage(path).size(), row.size) << row.draw;
    }
    EXPECT_NE(splashPictureFor(1), splashPictureFor(2));
    EXPECT_NE(splashPictureFor(2), splashPictureFor(3));
}

}  // namespace
