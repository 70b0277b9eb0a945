#include "media/mediaunit.h"

#include "gui/runtime.h"
#include "gui/window.h"

#include <QFile>
#include <sys/stat.h>

namespace yz::media {

bool isPlayableLocalFile(const QString& path)
{
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        return false;
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISREG(st.st_mode);
}

MediaUnit::MediaUnit(gui::Window& window, const gui::UnitSpec& spec) : Unit(window, spec)
{ }

MediaUnit::~MediaUnit() = default;

MediaBackend& MediaUnit::engine() const
{
    // Made on first use: a window that never plays never starts the media framework.
    if (!backend_) {
        backend_ = makeBackend();
        backend_->setVideoHost(videoHost_);
    }
    return *backend_;
}

MediaBackend& MediaUnit::backend()
{
    return engine();
}

bool MediaUnit::mediaOpen(const QString& path)
{
    if (loaded_)
        mediaClose();
    if (!isPlayableLocalFile(path))
        return false;
    loaded_ = engine().open(path);
    path_ = loaded_ ? path : QString();
    return loaded_;
}

void MediaUnit::mediaPlay(qint64 position)
{
    if (!loaded_)
        return;
    if (position >= 0)
        engine().seek(position);
    describeOwnVideoWindow();
    engine().play();
}

void MediaUnit::mediaPause()
{
    if (loaded_)
        engine().pause();
}

void MediaUnit::mediaStop()
{
    if (loaded_)
        engine().stop();
}

void MediaUnit::mediaClose()
{
    if (backend_)
        backend_->close();
    loaded_ = false;
    path_.clear();
}

int MediaUnit::mediaGetState() const
{
    if (!loaded_)
        return kStateStopped;
    switch (engine().state()) {
    case PlayState::Playing: return kStatePlaying;
    case PlayState::Paused: return kStatePaused;
    case PlayState::Stopped: break;
    }
    return kStateStopped;
}

qint64 MediaUnit::mediaGetLength() const
{
    return loaded_ ? std::max<qint64>(0, engine().length()) : 0;
}

int MediaUnit::mediaHasVideo() const
{
    return loaded_ && engine().hasVideo() ? 1 : 0;
}

void MediaUnit::mediaSetVideoWindow(QWidget* host)
{
    videoHost_ = host;
    if (backend_) {
        describeOwnVideoWindow();
        backend_->setVideoHost(host);
    }
}

void MediaUnit::describeOwnVideoWindow() const
{
    engine().setOwnVideoWindow(window().caption(), QRect(0, 0, gui::screenWidth(), gui::screenHeight()));
}

qint64 MediaUnit::position() const
{
    return loaded_ ? engine().position() : 0;
}

MediaUnit* mediaUnit(gui::Window& window, const QString& name)
{
    return window.unitAs<MediaUnit>(name);
}

void registerMediaUnitType()
{
    gui::registerUnitType(QString::fromUtf8(kMediaUnitType),
        [](gui::Window& w, const gui::UnitSpec& s) { return std::make_unique<MediaUnit>(w, s); });
}

} // namespace yz::media
