#include "media/backend.h"

#include "media/multimedialoader.h"
#include "media/multimediamodule.h"

namespace yz::media {

namespace {

BackendFactory& factorySlot()
{
    static BackendFactory f;
    return f;
}

// The engine without the multimedia module: it turns every medium down, as the real engine
// turns down a file it cannot play, so the windows say what they say then.
class NoEngine : public MediaBackend {
public:
    bool open(const QString&) override { return false; }
    void close() override { }
    void play() override { }
    void pause() override { }
    void stop() override { }
    void seek(qint64) override { }
    PlayState state() const override { return PlayState::Stopped; }
    qint64 length() const override { return 0; }
    qint64 position() const override { return 0; }
    bool hasVideo() const override { return false; }
    void setVideoHost(QWidget*) override { }
    void setOwnVideoWindow(const QString&, const QRect&) override { }
};

} // namespace

void setBackendFactory(BackendFactory factory)
{
    factorySlot() = std::move(factory);
}

std::unique_ptr<MediaBackend> makeBackend()
{
    if (const BackendFactory& f = factorySlot())
        if (std::unique_ptr<MediaBackend> b = f())
            return b;
    if (MultimediaModule* module = multimediaModule())
        if (std::unique_ptr<MediaBackend> b = module->createPlayer())
            return b;
    return std::make_unique<NoEngine>();
}

} // namespace yz::media
