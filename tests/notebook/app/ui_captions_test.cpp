// Every caption of the notebook's labels, buttons, check boxes and radios fits its unit in the
// programs' font: each window type registered by the time the program runs is walked.
#include "docs_fixture.h"

#include "gui/helpviewer.h"
#include "gui/runtime.h"
#include "gui/testdriver/captions.h"

#include <QApplication>
#include <QFontInfo>
#include <set>

using namespace yz;
using namespace yz::notebook;
using namespace yz::notebook::testing;

namespace {

// Captions whose own text is longer than the unit the layout gives them ("window.unit"): the
// mail window's "姓名：" is three full-width characters in 32 pixels and "QQ：" two letters and
// a full-width colon in 24.
const std::set<QString> kLongerThanTheirUnit = {
    QStringLiteral("SendMessageWindow.标签1"),
    QStringLiteral("SendMessageWindow.标签2"),
};

TEST(NotebookCaptions, EveryCaptionFitsItsUnitInTheProgramsFont)
{
    StoreFolder folder;
    Harness h(folder.path());
    prepareRun(h);
    h.afterStart([](Harness&) {
        EXPECT_EQ(QFontInfo(QApplication::font()).family(), QStringLiteral("Noto Sans CJK SC"));
        QStringList misfits;
        for (const auto& m : gui::test::captionMisfits())
            if (!kLongerThanTheirUnit.count(m.window + QLatin1Char('.') + m.unit))
                misfits << m.describe();
        EXPECT_TRUE(misfits.isEmpty()) << misfits.join(QLatin1Char('\n')).toStdString();
    });
    EXPECT_EQ(h.run(QStringLiteral("MainWindow")), 0);
}

// A window list (the window manager's, Alt+Tab) names each window by its title; one without a
// caption would be listed by the program's file name. The splash is the product's.
TEST(NotebookCaptions, EveryWindowHasATitleOfItsOwn)
{
    StoreFolder folder;
    Harness h(folder.path());
    prepareNotebookRun(h.options());
    QString splashTitle;
    h.onWindow(QStringLiteral("SplashWindow"), [&](Win& w) {
        splashTitle = w->widget()->windowTitle();
        gui::destroyWindow(w.window());
    });
    h.onWindow(QStringLiteral("LoginWindow"), [](Win& w) {
        QStringList untitled;
        // Titled by code before they show: the main window by the login (with the store's
        // version), the help text's window for each text it shows.
        const QStringList titledLater{QStringLiteral("MainWindow"), QLatin1String(gui::TextViewerWindowName)};
        for (const gui::WindowSpec& s : gui::registeredWindowTypes())
            if (s.caption.isEmpty() && !titledLater.contains(s.name))
                untitled << s.name;
        EXPECT_TRUE(untitled.isEmpty()) << untitled.join(QLatin1Char(' ')).toStdString();
        w.close();
    });
    h.run(QStringLiteral("MainWindow"));
    EXPECT_EQ(splashTitle.toStdString(), "砚舟记事伴侣");
}

// The splash writes its version line when it opens.
TEST(NotebookCaptions, TheSplashVersionLineFits)
{
    StoreFolder folder;
    Harness h(folder.path());
    prepareNotebookRun(h.options());
    bool seen = false;
    h.onWindow(QStringLiteral("SplashWindow"), [&](Win& w) {
        const gui::Unit* line = w->findUnit(QStringLiteral("透明标签1"));
        ASSERT_TRUE(line);
        EXPECT_TRUE(line->caption().startsWith(QStringLiteral("当前版本号")));
        const auto misfit = gui::test::captionMisfit(w.window(), *line);
        EXPECT_FALSE(misfit) << misfit->describe().toStdString();
        seen = true;
        gui::destroyWindow(w.window());
    });
    h.onWindow(QStringLiteral("LoginWindow"), [](Win& w) { w.close(); });
    h.run(QStringLiteral("MainWindow"));
    EXPECT_TRUE(seen);
}

} // namespace
