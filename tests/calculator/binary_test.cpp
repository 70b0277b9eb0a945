// The built program started on its own, as the notebook starts it: it comes up in its run folder
// and makes its settings file there.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

TEST(CalculatorBinary, StartsInItsRunFolderAndMakesTheSettingsFile)
{
    QTemporaryDir run;
    ASSERT_TRUE(run.isValid());
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("YZ_RUN_FOLDER"), run.path());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(YZ_COUNTER_BINARY), {});
    ASSERT_TRUE(p.waitForStarted(5000));
    const QString ini = run.filePath(QStringLiteral("配置.ini"));
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(ini) && t.elapsed() < 10000 && p.state() == QProcess::Running)
        QThread::msleep(20);
    QThread::msleep(200);
    EXPECT_TRUE(QFile::exists(ini));
    EXPECT_EQ(p.state(), QProcess::Running) << "the window should stay up until closed";
    p.kill();
    p.waitForFinished(5000);
}

} // namespace
