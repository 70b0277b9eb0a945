#pragma once
// The document's byte image, "YZDOC" version 1.
//
//   "YZDOC" 0x1A | version u16 LE | flags u16 LE (bit 0: zlib) | payload length u32 LE | payload
//
// The payload is a run of chunks  tag(4) | length u32 LE | data  in this fixed
// order: PAGE, BODY, HEAD?, FOOT?, WMRK?, BGPC?, RSRC* (sorted by name), "END ".
// Nothing in it depends on time, addresses or counters, so one document has one
// image. The parser trusts nothing: every length is checked against what is
// left, sizes are capped and every picture must decode and match its hash.

#include "office/model.h"

#include <QByteArray>
#include <QString>

namespace yz::office {

struct DocImage {
    PageSetup page;
    QString bodyHtml;
    QString headerHtml;  // empty = no header
    QString footerHtml;  // empty = no footer
    Watermark watermark;
    Background background;
    QMap<QString, QByteArray> resources;  // only the referenced ones
};

struct CodecLimits {
    qint64 maxPayload = 256ll * 1024 * 1024;
    int maxResources = 10000;
    qint64 maxHtml = 32ll * 1024 * 1024;          // each of body, header, footer
    qint64 maxPixels = 1000ll * 1000 * 1000;      // all pictures together
};

QByteArray serializeImage(const DocImage &img);

// Parses and validates; pictures land in `store` only on success.
// The HTML parts are not yet imported (the caller does that and checks that
// every picture they name is in the store).
bool parseImage(const QByteArray &bytes, DocImage &out, ResourceStore &store, const CodecLimits &limits = {});

}  // namespace yz::office
