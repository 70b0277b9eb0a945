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
    void setOwnVideoWindow(const QString& caption, const QRect& screen) override;

    // How long an open may take before it counts as failed.
    static void setOpenTimeout(int ms);
    static int openTimeout();

private:
    void freshPlayer();
    QVideoWidget& video();
    void placeVideo();
    bool ownWindowWanted() const;
    void showOwnWindow();
    std::unique_ptr<QMediaPlayer> player_;
    std::unique_ptr<QAudioOutput> audio_;
    // False once the media object has reported an error or turned a source down.
    bool clean_ = true;
    // Played, and not stopped, closed or replaced since: the own window shows its picture.
    bool started_ = false;
    QPointer<QWidget> host_;
    // The one picture output the media object ever gets. Handing a playing media object another
    // output stalls its stream for good with some kinds of video (MPEG-2 among them); so the
    // output stays, and the widget itself moves between the host and a window of its own.
    QPointer<QVideoWidget> video_;
    // It became a window of its own and was not shown since: it opens in the screen's middle.
    bool placeOwn_ = true;
    QString ownCaption_;
    QRect ownScreen_;
};

// Sets QT_MEDIA_BACKEND=gstreamer for this process (before any media object exists).
void forceGStreamerBackend();

} // namespace yz::media
