#pragma once
// A notebook run with PlayerWindow as its window, on a fake media engine: media are empty files
// of a fixture folder (so they pass the unit's file checks) described to the engine by path.
#include "fixture.h"
#include "player.h"

#include "gui/testdriver/driver.h"
#include "gui/units.h"
#include "gui/window.h"
#include "media/fakebackend.h"
#include "media/mediaunit.h"
#include "media/multimedialoader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace playertest {

using yz::gui::test::Harness;
using yz::gui::test::Win;

class PlayerRun {
public:
    PlayerRun()
        : folder_(nbtest::Account{}, false), lib_(std::make_shared<yz::media::FakeMediaLibrary>()), h_(folder_.path())
    {
        yz::gui::test::ensureApplication();
        lib_->install();
        nbtest::prepare(h_);
        QDir(folder_.path()).mkpath(QStringLiteral("media"));
    }
    ~PlayerRun() { yz::media::setBackendFactory({}); }

    // A medium that opens, with its length and whether it has a picture.
    QString medium(const QString& name, qint64 length = 1000, bool video = false)
    {
        const QString p = path(name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        lib_->media[p] = {true, length, video};
        return p;
    }
    // An entry whose file is not there.
    QString missing(const QString& name) const { return path(name); }
    QString path(const QString& name) const { return folder_.path() + QStringLiteral("/media/") + name; }
    QString runFolder() const { return folder_.path(); }

    Harness& harness() { return h_; }
    yz::media::FakeMediaLibrary& engine() { return *lib_; }

    // Runs the player as the program's window; `act` drives it once it shows.
    void run(const std::function<void(Harness&, Win&)>& act)
    {
        h_.afterStart([act](Harness& h) {
            Win w = h.win(QString::fromUtf8(yz::notebook::kPlayerWindow));
            ASSERT_TRUE(bool(w));
            act(h, w);
        });
        EXPECT_EQ(h_.run(QString::fromUtf8(yz::notebook::kPlayerWindow)), 0);
    }

private:
    nbtest::RunFolder folder_;
    std::shared_ptr<yz::media::FakeMediaLibrary> lib_;
    Harness h_;
};

inline QString name(const char* n)
{
    return QString::fromUtf8(n);
}

inline yz::media::MediaUnit& media(Win& w)
{
    return *yz::media::mediaUnit(w.window(), name(yz::notebook::kMediaUnitName));
}

inline int period(Win& w, const char* timer)
{
    auto* t = w->unitAs<yz::gui::TimerUnit>(name(timer));
    return t ? t->period() : -1;
}

// A file with these bytes (its folder made as needed).
inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    EXPECT_EQ(f.write(bytes), bytes.size());
}

// The PlayList's entry texts in order.
inline QStringList entries()
{
    QStringList out;
    for (int i = 0; i < yz::notebook::playListCount(); ++i)
        out << yz::notebook::playListText(i);
    return out;
}

// The player's dialog as the list menu's 打开 and 保存 set it.
inline yz::gui::test::FileExpect peyDialog(PlayerRun& r, yz::gui::DialogKind kind)
{
    yz::gui::test::FileExpect e;
    e.kind = kind;
    e.filter = QStringLiteral("pey|*.pey");
    e.folder = r.runFolder() + QStringLiteral("/pley");
    return e;
}

// An item of the pop-up menu 列表, through its button.
inline void chooseFromListMenu(Harness& h, Win& w, const char* item)
{
    w.unit(QStringLiteral("按钮6")).click();
    h.choosePopup(QString::fromUtf8(item));
}

// The loaded medium's file name, "" when nothing is loaded.
inline QString loadedName(Win& w)
{
    const QString p = media(w).loadedPath();
    return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace playertest
