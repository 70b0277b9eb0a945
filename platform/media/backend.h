#pragma once
// What the media unit needs of a player engine. The unit checks every path before an engine
// sees it and keeps its own idea of what is loaded; an engine only plays what it is given.

#include <QRect>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace yz::media {

enum class PlayState { Playing, Stopped, Paused };

class MediaBackend {
public:
    virtual ~MediaBackend() = default;
    // Loads a checked local file and returns once it is known whether it can be played.
    virtual bool open(const QString& path) = 0;
    // Unloads the medium.
    virtual void close() = 0;
    // Plays on from the current position (the start right after an open or after the end).
    virtual void play() = 0;
    virtual void pause() = 0;
    // Stops and goes back to the start.
    virtual void stop() = 0;
    virtual void seek(qint64 ms) = 0;
    // A medium that has played to its end is Stopped.
    virtual PlayState state() const = 0;
    // 0 when unknown.
    virtual qint64 length() const = 0;
    virtual qint64 position() const = 0;
    virtual bool hasVideo() const = 0;
    // The picture goes into `host` (filling it), or into a window of its own when null.
    virtual void setVideoHost(QWidget* host) = 0;
    // That window of its own: its caption, and the screen whose middle it opens in. It shows
    // while a medium with a picture plays or is paused, and goes when that medium is stopped,
    // closed or followed by another.
    virtual void setOwnVideoWindow(const QString& caption, const QRect& screen) = 0;
};

using BackendFactory = std::function<std::unique_ptr<MediaBackend>()>;

// Engines for the units made from now on in this process; an empty factory restores the real
// one: the multimedia module's player (Qt Multimedia on GStreamer), loaded with the first real
// engine, or an engine that turns every medium down when the module cannot be loaded.
void setBackendFactory(BackendFactory factory);
std::unique_ptr<MediaBackend> makeBackend();

} // namespace yz::media
