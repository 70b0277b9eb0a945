#pragma once
// One SNTP query (a single 48-byte UDP request and its answer) to a time server: the offset of
// the server's clock from ours. Blocks for at most the time-out.
#include <QString>

namespace yz::net {

struct SntpResult {
    bool ok = false;
    qint64 offsetMs = 0; // server time minus local time
    QString error; // "" when ok
};

// `server` is "host" or "host:port" (port 123 when omitted; "[v6]:port" for an IPv6 literal).
SntpResult sntpQuery(const QString& server, int timeoutMs);

} // namespace yz::net
