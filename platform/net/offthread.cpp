#include "net/offthread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <memory>
#include <thread>

namespace yz::net {

namespace {
int gWaits = 0;
}

void runOffWindowThread(const std::function<void()>& work)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        work();
        return;
    }
    QEventLoop loop;
    auto done = std::make_shared<std::atomic<bool>>(false);
    ++gWaits;
    std::thread worker([&work, &loop, done] {
        work();
        done->store(true);
        // Queued to the loop's own thread; dropped if the loop is gone by then.
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    while (!done->load())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    --gWaits;
}

bool waitingOffThread()
{
    return gWaits > 0;
}

} // namespace yz::net
