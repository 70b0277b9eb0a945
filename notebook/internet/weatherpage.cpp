// The local weather page built from the weather site's home page: bytes in, bytes out.
#include "weatherpage.h"

namespace yz::notebook {

namespace {

char foldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool matchesAt(const QByteArray& hay, qsizetype at, const QByteArray& needle)
{
    for (qsizetype i = 0; i < needle.size(); ++i)
        if (foldAscii(hay.at(at + i)) != foldAscii(needle.at(i)))
            return false;
    return true;
}

qsizetype findFirst(const QByteArray& hay, const QByteArray& needle, qsizetype from = 0)
{
    for (qsizetype i = from; i + needle.size() <= hay.size(); ++i)
        if (matchesAt(hay, i, needle))
            return i;
    return -1;
}

qsizetype findLast(const QByteArray& hay, const QByteArray& needle)
{
    for (qsizetype i = hay.size() - needle.size(); i >= 0; --i)
        if (matchesAt(hay, i, needle))
            return i;
    return -1;
}

QByteArray replaceAll(const QByteArray& text, const QByteArray& what, const QByteArray& with)
{
    QByteArray out;
    qsizetype from = 0;
    for (qsizetype at = findFirst(text, what); at >= 0; at = findFirst(text, what, from)) {
        out += text.mid(from, at - from) + with;
        from = at + what.size();
    }
    return out + text.mid(from);
}

// The bytes from `a` up to, not including, `b`; empty when either is missing or b comes first.
QByteArray cut(const QByteArray& source, qsizetype a, qsizetype b)
{
    return a < 0 || b < a ? QByteArray() : source.mid(a, b - a);
}

QByteArray pageHead(const QByteArray& base)
{
    return "<script language=JavaScript type=text/JavaScript src=" + base
        + "/js/map.js></script>\r\n<body background=bg.gif>";
}

QByteArray pageLinks(const QByteArray& base)
{
    return "<link href=" + base
        + "/css/051109.css rel=stylesheet type=text/css><link rel=alternate "
          "type=application/rss+xml title=WIS RSS href="
        + base
        + "/rss/rss.xml /><script language=JavaScript "
          "type=text/JavaScript src="
        + base + "/js/map.js></script>";
}

const QByteArray kMapTableOpen =
    "<table width=790 height=3 border=0 align=center cellpadding=0 cellspacing=0><tr><td></td></tr></table>"
    "<table width=790 height=511 border=0 cellpadding=0 cellspacing=0 bgcolor=#FFFFFF><tr><td width=450 "
    "valign=top><table width=323 height=182  border=0 bgcolor=#FFFFFF><tr><td valign=top><img src=";
const QByteArray kMapTableClose = "height=480></iframe></td></tr></table>";
const QByteArray kMapName = "index_map.gif";
const QByteArray kPopup = "<!--Popup-->";

// The two blocks as they stand in the source: the map from its picture's name up to its frame's
// end, the body from the first library item up to the last popup mark.
struct Blocks {
    QByteArray map;
    QByteArray body;
};

Blocks cutBlocks(const QByteArray& source)
{
    const qsizetype a = findFirst(source, kMapName);
    const qsizetype b = findFirst(source, "height=480></iframe></td>");
    const qsizetype c = findFirst(source, "<!-- #BeginLibraryItem");
    const qsizetype d = findLast(source, kPopup);
    return {cut(source, a, b), cut(source, c, d)};
}

} // namespace

bool holdsWeatherBlocks(const QByteArray& source)
{
    const Blocks blocks = cutBlocks(source);
    return !blocks.map.isEmpty() || !blocks.body.isEmpty();
}

QByteArray buildWeatherPage(const QByteArray& source, const QByteArray& base)
{
    const Blocks blocks = cutBlocks(source);
    QByteArray map = replaceAll(blocks.map, "<a href=", "<bgcolor=");
    map = replaceAll(map, "</a>", "");
    const QByteArray body = blocks.body + kPopup;

    QByteArray page = pageHead(base) + pageLinks(base) + body + kMapTableOpen + map + kMapTableClose;
    // The name and the byte after it give way to the name alone.
    if (const qsizetype at = findFirst(page, kMapName); at >= 0)
        page.replace(at, 14, kMapName);
    return page.trimmed();
}

} // namespace yz::notebook
