#pragma once
// Fake services for tests: they record what the program asked for and answer from a script.

#include "gui/services.h"
#include "gui/window.h"

#include <QDateTime>
#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace yz::gui::test {

// Time that moves only when the test says so. Timers fire in due order, ties in start order.
class FakeClock : public ClockService, public std::enable_shared_from_this<FakeClock> {
public:
    FakeClock();
    QDateTime now() const override;
    void setNow(const QDateTime& t)
    {
        base_ = t;
        elapsed_ = 0;
    }
    void seed(quint32 s) override { rng_.seed(s); }
    int random(int lo, int hi) override;
    std::unique_ptr<TimerHandle> createTimer(std::function<void()> onTick) override;
    // Moves time forward by ms, firing every timer that falls due on the way.
    void advance(qint64 ms);
    int activeTimers() const;

    struct Slot {
        std::function<void()> fn;
        int period = 0;
        qint64 due = 0;
        quint64 order = 0;
        bool active = false;
    };
    std::map<int, Slot> timers; // by timer id
    quint64 nextOrder = 0;
    int nextId = 1;
    qint64 elapsed() const { return elapsed_; }

private:
    friend class FakeTimer;
    QDateTime base_;
    qint64 elapsed_ = 0;
    std::mt19937 rng_{12345u};
};

class FakeTray : public TrayService {
public:
    struct Entry {
        QIcon icon;
        QString tooltip;
    };
    bool available() const override { return available_; }
    void setAvailable(bool a) { available_ = a; }
    void setIcon(Window& w, const QIcon& icon, const QString& tooltip) override { icons[&w] = {icon, tooltip}; }
    void remove(Window& w) override { icons.erase(&w); }
    bool shown(const Window& w) const override { return icons.count(const_cast<Window*>(&w)) > 0; }
    std::map<Window*, Entry> icons;

private:
    bool available_ = true;
};

class FakeBalloon : public BalloonService {
public:
    void show(Window& w, const BalloonRequest& r) override { shown.push_back({w.name(), r}); }
    struct Shown {
        QString window;
        BalloonRequest request;
    };
    std::vector<Shown> shown;
};

class FakePopup : public PopupMenuService {
public:
    void popup(MenuItem& menu, bool asTray) override;
    struct Popped {
        QString window;
        QString path;
        bool asTray;
    };
    std::vector<Popped> popped;
};

class FakeProcess : public ProcessService {
public:
    bool startDetached(const QString& program, const QStringList& args, const QString& workDir) override
    {
        started.push_back({program, args, workDir});
        return succeed;
    }
    // A watched start ends with exitCode as soon as the window thread is free again; with no
    // exit code it runs until finish() is called.
    bool startWatched(const QString& program, const QStringList& args, const QString& workDir,
        std::function<void(bool)> ended) override;
    // Ends the watched program started as started[index] with `code`.
    void finish(std::size_t index, int code);
    struct Started {
        QString program;
        QStringList args;
        QString workDir;
        std::function<void(bool)> ended{};
    };
    std::vector<Started> started;
    bool succeed = true;
    std::optional<int> exitCode = 0;

private:
    QObject endings_; // queued endings go with the fake
};

class FakeScreen : public ScreenService {
public:
    int width() const override { return w; }
    int height() const override { return h; }
    int w = 1024, h = 768;
};

} // namespace yz::gui::test
