#include "net/offthread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <memory>
#include <thread>

namespace yz::net {

namespace {

int gWaits = 0;

bool onWindowThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Runs `work` on a thread of its own; the local loop runs with `flags` until it has ended.
void waitInLoop(const std::function<void()>& work, QEventLoop& loop, QEventLoop::ProcessEventsFlags flags)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread worker([&work, &loop, done] {
        work();
        done->store(true);
        // Queued to the loop's own thread, which joins this one before the loop goes.
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    while (!done->load())
        loop.exec(flags);
    worker.join();
}

} // namespace

void runOffWindowThread(const std::function<void()>& work)
{
    if (!onWindowThread()) {
        work();
        return;
    }
    QEventLoop loop;
    ++gWaits;
    waitInLoop(work, loop, QEventLoop::ExcludeUserInputEvents);
    --gWaits;
}

bool waitingOffThread()
{
    return gWaits > 0;
}

void runBesideWindows(
    const std::function<void(const std::atomic<bool>& stop)>& work, const std::function<bool()>& abandon)
{
    std::atomic<bool> stop{false};
    if (!onWindowThread()) {
        work(stop);
        return;
    }
    QEventLoop loop;
    QTimer watch;
    watch.setInterval(100);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (abandon && abandon()) {
            stop.store(true);
            watch.stop();
        }
    });
    watch.start();
    waitInLoop([&] { work(stop); }, loop, QEventLoop::AllEvents);
}

} // namespace yz::net
