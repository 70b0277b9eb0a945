#pragma once
// Open-to-playing of a medium through the media unit, as the media benchmarks time it:
// "playing" is the first position past 0, when sound actually flows.
#include "media/mediaunit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <functional>

namespace yz::media::bench {

// Runs the event loop until `cond` holds or `ms` have passed; whether it holds.
inline bool waitFor(const std::function<bool()>& cond, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return cond();
}

// Milliseconds from the open to playing, then closed again; -1 when it never plays.
inline double openToPlaying(MediaUnit& m, const QString& file)
{
    QElapsedTimer t;
    t.start();
    if (!m.mediaOpen(file))
        return -1;
    m.mediaPlay(-1);
    if (!waitFor([&] { return m.position() > 0; }, 5000))
        return -1;
    const double ms = double(t.nsecsElapsed()) / 1e6;
    m.mediaClose();
    return ms;
}

} // namespace yz::media::bench
