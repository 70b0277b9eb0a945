// The play-list file reader (notebook/player/playlistformat.h) on a file's bytes.
//
// Promises checked: every entry loaded is a possible path (not empty, no control characters,
// within the length cap); read as the head of a longer file the bytes give a head of the same
// list; the entries save (nothing a load gives is refused by the writer) and a save loads back
// as the same entries.
#include "fuzzcheck.h"

#include "playlistformat.h"

#include <cstdint>

using namespace yz::notebook;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList entries = parsePlayList(bytes);
    FUZZ_CHECK(entries.size() <= kPlayListCountCap, "the count stays within its cap");
    for (const QString& e : entries) {
        FUZZ_CHECK(!e.isEmpty() && e.size() <= kPlayListEntryCap, "an entry is not empty and within its cap");
        for (const QChar c : e)
            FUZZ_CHECK(c.unicode() >= 0x20 && c.unicode() != 0x7f, "an entry holds no control character");
    }
    // Read as the head of a longer file, the last line is left out, and nothing else changes.
    bool cut = false;
    const QStringList head = parsePlayList(bytes, true, &cut);
    FUZZ_CHECK(head.size() <= entries.size() && entries.mid(0, head.size()) == head,
        "a head of the file loads a head of the list");
    QByteArray saved;
    FUZZ_CHECK(formatPlayList(entries, &saved), "loaded entries save");
    FUZZ_CHECK(parsePlayList(saved) == entries, "a saved list loads back as it was");
    return 0;
}
