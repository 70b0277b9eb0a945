// Whether the desktop names an application for plain text: the folders of one made-up desktop
// per case, with the entries and lists a user's system has.
#include "core/desktopapps.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <utility>
#include <vector>

namespace {

const QString kText = QStringLiteral("text/plain");

// The same viewer, found or not: what a desktop entry says beyond its name.
const char* const kViewer = "[Desktop Entry]\nType=Application\nName=Viewer\nExec=sh %f\n";
const char* const kTextViewer =
    "[Desktop Entry]\nType=Application\nName=Viewer\nExec=sh %f\nMimeType=text/html;text/plain;\n";

struct DesktopCase {
    const char* what;
    // Files of the desktop, relative to its root: config/ is $XDG_CONFIG_HOME, etc/ the one
    // folder of $XDG_CONFIG_DIRS, home/ $XDG_DATA_HOME, share/ the one of $XDG_DATA_DIRS.
    std::vector<std::pair<const char*, const char*>> files;
    bool named;
    const char* currentDesktop = "";
    const char* terminal = "no-such-terminal-7f3"; // $TERMINAL
};

void PrintTo(const DesktopCase& c, std::ostream* os)
{
    *os << c.what;
}

const DesktopCase kDesktops[] = {
    {"nothing installed", {}, false},
    {"only viewers for other types",
        {{"share/applications/img.desktop",
            "[Desktop Entry]\nType=Application\nExec=sh %f\nMimeType=image/png;text/plain-other;\n"}},
        false},
    {"an installed viewer that lists the type", {{"share/applications/viewer.desktop", kTextViewer}}, true},
    {"in a subfolder of the applications", {{"share/applications/kde/viewer.desktop", kTextViewer}}, true},
    {"its program is not installed",
        {{"share/applications/viewer.desktop",
            "[Desktop Entry]\nType=Application\nExec=\"/no/such dir/viewer\" %f\nMimeType=text/plain;\n"}},
        false},
    {"TryExec names a program that is not installed",
        {{"share/applications/viewer.desktop",
            "[Desktop Entry]\nType=Application\nTryExec=no-such-viewer-7f3\nExec=sh %f\nMimeType=text/plain;\n"}},
        false},
    {"hidden by the user's own entry of that id",
        {{"share/applications/viewer.desktop", kTextViewer},
            {"home/applications/viewer.desktop", "[Desktop Entry]\nHidden=true\n"}},
        false},
    {"a link, not an application",
        {{"share/applications/viewer.desktop", "[Desktop Entry]\nType=Link\nURL=x\nExec=sh\nMimeType=text/plain;\n"}},
        false},
    {"the user's default names an application that lists no type",
        {{"share/applications/viewer.desktop", kViewer},
            {"config/mimeapps.list", "[Default Applications]\ntext/plain=gone.desktop;viewer.desktop;\n"}},
        true},
    {"an added association in the system's list",
        {{"home/applications/viewer.desktop", kViewer},
            {"share/applications/mimeapps.list", "[Added Associations]\ntext/plain=viewer.desktop;\n"}},
        true},
    {"the desktop's own list, by a subfolder id",
        {{"share/applications/xfce/viewer.desktop", kViewer},
            {"etc/xfce-mimeapps.list", "[Default Applications]\ntext/plain=xfce-viewer.desktop\n"}},
        true, "XFCE"},
    {"another desktop's list",
        {{"share/applications/viewer.desktop", kViewer},
            {"etc/gnome-mimeapps.list", "[Default Applications]\ntext/plain=viewer.desktop\n"}},
        false, "KDE"},
    // vim's entry on a machine with no terminal program: xdg-open fails with it after seconds.
    {"a terminal program and no terminal to run it in",
        {{"share/applications/vim.desktop",
            "[Desktop Entry]\nType=Application\nTryExec=sh\nExec=sh %F\nTerminal=true\nMimeType=text/plain;\n"}},
        false},
    {"a terminal program and a terminal",
        {{"share/applications/vim.desktop",
            "[Desktop Entry]\nType=Application\nTryExec=sh\nExec=sh %F\nTerminal=true\nMimeType=text/plain;\n"}},
        true, "", "sh -x"},
    {"a default that names no installed application",
        {{"config/mimeapps.list", "[Default Applications]\ntext/plain=gone.desktop\n"},
            {"share/applications/defaults.list", "[Default Applications]\ntext/plain=gone.desktop\n"}},
        false},
};

class DesktopApps : public ::testing::TestWithParam<DesktopCase> { };

TEST_P(DesktopApps, NamesAViewerForPlainTextOnlyWhenOneIsInstalled)
{
    const DesktopCase& c = GetParam();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    for (const auto& [name, content] : c.files) {
        const QString path = root.filePath(QString::fromUtf8(name));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    yz::DesktopFolders folders;
    folders.config = QStringList{root.filePath(QStringLiteral("config")), root.filePath(QStringLiteral("etc"))};
    folders.data = QStringList{root.filePath(QStringLiteral("home")), root.filePath(QStringLiteral("share"))};
    if (*c.currentDesktop)
        folders.desktops << QString::fromUtf8(c.currentDesktop).toLower();
    qputenv("TERMINAL", c.terminal);
    EXPECT_EQ(yz::desktopNamesApplicationFor(kText, folders), c.named);
    qunsetenv("TERMINAL");
}

INSTANTIATE_TEST_SUITE_P(Cases, DesktopApps, ::testing::ValuesIn(kDesktops),
    [](const ::testing::TestParamInfo<DesktopCase>& i) { return "case" + std::to_string(i.index); });

TEST(DesktopFolders, FollowTheEnvironmentWithTheXdgDefaults)
{
    qputenv("XDG_CONFIG_HOME", "/c/home");
    qputenv("XDG_CONFIG_DIRS", "/c/one::/c/two");
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_DATA_DIRS");
    qputenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
    const yz::DesktopFolders f = yz::DesktopFolders::fromEnvironment();
    EXPECT_EQ(f.config, (QStringList{"/c/home", "/c/one", "/c/two"}));
    EXPECT_EQ(f.data, (QStringList{QDir::homePath() + "/.local/share", "/usr/local/share", "/usr/share"}));
    EXPECT_EQ(f.desktops, (QStringList{"ubuntu", "gnome"}));
}

} // namespace
