// The weather page builder (notebook/internet/weatherpage.h) on what the weather site sends.
//
// Promises checked: the page is the fixed head with the site's address, the body block, the
// map table; with no body marker the body block is the popup mark alone; the source is said to
// hold blocks exactly when the page is more than the fixed pieces. (The map name gives
// way with the byte after it, as the builder has it: when the map block is the name alone, that
// byte is the first of the table's closing piece.)
#include "fuzzcheck.h"

#include "weatherpage.h"

#include <cstdint>

using namespace yz::notebook;

namespace {
const QByteArray kBase = "http://www.example.cn";
const QByteArray kHead = "<script language=JavaScript type=text/JavaScript src=" + kBase + "/js/map.js></script>";
const QByteArray kClose = "height=480></iframe></td></tr></table>";
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray source(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QByteArray page = buildWeatherPage(source, kBase);
    FUZZ_CHECK(page.startsWith(kHead), "the page begins with the fixed head");
    FUZZ_CHECK(page.endsWith(kClose.mid(1)), "the page ends with the map table");
    if (!source.toLower().contains("<!-- #beginlibraryitem"))
        FUZZ_CHECK(page.contains("/js/map.js></script><!--Popup--><table width=790 height=3 "),
            "without its marker the body block is the popup mark alone");
    // Built at the first input: the builder's own pieces are ready only once the program runs.
    static const QByteArray fixedPieces = buildWeatherPage({}, kBase);
    FUZZ_CHECK((page == fixedPieces) == !holdsWeatherBlocks(source),
        "blocks are found exactly when the page holds more than the fixed pieces");
    return 0;
}
