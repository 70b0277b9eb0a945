#include "gui/testdriver/fakes.h"

#include "gui/menu.h"
#include "gui/window.h"

#include <QCoreApplication>
#include <QTimer>
#include <utility>

namespace yz::gui::test {

class FakeTimer : public TimerHandle {
public:
    FakeTimer(std::weak_ptr<FakeClock> c, int id) : clock_(std::move(c)), id_(id) { }
    ~FakeTimer() override
    {
        if (auto c = clock_.lock())
            c->timers.erase(id_);
    }
    void start(int ms) override
    {
        auto c = clock_.lock();
        if (!c)
            return;
        auto& s = c->timers[id_];
        if (ms <= 0) {
            s.active = false;
            return;
        }
        s.period = ms;
        s.due = c->elapsed_ + ms;
        s.order = c->nextOrder++;
        s.active = true;
    }
    void stop() override
    {
        if (auto c = clock_.lock())
            c->timers[id_].active = false;
    }
    bool active() const override
    {
        auto c = clock_.lock();
        return c && c->timers.count(id_) && c->timers.at(id_).active;
    }

private:
    std::weak_ptr<FakeClock> clock_;
    int id_;
};

FakeClock::FakeClock() : base_(QDate(2007, 4, 9), QTime(2, 25, 0))
{ }

QDateTime FakeClock::now() const
{
    return base_.addMSecs(elapsed_);
}

int FakeClock::random(int lo, int hi)
{
    if (hi < lo)
        std::swap(lo, hi);
    return std::uniform_int_distribution<int>(lo, hi)(rng_);
}

std::unique_ptr<TimerHandle> FakeClock::createTimer(std::function<void()> onTick)
{
    const int id = nextId++;
    timers[id].fn = std::move(onTick);
    return std::make_unique<FakeTimer>(weak_from_this(), id);
}

void FakeClock::advance(qint64 ms)
{
    const qint64 target = elapsed_ + std::max<qint64>(0, ms);
    for (;;) {
        int best = 0;
        for (const auto& [id, s] : timers) {
            if (!s.active || s.due > target)
                continue;
            if (best == 0 || s.due < timers[best].due || (s.due == timers[best].due && s.order < timers[best].order))
                best = id;
        }
        if (best == 0)
            break;
        Slot& s = timers[best];
        elapsed_ = s.due;
        s.due += s.period;
        s.order = nextOrder++;
        auto fn = s.fn; // the tick may stop or delete its own timer
        fn();
        QCoreApplication::processEvents();
    }
    elapsed_ = target;
}

int FakeClock::activeTimers() const
{
    int n = 0;
    for (const auto& [id, s] : timers)
        n += s.active ? 1 : 0;
    return n;
}

void FakePopup::popup(MenuItem& menu, bool asTray)
{
    popped.push_back({menu.window().name(), menu.path(), asTray});
}

bool FakeProcess::startWatched(
    const QString& program, const QStringList& args, const QString& workDir, std::function<void(bool)> ended)
{
    started.push_back({program, args, workDir, succeed ? std::move(ended) : nullptr});
    if (!succeed)
        return false;
    if (exitCode) {
        const std::size_t index = started.size() - 1;
        const int code = *exitCode;
        QTimer::singleShot(0, &endings_, [this, index, code] { finish(index, code); });
    }
    return true;
}

void FakeProcess::finish(std::size_t index, int code)
{
    if (index >= started.size() || !started[index].ended)
        return;
    std::exchange(started[index].ended, nullptr)(code == 0);
}

} // namespace yz::gui::test
