// What yzbox pays for at its start: the web engine (Qt WebEngine and the Chromium behind it) and
// Qt Multimedia are not among its libraries but modules beside it, which the weather page's
// browser unit, the first medium opened and the first reading aloud load, and the engine's set-up
// before the application object exists makes no OpenGL context (which would load the OpenGL
// driver before the first window).
#include "media/multimedialoader.h"
#include "net/browser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

namespace {

TEST(ProgramStart, NoWebEngineNorMultimediaAmongTheLibrariesAndTheirModulesBesideTheProgram)
{
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {QStringLiteral(YZ_YZBOX)});
    ASSERT_TRUE(ldd.waitForFinished(30000));
    const QString libraries = QString::fromLocal8Bit(ldd.readAllStandardOutput());
    ASSERT_TRUE(libraries.contains(QLatin1String("libQt6Widgets"))) << libraries.toStdString();
    for (const char* engine : {"WebEngine", "Multimedia"}) {
        SCOPED_TRACE(engine);
        EXPECT_FALSE(libraries.contains(QLatin1String(engine), Qt::CaseInsensitive)) << libraries.toStdString();
    }
    for (const char* file : {yz::net::kWebEngineModuleFile, yz::media::kMultimediaModuleFile}) {
        const QFileInfo module(QFileInfo(QStringLiteral(YZ_YZBOX)).dir().filePath(QLatin1String(file)));
        EXPECT_TRUE(module.isFile()) << module.filePath().toStdString();
    }
    // Loaded at their first use (mail and web pages, speech), never at the start.
    for (const char* lib : {"libcurl", "libespeak-ng"})
        EXPECT_FALSE(libraries.contains(QLatin1String(lib))) << lib;
}

// With this attribute set before it exists, the application object makes the shared OpenGL
// context at once.
TEST(ProgramStart, TheWebEngineSetUpAsksForNoSharedOpenGLContext)
{
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    yz::net::prepareWebEngine();
    EXPECT_FALSE(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
}

} // namespace
