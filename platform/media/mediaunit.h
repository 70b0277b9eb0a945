#pragma once
// The media unit of the GUI run time (type "media"): an invisible unit that plays one medium at
// a time. Only regular local files reach the engine: a FIFO or a device would block it, a
// folder or a text that is no file cannot play, and nothing is ever read as a URL. A failed
// open leaves nothing loaded, and a unit with nothing loaded reports "stopped" whatever its
// engine says.

#include "gui/unit.h"
#include "media/backend.h"

#include <QPointer>
#include <memory>

namespace yz::gui {
class Window;
}

namespace yz::media {

inline constexpr const char* kMediaUnitType = "media";

// States as the player reads them.
inline constexpr int kStatePlaying = 1;
inline constexpr int kStateStopped = 2;
inline constexpr int kStatePaused = 3;

// True for a path the engine may be given: a regular file (symbolic links followed).
bool isPlayableLocalFile(const QString& path);

class MediaUnit : public gui::Unit {
public:
    MediaUnit(gui::Window& window, const gui::UnitSpec& spec);
    ~MediaUnit() override;

    // True when the file could be opened for playing; any earlier medium is unloaded first.
    bool mediaOpen(const QString& path);
    // -1 plays on from the current position, 0 (or any position) from there.
    void mediaPlay(qint64 position = -1);
    void mediaPause();
    void mediaStop();
    void mediaClose();
    // 1 playing, 2 stopped (also with nothing loaded), 3 paused.
    int mediaGetState() const;
    // Milliseconds; 0 when unknown or nothing is loaded.
    qint64 mediaGetLength() const;
    // 1 when the loaded medium has a picture.
    int mediaHasVideo() const;
    // The picture goes into `host`, or into a window of its own when null; that window carries
    // the caption of the unit's window and opens in the middle of the screen.
    void mediaSetVideoWindow(QWidget* host);

    bool loaded() const { return loaded_; }
    QString loadedPath() const { return loaded_ ? path_ : QString(); }
    qint64 position() const;
    // The engine, made on first use (tests reach their fake through it).
    MediaBackend& backend();

private:
    MediaBackend& engine() const;
    void describeOwnVideoWindow() const;
    mutable std::unique_ptr<MediaBackend> backend_;
    QPointer<QWidget> videoHost_;
    bool loaded_ = false;
    QString path_;
};

// The media unit of a window by name; null when there is none.
MediaUnit* mediaUnit(gui::Window& window, const QString& name);

// Registers the unit type; safe to call again.
void registerMediaUnitType();

} // namespace yz::media
