#include "net/curlsupport.h"

#include <mutex>

namespace yz::net::detail {

CurlHandle newHandle(char (&errorBuffer)[CURL_ERROR_SIZE])
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CurlHandle c(curl_easy_init());
    if (!c)
        return c;
    errorBuffer[0] = '\0';
    curl_easy_setopt(c.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c.get(), CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(c.get(), CURLOPT_ERRORBUFFER, errorBuffer);
    return c;
}

QString errorText(CURLcode code, const char* errorBuffer, const char* fallback)
{
    QString text = QString::fromUtf8(errorBuffer).trimmed();
    if (text.isEmpty() && code != CURLE_OK)
        text = QString::fromUtf8(curl_easy_strerror(code)).trimmed();
    if (text.isEmpty())
        text = QString::fromUtf8(fallback);
    return text;
}

} // namespace yz::net::detail
