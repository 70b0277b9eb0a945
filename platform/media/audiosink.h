#pragma once
// Speech's real output, part of the multimedia module: a Qt Multimedia sink on the default
// output device, which fails to start where there is none.
#include "speech/audiooutput.h"

#include <memory>

namespace yz::media {

std::unique_ptr<speech::AudioOutput> makeAudioSink();

} // namespace yz::media
