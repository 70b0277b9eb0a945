#pragma once
// The play-list file format, bytes in and bytes out, without the player or any window: its own
// library (yzbox_playlistformat), so the fuzz target of the reader links nothing else.
#include <QByteArray>
#include <QStringList>

namespace yz::notebook {

// Limits of what a play-list file may bring in: the bytes read, the length of one entry (a
// path longer than the system allows cannot name a file) and the number of entries.
inline constexpr qint64 kPlayListFileCap = 16 * 1024 * 1024;
inline constexpr int kPlayListEntryCap = 4096;
inline constexpr int kPlayListCountCap = 200000;

// The entries of a play-list file's bytes, one per line (CR LF or LF), up to the first empty
// line: UTF-16 behind its byte-order mark, else each line UTF-8 when it is valid UTF-8 and
// GB18030 when not. Lines that cannot be a path (control characters, overlong) are left out;
// the rest load as they are, whether their files exist or not. `truncated`: the bytes are only
// the head of the file, whose last line is then not whole. `cut` tells whether entries of the
// list were left behind, by the count cap or by the end of a truncated head.
QStringList parsePlayList(const QByteArray& bytes, bool truncated = false, bool* cut = nullptr);
// The file's bytes: every entry in UTF-8 followed by CR LF (behind a UTF-8 byte-order mark
// when the first entry begins with U+FEFF, so that it loads back whole). False when an entry
// cannot be stored in the format (a line break in it).
bool formatPlayList(const QStringList& entries, QByteArray* bytes);

} // namespace yz::notebook
