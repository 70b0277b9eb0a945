#pragma once
// The seam between the program and Qt Multimedia. The media unit's player and the speech
// reader's sound output live in a module of their own, libyzmultimedia.so beside the program,
// which is loaded when the first medium is opened or the first reading starts
// (media/multimedialoader.h): linked into the program, Qt Multimedia and the libraries behind it
// were loaded and relocated at every start, before the first window, and most starts never play
// a medium or speak. The module sees only Qt and the two engine interfaces named here (both
// header-only), never the run time.
#include "media/backend.h"
#include "speech/audiooutput.h"

#include <QtPlugin>

#include <memory>

namespace yz::media {

class MultimediaModule {
public:
    virtual ~MultimediaModule() = default;
    // A player of its own for one media unit.
    virtual std::unique_ptr<MediaBackend> createPlayer() = 0;
    // An output on the default audio device for one speech engine.
    virtual std::unique_ptr<speech::AudioOutput> createAudioOutput() = 0;
};

} // namespace yz::media

// The version names the interfaces above as they stand: a module built against others (one left
// beside the program by an older build) is not loaded.
#define YZ_MULTIMEDIA_MODULE_IID "yz.media.MultimediaModule/2"
Q_DECLARE_INTERFACE(yz::media::MultimediaModule, YZ_MULTIMEDIA_MODULE_IID)
