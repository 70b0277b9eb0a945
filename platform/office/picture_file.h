#pragma once
// Reading a picture or an embedded file the user named: the office unit's
// files share one size cap, so no path reads more than it.

#include <QByteArray>
#include <QString>

namespace yz::office {

inline constexpr qint64 kMaxPictureFile = 64ll * 1024 * 1024;

// The file's bytes; empty when it is missing, empty, too large or unreadable.
QByteArray readPictureFile(const QString& path);

} // namespace yz::office
