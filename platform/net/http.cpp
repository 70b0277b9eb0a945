/*
 * Fetches one web page into memory with libcurl. httpGet checks the scheme, takes a handle from
 * newHandle, bounds it by the limits and collects the body through writeBody into a Sink capped at
 * maxBytes; an optional stop flag is read by checkStop through the progress callback. The libcurl
 * code and the Sink's overflow flag decide which error text the result carries, and httpReadUrl
 * reduces that result to the body or empty.
 */
#include "net/http.h"

#include "net/curlsupport.h"

namespace yz::net {

namespace {

// Holds the body of one transfer; overflow tells a size refusal apart from any other write error.
struct Sink {
    QByteArray body;
    qint64 cap = 0;
    bool overflow = false;
};

size_t writeBody(char* data, size_t size, size_t count, void* user)
{
    auto* s = static_cast<Sink*>(user);
    const size_t n = size * count;
    // Tested before appending, so the body never passes cap: with cap 8388608, 8388000 bytes held
    // and a chunk of 1000, the sum 8389000 is over and nothing of the chunk is kept.
    if (qint64(s->body.size()) + qint64(n) > s->cap) {
        s->overflow = true;
        return 0; // makes libcurl stop with a write error
    }
    s->body.append(data, qsizetype(n));
    return n;
}

// libcurl asks this at least about once a second, also while the server says nothing.
int checkStop(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // A nonzero answer makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK.
    return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

} // namespace

HttpResult httpGet(const QString& url, const HttpLimits& limits, const std::atomic<bool>* stop)
{
    HttpResult r;
    const QByteArray u = url.toUtf8();
    if (!url.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive)
        && !url.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive)) {
        r.error = QStringLiteral("only http and https addresses are read");
        return r;
    }
    char error[CURL_ERROR_SIZE];
    detail::CurlHandle c = detail::newHandle(error);
    if (!c) {
        r.error = QStringLiteral("the web library did not start");
        return r;
    }
    Sink sink;
    sink.cap = limits.maxBytes;
    detail::setOption(c.get(), CURLOPT_URL, u.constData());
    detail::setOption(c.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    detail::setOption(c.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    detail::setOption(c.get(), CURLOPT_FOLLOWLOCATION, 1L);
    detail::setOption(c.get(), CURLOPT_MAXREDIRS, 5L);
    detail::setOption(c.get(), CURLOPT_FAILONERROR, 1L);
    detail::setOption(c.get(), CURLOPT_ACCEPT_ENCODING, "");
    // Refuses early a body whose announced size is over the limit; writeBody still bounds one of
    // unknown size or one that grows once decoded.
    detail::setOption(c.get(), CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.maxBytes));
    detail::setOption(c.get(), CURLOPT_CONNECTTIMEOUT_MS, long(limits.connectMs));
    detail::setOption(c.get(), CURLOPT_TIMEOUT_MS, long(limits.totalMs));
    detail::setOption(c.get(), CURLOPT_USERAGENT, "yzbox");
    detail::setOption(c.get(), CURLOPT_WRITEFUNCTION, writeBody);
    detail::setOption(c.get(), CURLOPT_WRITEDATA, &sink);
    if (stop) {
        detail::setOption(c.get(), CURLOPT_XFERINFOFUNCTION, checkStop);
        detail::setOption(c.get(), CURLOPT_XFERINFODATA, stop);
        // Without this libcurl never calls the progress function, and the stop flag would go
        // unread.
        detail::setOption(c.get(), CURLOPT_NOPROGRESS, 0L);
    }
    const CURLcode code = detail::curlApi()->easyPerform(c.get());
    if (code == CURLE_ABORTED_BY_CALLBACK) {
        r.error = QStringLiteral("the read was called off");
    } else if (sink.overflow || code == CURLE_FILESIZE_EXCEEDED) {
        r.error = QStringLiteral("the page is larger than %1 bytes").arg(limits.maxBytes);
    } else if (code != CURLE_OK) {
        r.error = detail::errorText(code, error, "the page could not be read");
    } else {
        r.body = std::move(sink.body);
    }
    return r;
}

QByteArray httpReadUrl(const QString& url, const HttpLimits& limits, const std::atomic<bool>* stop)
{
    HttpResult r = httpGet(url, limits, stop);
    return r.ok() ? r.body : QByteArray();
}

} // namespace yz::net
