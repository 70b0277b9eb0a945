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
    clean_ = true;
    QObject::connect(player_.get(), &QMediaPlayer::errorOccurred, player_.get(), [this](QMediaPlayer::Error e) {
        if (e != QMediaPlayer::NoError)
            clean_ = false;
    });
}

QtMediaBackend::~QtMediaBackend()
{
    player_->stop();
    player_->setVideoOutput(static_cast<QObject*>(nullptr));
    delete embedded_.data();
    delete own_.data();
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
    if (!ok) {
        clean_ = false;
        player_->setSource(QUrl());
        return false;
    }
    placeVideo();
    return true;
}

void QtMediaBackend::close()
{
    player_->stop();
    player_->setSource(QUrl());
    placeVideo();
}

void QtMediaBackend::play()
{
    player_->play();
    placeVideo();
}

void QtMediaBackend::pause()
{
    player_->pause();
}

void QtMediaBackend::stop()
{
    player_->stop();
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

void QtMediaBackend::placeVideo()
{
    const bool picture = player_->hasVideo() && !player_->source().isEmpty();
    QVideoWidget* target = nullptr;
    if (host_) {
        if (!embedded_ || embedded_->parentWidget() != host_) {
            delete embedded_.data();
            embedded_ = new QVideoWidget(host_);
            auto* layout = host_->layout() ? host_->layout() : new QVBoxLayout(host_);
            layout->addWidget(embedded_);
        }
        target = embedded_;
        if (own_)
            own_->hide();
    } else {
        if (!own_) {
            own_ = new QVideoWidget;
            own_->setAttribute(Qt::WA_DeleteOnClose, false);
            own_->resize(480, 360);
        }
        target = own_;
        if (embedded_)
            embedded_->hide();
    }
    if (player_->videoOutput() != target)
        player_->setVideoOutput(target);
    target->setVisible(picture);
}

} // namespace yz::media
