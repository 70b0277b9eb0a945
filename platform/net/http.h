#pragma once
// Reading one web page over HTTP(S): the body of a successful answer, bounded in size and time.
// An error status, a refused redirect or an oversized body is a failure, never data.
#include <QByteArray>
#include <QString>

#include <atomic>

namespace yz::net {

struct HttpLimits {
    int connectMs = 15000;
    int totalMs = 60000;
    qint64 maxBytes = 8 * 1024 * 1024;
};

struct HttpResult {
    QByteArray body;
    QString error; // "" on success; never empty on failure
    bool ok() const { return error.isEmpty(); }
};

// Only http and https, also for redirects (at most 5). Blocks; once `stop` (when given) turns
// true, the read ends within about a second as a failure.
HttpResult httpGet(const QString& url, const HttpLimits& limits = {}, const std::atomic<bool>* stop = nullptr);
// The body, or empty on any failure.
QByteArray httpReadUrl(const QString& url, const HttpLimits& limits = {}, const std::atomic<bool>* stop = nullptr);

} // namespace yz::net
