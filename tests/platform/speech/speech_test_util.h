#pragma once
// What the speech tests share: an application for the engines' timers, waiting with the event
// loop running, the offered voices, and sample texts.
#include "speech/engine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <functional>

namespace speechtest {

inline const QString kMandarin = QStringLiteral("Chinese (Mandarin, latin as English)");
inline const QString kBritish = QStringLiteral("English (Great Britain)");
inline const QString kAmerican = QStringLiteral("English (America)");

inline yz::speech::SpeechConfig standardConfig()
{
    return {QString(), {kMandarin, kBritish, kAmerican}};
}

inline void ensureApp()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "speech_tests";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

// Runs the event loop until cond holds or the time is up; the result of cond.
inline bool waitUntil(const std::function<bool()>& cond, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

inline void spin(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QString chineseText(int chars)
{
    static const QString base =
        QStringLiteral("春天来了，山上的花都开了。小河里的水流得很快，鱼儿在水里游来游去。孩子们在草地上放风筝，"
                       "老人们坐在树下喝茶聊天。天空很蓝，白云慢慢地飘过。我们一起去公园散步吧！");
    QString t;
    while (t.size() < chars)
        t += base;
    return t.left(chars);
}

} // namespace speechtest
