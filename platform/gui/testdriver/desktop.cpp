#include "gui/testdriver/desktop.h"

#include <QDir>
#include <QFile>

namespace yz::gui::test {

namespace {

const char* const kVariables[] = {
    "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CURRENT_DESKTOP"};

} // namespace

DesktopFixture::DesktopFixture(bool withTextViewer)
{
    for (const char* v : kVariables)
        saved_.emplace_back(v, qEnvironmentVariableIsSet(v) ? std::optional<QByteArray>(qgetenv(v)) : std::nullopt);
    const QDir root(root_.path());
    for (const char* sub : {"config", "etc", "home/applications", "share/applications"})
        root.mkpath(QString::fromLatin1(sub));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("config"))));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(root.filePath(QStringLiteral("etc"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath(QStringLiteral("home"))));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(root.filePath(QStringLiteral("share"))));
    qunsetenv("XDG_CURRENT_DESKTOP");
    if (!withTextViewer)
        return;
    // Any program that is sure to be there: the test's process service never starts it.
    QFile entry(root.filePath(QStringLiteral("share/applications/yz-test-viewer.desktop")));
    if (entry.open(QIODevice::WriteOnly))
        entry.write("[Desktop Entry]\nType=Application\nName=Viewer\nExec=sh %f\nMimeType=text/plain;\n");
}

DesktopFixture::~DesktopFixture()
{
    for (const auto& [name, value] : saved_) {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
}

} // namespace yz::gui::test
