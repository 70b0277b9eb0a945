#pragma once
// The real engine, part of the multimedia module: Qt Multimedia with its GStreamer backend.
// Qt's other backend (ffmpeg) crashes in its audio thread on a machine without an audio device,
// so the module forces the choice when it is loaded, before its first media object is made.

#include "media/backend.h"

#include <QPointer>
#include <memory>

class QAudioOutput;
class QMediaPlayer;
class QVideoWidget;

namespace yz::media {

class QtMediaBackend : public MediaBackend {
public:
    QtMediaBackend();
    ~QtMediaBackend() override;

    bool open(const QString& path) override;
    void close() override;
    void play() override;
    void pause() override;
    void stop() override;
    void seek(qint64 ms) override;
    PlayState state() const override;
    qint64 length() const override;
    qint64 position() const override;
    bool hasVideo() const override;
    void setVideoHost(QWidget* host) override;

    // How long an open may take before it counts as failed.
    static void setOpenTimeout(int ms);
    static int openTimeout();

private:
    void freshPlayer();
    void placeVideo();
    std::unique_ptr<QMediaPlayer> player_;
    std::unique_ptr<QAudioOutput> audio_;
    // False once the media object has reported an error or turned a source down.
    bool clean_ = true;
    QPointer<QWidget> host_;
    // The picture inside the host, or in a window of its own; whichever is used now.
    QPointer<QVideoWidget> embedded_;
    QPointer<QVideoWidget> own_;
};

// Sets QT_MEDIA_BACKEND=gstreamer for this process (before any media object exists).
void forceGStreamerBackend();

} // namespace yz::media
