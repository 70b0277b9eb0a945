#pragma once
// A fake engine for logic tests: media are described by path in a shared library of the test,
// every call is recorded, and the test says when a medium has played to its end.

#include "media/backend.h"

#include <QStringList>
#include <map>
#include <memory>

namespace yz::media {

struct FakeMedium {
    bool opens = true;
    qint64 length = 1000;
    bool video = false;
};

class FakeMediaBackend;

class FakeMediaLibrary : public std::enable_shared_from_this<FakeMediaLibrary> {
public:
    // Paths not described here fail to open.
    std::map<QString, FakeMedium> media;
    // Every engine call of every engine made from this library: "open <path>", "play", ...
    QStringList calls;
    // The engine made last (the one a window's unit uses).
    FakeMediaBackend* current() const { return current_; }
    // Installs this library as the engine factory of the process.
    void install();
    // The medium of the current engine has played to its end.
    void finishTrack();

private:
    friend class FakeMediaBackend;
    FakeMediaBackend* current_ = nullptr;
};

class FakeMediaBackend : public MediaBackend {
public:
    explicit FakeMediaBackend(std::shared_ptr<FakeMediaLibrary> library);
    ~FakeMediaBackend() override;
    bool open(const QString& path) override;
    void close() override;
    void play() override;
    void pause() override;
    void stop() override;
    void seek(qint64 ms) override;
    PlayState state() const override { return state_; }
    qint64 length() const override { return medium_.length; }
    qint64 position() const override { return position_; }
    bool hasVideo() const override { return medium_.video; }
    void setVideoHost(QWidget* host) override;
    void setOwnVideoWindow(const QString&, const QRect&) override { }

    // Played to the end: stopped, and the position at the end.
    void finish();
    QWidget* videoHost() const { return host_; }
    const QString& path() const { return path_; }

private:
    std::shared_ptr<FakeMediaLibrary> lib_;
    FakeMedium medium_{false, 0, false};
    QString path_;
    PlayState state_ = PlayState::Stopped;
    qint64 position_ = 0;
    QWidget* host_ = nullptr;
};

} // namespace yz::media
