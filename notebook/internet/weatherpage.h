#pragma once
// The weather page builder without the window: its own library (yzbox_weatherpage), so the fuzz
// target of what the site sends links nothing else.
#include <QByteArray>

namespace yz::notebook {

// The local weather page: the site's two blocks cut out of `source` and wrapped in the fixed
// pieces, `base` (the site's address) inserted into them. Bytes in, bytes out; markers are found
// ignoring ASCII case; a missing marker (or an end before its start) makes that cut empty.
QByteArray buildWeatherPage(const QByteArray& source, const QByteArray& base);

// Whether `source` holds either block at all. A page without both is no weather page (another
// site, or the site after a change of layout): building from it gives the fixed pieces alone.
bool holdsWeatherBlocks(const QByteArray& source);

} // namespace yz::notebook
