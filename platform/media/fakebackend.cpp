/*
 * A scripted engine for tests: `install` makes it the factory's product, and each backend answers
 * opens from the library's `media` table and logs every call to `calls`. The library tracks the
 * newest backend as `current_`, and `finishTrack` plays that one's medium to its end.
 */
#include "media/fakebackend.h"

namespace yz::media {

void FakeMediaLibrary::install()
{
    // A weak pointer keeps the factory from holding the library; once it is gone the factory
    // yields null and `makeBackend` falls back to the real engine.
    std::weak_ptr<FakeMediaLibrary> weak = shared_from_this();
    setBackendFactory([weak]() -> std::unique_ptr<MediaBackend> {
        std::shared_ptr<FakeMediaLibrary> lib = weak.lock();
        if (!lib)
            return nullptr;
        return std::make_unique<FakeMediaBackend>(lib);
    });
}

void FakeMediaLibrary::finishTrack()
{
    if (current_)
        current_->finish();
}

FakeMediaBackend::FakeMediaBackend(std::shared_ptr<FakeMediaLibrary> library) : lib_(std::move(library))
{
    // The newest backend becomes current; the destructor clears it only if it is still current, so
    // an older backend dying does not hide a newer one.
    lib_->current_ = this;
}

FakeMediaBackend::~FakeMediaBackend()
{
    if (lib_->current_ == this)
        lib_->current_ = nullptr;
}

bool FakeMediaBackend::open(const QString& path)
{
    lib_->calls << QStringLiteral("open ") + path;
    const auto it = lib_->media.find(path);
    state_ = PlayState::Stopped;
    position_ = 0;
    // An unknown path or one marked as not opening leaves nothing loaded.
    if (it == lib_->media.end() || !it->second.opens) {
        medium_ = {false, 0, false};
        path_.clear();
        return false;
    }
    medium_ = it->second;
    path_ = path;
    return true;
}

void FakeMediaBackend::close()
{
    lib_->calls << QStringLiteral("close");
    medium_ = {false, 0, false};
    path_.clear();
    state_ = PlayState::Stopped;
    position_ = 0;
}

void FakeMediaBackend::play()
{
    lib_->calls << QStringLiteral("play");
    // Play without a loaded medium keeps the state Stopped.
    if (!path_.isEmpty())
        state_ = PlayState::Playing;
}

void FakeMediaBackend::pause()
{
    lib_->calls << QStringLiteral("pause");
    if (state_ == PlayState::Playing)
        state_ = PlayState::Paused;
}

void FakeMediaBackend::stop()
{
    lib_->calls << QStringLiteral("stop");
    state_ = PlayState::Stopped;
    position_ = 0;
}

void FakeMediaBackend::seek(qint64 ms)
{
    lib_->calls << QStringLiteral("seek %1").arg(ms);
    position_ = ms;
}

void FakeMediaBackend::setVideoHost(QWidget* host)
{
    host_ = host;
}

// Ends at the medium's length, as a real engine stops after the last frame.
void FakeMediaBackend::finish()
{
    state_ = PlayState::Stopped;
    position_ = medium_.length;
}

} // namespace yz::media
