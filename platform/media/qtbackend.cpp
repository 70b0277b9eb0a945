#include "media/qtbackend.h"

#include <QAudioOutput>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace yz::media {

namespace {
int gOpenTimeoutMs = 5000;
}

void forceGStreamerBackend()
{
    qputenv("QT_MEDIA_BACKEND", "gstreamer");
}

void QtMediaBackend::setOpenTimeout(int ms)
{
    gOpenTimeoutMs = ms;
}
int QtMediaBackend::openTimeout()
{
    return gOpenTimeoutMs;
}

QtMediaBackend::QtMediaBackend()
{
    audio_ = std::make_unique<QAudioOutput>();
    freshPlayer();
}

void QtMediaBackend::freshPlayer()
{
    if (player_) {
        player_->stop();
        player_->setVideoOutput(static_cast<QObject*>(nullptr));
        player_->setAudioOutput(nullptr);
    }
    player_ = std::make_unique<QMediaPlayer>();
    player_->setAudioOutput(audio_.get());
    // Before any source: the output is never changed under a running stream.
    player_->setVideoOutput(&video());
    clean_ = true;
    QObject::connect(player_.get(), &QMediaPlayer::errorOccurred, player_.get(), [this](QMediaPlayer::Error e) {
        if (e != QMediaPlayer::NoError)
            clean_ = false;
    });
}

QVideoWidget& QtMediaBackend::video()
{
    // Made again only when a host went down with it inside.
    if (!video_) {
        video_ = new QVideoWidget;
        video_->setAttribute(Qt::WA_DeleteOnClose, false);
        video_->resize(480, 360);
        placeOwn_ = true;
        if (player_)
            player_->setVideoOutput(video_.data());
    }
    return *video_;
}

QtMediaBackend::~QtMediaBackend()
{
    player_->stop();
    player_->setVideoOutput(static_cast<QObject*>(nullptr));
    delete video_.data();
}

bool QtMediaBackend::open(const QString& path)
{
    // The framework loads in the background; the caller needs the answer now. User input waits
    // meanwhile, so nothing the user does can run into a half-opened medium.
    // The framework's media object keeps the error of a source it turned down (its pipeline may
    // keep that state too), and the next file, however good, would "fail" at once: after any
    // error the open starts on a new object that knows nothing of the files before.
    if (!clean_)
        freshPlayer();
    QEventLoop loop;
    bool ok = false;
    bool done = false;
    auto finish = [&](bool result) {
        if (done)
            return;
        done = true;
        ok = result;
        loop.quit();
    };
    const auto status =
        QObject::connect(player_.get(), &QMediaPlayer::mediaStatusChanged, &loop, [&](QMediaPlayer::MediaStatus s) {
            if (s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferedMedia)
                finish(true);
            else if (s == QMediaPlayer::InvalidMedia)
                finish(false);
        });
    const auto error = QObject::connect(
        player_.get(), &QMediaPlayer::errorOccurred, &loop, [&](QMediaPlayer::Error e, const QString&) {
            if (e != QMediaPlayer::NoError)
                finish(false);
        });
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, [&] { finish(false); });
    player_->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    const QMediaPlayer::MediaStatus now = player_->mediaStatus();
    if (now == QMediaPlayer::LoadedMedia || now == QMediaPlayer::BufferedMedia)
        finish(true);
    else if (now == QMediaPlayer::InvalidMedia || player_->error() != QMediaPlayer::NoError)
        finish(false);
    if (!done) {
        timeout.start(gOpenTimeoutMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    QObject::disconnect(status);
    QObject::disconnect(error);
    started_ = false;
    if (!ok) {
        clean_ = false;
        player_->setSource(QUrl());
    }
    placeVideo();
    return ok;
}

void QtMediaBackend::close()
{
    player_->stop();
    player_->setSource(QUrl());
    started_ = false;
    placeVideo();
}

void QtMediaBackend::play()
{
    player_->play();
    started_ = true;
    placeVideo();
}

void QtMediaBackend::pause()
{
    player_->pause();
}

void QtMediaBackend::stop()
{
    player_->stop();
    started_ = false;
    placeVideo();
}

void QtMediaBackend::seek(qint64 ms)
{
    player_->setPosition(ms);
}

PlayState QtMediaBackend::state() const
{
    switch (player_->playbackState()) {
    case QMediaPlayer::PlayingState: return PlayState::Playing;
    case QMediaPlayer::PausedState: return PlayState::Paused;
    case QMediaPlayer::StoppedState: break;
    }
    return PlayState::Stopped;
}

qint64 QtMediaBackend::length() const
{
    return std::max<qint64>(0, player_->duration());
}

qint64 QtMediaBackend::position() const
{
    return player_->position();
}

bool QtMediaBackend::hasVideo() const
{
    return player_->hasVideo();
}

void QtMediaBackend::setVideoHost(QWidget* host)
{
    host_ = host;
    placeVideo();
}

void QtMediaBackend::setOwnVideoWindow(const QString& caption, const QRect& screen)
{
    ownCaption_ = caption;
    ownScreen_ = screen;
    if (video_ && video_->isWindow())
        video_->setWindowTitle(caption);
}

bool QtMediaBackend::ownWindowWanted() const
{
    return !host_ && started_ && player_->hasVideo() && !player_->source().isEmpty();
}

void QtMediaBackend::placeVideo()
{
    QVideoWidget& v = video();
    if (host_) {
        if (v.parentWidget() != host_) {
            v.hide();
            v.setParent(host_);
            (host_->layout() ? host_->layout() : new QVBoxLayout(host_))->addWidget(&v);
        }
        v.setVisible(player_->hasVideo() && !player_->source().isEmpty());
        return;
    }
    if (!v.isWindow()) {
        v.hide();
        v.setParent(nullptr);
        v.resize(480, 360);
        placeOwn_ = true;
    }
    v.setWindowTitle(ownCaption_);
    if (!ownWindowWanted()) {
        v.hide();
    } else if (!v.isVisible()) {
        // Shown once the caller's step is over: a player that starts a medium before it says
        // where the picture goes would otherwise flash a window up only to take the picture
        // into its own area at once.
        QTimer::singleShot(0, &v, [this] { showOwnWindow(); });
    }
}

void QtMediaBackend::showOwnWindow()
{
    if (!video_ || !video_->isWindow() || video_->isVisible() || !ownWindowWanted())
        return;
    if (placeOwn_ && ownScreen_.isValid()) {
        // The frame is not known before the window manager has it; the middle of the client
        // area is near enough.
        video_->move(ownScreen_.center() - QPoint(video_->width() / 2, video_->height() / 2));
        placeOwn_ = false;
    }
    video_->show();
}

} // namespace yz::media
